#include "engine/Audio.h"

#include <algorithm>

#include "engine/Backend.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {

namespace {
AudioDevice* device() {
  Backend* b = getBackend();
  return b ? b->getAudioDevice() : nullptr;
}
}  // namespace

Audio* Audio::getInstance() {
  static Audio* a = new Audio();
  return a;
}

std::string Audio::resolve(const std::string& path) const { return FileUtils::getInstance()->fullPathForFilename(path); }

void Audio::playBackgroundMusic(const std::string& path, bool loop) {
  std::string full = resolve(path);
  if (full.empty()) {
    log("audio: music file not found: %s", path.c_str());
    return;
  }
  if (AudioDevice* d = device())
    if (!d->playMusic(full, loop)) {
      log("audio: cannot play music %s", path.c_str());
      return;
    }
  music_ = path;
  musicLoop_ = loop;
  musicPaused_ = false;
}

void Audio::stopBackgroundMusic() {
  if (AudioDevice* d = device()) d->stopMusic();
  music_.clear();
  musicPaused_ = false;
}

void Audio::pauseBackgroundMusic() {
  if (music_.empty()) return;
  if (AudioDevice* d = device()) d->pauseMusic();
  musicPaused_ = true;
}

void Audio::resumeBackgroundMusic() {
  if (music_.empty()) return;
  if (AudioDevice* d = device()) d->resumeMusic();
  musicPaused_ = false;
}

void Audio::setBackgroundMusicVolume(float v) {
  musicVolume_ = std::clamp(v, 0.0f, 1.0f);
  if (AudioDevice* d = device()) d->setMusicVolume(musicVolume_);
}

unsigned Audio::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
  std::string full = resolve(path);
  if (full.empty()) {
    log("audio: effect file not found: %s", path.c_str());
    return 0;
  }
  EffectState st;
  st.path = path;
  st.loop = loop;
  st.pitch = pitch;
  st.pan = std::clamp(pan, -1.0f, 1.0f);
  st.gain = std::clamp(gain, 0.0f, 1.0f);
  if (AudioDevice* d = device()) {
    st.handle = d->playEffect(full, loop, pitch, st.pan, st.gain * effectsVolume_);
    if (st.handle < 0) return 0;
  }
  unsigned id = nextId_++;
  if (nextId_ == 0) nextId_ = 1;
  effects_[id] = st;
  return id;
}

void Audio::stopEffect(unsigned id) {
  auto it = effects_.find(id);
  if (it == effects_.end()) return;
  if (AudioDevice* d = device(); d && it->second.handle >= 0) d->stopEffect(it->second.handle);
  effects_.erase(it);
}

void Audio::pauseEffect(unsigned id) {
  auto it = effects_.find(id);
  if (it == effects_.end()) return;
  if (AudioDevice* d = device(); d && it->second.handle >= 0) d->pauseEffect(it->second.handle);
  it->second.paused = true;
}

void Audio::resumeEffect(unsigned id) {
  auto it = effects_.find(id);
  if (it == effects_.end()) return;
  if (AudioDevice* d = device(); d && it->second.handle >= 0) d->resumeEffect(it->second.handle);
  it->second.paused = false;
}

void Audio::pauseAllEffects() {
  for (auto& [id, st] : effects_) pauseEffect(id);
}
void Audio::resumeAllEffects() {
  for (auto& [id, st] : effects_) resumeEffect(id);
}
void Audio::stopAllEffects() {
  while (!effects_.empty()) stopEffect(effects_.begin()->first);
}

void Audio::setEffectsVolume(float v) {
  effectsVolume_ = std::clamp(v, 0.0f, 1.0f);
  if (AudioDevice* d = device())
    for (auto& [id, st] : effects_)
      if (st.handle >= 0) d->setEffectVolume(st.handle, st.gain * effectsVolume_);
}

void Audio::preloadEffect(const std::string& path) {
  std::string full = resolve(path);
  if (full.empty()) return;
  if (AudioDevice* d = device())
    if (!d->preloadEffect(full)) return;
  preloaded_.insert(path);
}

void Audio::unloadEffect(const std::string& path) {
  std::string full = resolve(path);
  if (AudioDevice* d = device(); d && !full.empty()) d->unloadEffect(full);
  preloaded_.erase(path);
}

bool Audio::isEffectPlaying(unsigned id) const {
  auto it = effects_.find(id);
  return it != effects_.end() && !it->second.paused;
}

bool Audio::isEffectPaused(unsigned id) const {
  auto it = effects_.find(id);
  return it != effects_.end() && it->second.paused;
}

void Audio::effectFinished(int handle) {
  for (auto it = effects_.begin(); it != effects_.end(); ++it)
    if (it->second.handle == handle) {
      effects_.erase(it);
      return;
    }
}

void Audio::reset() {
  stopAllEffects();
  stopBackgroundMusic();
  musicVolume_ = effectsVolume_ = 1;
  preloaded_.clear();
}

}  // namespace engine
