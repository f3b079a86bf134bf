/*
 * Ties a texture to the renderer's target blocks and shows it through a sprite. begin() and end()
 * only record; pixels change when the renderer is flushed, so reading them back flushes first.
 */
#include "engine/RenderTexture.h"

#include "engine/Backend.h"
#include "engine/Director.h"
#include "engine/Image.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

namespace engine {

RenderTexture* RenderTexture::create(int w, int h) {
  auto* r = new RenderTexture();
  return finishCreate(r, r->initWithSize(w, h));
}

bool RenderTexture::initWithSize(int w, int h) {
  if (w <= 0 || h <= 0) return false;
  // The new texture's first reference belongs to this object. On a failure further down,
  // finishCreate() deletes the object and the destructor releases whatever was made.
  texture_ = new Texture2D();
  if (!texture_->initAsRenderTarget(w, h)) return false;
  sprite_ = Sprite::createWithTexture(texture_);
  if (!sprite_) return false;
  // Pairs with the release() in the destructor.
  sprite_->retain();
  sprite_->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
  setContentSize(Size(static_cast<float>(w), static_cast<float>(h)));
  return true;
}

RenderTexture::~RenderTexture() {
  if (sprite_) sprite_->release();
  if (texture_) texture_->release();
}

void RenderTexture::begin() { Director::getInstance()->getRenderer()->beginTarget(this, false, {}); }

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
  // Clamps to 0..1 and rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128.
  auto byte = [](float v) { return static_cast<uint8_t>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255 + 0.5f); };
  Director::getInstance()->getRenderer()->beginTarget(this, true, Color4B(byte(r), byte(g), byte(b), byte(a)));
}

void RenderTexture::end() { Director::getInstance()->getRenderer()->endTarget(); }

void RenderTexture::clear(float r, float g, float b, float a) {
  // A block with no drawing still emits its begin and end commands, and the begin command carries
  // the clear.
  beginWithClear(r, g, b, a);
  end();
}

bool RenderTexture::readPixels(std::vector<uint8_t>& rgba, int& w, int& h) {
  Backend* b = getBackend();
  if (!b) return false;
  // Finishing the batch closes every open target, so call this outside begin()/end(); later
  // drawing would otherwise go to the screen.
  Director::getInstance()->getRenderer()->flush();
  return b->readPixels(texture_->getHandle(), w, h, rgba);
}

bool RenderTexture::saveToFile(const std::string& path) {
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  if (!readPixels(px, w, h)) return false;
  return Image::writePNG(path, px.data(), w, h);
}

void RenderTexture::visit(Renderer& renderer, const AffineTransform& parentTransform, uint32_t flags) {
  if (!visible_) return;
  const AffineTransform world = getNodeToParentTransform().then(parentTransform);
  // The sprite is visited before the children, which go to the renderer's current target and not
  // into this texture.
  sprite_->visit(renderer, world, flags);
  for (Node* c : children_) c->visit(renderer, world, flags);
}

}  // namespace engine
