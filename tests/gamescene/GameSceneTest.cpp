// The game scene on the battle fixture level, driven through the engine's real touch
// listeners: tower menus and their two-press confirm, the end-of-level windows, pause,
// restart and leaving the level.
#include "../screens/ScreensFixture.h"

#include <fstream>

#include "board/Decoration.h"
#include "board/WaveGenerator.h"
#include "engine/EventDispatcher.h"
#include "engine/Scheduler.h"
#include "framework/ImageManager.h"
#include "framework/MenuItemTextBG.h"
#include "framework/SmartScene.h"
#include "gamescene/AutoPlayer.h"
#include "gamescene/BoxMenu.h"
#include "gamescene/DialogRestartGame.h"
#include "gamescene/GameGS.h"
#include "gamescene/GamePauseLayer.h"
#include "gamescene/LevelStatisticLayer.h"
#include "gamescene/ScoresNode.h"
#include "gamescene/TowerMenus.h"
#include "gamescene/TowerRadius.h"
#include "gamescene/VictoryMenu.h"
#include "gamescene/WaveIcon.h"
#include "progress/ScoreCounter.h"
#include "screens/DialogLayer.h"
#include "screens/LoadLevelScene.h"
#include "screens/MainGS.h"
#include "screens/ShopLayer.h"
#include "screens/ShopLayer2.h"
#include "units/mlTowersInfo.h"

namespace {

const Point kPlace0(300, 380);   // active place of the fixture level
const Point kPlaceDig(800, 220); // inactive place

struct GameSceneTest : ScreensTest {
  engine::Scene* base = nullptr;
  void SetUp() override {
    ScreensTest::SetUp();
    ImageManager::shared().load_plist("images/ui.plist", "ui");
    auto* files = engine::FileUtils::getInstance();
    std::vector<std::string> paths = files->getSearchPaths();
    paths.insert(paths.begin(), std::string(KELVARO_FIXTURES) + "/board/");
    files->setSearchPaths(paths);
    Config::set("useHero", "no");
    mlUnitInfo::shared().clear();
    mlTowersInfo::shared().load();
    UserData::shared().tower_upgradeLevel("gun", 2);
    UserData::shared().tower_upgradeLevel("cannon", 1);
    // A scene below the level, as the loading scene is in the game.
    auto below = engine::Scene::create();
    base = below;
    director->runWithScene(below);
    frames(1);
  }
  GameGS* enterLevel(int index = 0) {
    IntrusivePtr<engine::Scene> scene = GameGS::createScene();
    EXPECT_TRUE(scene);
    GameGS::getInstance()->getGameBoard().loadLevel(index, GameMode::normal);
    director->pushScene(scene);
    frames(2);
    // The first wave icon flies the camera over the map; the interface opens when it lands.
    framesUntil([] { return GameGS::getInstance()->getTouchMode() == TouchMode::normal; });
    return GameGS::getInstance();
  }
  // Starts the waiting wave the way a player does: a tap on its icon.
  void callWave(GameGS* gs) {
    ASSERT_FALSE(gs->getWaveIcons().empty());
    WaveIcon* icon = gs->getWaveIcons().front();
    frames(1);
    director->getEventDispatcher()->tap(icon->getParent()->convertToWorldSpace(icon->getPosition()), 7);
    frames(1);
  }
  void tapMap(GameGS* gs, const Point& mapPoint) {
    director->getEventDispatcher()->tap(gs->toScreen(mapPoint), 3);
    frames(1);
  }
  static int gears() { return ScoreCounter::shared().getMoney(currency::kGears); }
  // Presses a menu button the way the menu does on a tap.
  static void press(mlMenuItem* item) {
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->isVisible());
    item->activate();
  }
  SmartScene* smart(GameGS* gs) { return gs->getSmartScene(); }
};

TEST_F(GameSceneTest, LoadingSceneBuilderEntersTheLevelWithItsInterface) {
  registerGameSceneTypes();
  GameGS* gs = enterLevel();
  ASSERT_TRUE(gs);
  EXPECT_EQ(director->getRunningScene()->getName(), "gameScene");
  EXPECT_EQ(gs->getGameBoard().getTowerPlaces().size(), 3u);
  EXPECT_EQ(gs->getObjectsLayer(), gs->getGameBoard().getObjectsLayer());
  ASSERT_TRUE(gs->getScoresNode());
  EXPECT_EQ(gs->getScoresNode()->getParent(), director->getRunningScene());
  auto* gold = dynamic_cast<engine::Label*>(gs->getScoresNode()->getGold());
  auto* health = dynamic_cast<engine::Label*>(gs->getScoresNode()->getHealth());
  ASSERT_TRUE(gold && health);
  frames(20);  // the gears label counts to the level's starting gears
  EXPECT_EQ(gold->getString(), "200");
  EXPECT_EQ(health->getString(), "10");
  EXPECT_EQ(gs->getTouchMode(), TouchMode::normal);
  // The frame drives the board.
  double t = gs->getGameBoard().getTime();
  frames(30);
  EXPECT_GT(gs->getGameBoard().getTime(), t);
}

TEST_F(GameSceneTest, TapOnPlaceOpensBuildMenuAndTwoPressesBuild) {
  GameGS* gs = enterLevel();
  MenuCreateTower* menu = gs->getMenuCreateTower();
  ASSERT_TRUE(menu);
  EXPECT_FALSE(menu->isOpen());
  tapMap(gs, kPlace0 + Point(10, 5));
  ASSERT_TRUE(menu->isOpen());
  EXPECT_TRUE(menu->isVisible());

  // First press: the confirm button takes the button's place; nothing is built yet.
  press(menu->getTowerButton("gun", true));
  EXPECT_EQ(gears(), 200);
  ASSERT_TRUE(menu->getConfirm()->isVisible());
  EXPECT_EQ(menu->getConfirm()->getPosition(), menu->getTowerButton("gun", true)->getPosition());
  EXPECT_FALSE(radiusTowerIsHidden());
  // Second press builds and takes the price.
  press(menu->getConfirm());
  EXPECT_EQ(gears(), 150);
  EXPECT_FALSE(menu->isOpen());
  EXPECT_TRUE(radiusTowerIsHidden());
  EXPECT_EQ(gs->getGameBoard().getTowerPlaces().size(), 2u);
  Unit* tower = gs->getObjectInLocation(kPlace0);
  ASSERT_TRUE(tower);
  EXPECT_EQ(tower->getType(), UnitType::tower);
  EXPECT_EQ(tower->getName(), "gun");
  frames(1);
  auto* gold = dynamic_cast<engine::Label*>(gs->getScoresNode()->getGold());
  frames(20);
  EXPECT_EQ(gold->getString(), "150");

  // A second tap on the same place closes the menu again; an empty tap closes it too.
  tapMap(gs, Point(600, 380));
  EXPECT_TRUE(menu->isOpen());
  tapMap(gs, Point(600, 380));
  EXPECT_FALSE(menu->isOpen());
}

TEST_F(GameSceneTest, UnaffordableTowerShowsTheUnaffordableConfirmUntilGearsArrive) {
  GameGS* gs = enterLevel();
  ScoreCounter::shared().setMoney(currency::kGears, 60, false);
  MenuCreateTower* menu = gs->getMenuCreateTower();
  tapMap(gs, kPlace0);
  ASSERT_TRUE(menu->isOpen());
  EXPECT_TRUE(menu->getTowerButton("gun", true)->isVisible());
  EXPECT_FALSE(menu->getTowerButton("cannon", true)->isVisible());
  press(menu->getTowerButton("cannon", false));
  ASSERT_TRUE(menu->getConfirmUn()->isVisible());
  press(menu->getConfirmUn());  // does nothing
  EXPECT_EQ(gears(), 60);
  EXPECT_TRUE(menu->isOpen());
  ScoreCounter::shared().setMoney(currency::kGears, 95, false);
  EXPECT_FALSE(menu->getConfirmUn()->isVisible());
  ASSERT_TRUE(menu->getConfirm()->isVisible());
  press(menu->getConfirm());
  EXPECT_EQ(gears(), 5);
  ASSERT_TRUE(gs->getObjectInLocation(kPlace0));
  EXPECT_EQ(gs->getObjectInLocation(kPlace0)->getName(), "cannon");
}

TEST_F(GameSceneTest, TowerMenuUpgradesAndSellsWithTwoPresses) {
  GameGS* gs = enterLevel();
  tapMap(gs, kPlace0);
  press(gs->getMenuCreateTower()->getTowerButton("gun", true));
  press(gs->getMenuCreateTower()->getConfirm());
  ASSERT_EQ(gears(), 150);

  MenuTower* menu = gs->getMenuTower();
  tapMap(gs, kPlace0);
  ASSERT_TRUE(menu->isOpen());
  EXPECT_FALSE(gs->getMenuCreateTower()->isOpen());
  ASSERT_EQ(menu->getUnit(), gs->getObjectInLocation(kPlace0));
  press(menu->button("upgrade"));
  EXPECT_EQ(gears(), 150);
  press(menu->button("confirm"));
  EXPECT_EQ(gears(), 70);
  EXPECT_FALSE(menu->isOpen());
  Unit* tower = gs->getObjectInLocation(kPlace0);
  ASSERT_TRUE(tower);
  EXPECT_EQ(tower->getLevel(), 2u);

  // At the last level neither upgrade button nor the lock shows.
  tapMap(gs, kPlace0);
  ASSERT_TRUE(menu->isOpen());
  EXPECT_FALSE(menu->button("upgrade")->isVisible());
  EXPECT_FALSE(menu->button("upgrade_un")->isVisible());
  EXPECT_FALSE(menu->button("lock")->isVisible());
  // Sell: the refund is half of the level-2 price (towers.xml sell 0.5).
  const int refund = static_cast<int>(mlTowersInfo::shared().getSellCost("gun", 2));
  press(menu->button("sell"));
  EXPECT_EQ(gears(), 70);
  EXPECT_TRUE(radiusTowerIsHidden());  // hidden by the press, back with the next frame
  frames(1);
  EXPECT_FALSE(radiusTowerIsHidden());
  press(menu->button("confirm"));
  EXPECT_EQ(gears(), 70 + refund);
  EXPECT_FALSE(gs->getObjectInLocation(kPlace0));
  EXPECT_EQ(gs->getGameBoard().getTowerPlaces().size(), 3u);  // the place is back
}

TEST_F(GameSceneTest, DigMenuClearsAnInactivePlace) {
  GameGS* gs = enterLevel();
  tapMap(gs, kPlaceDig);
  MenuDig* dig = gs->getMenuDig();
  ASSERT_TRUE(dig->isVisible());
  EXPECT_FALSE(gs->getMenuCreateTower()->isOpen());
  press(dig->button("dig"));
  EXPECT_EQ(gears(), 200);
  press(dig->button("confirm"));
  EXPECT_EQ(gears(), 200 - mlTowersInfo::shared().getDigCost());
  EXPECT_TRUE(gs->getGameBoard().getTowerPlaceInLocation(kPlaceDig)->getActive());
  // Now the build menu opens there.
  tapMap(gs, kPlaceDig);
  EXPECT_TRUE(gs->getMenuCreateTower()->isOpen());
}

TEST_F(GameSceneTest, VictoryOpensTheStatisticWindowAndCreditsStars) {
  GameGS* gs = enterLevel();
  // Two guns on the road win the fixture level without losing a life.
  for (Point p : {kPlace0, Point(600, 380)}) {
    tapMap(gs, p);
    press(gs->getMenuCreateTower()->getTowerButton("gun", true));
    press(gs->getMenuCreateTower()->getConfirm());
  }
  ScoreCounter::shared().setMoney(currency::kLives, 10, false);
  callWave(gs);
  ASSERT_TRUE(framesUntil([&] { return gs->getGameBoard().isGameFinished(); }) || gs->getGameBoard().isGameFinished());
  EXPECT_EQ(UserData::shared().get<int>("lastgameresult", 0), 2);
  frames(70);  // the window follows a second later
  SmartScene* scene = smart(gs);
  ASSERT_TRUE(scene);
  auto* window = dynamic_cast<LevelStatisticLayer*>(scene->getTopLayer());
  ASSERT_TRUE(window);
  EXPECT_EQ(window->getResult(), LevelStatisticLayer::Result::victory);
  EXPECT_FALSE(gs->isUpdating());
  EXPECT_GE(UserData::shared().level_getScoresByIndex(0), 1);
  EXPECT_GE(UserData::shared().level_getCountPassed(), 1);
  EXPECT_EQ(UserData::shared().get<int>("gamewincounter", 0), 1);
  // Its "close" leaves the level for the scene below.
  window->get_callback_by_description("close")(nullptr);
  frames(2);
  EXPECT_EQ(director->getRunningScene(), base);
}

TEST_F(GameSceneTest, DefeatWhenLivesRunOutAndRestartReplacesTheLevel) {
  GameGS* gs = enterLevel();
  frames(5);
  ScoreCounter::shared().setMoney(currency::kLives, 0, false);
  frames(2);
  ASSERT_TRUE(gs->getGameBoard().isGameFinished());
  EXPECT_EQ(UserData::shared().get<int>("lastgameresult", 0), 1);
  EXPECT_EQ(gs->getTouchMode(), TouchMode::disabled);
  frames(70);
  auto* window = dynamic_cast<LevelStatisticLayer*>(smart(gs)->getTopLayer());
  ASSERT_TRUE(window);
  EXPECT_EQ(window->getResult(), LevelStatisticLayer::Result::defeat);
  EXPECT_EQ(UserData::shared().level_getCountPassed(), 0);

  // Restart: a new layer with a fresh board on the same scene.
  ScoreCounter::shared().setMoney(currency::kFuel, 50, false);
  engine::Scene* sceneBefore = director->getRunningScene();
  window->get_callback_by_description("restart")(nullptr);
  frames(2);
  GameGS* fresh = GameGS::getInstance();
  ASSERT_TRUE(fresh);
  framesUntil([&] { return fresh->getTouchMode() == TouchMode::normal; });
  EXPECT_EQ(director->getRunningScene(), sceneBefore);
  EXPECT_FALSE(fresh->getGameBoard().isGameFinished());
  EXPECT_EQ(ScoreCounter::shared().getMoney(currency::kLives), 10);
  EXPECT_EQ(gears(), 200);
  EXPECT_EQ(fresh->getGameBoard().getTowerPlaces().size(), 3u);
  EXPECT_EQ(fresh->getTouchMode(), TouchMode::normal);
  tapMap(fresh, kPlace0);
  EXPECT_TRUE(fresh->getMenuCreateTower()->isOpen());
}

TEST_F(GameSceneTest, PauseStopsTheBoardUntilResumed) {
  GameGS* gs = enterLevel();
  frames(10);
  gs->menuPause(nullptr);
  frames(2);
  auto* pause = dynamic_cast<GamePauseLayer*>(smart(gs)->getTopLayer());
  ASSERT_TRUE(pause);
  const double t = gs->getGameBoard().getTime();
  frames(60);
  EXPECT_EQ(gs->getGameBoard().getTime(), t);
  // Under the window the battle is drawn as a blurred still (the scene's layout asks for it).
  EXPECT_TRUE(gs->isBlurActive());
  ASSERT_TRUE(gs->getSnapshot());
  EXPECT_GT(gs->getBlurFrameCounter(), 0u);
  // Taps on the map do nothing while paused.
  director->getEventDispatcher()->tap(gs->toScreen(kPlace0), 4);
  frames(1);
  EXPECT_FALSE(gs->getMenuCreateTower()->isOpen());

  pause->get_callback_by_description("resume")(nullptr);
  frames(30);
  EXPECT_NE(smart(gs)->getTopLayer(), pause);
  EXPECT_GT(gs->getGameBoard().getTime(), t);
  EXPECT_FALSE(gs->isBlurActive());
  EXPECT_EQ(gs->getBlurFrameCounter(), 0u);
  tapMap(gs, kPlace0);
  EXPECT_TRUE(gs->getMenuCreateTower()->isOpen());
}

TEST_F(GameSceneTest, PauseQuitReturnsToTheSceneBelow) {
  GameGS* gs = enterLevel();
  director->getEventDispatcher()->keyTap(engine::EventKeyboard::KeyCode::KEY_BACK);
  frames(2);
  auto* pause = dynamic_cast<GamePauseLayer*>(smart(gs)->getTopLayer());
  ASSERT_TRUE(pause);
  pause->get_callback_by_description("quit")(nullptr);
  frames(60);
  EXPECT_EQ(director->getRunningScene(), base);
}

TEST_F(GameSceneTest, FastModeSetsTheTimeScale) {
  Config::set("speedRate", "3");
  GameGS* gs = enterLevel();
  gs->menuFastModeEnabled(nullptr, true);
  EXPECT_FLOAT_EQ(director->getScheduler()->getTimeScale(), 3);
  gs->menuPause(nullptr);
  frames(2);
  EXPECT_FLOAT_EQ(director->getScheduler()->getTimeScale(), 1);
  dynamic_cast<GamePauseLayer*>(smart(gs)->getTopLayer())->get_callback_by_description("resume")(nullptr);
  frames(30);
  EXPECT_FLOAT_EQ(director->getScheduler()->getTimeScale(), 2);
  gs->menuFastModeEnabled(nullptr, false);
  EXPECT_FLOAT_EQ(director->getScheduler()->getTimeScale(), 1);
}

TEST(ScrollFit, MapNeverShowsItsOutside) {
  auto map = engine::Node::create();
  map->setContentSize(Size(2000, 1000));
  Size window(1000, 600);
  EXPECT_EQ(GameGS::ScrollTouchInfo::fitPosition(Point(50, 50), map, window), Point(0, 0));
  EXPECT_EQ(GameGS::ScrollTouchInfo::fitPosition(Point(-5000, -5000), map, window), Point(-1000, -400));
  EXPECT_EQ(GameGS::ScrollTouchInfo::fitPosition(Point(-300, -100), map, window), Point(-300, -100));
}

}  // namespace

namespace {

TEST_F(GameSceneTest, SkillButtonArmsTargetingAndARoadPointLandsTheParty) {
  GameGS* gs = enterLevel();
  MenuItemCooldown* desant = gs->getSkillButton(GameGS::Skill::desant);
  ASSERT_TRUE(desant);
  frames(1);
  gs->menuSkill(desant, GameGS::Skill::desant);
  frames(1);
  EXPECT_EQ(gs->getTouchMode(), TouchMode::desant);
  EXPECT_EQ(gs->getArmedSkillButton(), desant);
  EXPECT_TRUE(gs->isSkillTargeting());
  auto creepsAndParties = [&] {
    int n = 0;
    for (auto& u : gs->getGameBoard().getUnits()) n += u->getType() == UnitType::desant;
    return n;
  };
  // Far from the road: refused, targeting goes on.
  director->getEventDispatcher()->tap(gs->toScreen(Point(500, 600)), 5);
  frames(1);
  EXPECT_EQ(creepsAndParties(), 0);
  EXPECT_EQ(gs->getTouchMode(), TouchMode::desant);
  // On the road: the party lands, the button recharges, the mode is normal again.
  director->getEventDispatcher()->tap(gs->toScreen(Point(500, 300)), 5);
  frames(1);
  EXPECT_GT(creepsAndParties(), 0);
  EXPECT_EQ(gs->getTouchMode(), TouchMode::normal);
  EXPECT_EQ(gs->getArmedSkillButton(), nullptr);
  EXPECT_TRUE(desant->isRunning());
  // The tap that landed the party did not reach the map (no menu, no selection).
  EXPECT_FALSE(gs->getMenuCreateTower()->isOpen());
}

TEST_F(GameSceneTest, PressingTheArmedSkillButtonAgainCancels) {
  GameGS* gs = enterLevel();
  MenuItemCooldown* bomb = gs->getSkillButton(GameGS::Skill::airstrike);
  MenuItemCooldown* desant = gs->getSkillButton(GameGS::Skill::desant);
  gs->menuSkill(bomb, GameGS::Skill::airstrike);
  frames(1);
  EXPECT_EQ(gs->getTouchMode(), TouchMode::airstrike);
  // Another skill button switches to it.
  gs->menuSkill(desant, GameGS::Skill::desant);
  frames(1);
  EXPECT_EQ(gs->getTouchMode(), TouchMode::desant);
  EXPECT_EQ(gs->getArmedSkillButton(), desant);
  EXPECT_FALSE(bomb->isCancelShown());
  gs->menuSkill(desant, GameGS::Skill::desant);
  frames(1);
  EXPECT_EQ(gs->getTouchMode(), TouchMode::normal);
  EXPECT_FALSE(desant->isCancelShown());
  tapMap(gs, kPlace0);
  EXPECT_TRUE(gs->getMenuCreateTower()->isOpen());
}

}  // namespace

namespace {

TEST_F(GameSceneTest, FirstWaveIconFliesTheCameraAndWaitsForATap) {
  IntrusivePtr<engine::Scene> scene = GameGS::createScene();
  GameGS* gs = GameGS::getInstance();
  gs->getGameBoard().loadLevel(0, GameMode::normal);
  director->pushScene(scene);
  frames(2);
  ASSERT_EQ(gs->getWaveIcons().size(), 1u);
  WaveIcon* icon = gs->getWaveIcons().front();
  EXPECT_EQ(icon->getName(), "waveicon");
  EXPECT_EQ(icon->getParent(), gs->getInterface());
  EXPECT_EQ(icon->getDuration(), 0.f);
  // During the flight touches are off: a tap on a place opens nothing.
  EXPECT_EQ(gs->getTouchMode(), TouchMode::disabled);
  tapMap(gs, kPlace0);
  EXPECT_FALSE(gs->getMenuCreateTower()->isOpen());
  frames(160);  // 1 s wait + 1.5 s flight
  EXPECT_EQ(gs->getTouchMode(), TouchMode::normal);
  EXPECT_TRUE(gs->getMenu()->isEnabled());
  EXPECT_TRUE(gs->getSkillButton(GameGS::Skill::desant)->isRunning());
  // No wave runs until the player calls it; the icon shows a full ring meanwhile.
  frames(300);
  EXPECT_EQ(gs->getGameBoard().getCreepsCount(), 0);
  ASSERT_EQ(gs->getWaveIcons().size(), 1u);
  EXPECT_TRUE(icon->isVisible());
  ASSERT_TRUE(icon->getRing());
  EXPECT_FLOAT_EQ(icon->getRing()->getPercentage(), 100);
  const int before = gears();
  callWave(gs);
  EXPECT_TRUE(gs->getWaveIcons().empty());
  EXPECT_TRUE(gs->isFirstWaveStarted());
  EXPECT_EQ(gears(), before);  // the first wave has no countdown, so no early reward
  EXPECT_TRUE(framesUntil([&] { return gs->getGameBoard().getCreepsCount() > 0; }));
}

TEST_F(GameSceneTest, EarlyWaveCallPaysTheShareOfTheCapLeft) {
  GameGS* gs = enterLevel();  // the fixture's cap is 100 gears
  struct Case {
    float elapsed, duration;
    int reward;
  } cases[] = {{0, 10, 100}, {2.5f, 10, 75}, {9.99f, 10, 0}, {10, 10, 0}, {30, 10, 0}, {0, 0, 0}, {0, 0.0005f, 0}};
  for (const Case& c : cases) {
    const int before = gears();
    auto others = [&] {
      std::size_t n = 0;
      for (engine::Node* child : gs->getInterface()->getChildren()) n += dynamic_cast<WaveIcon*>(child) == nullptr;
      return n;
    };
    const std::size_t nodes = others();
    gs->startWave(nullptr, c.elapsed, c.duration);
    EXPECT_EQ(gears() - before, c.reward) << c.elapsed << " of " << c.duration;
    EXPECT_TRUE(gs->getWaveIcons().empty());
    // The reward rises from the icon as a "+N" node in the interface.
    EXPECT_EQ(others(), nodes + (c.reward > 0 ? 1 : 0));
  }
}

TEST_F(GameSceneTest, WaveIconCountsDownAndStartsTheWaveItself) {
  auto map = engine::Node::create();
  map->setPosition(Point(-100, 0));
  base->addChild(map);
  std::vector<std::pair<float, float>> presses;
  auto icon = WaveIcon::create(Point(500, 300), 2, 1, UnitLayer::earth, map,
                               [&](WaveIcon*, float elapsed, float duration) { presses.emplace_back(elapsed, duration); });
  ASSERT_TRUE(icon);
  base->addChild(icon);
  EXPECT_EQ(icon->getHiddenTime(), 1.f);  // min(delay, cooldown)
  EXPECT_EQ(icon->getPosition(), Point(400, 300));  // follows the map
  frames(30);
  EXPECT_FALSE(icon->isVisible());
  icon->setActive();  // a wave ended and no creep is left: skip the wait
  frames(2);
  EXPECT_TRUE(icon->isVisible());
  EXPECT_TRUE(presses.empty());
  frames(130);  // the ring fills over the 2 s of pre-delay, then presses the icon
  ASSERT_EQ(presses.size(), 1u);
  EXPECT_NEAR(presses[0].first, 3, 0.1);
  EXPECT_EQ(presses[0].second, 2.f);
  frames(60);
  EXPECT_EQ(presses.size(), 1u);  // once only
}

TEST(WaveIconPlacement, StaysInsideTheWindowAndPointsAtTheRoad) {
  const Size w(1136, 640);
  struct Case {
    Point in, out;
  } cases[] = {{{500, 300}, {500, 300}}, {{-40, 300}, {150, 300}}, {{2000, 700}, {986, 520}},
               {{600, -50}, {600, 120}}, {{100, 100}, {150, 120}}};
  for (const Case& c : cases) EXPECT_EQ(WaveIcon::clampToWindow(c.in, w), c.out) << c.in.x << "," << c.in.y;
}

}  // namespace

namespace {

// The window on top of the level's scene.
template <class T>
T* top(SmartScene* scene) {
  return scene ? dynamic_cast<T*>(scene->getTopLayer()) : nullptr;
}

TEST_F(GameSceneTest, RestartShortOfFuelOpensTheShopOrItsDialogAndTheWindowStays) {
  GameGS* gs = enterLevel();
  ASSERT_EQ(GamePauseLayer::restartPrice(), std::make_pair(int(currency::kFuel), 1));  // level 1 costs 1 fuel
  struct Case {
    const char* useDialogs;
    bool dialog;
  } cases[] = {{"yes", true}, {"no", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.useDialogs);
    Config::set("useDialogs", c.useDialogs);
    ScoreCounter::shared().setMoney(currency::kFuel, 0, false);
    gs->menuPause(nullptr);
    frames(2);
    GamePauseLayer* pause = top<GamePauseLayer>(smart(gs));
    ASSERT_TRUE(pause);
    EXPECT_EQ(pause->getUseDialog(), c.dialog);  // pause.xml asks for the dialog
    ScoreCounter::shared().setMoney(currency::kFuel, 0, false);
    pause->get_callback_by_description("restart")(nullptr);
    frames(2);
    engine::Layer* over = smart(gs)->getTopLayer();
    if (c.dialog)
      EXPECT_TRUE(dynamic_cast<DialogLayer*>(over));
    else
      EXPECT_TRUE(dynamic_cast<ShopLayer2*>(over));
    EXPECT_EQ(GameGS::getInstance(), gs);  // no restart
    // Closing the shop gives the pause window back, its buttons live again.
    over->removeFromParent();
    frames(2);
    ASSERT_EQ(top<GamePauseLayer>(smart(gs)), pause);
    auto* restart = dynamic_cast<mlMenuItem*>(getNodeByPath(pause, "menu/restart"));
    ASSERT_TRUE(restart);
    EXPECT_TRUE(restart->isEnabled());
    pause->get_callback_by_description("resume")(nullptr);
    frames(30);
    EXPECT_FALSE(top<GamePauseLayer>(smart(gs)));
  }
}

TEST_F(GameSceneTest, FullscreenSwitchIsSavedAndOffersToCloseTheGame) {
  GameGS* gs = enterLevel();
  gs->menuPause(nullptr);
  frames(2);
  GamePauseLayer* pause = top<GamePauseLayer>(smart(gs));
  ASSERT_TRUE(pause);
  auto* button = dynamic_cast<mlMenuItem*>(getNodeByPath(pause, "menu/fullscreen"));
  ASSERT_TRUE(button);
  EXPECT_NE(button->getImageNormal().find("button_fullscreen_on"), std::string::npos);
  pause->get_callback_by_description("fullscreen")(nullptr);
  frames(2);
  EXPECT_FALSE(UserData::shared().get<bool>("fullscreen", true));
  EXPECT_NE(button->getImageNormal().find("button_fullscreen_off"), std::string::npos);
  DialogRestartGame* dialog = top<DialogRestartGame>(smart(gs));
  ASSERT_TRUE(dialog);
  dialog->get_callback_by_description("no")(nullptr);
  frames(30);
  EXPECT_EQ(top<GamePauseLayer>(smart(gs)), pause);
}

TEST_F(GameSceneTest, StatisticWindowShowsTheStarsWon) {
  enterLevel();
  for (int stars : {0, 1, 3}) {
    FinishLevelParams params;
    params.stars = stars;
    params.livesLeft = 5;
    auto window = LevelStatisticLayer::create(LevelStatisticLayer::Result::victory, 60, 1, 1, params);
    ASSERT_TRUE(window);
    for (int k = 1; k <= 3; ++k) {
      engine::Node* star = getNodeByPath(window, "window/star" + std::to_string(k));
      ASSERT_TRUE(star);
      EXPECT_EQ(star->isVisible(), k <= stars) << stars << " stars, star " << k;
    }
  }
}

TEST_F(GameSceneTest, OlderVictoryWindowCountsTheGoldAndLeadsBack) {
  GameGS* gs = enterLevel();
  auto window = VictoryMenu::create(true, 80, 2);
  ASSERT_TRUE(window);
  smart(gs)->pushLayer(window, true);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(getNodeByPath(window, "star" + std::to_string(k))->isVisible(), k == 2);
  auto* value = dynamic_cast<engine::Label*>(getNodeByPath(window, "score/value"));
  ASSERT_TRUE(value);
  frames(130);
  EXPECT_EQ(value->getString(), "80");
  EXPECT_TRUE(director->getRunningScene()->getChildByName("scorelayer"));
  // Short of fuel the restart opens the shop instead; the window stays.
  ScoreCounter::shared().setMoney(currency::kFuel, 0, false);
  window->get_callback_by_description("restart")(nullptr);
  frames(2);
  EXPECT_TRUE(dynamic_cast<ShopLayer*>(smart(gs)->getTopLayer()));
  EXPECT_EQ(GameGS::getInstance(), gs);
  smart(gs)->getTopLayer()->removeFromParent();
  frames(2);
  window->get_callback_by_description("close")(nullptr);
  frames(2);
  EXPECT_EQ(director->getRunningScene(), base);
}

// The interface's shop button: shown on the shipped layout, inside the window, clear of the
// other buttons, the score panel and the open bonus box, and a tap on it opens the shop.
TEST_F(GameSceneTest, ShopButtonStandsClearOfTheInterfaceAndOpensTheShop) {
  // The button shows only while a gift waits in the shop (the level's shop has nothing else).
  GameGS* gs = enterLevel();
  ASSERT_FALSE(gs->getChildByPath("interface/menu/shop")->isVisible()) << "nothing to buy, yet the shop shows";
  UserData::shared().write_string("shopgift", "gift_gold");
  gs->onExit();
  gs->onEnter();
  auto rectOf = [](engine::Node* n) {
    const Size s = n->getContentSize();
    return n->getNodeToWorldTransform().applyRect(engine::Rect(0, 0, s.width, s.height));
  };
  engine::Node* shop = gs->getChildByPath("interface/menu/shop");
  ASSERT_TRUE(shop);
  ASSERT_TRUE(shop->isVisible());
  const engine::Rect button = rectOf(shop);
  const Size window = director->getVisibleSize();
  EXPECT_GE(button.getMinX(), 0);
  EXPECT_GE(button.getMinY(), 0);
  EXPECT_LE(button.getMaxX(), window.width);
  EXPECT_LE(button.getMaxY(), window.height);
  std::vector<engine::Node*> others;
  for (const char* name : {"pause", "ratefast", "ratenormal", "desant", "bomb"}) {
    engine::Node* n = gs->getChildByPath(std::string("interface/menu/") + name);
    ASSERT_TRUE(n) << name;
    others.push_back(n);
  }
  others.push_back(gs->getScoresNode()->getChildByName("plate"));
  BoxMenu* box = gs->getBoxMenu();
  ASSERT_TRUE(box);
  box->send(0);  // open: the tray and its slots are out
  for (engine::Node* n : box->getChildren())
    if (n->isVisible()) others.push_back(n);
  for (engine::Node* n : others) {
    ASSERT_TRUE(n);
    EXPECT_FALSE(button.intersectsRect(rectOf(n))) << n->getName();
  }
  box->send(1);

  director->getEventDispatcher()->tap(Point(button.getMidX(), button.getMidY()), 5);
  frames(2);
  EXPECT_TRUE(dynamic_cast<ShopLayer*>(smart(gs)->getTopLayer()));
  EXPECT_TRUE(gs->isBlurActive());
  UserData::shared().write_string("shopgift", "");
}

TEST_F(GameSceneTest, SceneParameterChoosesTheOlderWindow) {
  GameGS* gs = enterLevel();
  gs->getParamCollection().set("levelstatistic_type", "VictoryMenu");
  ScoreCounter::shared().setMoney(currency::kLives, 0, false);
  frames(70);
  auto* window = top<VictoryMenu>(smart(gs));
  ASSERT_TRUE(window);
  EXPECT_FALSE(window->isVictory());
}

TEST_F(GameSceneTest, AutoPlayerBuildsCallsTheWavesAndLeavesTheFinishedLevel) {
  GameGS* gs = enterLevel();
  GameBoard& board = gs->getGameBoard();
  struct Stop {
    ~Stop() { AutoPlayer::shared().stop(); }
  } stop;
  AutoPlayer::shared().start(true);
  auto towers = [&board] {
    int n = 0;
    for (auto& u : board.getUnits()) n += u->getType() == UnitType::tower;
    return n;
  };
  frames(65);  // its first step, a second after the start
  EXPECT_EQ(towers(), 1);
  EXPECT_EQ(gears(), 150);  // the gun (50) on the first free place
  EXPECT_EQ(ScoreCounter::shared().getMoney(currency::kLives), AutoPlayer::kKeptLives);
  // The first wave has no countdown: called at once.
  EXPECT_TRUE(gs->getWaveIcons().empty());
  EXPECT_EQ(WaveGenerator::shared().getWaveIndex(), 1);
  frames(60);
  EXPECT_EQ(towers(), 2);
  // It plays to the end, closes the result window and so leaves the level.
  bool left = false;
  for (int s = 0; s < 240 && !left; ++s) {
    frames(60);
    left = director->getRunningScene() == base;
  }
  EXPECT_TRUE(left);
  EXPECT_EQ(UserData::shared().level_getCountPassed(), 1);
}

TEST_F(GameSceneTest, DeveloperButtonsAndKeysOnATestDevice) {
  std::string id;
  std::getline(std::ifstream("/etc/machine-id"), id);
  if (id.empty()) GTEST_SKIP() << "this machine has no identifier";
  GameGS* plain = enterLevel();
  EXPECT_FALSE(plain->getInterface()->getChildByName("devmenu"));
  director->popScene();
  frames(2);

  Config::set("testDevices", id);
  setTestModeActive(true);
  GameGS* gs = enterLevel();
  engine::Node* menu = gs->getInterface()->getChildByName("devmenu");
  ASSERT_TRUE(menu);
  auto* level = dynamic_cast<engine::Label*>(menu->getChildByName("devMenuLevelNumber"));
  ASSERT_TRUE(level);
  EXPECT_EQ(level->getString(), "Level #01");
  std::vector<MenuItemTextBG*> buttons;
  for (engine::Node* child : menu->getChildren())
    if (auto* b = dynamic_cast<MenuItemTextBG*>(child)) buttons.push_back(b);
  ASSERT_EQ(buttons.size(), 12u);
  buttons[2]->activate();  // "R 3"
  EXPECT_FLOAT_EQ(director->getScheduler()->getTimeScale(), 3);
  director->getEventDispatcher()->keyTap(engine::EventKeyboard::KeyCode::KEY_F9);
  EXPECT_FLOAT_EQ(director->getScheduler()->getTimeScale(), 99);
  director->getEventDispatcher()->keyTap(engine::EventKeyboard::KeyCode::KEY_1);
  // F2 loses the level at once.
  director->getEventDispatcher()->keyTap(engine::EventKeyboard::KeyCode::KEY_F2);
  EXPECT_TRUE(gs->getGameBoard().isGameFinished());
  EXPECT_EQ(UserData::shared().get<int>("lastgameresult", 0), 1);
  setTestModeActive(false);
}

}  // namespace

namespace {

TEST_F(GameSceneTest, LevelDecorationsKeepTheirPlaceAndActionAndRunIt) {
  auto flag = Decoration::create("base_point", Point(40, 50), "MoveBy[1,100,0]");
  ASSERT_TRUE(flag);
  EXPECT_EQ(flag->getName(), "base_point");
  EXPECT_EQ(flag->getStartPosition(), Point(40, 50));
  EXPECT_EQ(flag->getActionDescription(), "MoveBy[1,100,0]");
  base->addChild(flag);
  frames(70);
  EXPECT_NEAR(flag->getPositionX(), 140, 0.5);
  EXPECT_EQ(flag->getStartPosition(), Point(40, 50));
  // A name without an animation file still gives a decoration (an empty node).
  EXPECT_TRUE(Decoration::create("no_such_animation", Point(), ""));
}

}  // namespace

namespace {

TEST_F(GameSceneTest, SurvivalShowsEndlessWavesAndEachCreepsScore) {
  // A campaign level in survival mode, on the shipped data alone (the fixture's levels have no
  // survival waves).
  auto* files = engine::FileUtils::getInstance();
  std::vector<std::string> paths = files->getSearchPaths();
  paths.erase(paths.begin());
  files->setSearchPaths(paths);
  mlUnitInfo::shared().clear();
  mlTowersInfo::shared().load();
  IntrusivePtr<engine::Scene> scene = GameGS::createScene();
  GameGS* gs = GameGS::getInstance();
  gs->getGameBoard().loadLevel(3, GameMode::survival);
  director->pushScene(scene);
  ASSERT_TRUE(framesUntil([&] { return gs->getTouchMode() == TouchMode::normal; }));
  ASSERT_TRUE(WaveGenerator::shared().isInfinityMode());
  ScoresNode* scores = gs->getScoresNode();
  EXPECT_FALSE(scores->getWaves()->isVisible()) << "the counter gives way to the infinity picture";
  callWave(gs);
  ASSERT_TRUE(framesUntil([&] { return gs->getGameBoard().getCreepsCount() > 0; }));
  // Each wave is announced on the scene.
  EXPECT_TRUE(director->getRunningScene()->getChildByName("newwavealert"));
  Unit* creep = nullptr;
  for (auto& u : gs->getGameBoard().getUnits())
    if (u->getType() == UnitType::creep) creep = u.ptr();
  ASSERT_TRUE(creep);
  const std::size_t before = gs->getObjectsLayer()->getChildrenCount();
  creep->setCurrentHealth(0);
  frames(2);
  bool flies = false;
  for (engine::Node* child : gs->getObjectsLayer()->getChildren()) flies |= child->getName() == "scorefly";
  EXPECT_TRUE(flies) << before;
}

}  // namespace
