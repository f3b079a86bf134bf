#pragma once
// A layout document built headless: factory types, properties, children, actions, event
// lists and parameters; the tree then joins the running scene, every event list runs and a
// few frames pass. Templates and pictures resolve in fuzz/data/layout/ only.
#include "fuzz/entries/Headless.h"

namespace fuzzentry {

inline int layout(const uint8_t* data, size_t size) {
  pugi::xml_document doc;
  if (!doc.load_buffer(data, size)) return 0;
  Headless engine(fuzzDataFolder("layout"));
  confineToDataFolder(doc);
  {
    IntrusivePtr<engine::Node> node = xmlLoader::load_node(doc.first_child());
    FUZZ_CHECK(xmlLoader::directoryDepth() == 0, "layout", "callback directory stack not empty after a load");
    if (node) {
      if (!node->getParent()) engine.scene()->addChild(node.ptr());
      engine.frames(2);
      runAllEvents(node.ptr());
      engine.frames(3, 0.5f);
      node->removeFromParent();
    }
  }
  return 0;
}

}  // namespace fuzzentry
