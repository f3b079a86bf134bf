/*
 * Keeps the flight state that the Unit callbacks work on. init must succeed before the first
 * readyfire_update, since it supplies the start point, the aim offset and the file's trajectory
 * settings. The compute methods do more than calculate: on arrival they end the flight through
 * arrive.
 */
#pragma once
// A projectile: a unit of its own that flies on a line or a parabola toward a point on its
// target and deals its shooter's damage on arrival.
#include "units/Unit.h"

class Bullet : public Unit {
 public:
  static IntrusivePtr<Bullet> create(const std::string& file, Unit* shooter, Unit* target, float startAngle,
                                     const Point& startPoint);
  Bullet();
  bool init(const std::string& file, Unit* shooter, Unit* target, float startAngle, const Point& startPoint);

  Point updateTargetPoint();
  void prepare();
  Point computePosition(float dt);
  Point computePositionLine(float dt);
  Point computePositionParabolic(float dt);
  void turn(const Point& newPosition);
  void readyfire_update(float dt) override;
  void on_shoot(unsigned) override {}
  void on_die() override;
  void clear() override;

  int getTrajectory() const { return trajectory_; }
  float getParabolicHeight() const { return height_; }
  float getFlightDuration() const { return duration_; }
  const Point& getTargetPoint() const { return targetPoint_; }
  Unit* getShooter() const { return shooter_; }
  Unit* getTarget() const { return target_ ? target_.ptr() : nullptr; }

 protected:
  bool setUnitProperty(int id, const std::string& value) override;

 private:
  void arrive(const Point& p);
  std::string bodyPart_;
  int trajectory_ = 0;
  IntrusivePtr<Unit> shooter_;
  IntrusivePtr<Unit> target_;
  Point startPoint_;
  // (0, 0) means not chosen yet; updateTargetPoint relies on that.
  Point targetPoint_;
  Point aimOffset_;
  bool steering_ = false;
  bool stuck_ = false;
  float height_ = 0;
  // Seconds flown, counted only on a parabola; the line works from the current position instead.
  float elapsed_ = 0;
  float duration_ = 0.5f;
};
