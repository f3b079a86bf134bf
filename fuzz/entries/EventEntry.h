#pragma once
// Event elements: every element of the document is one event, built by its type name with
// its attributes as parameters and its children as entities, then run twice against an
// owner that has children, tags and named actions.
#include "fuzz/entries/Headless.h"

namespace fuzzentry {

namespace detail {
constexpr const char* kEventOwner = R"(<owner type="nodeext" name="owner" pos="100x50">
  <children>
    <node type="node" name="a" tag="1"><children><node type="node" name="b" tag="2"/></children></node>
    <node type="nodeext" name="c" tag="3"/>
  </children>
  <actions>
    <action name="fade" value="FadeTo[0.2,100]"/>
    <action name="spin" value="RepeatForever[RotateBy[1,360]]"/>
  </actions>
  <events>
    <list name="hide"><setproperty property="visible" value="no"/></list>
  </events>
</owner>)";
}  // namespace detail

inline int event(const uint8_t* data, size_t size) {
  pugi::xml_document doc;
  if (!doc.load_buffer(data, size)) return 0;
  Headless engine(fuzzDataFolder("layout"));
  confineToDataFolder(doc);
  pugi::xml_document ownerDoc;
  ownerDoc.load_string(detail::kEventOwner);
  IntrusivePtr<engine::Node> ownerNode = xmlLoader::load_node(ownerDoc.first_child());
  auto* owner = dynamic_cast<NodeExt*>(ownerNode.ptr());
  FUZZ_CHECK(owner, "event", "the owner layout did not build");
  engine.scene()->addChild(ownerNode.ptr());

  // The root element's children are events; a root that is itself an event counts too.
  std::vector<IntrusivePtr<EventBase>> events;
  pugi::xml_node root = doc.first_child();
  if (auto e = xmlLoader::load_event(root)) events.push_back(e);
  for (pugi::xml_node c = root.first_child(); c && events.size() < 64; c = c.next_sibling())
    if (c.type() == pugi::node_element)
      if (auto e = xmlLoader::load_event(c)) events.push_back(e);

  static const char* const kParams[] = {"action", "state", "event", "property", "value", "sound", "looped",
                                        "predelay", "duration", "panoram", "target", "targettags"};
  for (auto& e : events) {
    for (const char* p : kParams) (void)e->getParam(p);
    (void)e->getTarget(owner);
    owner->eventsList("fuzz").push_back(e);
  }
  for (int round = 0; round < 2; ++round) {
    owner->runEvent("fuzz");
    engine.frames(2, 0.5f);
  }
  ownerNode->removeFromParent();
  return 0;
}

}  // namespace fuzzentry
