// The laboratory's first form (labversion below 2) and the tower card, on the shipped layouts
// with a small tower catalogue: upgrade asks for confirmation and then costs the listed gold,
// cancel changes nothing, short gold makes way for the shop, the choose-towers mode switches
// playable towers, and the card shows the next level's gains and price.
#include "MapFixture.h"

#include "app/Config.h"
#include "engine/Sprite.h"
#include "screens/Laboratory.h"
#include "screens/Laboratory2.h"
#include "screens/ShopLayer2.h"
#include "screens/TowerDescriptionLayer.h"
#include "units/mlTowersInfo.h"

namespace {
// Runs the laboratory's first form against the small catalogue in the fixtures directory. The
// literal prices in these tests, such as 300 for the gun's third level, come from that catalogue
// and have to change with it.
struct LabFormsTest : MapScreenTest {
  void SetUp() override {
    MapScreenTest::SetUp();
    // The fixtures directory has to be searched ahead of the shipped data, and the catalogue is
    // loaded after it is added, because the shared mlTowersInfo keeps what it read before.
    engine::FileUtils::getInstance()->addSearchPath(KELVARO_SOURCE_DIR "/tests/fixtures/meta", true);
    mlTowersInfo::shared().load();
    Config::set("labversion", "1");
  }
  // The reload follows the base teardown because the fixtures directory must be out of the search
  // path by then. mlTowersInfo outlives the test, so without this step later tests would see the
  // small catalogue.
  void TearDown() override {
    MapScreenTest::TearDown();
    mlTowersInfo::shared().load();  // the shipped catalogue again
  }
  // The tests store the tower levels before this call, so the cards are built from them. The
  // result is null if the other form of the laboratory came up.
  Laboratory* openLab() {
    openMap();
    press("menu/laboratory");
    return window<Laboratory>();
  }
  // A missing node counts as not visible, so EXPECT_FALSE also passes on a mistyped path. Just the
  // node at the end of the path is asked, not its parents.
  static bool visible(engine::Node* root, const std::string& path) {
    engine::Node* n = getNodeByPath(root, path);
    return n && n->isVisible();
  }
};
}  // namespace

TEST_F(LabFormsTest, UpgradeAsksForConfirmationThenCostsTheListedGold) {
  // With two arguments tower_upgradeLevel stores the level, with one it reads it.
  UserData::shared().tower_upgradeLevel("gun", 2);
  Laboratory* lab = openLab();
  ASSERT_TRUE(lab) << "labversion 1 opens the first form";
  // 350 covers the 300 for level 3 and leaves 50, too little for the 400 that level 4 costs.
  ScoreCounter::shared().setMoney(currency::kGold, 350, true);
  ASSERT_EQ(lab->getItemsCount(), 2u);
  EXPECT_EQ(lab->getItem(0)->getName(), "gun") << "catalogue order";
  mlMenuItem* gun = lab->item("gun");
  const std::string main = "conteiner/main/";
  // The indicators follow the level reached: at level 2 the second is lit and the third is not.
  EXPECT_TRUE(visible(gun, main + "indicator/2"));
  EXPECT_FALSE(visible(gun, main + "indicator/3"));
  EXPECT_EQ(textOf(getNodeByPath(gun, main + "menu/upgrade/normal/cost")), "300");

  // The first press just swaps the card's menu for the confirmation; gold is taken by confirm.
  lab->cb_upgrade(nullptr, "gun");
  EXPECT_TRUE(visible(gun, main + "menu_confirm"));
  EXPECT_FALSE(visible(gun, main + "menu"));
  lab->cb_cancel(nullptr, "gun");
  EXPECT_FALSE(visible(gun, main + "menu_confirm"));
  EXPECT_EQ(ScoreCounter::shared().getMoney(currency::kGold), 350) << "cancel took gold";

  // Asks again after the cancel, which shows that a cancelled upgrade can be taken up once more.
  lab->cb_upgrade(nullptr, "gun");
  // Confirms through the button in the layout, so the link between the button and its callback is
  // tested too.
  auto* confirm = dynamic_cast<mlMenuItem*>(getNodeByPath(gun, main + "menu_confirm/confirm"));
  ASSERT_TRUE(confirm && confirm->getCallback());
  confirm->getCallback()(confirm);
  EXPECT_EQ(ScoreCounter::shared().getMoney(currency::kGold), 50);
  EXPECT_EQ(UserData::shared().tower_upgradeLevel("gun"), 3);
  EXPECT_TRUE(visible(gun, main + "indicator/3")) << "card not refreshed";
  EXPECT_FALSE(visible(gun, main + "menu_confirm"));
  EXPECT_EQ(textOf(getNodeByPath(gun, main + "menu/upgrade/normal/cost")), "400");
  EXPECT_EQ(afterRestart("tower_upgrade_levelgun"), "3");
  EXPECT_EQ(afterRestart("scores_1"), "50");
}

TEST_F(LabFormsTest, ShortGoldClosesTheLaboratoryForTheShop) {
  UserData::shared().tower_upgradeLevel("gun", 2);
  Laboratory* lab = openLab();
  ASSERT_TRUE(lab);
  ScoreCounter::shared().setMoney(currency::kGold, 250, true);
  lab->cb_upgrade(nullptr, "gun");
  // The step to level 3 costs 300, so 250 gold must be refused even after a confirmation, with
  // level and balance left as they were.
  lab->cb_confirm(nullptr, "gun");
  frames(2);
  EXPECT_EQ(UserData::shared().tower_upgradeLevel("gun"), 2);
  EXPECT_EQ(ScoreCounter::shared().getMoney(currency::kGold), 250);
  auto* shop = window<ShopLayer2>();
  ASSERT_TRUE(shop) << "the shop was not opened";
  EXPECT_EQ(shop->currentTab(), 1);
  for (auto& layer : smart()->getLayerStack()) EXPECT_FALSE(dynamic_cast<Laboratory*>(layer.ptr()));
}

TEST_F(LabFormsTest, ChooseTowersModeSwitchesPlayableTowers) {
  UserData::shared().tower_upgradeLevel("gun", 1);
  // At level 0 the cannon is not available, in contrast to the gun at level 1; the refusal checked
  // further down depends on this.
  UserData::shared().tower_upgradeLevel("cannon", 0);
  Laboratory* lab = openLab();
  ASSERT_TRUE(lab);
  lab->get_callback_by_description("mode_select")(nullptr);
  mlMenuItem* gun = lab->item("gun");
  const std::string playable = "conteiner/main/menu_playable/";
  EXPECT_TRUE(visible(gun, "conteiner/main/menu_playable"));
  EXPECT_FALSE(visible(gun, "conteiner/main/menu"));
  ASSERT_TRUE(visible(gun, playable + "turn_on"));
  // Counts the playable towers of the whole catalogue. The cannon is included although its level
  // is 0, hence 2/2 here and 1/2 once the gun is out.
  EXPECT_EQ(textOf(lab->getChildByPath("menu_select/playable_count_text")), "2/2");

  // The name turn_on tells the state and not the action: the button shows while the gun is
  // playable, and pressing it takes the gun out and brings up turn_off.
  auto* on = dynamic_cast<mlMenuItem*>(getNodeByPath(gun, playable + "turn_on"));
  on->getCallback()(on);  // take the gun out of battle
  EXPECT_FALSE(mlTowersInfo::shared().get_playable("gun", true));
  EXPECT_TRUE(visible(gun, playable + "turn_off"));
  EXPECT_EQ(textOf(lab->getChildByPath("menu_select/playable_count_text")), "1/2");
  EXPECT_EQ(afterRestart("tower_playable_gun"), "no");

  // A tower the laboratory has not made available cannot be taken in.
  lab->cb_playable(nullptr, "cannon", false);
  // The call above takes the cannon out first, for it counted as playable until then and the check
  // would prove nothing. Bringing it back must fail at level 0.
  lab->cb_playable(nullptr, "cannon", true);
  EXPECT_FALSE(mlTowersInfo::shared().get_playable("cannon", true));
  lab->get_callback_by_description("mode_main")(nullptr);
  EXPECT_TRUE(visible(gun, "conteiner/main/menu"));
}

TEST_F(LabFormsTest, TowerCardShowsTheNextLevelAndBuysIt) {
  // At level 2 the card offers the next level for 300. Level 5 is the last: the upgrade button is
  // hidden, yet its price text is still filled in, with 500.
  const struct {
    int level;
    std::string next, price;
    bool upgrade;
  } cases[] = {{2, "3", "300", true}, {5, "5", "500", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    UserData::shared().tower_upgradeLevel("gun", c.level);
    int calls = 0;
    // The callback stands in for the purchase, succeeds on its first call and counts its calls. It
    // holds a reference to calls, which is therefore declared before the card and outlives it.
    auto card = TowerDescriptionLayer::create("gun", [&calls] { return ++calls == 1; });
    ASSERT_TRUE(card) << "lab_usepopup is on in the shipped configuration";
    EXPECT_EQ(textOf(card->getChildByPath("window/menu/upgrade/normal/cost")), c.price);
    EXPECT_EQ(visible(card.ptr(), "window/menu/upgrade"), c.upgrade);
    // Macros are shared by all layouts, so a value set while building the card must be removed
    // again or it could leak into the next layout loaded.
    EXPECT_FALSE(xmlLoader::macros::isExist("tower_levelnext"));
    card->cb_upgrade(nullptr);
    EXPECT_EQ(calls, 1);
  }
  Config::set("lab_usepopup", "no");
  EXPECT_FALSE(TowerDescriptionLayer::create("gun", [] { return true; }));
}
