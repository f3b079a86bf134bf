// The prize wheel on its shipped layout: 5 tickets a spin, a prize chosen by weight and paid
// once on "get", and the activator opening the wheel on the map once 5 tickets are held.
#include <cstdlib>

#include "UiKitFixture.h"

#include "engine/Audio.h"
#include "engine/PvrCcz.h"
#include "framework/ImageManager.h"
#include "framework/SmartScene.h"
#include "progress/ScoreCounter.h"
#include "screens/MapLayer.h"
#include "screens/RouleteLayer.h"

namespace {
// Plays the wheel through its public calls and checks the outcome in the shared ScoreCounter,
// which keeps its balances apart from any layer, so a test sets the tickets it needs just before
// the step that reads them. Tests that spin or draw get their wheel from openWheel, on an
// otherwise empty scene, and then step time with frames(). The map test skips that helper, because
// there the map itself has to push the wheel. The tick test also reads the audio engine, whose
// list of effects is shared too and is therefore compared with a count taken earlier.
struct RouleteTest : UiKitTest {
  RouleteLayer* openWheel() {
    scene = SmartScene::create(engine::Layer::create());
    director->runWithScene(scene.ptr());
    auto wheel = RouleteLayer::create();
    if (!wheel) return nullptr;
    scene->pushLayer(wheel.ptr(), true);
    frames(2);
    return wheel.ptr();
  }
};
}  // namespace

TEST_F(RouleteTest, ASpinCostsFiveTicketsAndPaysThePrizeOnce) {
  auto& score = ScoreCounter::shared();
  score.setMoney(currency::kTickets, 4, true);
  RouleteLayer* wheel = openWheel();
  ASSERT_TRUE(wheel);
  ASSERT_EQ(wheel->awards().size(), 8u);
  // Goes through the button's callback, with four tickets, one short of the price. The refusal has
  // to leave both the balance and the spinning flag alone and put a notice on top of the wheel.
  wheel->get_callback_by_description("spin")(nullptr);
  EXPECT_EQ(score.getMoney(currency::kTickets), 4) << "spent without enough tickets";
  EXPECT_FALSE(wheel->isSpinning());
  EXPECT_NE(scene->getTopLayer(), wheel) << "no notice about the tickets";
  wheel->get_callback_by_description("not_enought_ok")(nullptr);
  frames(30);
  EXPECT_EQ(scene->getTopLayer(), wheel);

  score.setMoney(currency::kTickets, 5, true);
  wheel->spin();
  EXPECT_EQ(score.getMoney(currency::kTickets), 0);
  EXPECT_TRUE(wheel->isSpinning());
  wheel->disappearance();  // refused while spinning
  frames(2);
  EXPECT_TRUE(wheel->getParent());
  frames(300);
  EXPECT_FALSE(wheel->isSpinning());
  ASSERT_NE(scene->getTopLayer(), wheel) << "no prize window";
  const int k = wheel->winningIndex();
  ASSERT_GE(k, 0);
  auto* award = dynamic_cast<AwardScore*>(wheel->awards()[static_cast<size_t>(k)].ptr());
  ASSERT_TRUE(award);
  // The balance is read after the spin has taken its tickets. Should the prize itself be tickets,
  // it is then compared with the 0 left over and not with the 5 held before.
  const int kind = award->getKind(), count = award->getCount(), before = score.getMoney(kind);
  wheel->getAward();
  // The second call must add nothing: with a prize of 10, the balance has to end at before + 10,
  // not before + 20.
  wheel->getAward();
  EXPECT_EQ(score.getMoney(kind), before + count);
  EXPECT_EQ(afterRestart("scores_" + toStr(kind)), toStr(before + count));
  EXPECT_EQ(wheel->weights()[static_cast<size_t>(k)], 0) << "a won sector can win again";
}

TEST_F(RouleteTest, PrizesComeInProportionToTheirWeights) {
  RouleteLayer* wheel = openWheel();
  ASSERT_TRUE(wheel);
  std::vector<int> hits(wheel->weights().size());
  // A fixed seed makes draws based on std::rand repeat from run to run.
  std::srand(7);
  const int draws = 20000;
  for (int i = 0; i < draws; ++i) ++hits[static_cast<size_t>(wheel->generateAward())];
  int total = 0;
  for (int w : wheel->weights()) total += w;
  // Shares are compared, not counts. With 20000 draws the standard deviation of a share is at most
  // sqrt(0.25 / 20000), about 0.0035, so 0.015 leaves more than four deviations of room. The
  // weights are read after the draws, so drawing alone must not change them.
  for (size_t j = 0; j < hits.size(); ++j)
    EXPECT_NEAR(hits[j] / static_cast<double>(draws), wheel->weights()[j] / static_cast<double>(total), 0.015) << j;
}

TEST_F(RouleteTest, FiveTicketsOpenTheWheelOnTheMap) {
  for (int tickets : {4, 5}) {
    SCOPED_TRACE(tickets);
    ScoreCounter::shared().setMoney(currency::kTickets, tickets, true);
    auto map = MapLayer::scene();
    ASSERT_TRUE(map);
    director->runWithScene(map.ptr());
    frames(5);
    auto* smart = dynamic_cast<SmartScene*>(map.ptr());
    auto* wheel = dynamic_cast<RouleteLayer*>(smart->getTopLayer());
    // Both sides of the threshold: with 4 tickets the top layer must not be a wheel, with 5 it
    // must be.
    EXPECT_EQ(wheel != nullptr, tickets == 5);
    if (!wheel) continue;
    wheel->disappearance();  // closed without a spin: the map does not open it again
    frames(30);
    EXPECT_EQ(smart->getLayerStack().size(), 1u);
  }
}

TEST_F(RouleteTest, ASpinTicksSlowlyAtBothEndsAndQuicklyInTheMiddle) {
  // A 4 s spin: floor(4 * 4 - 2) = 14 ticks around the middle tick 7.
  const std::vector<float> pauses = RouleteLayer::tickPauses(4);
  ASSERT_EQ(pauses.size(), 14u);
  // The mean pause is 4 / 14 s, scaled by 1.4 * (distance from tick 7 / 7)^3 + 0.5. Tick 0 gives
  // 1.9 (about 0.54 s), tick 7 gives 0.5 (about 0.14 s), and tick 13, six away, gives 1.4 * 216 /
  // 343 + 0.5, or about 0.39 s.
  EXPECT_NEAR(pauses[0], 4.f / 14 * 1.9f, 1e-5);
  EXPECT_NEAR(pauses[7], 4.f / 14 * 0.5f, 1e-5);
  EXPECT_NEAR(pauses[13], 4.f / 14 * (1.4f * 216.f / 343.f + 0.5f), 1e-5);
  EXPECT_GT(pauses[3], pauses[6]);
  EXPECT_LT(pauses[8], pauses[11]);
  // Too short for a tick: 4 * 0.7 - 2 = 0.8 rounds down to 0, and the other two go negative. At
  // 0.8 s the result is 1.2, hence one tick.
  for (float d : {0.f, 0.7f, -1.f}) EXPECT_TRUE(RouleteLayer::tickPauses(d).empty()) << d;
  EXPECT_EQ(RouleteLayer::tickPauses(0.8f).size(), 1u);

  // The shipped spin (4 s) plays its ticks through the audio engine while the wheel turns.
  auto ticks = [] {
    int n = 0;
    for (const auto& [id, effect] : engine::Audio::getInstance()->getEffects())
      n += effect.path.find("/tick.") != std::string::npos;
    return n;
  };
  const int before = ticks();
  ScoreCounter::shared().setMoney(currency::kTickets, 5, true);
  RouleteLayer* wheel = openWheel();
  ASSERT_TRUE(wheel);
  wheel->spin();
  frames(60);
  const int early = ticks() - before;
  EXPECT_GE(early, 1);
  // Fewer than all 14 this early shows that the ticks are spread over the spin and not started
  // together.
  EXPECT_LT(early, 14);
  frames(300);
  EXPECT_EQ(ticks() - before, 14);
}
