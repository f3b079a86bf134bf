// The tabbed shop on its shipped layout: opening by a "shop:" description, buying a bonus item
// for gold, videos paying their product (fuel never past the capacity), the pending gift, and
// the map's no-fuel dialog leading to the fuel tab.
#include "UiKitFixture.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/PvrCcz.h"
#include "framework/ImageManager.h"
#include "framework/SmartScene.h"
#include "progress/LevelParams.h"
#include "progress/ScoreByTime.h"
#include "progress/ScoreCounter.h"
#include "screens/DialogLayer.h"
#include "screens/MapLayer.h"
#include "screens/ShopLayer2.h"

namespace {

// Exercises the shop by three routes: a description turned into a callback, a layer created and
// pushed by the test, and the map's own dialog. What a purchase, video or gift did is read from
// the shared ScoreCounter and UserData, so tests set the balance first and compare afterwards.
// runEmptyScene has to come before any callback that pushes a layer, since it provides the running
// scene. afterRestart then checks that a change reached the saved data and not just memory.
struct ShopTest : UiKitTest {
  void runEmptyScene() {
    scene = SmartScene::create(engine::Layer::create());
    director->runWithScene(scene.ptr());
    frames(1);
  }
  // Finds the shop by its node name in the fixture's scene, and gives null when there is none, so
  // callers assert on the result.
  ShopLayer2* openShop() { return dynamic_cast<ShopLayer2*>(scene->getChildByName("shop")); }
};

}  // namespace

TEST_F(ShopTest, ShopDescriptionsOpenTheShopOrSwitchItsTab) {
  // A description that is not for this shop yields an empty callback, which tests as false. No
  // scene is needed to find that out.
  EXPECT_FALSE(ShopLayer2::dispatch_query("shop:1,index:1,tab:3"));
  EXPECT_FALSE(ShopLayer2::dispatch_query("video:gold"));
  runEmptyScene();
  auto open = ShopLayer2::dispatch_query("shop:2,index:1,tab:2");
  ASSERT_TRUE(open);
  open(nullptr);
  ShopLayer2* shop = openShop();
  ASSERT_TRUE(shop) << "shop not pushed";
  EXPECT_EQ(shop->currentTab(), 2);
  EXPECT_TRUE(shop->getChildByPath("tab2")->isVisible());
  EXPECT_FALSE(shop->getChildByPath("tab1")->isVisible());
  // The layer count is taken with the shop already open, so the next query has to reuse that shop
  // and change its tab.
  const size_t layers = scene->getLayerStack().size();
  ShopLayer2::dispatch_query("shop:2,index:1,tab:1")(nullptr);
  EXPECT_EQ(scene->getLayerStack().size(), layers) << "a second shop was pushed";
  EXPECT_EQ(shop->currentTab(), 1);
  EXPECT_TRUE(shop->getChildByPath("tab1")->isVisible());
  EXPECT_TRUE(scene->getChildByName("scorelayer")) << "no currency bar with the shop";
}

TEST_F(ShopTest, BonusItemsAreBoughtForGold) {
  engine::FileUtils::getInstance()->addSearchPath(KELVARO_SOURCE_DIR "/tests/fixtures/meta", true);
  runEmptyScene();
  auto shop = ShopLayer2::create(1, 1);
  ASSERT_TRUE(shop);
  scene->pushLayer(shop.ptr(), true);
  ScoreCounter::shared().setMoney(currency::kGold, 80, true);
  // The item is known by name to the shop and by number to UserData: medkit is 2, airstrike is 1.
  // The saved key carries the same number, as in bonusitem2.
  const int before = UserData::shared().bonusitem_count(2);
  shop->purchaseItem("medkit");  // costs exactly the balance
  // A price equal to the balance is still affordable: 80 - 80 leaves 0.
  EXPECT_EQ(ScoreCounter::shared().getMoney(currency::kGold), 0);
  EXPECT_EQ(shop->getBonusCount("medkit"), before + 1);
  EXPECT_EQ(afterRestart("bonusitem2"), toStr(before + 1));

  shop->purchaseItem("airstrike");  // 120 with no gold: nothing is taken, a dialog asks
  EXPECT_EQ(ScoreCounter::shared().getMoney(currency::kGold), 0);
  EXPECT_EQ(shop->getBonusCount("airstrike"), UserData::shared().bonusitem_count(1));
  EXPECT_TRUE(dynamic_cast<DialogLayer*>(scene->getTopLayer())) << "no gold dialog";
  shop->purchaseItem("nosuchitem");
  EXPECT_EQ(ScoreCounter::shared().getMoney(currency::kGold), 0);
}

TEST_F(ShopTest, VideosPayTheirProductAndFuelStopsAtTheCapacity) {
  auto& score = ScoreCounter::shared();
  const int capacity = ScoreByTime::shared().getMaxValue();
  // The fuel rows below are worked out for a capacity of 10, so another value stops the test here
  // instead of failing row by row.
  ASSERT_EQ(capacity, 10);
  const struct {
    int kind, balance, paid;
    bool success;
  } cases[] = {
      {currency::kFuel, 8, 2, true},  {currency::kFuel, 10, 0, true}, {currency::kGold, 0, 50, true},
      {currency::kTickets, 0, 1, true}, {currency::kGold, 0, 0, false},
  };
  // Each row sets its own balance, so the order does not matter. Fuel at 8 gains 2 and reaches 10,
  // fuel at 10 gains nothing, and a video that was not watched pays 0 whatever the product.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " balance " << c.balance);
    score.setMoney(c.kind, c.balance, true);
    ShopLayer2::videoResult(c.success, c.kind, nullptr);
    EXPECT_EQ(score.getMoney(c.kind), c.balance + c.paid);
  }
}

TEST_F(ShopTest, AVideoOfferWithoutAnyVideoSaysSo) {
  // Nothing registered: the null ads service has no video and answers "not watched" at once.
  runEmptyScene();
  ShopLayer2::dispatch_query("shop:2,index:1,tab:1")(nullptr);
  ShopLayer2* shop = openShop();
  ASSERT_TRUE(shop);
  std::vector<std::string> lines;
  // The sink holds a reference to the local lines, so the previous one must be put back before
  // this test returns; a later log line would otherwise write into a destroyed vector.
  auto previous = engine::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
  const int gold = ScoreCounter::shared().getMoney(currency::kGold);
  shop->get_callback_by_description("video:gold")(nullptr);
  engine::setLogSink(previous);
  EXPECT_EQ(ScoreCounter::shared().getMoney(currency::kGold), gold);
  // std::find compares whole lines, so the leading colon is part of the expected text.
  EXPECT_NE(std::find(lines.begin(), lines.end(), ": No ads available. Please try again later."), lines.end())
      << "the button did nothing the player could see";
}

TEST_F(ShopTest, ThePendingGiftPaysOnce) {
  runEmptyScene();
  // The gift is pending as long as its name is stored under "shopgift". Paying it clears that
  // entry, which the check after the restart confirms.
  UserData::shared().write_string("shopgift", "gift_ticket");
  ScoreCounter::shared().setMoney(currency::kTickets, 0, true);
  auto shop = ShopLayer2::create(1, 1);
  ASSERT_TRUE(shop);
  scene->pushLayer(shop.ptr(), true);
  shop->get_callback_by_description("gift:gift_ticket")(nullptr);
  EXPECT_EQ(ScoreCounter::shared().getMoney(currency::kTickets), 3);
  EXPECT_EQ(afterRestart("shopgift"), "");
  // Calls gift directly, past the button, with the entry already cleared: the balance must stay at
  // 3.
  shop->gift("gift_ticket");
  EXPECT_EQ(ScoreCounter::shared().getMoney(currency::kTickets), 3) << "the gift paid twice";
}

TEST_F(ShopTest, MapWithoutFuelAsksAndOpensTheFuelTab) {
  auto map = MapLayer::scene();
  ASSERT_TRUE(map);
  director->runWithScene(map.ptr());
  frames(2);
  auto* smart = dynamic_cast<SmartScene*>(map.ptr());
  auto* layer = dynamic_cast<MapLayer*>(smart->getMainLayer());
  ASSERT_TRUE(layer && layer->useDialog());
  // Fuel is emptied with the map already running, so the shortage has to be noticed when the level
  // is requested.
  ScoreCounter::shared().setMoney(currency::kFuel, 0, true);
  layer->cb_showChoose(nullptr, 0);
  layer->cb_game(nullptr, 1);
  frames(2);
  auto* dialog = dynamic_cast<DialogLayer*>(smart->getTopLayer());
  ASSERT_TRUE(dialog) << "no fuel dialog";
  dialog->get_callback_by_description("yes")(nullptr);
  frames(2);
  // "yes" must replace the dialog as top layer with the shop on tab 2, while the map stays the
  // running scene.
  auto* shop = dynamic_cast<ShopLayer2*>(smart->getTopLayer());
  ASSERT_TRUE(shop) << "yes did not open the shop";
  EXPECT_EQ(shop->currentTab(), 2);
  EXPECT_EQ(director->getRunningScene(), map.ptr()) << "a level started without fuel";
}
