#pragma once
// The game's sound facade: sounds and music by (macro) name, the sound and music switches,
// which start-up connects to the saved data through four callbacks.
#include <functional>
#include <string>

#include "app/Singlton.h"

class AudioEngine : public Singlton<AudioEngine> {
 public:
  using Getter = std::function<bool()>;
  using Setter = std::function<void(bool)>;

  AudioEngine() = default;
  void onCreate() override;

  // Nothing when name is the music playing now; macros in name are expanded and a file
  // that does not exist is not played.
  void playMusic(const std::string& name, bool loop = true);
  void stopMusic();
  const std::string& currentMusic() const { return music_; }
  // The engine's effect id, or -1 when the file does not exist. The third argument has no
  // audible effect.
  int playEffect(const std::string& name, bool loop = false, float value = 0);
  int playEffect2(const std::string& name) { return playEffect(name, false, 0); }
  void stopEffect(int id);
  void pauseEffect(int id);
  void resumeEffect(int id);
  void pauseAllEffects();
  void resumeAllEffects();

  void soundEnabled(bool on);
  bool isSoundEnabled() const;
  void musicEnabled(bool on);
  bool isMusicEnabled() const;

  static void callback_isSoundEnabled(Getter g) { s_isSound = std::move(g); }
  static void callback_isMusicEnabled(Getter g) { s_isMusic = std::move(g); }
  static void callback_setSoundEnabled(Setter s) { s_setSound = std::move(s); }
  static void callback_setMusicEnabled(Setter s) { s_setMusic = std::move(s); }

  static constexpr float kEffectsVolume = 1.0f;
  static constexpr float kMusicVolume = 0.3f;

 private:
  std::string music_;
  static inline Getter s_isSound, s_isMusic;
  static inline Setter s_setSound, s_setMusic;
};
