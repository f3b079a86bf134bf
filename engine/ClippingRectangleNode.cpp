/*
 * Draws its children inside a clip by bracketing the normal node visit with a pushed and a popped
 * clip, unless clipping is switched off.
 */
#include "engine/ClippingRectangleNode.h"

#include "engine/Renderer.h"

namespace engine {

ClippingRectangleNode* ClippingRectangleNode::create() {
  auto* n = new ClippingRectangleNode();
  return finishCreate(n, n->init());
}

ClippingRectangleNode* ClippingRectangleNode::create(const Rect& region) {
  auto* n = create();
  n->region_ = region;
  return n;
}

void ClippingRectangleNode::visit(Renderer& renderer, const AffineTransform& parentTransform, uint32_t flags) {
  if (!visible_) return;
  if (!enabled_) {
    Node::visit(renderer, parentTransform, flags);
    return;
  }
  // A 200 x 80 region at the origin of a node shifted by (100, 50), under an identity parent,
  // clips from (100, 50) to (300, 130).
  const AffineTransform world = getNodeToParentTransform().then(parentTransform);
  renderer.pushClip(world.applyRect(region_), globalZ_);
  Node::visit(renderer, parentTransform, flags);
  renderer.popClip(globalZ_);
}

}  // namespace engine
