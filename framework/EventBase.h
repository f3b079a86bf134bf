#pragma once
// Commands that data files attach to nodes in named lists: run this action, play that
// sound, set that property... Created by type name through the factory, configured by
// name/value parameters and executed against the node that owns the list.
#include <list>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/Ref.h"
#include "framework/IntrusivePtr.h"

namespace engine {
class Node;
}
class NodeExt;

class EventBase : public engine::Ref {
 public:
  // Built through the factory; empty for a type name it does not know.
  static IntrusivePtr<EventBase> create(const std::string& type);

  ~EventBase() override = default;
  virtual void execute(NodeExt* owner) = 0;
  // The base reads "targettags" (comma-separated child tags) and "target" (a child path).
  virtual void setParam(const std::string& name, const std::string& value);
  virtual std::string getParam(const std::string& name) const = 0;
  virtual void loadXmlEntity(const std::string& name, const pugi::xml_node& element);
  // Tags first, then the path, otherwise the owner's own node.
  virtual engine::Node* getTarget(NodeExt* owner) const;
  virtual const std::list<int>& getTagsToTarget() const { return targetTags_; }
  virtual void setTagsToTarget(const std::list<int>& tags) { targetTags_ = tags; }
  virtual const std::string& getPathToTarget() const { return targetPath_; }
  virtual void setPathToTarget(const std::string& path) { targetPath_ = path; }

  // Factory type name, for tools and diagnostics.
  const std::string& getType() const { return type_; }
  void setType(const std::string& t) { type_ = t; }

 protected:
  std::list<int> targetTags_;
  std::string targetPath_;
  std::string type_;
};

class EventsList {
 public:
  // Runs every event in order; each stays alive while it runs even if it destroys the list.
  void execute(NodeExt* owner);
  void push_back(IntrusivePtr<EventBase> e) { if (e) events_.push_back(std::move(e)); }
  std::size_t size() const { return events_.size(); }
  bool empty() const { return events_.empty(); }
  const std::vector<IntrusivePtr<EventBase>>& events() const { return events_; }
  auto begin() const { return events_.begin(); }
  auto end() const { return events_.end(); }

 private:
  std::vector<IntrusivePtr<EventBase>> events_;
};
