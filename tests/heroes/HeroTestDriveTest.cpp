// The hero test drive on the shipped campaign: a lost level from the first hero level on is
// offered once again with the next hero of the test-drive queue; trying plays the level anew
// with just that hero, free of fuel, and the hero's own experience stays as it was.
#include "../screens/ScreensFixture.h"

#include "board/GameBoard.h"
#include "board/WaveGenerator.h"
#include "framework/ImageManager.h"
#include "framework/SmartScene.h"
#include "framework/Text.h"
#include "gamescene/GameGS.h"
#include "gamescene/LevelStatisticLayer.h"
#include "progress/ScoreCounter.h"
#include "screens/HeroTestDrive.h"
#include "units/Hero.h"
#include "units/Unit.h"
#include "units/mlTowersInfo.h"

namespace {

struct HeroTestDriveTest : ScreensTest {
  void SetUp() override {
    ScreensTest::SetUp();
    ImageManager::shared().load_plist("images/ui.plist", "ui");
    mlUnitInfo::shared().clear();
    mlTowersInfo::shared().load();
    GameBoard::heroesOnLevel.clear();
    director->runWithScene(engine::Scene::create());
    frames(1);
  }
  void TearDown() override {
    GameBoard::heroesOnLevel.clear();
    ScreensTest::TearDown();
  }
  GameGS* enterLevel(int index) {
    IntrusivePtr<engine::Scene> scene = GameGS::createScene();
    EXPECT_TRUE(scene);
    GameGS::getInstance()->getGameBoard().loadLevel(index, GameMode::normal);
    director->pushScene(scene);
    frames(2);
    return GameGS::getInstance();
  }
  LevelStatisticLayer* lose(GameGS* gs) {
    ScoreCounter::shared().setMoney(currency::kLives, 0, false);
    frames(80);
    return dynamic_cast<LevelStatisticLayer*>(gs->getSmartScene()->getTopLayer());
  }
  static std::vector<std::string> heroesOnBoard() {
    std::vector<std::string> names;
    for (auto& h : GameGS::getInstance()->getGameBoard().getHeroes()) names.push_back(h->getName());
    return names;
  }
};

}  // namespace

TEST_F(HeroTestDriveTest, LostLevelIsOfferedOnceWithTheQueuedHeroFreeOfFuel) {
  HeroExp::shared().onCreate();  // queue: hero2, not offered yet
  ASSERT_EQ(HeroExp::shared().getHeroOnTestDrive(), "hero2");
  HeroExp::shared().setEXP("hero2", 40, false);
  GameGS* gs = enterLevel(2);
  ASSERT_TRUE(gs);
  EXPECT_EQ(heroesOnBoard(), (std::vector<std::string>{"hero1"})) << "the saved squad";
  LevelStatisticLayer* window = lose(gs);
  ASSERT_TRUE(window);
  ASSERT_EQ(window->getResult(), LevelStatisticLayer::Result::defeat);

  ScoreCounter::shared().setMoney(currency::kFuel, 50, false);
  window->get_callback_by_description("restart")(nullptr);
  frames(2);
  auto* offer = dynamic_cast<HeroTestDriveLayer*>(gs->getSmartScene()->getTopLayer());
  ASSERT_TRUE(offer) << "the test drive takes over the restart";
  EXPECT_EQ(UserData::shared().get_string("HeroTestDriveCountLaunched" + std::string("hero2")), "yes");
  EXPECT_EQ(HeroExp::shared().getHeroOnTestDrive(), "");
  auto* label = dynamic_cast<Text*>(offer->getChildByPath("menu/try/button/text"));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->getString(), "Try Ilsa") << "the hero's own button text";

  offer->get_callback_by_description("try")(nullptr);
  frames(2);
  GameGS* fresh = GameGS::getInstance();
  ASSERT_TRUE(fresh);
  EXPECT_NE(fresh, gs) << "the level starts anew";
  EXPECT_EQ(heroesOnBoard(), (std::vector<std::string>{"hero2"}));
  EXPECT_EQ(ScoreCounter::shared().getMoney(currency::kFuel), 50) << "the drive costs no fuel";
  EXPECT_FLOAT_EQ(HeroExp::shared().getEXP("hero2"), 40) << "own experience kept";
  EXPECT_TRUE(GameBoard::heroesOnLevel.empty());
  EXPECT_FLOAT_EQ(WaveGenerator::shared().getUnitsRate(), 1.15f);
  ASSERT_TRUE(fresh->getChildByName(HeroTestDriver::kName));

  // The level ends: the driver goes; the next lost level restarts as usual, with the squad.
  window = lose(fresh);
  ASSERT_TRUE(window);
  frames(40);
  EXPECT_FALSE(fresh->getChildByName(HeroTestDriver::kName));
  window->get_callback_by_description("restart")(nullptr);
  frames(2);
  EXPECT_FALSE(dynamic_cast<HeroTestDriveLayer*>(GameGS::getInstance()->getSmartScene()->getTopLayer()));
  EXPECT_EQ(heroesOnBoard(), (std::vector<std::string>{"hero1"}));
}

TEST_F(HeroTestDriveTest, NoOfferBeforeTheFirstHeroLevelOrWhenDeclined) {
  Config::set("minLevelHero", "2");  // heroes fight from the third level on
  HeroExp::shared().onCreate();
  GameGS* gs = enterLevel(1);
  LevelStatisticLayer* window = lose(gs);
  ASSERT_TRUE(window);
  EXPECT_FALSE(HeroTestDriveLayer::didLaunched());
  EXPECT_EQ(HeroExp::shared().getHeroOnTestDrive(), "hero2") << "still queued";

  // Offered once: a declined offer is not made again, even after a new start of the game.
  UserData::shared().write<bool>("HeroTestDriveCountLaunched" + std::string("hero2"), true);
  HeroExp::shared().onCreate();
  EXPECT_EQ(HeroExp::shared().getHeroOnTestDrive(), "");
}
