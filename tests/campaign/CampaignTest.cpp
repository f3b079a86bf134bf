// The shipped campaign: every level of the catalogue loads and plays through the real board
// without a data warning, and the first level is won by a simple build plan and lost by a
// player who builds nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <list>
#include <string>
#include <vector>

#include "app/Config.h"
#include "app/ValueConvert.h"
#include "board/GameBoard.h"
#include "board/LevelSimulator.h"
#include "board/WaveGenerator.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "framework/ImageManager.h"
#include "progress/LevelParams.h"
#include "tests/screens/ScreensFixture.h"
#include "units/Hero.h"
#include "units/Unit.h"
#include "units/mlTowersInfo.h"

namespace {

struct CampaignTest : ScreensTest {
  // A fresh player: every tower at the laboratory level the campaign gives it now.
  void labLevel(int level) {
    std::list<std::string> names;
    mlTowersInfo::shared().fetch(names);
    for (auto& n : names) UserData::shared().tower_upgradeLevel(n, level);
  }
  SimulationResult play(int level, const std::string& plan, const std::string& autoTower = "", float step = 1.0f / 30) {
    SimulationOptions o;
    o.level = level;
    o.step = step;
    o.maxFrames = static_cast<unsigned>(1800 / step);
    std::string error;
    EXPECT_TRUE(parseSimulationPlan(plan, o.plan, error)) << error;
    if (!autoTower.empty()) {
      o.plan.automatic = true;
      o.plan.autoTower = autoTower;
    }
    std::srand(1);
    return simulateLevel(o);
  }
  static int levelFiles() {
    int n = 0;
    while (engine::FileUtils::getInstance()->isFileExist("ini/maps/map" + std::to_string(n) + ".xml")) ++n;
    return n;
  }
};

TEST_F(CampaignTest, EveryLevelPlaysThroughWithoutDataWarnings) {
  const int levels = levelFiles();
  ASSERT_GE(levels, 5);
  mlTowersInfo::shared().load();
  labLevel(3);
  for (int i = 0; i < levels; ++i) {
    std::vector<std::string> warnings;
    const size_t onceBefore = log_once_messages().size();
    engine::setLogSink([&](const std::string& line) {
      // The tower-place marks come from the game scene's own picture folder, not the campaign.
      if (isDataWarning(line) && line.find("images/gamescene/") == std::string::npos) warnings.push_back(line);
    });
    // Every tower kind, so that every tower level, bullet and creep file of the level is read.
    for (const char* tower : {"gun", "cannon", "tesla", "flak"}) {
      SimulationResult r = play(i, "", tower, 0.1f);  // coarse steps: this run reads, it does not balance
      EXPECT_TRUE(r.finished) << "level " << i << " with " << tower;
      EXPECT_EQ(r.wavesTotal, LevelParams::shared().getWaveCount(i, false)) << "level " << i;
      if (std::string(tower) == "gun") EXPECT_GT(r.kills, 0) << "level " << i;
    }
    engine::setLogSink({});
    for (size_t k = onceBefore; k < log_once_messages().size(); ++k) warnings.push_back(log_once_messages()[k]);
    for (const auto& w : warnings) ADD_FAILURE() << "level " << i << ": " << w;
    EXPECT_GT(LevelParams::shared().getLives(i, false), 0) << "level " << i;
    EXPECT_GT(LevelParams::shared().getStartGear(i, false), 0) << "level " << i;
  }
  EXPECT_EQ(LevelParams::shared().getLevelCount(), static_cast<size_t>(levels)) << "ini/levels.xml and the level files differ";
}

TEST_F(CampaignTest, FirstLevelIsWonBySimpleBuildsAndLostByDoingNothing) {
  mlTowersInfo::shared().load();
  labLevel(1);  // a new player cannot upgrade yet
  SimulationResult idle = play(0, "");
  EXPECT_TRUE(idle.finished);
  EXPECT_FALSE(idle.victory);
  EXPECT_EQ(idle.lives, 0);

  SimulationResult simple = play(0, "0:0:gun;0:1:gun;0:2:gun;40:3:gun;80:4:cannon");
  EXPECT_TRUE(simple.finished);
  EXPECT_TRUE(simple.victory);
  EXPECT_GE(simple.stars, 1);
  EXPECT_EQ(simple.wavesFinished, simple.wavesTotal);

  // A player who fills every place wins with all three stars.
  SimulationResult full = play(0, "", "gun");
  EXPECT_TRUE(full.victory);
  EXPECT_EQ(full.stars, 3);
}

// The machines fight the heroes that hold them, and every campaign level stays winnable with a
// plain build of the laboratory level a player has by then and the heroes of that point.
TEST_F(CampaignTest, EveryCampaignLevelIsWonWithTheHeroesInTheFight) {
  mlTowersInfo::shared().load();
  HeroExp::shared().onCreate();
  const struct {
    int level, lab;
    const char* plan;  // orders before the automatic player fills the rest with rifles
    std::vector<unsigned> heroes;
  } cases[] = {
      {0, 1, "", {0}},    {1, 1, "", {0}},    {2, 2, "", {0}},
      {3, 2, "0:4:flak;0:5:flak", {0}},  // the drone level wants flak by the sky road
      {4, 3, "", {0, 1}}, {5, 3, "", {0, 1}},
  };
  float heroDamage = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    labLevel(c.lab);
    SimulationOptions o;
    o.level = c.level;
    o.maxFrames = 1800 * 30;
    o.heroes = c.heroes;
    std::string error;
    ASSERT_TRUE(parseSimulationPlan(c.plan, o.plan, error)) << error;
    o.plan.automatic = true;
    o.plan.autoTower = "gun";
    std::srand(1);
    SimulationResult r = simulateLevel(o);
    EXPECT_TRUE(r.victory);
    EXPECT_EQ(r.wavesFinished, r.wavesTotal);
    ASSERT_EQ(r.heroes.size(), c.heroes.size());
    for (const auto& h : r.heroes) heroDamage += h.damageTaken;
  }
  EXPECT_GT(heroDamage, 500.f) << "the heroes are never hurt";
}

// Every fighting unit of the campaign shows its health bar as a 30 x 4 strip just above its
// picture, whatever size the bar picture has.
TEST_F(CampaignTest, HealthBarsAreSmallStripsAboveTheUnits) {
  for (const char* file : {"scrapper.xml", "runner.xml", "drone.xml", "crusher.xml", "juggernaut.xml", "desant.xml",
                           "hero/hero1.xml", "hero/hero2.xml", "rook_guard.xml", "ilsa_drone.xml"}) {
    SCOPED_TRACE(file);
    IntrusivePtr<Unit> unit = Unit::create("ini/units", file);
    ASSERT_TRUE(unit);
    IndicatorNode* bar = unit->getHealthIndicator();
    engine::Node* body = unit->getChildByName("body");
    ASSERT_TRUE(bar && body);
    engine::Rect strip;
    for (engine::Node* part : bar->getChildren()) {
      engine::Rect r = part->getBoundingBox();
      strip = engine::Rect(bar->getPosition().x + r.origin.x, bar->getPosition().y + r.origin.y, r.size.width, r.size.height);
      EXPECT_NEAR(r.size.width, IndicatorWidth, 0.01f);
      EXPECT_NEAR(r.size.height, 4.f, 0.01f);
    }
    const engine::Rect picture = body->getBoundingBox();
    EXPECT_GE(strip.origin.y, picture.origin.y + picture.size.height - 8);
    EXPECT_LE(strip.origin.y, picture.origin.y + picture.size.height + 12);
    EXPECT_NEAR(strip.origin.x + strip.size.width / 2, picture.origin.x + picture.size.width / 2, 2.f);
  }
}

// The board shoots only inside the configured map size, so it must be the size of the maps.
TEST_F(CampaignTest, ConfiguredMapSizeIsTheSizeOfEveryLevelMap) {
  const engine::Size configured = strToSize(Config::get("levelMapSize"));
  const int levels = levelFiles();
  ASSERT_GE(levels, 1);
  for (int i = 1; i <= levels; ++i) {
    IntrusivePtr<engine::Sprite> map = ImageManager::sprite("images/maps/map" + std::to_string(i) + ".jpg");
    ASSERT_TRUE(map) << i;
    EXPECT_EQ(map->getContentSize().width, configured.width) << i;
    EXPECT_EQ(map->getContentSize().height, configured.height) << i;
  }
}

}  // namespace

// The juggernaut's wreck lets two scrappers loose: they walk on along its road from where it
// fell and each pays what it paid.
TEST_F(CampaignTest, TheJuggernautsWreckLetsTwoScrappersLoose) {
  GameBoard board;
  board.loadLevel(4, GameMode::normal);
  WaveGenerator::shared().pause();  // the level's own waves stay at the gate
  IntrusivePtr<Unit> juggernaut = board.createCreep("juggernaut", RouteSubType::main, 0);
  ASSERT_TRUE(juggernaut);
  juggernaut->setCost(40);
  for (int i = 0; i < 300; ++i) board.update(1.f / 30);  // well into the map
  const Point fell = juggernaut->getPosition();
  juggernaut->setCurrentHealth(0);
  board.update(1.f / 30);
  std::vector<Unit*> scrappers;
  for (auto& u : board.getUnits())
    if (u->getName() == "scrapper") scrappers.push_back(u);
  ASSERT_EQ(scrappers.size(), 2u);
  for (Unit* s : scrappers) {
    EXPECT_EQ(s->getCost(), 40u);
    EXPECT_LT(std::hypot(s->getPosition().x - fell.x, s->getPosition().y - fell.y), 40.f);
    EXPECT_FALSE(s->getMover().getRoute().empty());
  }
  board.clear();
}
