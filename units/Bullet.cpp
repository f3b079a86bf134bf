/*
 * Flies a projectile from its shooter to a point on its target and settles the hit. init loads the
 * file, fixes the aim offset and places the bullet; readyfire_update then moves it each frame
 * along a line or a parabola. On reaching the target point, arrive puts the bullet there and calls
 * die, and on_die decides between hit and miss. Shooter and target are held by reference until the
 * hit or clear.
 */
#include "units/Bullet.h"

#include <cmath>
#include <cstdlib>

#include "units/UnitProperties.h"

namespace {
// Uniform in [-1, 1).
float spread() { return static_cast<float>(std::rand()) / 2147483648.f * 2.f - 1.f; }
float length(const Point& p) { return std::sqrt(p.x * p.x + p.y * p.y); }
}  // namespace

// Gives a flight of roughly 0.3 to 0.7 seconds, so bullets fired together do not land together. A
// parabolic duration in the file replaces it with its own spread of 0.2.
Bullet::Bullet() { duration_ = 0.5f + 0.2f * spread(); }

IntrusivePtr<Bullet> Bullet::create(const std::string& file, Unit* shooter, Unit* target, float startAngle,
                                    const Point& startPoint) {
  auto p = make_intrusive<Bullet>();
  if (!p->init(file, shooter, target, startAngle, startPoint)) return nullptr;
  return p;
}

bool Bullet::init(const std::string& file, Unit* shooter, Unit* target, float startAngle, const Point& startPoint) {
  // Has to come first: bodyPart_, which selects the aim offset below, is set only through the
  // file's properties.
  if (!Unit::init("", file)) return false;
  shooter_ = shooter;
  target_ = target;
  if (shooter) {
    setDamageBySector(shooter->getDamageBySector());
    setAllowTargets(shooter->getAllowTargets());
  }
  setType(UnitType::tower);
  if (target) {
    aimOffset_ = strToPoint(target->getParamCollection().get(bodyPart_, ""));
    std::string random = target->getParamCollection().get("random_bullet", "");
    if (!random.empty()) {
      Point wh = strToPoint(random);
      // The pair is a full width and height centred on the body part: 40 and 20 shift the aim by
      // up to 20 sideways and 10 vertically.
      aimOffset_.x += spread() * wh.x * 0.5f;
      aimOffset_.y += spread() * wh.y * 0.5f;
    }
  }
  startPoint_ = startPoint;
  updateTargetPoint();
  prepare();
  setPosition(startPoint);
  mover_.setLocation(startPoint);
  setRotation(startAngle);
  updateZOrder();
  return true;
}

bool Bullet::setUnitProperty(int id, const std::string& value) {
  using namespace unit_property;
  switch (id) {
    case kTrajectory:
      if (value == "line") trajectory_ = 0;
      else if (value == "parabolic") trajectory_ = 1;
      return true;
    case kParabolicHeight: height_ = strToFloat(value); return true;
    case kSteering: steering_ = strToBool(value); return true;
    case kBodyPart: bodyPart_ = value; return true;
    case kParabolicDuration: duration_ = strToFloat(value) + 0.2f * spread(); return true;
    case kStuck: stuck_ = strToBool(value); return true;
    default: return Unit::setUnitProperty(id, value);
  }
}

Point Bullet::updateTargetPoint() {
  // (0, 0) stands for a point not chosen yet. Without steering the first choice is kept and a
  // moving target can walk out of it; with steering the point follows the target each frame.
  if ((targetPoint_.x == 0 && targetPoint_.y == 0) || steering_) {
    if (target_) targetPoint_ = target_->getPosition() + aimOffset_;
  }
  return targetPoint_;
}

void Bullet::prepare() {
  if (trajectory_ == 1) {
    if (height_ == 0) height_ = 200;
    elapsed_ = 0;
  }
}

Point Bullet::computePosition(float dt) {
  updateTargetPoint();
  return trajectory_ == 1 ? computePositionParabolic(dt) : computePositionLine(dt);
}

Point Bullet::computePositionLine(float dt) {
  float step = mover_.getVelocity() * dt;
  Point pos = getPosition();
  Point d = targetPoint_ - pos;
  float l = length(d);
  // Limiting the step to the remaining distance prevents overshooting: at velocity 300 and dt 0.1
  // the step is 30, but with 12 left the bullet moves 12.
  Point next = l > 0 ? pos + d * (std::min(step, l) / l) : pos;
  if (checkRadiusByEllipse(next, targetPoint_, radius_) || (next.x == targetPoint_.x && next.y == targetPoint_.y)) {
    next = targetPoint_;
    arrive(next);
  }
  return next;
}

Point Bullet::computePositionParabolic(float dt) {
  elapsed_ += dt;
  float t = duration_ > 0 ? std::min(1.f, elapsed_ / duration_) : 1.f;
  // k runs from -1 to 1, so 1 - k * k is 0 at both ends and 1 halfway. With height 200, t = 0.25
  // gives k = -0.5 and a lift of 150.
  float k = 2 * t - 1;
  Point p(startPoint_.x + (targetPoint_.x - startPoint_.x) * t,
          startPoint_.y + (targetPoint_.y - startPoint_.y) * t + height_ * (1 - k * k));
  if (t >= 1) {
    p = targetPoint_;
    arrive(p);
  }
  return p;
}

// Placed on the aim point first: the impact measures from there.
void Bullet::arrive(const Point& p) {
  setPosition(p);
  mover_.setLocation(p);
  updateZOrder();
  die();
}

void Bullet::turn(const Point& p) {
  if (!target_) return;
  if (trajectory_ == 1) {
    // Needs the old position, so turn must run before setPosition in readyfire_update. The line
    // case faces the target itself, not the offset aim point.
    Point d = p - getPosition();
    if (d.x != 0 || d.y != 0) setRotation(getDirectionByVector(d));
  } else {
    Point d = target_->getPosition() - p;
    if (d.x != 0 || d.y != 0) setRotation(getDirectionByVector(d));
  }
}

void Bullet::readyfire_update(float dt) {
  Point p = computePosition(dt);
  // computePosition may have landed the bullet, and on_die may have attached it to the target;
  // moving it now would overwrite that place.
  if (currentStateId() == state_death) return;
  turn(p);
  setPosition(p);
  mover_.setLocation(p);
  updateZOrder();
}

void Bullet::on_die() {
  if (!shooter_ || !target_) return;
  // Measured to the body part without the random offset, at the target's present position. Scatter
  // can therefore cause a miss: landing 15 away with a radius of 10 does no damage unless the
  // bullet damages by sector.
  Point aim = target_->getPosition() + strToPoint(target_->getParamCollection().get(bodyPart_, ""));
  float distance = length(getPosition() - aim);
  effect_.copyFrom(shooter_->getEffect());
  // A bullet that lands exactly on its aim point hits even with a radius of 0.
  if (distance < radius_ || distance <= 0.001f || getDamageBySector()) {
    setType(shooter_->getType());
    IntrusivePtr<Unit> target = target_;
    applyDamageToTarget(target);
    Unit::on_die();
    if (stuck_) {
      engine::Node* holder = target->getChildByName("bullet_node");
      if (!holder) holder = target;
      // The world position is taken while the bullet still has its old parent. keep holds it
      // between the removal and addChild, when no parent does.
      Point world = getParent() ? getParent()->convertToWorldSpace(getPosition()) : getPosition();
      IntrusivePtr<Bullet> keep(this);
      removeFromParentAndCleanup(false);
      holder->addChild(this, -10);
      setPosition(holder->convertToNodeSpace(world));
    }
    // A stuck bullet is now a descendant of its target; holding the target as well would keep both
    // alive.
    shooter_ = nullptr;
    target_ = nullptr;
  }
}

void Bullet::clear() {
  shooter_ = nullptr;
  target_ = nullptr;
  Unit::clear();
}
