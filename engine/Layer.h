#pragma once
#include "engine/Node.h"

namespace engine {

// A full-screen container (content size = the design size), the usual parent of a screen's nodes.
class Layer : public Node {
 public:
  static Layer* create();
  bool init() override;
};

// A layer filled with one colour (opacity from the colour's alpha).
class LayerColor : public Layer {
 public:
  static LayerColor* create();
  static LayerColor* create(const Color4B& color);
  static LayerColor* create(const Color4B& color, float width, float height);
  bool init() override;
  bool initWithColor(const Color4B& color);
  bool initWithColor(const Color4B& color, float width, float height);
  void changeWidth(float w) { setContentSize(Size(w, contentSize_.height)); }
  void changeHeight(float h) { setContentSize(Size(contentSize_.width, h)); }
  void changeWidthAndHeight(float w, float h) { setContentSize(Size(w, h)); }
  void setBlendFunc(const BlendFunc& b) { blend_ = b; }
  const BlendFunc& getBlendFunc() const { return blend_; }
  void draw(Renderer& renderer, const AffineTransform& transform, uint32_t flags) override;

 private:
  BlendFunc blend_ = BlendFunc::ALPHA_NON_PREMULTIPLIED;
};

}  // namespace engine
