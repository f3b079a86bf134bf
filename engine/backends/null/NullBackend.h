#pragma once
// Headless back end: no window, no sound device. It accepts everything, counts frames and
// keeps the last batch of draw commands so tests can look at what would be drawn.
#include <map>
#include <string>

#include "engine/Backend.h"
#include "engine/Renderer.h"

namespace engine {

class NullAudioDevice : public AudioDevice {
 public:
  bool playMusic(const std::string& path, bool loop) override;
  void stopMusic() override { music.clear(); }
  void pauseMusic() override { musicPaused = true; }
  void resumeMusic() override { musicPaused = false; }
  void setMusicVolume(float v) override { musicVolume = v; }
  int playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
  void stopEffect(int h) override { playing.erase(h); }
  void pauseEffect(int) override {}
  void resumeEffect(int) override {}
  void setEffectVolume(int, float) override {}
  bool preloadEffect(const std::string&) override { return true; }
  void unloadEffect(const std::string&) override {}

  std::string music;
  bool musicLoop = false, musicPaused = false;
  float musicVolume = 1;
  std::map<int, std::string> playing;
  int next = 0;
};

// Headless back end. With software rendering switched on it also draws every frame into
// memory (textures, render targets, clipping, blend modes, the blur effect) so pixels can be
// read back and screenshots taken without a display; it is off by default because it costs
// time that tests running thousands of frames do not want to spend.
class NullBackend : public Backend {
 public:
  void setSoftwareRendering(bool on);
  bool isSoftwareRendering() const { return software_; }
  bool requestScreenshot(const std::string& path) override;
  bool screenshotDone() const override { return screenshotOk_; }
  const char* getName() const override { return "null"; }
  bool createWindow(const std::string& title, int w, int h, bool fullscreen) override;
  Size getFrameSize() const override { return frame_; }
  TextureHandle createTexture(int w, int h, PixelFormat fmt, const void* pixels) override;
  void updateTexture(TextureHandle t, int w, int h, PixelFormat fmt, const void* pixels) override;
  TextureHandle createRenderTarget(int w, int h) override;
  void destroyTexture(TextureHandle t) override;
  bool readPixels(TextureHandle target, int& w, int& h, std::vector<uint8_t>& rgba) override;
  void submit(const DrawList& list) override;
  void present() override;
  bool pollEvents() override { return true; }
  AudioDevice* getAudioDevice() override { return &audio_; }

  const std::string& getTitle() const { return title_; }
  bool isFullscreen() const { return fullscreen_; }
  unsigned getPresentedFrames() const { return frames_; }
  size_t getLiveTextureCount() const { return live_.size(); }
  // The commands of the last submitted batch (a copy; textures not retained).
  const std::vector<DrawCommand>& getLastCommands() const { return lastCommands_; }
  const std::vector<Vertex>& getLastVertices() const { return lastVertices_; }
  const std::vector<uint32_t>& getLastIndices() const { return lastIndices_; }
  NullAudioDevice& audio() { return audio_; }

 private:
  std::string title_;
  bool fullscreen_ = false;
  Size frame_{1366, 768};
  unsigned frames_ = 0;
  TextureHandle nextHandle_ = 1;
  struct Surface {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;  // straight alpha, rows top to bottom
  };
  void draw(const DrawList& list, const DrawCommand& c, Surface& dst, bool toTarget, const Rect* clip);
  Surface* surface(TextureHandle t);
  std::map<TextureHandle, Size> live_;
  std::map<TextureHandle, Surface> surfaces_;  // software rendering only
  Surface window_;
  bool software_ = false, frameStarted_ = false;
  std::string screenshot_;
  bool screenshotOk_ = false;
  std::vector<DrawCommand> lastCommands_;
  std::vector<Vertex> lastVertices_;
  std::vector<uint32_t> lastIndices_;
  NullAudioDevice audio_;
};

}  // namespace engine
