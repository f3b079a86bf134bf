/*
 * Checks how balances are changed, announced, saved and restored, and how fuel regrows from a
 * countdown while the game runs or is closed. The counter and the timer are process-wide objects,
 * so the fixture zeroes the balances before each test and replaces the clock with a variable. Most
 * fuel tests first set up a known state stamped at that time, then move the clock or tick the
 * timer, and read the result from the balances and the saved data.
 */
#include <gtest/gtest.h>

#include "progress/ScoreByTime.h"
#include "progress/ScoreCounter.h"
#include "progress/UserData.h"
#include "tests/progress/ProgressTestEnv.h"
#include "tests/progress/TestDir.h"

namespace {

// With tm_isdst at -1, mktime() works out daylight saving for the date itself. The tm fields count
// years from 1900 and months from 0, so June 2026 is stored as 126 and 5.
std::time_t localTime(int year, int month, int day, int h, int m, int s) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = h;
  tm.tm_min = m;
  tm.tm_sec = s;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

struct ScoreTest : ::testing::Test {
  TestDir dir;
  std::time_t now = localTime(2026, 6, 10, 12, 0, 0);
  ScoreCounter& score = Singlton<ScoreCounter>::shared();

  void SetUp() override {
    UD::open(dir.path);
    // No regrowing fuel while the balances are zeroed (the timer reaching 0 would grant one).
    pugi::xml_document none;
    Singlton<ScoreByTime>::shared().load(none.document_element());
    for (int kind = 0; kind <= currency::kTickets; ++kind) score.setMoney(kind, 0, false);
    // The clock reads the fixture's variable on every call, so a test moves time by assigning to
    // now. It captures this, which is why TearDown() has to take it out before the fixture is
    // destroyed.
    ScoreByTime::setClock([this] { return now; });
  }
  void TearDown() override { ScoreByTime::setClock(nullptr); }

  // The fuel timer with delay and capacity, fuel and timer as given, stamped at "now".
  ScoreByTime& fuel(int delay, int capacity, int fuelNow, int timer) {
    auto& sbt = Singlton<ScoreByTime>::shared();
    pugi::xml_document doc;
    std::string text = "<fuel><max value=\"" + std::to_string(capacity) + "\"/><delay value=\"" +
                       std::to_string(delay) + "\"/></fuel>";
    doc.load_string(text.c_str());
    sbt.load(doc.document_element());
    score.setMoney(currency::kFuel, fuelNow, true);
    score.setMoney(currency::kFuelTimer, timer, true);
    sbt.savetime();
    return sbt;
  }
};

}  // namespace

TEST_F(ScoreTest, ChangesNotifyTheKindAndSaveOnlyWhenAsked) {
  // The observer with id 7 is added before the one with id 3, yet 3 is expected first: calls
  // follow the ids, not the order of adding. The observer of kind 1 must stay silent when kind 2
  // changes.
  std::vector<std::pair<int, int>> calls;
  score.observer(2).add(7, [&](int v) { calls.push_back({7, v}); });
  score.observer(2).add(3, [&](int v) { calls.push_back({3, v}); });
  score.observer(1).add(1, [&](int v) { calls.push_back({1, v}); });
  score.setMoney(2, 20, false);
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{3, 20}, {7, 20}}));
  EXPECT_EQ(Singlton<UserData>::shared().get_string("scores_2", "unset"), "unset");

  score.addMoney(1, 50, true);
  score.subMoney(1, 20, true, "laboratory:cannon");
  EXPECT_EQ(score.getMoney(1), 30);
  EXPECT_EQ(Singlton<UserData>::shared().get_string("scores_1"), "30");
  // The counter outlives this test while the callbacks refer to its local list, so they have to be
  // removed before it returns.
  score.observer(2).remove(7);
  score.observer(2).remove(3);
  score.observer(1).remove(1);
}

TEST_F(ScoreTest, RestoresOnlyPositiveSavedBalances) {
  auto& ud = Singlton<UserData>::shared();
  ud.write_string("scores_1", "250");
  ud.write_string("scores_3", "-4");
  ud.write_string("scores_6", "0");
  ud.write_string("scores_5", "junk");
  // SetUp() left these balances at zero, so 250 can only come from the saved text. Negative and
  // unreadable texts leave the balance at 0.
  score.onCreate();
  EXPECT_EQ(score.getMoney(1), 250);
  EXPECT_EQ(score.getMoney(3), 0);
  EXPECT_EQ(score.getMoney(5), 0);
  EXPECT_EQ(score.getMoney(6), 0);
}

TEST_F(ScoreTest, FuelCatchesUpTheTimeTheGameWasClosed) {
  struct Case {
    const char* what;
    int fuelBefore, timerBefore, closedSeconds;
    int fuelAfter, timerAfter;
  };
  // In the first case the timer's 5 s bring one unit and leave 195 s. Those hold three full delays
  // of 60 s and 15 s more, so fuel goes from 4 to 8 and the timer stands at 60 - 15 = 45. The
  // timer moves the same way when fuel is capped or already above the capacity.
  for (const auto& c : std::vector<Case>{
           {"four units regrow in 200 s", 4, 5, 200, 8, 45},
           {"capped at the capacity", 9, 5, 200, 10, 45},
           {"fuel above capacity is kept", 12, 5, 200, 12, 45},
           {"exactly at zero grants one", 4, 30, 30, 5, 60},
           {"clock turned back", 4, 30, -500, 4, 30},
           {"short break", 4, 30, 10, 4, 20},
       }) {
    SCOPED_TRACE(c.what);
    now = localTime(2026, 6, 10, 12, 0, 0);
    auto& sbt = fuel(60, 10, c.fuelBefore, c.timerBefore);
    now += c.closedSeconds;
    sbt.checktime();
    EXPECT_EQ(score.getMoney(currency::kFuel), c.fuelAfter);
    EXPECT_EQ(score.getMoney(currency::kFuelTimer), c.timerAfter);
    EXPECT_EQ(Singlton<UserData>::shared().get<int>("scores_4"), c.timerAfter);  // saved as it stands
    EXPECT_EQ(Singlton<UserData>::shared().get<int>("scores_3"), c.fuelAfter);
  }
}

TEST_F(ScoreTest, StampIsWithinTheCalendarYear) {
  now = localTime(2026, 12, 31, 23, 59, 0);
  auto& sbt = fuel(60, 10, 4, 30);
  // Eleven minutes would be enough to fill the tank, but time that spans New Year is not credited,
  // so fuel and timer stay as they were.
  now = localTime(2027, 1, 1, 0, 10, 0);
  sbt.checktime();
  EXPECT_EQ(score.getMoney(currency::kFuel), 4);
  EXPECT_EQ(score.getMoney(currency::kFuelTimer), 30);
}

TEST_F(ScoreTest, ImpossibleTimerRestartsAndGrantsOne) {
  fuel(60, 10, 4, 30);
  // 20000 is far beyond the 60 s delay. The correction happens inside setMoney() itself, with no
  // tick or checktime() in between.
  score.setMoney(currency::kFuelTimer, 20000, true);
  EXPECT_EQ(score.getMoney(currency::kFuelTimer), 60);
  EXPECT_EQ(score.getMoney(currency::kFuel), 5);
}

TEST_F(ScoreTest, FullFuelHoldsTheTimerAtTheFullDelay) {
  auto& sbt = fuel(60, 10, 10, 45);
  // At capacity a tick does not count 45 down to 44 but puts the timer back to 60, so the next
  // unit takes a full delay once fuel is spent.
  sbt.update(1.f);
  EXPECT_EQ(score.getMoney(currency::kFuelTimer), 60);
  EXPECT_EQ(score.getMoney(currency::kFuel), 10);
}

TEST_F(ScoreTest, TickCountsDownAndPlayTimeIsSaved) {
  auto& sbt = fuel(60, 10, 3, 50);
  // The play time belongs to the shared timer and carries over from earlier tests, so the checks
  // compare against its value at the start.
  const int timeBefore = sbt.getTotalGameTime();
  for (int i = 0; i < 5; ++i) sbt.update(1.f);
  // The first second may be spent filling the fraction.
  EXPECT_GE(score.getMoney(currency::kFuelTimer), 45);
  EXPECT_LE(score.getMoney(currency::kFuelTimer), 46);
  EXPECT_EQ(sbt.getTotalGameTime(), timeBefore + 5);
  sbt.savetime();
  EXPECT_EQ(Singlton<UserData>::shared().get<int>("gametime"), timeBefore + 5);
}

TEST_F(ScoreTest, TheEngineTicksTheFuelTimerEverySecond) {
  auto& sbt = fuel(60, 10, 3, 50);
  auto* scheduler = engine::Director::getInstance()->getScheduler();
  EXPECT_TRUE(scheduler->isScheduled("scorebytime", &sbt));
  // Six half-second steps make three seconds. The check asks just for a lower timer, since the
  // exact second in which the first tick lands is not fixed here.
  for (int i = 0; i < 6; ++i) scheduler->update(0.5f);
  EXPECT_LT(score.getMoney(currency::kFuelTimer), 50);
}

TEST_F(ScoreTest, FirstStartFillsTheTank) {
  auto& sbt = fuel(60, 10, 0, 0);
  // fuel() has just written a stamp, so it has to be overwritten before checktime() runs.
  Singlton<UserData>::shared().write_string("score_timer", "");
  sbt.checktime();
  EXPECT_EQ(score.getMoney(currency::kFuel), 10);
  EXPECT_EQ(score.getMoney(currency::kFuelTimer), 60);
  EXPECT_FALSE(Singlton<UserData>::shared().get_string("score_timer").empty());
}

TEST_F(ScoreTest, StampsThatCannotBeRightDoNotOverflow) {
  auto& ud = Singlton<UserData>::shared();
  for (const char* stamp : {"99999999999999999999-1-1-1", "-99999999999-0-0-0", "x-y", "5", "1-2-3-400000"}) {
    // The state is set up again for each stamp, because checktime() may have changed both
    // balances. The bounds are what any outcome must keep: no fuel lost from the 4, none above the
    // capacity of 10, and a timer between 1 and 60.
    auto& sbt = fuel(60, 10, 4, 30);
    ud.write_string("score_timer", stamp);
    sbt.checktime();
    EXPECT_GE(score.getMoney(currency::kFuel), 4) << stamp;
    EXPECT_LE(score.getMoney(currency::kFuel), 10) << stamp;
    EXPECT_GE(score.getMoney(currency::kFuelTimer), 1) << stamp;
    EXPECT_LE(score.getMoney(currency::kFuelTimer), 60) << stamp;
  }
}
