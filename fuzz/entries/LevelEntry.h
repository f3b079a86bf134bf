#pragma once
// A level file played headless: loaded by the board (parameters, routes, tower places, waves,
// battle events) with the units and towers of fuzz/data/level/, then simulated for a minute of
// game time by the automatic player, in normal and in hard mode.
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "app/Config.h"
#include "board/LevelSimulator.h"
#include "fuzz/entries/Headless.h"
#include "fuzz/entries/SavedDataEntry.h"
#include "units/Unit.h"
#include "units/mlTowersInfo.h"

namespace fuzzentry {

namespace detail {
// A copy of the level data in a private folder; the input becomes its "ini/maps/map0.xml".
inline const char* levelFolder() {
  static char folder[256] = {0};
  if (!folder[0]) {
    std::snprintf(folder, sizeof folder, "%s/kelvaro-fuzz-level-XXXXXX",
                  access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    if (!mkdtemp(folder)) fail("level", "cannot create a temporary folder");
    std::error_code ec;
    std::filesystem::copy(fuzzDataFolder("level"), folder, std::filesystem::copy_options::recursive, ec);
    std::filesystem::create_directories(std::string(folder) + "/ini/maps", ec);
    if (ec) fail("level", "cannot copy the level data");
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(levelFolder(), ignored);
    });
  }
  return folder;
}
}  // namespace detail

inline int level(const uint8_t* data, size_t size) {
  const std::string folder = std::string(detail::levelFolder()) + "/";
  {
    FILE* f = std::fopen((folder + "ini/maps/map0.xml").c_str(), "wb");
    if (!f) fail("level", "cannot write the level");
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  const std::string cwd = std::filesystem::current_path().string();
  if (chdir(folder.c_str()) != 0) fail("level", "cannot enter the level folder");
  {
    Headless engine(folder);
    UD::open(detail::savedDataFolder());
    UD::Doc.reset();
    Config::set("levelMapSize", "1024x768");
    Config::set("isometricValue", "1");
    Config::set("useHero", "no");
    Config::set("useBoughtLevelScoresOnEveryLevel", "no");
    Config::set("towerparameter_maxvalue", "10");
    static bool once = [] {
      mlUnitInfo::shared().clear();
      mlTowersInfo::shared().load();
      return true;
    }();
    (void)once;
    for (GameMode mode : {GameMode::normal, GameMode::hard}) {
      SimulationOptions options;
      options.level = 0;
      options.mode = mode;
      options.step = 1.0f / 10;
      options.maxFrames = 600;
      options.plan.automatic = true;
      options.plan.autoTower = "gun";
      options.plan.earlyStart = mode == GameMode::hard;
      const SimulationResult r = simulateLevel(options);
      FUZZ_CHECK(r.frames <= options.maxFrames, "level", "the simulation ran past its frame limit");
    }
    UD::Doc.reset();
  }
  if (chdir(cwd.c_str()) != 0) fail("level", "cannot return to the working folder");
  return 0;
}

}  // namespace fuzzentry
