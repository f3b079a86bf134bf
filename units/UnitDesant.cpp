/*
 * Walks landing-party soldiers between their rally point and the creeps they hold, and keeps
 * unstoppable units moving whatever the machine is doing. Each capture_targets call drops creeps
 * that no longer qualify, halts those within reach, and then attacks the front creep, walks to it
 * or walks home. A halted creep relies on its soldier to start it again, so engaged_ must not
 * simply be cleared: letGo and on_die are what send creeps on.
 */
#include "units/UnitDesant.h"

#include <algorithm>
#include <cmath>

#include "board/GameBoard.h"
#include "units/UnitProperties.h"

namespace {
float dist(const Point& a, const Point& b) {
  Point d = a - b;
  return std::sqrt(d.x * d.x + d.y * d.y);
}
}  // namespace

IntrusivePtr<UnitDesant> UnitDesant::create(const std::string& directory, const std::string& file) {
  auto p = make_intrusive<UnitDesant>();
  if (!p->init(directory, file)) return nullptr;
  return p;
}

// Only the two hand radii are handled here; other ids must reach the base or common attributes
// such as health would be ignored.
bool UnitDesant::setUnitProperty(int id, const std::string& value) {
  switch (id) {
    case unit_property::kHandRadius: handRadius_ = strToFloat(value); return true;
    case unit_property::kHandRadiusSector: handRadiusSector_ = strToFloat(value); return true;
    default: return Unit::setUnitProperty(id, value);
  }
}

void UnitDesant::land(const Point& point) {
  base_ = point;
  // The mover keeps a location of its own beside the node's position, so both are set to the same
  // point.
  mover_.setLocation(point);
  setPosition(point);
}

void UnitDesant::capture_targets(const std::vector<IntrusivePtr<Unit>>& offered) {
  auto offeredHas = [&offered](const Unit* u) {
    return std::any_of(offered.begin(), offered.end(), [u](auto& o) { return o.ptr() == u; });
  };
  std::vector<IntrusivePtr<Unit>> dropped;
  engaged_.erase(std::remove_if(engaged_.begin(), engaged_.end(),
                                [&](auto& e) {
                                  // The copy in dropped holds a reference, so the creep still
                                  // exists when letGo runs after the erase.
                                  bool drop = e->getMoveFinished() || e->getCurrentHealth() <= 0 || !offeredHas(e);
                                  if (drop) dropped.push_back(e);
                                  return drop;
                                }),
                 engaged_.end());
  // A creep left behind (the soldier walked off, or it is out of reach of the rally point) was
  // halted by this soldier: it must walk on, or it would stand there for good.
  for (auto& e : dropped) letGo(e);
  if (static_cast<int>(engaged_.size()) < maxTargets_) {
    for (auto& o : offered)
      if (std::find(engaged_.begin(), engaged_.end(), o) == engaged_.end()) engaged_.push_back(o);
  }
  // The reach used here is the creep's own radius measured from the soldier, not the soldier's
  // radius_.
  for (auto& e : engaged_)
    if (checkRadiusByEllipse(getPosition(), e->getPosition(), e->getRadius())) e->stop();
  if (engaged_.empty()) {
    Unit::capture_targets({});
    // Within 10 units counts as home, as in isNearestBase: at 9 the soldier stays, at 10 it walks.
    // The state test avoids restarting a walk already under way.
    if (dist(getPosition(), base_) >= 10 && currentStateId() != state_move) {
      std::vector<Point> route;
      buildRouteToBase(route);
      mover_.setRoute(route);
      move();
    }
    return;
  }
  // With a hand radius of 60, a creep 50 away is attacked at once, while one 70 away gets a route
  // first. A soldier already walking keeps its route.
  if (currentStateId() == state_move || isNearestTarget()) {
    Unit::capture_targets({engaged_.front()});
  } else {
    std::vector<Point> route;
    buildRouteToTarget(route);
    mover_.setRoute(route);
    move();
  }
}

bool UnitDesant::checkTargetByRadius(const Unit* target) const {
  return checkRadiusByEllipse(base_, target->getPosition(), radius_);
}

bool UnitDesant::isNearestTarget() const {
  return !engaged_.empty() && dist(getPosition(), engaged_.front()->getPosition()) <= handRadius_;
}

bool UnitDesant::isNearestBase() const { return dist(getPosition(), base_) < 10; }

void UnitDesant::buildRouteToTarget(std::vector<Point>& route) const {
  route.clear();
  if (engaged_.empty()) return;
  Point t = engaged_.front()->getPosition();
  route.push_back(getPosition());
  // Stops on the near side, one unit inside the hand radius. For a creep at x 200 and a radius of
  // 60, a soldier coming from x 100 goes to x 141, 59 away, which isNearestTarget accepts.
  if (t.x >= getPosition().x) route.emplace_back(t.x - (handRadius_ - 1), t.y);
  else route.emplace_back(t.x + (handRadius_ - 1), t.y);
}

void UnitDesant::buildRouteToBase(std::vector<Point>& route) const {
  route.clear();
  route.push_back(getPosition());
  route.push_back(base_);
}

void UnitDesant::letGo(Unit* creep) {
  if (!creep || creep->getMoveFinished() || creep->getCurrentHealth() <= 0) return;
  // A creep in another state is not standing halted, so its targets and movement are left alone.
  if (creep->currentStateId() != state_stop) return;
  if (GameBoard* board = GameBoard::current()) {
    for (auto& u : board->getUnits()) {
      auto* other = dynamic_cast<UnitDesant*>(u.ptr());
      if (!other || other == this || other->getCurrentHealth() <= 0) continue;
      const auto& held = other->getEngaged();
      if (std::any_of(held.begin(), held.end(), [creep](auto& h) { return h.ptr() == creep; })) return;
    }
  }
  // The targets are cleared before the creep walks, so it does not set off still aiming at the
  // soldier.
  creep->capture_targets({});
  creep->move();
}

void UnitDesant::releaseEngaged() {
  std::vector<IntrusivePtr<Unit>> held;
  // engaged_ is emptied before any creep is released, so calls made during the release cannot
  // disturb the loop.
  held.swap(engaged_);
  for (auto& e : held) letGo(e);
}

void UnitDesant::on_die() {
  Unit::on_die();
  std::vector<IntrusivePtr<Unit>> held = engaged_;
  engaged_.clear();
  for (auto& e : held) {
    e->capture_targets({});
    e->move();
  }
}

IntrusivePtr<UnitUnstoppable> UnitUnstoppable::create(const std::string& directory, const std::string& file) {
  auto p = make_intrusive<UnitUnstoppable>();
  if (!p->init(directory, file)) return nullptr;
  return p;
}

void UnitUnstoppable::moveByRoute(const std::vector<Point>& route) {
  Unit::moveByRoute(route);
  move();
}

void UnitUnstoppable::on_move() {
  // Stays true when the machine leaves the move state, for instance to shoot; only on_movefinish
  // clears it.
  moving_ = true;
  Unit::on_move();
}

void UnitUnstoppable::on_movefinish() {
  moving_ = false;
  Unit::on_movefinish();
}

void UnitUnstoppable::update(float dt) {
  // Runs before the base update, so the rest of the frame works from the new position.
  if (moving_ && !moveFinished_) mover_.update(dt);
  Unit::update(dt);
}
