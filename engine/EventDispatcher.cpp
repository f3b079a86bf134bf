/*
 * Turns touch, key and mouse input and named custom events into listener callbacks. An input call
 * builds an event on the stack and dispatches it; the matching listeners come from a sorted cache
 * kept per type, are retained, and are called in order until the event is stopped. Callbacks may
 * add or remove listeners: removal only marks them, and compact() releases them once no dispatch
 * is running. Two version counters, one for listeners and one for the node graph, show when a
 * cached order is stale, so a change that affects the order must raise one of them.
 */
#include "engine/EventDispatcher.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scene.h"

namespace engine {

// ---- Touch and listeners ----------------------------------------------------

void Touch::setTouchInfo(int id, const Point& p, bool start) {
  id_ = id;
  // A start resets all three points, which makes the first delta zero. Began at (10, 10), then
  // moved to (15, 10) and (15, 30), a touch has delta (0, 20) and still starts at (10, 10).
  if (start) {
    start_ = previous_ = point_ = p;
  } else {
    previous_ = point_;
    point_ = p;
  }
}

template <class T>
static T* autoreleased(T* t) {
  // The caller owns no reference: a listener that nobody registers or retains goes at the next
  // pool drain.
  t->autorelease();
  return t;
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
  return autoreleased(new EventListenerTouchOneByOne());
}
// The copy takes the callbacks and the swallow flag, but not the node, the priority or the touches
// already claimed, so it can be registered on its own.
EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() const {
  auto* l = create();
  l->onTouchBegan = onTouchBegan;
  l->onTouchMoved = onTouchMoved;
  l->onTouchEnded = onTouchEnded;
  l->onTouchCancelled = onTouchCancelled;
  l->swallow_ = swallow_;
  return l;
}
EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
  return autoreleased(new EventListenerTouchAllAtOnce());
}
EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::clone() const {
  auto* l = create();
  l->onTouchesBegan = onTouchesBegan;
  l->onTouchesMoved = onTouchesMoved;
  l->onTouchesEnded = onTouchesEnded;
  l->onTouchesCancelled = onTouchesCancelled;
  return l;
}
EventListenerKeyboard* EventListenerKeyboard::create() { return autoreleased(new EventListenerKeyboard()); }
EventListenerKeyboard* EventListenerKeyboard::clone() const {
  auto* l = create();
  l->onKeyPressed = onKeyPressed;
  l->onKeyReleased = onKeyReleased;
  return l;
}
EventListenerMouse* EventListenerMouse::create() { return autoreleased(new EventListenerMouse()); }
EventListenerMouse* EventListenerMouse::clone() const {
  auto* l = create();
  l->onMouseDown = onMouseDown;
  l->onMouseUp = onMouseUp;
  l->onMouseMove = onMouseMove;
  l->onMouseScroll = onMouseScroll;
  return l;
}
EventListenerCustom* EventListenerCustom::create(const std::string& name, std::function<void(EventCustom*)> fn) {
  auto* l = new EventListenerCustom(name);
  l->onCustomEvent = std::move(fn);
  return autoreleased(l);
}
EventListenerCustom* EventListenerCustom::clone() const { return create(id_, onCustomEvent); }

// ---- Dispatcher -------------------------------------------------------------

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() {
  // Includes listeners marked as removed but not yet compacted; they still hold the reference
  // taken at registration.
  for (auto* l : listeners_) l->release();
  for (auto& [id, t] : touches_) t->release();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* l, Node* node) {
  // A listener can be registered only once at a time. To use the same callbacks on a second node,
  // register a clone().
  if (!l || !node || l->registered_) return;
  l->retain();
  l->node_ = node;
  l->fixedPriority_ = 0;
  l->registered_ = true;
  // A node that is not running yet gets a paused listener, which stays silent until
  // resumeEventListenersForTarget() is called for it.
  l->paused_ = !node->isRunning();
  l->order_ = order_++;
  listeners_.push_back(l);
  ++listenerVersion_;
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* l, int prio) {
  if (!l || l->registered_) return;
  l->retain();
  l->node_ = nullptr;
  // 0 is reserved for the scene graph; a fixed listener given 0 goes after it
  l->fixedPriority_ = prio == 0 ? 1 : prio;
  l->registered_ = true;
  l->paused_ = false;
  l->order_ = order_++;
  listeners_.push_back(l);
  ++listenerVersion_;
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& name,
                                                             std::function<void(EventCustom*)> fn) {
  auto* l = EventListenerCustom::create(name, std::move(fn));
  addEventListenerWithFixedPriority(l, 1);
  return l;
}

void EventDispatcher::compact() {
  // Called after every removal and again at the end of each dispatch. During a dispatch it leaves
  // dirty_ set and returns, so listeners_ and its references stay intact for the loops in
  // progress; the outermost dispatch then does the real work.
  if (!dirty_) return;
  ++listenerVersion_;  // the sorted lists may hold listeners about to be released
  if (dispatching_ > 0) return;
  dirty_ = false;
  std::vector<EventListener*> keep;
  keep.reserve(listeners_.size());
  for (auto* l : listeners_) {
    if (l->registered_)
      keep.push_back(l);
    else
      l->release();
  }
  listeners_.swap(keep);
}

void EventDispatcher::removeEventListener(EventListener* l) {
  if (!l || !l->registered_) return;
  l->registered_ = false;
  l->node_ = nullptr;
  dirty_ = true;
  compact();
}

static bool inSubtree(const Node* n, const Node* root) {
  // Counts root as part of its own subtree. The walk follows the current parent links, so a
  // recursive call must come before the nodes are detached.
  for (; n; n = n->getParent())
    if (n == root) return true;
  return false;
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
  // The loop only marks, because compact() replaces the contents of listeners_ and would break the
  // iteration.
  for (auto* l : listeners_)
    if (l->registered_ && l->node_ && (l->node_ == target || (recursive && inSubtree(l->node_, target)))) {
      l->registered_ = false;
      l->node_ = nullptr;
      dirty_ = true;
    }
  compact();
}

void EventDispatcher::removeEventListenersForType(EventListener::Type type) {
  for (auto* l : listeners_)
    if (l->registered_ && l->type_ == type) {
      l->registered_ = false;
      l->node_ = nullptr;
      dirty_ = true;
    }
  compact();
}

void EventDispatcher::removeCustomEventListeners(const std::string& name) {
  for (auto* l : listeners_)
    if (l->registered_ && l->type_ == EventListener::Type::CUSTOM && l->id_ == name) {
      l->registered_ = false;
      dirty_ = true;
    }
  compact();
}

void EventDispatcher::removeAllEventListeners() {
  for (auto* l : listeners_) {
    l->registered_ = false;
    l->node_ = nullptr;
  }
  dirty_ = true;
  compact();
}

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
  // No version is raised here: pausing does not change the order, and collect() checks it afresh
  // on every call.
  for (auto* l : listeners_)
    if (l->node_ && (l->node_ == target || (recursive && inSubtree(l->node_, target)))) l->paused_ = true;
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
  for (auto* l : listeners_)
    if (l->node_ && (l->node_ == target || (recursive && inSubtree(l->node_, target)))) l->paused_ = false;
}

void EventDispatcher::setPriority(EventListener* l, int prio) {
  // A listener bound to a node takes its place from drawing order, so a priority would mean
  // nothing and is ignored.
  if (!l || l->node_) return;
  l->fixedPriority_ = prio == 0 ? 1 : prio;
  ++listenerVersion_;
}

bool EventDispatcher::hasEventListener(const std::string& id) const {
  // Paused and disabled listeners count as present too.
  for (auto* l : listeners_)
    if (l->registered_ && l->id_ == id) return true;
  return false;
}

bool EventDispatcher::available(const EventListener* l) const {
  if (!l->registered_ || !l->enabled_ || l->paused_) return false;
  // A fixed listener has no node and needs only the flags above; one bound to a node also needs
  // that node to be running.
  return !l->node_ || l->node_->isRunning();
}

// Drawing order of the running scene: the same walk as drawing (negative z children, the
// node, the others), then global z on top. A higher number is drawn later, i.e. on top.
void EventDispatcher::refreshGraphOrder() {
  Scene* scene = Director::getInstance()->getRunningScene();
  // Walking the whole scene is costly, so it is repeated only when the running scene or the graph
  // version has changed.
  if (scene == graphScene_ && Node::graphVersion() == graphVersion_) return;
  graphScene_ = scene;
  graphVersion_ = Node::graphVersion();
  drawOrder_.clear();
  if (!scene) return;
  struct Item {
    const Node* n;
    float gz;
    uint64_t idx;
  };
  std::vector<Item> items;
  uint64_t idx = 0;
  std::function<void(const Node*)> walk = [&](const Node* n) {
    const auto& ch = n->getChildren();
    size_t i = 0;
    // Relies on children with negative z coming first in the list. For a node P with children A (z
    // -1) and B (z 0) the order is A, P, B, giving 0, 1, 2. If A has global z 5 and the others 0,
    // the stable sort makes it P, B, A.
    for (; i < ch.size() && ch[i]->getLocalZOrder() < 0; ++i) walk(ch[i]);
    items.push_back({n, n->getGlobalZOrder(), idx++});
    for (; i < ch.size(); ++i) walk(ch[i]);
  };
  walk(scene);
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.gz < b.gz; });
  for (size_t i = 0; i < items.size(); ++i) drawOrder_[items[i].n] = i;
}

void EventDispatcher::sortListeners(std::vector<EventListener*>& v) {
  std::stable_sort(v.begin(), v.end(), [this](const EventListener* a, const EventListener* b) {
    // Three bands: negative fixed priorities, then node listeners, then positive fixed priorities.
    // Priorities 3, -5 and 1 plus one node listener are called as -5, node, 1, 3. Equal fixed
    // priorities keep the order of registration.
    auto band = [](const EventListener* l) { return l->node_ ? 1 : (l->fixedPriority_ < 0 ? 0 : 2); };
    int ba = band(a), bb = band(b);
    if (ba != bb) return ba < bb;
    if (ba == 1) {
      auto ia = drawOrder_.find(a->node_), ib = drawOrder_.find(b->node_);
      // A node outside the running scene has no drawing order and counts as 0, the bottom.
      uint64_t oa = ia == drawOrder_.end() ? 0 : ia->second, ob = ib == drawOrder_.end() ? 0 : ib->second;
      if (oa != ob) return oa > ob;  // topmost first
      return a->order_ > b->order_;  // the later of two listeners on one node first
    }
    if (a->fixedPriority_ != b->fixedPriority_) return a->fixedPriority_ < b->fixedPriority_;
    return a->order_ < b->order_;
  });
}

std::vector<EventListener*> EventDispatcher::collect(EventListener::Type type, const std::string* customId) {
  // Must come before the cache test, since it updates the graph version and scene which that test
  // compares.
  refreshGraphOrder();
  SortedCache& c = sorted_[static_cast<int>(type)];
  if (c.listenerVersion != listenerVersion_ || c.graphVersion != graphVersion_ || c.scene != graphScene_) {
    c.list.clear();
    for (auto* l : listeners_)
      if (l->type_ == type && l->registered_) c.list.push_back(l);
    sortListeners(c.list);
    c.listenerVersion = listenerVersion_;
    c.graphVersion = graphVersion_;
    c.scene = graphScene_;
  }
  std::vector<EventListener*> v;
  v.reserve(c.list.size());
  // Availability is not part of the cache key, so it is filtered here. The result is a retained
  // snapshot: a listener added by a callback does not see the current event, and the caller must
  // release every entry.
  for (auto* l : c.list)
    if ((!customId || l->id_ == *customId) && available(l)) {
      l->retain();
      v.push_back(l);
    }
  return v;
}

namespace {
// Gives back the references taken by collect() and lowers the depth on every way out, including an
// exception. The list is held by reference, so it must outlive the guard.
struct DispatchGuard {
  int& depth;
  std::vector<EventListener*>& list;
  ~DispatchGuard() {
    for (auto* l : list) l->release();
    --depth;
  }
};
}  // namespace

void EventDispatcher::dispatchEvent(Event* ev) {
  if (!enabled_ || !ev) return;
  if (ev->getType() == Event::Type::TOUCH) {
    dispatchTouch(static_cast<EventTouch*>(ev));
    // The guard inside dispatchTouch() has gone by now, so removals made by its callbacks can be
    // carried out.
    compact();
    return;
  }
  std::vector<EventListener*> list;
  switch (ev->getType()) {
    case Event::Type::KEYBOARD: list = collect(EventListener::Type::KEYBOARD, nullptr); break;
    case Event::Type::MOUSE: list = collect(EventListener::Type::MOUSE, nullptr); break;
    case Event::Type::CUSTOM:
      list = collect(EventListener::Type::CUSTOM, &static_cast<EventCustom*>(ev)->getEventName());
      break;
    default: break;
  }
  ++dispatching_;
  {
    // The inner scope ends the guard before compact() below; otherwise the depth would still be
    // above 0 and nothing would be released.
    DispatchGuard guard{dispatching_, list};
    for (auto* l : list) {
      // Checked again because an earlier callback in this loop may have removed, disabled or
      // paused this listener.
      if (!available(l)) continue;
      ev->setCurrentTarget(l->node_);
      switch (ev->getType()) {
        case Event::Type::KEYBOARD: {
          auto* k = static_cast<EventListenerKeyboard*>(l);
          auto* ke = static_cast<EventKeyboard*>(ev);
          if (ke->isPressed() && k->onKeyPressed) k->onKeyPressed(ke->getKeyCode(), ev);
          if (!ke->isPressed() && k->onKeyReleased) k->onKeyReleased(ke->getKeyCode(), ev);
          break;
        }
        case Event::Type::MOUSE: {
          auto* m = static_cast<EventListenerMouse*>(l);
          auto* me = static_cast<EventMouse*>(ev);
          switch (me->getMouseEventType()) {
            case EventMouse::MouseEventType::MOUSE_DOWN: if (m->onMouseDown) m->onMouseDown(me); break;
            case EventMouse::MouseEventType::MOUSE_UP: if (m->onMouseUp) m->onMouseUp(me); break;
            case EventMouse::MouseEventType::MOUSE_MOVE: if (m->onMouseMove) m->onMouseMove(me); break;
            case EventMouse::MouseEventType::MOUSE_SCROLL: if (m->onMouseScroll) m->onMouseScroll(me); break;
          }
          break;
        }
        case Event::Type::CUSTOM: {
          auto* c = static_cast<EventListenerCustom*>(l);
          if (c->onCustomEvent) c->onCustomEvent(static_cast<EventCustom*>(ev));
          break;
        }
        default: break;
      }
      if (ev->isStopped()) break;
    }
  }
  compact();
}

void EventDispatcher::dispatchTouch(EventTouch* ev) {
  auto oneByOne = collect(EventListener::Type::TOUCH_ONE_BY_ONE, nullptr);
  auto allAtOnce = collect(EventListener::Type::TOUCH_ALL_AT_ONCE, nullptr);
  // One combined list lets a single guard release both kinds; the loops below tell them apart by
  // type.
  oneByOne.insert(oneByOne.end(), allAtOnce.begin(), allAtOnce.end());
  ++dispatching_;
  DispatchGuard guard{dispatching_, oneByOne};
  const auto code = ev->getEventCode();
  // Starts as all touches and loses those swallowed; what is left goes to the all-at-once
  // listeners.
  std::vector<Touch*> remaining = ev->getTouches();
  for (auto* t : ev->getTouches()) t->retain();
  for (Touch* touch : ev->getTouches()) {
    for (auto* base : oneByOne) {
      if (base->type_ != EventListener::Type::TOUCH_ONE_BY_ONE) continue;
      auto* l = static_cast<EventListenerTouchOneByOne*>(base);
      bool claimed = false;
      auto it = std::find(l->claimed_.begin(), l->claimed_.end(), touch);
      if (code == EventTouch::EventCode::BEGAN) {
        if (!available(l) || !l->onTouchBegan) continue;
        ev->setCurrentTarget(l->node_);
        // A listener that removes itself inside onTouchBegan gets no claim, even if it returns
        // true.
        if (l->onTouchBegan(touch, ev) && l->registered_) {
          l->claimed_.push_back(touch);
          claimed = true;
        }
      } else if (it != l->claimed_.end()) {
        // The claim counts even if the listener is now unavailable: it gets no callback, but a
        // swallowing one still keeps the touch from the others.
        claimed = true;
        // Ended and cancelled touches give up the claim before the callback, which may change
        // claimed_ and so invalidate the iterator. A move keeps it.
        if (code != EventTouch::EventCode::MOVED) l->claimed_.erase(it);
        if (!available(l)) continue;
        ev->setCurrentTarget(l->node_);
        if (code == EventTouch::EventCode::MOVED && l->onTouchMoved) l->onTouchMoved(touch, ev);
        if (code == EventTouch::EventCode::ENDED && l->onTouchEnded) l->onTouchEnded(touch, ev);
        if (code == EventTouch::EventCode::CANCELLED && l->onTouchCancelled) l->onTouchCancelled(touch, ev);
      }
      // Swallowing ends the walk for this touch only. A listener that claims without swallowing
      // follows the touch while those below it still receive it.
      if (claimed && l->swallow_) {
        remaining.erase(std::remove(remaining.begin(), remaining.end(), touch), remaining.end());
        break;
      }
      if (ev->isStopped()) break;
    }
    if (ev->isStopped()) break;
  }
  // These listeners are called once with the whole group rather than once per touch, and not at
  // all when every touch was swallowed.
  if (!remaining.empty() && !ev->isStopped()) {
    for (auto* base : oneByOne) {
      if (base->type_ != EventListener::Type::TOUCH_ALL_AT_ONCE || !available(base)) continue;
      auto* l = static_cast<EventListenerTouchAllAtOnce*>(base);
      ev->setCurrentTarget(l->node_);
      switch (code) {
        case EventTouch::EventCode::BEGAN: if (l->onTouchesBegan) l->onTouchesBegan(remaining, ev); break;
        case EventTouch::EventCode::MOVED: if (l->onTouchesMoved) l->onTouchesMoved(remaining, ev); break;
        case EventTouch::EventCode::ENDED: if (l->onTouchesEnded) l->onTouchesEnded(remaining, ev); break;
        case EventTouch::EventCode::CANCELLED: if (l->onTouchesCancelled) l->onTouchesCancelled(remaining, ev); break;
      }
      if (ev->isStopped()) break;
    }
  }
  for (auto* t : ev->getTouches()) t->release();
}

void EventDispatcher::touchPhase(int id, const Point& p, EventTouch::EventCode code) {
  Touch* t = nullptr;
  auto it = touches_.find(id);
  if (code == EventTouch::EventCode::BEGAN) {
    if (it != touches_.end()) {  // a lost end: finish the old touch first
      // The nested call erases the old entry, so the iterator is dead afterwards and the new touch
      // is stored by id.
      touchPhase(id, it->second->getLocation(), EventTouch::EventCode::CANCELLED);
    }
    t = new Touch();
    t->setTouchInfo(id, p, true);
    touches_[id] = t;
  } else {
    // A move or end for an unknown id is dropped, as no listener saw it begin.
    if (it == touches_.end()) return;
    t = it->second;
    t->setTouchInfo(id, p, false);
  }
  // Keeps the touch alive for this dispatch, even if a callback ends the same id through a nested
  // call.
  t->retain();
  if (code == EventTouch::EventCode::ENDED || code == EventTouch::EventCode::CANCELLED) {
    // Removed before the dispatch, so a callback can begin a new touch with the same id without it
    // being taken for a lost end.
    touches_.erase(id);
    t->release();  // the table's reference
  }
  EventTouch ev;
  ev.setEventCode(code);
  ev.setTouches({t});
  dispatchEvent(&ev);
  t->release();
}

void EventDispatcher::handleTouchBegan(int id, const Point& p) { touchPhase(id, p, EventTouch::EventCode::BEGAN); }
void EventDispatcher::handleTouchMoved(int id, const Point& p) { touchPhase(id, p, EventTouch::EventCode::MOVED); }
void EventDispatcher::handleTouchEnded(int id, const Point& p) { touchPhase(id, p, EventTouch::EventCode::ENDED); }
void EventDispatcher::handleTouchCancelled(int id, const Point& p) {
  touchPhase(id, p, EventTouch::EventCode::CANCELLED);
}
// Began and ended are both delivered before this returns, with no frame between them.
void EventDispatcher::tap(const Point& p, int id) {
  handleTouchBegan(id, p);
  handleTouchEnded(id, p);
}

void EventDispatcher::handleKey(EventKeyboard::KeyCode code, bool pressed) {
  // The event lives on the stack, so a listener must not keep the pointer after its callback
  // returns.
  EventKeyboard ev(code, pressed);
  dispatchEvent(&ev);
}
void EventDispatcher::keyTap(EventKeyboard::KeyCode code) {
  handleKey(code, true);
  handleKey(code, false);
}

void EventDispatcher::handleMouseMove(const Point& p) {
  // Stored before the dispatch, so the position is current inside callbacks and is kept even when
  // dispatching is disabled.
  mouse_ = p;
  EventMouse ev(EventMouse::MouseEventType::MOUSE_MOVE);
  ev.setLocation(p);
  dispatchEvent(&ev);
}
void EventDispatcher::handleMouseButton(const Point& p, EventMouse::MouseButton b, bool down) {
  mouse_ = p;
  EventMouse ev(down ? EventMouse::MouseEventType::MOUSE_DOWN : EventMouse::MouseEventType::MOUSE_UP);
  ev.setLocation(p);
  ev.setMouseButton(b);
  dispatchEvent(&ev);
}
void EventDispatcher::handleMouseScroll(const Point& p, float dx, float dy) {
  mouse_ = p;
  EventMouse ev(EventMouse::MouseEventType::MOUSE_SCROLL);
  ev.setLocation(p);
  ev.setScrollData(dx, dy);
  dispatchEvent(&ev);
}

// Delivery is immediate, so userData need only stay valid until this call returns.
void EventDispatcher::dispatchCustomEvent(const std::string& name, void* userData) {
  EventCustom ev(name);
  ev.setUserData(userData);
  dispatchEvent(&ev);
}

}  // namespace engine
