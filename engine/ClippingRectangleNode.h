#pragma once
#include "engine/Node.h"

namespace engine {

// Children are drawn only inside a rectangle of this node's space (axis-aligned on screen:
// under rotation the rectangle's bounding box clips).
class ClippingRectangleNode : public Node {
 public:
  static ClippingRectangleNode* create();
  static ClippingRectangleNode* create(const Rect& region);
  void setClippingRegion(const Rect& r) { region_ = r; }
  const Rect& getClippingRegion() const { return region_; }
  void setClippingEnabled(bool e) { enabled_ = e; }
  bool isClippingEnabled() const { return enabled_; }
  void visit(Renderer& renderer, const AffineTransform& parentTransform, uint32_t parentFlags) override;

 private:
  Rect region_;
  bool enabled_ = true;
};

}  // namespace engine
