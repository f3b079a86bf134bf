/*
 * Opens the window through the back end, if there is one, and maps between its pixels and design
 * units. updateDesignResolution() derives the scales and the viewport from the frame size, the
 * design size and the policy; the conversions and the visible area rely on them, so a change to
 * one of those inputs must be followed by that call. Touches arrive in window pixels with y
 * pointing down, are converted here and go on to the event dispatcher.
 */
#include "engine/GLView.h"

#include <algorithm>
#include <cmath>

#include "engine/Application.h"
#include "engine/Backend.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"

namespace engine {

namespace {
GLContextAttrs g_attrs;
}

void GLView::setGLContextAttrs(const GLContextAttrs& a) { g_attrs = a; }
GLContextAttrs GLView::getGLContextAttrs() { return g_attrs; }

GLView* GLView::create(const std::string& title) { return createWithRect(title, Rect(0, 0, 1366, 768)); }

GLView* GLView::createWithRect(const std::string& title, const Rect& rectIn, float zoom) {
  const LaunchOptions& opt = launchOptions();
  // The two create functions can hand over to each other, but this one does so only when windowed
  // is off and the other only when it is on, so they cannot loop.
  if (opt.fullscreen && !opt.windowed) return createWithFullScreen(title);
  Rect rect = rectIn;
  if (opt.windowWidth > 0 && opt.windowHeight > 0) {
    rect.size = Size(static_cast<float>(opt.windowWidth), static_cast<float>(opt.windowHeight));
    // A size from the launch options is meant in real pixels, so the caller's zoom is dropped.
    zoom = 1;
  }
  auto* v = new GLView();
  v->title_ = title;
  v->zoom_ = zoom > 0 ? zoom : 1.0f;
  float w = rect.size.width * v->zoom_, h = rect.size.height * v->zoom_;
  if (Backend* b = getBackend()) {
    if (!b->createWindow(title, static_cast<int>(w), static_cast<int>(h), false)) {
      // Deleted directly, since the view has not been given to the autorelease pool yet.
      delete v;
      return nullptr;
    }
    // The window may not get the size asked for, so a reported size wins. Without a back end the
    // requested size stands.
    Size fs = b->getFrameSize();
    if (fs.width > 0 && fs.height > 0) {
      w = fs.width;
      h = fs.height;
    }
  }
  v->setFrameSize(w, h);
  // Design and frame start out equal, which makes the scale 1 until setDesignResolutionSize() is
  // called.
  v->designSize_ = Size(w, h);
  v->updateDesignResolution();
  // The caller must retain the view to keep it.
  v->autorelease();
  return v;
}

GLView* GLView::createWithFullScreen(const std::string& title) {
  const LaunchOptions& opt = launchOptions();
  if (opt.windowed) return createWithRect(title, Rect(0, 0, 1366, 768));
  auto* v = new GLView();
  v->title_ = title;
  v->fullscreen_ = true;
  float w = 1366, h = 768;
  if (Backend* b = getBackend()) {
    if (!b->createWindow(title, 0, 0, true)) {
      delete v;
      return nullptr;
    }
    Size fs = b->getFrameSize();
    if (fs.width > 0 && fs.height > 0) {
      w = fs.width;
      h = fs.height;
    }
  }
  v->setFrameSize(w, h);
  v->designSize_ = Size(w, h);
  v->updateDesignResolution();
  v->autorelease();
  return v;
}

void GLView::setFrameSize(float w, float h) {
  frameSize_ = Size(w, h);
  updateDesignResolution();
}

void GLView::setDesignResolutionSize(float w, float h, ResolutionPolicy policy) {
  // A bad size is ignored as a whole: the old policy stays too.
  if (w <= 0 || h <= 0) return;
  designSize_ = Size(w, h);
  policy_ = policy;
  updateDesignResolution();
}

void GLView::updateDesignResolution() {
  const float fw = frameSize_.width, fh = frameSize_.height;
  if (designSize_.width <= 0 || designSize_.height <= 0 || fw <= 0 || fh <= 0) return;
  // Example: a 1920x1080 frame with a 960x640 design gives 2 and 1.6875. SHOW_ALL takes 1.6875, so
  // the viewport is 1620 wide with 150 pixels free on each side. NO_BORDER takes 2, so it is 1280
  // high and starts at y = -100, cut at top and bottom.
  float sx = fw / designSize_.width, sy = fh / designSize_.height;
  switch (policy_) {
    case ResolutionPolicy::SHOW_ALL: sx = sy = std::min(sx, sy); break;
    case ResolutionPolicy::NO_BORDER: sx = sy = std::max(sx, sy); break;
    case ResolutionPolicy::FIXED_HEIGHT:
      sx = sy;
      // Overwrites the requested width, rounding up so the design covers the frame: 1920 / 1.6875
      // becomes 1138. On later frame changes just the height is kept.
      designSize_.width = std::ceil(fw / sx);
      break;
    case ResolutionPolicy::FIXED_WIDTH:
      sy = sx;
      designSize_.height = std::ceil(fh / sy);
      break;
    default: break;  // EXACT_FIT and unset: stretch
  }
  scaleX_ = sx;
  scaleY_ = sy;
  const float vw = designSize_.width * sx, vh = designSize_.height * sy;
  viewport_ = Rect((fw - vw) / 2, (fh - vh) / 2, vw, vh);
}

Size GLView::getVisibleSize() const {
  // NO_BORDER is the policy that crops. In the example above, 960x540 units are visible, starting
  // at (0, 50).
  if (policy_ == ResolutionPolicy::NO_BORDER)
    return Size(frameSize_.width / scaleX_, frameSize_.height / scaleY_);
  return designSize_;
}

Point GLView::getVisibleOrigin() const {
  if (policy_ == ResolutionPolicy::NO_BORDER)
    return Point((designSize_.width - frameSize_.width / scaleX_) / 2,
                 (designSize_.height - frameSize_.height / scaleY_) / 2);
  return Point();
}

Point GLView::convertScreenToDesign(float sx, float sy) const {
  const float yUp = frameSize_.height - sy;  // pixels from the bottom edge
  // Points outside the viewport are not clamped: in the SHOW_ALL example, x = 0 lies in the left
  // bar and gives a negative result.
  return Point((sx - viewport_.origin.x) / scaleX_, (yUp - viewport_.origin.y) / scaleY_);
}

// The exact inverse of convertScreenToDesign(); a change to one needs the same change in the
// other.
Point GLView::convertDesignToScreen(const Point& p) const {
  return Point(viewport_.origin.x + p.x * scaleX_, frameSize_.height - (viewport_.origin.y + p.y * scaleY_));
}

void GLView::handleTouchBegin(int id, float sx, float sy) {
  Director::getInstance()->getEventDispatcher()->handleTouchBegan(id, convertScreenToDesign(sx, sy));
}
void GLView::handleTouchMove(int id, float sx, float sy) {
  Director::getInstance()->getEventDispatcher()->handleTouchMoved(id, convertScreenToDesign(sx, sy));
}
void GLView::handleTouchEnd(int id, float sx, float sy) {
  Director::getInstance()->getEventDispatcher()->handleTouchEnded(id, convertScreenToDesign(sx, sy));
}
void GLView::handleTouchCancel(int id, float sx, float sy) {
  Director::getInstance()->getEventDispatcher()->handleTouchCancelled(id, convertScreenToDesign(sx, sy));
}

}  // namespace engine
