#pragma once
// Delivers events to listeners in priority order. Listeners of nodes that are not running
// or are paused hear nothing. Listeners may be added or removed while an event is being
// delivered: a removed one hears nothing more, an added one starts with the next event.
//
// The handle* functions are the input entry points of every back end (and of tests):
// locations are in design units with the origin at the bottom left.
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/EventListener.h"

namespace engine {

class EventDispatcher {
 public:
  EventDispatcher();
  ~EventDispatcher();

  void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
  void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
  EventListenerCustom* addCustomEventListener(const std::string& name, std::function<void(EventCustom*)> fn);
  void removeEventListener(EventListener* listener);
  void removeEventListenersForTarget(Node* target, bool recursive = false);
  void removeEventListenersForType(EventListener::Type type);
  void removeCustomEventListeners(const std::string& name);
  void removeAllEventListeners();
  void pauseEventListenersForTarget(Node* target, bool recursive = false);
  void resumeEventListenersForTarget(Node* target, bool recursive = false);
  void setPriority(EventListener* listener, int fixedPriority);
  void setEnabled(bool e) { enabled_ = e; }
  bool isEnabled() const { return enabled_; }
  bool hasEventListener(const std::string& listenerID) const;

  void dispatchEvent(Event* event);
  void dispatchCustomEvent(const std::string& name, void* userData = nullptr);

  // Input entry points (design coordinates).
  void handleTouchBegan(int id, const Point& p);
  void handleTouchMoved(int id, const Point& p);
  void handleTouchEnded(int id, const Point& p);
  void handleTouchCancelled(int id, const Point& p);
  void tap(const Point& p, int id = 0);  // began + ended at one point
  void handleKey(EventKeyboard::KeyCode code, bool pressed);
  void keyTap(EventKeyboard::KeyCode code);  // pressed + released
  void handleMouseMove(const Point& p);
  void handleMouseButton(const Point& p, EventMouse::MouseButton button, bool down);
  void handleMouseScroll(const Point& p, float dx, float dy);
  Point getMouseLocation() const { return mouse_; }

 private:
  std::vector<EventListener*> collect(EventListener::Type type, const std::string* customId);
  void sortListeners(std::vector<EventListener*>& v);
  void refreshGraphOrder();
  bool available(const EventListener* l) const;
  void dispatchTouch(EventTouch* ev);
  void compact();
  void touchPhase(int id, const Point& p, EventTouch::EventCode code);

  std::vector<EventListener*> listeners_;  // retained
  // listeners of one type in delivery order, valid while neither the listeners nor the
  // scene graph changed
  struct SortedCache {
    uint64_t listenerVersion = ~0ull, graphVersion = ~0ull;
    const void* scene = nullptr;
    std::vector<EventListener*> list;
  };
  std::map<int, SortedCache> sorted_;
  uint64_t listenerVersion_ = 0;
  int dispatching_ = 0;
  bool dirty_ = false;
  bool enabled_ = true;
  uint64_t order_ = 0;
  uint64_t graphVersion_ = ~0ull;
  const void* graphScene_ = nullptr;
  std::unordered_map<const Node*, uint64_t> drawOrder_;
  std::map<int, Touch*> touches_;  // retained; active touches by id
  Point mouse_;
};

}  // namespace engine
