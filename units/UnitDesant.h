#pragma once
// Landing-party soldiers hold creeps that come near their rally point and walk back to it
// when idle; unstoppable units keep walking whatever they do.
#include "units/Unit.h"

class UnitDesant : public Unit {
 public:
  static IntrusivePtr<UnitDesant> create(const std::string& directory, const std::string& file);

  void capture_targets(const std::vector<IntrusivePtr<Unit>>& targets) override;
  bool checkTargetByRadius(const Unit* target) const override;
  bool isNearestTarget() const;
  bool isNearestBase() const;
  void buildRouteToTarget(std::vector<Point>& route) const;
  void buildRouteToBase(std::vector<Point>& route) const;
  void on_die() override;
  // Lets every held creep go (the soldier leaves the board): each walks on unless another
  // soldier still holds it.
  void releaseEngaged();
  // Lands at point: it becomes the rally point.
  void land(const Point& point);

  const Point& getBasePosition() const { return base_; }
  void setBasePosition(const Point& p) { base_ = p; }
  float getHandRadius() const { return handRadius_; }
  const std::vector<IntrusivePtr<Unit>>& getEngaged() const { return engaged_; }

 protected:
  bool setUnitProperty(int id, const std::string& value) override;

  // A creep this soldier no longer holds walks on, unless another soldier holds it.
  void letGo(Unit* creep);

  float handRadius_ = 60;
  float handRadiusSector_ = 30;
  std::vector<IntrusivePtr<Unit>> engaged_;
  Point base_;
};

class UnitUnstoppable : public Unit {
 public:
  static IntrusivePtr<UnitUnstoppable> create(const std::string& directory, const std::string& file);
  void moveByRoute(const std::vector<Point>& route) override;
  void on_move() override;
  void on_movefinish() override;
  void move_update(float) override {}
  void update(float dt) override;

 private:
  bool moving_ = false;
};
