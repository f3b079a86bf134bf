// The laboratory on the shipped layouts with a small tower catalogue: an upgrade costs the
// listed gold, stores the level and refreshes the tower's item; too little gold changes
// nothing; level 5 is the end.
#include "UiKitFixture.h"

#include "engine/PvrCcz.h"
#include "framework/ImageManager.h"
#include "framework/SmartScene.h"
#include "framework/Text.h"
#include "progress/Achievements.h"
#include "progress/ScoreCounter.h"
#include "screens/Laboratory2.h"
#include "screens/TowerDescriptionLayer.h"
#include "units/mlTowersInfo.h"

namespace {

// Opens the laboratory's second form in a scene of its own, without the map. Tests store level and
// gold, call open, act on the items or on upgradeTower, and compare the shared progress objects
// with the result.
struct LabTest : UiKitTest {
  IntrusivePtr<Laboratory2> lab;

  void SetUp() override {
    UiKitTest::SetUp();
    engine::FileUtils::getInstance()->addSearchPath(KELVARO_SOURCE_DIR "/tests/fixtures/meta", true);
    mlTowersInfo::shared().load();
    // Taken after the catalogue is loaded, so whatever was logged up to here lies before the mark.
    warningsBefore = log_once_messages().size();
  }
  // The laboratory is released before the base teardown, because this reference would otherwise
  // keep the layer alive past it.
  void TearDown() override {
    lab.reset();
    UiKitTest::TearDown();
    mlTowersInfo::shared().load();  // the shipped catalogue again
  }
  // Builds a new scene and a new laboratory at each call, so a loop may call it again after
  // changing the stored level or gold.
  void open() {
    scene = SmartScene::create(engine::Layer::create());
    director->runWithScene(scene.ptr());
    lab = Laboratory2::create();
    ASSERT_TRUE(lab);
    scene->pushLayer(lab.ptr(), true);
    frames(2);
  }
  // A missing text gives a word that equals no level number, so the comparison fails readably
  // instead of the test crashing on a null pointer.
  static std::string levelText(LaboratoryTowerItem* item) {
    auto* t = dynamic_cast<Text*>(item->getChildByPath("level"));
    return t ? t->getString() : "<none>";
  }
};

}  // namespace

TEST_F(LabTest, UpgradeCostsTheListedGoldAndPersists) {
  UserData::shared().tower_upgradeLevel("gun", 2);
  ScoreCounter::shared().setMoney(currency::kGold, 350, true);
  open();
  LaboratoryTowerItem* gun = lab->item("gun");
  ASSERT_TRUE(gun);
  ASSERT_TRUE(lab->item("cannon"));
  EXPECT_EQ(levelText(gun), "2");
  EXPECT_TRUE(gun->getChildByPath("iconupgrade")->isVisible()) << "350 gold covers 300";
  EXPECT_TRUE(lab->item("cannon")->getChildByPath("iconbuy")->isVisible()) << "cannon is not available yet";

  gun->getCallback()(gun);  // tapping the item opens its card
  auto* card = dynamic_cast<TowerDescriptionLayer*>(scene->getTopLayer());
  ASSERT_TRUE(card) << "no tower card";
  EXPECT_EQ(card->towerName(), "gun");
  EXPECT_EQ(ScoreCounter::shared().getMoney(currency::kGold), 350) << "the card alone buys nothing";
  // The purchase goes from the card back to the laboratory, which takes 300 of the 350 gold,
  // raises the level and refreshes the item.
  card->cb_upgrade(nullptr);  // its upgrade button buys the next level
  frames(30);
  // The card may be destroyed by now, so its pointer is compared and not followed.
  EXPECT_NE(scene->getTopLayer(), card) << "the card stays after the purchase";
  EXPECT_EQ(ScoreCounter::shared().getMoney(currency::kGold), 50);
  EXPECT_EQ(UserData::shared().tower_upgradeLevel("gun"), 3);
  // The item pointer from before the purchase is still used: the item has to be refreshed in
  // place, not replaced.
  EXPECT_EQ(levelText(gun), "3") << "item not refreshed";
  EXPECT_FALSE(gun->getChildByPath("iconupgrade")->isVisible()) << "50 gold does not cover 400";
  EXPECT_EQ(afterRestart("tower_upgrade_levelgun"), "3");
  EXPECT_EQ(afterRestart("scores_1"), "50");
}

TEST_F(LabTest, ShortGoldAndTheLastLevelChangeNothing) {
  // Three refusals: 250 gold against a price of 300, 99 gold for a tower not yet bought, and
  // plenty of gold at level 5, where no next level exists.
  const struct {
    int level, gold;
  } cases[] = {{2, 250}, {0, 99}, {5, 100000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    UserData::shared().tower_upgradeLevel("gun", c.level);
    ScoreCounter::shared().setMoney(currency::kGold, c.gold, true);
    open();
    EXPECT_FALSE(lab->upgradeTower("gun"));
    EXPECT_EQ(UserData::shared().tower_upgradeLevel("gun"), c.level);
    EXPECT_EQ(ScoreCounter::shared().getMoney(currency::kGold), c.gold);
  }
  // A level-0 tower can be bought outright once the gold is there.
  UserData::shared().tower_upgradeLevel("cannon", 0);
  // Exactly the cannon's price, so the balance ends at 0. The laboratory opened in the last round
  // of the loop is used as it is, so upgradeTower has to read level and gold afresh.
  ScoreCounter::shared().setMoney(currency::kGold, 150, true);
  EXPECT_TRUE(lab->upgradeTower("cannon"));
  EXPECT_EQ(UserData::shared().tower_upgradeLevel("cannon"), 1);
  EXPECT_EQ(ScoreCounter::shared().getMoney(currency::kGold), 0);
}
