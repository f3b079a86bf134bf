/*
 * Declares the mixer device, which is created only through open() because the constructor is
 * private. It owns the music and the chunks, and its handle table is shared with the mixer's
 * callback.
 */
#pragma once
// Sound through SDL2_mixer: one music stream and mixing channels for effects (mp3, ogg, wav).
#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <map>
#include <string>

#include "engine/Backend.h"

namespace engine {

class SdlAudio : public AudioDevice {
 public:
  // nullptr when no audio device can be opened.
  static SdlAudio* open(std::string& why);
  ~SdlAudio() override;

  bool playMusic(const std::string& path, bool loop) override;
  void stopMusic() override;
  void pauseMusic() override;
  void resumeMusic() override;
  void setMusicVolume(float v) override;
  int playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
  void stopEffect(int handle) override;
  void pauseEffect(int handle) override;
  void resumeEffect(int handle) override;
  void setEffectVolume(int handle, float v) override;
  bool preloadEffect(const std::string& path) override;
  void unloadEffect(const std::string& path) override;

 private:
  static constexpr int kChannels = 32;
  SdlAudio() = default;
  Mix_Chunk* chunk(const std::string& path);
  int channelOf(int handle) const;
  static void channelDone(int channel);

  Mix_Music* music_ = nullptr;
  // Loaded effects by path, kept until unloadEffect or the destructor frees them.
  std::map<std::string, Mix_Chunk*> chunks_;
  // Handle playing on each channel, 0 for none. Atomic because channelDone clears slots from the
  // audio thread.
  std::atomic<int> channelHandle_[kChannels] = {};
  int nextHandle_ = 1;
  // The mixer's callback takes no user pointer, so the static channelDone needs this.
  static SdlAudio* s_instance;
};

}  // namespace engine
