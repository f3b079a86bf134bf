#pragma once
// A place on the map where a tower can stand; an inactive one must be dug out first.
#include "board/BoardTypes.h"
#include "engine/Sprite.h"
#include "framework/IntrusivePtr.h"

class TowerPlace : public engine::Sprite {
 public:
  static IntrusivePtr<TowerPlace> create(const TowerPlaseDef& def);
  bool init(const TowerPlaseDef& def);

  virtual unsigned getCost() const { return cost_; }
  virtual void setCost(unsigned c) { cost_ = c; }
  virtual bool getActive() const { return active_; }
  virtual void setActive(bool active);

  // Straight distance to point in distance; true when point is inside the click ellipse.
  bool checkClick(const Point& point, float& distance) const;
  void changeView();
  void selected() {}
  void unselected() {}

 private:
  bool active_ = false;
  unsigned cost_ = 0;
};
