/*
 * Runs the event commands that change the battle. A command is made by create(), receives its
 * values one name at a time through setParam, and does its work in execute(owner), where the owner
 * is cast to Unit if the command needs one. Commands that touch the battlefield look up
 * GameBoard::current() only when they run and do nothing without a board, so they keep no pointer
 * to it. registerBattleTypes ties the type names to the classes and must run before events are
 * created by name.
 */
#include "board/BattleEvents.h"

#include <algorithm>
#include <cstdlib>

#include "app/Config.h"
#include "board/GameBoard.h"
#include "engine/Director.h"
#include "engine/Sprite.h"
#include "framework/Factory.h"
#include "framework/SmartScene.h"
#include "framework/xmlLoader.h"
#include "progress/ScoreCounter.h"
#include "units/Hero.h"

namespace {
template <class T>
IntrusivePtr<T> makeEvent() {
  return make_intrusive<T>();
}

// Plays a clone of the action on a new empty sprite, so the loaded action itself is never run and
// can be shown at several places at once.
void showAction(engine::Action* action, const Point& p, int z) {
  GameBoard* board = GameBoard::current();
  if (!action || !board || !board->getObjectsLayer()) return;
  engine::Sprite* s = engine::Sprite::create();
  board->getObjectsLayer()->addChild(s, z);
  s->runAction(action->clone());
  s->setPosition(p);
}
}  // namespace

// ---- create units --------------------------------------------------------------------

IntrusivePtr<EventCreateUnit> EventCreateUnit::create() { return makeEvent<EventCreateUnit>(); }

// A later "units" value replaces the list, and a name given twice in it creates two units. Names
// not handled here go on to EventBase.
void EventCreateUnit::setParam(const std::string& name, const std::string& value) {
  if (name == "units") {
    units_.clear();
    split(units_, value, ',');
  } else if (name == "radius") {
    radius_ = strTo<float>(value);
  } else if (name == "lifetime") {
    lifetime_ = strTo<float>(value);
  } else if (name == "unittype") {
    unitType_ = strToUnitType(value);
  } else {
    EventBase::setParam(name, value);
  }
}

// Creates one unit per name around the owner and returns those that were really created. Only
// unstoppable, desant and creep are handled; with another unit type nothing is created.
std::vector<IntrusivePtr<Unit>> EventCreateUnit::createUnits(NodeExt* owner) {
  std::vector<IntrusivePtr<Unit>> out;
  Unit* unit = dynamic_cast<Unit*>(owner);
  GameBoard* board = GameBoard::current();
  if (!unit || !board) return out;
  unsigned n = static_cast<unsigned>(units_.size());
  // The step is a full circle shared among the names, so 3 names give 120 degrees. An empty list
  // gives 0 instead of a division by zero.
  int step = n ? 360 / static_cast<int>(n) : 0;
  float r = static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX);
  // With r between 0 and 1 the start angle falls between -step and +step: step 120 and r 0.25 give
  // -60.
  float start = (2 * r - 1) * static_cast<float>(step);
  std::vector<Point> offsets;
  computePointsByRadius(offsets, radius_, n, start);
  // Keeps the owner alive through the loop, which reads its position, route, cost and rate between
  // calls into the board.
  IntrusivePtr<Unit> hold(unit);
  for (unsigned i = 0; i < n; ++i) {
    Point position = unit->getPosition() + (i < offsets.size() ? offsets[i] : Point());
    IntrusivePtr<Unit> created;
    if (unitType_ == UnitType::unstoppable || unitType_ == UnitType::desant) {
      // The event's lifetime decides how long the units stay unless the skill table says otherwise.
      created = board->createActiveSkillUnit(units_[i], position, lifetime_, 1);
    } else if (unitType_ == UnitType::creep) {
      // The new creep continues on the owner's route and takes its cost and rate, which later
      // decide the gears and the score for killing it.
      created = board->createCreep(units_[i], unit->getMover().getRoute(), position);
      if (created) {
        created->setCost(unit->getCost());
        created->setRate(unit->getRate());
      }
    }
    if (created) out.push_back(created);
  }
  return out;
}

void EventCreateUnit::execute(NodeExt* owner) { createUnits(owner); }

IntrusivePtr<EventCreateUnitReverseRoute> EventCreateUnitReverseRoute::create() {
  return makeEvent<EventCreateUnitReverseRoute>();
}

void EventCreateUnitReverseRoute::setParam(const std::string& name, const std::string& value) {
  if (name == "runfullroute") runFullRoute_ = strTo<bool>(value);
  else EventCreateUnit::setParam(name, value);
}

// Turns the created units round on the nearest road. A unit with no road in reach keeps the route
// it got from createUnits.
void EventCreateUnitReverseRoute::execute(NodeExt* owner) {
  GameBoard* board = GameBoard::current();
  if (!board) return;
  for (auto& u : createUnits(owner)) {
    // getRoute narrows this value to the distance it found, so it has to start at 200 again for
    // each unit. A full run also makes getRoute skip the roads meant for heroes only.
    float distance = 200;
    TripleRoute route = board->getRoute(u->getUnitLayer(), u->getPosition(), distance, runFullRoute_);
    if (route.main.empty()) continue;
    std::vector<Point> reversed(route.main.rbegin(), route.main.rend());
    if (runFullRoute_) {
      // The front of the reversed list is the road's last point. Node position and mover location
      // must change together, or the two would disagree about where the unit is.
      u->setPosition(reversed.front());
      u->getMover().setLocation(reversed.front());
    }
    u->moveByRoute(reversed);
  }
}

// ---- area damage ---------------------------------------------------------------------

IntrusivePtr<EventAreaDamage> EventAreaDamage::create() { return makeEvent<EventAreaDamage>(); }

void EventAreaDamage::setParam(const std::string& name, const std::string& value) {
  if (name == "radius") radius_ = strTo<float>(value);
  else if (name == "sector") sector_ = strTo<float>(value);
  else if (name == "asunittype") asType_ = strToUnitType(value);
  else EventBase::setParam(name, value);
}

// Borrows the unit for one blow: radius, angle and type are swapped, the board applies the damage,
// and the old values return. The type matters because it selects the victims; as a tower, the unit
// hits creeps.
void EventAreaDamage::execute(NodeExt* owner) {
  Unit* unit = dynamic_cast<Unit*>(owner);
  GameBoard* board = GameBoard::current();
  if (!unit || !board) return;
  float radius = unit->getRadius();
  float sector = unit->getDamageBySectorAngle();
  UnitType type = unit->getType();
  unit->setRadius(radius_);
  unit->setDamageBySectorAngle(sector_);
  unit->setType(asType_);
  board->applyDamageBySector(unit);
  // Every path after the swap must reach this restore, or the unit would keep fighting with the
  // event's type and reach.
  unit->setRadius(radius);
  unit->setDamageBySectorAngle(sector);
  unit->setType(type);
}

// ---- shot effect ---------------------------------------------------------------------

IntrusivePtr<EventCreateEffect> EventCreateEffect::create() { return makeEvent<EventCreateEffect>(); }

void EventCreateEffect::setParam(const std::string& name, const std::string& value) {
  if (name == "description") description_ = value;
  else EventBase::setParam(name, value);
}

void EventCreateEffect::execute(NodeExt* owner) {
  Unit* unit = dynamic_cast<Unit*>(owner);
  GameBoard* board = GameBoard::current();
  if (unit && board) board->createEffect(unit, unit, description_);
}

// ---- destroy targets -----------------------------------------------------------------

IntrusivePtr<EventDestroyTarget> EventDestroyTarget::create() { return makeEvent<EventDestroyTarget>(); }

void EventDestroyTarget::setParam(const std::string& name, const std::string& value) {
  if (name == "allowunits") {
    std::vector<std::string> parts;
    split(parts, value, ',');
    // Names are added to the set, so a second "allowunits" extends the first.
    allow_.insert(parts.begin(), parts.end());
  } else if (name == "action") {
    action_ = xmlLoader::load_action(value);
  } else if (name == "gears") {
    gears_ = strTo<int>(value);
  } else if (name == "count") {
    count_ = strTo<int>(value);
  } else if (name == "radius") {
    radius_ = strTo<float>(value);
  } else {
    EventBase::setParam(name, value);
  }
}

// Destroys at most count_ units whose names are in allow_. Both start out empty or 0, and either
// one left that way selects nothing.
void EventDestroyTarget::execute(NodeExt* owner) {
  Unit* unit = dynamic_cast<Unit*>(owner);
  GameBoard* board = GameBoard::current();
  if (!unit || !board) return;
  std::vector<Unit*> candidates;
  board->getTargetsByRadius(candidates, unit->getPosition(), radius_);
  std::vector<IntrusivePtr<Unit>> kept;
  for (Unit* c : candidates) {
    if (static_cast<int>(kept.size()) >= count_) break;
    if (allow_.count(c->getName())) kept.push_back(c);
  }
  for (auto& k : kept) {
    // Only the health is changed here; GameBoard::update finds the unit at 0 and takes it through
    // the usual death.
    k->setCurrentHealth(0);
    Point p = k->getPosition();
    if (action_) showAction(action_, p, 0);
    // Gears are paid per unit, so 5 gears and 3 destroyed units add 15, besides the cost that
    // preDeath pays.
    if (gears_ > 0) {
      // The scene shows the gears on its interface, in world coordinates.
      engine::Node* map = board->getObjectsLayer();
      const Point world = map ? map->convertToWorldSpace(p) : p;
      if (board->getScene()) board->getScene()->createAddMoneyNodeForWave(static_cast<unsigned>(gears_), world);
      ScoreCounter::shared().addMoney(currency::kGears, gears_, false);
    }
  }
}

// ---- rate towers ---------------------------------------------------------------------

IntrusivePtr<EventRateTowers> EventRateTowers::create() { return makeEvent<EventRateTowers>(); }

void EventRateTowers::setParam(const std::string& name, const std::string& value) {
  if (name == "property") property_ = value;
  else if (name == "rate") rate_ = strTo<float>(value);
  else if (name == "radius") radius_ = strTo<float>(value);
  else if (name == "action") action_ = xmlLoader::load_action(value);
  else if (name == "inverted") inverted_ = strTo<bool>(value);
  else EventBase::setParam(name, value);
}

void EventRateTowers::execute(NodeExt* owner) {
  Unit* unit = dynamic_cast<Unit*>(owner);
  GameBoard* board = GameBoard::current();
  if (!unit || !board) return;
  std::vector<Unit*> candidates;
  board->getTargetsByRadius(candidates, unit->getPosition(), radius_);
  for (Unit* t : candidates) {
    if (t == unit || t->getType() != UnitType::tower) continue;
    if (action_) showAction(action_, t->getPosition(), 9999);
    // With another property the action still plays, but no tower is changed.
    if (property_ != "rate") continue;
    float delay = t->getReadyFireDelay();
    // A rate of 2 turns a delay of 3 into 6, and the inverted event turns 6 back into 3. The
    // inverted form skips rate 0 because it divides.
    if (inverted_) {
      if (rate_ != 0) t->setReadyFireDelay(delay / rate_);
    } else {
      t->setReadyFireDelay(delay * rate_);
    }
  }
}

// ---- heroes --------------------------------------------------------------------------

namespace {
EventHeroTestDrive::LayerBuilder& testDriveBuilder() {
  // A static inside the function is built on first use, so the builder can be set from any
  // start-up code.
  static EventHeroTestDrive::LayerBuilder b;
  return b;
}
}  // namespace

void EventHeroTestDrive::setLayerBuilder(LayerBuilder builder) { testDriveBuilder() = std::move(builder); }

IntrusivePtr<EventHeroTestDrive> EventHeroTestDrive::create() { return makeEvent<EventHeroTestDrive>(); }

void EventHeroTestDrive::setParam(const std::string& name, const std::string& value) {
  if (name == "hero") hero_ = value;
  else EventBase::setParam(name, value);
}

// Needs heroes switched on in the configuration, a builder set beforehand and a running
// SmartScene; otherwise no window opens.
void EventHeroTestDrive::execute(NodeExt*) {
  if (!strTo<bool>(Config::get("useHero")) || !testDriveBuilder()) return;
  IntrusivePtr<engine::Layer> layer = testDriveBuilder()(hero_, false);
  auto* scene = dynamic_cast<SmartScene*>(engine::Director::getInstance()->getRunningScene());
  if (scene && layer) scene->pushLayer(layer, true);
}

IntrusivePtr<EventHeroMoveTo> EventHeroMoveTo::create() { return makeEvent<EventHeroMoveTo>(); }

void EventHeroMoveTo::setParam(const std::string& name, const std::string& value) {
  // Both names fill the same field, so the one given last counts.
  if (name == "hero" || name == "target") hero_ = value;
  else if (name == "to") to_ = strTo<Point>(value);
  else EventBase::setParam(name, value);
}

void EventHeroMoveTo::execute(NodeExt*) {
  GameBoard* board = GameBoard::current();
  if (!board) return;
  for (auto& h : board->getHeroes()) {
    if (h->getName() == hero_) {
      h->moveTo(to_);
      return;
    }
  }
}

// ---- factory -------------------------------------------------------------------------

void registerBattleTypes() {
  // These strings are the keys for finding the types, so changing one breaks whatever uses it.
  Factory& f = Factory::shared();
  f.book<EventCreateUnit>("createunit");
  f.book<EventCreateUnitReverseRoute>("createunit_reverseroute");
  f.book<EventAreaDamage>("areadamage");
  f.book<EventCreateEffect>("createeffect");
  f.book<EventDestroyTarget>("destroytarget");
  f.book<EventRateTowers>("ratetowers");
  f.book<EventHeroTestDrive>("herotestsrive");
  f.book<EventHeroMoveTo>("heromove");
  f.book<Hero>("hero");
}
