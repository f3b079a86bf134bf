/*
 * Implements the commands that data files attach to nodes: running and stopping actions, running
 * another event list, setting a property, playing a sound and adding a node. Parameters arrive as
 * text through setParam, which stores the names it knows and leaves the rest to EventBase, where
 * the target is read. Later execute resolves that target from the owner and acts on it; an
 * unresolved target means nothing happens. Sounds differ: they ignore the owner and may leave
 * callbacks with the scheduler that run after execute has returned.
 */
#include "framework/Events.h"

#include <climits>
#include <cmath>

#include "app/ValueConvert.h"
#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scheduler.h"
#include "framework/AudioEngine.h"
#include "framework/NodeExt.h"
#include "framework/xmlLoader.h"

namespace {

// Tag given to the running copies of a stored action: the stored action's object id.
int tagFor(const engine::Action* a) { return static_cast<int>(a->getId() & 0x7fffffff); }

template <class T>
IntrusivePtr<T> makeEvent() {
  // Bypasses Factory, so the type name stays empty unless the caller sets it, as EventBase::create
  // does.
  return make_intrusive<T>();
}

}  // namespace

// ---- EventAction ---------------------------------------------------------------------

IntrusivePtr<EventAction> EventAction::create() { return makeEvent<EventAction>(); }
IntrusivePtr<EventRunAction> EventRunAction::create() { return makeEvent<EventRunAction>(); }
IntrusivePtr<EventStopAction> EventStopAction::create() { return makeEvent<EventStopAction>(); }

// A "state" parameter also replaces the value preset by EventRunAction or EventStopAction.
void EventAction::setParam(const std::string& name, const std::string& value) {
  if (name == "action") actionName_ = value;
  else if (name == "state") state_ = value;
  else EventBase::setParam(name, value);
}

// Answers for this class's own parameters; "target" and "targettags" give an empty string although
// setParam accepts them.
std::string EventAction::getParam(const std::string& name) const {
  if (name == "action") return actionName_;
  if (name == "state") return state_;
  return {};
}

// The action is looked up on the owner but runs on the target, which may be one of its children.
// Any state other than "run" or "stop" does nothing.
void EventAction::execute(NodeExt* owner) {
  if (!owner) return;
  IntrusivePtr<engine::Action> action = owner->getAction(actionName_);
  engine::Node* target = getTarget(owner);
  if (!action || !target) return;
  if (state_ == "run") {
    // The stored action serves as a template: running a clone lets it be started again, or on
    // other targets.
    engine::Action* copy = action->clone();
    if (!copy) return;
    // The tag is the link back to the stored action. The "stop" branch computes the same number,
    // so a separate event naming the same action can find this copy.
    copy->setTag(tagFor(action));
    target->runAction(copy);
  } else if (state_ == "stop") {
    target->stopActionByTag(tagFor(action));
  }
}

// ---- EventStopAllAction --------------------------------------------------------------

IntrusivePtr<EventStopAllAction> EventStopAllAction::create() { return makeEvent<EventStopAllAction>(); }

void EventStopAllAction::execute(NodeExt* owner) {
  if (engine::Node* target = getTarget(owner)) target->stopAllActions();
}

// ---- EventRunEvent -------------------------------------------------------------------

IntrusivePtr<EventRunEvent> EventRunEvent::create() { return makeEvent<EventRunEvent>(); }

void EventRunEvent::setParam(const std::string& name, const std::string& value) {
  if (name == "event") eventName_ = value;
  else EventBase::setParam(name, value);
}

std::string EventRunEvent::getParam(const std::string& name) const { return name == "event" ? eventName_ : ""; }

// The list is looked up on the owner, so the target parameters play no part here.
void EventRunEvent::execute(NodeExt* owner) {
  if (owner) owner->runEvent(eventName_);
}

// ---- EventSetProperty ----------------------------------------------------------------

IntrusivePtr<EventSetProperty> EventSetProperty::create() { return makeEvent<EventSetProperty>(); }

void EventSetProperty::setParam(const std::string& name, const std::string& value) {
  if (name == "property") {
    propertyName_ = value;
    // Resolved once here, so execute can try the id first; the text is kept for its fallback and
    // for getParam.
    propertyId_ = xmlLoader::strToPropertyType(value);
  } else if (name == "value") {
    // Macros are expanded now, so getParam returns the expanded text and a macro changed later
    // does not affect this event.
    value_ = xmlLoader::macros::parse(value);
  } else {
    EventBase::setParam(name, value);
  }
}

std::string EventSetProperty::getParam(const std::string& name) const {
  if (name == "property") return propertyName_;
  if (name == "value") return value_;
  return {};
}

void EventSetProperty::execute(NodeExt* owner) {
  engine::Node* target = getTarget(owner);
  if (!target) return;
  // The id goes first; only if that call reports failure is the property tried again by its name.
  if (!xmlLoader::setProperty(target, propertyId_, value_)) xmlLoader::setProperty(target, propertyName_, value_);
}

// ---- EventPlaySound ------------------------------------------------------------------

IntrusivePtr<EventPlaySound> EventPlaySound::create() { return makeEvent<EventPlaySound>(); }

// A pending play or stop holds a reference, so nothing is scheduled for a dying event.
EventPlaySound::~EventPlaySound() = default;

void EventPlaySound::setParam(const std::string& name, const std::string& value) {
  if (name == "sound") sound_ = value;
  else if (name == "looped") looped_ = strTo<bool>(value);
  else if (name == "predelay") predelay_ = strTo<float>(value);
  else if (name == "duration") duration_ = strTo<float>(value);
  else if (name == "panoram") pan_ = strTo<float>(value);
  else EventBase::setParam(name, value);
}

std::string EventPlaySound::getParam(const std::string& name) const {
  if (name == "sound") return sound_;
  if (name == "looped") return toStr(looped_);
  if (name == "predelay") return toStr(predelay_);
  if (name == "duration") return toStr(duration_);
  if (name == "panoram") return toStr(pan_);
  return {};
}

// The object id keeps two events apart and the word keeps a pending play apart from a pending
// stop: id 42 gives "EventPlaySound::play42".
std::string EventPlaySound::key(const char* what) const {
  return std::string("EventPlaySound::") + what + std::to_string(getId());
}

// Both callbacks hold a counted reference to this event, so it must be owned through handles and
// not live on the stack.
void EventPlaySound::execute(NodeExt*) {
  if (predelay_ == 0) {
    play();
    return;
  }
  // Further executions are ignored while a delayed play waits: with a predelay of 0.5, calls at 0
  // s and 0.3 s give one sound.
  if (playPending_) return;
  playPending_ = true;
  // A pending play outlives the node that owns this event. The reference lives in the
  // callback, so it is given back also when the callback is dropped without running.
  engine::Director::getInstance()->getScheduler()->schedule(
      [self = IntrusivePtr<EventPlaySound>(this)](float) {
        // Cleared before playing, so the event can be scheduled again from this point.
        self->playPending_ = false;
        self->play();
      },
      this, 0, 0, predelay_, false, key("play"));
}

void EventPlaySound::play() {
  playingId_ = AudioEngine::shared().playEffect(sound_, looped_, pan_);
  // A sound that is not looped gets no timed stop.
  if (!looped_ || stopPending_) return;
  stopPending_ = true;
  engine::Director::getInstance()->getScheduler()->schedule(
      [self = IntrusivePtr<EventPlaySound>(this)](float) {
        self->stopPending_ = false;
        self->stop();
      },
      this, 0, 0, duration_, false, key("stop"));
}

void EventPlaySound::stop() {
  // -1 means that nothing has been played yet.
  if (playingId_ != -1) AudioEngine::shared().stopEffect(playingId_);
}

// ---- EventCreateNode -----------------------------------------------------------------

IntrusivePtr<EventCreateNode> EventCreateNode::create() { return makeEvent<EventCreateNode>(); }

void EventCreateNode::setParam(const std::string& name, const std::string& value) {
  if (name == "additionalzorder") additionalZOrder_ = strTo<int>(value);
  else if (name == "posinfo_offset") offset_ = strTo<Point>(value);
  else if (name == "posinfo_method") method_ = 0;  // the only method
  EventBase::setParam(name, value);
}

std::string EventCreateNode::getParam(const std::string& name) const {
  if (name == "additionalzorder") return toStr(additionalZOrder_);
  if (name == "posinfo_offset") return toStr(offset_);
  if (name == "posinfo_method") return toStr(method_);
  if (name == "path") return path_;
  return {};
}

// The path comes from the "file" attribute of a child element, not through setParam.
void EventCreateNode::loadXmlEntity(const std::string& name, const pugi::xml_node& element) {
  if (name == "node") node_ = xmlLoader::load_node(element);
  else if (name == "path") path_ = element.attribute("file").as_string();
}

void EventCreateNode::execute(NodeExt* owner) {
  engine::Node* target = getTarget(owner);
  // An inline node wins; the layout file is read only when there is none.
  IntrusivePtr<engine::Node> node = node_ ? node_ : xmlLoader::load_node(path_, xmlLoader::macros::none);
  // The inline node is a single object with one parent, so repeating the event does nothing while
  // it is still attached.
  if (!target || !node || node->getParent()) return;
  target->addChild(node);
  if (method_ == 0) {
    engine::Node* ownerNode = owner ? owner->as_node_pointer() : nullptr;
    // The offset counts from the owner's position even if the target is another node. This must
    // precede the z-order, which is computed from the resulting y.
    node->setPosition(offset_ + (ownerNode ? ownerNode->getPosition() : Point()));
  }
  // A position from data can be any float (1e57 is infinite); the z-order stops at the int
  // limits, not-a-number keeps the additional z-order alone.
  const float z = static_cast<float>(additionalZOrder_) - node->getPositionY();
  // Nodes lower on the y axis get a higher z-order: an additional 5 and a y of 100.5 give -95.5,
  // cast to -95. The range is tested first because casting a float that does not fit an int is
  // undefined.
  node->setLocalZOrder(std::isnan(z) ? additionalZOrder_
                       : z >= 2147483648.f ? INT_MAX
                       : z < -2147483648.f ? INT_MIN
                                           : static_cast<int>(z));
}
