#pragma once
// A level of the small fixture data (by default the "herocontrol" fixtures: two crossing roads)
// in a real game scene on the shipped data; `configure()` sets the configuration before the
// level loads.
#include "../screens/ScreensFixture.h"

#include <string>
#include <vector>

#include "app/Config.h"
#include "engine/FileUtils.h"
#include "gamescene/GameGS.h"
#include "units/mlTowersInfo.h"

struct FixtureLevelTest : ScreensTest {
  void SetUp() override {
    ScreensTest::SetUp();
    auto* files = engine::FileUtils::getInstance();
    std::vector<std::string> paths = files->getSearchPaths();
    paths.insert(paths.begin(), std::string(KELVARO_FIXTURES) + "/" + fixtures() + "/");
    files->setSearchPaths(paths);
    configure();
    mlUnitInfo::shared().clear();
    mlTowersInfo::shared().load();
    director->runWithScene(engine::Scene::create());
    frames(1);
  }
  virtual void configure() { Config::set("useHero", "no"); }
  virtual std::string fixtures() const { return "herocontrol"; }
  // Pushes the game scene with the fixture's first level, two frames in.
  GameGS* enterLevel() {
    IntrusivePtr<engine::Scene> scene = GameGS::createScene();
    EXPECT_TRUE(scene);
    GameGS::getInstance()->getGameBoard().loadLevel(0, GameMode::normal);
    director->pushScene(scene);
    frames(2);
    return GameGS::getInstance();
  }
};
