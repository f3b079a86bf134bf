/*
 * Tests whole levels: loading, waves, building, fighting and the final result. Most tests load a
 * fixture level into a GameBoard, advance it with update in fixed time steps and then read the
 * money, the units and the finish parameters. Others give the same work to the simulator, which
 * plays a level from a plan, or run the command-line tool around it. Money, the wave generator and
 * the saved data are shared by the process, so each fixture starts with a fresh Env and several
 * tests pause or clear the generator.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "board/GameBoard.h"
#include "board/LevelSimulator.h"
#include "tests/board/BoardTestEnv.h"
#include "units/Hero.h"

namespace {

using battle_test::Env;

ScoreCounter& money() { return ScoreCounter::shared(); }

struct LevelTest : ::testing::Test {
  Env env;
};

TEST_F(LevelTest, LoadsRoutesPlacesAndParameters) {
  GameBoard board;
  board.loadLevel(0, GameMode::normal);
  ASSERT_EQ(board.getCreepsRoutes().size(), 1u);
  EXPECT_EQ(board.getCreepsRoutes()[0].main.size(), 3u);
  EXPECT_EQ(board.getCreepsRoutes()[0].left[1], Point(500, 320));
  ASSERT_EQ(board.getTowerPlaces().size(), 3u);
  EXPECT_TRUE(board.getTowerPlaces()[0]->getActive());
  EXPECT_FALSE(board.getTowerPlaces()[2]->getActive());
  EXPECT_EQ(money().getMoney(currency::kGears), 200);
  EXPECT_EQ(money().getMoney(currency::kLives), 10);
  // Star thresholds are counted from zero, so index 1 is the "star2" value of the file.
  EXPECT_EQ(board.getStar(1), 5);
  EXPECT_EQ(WaveGenerator::shared().getWavesCount(), 2);

  // The board is emptied before it loads again, so the routes and places of the first mode do not
  // mix with those of the second.
  board.clear();
  board.loadLevel(0, GameMode::hard);  // its own parameter section, but no "waves_hard"
  EXPECT_EQ(money().getMoney(currency::kGears), 100);
  EXPECT_EQ(money().getMoney(currency::kLives), 5);
  EXPECT_EQ(WaveGenerator::shared().getWavesCount(), 0);
}

TEST_F(LevelTest, RouteKeysAreSortedAndParametersFallBackToTheRoot) {
  TestDir data;
  std::filesystem::create_directories(data.path + "/ini/maps");
  // The routes are listed out of order and the key 5 appears twice. The start money, lives and
  // star values stand on the root element, with no parameter section for the mode.
  TestDir::write(data.file("ini/maps/map3.xml"), R"(<level startscore="77" healths="4" star1="2">
    <routes>
      <r name="9" type="sky"><main><p x="9" y="9"/></main></r>
      <r name="2" type="earth"><main><p x="2" y="2"/></main></r>
      <r name="5" type="sea"><main><p x="5" y="5"/></main></r>
      <r name="5" type="earth"><main><p x="6" y="6"/></main></r>
    </routes></level>)");
  // The temporary folder comes first, so its map3.xml is used, while the other files are still
  // found in the fixture data.
  engine::FileUtils::getInstance()->setSearchPaths({data.path + "/", battle_test::fixtureData() + "/"});
  GameBoard board;
  board.loadLevel(3, GameMode::normal);
  ASSERT_EQ(board.getCreepsRoutes().size(), 3u);
  EXPECT_EQ(board.getCreepsRoutes()[0].main[0], Point(2, 2));
  EXPECT_EQ(board.getCreepsRoutes()[1].type, UnitLayer::sea);  // the duplicate key 5 is ignored
  EXPECT_EQ(board.getCreepsRoutes()[2].type, UnitLayer::sky);
  EXPECT_EQ(money().getMoney(currency::kGears), 77);
  EXPECT_EQ(money().getMoney(currency::kLives), 4);
  EXPECT_EQ(board.getStar(0), 2);
}

TEST_F(LevelTest, WavesReleaseCreepsOnTheirTimersAndScaleThem) {
  GameBoard board;
  board.loadLevel(0, GameMode::normal);
  WaveGenerator& gen = WaveGenerator::shared();
  // First frame: pre-delay phase, no icon without a scene, so the wave starts on the next.
  board.update(0.1f);
  EXPECT_EQ(gen.getWaveIndex(), 0);
  board.update(0.1f);
  EXPECT_EQ(gen.getWaveIndex(), 1);
  EXPECT_TRUE(board.isGameStarted());
  // Creeps come one second apart (the first after its own delay of one second).
  std::vector<int> counts;
  // Six seconds in steps of 0.1, with the creep count taken after each full second. The wave has
  // five creeps, so the last two counts are equal.
  for (int i = 0; i < 60; ++i) {
    board.update(0.1f);
    if (i % 10 == 9) counts.push_back(board.getCreepsCount());
  }
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 4, 5, 5}));
  ASSERT_FALSE(board.getUnits().empty());
  EXPECT_EQ(board.getUnits()[0]->getCost(), 10u);
  EXPECT_FLOAT_EQ(board.getUnits()[0]->getHealth(), 100.f);
}

TEST_F(LevelTest, WaveFileDefaultsAndSurvivalGrowth) {
  pugi::xml_document doc;
  // Covers the wave defaults: a wave that only gives a count, one that lists its creeps and
  // overrides some values, one marked for development and a plain last one.
  doc.load_string(R"(<waves rate="1" rateinc="0.1">
    <wave defaultname="soldier" defaultscore="7.9" defaultroutesubtype="left" count="5"/>
    <wave defaultname="tank" defaultroutesubtype="left"><c routesubtype="random"/><c name="soldier" score="3"/></wave>
    <wave dev="yes" defaultname="tank" count="1"/>
    <wave defaultname="tank" count="2"/>
  </waves>)");
  WaveGenerator& gen = WaveGenerator::shared();
  // The generator is shared and may still hold the waves of an earlier test.
  gen.clear();
  gen.load(doc.first_child(), false);
  ASSERT_EQ(gen.waves().size(), 3u);  // the dev wave is skipped outside the test mode
  const WaveInfo& first = gen.waves().front();
  EXPECT_EQ(first.creeps.size(), 5u);
  // The score is cut to a whole number, not rounded: 7.9 becomes 7.
  EXPECT_EQ(first.scores[0], 7);
  const WaveInfo& second = *std::next(gen.waves().begin());
  // A creep that asks for "random" takes the route of its wave when the wave names one.
  EXPECT_EQ(second.routeSubType[0], RouteSubType::left);
  EXPECT_EQ(second.creeps[1], "soldier");
  EXPECT_EQ(second.scores[1], 3);
  // The skipped wave uses up no index, so the third wave kept has index 2.
  EXPECT_EQ(gen.waves().back().index, 2);
  // The increase is stored as a factor, 1 + 0.1.
  EXPECT_FLOAT_EQ(gen.getUnitsRateInc(), 1.1f);

  // Survival: with two waves left after a finished one, a grown copy of the last is added.
  gen.clear();
  gen.load(doc.first_child(), true);
  GameBoard board;  // receives the wave reports
  gen.start();
  // The step limit ends the loop even if the generator stops advancing; the check below then
  // fails.
  for (int i = 0; i < 400 && gen.getWaveIndex() < 4; ++i) gen.update(0.5f);
  EXPECT_EQ(gen.getWaveIndex(), 4);  // past the three loaded waves
  EXPECT_GE(gen.waves().size(), 1u);
  // The rate has grown three times from its start of 1: 1.1 x 1.1 x 1.1 = 1.331.
  EXPECT_NEAR(gen.getUnitsRate(), 1.1f * 1.1f * 1.1f, 1e-4);
}

TEST_F(LevelTest, BuildUpgradeSellAndDigKeepTheBooks) {
  GameBoard board;
  board.loadLevel(0, GameMode::normal);
  ASSERT_FALSE(board.createTower("gun"));  // no place selected
  IntrusivePtr<TowerPlace> place = board.getTowerPlaces()[0];
  Point where = place->getPosition();
  // Building takes the selected place, so a place must be selected before each createTower.
  board.setSelectedTowerPlaces(place);
  IntrusivePtr<Unit> gun = board.createTower("gun");
  ASSERT_TRUE(gun);
  // The level starts with 200 gears and the gun costs 50.
  EXPECT_EQ(money().getMoney(currency::kGears), 150);
  EXPECT_EQ(board.getTowerPlaces().size(), 2u);  // the place is used up
  EXPECT_EQ(gun->getName(), "gun");
  EXPECT_EQ(gun->getPosition(), where);

  // An upgrade returns a new unit and takes the old one off the board. Callers must go on with the
  // returned pointer, as the refusal for the old gun below shows.
  IntrusivePtr<Unit> gun2 = board.upgradeTower(gun);
  ASSERT_TRUE(gun2);
  EXPECT_EQ(gun2->getLevel(), 2u);
  EXPECT_FLOAT_EQ(gun2->getEffect().damage, 40.f);
  // The second level costs 80, which leaves 150 - 80 = 70.
  EXPECT_EQ(money().getMoney(currency::kGears), 70);
  EXPECT_FALSE(board.upgradeTower(gun2));  // at its maximum level
  EXPECT_FALSE(board.upgradeTower(gun));   // replaced, no longer on the board

  board.removeTower(gun2);
  // Half of 80 is 40, so 70 + 40 = 110. The 50 paid for the first level is not refunded.
  EXPECT_EQ(money().getMoney(currency::kGears), 110);  // sell rate 0.5 of the level-2 price
  EXPECT_EQ(board.getFinishParams().gearsInvested, 50 + 80 - 40);
  EXPECT_EQ(board.getTowerPlaces().size(), 3u);
  EXPECT_TRUE(board.getTowerPlaceInLocation(where)->getActive());

  IntrusivePtr<TowerPlace> rock = board.getTowerPlaces()[1]->getActive() ? board.getTowerPlaces()[0] : board.getTowerPlaces()[1];
  // Selling puts a place back in the list, so the inactive one is found by its flag and not by a
  // fixed index.
  for (auto& p : board.getTowerPlaces())
    if (!p->getActive()) rock = p;
  board.activateTowerPlace(rock);
  EXPECT_TRUE(rock->getActive());
  // Clearing the place cost 30 gears: 110 - 30 = 80.
  EXPECT_EQ(money().getMoney(currency::kGears), 80);

  money().setMoney(currency::kGears, 10, false);
  board.setSelectedTowerPlaces(rock);
  EXPECT_FALSE(board.createTower("gun"));  // not enough gears
  // A refused build keeps the selection, so the player can try again on the same place.
  EXPECT_EQ(board.getSelectedTowerPlaces(), rock.ptr());
}

TEST_F(LevelTest, LabLevelCapsUpgrades) {
  // Replaces the level 2 that Env grants. The purchased level limits how far a tower can be
  // upgraded within a battle, whatever money is left.
  UserData::shared().tower_upgradeLevel("gun", 1);
  GameBoard board;
  board.loadLevel(0, GameMode::normal);
  board.setSelectedTowerPlaces(board.getTowerPlaces()[0]);
  IntrusivePtr<Unit> gun = board.createTower("gun");
  ASSERT_TRUE(gun);
  EXPECT_EQ(gun->getMaxLevelForLevel(), 1u);
  EXPECT_FALSE(board.upgradeTower(gun));
}

TEST_F(LevelTest, PlaceHitTestPrefersTheNearer) {
  GameBoard board;
  board.addTowerPlace({Point(100, 100), true});
  board.addTowerPlace({Point(160, 100), true});
  EXPECT_FALSE(board.addTowerPlace({Point(110, 100), true}));  // already a place there
  // The point is 25 from the first place and 35 from the second; ten units further right the
  // distances are swapped. A point far from both gives -1.
  EXPECT_EQ(board.getTowerPlaceIndex(Point(125, 100)), 0);
  EXPECT_EQ(board.getTowerPlaceIndex(Point(135, 100)), 1);
  EXPECT_EQ(board.getTowerPlaceIndex(Point(400, 400)), -1);
}

TEST_F(LevelTest, KillsPayGearsAndArrivalsCostLives) {
  GameBoard board;
  board.loadLevel(0, GameMode::normal);
  WaveGenerator::shared().pause();  // only the creeps made here
  board.setSelectedTowerPlaces(board.getTowerPlaces()[0]);
  IntrusivePtr<Unit> gun = board.createTower("gun");
  ASSERT_TRUE(gun);
  gun = board.upgradeTower(gun);  // level 2: kill score 3 x (100 / 3)
  ASSERT_TRUE(gun);
  int gears = money().getMoney(currency::kGears);
  IntrusivePtr<Unit> creep = board.createCreep("soldier", RouteSubType::main, 0);
  ASSERT_TRUE(creep);
  creep->setCost(10);
  // Walk it into range and let the tower work.
  for (int i = 0; i < 400 && creep->getParent(); ++i) board.update(1.f / 30);
  EXPECT_EQ(money().getMoney(currency::kGears), gears + 10);
  EXPECT_EQ(board.getFinishParams().creepsKilled, 1);
  board.onKill(gun, creep);  // a late hit on the dead creep is not a second kill
  EXPECT_EQ(board.getFinishParams().creepsKilled, 1);
  // The division is done in whole numbers: 100 / 3 is 33, and three times 33 is 99, not 100.
  EXPECT_EQ(board.getFinishParams().scores, 99);
  EXPECT_GT(board.getDamageAccounting().at(gun.ptr()), 99.f);

  // A creep nobody shoots walks to the end of its road and costs its lives.
  board.removeTower(gun);
  IntrusivePtr<Unit> tank = board.createCreep("tank", RouteSubType::main, 0);
  ASSERT_TRUE(tank);
  // Allows up to 40 seconds of game time at 30 steps a second for the whole road.
  for (int i = 0; i < 30 * 40 && tank->getParent(); ++i) board.update(1.f / 30);
  EXPECT_TRUE(tank->getMoveFinished());
  // The level begins with 10 lives and a tank costs 2, so 8 are left.
  EXPECT_EQ(money().getMoney(currency::kLives), 8);
}

TEST_F(LevelTest, CreepsArrivingTogetherStopTheLivesAtZero) {
  GameBoard board;
  board.loadLevel(0, GameMode::normal);
  WaveGenerator::shared().pause();
  // Three lives against a loss of 3 x 2 = 6: without a stop at zero the count would end at -3.
  money().setMoney(currency::kLives, 3, false);
  // Three tanks (2 lives each) a step from the end of the road arrive in the same frame.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(board.createCreep("tank", {Point(1000, 300)}, Point(999, 300)));
  // -1 means the signal has not come, 0 is defeat and 1 is victory, so a missing call cannot pass
  // for a defeat.
  int finished = -1;
  ASSERT_FALSE(board.isGameFinished());
  board.levelFinished().add(1, [&finished](bool victory) { finished = victory; });
  // One step is enough, as each creep is a single unit from its last road point.
  board.update(0.1f);
  EXPECT_EQ(money().getMoney(currency::kLives), 0);
  EXPECT_TRUE(board.isGameFinished());
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(board.getFinishParams().livesLeft, 0);
  EXPECT_EQ(board.getFinishParams().stars, 0);
}

TEST_F(LevelTest, AbsurdNumbersInALevelFileAreTamed) {
  GameBoard board;
  // This level file holds numbers far outside any sensible range. A creep count is capped at 300,
  // a score or drawing order too large for an int becomes INT_MAX, and a negative or not-a-number
  // delay becomes 0.
  board.loadLevel(3, GameMode::normal);
  const auto& waves = WaveGenerator::shared().waves();
  ASSERT_EQ(waves.size(), 2u);
  EXPECT_EQ(waves.front().creeps.size(), 300u);  // count="2000000000"
  EXPECT_EQ(waves.front().scores.front(), INT_MAX);  // defaultscore="1e20"
  EXPECT_EQ(waves.front().delayOneUnit.front(), 0.f);
  EXPECT_EQ(waves.back().delayOneWave, 0.f);  // negative, and a not-a-number default
  EXPECT_EQ(waves.back().delayOneUnit, (std::deque<float>{0.f, 0.f}));
  ASSERT_EQ(board.getDecorations().size(), 1u);
  EXPECT_EQ(board.getDecorations()[0]->getLocalZOrder(), INT_MAX);
}

TEST_F(LevelTest, UnknownCreepsAndEmptyRoadsStillLetTheLevelEnd) {
  SimulationOptions o;
  o.level = 4;
  // Bounds the run, so a level that could not end would fail the check below instead of hanging
  // the test.
  o.maxFrames = 30 * 120;
  SimulationResult r = simulateLevel(o);
  EXPECT_TRUE(r.finished);
  EXPECT_TRUE(r.victory);
  EXPECT_EQ(r.wavesFinished, 2);
  // Creeps that get through cost lives but do not prevent victory while at least one life is left.
  EXPECT_EQ(r.lives, 1);  // the soldier (1) and the tank on the empty road (2) got through
  EXPECT_TRUE(log_once_was_logged("creep [nosuchcreep] has no unit file ini/units/nosuchcreep.xml; not created"));
}

TEST_F(LevelTest, TheLastKillIsInTheResult) {
  struct Scene : BoardScene {
    // Copied when the scene is told of the end, which is what the player would see. Reading the
    // board later would not show whether the last kill was counted in time.
    int scores = -1;
    void onFinishGame(const FinishLevelParams& f) override { scores = f.scores; }
  } scene;
  GameBoard board;
  board.setScene(&scene);
  board.loadLevel(1, GameMode::normal);  // one wave of four tanks (300 health each)
  for (int i = 0; i < 100 && !board.isAllWavesGenerated(); ++i) board.update(0.1f);
  ASSERT_TRUE(board.isAllWavesGenerated());
  ASSERT_EQ(board.getCreepsCount(), 4);
  // Health is set directly, without a tower, so the four creeps fall together in the next update.
  for (auto& u : board.getUnits()) u->setCurrentHealth(0);
  board.update(0.1f);  // they fall, and with them the level
  ASSERT_TRUE(board.isGameFinished());
  // Four tanks of 300 health each give 4 x 300 = 1200.
  EXPECT_EQ(scene.scores, 1200);
  // Their death animations end later and do not count them twice.
  for (int i = 0; i < 20; ++i) board.update(0.1f);
  EXPECT_TRUE(board.getDyingUnits().empty());
  EXPECT_EQ(board.getFinishParams().scores, 1200);
}

struct StarCase {
  int lives;
  int stars;
};

TEST_F(LevelTest, StarsFromLivesLeft) {
  // The thresholds set below are 1, 10 and 20, and reaching one is enough: 20 lives give three
  // stars, while 15 give two. With 0 lives there is no star, and that is a defeat.
  for (StarCase c : {StarCase{15, 2}, StarCase{20, 3}, StarCase{1, 1}, StarCase{9, 1}, StarCase{0, 0}}) {
    GameBoard board;
    board.loadLevel(1, GameMode::normal);
    pugi::xml_document doc;
    doc.load_string(R"(<p star1="1" star2="10" star3="20"/>)");
    // Replaces the level's own thresholds with round numbers, so the cases do not depend on the
    // fixture file.
    board.loadLevelParams(doc.first_child());
    // Set after loading, because loading a level writes its own number of lives.
    money().setMoney(currency::kLives, c.lives, false);
    bool victory = false;
    board.levelFinished().add(1, [&victory](bool v) { victory = v; });
    board.onFinishGame();
    EXPECT_EQ(board.getFinishParams().stars, c.stars) << c.lives;
    EXPECT_EQ(victory, c.stars > 0) << c.lives;
  }
}

TEST_F(LevelTest, SimulatorPlaysTheFixtureLevelToVictoryAndToDefeat) {
  SimulationOptions win;
  win.level = 0;
  // With an automatic plan the simulator chooses places and times itself and builds the named
  // tower.
  win.plan.automatic = true;
  win.plan.autoTower = "gun";
  SimulationResult r = simulateLevel(win);
  EXPECT_TRUE(r.finished);
  EXPECT_TRUE(r.victory);
  EXPECT_EQ(r.wavesFinished, 2);
  EXPECT_EQ(r.kills, 8);
  // All 10 starting lives are still there, so no creep reached the end of the road.
  EXPECT_EQ(r.lives, 10);
  EXPECT_EQ(r.stars, 3);
  EXPECT_GE(r.towersBuilt, 2);
  // A simulated victory is also recorded in the saved data, so simulations need a store that may
  // be changed, here the temporary one of Env.
  EXPECT_TRUE(UserData::shared().get<bool>("level_successfull0", false));

  SimulationOptions lose;
  // No plan is given, so no tower is built, nothing is killed and the creeps walk through.
  lose.level = 1;
  SimulationResult d = simulateLevel(lose);
  EXPECT_TRUE(d.finished);
  EXPECT_FALSE(d.victory);
  EXPECT_LE(d.lives, 0);
  EXPECT_EQ(d.kills, 0);
  EXPECT_EQ(d.stars, 0);
}

TEST_F(LevelTest, SimulationPlanText) {
  SimulationPlan plan;
  std::string error;
  // Orders are separated by semicolons and their fields by colons. They are sorted by the first
  // field, so the cannon order at 0 comes before the gun order at 5.
  ASSERT_TRUE(parseSimulationPlan("5:1:gun;0:0:cannon;9:1", plan, error));
  ASSERT_EQ(plan.orders.size(), 3u);
  EXPECT_EQ(plan.orders[0].tower, "cannon");
  // An order with two fields names no tower and is still valid. Four fields are refused, with a
  // message in error.
  EXPECT_EQ(plan.orders[2].tower, "");
  EXPECT_FALSE(parseSimulationPlan("1:2:3:4", plan, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace

namespace {

struct HeroLevelTest : ::testing::Test {
  Env env;
  // Env is a member, so it is constructed before SetUp runs. Its "useHero" value of "no" is
  // therefore overwritten here and not the other way round.
  void SetUp() override {
    Config::set("useHero", "yes");
    Config::set("minLevelHero", "0");
    GameBoard::heroesOnLevel = {0};
  }
  void TearDown() override {
    // The squad is a static list shared by all boards, so it must be emptied or later levels would
    // start with a hero.
    GameBoard::heroesOnLevel.clear();
    Config::set("useHero", "no");
  }
};

TEST_F(HeroLevelTest, HeroesAppearAtTheBasePointNearestARoad) {
  GameBoard board;
  board.loadLevel(2, GameMode::normal);
  ASSERT_EQ(board.getDecorations().size(), 3u);
  EXPECT_EQ(board.getDecorations()[2]->getLocalZOrder(), 5);
  ASSERT_EQ(board.getHeroes().size(), 1u);
  EXPECT_EQ(board.getHeroes()[0]->getPosition(), Point(600, 330));
  EXPECT_EQ(board.getHeroes()[0]->getType(), UnitType::hero);

  GameBoard hard;
  // The same level and squad as above; only the mode differs, so the missing hero is due to the
  // level data.
  hard.loadLevel(2, GameMode::hard);  // "exclude" names the heroes
  EXPECT_TRUE(hard.getHeroes().empty());
}

TEST_F(HeroLevelTest, AHeroEarnsEachKillOnceAndTheSimulatorReportsIt) {
  GameBoard board;
  board.loadLevel(2, GameMode::normal);
  WaveGenerator::shared().pause();
  ASSERT_EQ(board.getHeroes().size(), 1u);
  Hero* hero = board.getHeroes()[0];
  // Experience belongs to the hero's name and not to this unit, so the gain is measured against
  // the earlier value.
  const float before = HeroExp::shared().getEXP("hero1");
  IntrusivePtr<Unit> creep = board.createCreep("soldier", RouteSubType::main, 0);
  ASSERT_TRUE(creep);
  creep->setCurrentHealth(10);
  creep->applyDamage(hero, 1);  // 15 against 10: the kill
  creep->applyDamage(hero, 1);  // a late blow on the fallen creep
  EXPECT_EQ(board.getKillsBy(hero), 1);
  // Experience is compared after the level is finished. The two blows on one creep must add its 10
  // points a single time.
  board.onFinishGame();
  EXPECT_FLOAT_EQ(HeroExp::shared().getEXP("hero1"), before + 10);  // the soldier's exp, once

  GameBoard::heroesOnLevel.clear();  // the run names its squad itself
  SimulationOptions o;
  o.level = 2;
  o.heroes = {0};
  o.maxFrames = 30 * 30;
  SimulationResult r = simulateLevel(o);
  ASSERT_EQ(r.heroes.size(), 1u);
  EXPECT_EQ(r.heroes[0].name, "hero1");
  EXPECT_EQ(r.heroes[0].deaths, 0);
  // The squad given in the options must not stay in the static list once the run is over.
  EXPECT_TRUE(GameBoard::heroesOnLevel.empty());
}

TEST(SimulateCommandTest, PrintsTheOutcomeAsJson) {
  // Runs the built program as a separate process. Its error output is dropped, so the collected
  // text is the JSON result alone.
  std::string cmd = std::string(KELVARO_BINARY_DIR) + "/kelvaro-tool simulate --data " + battle_test::fixtureData() +
                    " --level 0 --auto gun --lab-level 2 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_TRUE(p);
  std::string out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  // pclose returns the wait status; 0 means that the program ended normally with exit code 0.
  int rc = pclose(p);
  EXPECT_EQ(rc, 0);
  EXPECT_NE(out.find("\"victory\": true"), std::string::npos) << out;
  EXPECT_NE(out.find("\"waves_finished\": 2"), std::string::npos) << out;
  EXPECT_NE(out.find("\"towers_upgraded\": 1"), std::string::npos) << out;

  std::string bad = std::string(KELVARO_BINARY_DIR) + "/kelvaro-tool simulate --data " + battle_test::fixtureData() +
                    " --level 42 > /dev/null 2>&1";
  // system also returns a wait status, so the exit code has to be extracted. A level that does not
  // exist must end with code 1.
  EXPECT_EQ(WEXITSTATUS(std::system(bad.c_str())), 1);
}

}  // namespace

namespace {

// A scene that shows every wave icon, so the generator waits for the player.
struct IconScene : BoardScene {
  // The countdown passed with each icon, in order, so its size is also the number of icons
  // requested.
  std::vector<float> delays;
  bool createIconForWave(const std::vector<Point>&, const WaveInfo&, UnitLayer, float delay) override {
    delays.push_back(delay);
    // True reports that an icon is on screen, which makes the generator wait for startWave.
    return true;
  }
};

TEST_F(LevelTest, WaveIconsHoldTheWaveAndAnEarlyStartPays) {
  // The scene is declared before the board that points to it, so it is destroyed after the board.
  IconScene scene;
  GameBoard board;
  board.setScene(&scene);
  board.loadLevel(0, GameMode::normal);
  EXPECT_EQ(board.getMaxScoreForStartWave(), 100);
  board.update(0.1f);
  ASSERT_EQ(scene.delays, (std::vector<float>{0.f}));  // the first wave has no countdown
  // Two more seconds pass without a tap, and the wave still has not started.
  for (int i = 0; i < 20; ++i) board.update(0.1f);
  EXPECT_EQ(WaveGenerator::shared().getWaveIndex(), 0);  // waits for the tap
  EXPECT_EQ(board.startWave(0, 0), 0);                   // no reward without a countdown
  board.update(0.1f);
  EXPECT_EQ(WaveGenerator::shared().getWaveIndex(), 1);

  // Waits up to 30 seconds of game time for the icon of the second wave.
  for (int i = 0; i < 30 * 10 && scene.delays.size() < 2; ++i) board.update(0.1f);
  ASSERT_EQ(scene.delays.size(), 2u);
  EXPECT_FLOAT_EQ(scene.delays[1], 5.f);  // "delayonewave" of the second wave
  int gears = ScoreCounter::shared().getMoney(currency::kGears);
  // The reward is the share of the countdown that is left times the cap: 2.5 / 5 x 100 = 50.
  EXPECT_EQ(board.startWave(2.5f, 5.f), 50);  // half the countdown left: half the cap
  EXPECT_EQ(ScoreCounter::shared().getMoney(currency::kGears), gears + 50);
  board.update(0.1f);
  EXPECT_EQ(WaveGenerator::shared().getWaveIndex(), 2);
}

}  // namespace
