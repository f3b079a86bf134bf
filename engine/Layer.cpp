/*
 * Builds window-sized container nodes and a variant that paints its whole area in one colour. Each
 * create passes its init result to finishCreate, and the LayerColor inits funnel into the one
 * taking a width and height. Drawing uses the displayed colour and opacity, so a cascading parent
 * tints the layer.
 */
#include "engine/Layer.h"

#include "engine/Director.h"
#include "engine/Renderer.h"

namespace engine {

Layer* Layer::create() {
  auto* l = new Layer();
  return finishCreate(l, l->init());
}

bool Layer::init() {
  // Position then places the lower left corner, while scale and rotation still pivot on the
  // centre.
  setIgnoreAnchorPointForPosition(true);
  setAnchorPoint(Point(0.5f, 0.5f));
  setContentSize(Director::getInstance()->getWinSize());
  return true;
}

LayerColor* LayerColor::create() {
  auto* l = new LayerColor();
  return finishCreate(l, l->init());
}

LayerColor* LayerColor::create(const Color4B& color) {
  auto* l = new LayerColor();
  return finishCreate(l, l->initWithColor(color));
}

LayerColor* LayerColor::create(const Color4B& color, float w, float h) {
  auto* l = new LayerColor();
  return finishCreate(l, l->initWithColor(color, w, h));
}

bool LayerColor::init() { return initWithColor(Color4B(0, 0, 0, 0)); }

bool LayerColor::initWithColor(const Color4B& color) {
  Size s = Director::getInstance()->getWinSize();
  return initWithColor(color, s.width, s.height);
}

bool LayerColor::initWithColor(const Color4B& c, float w, float h) {
  // Runs first because it sets the window size, which w and h then replace.
  Layer::init();
  setContentSize(Size(w, h));
  setColor(Color3B(c.r, c.g, c.b));
  setOpacity(c.a);
  return true;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& t, uint32_t) {
  const Color4B col(displayedColor_, displayedOpacity_);
  // With blending disabled, zero alpha would still paint, so that quad is kept.
  if (col.a == 0 && blend_ != BlendFunc::DISABLE) return;
  const float w = contentSize_.width, h = contentSize_.height;
  Vertex v[4];
  const Point p[4] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
  for (int i = 0; i < 4; ++i) {
    Point q = t.apply(p[i]);
    v[i].x = q.x;
    v[i].y = q.y;
    v[i].color = col;
  }
  renderer.addQuad(nullptr, blend_, v, globalZ_);
}

}  // namespace engine
