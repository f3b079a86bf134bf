// The shipped laboratory: level 1 of a tower comes free with campaign progress or is bought
// early for its listed price, levels 2 and 3 open the in-level upgrades, and past the tower's
// last level nothing more is for sale.
#include "../screens/ScreensFixture.h"

#include "framework/ImageManager.h"
#include "framework/SmartScene.h"
#include "framework/Text.h"
#include "progress/ScoreCounter.h"
#include "screens/Laboratory2.h"
#include "screens/TowerDescriptionLayer.h"
#include "units/mlTowersInfo.h"

namespace {

struct LaboratoryPricesTest : ScreensTest {
  IntrusivePtr<SmartScene> scene;
  IntrusivePtr<Laboratory2> lab;

  void SetUp() override {
    ScreensTest::SetUp();
    ImageManager::shared().load_plist("images/ui.plist", "ui");
    mlTowersInfo::shared().load();
    mlTowersInfo::shared().checkAvailabledTowers();  // what the start-up does for a new player
  }
  void TearDown() override {
    lab.reset();
    scene.reset();
    ScreensTest::TearDown();
  }
  void open() {
    scene = SmartScene::create(engine::Layer::create());
    director->runWithScene(scene.ptr());
    lab = Laboratory2::create();
    ASSERT_TRUE(lab);
    scene->pushLayer(lab.ptr(), true);
    frames(2);
  }
  static void gold(int amount) { ScoreCounter::shared().setMoney(currency::kGold, amount, true); }
  static int gold() { return ScoreCounter::shared().getMoney(currency::kGold); }
  static int level(const std::string& tower) { return UserData::shared().tower_upgradeLevel(tower); }
  static bool visible(NodeExt* root, const std::string& path) {
    engine::Node* n = root ? root->getChildByPath(path) : nullptr;
    return n && n->isVisible();
  }
};

TEST_F(LaboratoryPricesTest, EveryLevelOnSaleHasARealPrice) {
  std::vector<std::string> towers;
  mlTowersInfo::shared().fetch(towers);
  ASSERT_EQ(towers.size(), 4u);
  for (const auto& t : towers) {
    SCOPED_TRACE(t);
    const int top = mlTowersInfo::shared().getLabMaxLevel(t);
    EXPECT_EQ(top, 3) << "one laboratory level per level of the tower in battle";
    unsigned previous = 0;
    for (int l = 1; l <= top; ++l) {
      const unsigned price = mlTowersInfo::shared().getCostLab(t, static_cast<unsigned>(l));
      EXPECT_GT(price, 0u) << "level " << l << " would be given away by one tap";
      EXPECT_LT(price, 999u) << "level " << l << " has no price";
      if (l > 2) {
        EXPECT_GT(price, previous) << "level " << l;
      }
      previous = price;
    }
  }
}

TEST_F(LaboratoryPricesTest, ALockedTowerIsBoughtEarlyOrGrantedByTheCampaign) {
  EXPECT_EQ(level("gun"), 1) << "available from the start";
  EXPECT_EQ(level("flak"), 0);
  EXPECT_EQ(level("tesla"), 0);
  const int price = static_cast<int>(mlTowersInfo::shared().getCostLab("flak", 1));

  // Short of gold: nothing is bought and the unlock offer of the shop shows.
  gold(price - 1);
  open();
  LaboratoryTowerItem* flak = lab->item("flak");
  ASSERT_TRUE(flak);
  EXPECT_TRUE(visible(flak, "iconbuy"));
  EXPECT_FALSE(lab->upgradeTower("flak"));
  EXPECT_EQ(level("flak"), 0);
  EXPECT_EQ(gold(), price - 1);
  EXPECT_NE(scene->getTopLayer(), lab.ptr()) << "no unlock dialog";

  // With the gold it is bought outright for the listed price.
  gold(price + 10);
  open();
  EXPECT_TRUE(lab->upgradeTower("flak"));
  EXPECT_EQ(level("flak"), 1);
  EXPECT_EQ(gold(), 10);
  EXPECT_FALSE(visible(lab->item("flak"), "iconbuy"));

  // The campaign grants the tesla for nothing once its levels are passed.
  UserData::shared().level_complite(0);
  UserData::shared().level_complite(1);
  mlTowersInfo::shared().checkAvailabledTowers();
  EXPECT_EQ(level("tesla"), 1);
  EXPECT_EQ(gold(), 10);
}

TEST_F(LaboratoryPricesTest, NothingIsSoldPastTheTowersLastLevel) {
  UserData::shared().tower_upgradeLevel("gun", 2);
  gold(100000);
  open();
  auto card = TowerDescriptionLayer::create("gun", [] { return true; });
  ASSERT_TRUE(card);
  EXPECT_TRUE(visible(card, "window/menu/upgrade"));
  EXPECT_TRUE(lab->upgradeTower("gun"));
  EXPECT_EQ(level("gun"), 3);
  const int left = gold();
  EXPECT_EQ(left, 100000 - static_cast<int>(mlTowersInfo::shared().getCostLab("gun", 3)));
  EXPECT_FALSE(visible(lab->item("gun"), "iconupgrade"));

  card = TowerDescriptionLayer::create("gun", [] { return true; });
  ASSERT_TRUE(card);
  EXPECT_FALSE(visible(card, "window/menu/upgrade")) << "a fourth level would open nothing in battle";
  EXPECT_FALSE(lab->upgradeTower("gun"));
  EXPECT_EQ(level("gun"), 3);
  EXPECT_EQ(gold(), left);
}

}  // namespace
