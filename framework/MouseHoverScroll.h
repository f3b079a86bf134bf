#pragma once
// Desktop: while enabled, a mouse pointer within the border distance of a window edge scrolls
// the attached node at the set velocity every frame, kept within its scroll bounds.
#include "app/GameTypes.h"
#include "app/Singlton.h"
#include "engine/Node.h"
#include "framework/IntrusivePtr.h"

namespace engine {
class EventListenerMouse;
}

class MouseHoverScroll : public Singlton<MouseHoverScroll> {
 public:
  MouseHoverScroll() = default;
  ~MouseHoverScroll() override;

  // The node to move and the rectangle its position may take (origin = lowest position).
  void setNode(engine::Node* node, const Rect& bounds);
  engine::Node* getNode() const { return node_.ptr(); }
  void setBorder(float border) { border_ = border; }
  void setVelocity(float unitsPerSecond) { velocity_ = unitsPerSecond; }
  void setEnabled(bool on);
  bool isEnabled() const { return enabled_; }
  // One frame of scrolling for a pointer at `mouse` (design units); called every frame.
  void update(float dt);
  void setMouseLocation(const Point& p) { mouse_ = p; hasMouse_ = true; }

 private:
  IntrusivePtr<engine::Node> node_;
  Rect bounds_;
  float border_ = 40;
  float velocity_ = 500;
  bool enabled_ = false;
  Point mouse_;
  bool hasMouse_ = false;
  engine::EventListenerMouse* listener_ = nullptr;
};
