/*
 * Plays sounds by macro name through the engine and keeps the two sound switches. Names are
 * expanded and checked for an existing file before they reach the engine. Switching off sets a
 * volume to zero and stops nothing, and the new state goes to the registered setter.
 */
#include "framework/AudioEngine.h"

#include "engine/Audio.h"
#include "engine/FileUtils.h"
#include "framework/xmlLoader.h"

// Reads the saved switches through the getters, so those must be registered before this runs to
// have any effect.
void AudioEngine::onCreate() {
  bool sound = isSoundEnabled();
  engine::Audio::getInstance()->setEffectsVolume(sound ? kEffectsVolume : 0.f);
  if (s_setSound) s_setSound(sound);
  bool music = isMusicEnabled();
  engine::Audio::getInstance()->setBackgroundMusicVolume(music ? kMusicVolume : 0.f);
  if (s_setMusic) s_setMusic(music);
}

void AudioEngine::playMusic(const std::string& name, bool loop) {
  // Compares names before macro expansion; a different loop value alone does not restart the
  // track.
  if (name == music_) return;
  music_ = name;
  std::string file = xmlLoader::macros::parse(name);
  if (file.empty() || !engine::FileUtils::getInstance()->isFileExist(file)) return;
  engine::Audio::getInstance()->playBackgroundMusic(file, loop);
}

void AudioEngine::stopMusic() {
  // Forgotten so that the same name can be played again.
  music_.clear();
  engine::Audio::getInstance()->stopBackgroundMusic();
}

int AudioEngine::playEffect(const std::string& name, bool loop, float) {
  std::string file = xmlLoader::macros::parse(name);
  if (file.empty() || !engine::FileUtils::getInstance()->isFileExist(file)) return -1;
  return static_cast<int>(engine::Audio::getInstance()->playEffect(file, loop, 1.0f, 0.0f, 1.0f));
}

void AudioEngine::stopEffect(int id) {
  // Lets callers pass back the -1 of a failed playEffect.
  if (id >= 0) engine::Audio::getInstance()->stopEffect(static_cast<unsigned>(id));
}
void AudioEngine::pauseEffect(int id) {
  if (id >= 0) engine::Audio::getInstance()->pauseEffect(static_cast<unsigned>(id));
}
void AudioEngine::resumeEffect(int id) {
  if (id >= 0) engine::Audio::getInstance()->resumeEffect(static_cast<unsigned>(id));
}
void AudioEngine::pauseAllEffects() { engine::Audio::getInstance()->pauseAllEffects(); }
void AudioEngine::resumeAllEffects() { engine::Audio::getInstance()->resumeAllEffects(); }

void AudioEngine::soundEnabled(bool on) {
  engine::Audio::getInstance()->setEffectsVolume(on ? kEffectsVolume : 0.f);
  if (s_setSound) s_setSound(on);
}

// Without a getter, sound counts as on.
bool AudioEngine::isSoundEnabled() const { return s_isSound ? s_isSound() : true; }

void AudioEngine::musicEnabled(bool on) {
  engine::Audio::getInstance()->setBackgroundMusicVolume(on ? kMusicVolume : 0.f);
  if (s_setMusic) s_setMusic(on);
}

bool AudioEngine::isMusicEnabled() const { return s_isMusic ? s_isMusic() : true; }
