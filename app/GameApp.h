#pragma once
// The application: the order in which the game comes up, search paths, configuration,
// design resolution, the game's factory names, and the background/foreground callbacks.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/Application.h"

inline constexpr const char* kGameFolder = "kelvaropro";
inline constexpr const char* kPathSound = "audio/sound/";
inline constexpr const char* kPathMusic = "audio/music/";
inline constexpr const char* kSoundsEXT = ".mp3";
inline constexpr const char* kMusicEXT = ".mp3";

// Only used when the game creates its own window (desktop builds).
extern bool g_isFullscreenMode;

class GameApp : public engine::Application {
 public:
  GameApp();
  ~GameApp() override;

  void initGLContextAttrs() override;
  bool applicationDidFinishLaunching() override;
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;
  void applicationDidReceiveMemoryWarning() override {}

  static void configurePath();
  static void applyConfigurations();
  static void loadXmlValues();
  // Advertising (ids from the configuration) and analytics with the service locator.
  static void registerServices();

  // Replaces kGameFolder as the asset folder when not empty.
  static std::string gamePath;
  // Desktop runs may fix the random seed (--seed); otherwise the current time.
  static std::optional<unsigned> randomSeed;

 private:
  bool launched_ = false;
};

void createWindow();
void setDesignResolution();
void registration();

// The texture key of the packed assets, from the build setting KELVARO_TEXTURE_KEY
// ("0x..,0x..,0x..,0x.."). False when the setting is empty or malformed.
bool textureKeyFromSetting(const std::string& setting, uint32_t parts[4]);
const char* textureKeySetting();
