// The slot machine on its shipped layout: the paytable by the reels' sections, a spin taking
// the stake and paying stake x multiplier, a stake beyond the gold refused.
#include "../screens/ScreensFixture.h"

#include "engine/PvrCcz.h"
#include "framework/ImageManager.h"
#include "framework/SmartScene.h"
#include "progress/ScoreCounter.h"
#include "screens/SlotMachineLayer.h"

namespace {
struct SlotTest : ScreensTest {
  IntrusivePtr<SmartScene> scene;
  void SetUp() override {
    ScreensTest::SetUp();
    uint32_t key[4];
    ASSERT_TRUE(textureKeyFromSetting(textureKeySetting(), key));
    for (int i = 0; i < 4; ++i) engine::setTextureKeyPart(i, key[i]);
    ImageManager::shared().load_plist("images/ui.plist", "ui");
  }
  void TearDown() override {
    scene.reset();
    ScreensTest::TearDown();
  }
  SlotMachineLayer* open() {
    scene = SmartScene::create(engine::Layer::create());
    director->runWithScene(scene.ptr());
    auto slots = SlotMachineLayer::create();
    if (!slots) return nullptr;
    scene->pushLayer(slots.ptr(), true);
    frames(2);
    return slots.ptr();
  }
};
}  // namespace

TEST_F(SlotTest, PaytableByTheReelsSections) {
  SlotMachineLayer* slots = open();
  ASSERT_TRUE(slots);
  const std::pair<std::vector<int>, int> cases[] = {
      {{0, 0, 0}, 20}, {{4, 4, 4}, 5}, {{0, 3, 0}, 3}, {{2, 5, 2}, 1}, {{1, 3, 5}, 0}};
  for (const auto& [sections, multiplier] : cases) EXPECT_EQ(slots->multiplierFor(sections), multiplier);

  ScoreCounter::shared().setMoney(currency::kGold, 100, true);
  slots->setStake(10);
  ASSERT_TRUE(slots->isReady());
  slots->setSections({0, 0, 0});  // as if the reels stopped on three sevens
  EXPECT_EQ(slots->getAward(), 200);
  EXPECT_EQ(ScoreCounter::shared().getMoney(currency::kGold), 300);
  EXPECT_EQ(afterRestart("scores_1"), "300");
}

TEST_F(SlotTest, ASpinTakesTheStakeAndStopsWithItsPrize) {
  SlotMachineLayer* slots = open();
  ASSERT_TRUE(slots);
  ScoreCounter::shared().setMoney(currency::kGold, 40, true);
  slots->setStake(50);
  EXPECT_FALSE(slots->isReady()) << "a stake beyond the gold was taken";
  slots->spin();
  EXPECT_EQ(ScoreCounter::shared().getMoney(currency::kGold), 40);

  slots->setStake(10);
  slots->spin();
  EXPECT_TRUE(slots->isSpinning());
  EXPECT_EQ(ScoreCounter::shared().getMoney(currency::kGold), 30);
  slots->disappearance();  // refused while the reels run
  // A "get" while they run pays nothing: the sections of the last spin (three sevens at the
  // start) would pay 20 times the running stake.
  slots->get_callback_by_description("get")(nullptr);
  EXPECT_EQ(ScoreCounter::shared().getMoney(currency::kGold), 30);
  for (int i = 0; i < 900 && slots->isSpinning(); ++i) frames(1);
  ASSERT_FALSE(slots->isSpinning());
  const int win = slots->multiplierFor(slots->sections()) * 10;
  EXPECT_EQ(ScoreCounter::shared().getMoney(currency::kGold), 30 + win);
  EXPECT_TRUE(slots->getParent());
}
