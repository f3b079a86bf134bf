// The campaign map on the shipped data: flags and roads by progress, the star lock, the
// launch window and its fuel check, the loading scene, and what the map does after a level.
#include <fstream>

#include "MapFixture.h"

#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/PvrCcz.h"
#include "engine/Sprite.h"
#include "framework/ImageManager.h"
#include "framework/MouseHoverScroll.h"
#include "framework/SmartScene.h"
#include "framework/Text.h"
#include "framework/mlMenuItem.h"
#include "gamescene/AutoPlayer.h"
#include "progress/LevelParams.h"
#include "progress/ScoreCounter.h"
#include "screens/LaunchLevelLayer.h"
#include "screens/LoadLevelScene.h"
#include "screens/MainGS.h"
#include "screens/MapLayer.h"
#include "screens/ScoreLayer.h"
#include "services/Leaderboard.h"

namespace {

// Adds access to the map's flags and a shortcut to a given progress. Campaign and survival flags
// share one menu and one numbering: the campaign locations come first and the survival grounds
// follow from locationsCount() on.
struct MapTest : MapScreenTest {
  // Looks the flag up anew at each call. A pointer kept from before activateLocations should not
  // be used afterwards, because that call rebuilds the flags.
  mlMenuItem* flag(int index) { return map->locationsMenu()->getItemByName("flag" + toStr(index)); }
  // Campaign flags on the map (the survival flags are always there besides).
  size_t campaignFlags() const { return map->locationsMenu()->getItemsCount() - map->survivalLocations().size(); }
  // Gives levels 0 to n - 1 three stars each and saves. An open map does not learn of it from this
  // call: activateLocations or a return to the map has to follow.
  void setPassed(int n) {
    for (int i = 0; i < n; ++i) UserData::shared().level_setScoresByIndex(i, 3);
    UserData::shared().level_setCountPassed(n);
    UserData::shared().save();
  }
};

}  // namespace

TEST_F(MapTest, FlagsAndRoadsFollowTheProgress) {
  openMap();
  ASSERT_EQ(map->locationsCount(), 6);
  EXPECT_EQ(scene->getName(), "MapScene");
  EXPECT_TRUE(scene->getChildByName("scorelayer"));
  // A new player: only the first flag, as the current level, and no road.
  EXPECT_EQ(campaignFlags(), 1u);
  ASSERT_TRUE(flag(0));
  EXPECT_EQ(flag(0)->getImageNormal(), "images/map.plist::flag_0.png");
  EXPECT_TRUE(map->roadDots().empty());
  EXPECT_TRUE(map->mapNode()->getChildByName("fogOfWar"));

  // Three levels passed: four flags, roads to each, the new road drawn dot by dot once.
  setPassed(3);
  // Three passed levels and the current one make four campaign flags.
  map->activateLocations();
  EXPECT_EQ(campaignFlags(), 4u);
  EXPECT_EQ(flag(1)->getImageNormal(), "images/map.plist::flag_0.png") << "passed flags show credited stars";
  ASSERT_FALSE(map->roadDots().empty());
  // No frame has run since the rebuild, so the last dot is still at the start of its growth, at
  // scale 0.
  EXPECT_FLOAT_EQ(map->roadDots().back()->getScale(), 0.f) << "the newest road should be animated";
  // Records that the road to flag 3 has been shown, which is why the next rebuild draws all dots
  // at full size at once.
  EXPECT_EQ(UserData::shared().get<int>("map_level_3_pathshowed"), 1);
  map->activateLocations();
  for (auto& dot : map->roadDots()) EXPECT_FLOAT_EQ(dot->getScale(), 1.f);
  // The fog starts at the last open flag.
  EXPECT_FLOAT_EQ(map->mapNode()->getChildByName("fogOfWar")->getPositionX(), map->locations()[3].pos.x);
}

TEST_F(MapTest, MouseNearAWindowEdgeScrollsTheMapWithinItsBounds) {
  openMap();
  auto& hover = MouseHoverScroll::shared();
  ASSERT_TRUE(hover.isEnabled());
  ASSERT_EQ(hover.getNode(), map->mapNode());
  const Size win = director->getWinSize();
  engine::Node* node = map->mapNode();
  // The leftmost position the map may take: a window 1000 wide and a scaled map 1600 wide give
  // -600. A map narrower than the window gives 0, so it would not move at all.
  const float minX = std::min(0.f, win.width - node->getContentSize().width * node->getScaleX());
  // Starts at the map's left end, from where the view can move to the right and the node's x must
  // fall.
  node->setPosition(0, node->getPositionY());
  hover.setMouseLocation(Point(win.width - 5, win.height / 2));  // right edge: the view moves right
  hover.update(0.1f);
  EXPECT_LT(node->getPositionX(), 0.f);
  EXPECT_GE(node->getPositionX(), minX);
  // Far more steps than the map is wide, 20 seconds of scrolling, so the limit is certain to be
  // reached.
  for (int i = 0; i < 200; ++i) hover.update(0.1f);
  EXPECT_FLOAT_EQ(node->getPositionX(), minX) << "the map must stop at its edge";
  hover.setMouseLocation(Point(win.width / 2, win.height / 2));  // pointer in the middle: nothing moves
  hover.update(0.1f);
  EXPECT_FLOAT_EQ(node->getPositionX(), minX);
  // Leaving the map switches the edge scroll off and lets go of the map.
  director->replaceScene(engine::Scene::create());
  frames(2);
  EXPECT_FALSE(hover.isEnabled());
  // The scroller is shared and outlives the map, so a node kept here would be a dangling pointer.
  EXPECT_EQ(hover.getNode(), nullptr);
}

TEST_F(MapTest, RoadDotsAreEvenlySpaced) {
  // A straight road of length 100 with a dot every 18 units: 18, 36, 54, 72 and 90. The start gets
  // no dot, and the next would fall at 108, past the end.
  auto dots = MapLayer::roadPoints(Point(0, 0), Point(30, 0), Point(70, 0), Point(100, 0));
  ASSERT_EQ(dots.size(), 5u);
  for (size_t i = 0; i < dots.size(); ++i) EXPECT_NEAR(dots[i].x, 18.f * static_cast<float>(i + 1), 0.01f);
  // A bent road: neighbours stay 18 apart (measured along straight pieces, so never more).
  auto bent = MapLayer::roadPoints(Point(190, 300), Point(330, 180), Point(470, 300), Point(560, 420));
  ASSERT_GT(bent.size(), 10u);
  for (size_t i = 1; i < bent.size(); ++i) {
    // The straight distance between two dots cannot exceed the 18 measured along the road, and a
    // bend makes it shorter. 18.01 leaves room for rounding, and 14 catches dots that crowd
    // together.
    const float d = std::hypot(bent[i].x - bent[i - 1].x, bent[i].y - bent[i - 1].y);
    EXPECT_LE(d, 18.01f);
    EXPECT_GT(d, 14.f);
  }
}

// Survival grounds: a flag each whatever the progress, closed (grey with a lock, the
// level-locked window) until enough campaign levels are passed, then the survival launch
// window with the record, whose start runs the ground's own level in survival mode.
TEST_F(MapTest, SurvivalFlagsOpenAfterTheirCampaignLevelAndStartSurvival) {
  // The leaderboard is shared between tests, so it is loaded afresh before checking that a new
  // player sees no record.
  Leaderboard::shared().load();
  openMap();
  const int count = map->locationsCount();
  ASSERT_EQ(map->survivalLocations().size(), 2u);
  // This reference is used again after the flags are rebuilt, so activateLocations must leave the
  // list of survival locations itself alone.
  const MapLayer::Location& first = map->survivalLocations()[0];
  // At 0 the ground would be open from the start and the locked checks would not apply.
  ASSERT_GT(first.afterlevel, 0);
  for (int j = 0; j < 2; ++j) {
    mlMenuItem* f = flag(count + j);
    ASSERT_TRUE(f) << "survival flag " << j;
    EXPECT_EQ(f->getImageNormal(), "images/map.plist::flag_survival.png");
    EXPECT_EQ(f->getPosition(), map->survivalLocations()[static_cast<size_t>(j)].pos);
    EXPECT_TRUE(f->getChildByName("locked")->isVisible()) << "a new player cannot play survival " << j;
    EXPECT_FALSE(f->getChildByName("record")->isVisible());
  }
  // Closed: the level-locked window names the campaign level it waits for.
  flag(count)->getCallback()(flag(count));
  frames(2);
  // Pressing a closed flag still selects it, although no launch window follows.
  EXPECT_EQ(map->selectedLocation(), count);
  EXPECT_FALSE(scene->getChildByName("choose")) << "no launch window while closed";
  // When no window came up, the map may be the top layer itself, hence the comparison with map.
  auto* locked = dynamic_cast<LayerExt*>(smart()->getTopLayer());
  ASSERT_TRUE(locked && locked != map);
  EXPECT_EQ(textOf(locked->getChildByPath("count")), toStr(first.afterlevel));
  // The window is taken away so that the map is on top again for the second half of the test.
  locked->removeFromParent();
  frames(2);

  // Enough levels passed and a record set: open, the record on the flag and in the window.
  setPassed(first.afterlevel);
  // A ground's record is stored under its number in the common numbering, which is count for the
  // first ground.
  Leaderboard::shared().fix(count, 1234);
  map->activateLocations();
  // Fetched again, because the rebuild above replaced the flags.
  mlMenuItem* open = flag(count);
  ASSERT_TRUE(open);
  EXPECT_FALSE(open->getChildByName("locked")->isVisible());
  EXPECT_TRUE(open->getChildByName("record")->isVisible());
  // The record is written with its thousands set apart, so 1234 reads 1 234.
  EXPECT_EQ(textOf(open->getChildByName("record")), "Best: 1 234");
  EXPECT_EQ(textOf(getNodeByPath(open, "fuel/cost")), toStr(LevelParams::shared().getFuel(count, false)));
  EXPECT_TRUE(flag(count + 1)->getChildByName("locked")->isVisible()) << "the second ground waits longer";
  EXPECT_FALSE(xmlLoader::macros::isExist("survival_record"));

  // The start below passes the fuel check, so the balance has to cover the ground's cost.
  ScoreCounter::shared().setMoney(currency::kFuel, 10, true);
  open->getCallback()(open);
  frames(30);
  auto* choose = dynamic_cast<LaunchLevelLayer2*>(scene->getChildByName("choose"));
  ASSERT_TRUE(choose) << "survival launch window not pushed";
  EXPECT_EQ(choose->mode(), 3);
  EXPECT_EQ(textOf(choose->getChildByPath("window/record")), "Best: 1 234");
  // Pressing the window's own button tests the whole way: the window hands the mode to the map,
  // and the map starts the loading scene with the selected ground.
  auto* start = dynamic_cast<mlMenuItem*>(choose->getChildByPath("survival/menu/play"));
  ASSERT_TRUE(start && start->getCallback());
  start->getCallback()(start);
  frames(2);
  auto* loading = dynamic_cast<LoadLevelScene*>(director->getRunningScene());
  ASSERT_TRUE(loading) << "no loading scene";
  EXPECT_EQ(loading->levelIndex(), count);
  EXPECT_EQ(loading->gameMode(), 3);
  EXPECT_FALSE(loading->units().empty()) << "the ground's survival waves";
}

TEST_F(MapTest, StarLockedLocationOpensForItsStars) {
  // With four levels passed the current level is index 4, the one that also asks for stars.
  setPassed(4);
  ScoreCounter::shared().setMoney(currency::kStars, 2, true);
  openMap();
  mlMenuItem* locked = flag(4);
  ASSERT_TRUE(locked);
  EXPECT_EQ(locked->getImageNormal(), "images/map.plist::flag_locked.png");
  // A locked location uses a position of its own; opening it moves the flag to the ordinary one,
  // as checked at the end.
  EXPECT_EQ(locked->getPosition(), map->locations()[4].poslock);

  locked->getCallback()(locked);
  frames(2);
  auto* window = dynamic_cast<LayerExt*>(scene->getChildByName("choose"));
  ASSERT_TRUE(window) << "unlock window not pushed";
  EXPECT_EQ(textOf(window->getChildByPath("progress_text")), "2/6");
  EXPECT_EQ(textOf(window->getChildByPath("menu/unlock/normal/text")), "6");
  // The layout holds two buttons for one action, and the grey one takes the place of the other
  // while the stars do not suffice.
  EXPECT_FALSE(window->getChildByPath("menu/unlock")->isVisible());
  EXPECT_TRUE(window->getChildByPath("menu/unlock_gray")->isVisible());
  // Too few stars: a press does nothing.
  map->cb_unlock(nullptr);
  EXPECT_EQ(afterRestart("level_unlocked4"), "");

  // The lock costs 6 stars, so 7 leave 1, which is also what must be saved.
  ScoreCounter::shared().setMoney(currency::kStars, 7, true);
  // The call names no location: it works on the one whose flag was pressed last, here number 4.
  map->cb_unlock(nullptr);
  EXPECT_EQ(ScoreCounter::shared().getMoney(currency::kStars), 1);
  EXPECT_EQ(afterRestart("level_unlocked4"), "yes");
  EXPECT_EQ(afterRestart("scores_5"), "1");
  ASSERT_TRUE(flag(4));
  EXPECT_EQ(flag(4)->getImageNormal(), "images/map.plist::flag_0.png");
  EXPECT_EQ(flag(4)->getPosition(), map->locations()[4].pos);
}

TEST_F(MapTest, LaunchWindowStartsTheLevelOnlyWithEnoughFuel) {
  // Chooses the form of the launch window, so it has to be set before a flag is pressed.
  Config::set("launchversion", "1");  // the first form
  setPassed(2);
  // Must follow setPassed, which gives this level three stars and would overwrite the two.
  UserData::shared().level_setScoresByIndex(1, 2);
  openMap();
  ScoreCounter::shared().setMoney(currency::kFuel, 0, true);
  flag(1)->getCallback()(flag(1));
  frames(2);
  auto* choose = dynamic_cast<LaunchLevelLayer*>(scene->getChildByName("choose"));
  ASSERT_TRUE(choose) << "launch window not pushed";
  EXPECT_EQ(map->selectedLocation(), 1);
  EXPECT_EQ(textOf(choose->getChildByPath("window/menu/normal/fuel/cost")), toStr(LevelParams::shared().getFuel(1, false)));
  // Captions count from 1 and indices from 0, so level index 1 is shown as Level 2.
  EXPECT_EQ(textOf(choose->getChildByPath("window/caption")), "Level 2");
  // The row has three children although the level holds two stars, so their number is not the
  // score.
  EXPECT_EQ(choose->getChildByPath("window/stars")->getChildrenCount(), 3u);
  EXPECT_TRUE(choose->getChildByPath("window/menu/hard")) << "passed level should offer hard";
  EXPECT_FALSE(xmlLoader::macros::isExist("cost_normalmode"));

  // The start buttons are the map's.
  auto start = dynamic_cast<mlMenuItem*>(choose->getChildByPath("window/menu/normal"));
  ASSERT_TRUE(start && start->getCallback());
  start->getCallback()(start);
  frames(2);
  EXPECT_EQ(director->getRunningScene(), scene.ptr()) << "started without fuel";
  EXPECT_FALSE(map->isLaunched());

  const int cost = LevelParams::shared().getFuel(1, true);
  ASSERT_GT(cost, 0);
  // One below the hard cost is refused here, and exactly the cost is accepted below; together they
  // fix the limit.
  ScoreCounter::shared().setMoney(currency::kFuel, cost - 1, true);
  // The second argument is the mode, 2 for hard. The level is the one selected by the flag, which
  // is why the window had to be opened first.
  map->cb_game(nullptr, 2);
  frames(2);
  EXPECT_EQ(director->getRunningScene(), scene.ptr()) << "hard started with fuel below its cost";

  ScoreCounter::shared().setMoney(currency::kFuel, cost, true);
  map->cb_game(nullptr, 2);
  frames(2);
  auto* loading = dynamic_cast<LoadLevelScene*>(director->getRunningScene());
  ASSERT_TRUE(loading) << "loading scene not pushed";
  EXPECT_EQ(loading->levelIndex(), 1);
  EXPECT_EQ(loading->gameMode(), 2);
  EXPECT_TRUE(map->isLaunched());
  EXPECT_FALSE(scene->getChildByName("choose")) << "window stays after the start";
}

TEST_F(MapTest, LoadingSceneRunsTheGameAndReturnsToTheMap) {
  IntrusivePtr<engine::Scene> game;
  int builtIndex = -1, builtMode = -1;
  // The lambda writes to local variables and hands out a scene that game also keeps alive, so the
  // test can still compare against it later.
  LoadLevelScene::setGameSceneBuilder([&](int index, int mode) {
    builtIndex = index;
    builtMode = mode;
    game = IntrusivePtr<engine::Scene>(engine::Scene::create());
    return game;
  });
  openMap();
  ScoreCounter::shared().setMoney(currency::kFuel, 5, true);
  // Selects location 0, which cb_game then starts; without this call there would be no chosen
  // level.
  map->cb_showChoose(nullptr, 0);
  map->cb_game(nullptr, 1);
  frames(2);
  // This pointer stays valid while the game runs, because the game is put on top of the loading
  // scene and not in its place.
  auto* loading = dynamic_cast<LoadLevelScene*>(director->getRunningScene());
  ASSERT_TRUE(loading);
  ASSERT_TRUE(loading->loader());
  EXPECT_TRUE(loading->shownHero() && loading->shownHero()->isVisible());
  // The level's pictures decode on the loader thread: wait in real time.
  framesUntil([&] { return director->getRunningScene() != loading; });
  ASSERT_TRUE(game) << "loading never finished";
  EXPECT_EQ(director->getRunningScene(), game.ptr());
  EXPECT_TRUE(ImageManager::shared().isAtlasLoaded("images/effects/splash.plist")) << "the level's sheet";
  EXPECT_EQ(builtIndex, 0);
  EXPECT_EQ(builtMode, 1);

  // The level ends with a defeat: back through the loading scene to the map.
  UserData::shared().write<int>("lastgameresult", 1);
  director->popScene();
  frames(2);
  EXPECT_EQ(director->getRunningScene(), loading);
  // On the way back the loading scene stays up for a while before it leaves, so two frames would
  // not do.
  frames(130);
  EXPECT_EQ(director->getRunningScene(), scene.ptr());
  EXPECT_FALSE(ImageManager::shared().isAtlasLoaded("images/effects/splash.plist")) << "unloaded after the level";
  frames(2);
  // The map sets the result back to 0 once it has handled it, so one defeat is not counted again
  // at the next return.
  EXPECT_EQ(UserData::shared().get<int>("lastgameresult"), 0);
  EXPECT_EQ(afterRestart("lose_counter"), "1");
}

TEST_F(MapTest, DefeatsCountUpAndAVictoryResetsThem) {
  openMap();
  // Plays the part of a finished level. The reference held here keeps the scene alive, so it can
  // be pushed again after each pop.
  IntrusivePtr<engine::Scene> other(engine::Scene::create());
  for (int i = 1; i <= 3; ++i) {
    UserData::shared().write<int>("lastgameresult", 1);
    // Covering and uncovering the map is enough to make it handle the stored result.
    director->pushScene(other.ptr());
    frames(2);
    director->popScene();
    frames(2);
    EXPECT_EQ(UserData::shared().get<int>("lose_counter"), i);
  }
  setPassed(1);
  UserData::shared().write<int>("lastgameresult", 2);
  director->pushScene(other.ptr());
  frames(2);
  director->popScene();
  frames(2);
  EXPECT_EQ(UserData::shared().get<int>("lose_counter"), 0);
  // One passed level and the current one give two flags. The test does not call activateLocations,
  // so the map must have rebuilt them itself on its return.
  EXPECT_EQ(campaignFlags(), 2u) << "a victory rebuilds the flags";
}

TEST_F(MapTest, SurvivalPreloadsOnlyItsOwnWaves) {
  const auto root = saveDir / "levels";
  std::filesystem::create_directories(root / "ini/maps");
  // Waves are written with unit elements here and with creep elements in the map of the loading
  // scene's test; both forms have to be read.
  std::ofstream(root / "ini/maps/map7.xml") << R"(<level>
    <waves><wave><unit name="walker"/><unit name="crawler"/></wave></waves>
    <waves_hard><wave><unit name="tank"/></wave></waves_hard>
    <waves_survival><wave><unit name="drone"/><unit name=""/></wave><wave><unit name="drone"/><unit name="golem"/></wave></waves_survival>
  </level>)";
  engine::FileUtils::getInstance()->addSearchPath(root.string(), true);
  const std::pair<int, std::set<std::string>> cases[] = {
      {1, {"walker", "crawler"}}, {2, {"tank"}}, {3, {"drone", "golem"}}};
  for (const auto& [mode, expected] : cases) {
    std::set<std::string> units;
    // The results go into a set, so the drone of two survival waves is listed once. The arguments
    // are the mode and then the level.
    LoadLevelScene::parceLevel(units, mode, 7);
    EXPECT_EQ(units, expected) << "mode " << mode;
  }
}

TEST(ScoreLayerText, FuelTimerReadsMinutesAndSeconds) {
  // 125 seconds are 2 minutes and 5 seconds. A part that is zero is left out, and the minutes
  // bring their own space, so 60 ends in a blank.
  const std::pair<int, const char*> cases[] = {{125, "2m 5s"}, {60, "1m "}, {30, "30s"}, {0, ""}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(ScoreLayer::timeText(seconds), text) << seconds;
}

TEST_F(MapTest, SecondLaunchWindowSwitchesModesAndShowsTheBestStars) {
  engine::FileUtils::getInstance()->addSearchPath(KELVARO_SOURCE_DIR "/tests/fixtures/meta", true);
  UserData::shared().level_setScoresByIndex(2, 2);
  UserData::shared().write<int>("levelstars_2", 3);
  auto window = LaunchLevelLayer2::create(2, false);
  ASSERT_TRUE(window);
  EXPECT_EQ(window->mode(), 1);
  // With a score of 2 and levelstars_2 at 3 the window lights star1, star2 and starhard and leaves
  // star3 dark.
  const std::pair<const char*, bool> visible[] = {{"normal", true},  {"caption/normal", true}, {"hard", false},
                                                  {"star1", true},   {"star2", true},          {"star3", false},
                                                  {"starhard", true}, {"heroes", true}};
  for (const auto& [path, on] : visible) EXPECT_EQ(window->getChildByPath(path)->isVisible(), on) << path;
  window->get_callback_by_description("hard")(nullptr);
  EXPECT_EQ(window->mode(), 2);
  EXPECT_FALSE(window->getChildByPath("normal")->isVisible());
  EXPECT_TRUE(window->getChildByPath("caption/hard")->isVisible());
  EXPECT_FALSE(xmlLoader::macros::isExist("star1_visible"));
  auto survival = LaunchLevelLayer2::create(2, true);
  ASSERT_TRUE(survival);
  EXPECT_EQ(survival->mode(), 3);
  // The node must be absent, not merely hidden, unlike the normal part of the campaign form after
  // switching to hard.
  EXPECT_FALSE(survival->getChildByPath("normal")) << "the survival form offers survival only";
}

TEST_F(MapTest, DeveloperKeyStartsTheAutoPlayerOnTheCurrentLevel) {
  std::string id;
  // On Linux the first line of this file identifies the machine. If it cannot be read, the string
  // stays empty and the test is skipped.
  std::getline(std::ifstream("/etc/machine-id"), id);
  if (id.empty()) GTEST_SKIP() << "this machine has no identifier";
  setPassed(2);
  openMap();
  auto* keys = director->getEventDispatcher();
  // Not a test device: the key does nothing.
  keys->keyTap(engine::EventKeyboard::KeyCode::KEY_F3);
  EXPECT_FALSE(AutoPlayer::shared().isRunning());

  // Naming this machine as a test device and turning the test mode on are the two things that
  // changed since the key press that did nothing.
  Config::set("testDevices", id);
  setTestModeActive(true);
  keys->keyTap(engine::EventKeyboard::KeyCode::KEY_F4);
  ASSERT_TRUE(AutoPlayer::shared().isRunning());
  EXPECT_TRUE(AutoPlayer::shared().keepsLives());
  // At 60 frames a second this is a little over a second, enough for the delayed start.
  frames(65);
  // A second later the first level not yet passed loads, in normal mode.
  auto* loading = dynamic_cast<LoadLevelScene*>(director->getRunningScene());
  ASSERT_TRUE(loading);
  EXPECT_EQ(loading->levelIndex(), 2);
  director->popScene();
  frames(2);
  keys->keyTap(engine::EventKeyboard::KeyCode::KEY_F4);  // again: stops
  EXPECT_FALSE(AutoPlayer::shared().isRunning());
  // With every level passed there is nothing left to play.
  setPassed(map->locationsCount());
  keys->keyTap(engine::EventKeyboard::KeyCode::KEY_F3);
  frames(65);
  EXPECT_FALSE(AutoPlayer::shared().isRunning());
  EXPECT_EQ(director->getRunningScene(), scene.ptr());
  // Test mode and the auto player are shared, so both are switched off for the tests that follow.
  setTestModeActive(false);
  AutoPlayer::shared().stop();
}

// A drag scrolls the map; a tap on a flag afterwards still opens its launch window. (With
// more levels passed the daily reward comes up over the map after a while and takes taps.)
TEST_F(MapTest, AFlagTappedAfterADragOpensItsWindow) {
  // One passed level makes flag 1 the current one, and it is the flag tapped at the end.
  setPassed(1);
  openMap();
  auto* ed = director->getEventDispatcher();
  // Press and release happen at the same point, so this counts as a tap; the frames afterwards let
  // the window come up.
  auto tap = [&](Point p) {
    ed->handleTouchBegan(0, p);
    frames(1);
    ed->handleTouchEnded(0, p);
    frames(30);
  };
  const Point before = map->mapNode()->getPosition();
  ed->handleTouchBegan(0, Point(900, 300));
  // Ten moves of 70 each take the finger from x 900 to 200, where it is lifted.
  for (int i = 1; i <= 10; ++i) {
    frames(1);
    ed->handleTouchMoved(0, Point(900 - 70 * i, 300));
  }
  ed->handleTouchEnded(0, Point(200, 300));
  // Leaves time for the scroll to come to rest, since a flag still moving would be missed by the
  // tap.
  frames(120);
  ASSERT_NE(map->mapNode()->getPosition(), before) << "the drag did not scroll the map";
  ASSERT_EQ(smart()->getLayerStack().size(), 1u) << "a window came up over the map";
  mlMenuItem* f = flag(1);
  ASSERT_TRUE(f);
  // The flag's position is relative to its parent, which has moved with the map, so it is
  // converted to screen coordinates after the drag and not before.
  const Point world = f->getParent()->convertToWorldSpace(f->getPosition());
  tap(world);
  EXPECT_TRUE(scene->getChildByName("choose")) << "no launch window after the drag; flag at " << world.x << "," << world.y;
}

// The map's currency bar shows every campaign balance, tickets (the prize wheel's price)
// included, and follows a change.
TEST_F(MapTest, CurrencyBarShowsEveryBalance) {
  auto& score = ScoreCounter::shared();
  score.setMoney(currency::kGold, 1234, false);
  score.setMoney(currency::kStars, 7, false);
  score.setMoney(currency::kTickets, 3, false);
  openMap();
  auto* bar = scene->getChildByName("scorelayer");
  ASSERT_TRUE(bar);
  EXPECT_EQ(textOf(bar->getChildByName("valuegold")), toStr(score.getMoney(currency::kGold)));
  EXPECT_EQ(textOf(bar->getChildByName("valuestar")), "7");
  EXPECT_EQ(textOf(bar->getChildByName("valueticket")), "3");
  score.addMoney(currency::kTickets, 5, false);
  frames(40);  // the figure counts up
  EXPECT_EQ(textOf(bar->getChildByName("valueticket")), "8");
}

// The launch window's awards: a four-figure gold award stays clear of the ticket icon in
// both modes.
TEST_F(MapTest, LaunchWindowAwardsDoNotOverlap) {
  // Created without a scene or a map, since comparing positions needs neither.
  auto window = LaunchLevelLayer2::create(2, false);
  ASSERT_TRUE(window);
  for (const char* mode : {"normal", "hard"}) {
    SCOPED_TRACE(mode);
    auto* gold = dynamic_cast<Text*>(window->getChildByPath(std::string(mode) + "/gold"));
    engine::Node* ticket = window->getChildByPath(std::string(mode) + "/tickets_icon");
    ASSERT_TRUE(gold && ticket);
    gold->setString("1250");
    // Both boxes are given in the coordinates of the parent, and text and icon share one parent,
    // so they can be compared directly.
    EXPECT_LT(gold->getBoundingBox().getMaxX(), ticket->getBoundingBox().getMinX());
  }
}
