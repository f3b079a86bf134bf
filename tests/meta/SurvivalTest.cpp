// The survival list on the shipped data: a column per level of ini/survival/levels.xml with
// its lives, price and best score; playing needs the price in gold and the level's fuel and
// runs the level in survival mode; the second launch window passes its chosen mode on.
#include "MapFixture.h"

#include "app/Config.h"
#include "progress/LevelParams.h"
#include "screens/LaunchLevelLayer.h"
#include "screens/ShopLayer2.h"
#include "screens/SurvivalLayer.h"
#include "services/Leaderboard.h"
#include "units/Unit.h"
#include "engine/EventDispatcher.h"
#include "engine/Event.h"

namespace {
// Follows the player from the map into the survival list or the launch window and on to the
// loading scene, whose level index and mode show what was started. Gold, fuel, records and level
// progress live in shared objects, so tests set them before the step that depends on them. Levels
// are numbered from 0 throughout, while the labels count from 1. The last tests leave the list's
// contents aside and check score formatting, the hero cards and the back key.
struct SurvivalTest : MapScreenTest {
  // Opens the list as a player would, through the map's own button, and returns null if no such
  // window appeared. The map has to be open first.
  SurvivalLayer* openList() {
    press("menu/survival");
    return window<SurvivalLayer>();
  }
};
}  // namespace

TEST_F(SurvivalTest, ColumnsShowTheLevelsAndTheirBestScores) {
  Leaderboard::shared().load();
  // Recorded before the map and the list are created, so the column can pick it up while it is
  // being built.
  Leaderboard::shared().fix(2, 1234);  // a survival record of the third level
  openMap();
  SurvivalLayer* list = openList();
  ASSERT_TRUE(list) << "survival list not pushed";
  ASSERT_EQ(list->levels().size(), 3u);
  // Index 1 is a position in the list, whereas column() and getPrice() take the level number. The
  // second entry is level 2, labelled "Level 3", and level 3 has no entry, so its price is -1.
  const SurvivalLayer::Level& third = list->levels()[1];
  EXPECT_EQ(third.number, 2);
  engine::Node* column = list->column(2);
  ASSERT_TRUE(column);
  EXPECT_EQ(textOf(getNodeByPath(column, "score")), "1234");
  EXPECT_EQ(textOf(getNodeByPath(column, "name")), "Level 3");
  EXPECT_EQ(textOf(getNodeByPath(column, "lives")), toStr(third.lives));
  EXPECT_EQ(textOf(getNodeByPath(column, "menu/play/normal/price")), toStr(third.price));
  EXPECT_EQ(list->getPrice(2), third.price);
  EXPECT_EQ(list->getPrice(3), -1) << "not a survival level";
  // Macros are looked up globally, so one set while the columns are built must be gone afterwards,
  // or later layouts could pick up this score.
  EXPECT_FALSE(xmlLoader::macros::isExist("level_score"));
}

TEST_F(SurvivalTest, PlayingNeedsThePriceAndRunsTheLevelInSurvivalMode) {
  openMap();
  SurvivalLayer* list = openList();
  ASSERT_TRUE(list);
  const int price = list->getPrice(4);
  ASSERT_GT(price, 0);
  // One gold short with plenty of fuel, so the price alone can be the reason for the refusal.
  ScoreCounter::shared().setMoney(currency::kGold, price - 1, true);
  ScoreCounter::shared().setMoney(currency::kFuel, 10, true);
  list->play(4);
  frames(2);
  EXPECT_EQ(director->getRunningScene(), scene.ptr()) << "started with gold below the price";
  EXPECT_EQ(ScoreCounter::shared().getMoney(currency::kGold), price - 1) << "the price is only a threshold";
  EXPECT_TRUE(window<ShopLayer2>()) << "the shop was not offered";

  window<ShopLayer2>()->removeFromParent();
  // The list is opened again before each new attempt and the pointer replaced, so nothing relies
  // on the old window having outlived the refused start.
  list = openList();
  ASSERT_TRUE(list);
  // Now the gold is exactly enough and the fuel is 0, which leaves fuel as the sole obstacle.
  ScoreCounter::shared().setMoney(currency::kGold, price, true);
  ScoreCounter::shared().setMoney(currency::kFuel, 0, true);
  list->play(4);
  frames(2);
  EXPECT_EQ(director->getRunningScene(), scene.ptr()) << "started without fuel";

  list = openList();
  ASSERT_TRUE(list);
  ScoreCounter::shared().setMoney(currency::kFuel, 10, true);
  // The successful start goes through the column's own button, which also proves that the button
  // is wired to its level.
  auto* play = dynamic_cast<mlMenuItem*>(getNodeByPath(list->column(4), "menu/play"));
  ASSERT_TRUE(play && play->getCallback());
  play->getCallback()(play);
  frames(2);
  auto* loading = dynamic_cast<LoadLevelScene*>(director->getRunningScene());
  ASSERT_TRUE(loading) << "no loading scene";
  EXPECT_EQ(loading->levelIndex(), 4);
  // Mode 3 is survival; the launch window test below expects 2 for the hard tab.
  EXPECT_EQ(loading->gameMode(), 3);
  EXPECT_EQ(ScoreCounter::shared().getMoney(currency::kGold), price) << "gold is not taken for entering";
}

TEST_F(SurvivalTest, SecondLaunchWindowStartsTheChosenMode) {
  UserData::shared().level_setScoresByIndex(0, 3);
  UserData::shared().level_setCountPassed(1);
  ScoreCounter::shared().setMoney(currency::kFuel, 10, true);
  openMap();
  auto* flag = map->locationsMenu()->getItemByName("flag0");
  ASSERT_TRUE(flag);
  // The item is passed as its own sender, as a tap would do, and the frames that follow give the
  // window time to appear.
  flag->getCallback()(flag);
  frames(30);
  auto* choose = dynamic_cast<LaunchLevelLayer2*>(scene->getChildByName("choose"));
  ASSERT_TRUE(choose) << "launchversion 2 opens the second form";
  EXPECT_TRUE(choose->getChildByPath("normal")->isVisible());
  EXPECT_FALSE(choose->getChildByPath("hard")->isVisible());
  // The second argument of getFuel selects the hard cost. The hidden hard page must already show
  // it before its tab is chosen.
  EXPECT_EQ(textOf(choose->getChildByPath("hard/menu/play/fuel/cost")), toStr(LevelParams::shared().getFuel(0, true)));
  auto* hardTab = dynamic_cast<mlMenuItem*>(choose->getChildByPath("window/tabs/hard"));
  ASSERT_TRUE(hardTab && hardTab->getCallback());
  hardTab->getCallback()(hardTab);
  EXPECT_EQ(choose->mode(), 2);
  EXPECT_TRUE(choose->getChildByPath("hard")->isVisible());
  auto* start = dynamic_cast<mlMenuItem*>(choose->getChildByPath("hard/menu/play"));
  ASSERT_TRUE(start && start->getCallback()) << "the start button has the map's callback";
  // The callback takes no mode, so the one chosen on the tab has to travel with the window: the
  // loading scene must report 2.
  start->getCallback()(start);
  frames(2);
  auto* loading = dynamic_cast<LoadLevelScene*>(director->getRunningScene());
  ASSERT_TRUE(loading);
  EXPECT_EQ(loading->levelIndex(), 0);
  EXPECT_EQ(loading->gameMode(), 2);
}

TEST(LeaderboardScoreText, DigitsAreGroupedByThree) {
  // Groups are counted from the right: 999 stays whole, 1000 splits into "1 000", and the first
  // group may be short, as in "1 234 567". The minus sign is not counted as a digit.
  const std::pair<int, const char*> cases[] = {{0, "0"}, {999, "999"}, {1000, "1 000"}, {1234567, "1 234 567"}, {-45000, "-45 000"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(MapLayer::groupDigits(value), text) << value;
}

TEST_F(SurvivalTest, LoadingCardShowsTheHerosFigures) {
  // Every card the loading scene may pick shows its hero's figures (cards without a stats row
  // are left as they are).
  for (int i = 0; i < 8; ++i) {
    // The card can differ from one creation to the next, so eight scenes sample several of them
    // without promising to meet each one.
    auto loading = LoadLevelScene::create(0, 1);
    ASSERT_TRUE(loading);
    engine::Node* card = loading->shownHero();
    ASSERT_TRUE(card);
    if (!getNodeByPath(card, "stats")) continue;
    // The card's node name doubles as the unit's name under "hero/", so renaming a card in the
    // layout breaks this lookup.
    const mlUnitInfo::Info& hero = mlUnitInfo::shared().info("hero/" + card->getName());
    EXPECT_GT(hero.health, 0) << card->getName();
    // Figures are cut to whole numbers before comparison, so 99.7 would have to be shown as 99.
    EXPECT_EQ(textOf(getNodeByPath(card, "stats/hlt/value")), toStr(static_cast<int>(hero.health))) << card->getName();
    EXPECT_EQ(textOf(getNodeByPath(card, "stats/vlc/value")), toStr(static_cast<int>(hero.velocity))) << card->getName();
  }
}

TEST_F(SurvivalTest, BackKeyClosesTheTopWindowThenLeavesTheMap) {
  auto title = SmartScene::create(engine::Layer::create());
  director->runWithScene(title.ptr());
  frames(1);
  scene = MapLayer::scene();
  ASSERT_TRUE(scene);
  // The map is pushed on top of the title and not run in its place, so the title remains below for
  // the second back key to return to. The fixture's scene and map are filled in by hand because
  // openMap is not used here.
  director->pushScene(scene.ptr());
  frames(2);
  map = dynamic_cast<MapLayer*>(smart()->getMainLayer());
  ASSERT_TRUE(openList());
  auto* keys = director->getEventDispatcher();
  keys->keyTap(engine::EventKeyboard::KeyCode::KEY_BACK);
  frames(30);
  EXPECT_EQ(director->getRunningScene(), scene.ptr()) << "the back key left the map under a window";
  // One layer left means the main layer alone: the first key closed the list and nothing else.
  EXPECT_EQ(smart()->getLayerStack().size(), 1u) << "the window stays";
  keys->keyTap(engine::EventKeyboard::KeyCode::KEY_BACK);
  frames(2);
  EXPECT_EQ(director->getRunningScene(), title.ptr()) << "the back key did not leave the map";
}
