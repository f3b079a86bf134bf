/*
 * Plays music and effects through SDL2_mixer and translates between the mixer's channel numbers
 * and the engine's effect handles. playEffect starts a cached chunk on a free channel and records
 * a new handle in that channel's slot; later calls find the channel again by searching the slots.
 * When a channel ends, channelDone takes the handle out of the slot and passes it to Audio on the
 * main thread.
 */
#include "engine/backends/sdl/SdlAudio.h"

#include <algorithm>
#include <cmath>

#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"

namespace engine {

SdlAudio* SdlAudio::s_instance = nullptr;

SdlAudio* SdlAudio::open(std::string& why) {
  // Each failure undoes the steps that succeeded before it, so a null return leaves the audio
  // subsystem closed.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = SDL_GetError();
    return nullptr;
  }
  Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    why = Mix_GetError();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  Mix_AllocateChannels(kChannels);
  auto* a = new SdlAudio();
  // Set before the callback is registered, because channelDone finds the object through this
  // pointer.
  s_instance = a;
  Mix_ChannelFinished(&SdlAudio::channelDone);
  return a;
}

SdlAudio::~SdlAudio() {
  // Unregistered first, so that halting the channels below no longer reports finished effects.
  // Music and chunks are freed only once nothing plays them, and before the mixer closes.
  Mix_ChannelFinished(nullptr);
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  if (music_) Mix_FreeMusic(music_);
  for (auto& [p, c] : chunks_) Mix_FreeChunk(c);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  s_instance = nullptr;
}

// Runs on the audio thread: the engine hears about it on the main thread.
void SdlAudio::channelDone(int channel) {
  SdlAudio* self = s_instance;
  if (!self || channel < 0 || channel >= kChannels) return;
  // exchange reads and clears the slot in one step, so a handle is reported at most once. Zero
  // means the slot is empty or stopEffect has already cleared it.
  int handle = self->channelHandle_[channel].exchange(0);
  if (handle <= 0) return;
  Director::getInstance()->getScheduler()->performFunctionInMainThread(
      [handle] { Audio::getInstance()->effectFinished(handle); });
}

bool SdlAudio::playMusic(const std::string& path, bool loop) {
  Mix_HaltMusic();
  if (music_) Mix_FreeMusic(music_);
  music_ = Mix_LoadMUS(path.c_str());
  if (!music_) {
    log("audio: %s", Mix_GetError());
    return false;
  }
  return Mix_PlayMusic(music_, loop ? -1 : 1) == 0;
}

void SdlAudio::stopMusic() { Mix_HaltMusic(); }
void SdlAudio::pauseMusic() { Mix_PauseMusic(); }
void SdlAudio::resumeMusic() { Mix_ResumeMusic(); }
void SdlAudio::setMusicVolume(float v) { Mix_VolumeMusic(static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME))); }

Mix_Chunk* SdlAudio::chunk(const std::string& path) {
  auto it = chunks_.find(path);
  if (it != chunks_.end()) return it->second;
  Mix_Chunk* c = Mix_LoadWAV(path.c_str());
  if (!c) {
    log("audio: %s", Mix_GetError());
    return nullptr;
  }
  chunks_[path] = c;
  return c;
}

int SdlAudio::playEffect(const std::string& path, bool loop, float, float pan, float gain) {
  // (pitch changes are not available through the mixer; effects play at their own pitch)
  Mix_Chunk* c = chunk(path);
  if (!c) return -1;
  // The mixer counts extra repeats for effects: 0 plays once, -1 loops until stopped.
  int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
  if (ch < 0 || ch >= kChannels) return -1;
  int handle = nextHandle_++;
  if (nextHandle_ <= 0) nextHandle_ = 1;
  channelHandle_[ch] = handle;
  // A channel keeps its volume from the previous effect, so it is set again on each play.
  Mix_Volume(ch, static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
  const float p = std::clamp(pan, -1.0f, 1.0f);
  // Panning only lowers the far side. With pan 0.5 the left gets round(255 * 0.5) = 128 and the
  // right stays at 255; at pan 0 both are 255.
  Mix_SetPanning(ch, static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1 - p))),
                 static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1 + p))));
  return handle;
}

int SdlAudio::channelOf(int handle) const {
  for (int i = 0; i < kChannels; ++i)
    if (channelHandle_[i] == handle) return i;
  return -1;
}

void SdlAudio::stopEffect(int handle) {
  int ch = channelOf(handle);
  if (ch < 0) return;
  // Cleared before halting, because the halt triggers channelDone, which would otherwise report a
  // deliberately stopped effect as finished.
  channelHandle_[ch] = 0;
  Mix_HaltChannel(ch);
}
void SdlAudio::pauseEffect(int handle) {
  if (int ch = channelOf(handle); ch >= 0) Mix_Pause(ch);
}
void SdlAudio::resumeEffect(int handle) {
  if (int ch = channelOf(handle); ch >= 0) Mix_Resume(ch);
}
void SdlAudio::setEffectVolume(int handle, float v) {
  if (int ch = channelOf(handle); ch >= 0) Mix_Volume(ch, static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}
bool SdlAudio::preloadEffect(const std::string& path) { return chunk(path) != nullptr; }
void SdlAudio::unloadEffect(const std::string& path) {
  auto it = chunks_.find(path);
  if (it == chunks_.end()) return;
  // Channels still playing the chunk must stop before its memory is freed. A channel can remember
  // a chunk after it has ended, hence the extra Mix_Playing test. The handle slots stay set here,
  // so these effects are reported as finished.
  for (int i = 0; i < kChannels; ++i)
    if (Mix_GetChunk(i) == it->second && Mix_Playing(i)) Mix_HaltChannel(i);
  Mix_FreeChunk(it->second);
  chunks_.erase(it);
}

}  // namespace engine
