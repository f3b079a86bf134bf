#pragma once
// For screens that show a blurred still picture of themselves under a window: the frame on
// which the screen stops running is captured, the next frames blur it a pass each up to the
// pass limit, and from then on only the finished picture is drawn.
#include <cstdint>

#include "engine/RenderTexture.h"
#include "app/GameTypes.h"
#include "engine/Types.h"
#include "framework/IntrusivePtr.h"

namespace engine {
class Renderer;
}

class LayerBlur {
 public:
  virtual bool isBlurActive() = 0;
  virtual void visitContent(engine::Renderer& renderer, const engine::AffineTransform& transform, uint32_t flags) = 0;
  virtual bool getIsUseBlur() const { return useBlur_; }
  virtual void setIsUseBlur(bool on);

  void visitWithBlur(engine::Renderer& renderer, const engine::AffineTransform& transform, uint32_t flags);
  engine::RenderTexture* getSnapshot() const { return snapshot_.ptr(); }
  uint64_t getBlurFrameCounter() const { return frames_; }

 protected:
  LayerBlur() = default;
  ~LayerBlur() = default;  // never deleted through this mixin

  IntrusivePtr<engine::RenderTexture> snapshot_;
  bool useBlur_ = false;
  uint64_t frames_ = 0;
  uint64_t passLimit_ = 10;
};
