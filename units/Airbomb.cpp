/*
 * Scatters three bomb points around an aim point, passes them to the unit's XML file as macros and
 * lets that file animate the fall. The two sides are tied together by time: init reads the
 * durations of the file's actions and schedules an explosion at the end of each bomb's move, then
 * the unit's removal after "3_place". All of this is set up once in init, and the action system
 * drives the rest.
 */
#include "units/Airbomb.h"

#include <cstdlib>

#include "board/GameBoard.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "framework/xmlLoader.h"

namespace {
float spread() { return static_cast<float>(std::rand()) / 2147483648.f * 2.f - 1.f; }
float durationOf(const NodeExt& n, const std::string& name) {
  IntrusivePtr<engine::Action> a = n.getAction(name);
  auto* f = dynamic_cast<engine::FiniteTimeAction*>(a.ptr());
  return f ? f->getDuration() : 0.f;  // a missing action: at once
}
}  // namespace

IntrusivePtr<Airbomb> Airbomb::create(const std::string& dir, const std::string& file, const Point& aim) {
  auto p = make_intrusive<Airbomb>();
  if (!p->init(dir, file, aim)) return nullptr;
  return p;
}

bool Airbomb::init(const std::string& dir, const std::string& file, const Point& aim) {
  if (!NodeExt::init()) return false;
  aim_ = aim;
  for (int i = 1; i <= 3; ++i) {
    Point p = aim + Point(50 * spread(), 50 * spread());
    points_.push_back(p);
    // Set before Unit::init because the file is read there and may refer to them. The names are
    // shared by all loading, so they are erased once it is done.
    xmlLoader::macros::set("airplane_bomb_posx" + std::to_string(i), std::to_string(p.x));
    xmlLoader::macros::set("airplane_bomb_posy" + std::to_string(i), std::to_string(p.y));
  }
  if (!Unit::init(dir, file)) return false;
  setType(UnitType::airbomb);
  for (int i = 1; i <= 3; ++i) {
    xmlLoader::macros::erase("airplane_bomb_posx" + std::to_string(i));
    xmlLoader::macros::erase("airplane_bomb_posy" + std::to_string(i));
    float d = durationOf(*this, std::to_string(i) + "_bomb_move");
    Point p = points_[static_cast<std::size_t>(i - 1)];
    runAction(engine::Sequence::createWithTwoActions(engine::DelayTime::create(d),
                                                     engine::CallFunc::create([this, p] { explosion(p); })));
  }
  float d = durationOf(*this, "3_place");
  runAction(engine::Sequence::createWithTwoActions(engine::DelayTime::create(d),
                                                   engine::CallFunc::create([this] { die(); })));
  runEvent("run");
  return true;
}

void Airbomb::explosion(const Point& point) {
  // Keeps the unit alive should the damage call lead to its removal.
  IntrusivePtr<Airbomb> hold(this);
  Point saved = getPosition();
  int z = getLocalZOrder();
  // The unit stands on the bomb's point only while damage is applied; position and z-order are
  // then put back, so the animation is undisturbed.
  setPosition(point);
  GameBoard* board = GameBoard::current();
  if (board) board->applyDamageBySector(this);
  setPosition(saved);
  setLocalZOrder(z);
  if (board && board->getScene()) board->getScene()->shake(1.0f);
}

void Airbomb::die() { removeFromParent(); }
