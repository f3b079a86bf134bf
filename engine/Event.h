/*
 * Plain data carriers passed from the dispatcher to listener callbacks. The base event holds the
 * type tag, by which the dispatcher picks the subclass to cast to, and two pieces of delivery
 * state: the stop flag and the current target. The subclasses add what one kind of input needs.
 * The pointers they carry are borrowed, so whoever sends an event keeps its touches, node and user
 * data alive while it is delivered.
 */
#pragma once
// Events delivered by the event dispatcher: touches, keys, mouse and named custom events.
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Node;

// One finger (or the left mouse button). Locations are in design units, origin bottom-left.
class Touch : public Ref {
 public:
  Touch() = default;
  // Pass start = true only for the first contact; later calls shift the current point into the
  // previous one and leave the start point alone.
  void setTouchInfo(int id, const Point& p, bool start);
  int getId() const { return id_; }
  Point getLocation() const { return point_; }
  Point getPreviousLocation() const { return previous_; }
  Point getStartLocation() const { return start_; }
  // Movement since the last update, not since the touch began: from (15, 10) to (15, 30) it is (0,
  // 20).
  Point getDelta() const { return point_ - previous_; }
  Point getLocationInView() const { return point_; }

 private:
  int id_ = 0;
  Point point_, previous_, start_;
};

class Event : public Ref {
 public:
  enum class Type { TOUCH, KEYBOARD, MOUSE, CUSTOM };
  explicit Event(Type t) : type_(t) {}
  Type getType() const { return type_; }
  // Read by the dispatcher after a listener returns, so the current callback finishes and later
  // listeners are skipped. Nothing clears the flag, so a stopped event object cannot be sent
  // again.
  void stopPropagation() { stopped_ = true; }
  bool isStopped() const { return stopped_; }
  Node* getCurrentTarget() const { return currentTarget_; }
  // Set before each listener is called; null for a listener with a fixed priority.
  void setCurrentTarget(Node* n) { currentTarget_ = n; }

 private:
  Type type_;
  bool stopped_ = false;
  Node* currentTarget_ = nullptr;
};

class EventTouch : public Event {
 public:
  enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };
  EventTouch() : Event(Type::TOUCH) {}
  EventCode getEventCode() const { return code_; }
  void setEventCode(EventCode c) { code_ = c; }
  const std::vector<Touch*>& getTouches() const { return touches_; }
  // Copies the pointers without retaining the touches; the dispatcher retains them for the length
  // of the dispatch.
  void setTouches(const std::vector<Touch*>& t) { touches_ = t; }

 private:
  EventCode code_ = EventCode::BEGAN;
  std::vector<Touch*> touches_;
};

class EventKeyboard : public Event {
 public:
  enum class KeyCode {
    KEY_NONE = 0,
    KEY_BACK,  // Escape, Backspace and the platform back button
    KEY_MENU,
    KEY_ENTER,
    KEY_SPACE,
    KEY_TAB,
    KEY_DELETE,
    KEY_LEFT_ARROW,
    KEY_RIGHT_ARROW,
    KEY_UP_ARROW,
    KEY_DOWN_ARROW,
    KEY_SHIFT,
    KEY_CTRL,
    KEY_ALT,
    KEY_PLUS,
    KEY_MINUS,
    // The digits are consecutive, so KEY_0 + 3 is KEY_3 (16 + 3 = 19). Inserting a key above
    // shifts every later value.
    KEY_0, KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9,
    KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F10, KEY_F11, KEY_F12,
    KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J, KEY_K, KEY_L, KEY_M,
    KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z,
  };
  // Escape is the same key as the back button.
  static constexpr KeyCode KEY_ESCAPE = KeyCode::KEY_BACK;

  EventKeyboard(KeyCode code, bool pressed) : Event(Type::KEYBOARD), code_(code), pressed_(pressed) {}
  KeyCode getKeyCode() const { return code_; }
  bool isPressed() const { return pressed_; }

 private:
  KeyCode code_;
  bool pressed_;
};

class EventMouse : public Event {
 public:
  enum class MouseEventType { MOUSE_DOWN, MOUSE_UP, MOUSE_MOVE, MOUSE_SCROLL };
  // Move and scroll events sent by the dispatcher leave the button at BUTTON_UNSET.
  enum class MouseButton { BUTTON_UNSET = -1, BUTTON_LEFT = 0, BUTTON_RIGHT = 1, BUTTON_MIDDLE = 2 };
  explicit EventMouse(MouseEventType t) : Event(Type::MOUSE), mouseType_(t) {}
  MouseEventType getMouseEventType() const { return mouseType_; }
  void setLocation(const Point& p) { location_ = p; }
  Point getLocation() const { return location_; }
  float getCursorX() const { return location_.x; }
  float getCursorY() const { return location_.y; }
  void setScrollData(float x, float y) { scrollX_ = x; scrollY_ = y; }
  float getScrollX() const { return scrollX_; }
  float getScrollY() const { return scrollY_; }
  void setMouseButton(MouseButton b) { button_ = b; }
  MouseButton getMouseButton() const { return button_; }

 private:
  MouseEventType mouseType_;
  Point location_;
  float scrollX_ = 0, scrollY_ = 0;
  MouseButton button_ = MouseButton::BUTTON_UNSET;
};

class EventCustom : public Event {
 public:
  explicit EventCustom(const std::string& name) : Event(Type::CUSTOM), name_(name) {}
  const std::string& getEventName() const { return name_; }
  // Untyped and not owned: sender and listener must agree on the type behind the pointer.
  void setUserData(void* d) { userData_ = d; }
  void* getUserData() const { return userData_; }

 private:
  std::string name_;
  void* userData_ = nullptr;
};

}  // namespace engine
