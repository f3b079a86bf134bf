/*
 * Scrolls a node from the last known pointer position. Enabling registers a mouse listener that
 * only records the position and a scheduled update that does the moving, so a pointer resting at
 * an edge keeps scrolling without new mouse events. Disabling removes both and forgets the
 * position, so after enabling again nothing moves until a new position arrives.
 */
#include "framework/MouseHoverScroll.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Scheduler.h"

namespace {
const char* const kKey = "MouseHoverScroll::update";
}

MouseHoverScroll::~MouseHoverScroll() = default;  // the engine is gone by then; nothing to undo

void MouseHoverScroll::setNode(engine::Node* node, const Rect& bounds) {
  node_ = node;
  bounds_ = bounds;
}

void MouseHoverScroll::setEnabled(bool on) {
  // A second registration would overwrite listener_ and leave the first listener impossible to
  // remove.
  if (on == enabled_) return;
  enabled_ = on;
  auto* director = engine::Director::getInstance();
  if (on) {
    listener_ = engine::EventListenerMouse::create();
    listener_->onMouseMove = [this](engine::EventMouse* e) { setMouseLocation(e->getLocation()); };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener_, 1);
    director->getScheduler()->schedule([this](float dt) { update(dt); }, this, 0, false, kKey);
  } else {
    if (listener_) director->getEventDispatcher()->removeEventListener(listener_);
    listener_ = nullptr;
    director->getScheduler()->unschedule(kKey, this);
    hasMouse_ = false;
  }
}

void MouseHoverScroll::update(float dt) {
  if (!enabled_ || !hasMouse_ || !node_) return;
  Size win = engine::Director::getInstance()->getWinSize();
  Point dir;
  if (mouse_.x < border_) dir.x = 1;  // near the left edge the view moves left: the node moves right
  else if (mouse_.x > win.width - border_) dir.x = -1;
  if (mouse_.y < border_) dir.y = 1;
  else if (mouse_.y > win.height - border_) dir.y = -1;
  if (dir.x == 0 && dir.y == 0) return;
  Point p = node_->getPosition() + dir * (velocity_ * dt);
  // std::clamp needs low <= high; the inner max ensures it, so bounds of negative width pin the
  // node to their minimum.
  p.x = std::clamp(p.x, bounds_.getMinX(), std::max(bounds_.getMinX(), bounds_.getMaxX()));
  p.y = std::clamp(p.y, bounds_.getMinY(), std::max(bounds_.getMinY(), bounds_.getMaxY()));
  node_->setPosition(p);
}
