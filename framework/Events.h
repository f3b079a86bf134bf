/*
 * Declares the events that Factory books under type names. Each one stores its settings first,
 * through setParam or loadXmlEntity, and uses them whenever execute runs, so one object can be
 * executed repeatedly. Each class also has its own create(), which Factory calls in preference to
 * constructing the object and calling init().
 */
#pragma once
// The general-purpose events of the framework.
#include <string>

#include "app/GameTypes.h"
#include "framework/EventBase.h"

// Runs ("run") or stops ("stop") a copy of one of the owner's named actions on the target.
class EventAction : public EventBase {
 public:
  static IntrusivePtr<EventAction> create();
  bool init() { return true; }
  void execute(NodeExt* owner) override;
  void setParam(const std::string& name, const std::string& value) override;
  std::string getParam(const std::string& name) const override;

 protected:
  std::string actionName_;
  std::string state_;
};

// An EventAction preset to "run", so the data needs to name just the action.
class EventRunAction : public EventAction {
 public:
  // Needed although the base has one: Factory would otherwise find the inherited create() and
  // build a plain EventAction with an empty state.
  static IntrusivePtr<EventRunAction> create();
  EventRunAction() { state_ = "run"; }
};

class EventStopAction : public EventAction {
 public:
  static IntrusivePtr<EventStopAction> create();
  EventStopAction() { state_ = "stop"; }
};

// Stops whatever actions run on the target, whether or not an event started them.
class EventStopAllAction : public EventBase {
 public:
  static IntrusivePtr<EventStopAllAction> create();
  void execute(NodeExt* owner) override;
  std::string getParam(const std::string&) const override { return {}; }
};

// Runs another event list of the owner itself.
class EventRunEvent : public EventBase {
 public:
  static IntrusivePtr<EventRunEvent> create();
  void execute(NodeExt* owner) override;
  void setParam(const std::string& name, const std::string& value) override;
  std::string getParam(const std::string& name) const override;

 private:
  std::string eventName_;
};

// Sets one property of the target from text, by id or, failing that, by name.
class EventSetProperty : public EventBase {
 public:
  static IntrusivePtr<EventSetProperty> create();
  void execute(NodeExt* owner) override;
  void setParam(const std::string& name, const std::string& value) override;
  std::string getParam(const std::string& name) const override;

 private:
  int propertyId_ = 0;
  std::string propertyName_;
  std::string value_;
};

// Plays a sound, at once or after a delay, and ends a looped one after its duration.
class EventPlaySound : public EventBase {
 public:
  static IntrusivePtr<EventPlaySound> create();
  ~EventPlaySound() override;
  void execute(NodeExt* owner) override;
  void setParam(const std::string& name, const std::string& value) override;
  std::string getParam(const std::string& name) const override;
  int playingId() const { return playingId_; }

 private:
  void play();
  void stop();
  std::string key(const char* what) const;

  std::string sound_;
  // Id from the latest play, -1 before the first; it is not reset when the sound stops.
  int playingId_ = -1;
  bool looped_ = false;
  float predelay_ = 0;
  // Used for looped sounds only, as the delay before the stop.
  float duration_ = 0;
  float pan_ = 0;
  // True from scheduling a delayed play until its callback runs; blocks a second one.
  bool playPending_ = false;
  bool stopPending_ = false;
};

// Adds a node (built once from an inline "node" element, or from a layout file on every
// execution) to the target.
class EventCreateNode : public EventBase {
 public:
  static IntrusivePtr<EventCreateNode> create();
  void execute(NodeExt* owner) override;
  void setParam(const std::string& name, const std::string& value) override;
  std::string getParam(const std::string& name) const override;
  void loadXmlEntity(const std::string& name, const pugi::xml_node& element) override;

 private:
  Point offset_;
  int method_ = 0;
  // Inline node, kept here between executions; when empty, path_ is loaded instead.
  IntrusivePtr<engine::Node> node_;
  std::string path_;
  // Base from which the node's y is subtracted to get its z-order.
  int additionalZOrder_ = 0;
};
