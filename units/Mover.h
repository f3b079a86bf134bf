/*
 * Keeps one walker's route, position, speed and facing, and tells its owner about changes through
 * two callbacks. The owner must set a velocity above zero, or update returns at once, and then
 * supply a route and call update with the frame time. Plain setters such as setCurrentAngle store
 * the value without calling back.
 */
#pragma once
// Walks a unit along a list of points: consumes them, moves at half speed vertically, picks
// a facing among the allowed angles, and calls the unit back on every step and at the end.
#include <functional>
#include <vector>

#include <pugixml.hpp>

#include "app/GameTypes.h"

class Mover {
 public:
  using PositionCallback = std::function<void(const Point& position, const Point& direction)>;
  using FinishCallback = std::function<void()>;

  virtual ~Mover() = default;

  void load(const pugi::xml_node& node);
  void update(float dt);
  void setRoute(const std::vector<Point>& route);
  void setLocation(const Point& point);
  void setDirection(const Point& vector);
  float getRandomAngle() const;
  // An empty setRoute calls this at once, so a finish callback that sets an empty route again
  // would recurse without end.
  void onFinish();

  virtual const std::vector<Point>& getRoute() const { return route_; }
  virtual const Point& getPosition() const { return position_; }
  virtual float getVelocity() const { return velocity_; }
  virtual void setVelocity(float v) { velocity_ = v; }
  // Only stored for the owner; update moves by velocity_ alone.
  virtual float getDefaultVelocity() const { return defaultVelocity_; }
  virtual void setDefaultVelocity(float v) { defaultVelocity_ = v; }
  virtual const std::vector<unsigned>& getAllowAngles() const { return allowAngles_; }
  virtual void setAllowAngles(const std::vector<unsigned>& a) { allowAngles_ = a; }
  virtual unsigned getAngleThresold() const { return threshold_; }
  virtual void setAngleThresold(unsigned t) { threshold_ = t; }
  virtual unsigned getCurrentAngle() const { return currentAngle_; }
  virtual void setCurrentAngle(unsigned a) { currentAngle_ = a; }
  virtual const PositionCallback& getOnChangePosition() const { return onPosition_; }
  virtual void setOnChangePosition(PositionCallback f) { onPosition_ = std::move(f); }
  virtual const FinishCallback& getOnFinish() const { return onFinish_; }
  virtual void setOnFinish(FinishCallback f) { onFinish_ = std::move(f); }

 private:
  // Points still ahead, next one first; update erases from the front.
  std::vector<Point> route_;
  Point position_;
  float velocity_ = 0;
  float defaultVelocity_ = 0;
  std::vector<unsigned> allowAngles_;
  // Degrees allowed on either side of an angle; 0 matches nothing.
  unsigned threshold_ = 0;
  unsigned currentAngle_ = 0;
  PositionCallback onPosition_;
  FinishCallback onFinish_;
};
