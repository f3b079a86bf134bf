// Daily gifts on the shipped gift list: the streak by calendar day, paying and saving once,
// the map showing the streak window once a day, and the wheel's 24-hour spin.
#include <ctime>

#include "UiKitFixture.h"

#include "engine/PvrCcz.h"
#include "framework/ImageManager.h"
#include "framework/SmartScene.h"
#include "progress/ScoreCounter.h"
#include "screens/DailyReward.h"
#include "screens/MapLayer.h"
#include "screens/UserGifts.h"
#include "app/Config.h"

namespace {

// Writes a last-gift time and a streak straight into the saved data, then checks what the gift
// windows offer, pay and store. That saved pair is the shared state: the streak window works out
// the new streak from it when created and writes it back on closing. The wheel goes by the same
// saved time but counts elapsed hours, not calendar days. Callbacks are fetched by name and called
// directly, so a test can press twice or press a hidden button, and frames() lets the windows
// finish before results are read.
struct DailyTest : UiKitTest {
  static void lastGiftAt(time_t t, int streak) {
    UserData::shared().write<int>("GameOpenLastTime", static_cast<int>(t));
    UserData::shared().write<int>("GameOpenComboCount", streak);
  }
};

// Seconds in a day, for stepping stored times back from now.
const time_t kDay = 86400;

}  // namespace

TEST_F(DailyTest, StreakOfCalendarDaysChoosesTheGift) {
  const time_t now = std::time(nullptr);
  // Streaks count from zero and double as the index of the gift. A stored 2 from yesterday becomes
  // 3, the fourth gift; a stored 4 from two days ago falls back to 0. A stored 6 becomes 7, past
  // the last index of the seven gifts, so that row leaves the gift open.
  struct Case {
    const char* what;
    time_t last;
    int streak;
    int expectedStreak;
    int expectedGift;  // index in the list, -1: any
  } cases[] = {
      {"first gift ever", 0, 0, 0, 0},
      {"yesterday after day 1", now - kDay, 0, 1, 1},
      {"yesterday after day 3", now - kDay, 2, 3, 3},
      {"a day missed", now - 2 * kDay, 4, 0, 0},
      {"beyond the list", now - kDay, 6, 7, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    lastGiftAt(c.last, c.streak);
    auto window = DailyRewardInstant::create();
    ASSERT_TRUE(window);
    ASSERT_EQ(window->gifts().size(), 7u);
    EXPECT_EQ(window->streak(), c.expectedStreak);
    // The check for -1 must come first, as the cast to size_t would turn it into a huge index.
    if (c.expectedGift >= 0) EXPECT_EQ(window->gift(), window->gifts()[static_cast<size_t>(c.expectedGift)]);
    // Building the window must not leave this macro defined afterwards.
    EXPECT_FALSE(xmlLoader::macros::isExist("box1_active"));
    // Shown again before it was taken (the game closed meanwhile): the same day of the streak.
    auto again = DailyRewardInstant::create();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->streak(), c.expectedStreak);
    if (c.expectedGift >= 0) EXPECT_EQ(again->gift(), window->gift());
    // Two windows have been created by now and the stored streak must still be the old one. Were
    // it written on creation, the second window would count the same day twice.
    EXPECT_EQ(DailyReward::getComboCount(), c.streak) << "stored before the gift was taken";
    again->cb_close(nullptr);
    EXPECT_EQ(DailyReward::getComboCount(), c.expectedStreak);
    EXPECT_EQ(afterRestart("GameOpenComboCount"), toStr(c.expectedStreak));
  }
  // The same calendar day a year ago is not today.
  std::tm tm{};
  // Going back through local calendar fields keeps day and month and changes the year alone, so a
  // comparison that ignores the year would fail here.
  localtime_r(&now, &tm);
  tm.tm_year -= 1;
  lastGiftAt(std::mktime(&tm), 0);
  EXPECT_FALSE(DailyReward::isGiftedToday());
}

TEST_F(DailyTest, ClosingTheStreakWindowPaysOnceAndStampsTheDay) {
  auto scene = SmartScene::create(engine::Layer::create());
  director->runWithScene(scene.ptr());
  auto window = DailyRewardInstant::create();
  ASSERT_TRUE(window);
  scene->pushLayer(window.ptr(), true);
  // The pair holds the kind of gift and its amount.
  const auto gift = window->gift();
  ASSERT_EQ(gift.first, 0) << "the first day pays gold";
  const int before = ScoreCounter::shared().getMoney(currency::kGold);
  // Kept in a variable so that it can be called again after the first call has begun closing the
  // window.
  auto close = window->get_callback_by_description("close");
  ASSERT_TRUE(close);
  close(nullptr);
  close(nullptr);
  frames(30);
  EXPECT_EQ(ScoreCounter::shared().getMoney(currency::kGold), before + gift.second);
  EXPECT_EQ(afterRestart("scores_1"), toStr(before + gift.second));
  EXPECT_TRUE(DailyReward::isGiftedToday());
  EXPECT_EQ(scene->getLayerStack().size(), 1u) << "window still open";
}

TEST_F(DailyTest, MapShowsTheStreakGiftOncePerDay) {
  for (int i = 0; i < 2; ++i) UserData::shared().level_setScoresByIndex(i, 1);
  UserData::shared().level_setCountPassed(2);
  auto scene = MapLayer::scene();
  ASSERT_TRUE(scene);
  director->runWithScene(scene.ptr());
  frames(30);
  auto* smart = dynamic_cast<SmartScene*>(scene.ptr());
  // The map itself is the bottom layer, so two layers mean exactly one window above it.
  ASSERT_EQ(smart->getLayerStack().size(), 2u);
  auto* daily = dynamic_cast<DailyRewardInstant*>(smart->getTopLayer());
  ASSERT_TRUE(daily) << "no daily window over the map";
  daily->cb_close(nullptr);
  frames(30);
  // Back on the map later the same day: no second window.
  IntrusivePtr<engine::Scene> other(engine::Scene::create());
  // Covering the map with another scene and popping it makes the map enter again, which is when a
  // second window could appear.
  director->pushScene(other.ptr());
  frames(2);
  director->popScene();
  frames(30);
  EXPECT_EQ(smart->getLayerStack().size(), 1u);
}

TEST_F(DailyTest, WheelSpinsOnceEvery24Hours) {
  const time_t now = std::time(nullptr);
  // One hour ago is too recent for the wheel even when midnight lies in between, because it does
  // not go by the date.
  lastGiftAt(now - 3600, 0);
  auto scene = SmartScene::create(engine::Layer::create());
  director->runWithScene(scene.ptr());
  auto wheel = DailyRewardRoulette::create();
  ASSERT_TRUE(wheel);
  scene->pushLayer(wheel.ptr(), true);
  frames(40);
  ASSERT_TRUE(wheel->spinButton());
  EXPECT_FALSE(wheel->spinButton()->isVisible()) << "spin offered within 24 hours";
  const int tickets = ScoreCounter::shared().getMoney(currency::kTickets);
  const int gold = ScoreCounter::shared().getMoney(currency::kGold);
  const int fuel = ScoreCounter::shared().getMoney(currency::kFuel);
  // The hidden button is bypassed here: the callback itself has to refuse a spin that is not due.
  // The 400 frames match the whole wait for a real spin below, so a late payment would show too.
  wheel->get_callback_by_description("spin")(nullptr);
  frames(400);
  EXPECT_EQ(DailyReward::getLastGiftTime(), now - 3600) << "spun although not due";

  // 90000 seconds are 25 hours. The wheel stays open, so it has to notice the changed time by
  // itself and bring the button back.
  lastGiftAt(now - 90000, 0);
  frames(40);
  EXPECT_TRUE(wheel->spinButton()->isVisible());
  const auto gift = wheel->gift();
  // The prize is settled before the spin, and its index fixes the angle: seven equal sectors, so
  // index 2 gives 2 * 360 / 7, about 102.9 degrees.
  EXPECT_FLOAT_EQ(wheel->angle(), static_cast<float>(wheel->giftIndex()) * 360.f / 7.f);
  wheel->get_callback_by_description("spin")(nullptr);
  frames(200);
  // Comparing the sum of the three currencies catches an early payment whichever kind the prize
  // is.
  EXPECT_EQ(ScoreCounter::shared().getMoney(currency::kGold) + ScoreCounter::shared().getMoney(currency::kFuel) +
                ScoreCounter::shared().getMoney(currency::kTickets),
            gold + fuel + tickets) << "paid before the wheel stopped";
  frames(200);
  // Kind 0 is gold, 1 is fuel and the rest are tickets; the difference is taken in that currency.
  const int paid = gift.first == 0   ? ScoreCounter::shared().getMoney(currency::kGold) - gold
                   : gift.first == 1 ? ScoreCounter::shared().getMoney(currency::kFuel) - fuel
                                     : ScoreCounter::shared().getMoney(currency::kTickets) - tickets;
  EXPECT_EQ(paid, gift.second);
  EXPECT_TRUE(DailyReward::isGiftedToday());
  frames(40);
  EXPECT_FALSE(wheel->spinButton()->isVisible());
}

// The level's gift window: the saved counter walks the award sequence, one award per opening;
// switched off, or with the sequence used up, the window does not open.
TEST_F(DailyTest, LevelGiftsComeInSequenceOnePerOpening) {
  Config::set("useUsersGift", "no");
  EXPECT_FALSE(UserGifts::create()) << "switched off";
  Config::set("useUsersGift", "yes");
  const int mine = UserData::shared().bonusitem_count(1), glue = UserData::shared().bonusitem_count(2);
  // Running totals, not single awards: two of item 1, then one of item 2, then three more of item
  // 1, which makes five.
  const std::pair<int, int> expected[] = {{mine + 2, glue}, {mine + 2, glue + 1}, {mine + 5, glue + 1}};
  for (const auto& [m, g] : expected) {
    auto gift = UserGifts::create();
    ASSERT_TRUE(gift);
    gift->get_callback_by_description("get_gift")(nullptr);
    gift->get_callback_by_description("get_gift")(nullptr);  // one award per opening
    EXPECT_EQ(UserData::shared().bonusitem_count(1), m);
    EXPECT_EQ(UserData::shared().bonusitem_count(2), g);
  }
  // One step per window: the repeated presses did not advance the counter, or it would be past 3.
  EXPECT_EQ(afterRestart("gift_counter"), "3");
  EXPECT_FALSE(UserGifts::create()) << "the sequence is over";
  // Setting the counter back to 0 restarts the sequence, so the window can be created again.
  UserData::shared().write<int>("gift_counter", 0);
  auto again = UserGifts::create();
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->get_callback_by_description("close")) << "only get_gift answers";
}
