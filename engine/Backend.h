#pragma once
// What the engine asks of a platform back end: a window, textures and render targets, the
// execution of a frame's draw commands, input, audio, and a few desktop services. The
// engine works without any back end (headless); the null back end adds what tests need to
// watch, the SDL back end shows it all on a desktop.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Types.h"

namespace engine {

class DrawList;

enum class PixelFormat { AUTO, RGBA8888, RGBA4444, RGB565, RGB888, A8 };

// Bytes per pixel of the formats textures are uploaded in.
int bytesPerPixel(PixelFormat f);

using TextureHandle = uintptr_t;  // 0: none

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual bool playMusic(const std::string& fullPath, bool loop) = 0;
  virtual void stopMusic() = 0;
  virtual void pauseMusic() = 0;
  virtual void resumeMusic() = 0;
  virtual void setMusicVolume(float v) = 0;
  // Returns a device handle (>= 0) or -1 when the sound cannot be played.
  virtual int playEffect(const std::string& fullPath, bool loop, float pitch, float pan, float gain) = 0;
  virtual void stopEffect(int handle) = 0;
  virtual void pauseEffect(int handle) = 0;
  virtual void resumeEffect(int handle) = 0;
  virtual void setEffectVolume(int handle, float v) = 0;
  virtual bool preloadEffect(const std::string& fullPath) = 0;
  virtual void unloadEffect(const std::string& fullPath) = 0;
  // Called (on any thread) when an effect stops by itself.
  std::function<void(int handle)> onEffectFinished;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* getName() const = 0;
  virtual bool isHeadless() const { return true; }

  // Window: size in pixels of the drawable area.
  virtual bool createWindow(const std::string& title, int width, int height, bool fullscreen) = 0;
  virtual Size getFrameSize() const = 0;

  // Textures in one of the formats above, rows top to bottom, tightly packed.
  virtual TextureHandle createTexture(int w, int h, PixelFormat fmt, const void* pixels) = 0;
  virtual void updateTexture(TextureHandle t, int w, int h, PixelFormat fmt, const void* pixels) = 0;
  virtual TextureHandle createRenderTarget(int w, int h) = 0;
  virtual void destroyTexture(TextureHandle t) = 0;
  // RGBA8888 pixels, rows top to bottom; target 0 is the window.
  virtual bool readPixels(TextureHandle target, int& w, int& h, std::vector<uint8_t>& rgba) = 0;

  // One batch of draw commands, in order; present() shows the finished frame.
  virtual void submit(const DrawList& list) = 0;
  virtual void present() = 0;

  // Feeds pending input to the director's view and dispatcher; false once the user closed the window.
  virtual bool pollEvents() = 0;

  // Asks for a PNG of the next presented frame; false when this back end cannot capture.
  virtual bool requestScreenshot(const std::string& path) {
    (void)path;
    return false;
  }
  virtual bool screenshotDone() const { return true; }

  virtual AudioDevice* getAudioDevice() { return nullptr; }
  virtual bool openURL(const std::string& url);
  virtual void messageBox(const std::string& message, const std::string& title);
};

// Starts the desktop's link opener with the URL as its only argument (no shell); for back ends.
bool spawnDesktopOpener(const std::string& url);

// The back end chosen at start-up (nullptr: headless without one). Not owned.
Backend* getBackend();
void setBackend(Backend* backend);

}  // namespace engine
