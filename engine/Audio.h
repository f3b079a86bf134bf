#pragma once
// Background music and sound effects. The state (what plays, paused, volumes) is kept
// here, so it can be observed without a sound device; a back end's audio device, when
// there is one, makes it audible. Paths are resolved through the search paths.
#include <map>
#include <set>
#include <string>
#include <vector>

namespace engine {

class Audio {
 public:
  static Audio* getInstance();

  void playBackgroundMusic(const std::string& path, bool loop = true);
  void stopBackgroundMusic();
  void pauseBackgroundMusic();
  void resumeBackgroundMusic();
  bool isBackgroundMusicPlaying() const { return !music_.empty() && !musicPaused_; }
  const std::string& getBackgroundMusic() const { return music_; }
  bool isBackgroundMusicLooping() const { return musicLoop_; }
  void setBackgroundMusicVolume(float v);
  float getBackgroundMusicVolume() const { return musicVolume_; }

  // Returns an id (> 0) or 0 when the file does not exist or cannot be played.
  unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                      float gain = 1.0f);
  void stopEffect(unsigned id);
  void pauseEffect(unsigned id);
  void resumeEffect(unsigned id);
  void pauseAllEffects();
  void resumeAllEffects();
  void stopAllEffects();
  void setEffectsVolume(float v);
  float getEffectsVolume() const { return effectsVolume_; }
  void preloadEffect(const std::string& path);
  void unloadEffect(const std::string& path);

  struct EffectState {
    std::string path;
    bool loop = false;
    float pitch = 1, pan = 0, gain = 1;
    bool paused = false;
    int handle = -1;
  };
  bool isEffectPlaying(unsigned id) const;
  bool isEffectPaused(unsigned id) const;
  const std::map<unsigned, EffectState>& getEffects() const { return effects_; }
  const std::set<std::string>& getPreloaded() const { return preloaded_; }
  // Called by the back end (through the main-thread queue) when an effect ended by itself.
  void effectFinished(int deviceHandle);
  // Stops everything and forgets all state.
  void reset();

 private:
  Audio() = default;
  std::string resolve(const std::string& path) const;
  std::string music_;
  bool musicLoop_ = true, musicPaused_ = false;
  float musicVolume_ = 1, effectsVolume_ = 1;
  unsigned nextId_ = 1;
  std::map<unsigned, EffectState> effects_;
  std::set<std::string> preloaded_;
};

}  // namespace engine
