/*
 * Renders content into an off-screen texture once, then redraws that texture through a shader on
 * the following frames. setIsUseBlur() prepares the texture and restarts the frame counter;
 * visitWithBlur() uses the counter to choose between capture, blur pass and plain display.
 */
#include "framework/LayerBlur.h"

#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"

void LayerBlur::setIsUseBlur(bool on) {
  useBlur_ = on;
  frames_ = 0;
  if (!on) {
    snapshot_.reset();
    return;
  }
  IntrusivePtr<engine::GLProgram> program(
      engine::GLProgram::createWithFilenames("shaders/bloor.vsh", "shaders/bloor.fsh"));
  Size design = engine::Director::getInstance()->getWinSize();
  int w = static_cast<int>(design.width), h = static_cast<int>(design.height);
  snapshot_ = engine::RenderTexture::create(w, h);
  if (!snapshot_) return;
  snapshot_->setPosition(Point(static_cast<float>(w) / 2, static_cast<float>(h) / 2));
  if (program && snapshot_->getSprite()) snapshot_->getSprite()->setGLProgram(program);
}

void LayerBlur::visitWithBlur(engine::Renderer& renderer, const engine::AffineTransform& transform, uint32_t flags) {
  if (!isBlurActive() || !snapshot_) {
    // Restarting the count makes the next activation capture fresh content.
    frames_ = 0;
    visitContent(renderer, transform, flags);
    return;
  }
  if (frames_ == 0) {
    renderer.flush();
    snapshot_->beginWithClear(0, 0, 0, 0);
    visitContent(renderer, transform, flags);
    snapshot_->end();
    renderer.flush();
  } else if (frames_ < passLimit_) {
    // Begins without clearing, so each pass builds on the previous picture.
    snapshot_->begin();
    if (engine::Sprite* s = snapshot_->getSprite()) {
      const Size size = s->getContentSize();
      s->visit(renderer, engine::AffineTransform{1, 0, 0, 1, size.width / 2, size.height / 2}, flags);
    }
    snapshot_->end();
    renderer.flush();
  }
  snapshot_->visit(renderer, transform, flags);
  renderer.flush();
  ++frames_;
}
