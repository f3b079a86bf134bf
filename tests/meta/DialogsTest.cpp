// The small windows of the map: rating pays once and never asks again, every third victory
// asks; the shop dialog answered no only closes, yes opens the shop on its tab.
#include "UiKitFixture.h"

#include "engine/PvrCcz.h"
#include "framework/ImageManager.h"
#include "framework/SmartScene.h"
#include "progress/ScoreCounter.h"
#include "screens/DialogLayer.h"
#include "screens/MapLayer.h"
#include "screens/RateMeLayer.h"
#include "screens/ShopLayer2.h"

namespace {
// Presses the windows' named callbacks on a running scene and reads the result from the layer
// stack, the gold and the saved data. A stack of one layer means that just the base layer is left
// and the window has gone. For the map, the saved counters are written before the scene is built,
// so that it finds them when it opens.
struct DialogsTest : UiKitTest {};
}  // namespace

TEST_F(DialogsTest, RatingPaysOnceAndTheWindowNeverReturns) {
  auto scene = SmartScene::create(engine::Layer::create());
  director->runWithScene(scene.ptr());
  auto rate = RateMeLayer::create();
  ASSERT_TRUE(rate);
  scene->pushLayer(rate.ptr(), true);
  const int gold = ScoreCounter::shared().getMoney(currency::kGold);
  auto press = rate->get_callback_by_description("rateme");
  ASSERT_TRUE(press);
  // The second press comes before any frame has run, while the window may still be closing; the
  // reward of 200 must be paid just once.
  press(nullptr);
  press(nullptr);
  frames(30);
  EXPECT_EQ(ScoreCounter::shared().getMoney(currency::kGold), gold + 200);
  EXPECT_EQ(afterRestart("award_for_rate"), "yes");
  // Once the award is saved, create() returns null, so callers have to check its result.
  EXPECT_FALSE(RateMeLayer::create());
  EXPECT_EQ(scene->getLayerStack().size(), 1u);
}

TEST_F(DialogsTest, EveryThirdVictoryAsksForARating) {
  // Two wins are the counterexample: the map must stay quiet at 2 and ask at 3.
  for (int wins : {2, 3}) {
    SCOPED_TRACE(wins);
    UserData::shared().level_setCountPassed(1);
    UserData::shared().write<int>("gamewincounter", wins);
    UserData::shared().write<int>("lastgameresult", 2);
    UserData::shared().write<int>("GameOpenLastTime", static_cast<int>(std::time(nullptr)));  // no daily gift now
    auto map = MapLayer::scene();
    ASSERT_TRUE(map);
    director->runWithScene(map.ptr());
    frames(40);
    auto* smart = dynamic_cast<SmartScene*>(map.ptr());
    // The whole stack is searched, so the window is found even if another one lies over it.
    const bool asked = std::any_of(smart->getLayerStack().begin(), smart->getLayerStack().end(),
                                   [](const auto& l) { return dynamic_cast<RateMeLayer*>(l.ptr()) != nullptr; });
    EXPECT_EQ(asked, wins == 3);
  }
}

TEST_F(DialogsTest, ShopDialogNoClosesYesOpensTheShop) {
  auto scene = SmartScene::create(engine::Layer::create());
  director->runWithScene(scene.ptr());
  // No scene is passed in, so one must already be running for the dialog to appear on. The last
  // argument is the shop tab that a yes opens, checked below as tab 2.
  auto no = DialogLayer::showForShop("ini/dialogs/nofuel.xml", 1, 2);
  ASSERT_TRUE(no);
  no->get_callback_by_description("no")(nullptr);
  frames(30);
  EXPECT_EQ(scene->getLayerStack().size(), 1u);
  auto yes = DialogLayer::showForShop("ini/dialogs/nofuel.xml", 1, 2);
  yes->get_callback_by_description("yes")(nullptr);
  frames(2);
  auto* shop = dynamic_cast<ShopLayer2*>(scene->getTopLayer());
  ASSERT_TRUE(shop);
  EXPECT_EQ(shop->currentTab(), 2);
  // Base layer plus shop make two; a dialog left open would make three.
  EXPECT_EQ(scene->getLayerStack().size(), 2u) << "the dialog stayed";
}
