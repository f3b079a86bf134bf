#include "engine/backends/null/NullBackend.h"

namespace engine {

bool NullAudioDevice::playMusic(const std::string& path, bool loop) {
  music = path;
  musicLoop = loop;
  musicPaused = false;
  return true;
}

int NullAudioDevice::playEffect(const std::string& path, bool, float, float, float) {
  int h = next++;
  playing[h] = path;
  return h;
}

bool NullBackend::createWindow(const std::string& title, int w, int h, bool fullscreen) {
  title_ = title;
  fullscreen_ = fullscreen;
  if (w > 0 && h > 0)
    frame_ = Size(static_cast<float>(w), static_cast<float>(h));
  else if (fullscreen)
    frame_ = Size(1920, 1080);
  return true;
}

TextureHandle NullBackend::createTexture(int w, int h, PixelFormat, const void*) {
  TextureHandle t = nextHandle_++;
  live_[t] = Size(static_cast<float>(w), static_cast<float>(h));
  return t;
}

TextureHandle NullBackend::createRenderTarget(int w, int h) { return createTexture(w, h, PixelFormat::RGBA8888, nullptr); }

void NullBackend::submit(const DrawList& list) {
  lastCommands_ = list.commands;
  lastVertices_ = list.vertices;
  lastIndices_ = list.indices;
}

}  // namespace engine
