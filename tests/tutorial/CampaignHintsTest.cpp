// The shipped hints of the later campaign levels, in real game scenes of the campaign's
// levels: what is new on each level is pointed out once, at the moment it first matters
// (entering the level, the build menu, a wave called, a tower tapped), and the saved counters
// keep every hint from coming back.
#include "../screens/ScreensFixture.h"

#include "engine/EventDispatcher.h"
#include "framework/ImageManager.h"
#include "framework/mlMenuItem.h"
#include "gamescene/BoxMenu.h"
#include "gamescene/GameGS.h"
#include "gamescene/TowerMenus.h"
#include "gamescene/TutorialManager.h"
#include "gamescene/WaveIcon.h"
#include "units/mlTowersInfo.h"

namespace {

struct CampaignHintsTest : ScreensTest {
  TutorialManager& tm = TutorialManager::shared();

  void SetUp() override {
    ScreensTest::SetUp();
    ImageManager::shared().load_plist("images/ui.plist", "ui");
    // A player who went through the first level's guide.
    UserData::shared().write<int>("tutoriallevel1_place", 2);
    tm.load();
    director->runWithScene(engine::Scene::create());
    frames(1);
  }
  void TearDown() override {
    tm.load();
    ScreensTest::TearDown();
  }
  // The campaign level with index (from 0), as a player reaches it: the levels before it
  // passed, the camera flight over.
  GameGS* enterLevel(int index) {
    UserData::shared().level_setCountPassed(index);
    mlUnitInfo::shared().clear();
    mlTowersInfo::shared().load();
    mlTowersInfo::shared().checkAvailabledTowers();
    // From a scene of its own, as the loading scene is in the game.
    director->replaceScene(engine::Scene::create());
    frames(2);
    IntrusivePtr<engine::Scene> scene = GameGS::createScene();
    EXPECT_TRUE(scene);
    GameGS::getInstance()->getGameBoard().loadLevel(index, GameMode::normal);
    director->replaceScene(scene);
    frames(2);
    EXPECT_TRUE(framesUntil([] { return GameGS::getInstance()->getTouchMode() == TouchMode::normal; }));
    return GameGS::getInstance();
  }
  std::string shown() const { return tm.getCurrent() ? tm.getCurrent()->getName() : std::string(); }
  static int used(const std::string& name) { return TutorialManager::usedCount(name); }
  void tapScreen(const Point& p) {
    director->getEventDispatcher()->tap(p, 3);
    frames(1);
  }
  void tapMap(GameGS* gs, const Point& mapPoint) { tapScreen(gs->toScreen(mapPoint)); }
  void callWave(GameGS* gs) {
    ASSERT_FALSE(gs->getWaveIcons().empty());
    WaveIcon* icon = gs->getWaveIcons().front();
    tapScreen(icon->getParent()->convertToWorldSpace(icon->getPosition()));
  }
  static TowerPlace* freePlace(GameGS* gs) {
    for (const auto& place : gs->getGameBoard().getTowerPlaces())
      if (place->getActive()) return place.ptr();
    return nullptr;
  }
  // Taps a free place and builds the tower with the two presses of its button.
  Point build(GameGS* gs, const std::string& tower) {
    TowerPlace* place = freePlace(gs);
    EXPECT_TRUE(place);
    if (!place) return Point();
    const Point at = place->getPosition();
    tapMap(gs, at);
    MenuCreateTower* menu = gs->getMenuCreateTower();
    EXPECT_TRUE(menu->isOpen());
    mlMenuItem* button = menu->getTowerButton(tower, true);
    EXPECT_TRUE(button) << tower;
    if (!button) return at;
    button->activate();
    menu->getConfirm()->activate();
    frames(1);
    return at;
  }
  // Frames of 1/20 s (the waves take a while) until done() holds, at most 300 game seconds.
  template <class Done>
  bool seconds(Done done) {
    for (int i = 0; i < 6000 && !done(); ++i) frames(1, 0.05f);
    return done();
  }
};

TEST_F(CampaignHintsTest, EachLaterLevelPointsOutWhatIsNewOnceOnEntry) {
  struct Case {
    int level;
    const char* hint;
    const char* parent;  // the node it sits in
  } cases[] = {
      {2, "level3_roads", "mainlayer"},      // scrolls with the map, at the rubble
      {3, "level4_drones", "waveicon"},      // on the first wave's icon
      {4, "level5_airstrike", "interface"},  // beside the air-strike button
      {5, "level6_speed", "interface"},      // beside fast forward
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hint);
    GameGS* gs = enterLevel(c.level);
    ASSERT_EQ(shown(), c.hint);
    Tutorial* t = tm.getCurrent();
    ASSERT_TRUE(t->getParent());
    EXPECT_EQ(t->getParent()->getName(), c.parent);
    EXPECT_EQ(t->getScene(), director->getRunningScene());
    EXPECT_EQ(used(c.hint), 1);
    if (engine::Node* arrow = t->getChildByName("arrow")) {
      // The arrow points at something on the screen.
      const Point p = arrow->getParent()->convertToWorldSpace(arrow->getPosition());
      const Size win = director->getWinSize();
      EXPECT_TRUE(p.x > 0 && p.x < win.width && p.y > 0 && p.y < win.height) << p.x << "," << p.y;
    }
    tm.close(t);
    EXPECT_EQ(used(c.hint), 2);
    (void)gs;
    // The level played again: the hint stays away.
    enterLevel(c.level);
    EXPECT_NE(shown(), c.hint);
    EXPECT_EQ(used(c.hint), 2);
  }
  EXPECT_EQ(afterRestart("tutoriallevel6_speed"), "2") << "the counter was not saved";
}

TEST_F(CampaignHintsTest, ThirdLevelRubbleThenTheTeslaCoilInTheBuildMenu) {
  GameGS* gs = enterLevel(2);
  ASSERT_EQ(shown(), "level3_roads");
  // The arrow stands over the rubble, an inactive place.
  Tutorial* roads = tm.getCurrent();
  bool onRubble = false;
  for (const auto& place : gs->getGameBoard().getTowerPlaces())
    onRubble = onRubble || (!place->getActive() && place->getPosition() == roads->getPosition());
  EXPECT_TRUE(onRubble);
  // A place tapped: the roads hint gives way to the build menu's.
  const Point at = freePlace(gs)->getPosition();
  tapMap(gs, at);
  ASSERT_TRUE(gs->getMenuCreateTower()->isOpen());
  EXPECT_EQ(used("level3_roads"), 2);
  ASSERT_EQ(shown(), "level3_tesla");
  EXPECT_TRUE(gs->getMenuCreateTower()->getTowerButton("tesla", true)) << "the coil the hint names is not in the menu";
  // Building a tower closes it for good.
  gs->getMenuCreateTower()->getTowerButton("tesla", true)->activate();
  gs->getMenuCreateTower()->getConfirm()->activate();
  frames(1);
  EXPECT_EQ(shown(), "");
  EXPECT_EQ(used("level3_tesla"), 2);
  build(gs, "cannon");
  EXPECT_EQ(shown(), "");
}

TEST_F(CampaignHintsTest, FourthLevelDronesThenATowersMenuThenAnEarlyWave) {
  GameGS* gs = enterLevel(3);
  ASSERT_EQ(shown(), "level4_drones");
  const Point tower = build(gs, "gun");
  EXPECT_EQ(shown(), "level4_drones") << "building is no reason to drop the drone hint";
  // Calling the wave removes its icon, and the hint with it.
  callWave(gs);
  EXPECT_EQ(used("level4_drones"), 2);
  EXPECT_EQ(shown(), "");
  // The built tower tapped: its menu and the hint on upgrading and selling.
  tapMap(gs, tower);
  ASSERT_TRUE(gs->getMenuTower()->isVisible());
  ASSERT_EQ(shown(), "level4_upgrade");
  tapScreen(Point(560, 300));
  EXPECT_EQ(shown(), "");
  EXPECT_EQ(used("level4_upgrade"), 2);
  // The next wave's icon counts down: the hint on calling it early sits on it.
  ASSERT_TRUE(seconds([&] { return !gs->getWaveIcons().empty(); }));
  ASSERT_EQ(shown(), "level4_early");
  auto* icon = dynamic_cast<WaveIcon*>(tm.getCurrent()->getParent());
  ASSERT_TRUE(icon);
  EXPECT_GT(icon->getDuration(), 0.f);
  // The icon (and the hint in it) shows once the wave's quiet spell is over.
  ASSERT_TRUE(seconds([&] { return icon->isVisible(); }));
  callWave(gs);
  EXPECT_EQ(shown(), "");
  EXPECT_EQ(used("level4_early"), 2);
  // Later icons and towers open nothing again.
  ASSERT_TRUE(seconds([&] { return !gs->getWaveIcons().empty(); }));
  tapMap(gs, tower);
  EXPECT_EQ(shown(), "");
}

TEST_F(CampaignHintsTest, FifthLevelAirStrikeHintWaitsForTheStrike) {
  GameGS* gs = enterLevel(4);
  ASSERT_EQ(shown(), "level5_airstrike");
  // It points at the air-strike button and takes no taps: building goes on under it.
  engine::Node* arrow = tm.getCurrent()->getChildByName("arrow");
  ASSERT_TRUE(arrow);
  MenuItemCooldown* bomb = gs->getSkillButton(GameGS::Skill::airstrike);
  const Point button = bomb->getParent()->convertToWorldSpace(bomb->getPosition());
  const Point tip = arrow->getParent()->convertToWorldSpace(arrow->getPosition());
  EXPECT_NEAR(tip.x, button.x, 1);
  EXPECT_GT(tip.y, button.y);
  EXPECT_LT(tip.y - button.y, 150);
  build(gs, "cannon");
  EXPECT_EQ(shown(), "level5_airstrike");
  EXPECT_TRUE(tm.dispatch("useairbomb"));
  EXPECT_EQ(shown(), "");
  EXPECT_EQ(used("level5_airstrike"), 2);
}

TEST_F(CampaignHintsTest, SixthLevelSpeedHintGoesWithATap) {
  GameGS* gs = enterLevel(5);
  ASSERT_EQ(shown(), "level6_speed");
  engine::Node* arrow = tm.getCurrent()->getChildByName("arrow");
  engine::Node* fast = gs->getChildByPath("interface/menu/ratefast");
  ASSERT_TRUE(arrow && fast);
  const Point button = fast->getParent()->convertToWorldSpace(fast->getPosition());
  const Point tip = arrow->getParent()->convertToWorldSpace(arrow->getPosition());
  EXPECT_NEAR(tip.x, button.x, 1);
  EXPECT_LT(tip.y, button.y) << "the arrow sits under the button, pointing up";
  tapScreen(Point(560, 300));
  EXPECT_EQ(shown(), "");
  EXPECT_EQ(used("level6_speed"), 2);
}

TEST_F(CampaignHintsTest, TheBoxTrayOpeningOverTheTopHintReplacesItWithTheBoxHint) {
  GameGS* gs = enterLevel(5);
  ASSERT_EQ(shown(), "level6_speed");
  // The box button's tap goes to the button, not to the hint; the tray would cover its words.
  engine::Node* open = gs->getBoxMenu()->getChildByName("open");
  ASSERT_TRUE(open);
  const Size size = open->getContentSize();
  tapScreen(open->convertToWorldSpace(Point(size.width / 2, size.height / 2)));
  EXPECT_EQ(used("level6_speed"), 2);
  EXPECT_EQ(shown(), "box_intro");
}

}  // namespace

namespace {

TEST_F(CampaignHintsTest, SecondLevelHeroHintThenTheFlakInTheBuildMenu) {
  GameGS* gs = enterLevel(1);
  ASSERT_EQ(shown(), "level2_hero");
  // The portrait, then a point of the map: the hero is sent and the hint goes.
  engine::Node* portrait = gs->getChildByPath("interface/menu/hero1");
  ASSERT_TRUE(portrait);
  tapScreen(portrait->getParent()->convertToWorldSpace(portrait->getPosition()));
  tapScreen(Point(600, 300));
  EXPECT_EQ(shown(), "");
  EXPECT_EQ(used("level2_hero"), 2);
  const Point at = freePlace(gs)->getPosition();
  tapMap(gs, at);
  ASSERT_TRUE(gs->getMenuCreateTower()->isOpen());
  EXPECT_EQ(shown(), "level2_flak");
  EXPECT_TRUE(gs->getMenuCreateTower()->getTowerButton("flak", true)) << "the hint names a tower the menu lacks";

  // A player who goes for a place first: the hero hint gives way to the flak hint at once.
  UserData::shared().write<int>("tutoriallevel2_hero", 0);
  UserData::shared().write<int>("tutoriallevel2_flak", 0);
  gs = enterLevel(1);
  ASSERT_EQ(shown(), "level2_hero");
  tapMap(gs, freePlace(gs)->getPosition());
  EXPECT_EQ(shown(), "level2_flak");
  EXPECT_EQ(used("level2_hero"), 2);
}

}  // namespace
