#pragma once
// Shared set-up of the battle tests: the fixture data folder, a fresh saved-data folder,
// the configuration values the rules read, and the engine's clock.
#include <filesystem>
#include <string>

#include <unistd.h>

#include "app/Config.h"
#include "board/BattleEvents.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Ref.h"
#include "engine/Scheduler.h"
#include "progress/ScoreCounter.h"
#include "progress/UserData.h"
#include "tests/progress/TestDir.h"
#include "units/Unit.h"
#include "units/mlTowersInfo.h"

namespace battle_test {

inline std::string fixtureData() { return std::string(KELVARO_FIXTURES) + "/board"; }

struct Env {
  TestDir save;
  std::string cwd = std::filesystem::current_path().string();
  Env() {
    UD::open(save.path);
    UserData::shared().clear();
    [[maybe_unused]] int rc = ::chdir(fixtureData().c_str());
    engine::FileUtils::getInstance()->setSearchPaths({fixtureData() + "/"});
    Config::set("levelMapSize", "1024x768");
    Config::set("isometricValue", "1");
    Config::set("useHero", "no");
    Config::set("useBoughtLevelScoresOnEveryLevel", "no");
    Config::set("towerparameter_maxvalue", "10");
    registerBattleTypes();
    mlUnitInfo::shared().clear();
    mlTowersInfo::shared().load();
    UserData::shared().tower_upgradeLevel("gun", 2);
    UserData::shared().tower_upgradeLevel("cannon", 1);
    // A board with no level loaded still plays: lives above zero keep it from ending.
    ScoreCounter::shared().setMoney(currency::kLives, 20, false);
  }
  ~Env() {
    engine::AutoreleasePool::instance().drain();
    [[maybe_unused]] int rc = ::chdir(cwd.c_str());
  }
};

// Runs the engine's timers and actions for dt (what the frame does besides the board).
inline void engineStep(float dt) {
  engine::Director::getInstance()->getScheduler()->update(dt);
  engine::Director::getInstance()->getActionManager()->update(dt);
}

}  // namespace battle_test
