#pragma once
// The unit an air strike creates: three bombs fall around the aim point, each dealing area
// damage when its fall action ends.
#include "units/Unit.h"

class Airbomb : public Unit {
 public:
  static IntrusivePtr<Airbomb> create(const std::string& dir, const std::string& file, const Point& aim);
  bool init(const std::string& dir, const std::string& file, const Point& aim);
  void explosion(const Point& point);
  void die();
  const Point& getAim() const { return aim_; }
  const std::vector<Point>& getBombPoints() const { return points_; }

 private:
  Point aim_;
  std::vector<Point> points_;
};
