#pragma once
// The view: the window's frame size in pixels and the design resolution the game works in.
// With SHOW_ALL the whole design area is visible, scaled uniformly and letterboxed.
// Screen coordinates have their origin at the top left of the frame; design coordinates at
// the bottom left of the design area.
#include <string>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

enum class ResolutionPolicy { EXACT_FIT, NO_BORDER, SHOW_ALL, FIXED_HEIGHT, FIXED_WIDTH, UNKNOWN };

struct GLContextAttrs {
  int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
};

class GLView : public Ref {
 public:
  // Opens a window through the back end when there is one.
  static GLView* create(const std::string& title);
  static GLView* createWithRect(const std::string& title, const Rect& rect, float frameZoomFactor = 1.0f);
  static GLView* createWithFullScreen(const std::string& title);

  static void setGLContextAttrs(const GLContextAttrs& a);
  static GLContextAttrs getGLContextAttrs();

  void setFrameSize(float w, float h);
  Size getFrameSize() const { return frameSize_; }
  void setDesignResolutionSize(float w, float h, ResolutionPolicy policy);
  Size getDesignResolutionSize() const { return designSize_; }
  ResolutionPolicy getResolutionPolicy() const { return policy_; }
  Size getVisibleSize() const;
  Point getVisibleOrigin() const;
  // The part of the frame (pixels, origin bottom-left) the design area is drawn into.
  Rect getViewPortRect() const { return viewport_; }
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }
  float getFrameZoomFactor() const { return zoom_; }
  bool isFullscreen() const { return fullscreen_; }
  const std::string& getViewName() const { return title_; }
  bool isOpenGLReady() const { return true; }

  Point convertScreenToDesign(float sx, float sy) const;
  Point convertDesignToScreen(const Point& p) const;

  // Input in screen pixels, forwarded to the director's event dispatcher in design units.
  void handleTouchBegin(int id, float sx, float sy);
  void handleTouchMove(int id, float sx, float sy);
  void handleTouchEnd(int id, float sx, float sy);
  void handleTouchCancel(int id, float sx, float sy);

  void end() { ended_ = true; }
  bool windowShouldClose() const { return ended_; }

 private:
  void updateDesignResolution();
  std::string title_;
  Size frameSize_{1366, 768};
  Size designSize_{1366, 768};
  ResolutionPolicy policy_ = ResolutionPolicy::UNKNOWN;
  Rect viewport_{0, 0, 1366, 768};
  float scaleX_ = 1, scaleY_ = 1;
  float zoom_ = 1;
  bool fullscreen_ = false;
  bool ended_ = false;
};

}  // namespace engine
