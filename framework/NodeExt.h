#pragma once
// The extension that loaded nodes offer to their layouts: named actions, named event lists,
// a parameter collection, properties and child entities of their own, and button callbacks
// by description. It is mixed into engine nodes (NodeExt_ is a plain node with it).
#include <functional>
#include <list>
#include <map>
#include <string>

#include <pugixml.hpp>

#include "engine/Action.h"
#include "engine/Node.h"
#include "framework/EventBase.h"
#include "framework/IntrusivePtr.h"
#include "framework/ParamCollection.h"

// What a menu item calls when pressed; the argument is the item (the sender).
using MenuCallback = std::function<void(engine::Ref* sender)>;

class NodeExt {
 public:
  NodeExt() = default;
  NodeExt(const NodeExt&) = delete;
  NodeExt& operator=(const NodeExt&) = delete;

  // The engine node carrying this extension; null when the object is not a node.
  virtual engine::Node* as_node_pointer();
  // The callback a button of a layout asks for by its description; empty when unknown.
  virtual MenuCallback get_callback_by_description(const std::string& description);
  virtual ~NodeExt();
  virtual bool init();
  // Loads directory + "/" + file.
  virtual void load(const std::string& directory, const std::string& file);
  // Reads a layout file and applies its root element to this node; a missing file does nothing.
  virtual void load(const std::string& path);
  virtual void load(const pugi::xml_node& root);
  virtual bool setProperty(int id, const std::string& value);
  virtual bool setProperty(const std::string& name, const std::string& value);
  // A child element of this node's layout that the loader does not know itself;
  // the base reads "paramcollection".
  virtual bool loadXmlEntity(const std::string& name, const pugi::xml_node& element);

  engine::Node* getChildByPath(const std::string& path);
  engine::Node* getChildByPath(const std::list<int>& tags);
  ParamCollection& getParamCollection() { return params_; }
  const ParamCollection& getParamCollection() const { return params_; }

  // Runs the event list of that name with this node as owner; false when there is none.
  bool runEvent(const std::string& name);
  bool hasEvent(const std::string& name) const { return events_.count(name) != 0; }
  // The stored action of that name (a template: run copies of it), empty when none.
  IntrusivePtr<engine::Action> getAction(const std::string& name) const;
  void setAction(const std::string& name, IntrusivePtr<engine::Action> action);

  void loadActions(const pugi::xml_node& section);
  void loadEvents(const pugi::xml_node& section);
  void loadParams(const pugi::xml_node& section);

  const std::map<std::string, EventsList>& events() const { return events_; }
  const std::map<std::string, IntrusivePtr<engine::Action>>& actions() const { return actions_; }
  EventsList& eventsList(const std::string& name) { return events_[name]; }

 protected:
  std::map<std::string, EventsList> events_;
  std::map<std::string, IntrusivePtr<engine::Action>> actions_;
  ParamCollection params_;
};

// An invisible container node that carries actions, events and parameters.
class NodeExt_ : public engine::Node, public NodeExt {
 public:
  static IntrusivePtr<NodeExt_> create();
  NodeExt_() = default;
  bool init() override;
};
