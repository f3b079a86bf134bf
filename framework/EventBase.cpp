#include "framework/EventBase.h"

#include "app/ValueConvert.h"
#include "engine/Node.h"
#include "framework/Factory.h"
#include "framework/NodeExt.h"

IntrusivePtr<EventBase> EventBase::create(const std::string& type) {
  auto e = Factory::shared().build<EventBase>(type);
  if (e) e->setType(type);
  return e;
}

void EventBase::setParam(const std::string& name, const std::string& value) {
  if (name == "targettags") {
    std::list<std::string> parts;
    split(parts, value, ',');
    targetTags_.clear();
    for (auto& p : parts) targetTags_.push_back(strTo<int>(p));
  } else if (name == "target") {
    targetPath_ = value;
  }
}

void EventBase::loadXmlEntity(const std::string&, const pugi::xml_node&) {}

engine::Node* EventBase::getTarget(NodeExt* owner) const {
  if (!owner) return nullptr;
  if (!targetTags_.empty()) return owner->getChildByPath(targetTags_);
  if (!targetPath_.empty()) return owner->getChildByPath(targetPath_);
  return owner->as_node_pointer();
}

void EventsList::execute(NodeExt* owner) {
  // Hold the events and the owner's node while the list runs: an event may destroy the
  // list (or the node that holds it) on the way.
  std::vector<IntrusivePtr<EventBase>> running = events_;
  IntrusivePtr<engine::Node> keep(owner ? owner->as_node_pointer() : nullptr);
  for (auto& e : running) e->execute(owner);
}
