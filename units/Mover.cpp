/*
 * Advances a position along a route and reports it through callbacks. setRoute puts the unit on
 * the first point, and update then drops points within reach of the current step and moves toward
 * the next. Facing is derived from the movement vector and snapped to an allowed angle. When the
 * last point is dropped, the finish callback runs.
 */
#include "units/Mover.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "app/ValueConvert.h"
#include "progress/Saturate.h"

namespace {
float length(const Point& p) { return std::sqrt(p.x * p.x + p.y * p.y); }
Point normalized(const Point& p) {
  float l = length(p);
  return l > 0 ? Point(p.x / l, p.y / l) : Point(0, 0);
}
}  // namespace

void Mover::load(const pugi::xml_node& node) {
  pugi::xml_node params = node.child("params");
  if (!params) return;
  // Angles are appended to those already held, so loading twice gives duplicates.
  if (pugi::xml_node a = params.child("allowangles")) {
    std::vector<std::string> parts;
    split(parts, a.attribute("value").as_string(), ',');
    for (auto& p : parts) allowAngles_.push_back(static_cast<unsigned>(strToInt(p)));
  }
  if (pugi::xml_node t = params.child("thresold")) threshold_ = saturatedUnsigned(t.attribute("value").as_float(0));
}

void Mover::update(float dt) {
  if (route_.empty() || velocity_ <= 0) return;
  float step = velocity_ * dt;
  Point d = route_.front() - position_;
  while (!route_.empty()) {
    d = route_.front() - position_;
    if (length(d) / step >= 1) break;
    route_.erase(route_.begin());
  }
  // If the loop emptied the route, d still points to the last point, so one more step is taken
  // that way and the unit stops near it, not exactly on it.
  d = normalized(d);
  // Pure horizontal movement gives a factor of 1, pure vertical 0.5, and a 45 degree diagonal
  // about 0.85.
  float k = (std::fabs(d.x) + 1) * 0.5f;
  Point next = position_ + d * (step * k);
  Point dir = normalized(next - position_);
  position_ = next;
  setDirection(dir);
  if (onPosition_) onPosition_(position_, Point(0, 0));
  if (route_.empty()) onFinish();
}

void Mover::setRoute(const std::vector<Point>& route) {
  route_ = route;
  if (route_.empty()) {
    onFinish();
    return;
  }
  Point dir = route_.size() > 1 ? route_[1] - route_[0] : Point(1, 0);
  setDirection(dir);
  // Runs after the facing is set, and turns the unit again if it was not already standing on the
  // first point.
  setLocation(route_[0]);
}

void Mover::setLocation(const Point& point) {
  Point dir = normalized(point - position_);
  position_ = point;
  setDirection(dir);
  if (onPosition_) onPosition_(position_, Point(0, 0));
}

void Mover::setDirection(const Point& v) {
  if (v.x == 0 && v.y == 0) return;
  float a = getDirectionByVector(v);
  while (a < 0) a += 360;
  for (unsigned A : allowAngles_) {
    float lo = static_cast<float>(A) - static_cast<float>(threshold_);
    float hi = static_cast<float>(A) + static_cast<float>(threshold_);
    // A negative lower bound wraps around: angle 0 with threshold 45 accepts values below 45 or
    // above 315. Bounds are exclusive, the first match wins, and with no match the old facing
    // stays.
    bool inside = lo >= 0 ? (lo < a && a < hi) : (a < hi || a > lo + 360);
    if (inside) {
      currentAngle_ = A;
      return;
    }
  }
}

float Mover::getRandomAngle() const {
  if (allowAngles_.empty()) return 0;
  return static_cast<float>(allowAngles_[static_cast<std::size_t>(std::rand()) % allowAngles_.size()]);
}

void Mover::onFinish() {
  if (onFinish_) onFinish_();
}
