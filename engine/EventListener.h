/*
 * Pairs the callbacks a user fills in with the registration state the dispatcher works from. The
 * base class carries the type, the id, the flags and the two kinds of priority, and a subclass for
 * each event kind adds public std::function slots. Base state is protected and open to
 * EventDispatcher as a friend, so user code can enable or disable a listener but can just read
 * whether it is registered or paused.
 */
#pragma once
// Listeners registered with the event dispatcher, either bound to a node (scene-graph
// priority: the node drawn on top hears first) or with a fixed priority (lower first;
// negative before the scene graph, positive after it).
#include <functional>
#include <string>
#include <vector>

#include "engine/Event.h"

namespace engine {

class EventListener : public Ref {
 public:
  // CUSTOM is the one kind whose id differs between listeners; the other four pass a fixed id
  // string from their constructors.
  enum class Type { TOUCH_ONE_BY_ONE, TOUCH_ALL_AT_ONCE, KEYBOARD, MOUSE, CUSTOM };
  Type getType() const { return type_; }
  const std::string& getListenerID() const { return id_; }
  void setEnabled(bool e) { enabled_ = e; }
  bool isEnabled() const { return enabled_; }
  bool isRegistered() const { return registered_; }
  bool isPaused() const { return paused_; }
  Node* getAssociatedNode() const { return node_; }
  int getFixedPriority() const { return fixedPriority_; }
  // Lets a subclass say whether it has the callbacks it needs; the default accepts the listener as
  // it is.
  virtual bool checkAvailable() const { return true; }
  virtual EventListener* clone() const = 0;

 protected:
  explicit EventListener(Type t, std::string id) : type_(t), id_(std::move(id)) {}
  friend class EventDispatcher;
  Type type_;
  std::string id_;
  bool enabled_ = true;
  bool registered_ = false;
  bool paused_ = false;
  // A bare pointer: nothing in this header retains or releases the node.
  Node* node_ = nullptr;
  int fixedPriority_ = 0;
  uint64_t order_ = 0;
};

class EventListenerTouchOneByOne : public EventListener {
 public:
  static EventListenerTouchOneByOne* create();
  void setSwallowTouches(bool s) { swallow_ = s; }
  bool isSwallowTouches() const { return swallow_; }
  EventListenerTouchOneByOne* clone() const override;
  // onTouchBegan is the one callback here that returns an answer, so a listener with just moved,
  // ended or cancelled set counts as unavailable.
  bool checkAvailable() const override { return static_cast<bool>(onTouchBegan); }

  std::function<bool(Touch*, Event*)> onTouchBegan;
  std::function<void(Touch*, Event*)> onTouchMoved;
  std::function<void(Touch*, Event*)> onTouchEnded;
  std::function<void(Touch*, Event*)> onTouchCancelled;

 private:
  EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE, "__touch_one_by_one") {}
  // Repeated here because friendship is not inherited: the base class's friend line does not open
  // these private members.
  friend class EventDispatcher;
  bool swallow_ = false;
  std::vector<Touch*> claimed_;
};

class EventListenerTouchAllAtOnce : public EventListener {
 public:
  static EventListenerTouchAllAtOnce* create();
  EventListenerTouchAllAtOnce* clone() const override;
  // The list arrives by reference, so a callback that needs it after returning must copy it. These
  // callbacks return nothing and so cannot answer for a touch as onTouchBegan does.
  std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
  std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
  std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
  std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;

 private:
  EventListenerTouchAllAtOnce() : EventListener(Type::TOUCH_ALL_AT_ONCE, "__touch_all_at_once") {}
};

class EventListenerKeyboard : public EventListener {
 public:
  static EventListenerKeyboard* create();
  EventListenerKeyboard* clone() const override;
  std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
  std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;

 private:
  EventListenerKeyboard() : EventListener(Type::KEYBOARD, "__keyboard") {}
};

class EventListenerMouse : public EventListener {
 public:
  static EventListenerMouse* create();
  EventListenerMouse* clone() const override;
  std::function<void(EventMouse*)> onMouseDown;
  std::function<void(EventMouse*)> onMouseUp;
  std::function<void(EventMouse*)> onMouseMove;
  std::function<void(EventMouse*)> onMouseScroll;

 private:
  EventListenerMouse() : EventListener(Type::MOUSE, "__mouse") {}
};

class EventListenerCustom : public EventListener {
 public:
  static EventListenerCustom* create(const std::string& eventName, std::function<void(EventCustom*)> fn);
  EventListenerCustom* clone() const override;
  std::function<void(EventCustom*)> onCustomEvent;

 private:
  // The event name itself becomes the listener id, so a listener for "score" returns "score" from
  // getListenerID().
  explicit EventListenerCustom(const std::string& name) : EventListener(Type::CUSTOM, name) {}
};

}  // namespace engine
