#pragma once
// The action text grammar: build, copy and run the action on a node for a few frames.
#include "engine/Action.h"
#include "fuzz/entries/Headless.h"

namespace fuzzentry {

inline int action(const uint8_t* data, size_t size) {
  const std::string input = text(data, size);
  Headless engine(fuzzDataFolder("layout"));
  if (leavesDataFolder(input)) return 0;  // "Animate" frame names are files
  IntrusivePtr<engine::Action> a = xmlLoader::load_action(input);
  if (!a) return 0;
  IntrusivePtr<engine::Node> target = engine::Node::create();
  engine.scene()->addChild(target.ptr());
  target->runAction(a->clone());
  target->runAction(a->clone());
  engine.frames(2);
  engine.frames(4, 0.5f);
  target->removeFromParent();
  return 0;
}

}  // namespace fuzzentry
