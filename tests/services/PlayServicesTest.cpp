/*
 * Checks the game service and the leaderboard on top of it, using a fake platform, a store in a
 * directory of its own and a leaderboard file from the fixtures. Requests are sent only while
 * connected; the connection and fetched saves are reported from another thread and reach the
 * callbacks when the main thread's queue runs. Scores are kept in the store, and the leaderboard
 * reads them from there to send a level's best and the total. Tests that look at sent records
 * therefore connect first and clear the calls this makes.
 */
#include <algorithm>
#include <climits>
#include <thread>

#include "engine/FileUtils.h"
#include "progress/UserData.h"
#include "services/Leaderboard.h"
#include "services/PlatformEntryPoints.h"
#include "ServicesFixture.h"
#include "tests/progress/TestDir.h"

namespace {

constexpr const char* kGames = PlayServises::BridgePlatform::kClassName;

struct Games : PlatformTest {
  TestDir dir;
  // The order counts: the store is opened before it is cleared, and the resource root is set
  // before the leaderboard loads its file from there.
  void SetUp() override {
    PlatformTest::SetUp();
    UD::open(dir.path);
    UserData::shared().clear();
    auto* fu = engine::FileUtils::getInstance();
    fu->setDefaultResourceRootPath(KELVARO_FIXTURES "/services/");
    fu->setSearchPaths({});
    Leaderboard::shared().load();
  }
  // The platform reports the connection on its own thread.
  void connect() {
    PlayServises::init();
    std::thread([] { Java_com_google_example_games_basegameutils_PlayServises_playConnected(nullptr, nullptr); }).join();
    // Runs what the connection has queued, and the calls made so far are dropped afterwards, so a
    // test sees only what it sends itself.
    runMainThreadQueue();
    platform->calls.clear();
  }
  // Writes a record under the key the leaderboard reads, bypassing fix(). Nothing is compared or
  // sent, so any starting value can be set, even a lower one.
  static void store(const std::string& id, int score) {
    UserData::shared().write<int>(std::string(Leaderboard::kRecordKey) + id, score);
  }
};

// init() only asks for the connection; until the platform reports it, each request is dropped with
// one log line. The local score is not tied to that and is stored all the same.
TEST_F(Games, NothingIsSentBeforeTheConnection) {
  PlayServises::init();
  EXPECT_EQ(platform->sent(kGames), (std::vector<std::string>{"connect []"}));
  platform->calls.clear();
  log.clear();
  PlayServises::iCloud::saveGame("<root/>");
  PlayServises::iCloud::fetchGame();
  // A record below the 500 that follows, so fix() sees a new best and saves the store, which adds
  // its own refused request to the count.
  store("board_level3", 5);
  Leaderboard::shared().fix(3, 500);  // stored, but not sent
  Leaderboard::shared().openGLobal();
  PlayServises::Achievements::open();
  EXPECT_TRUE(platform->calls.empty());
  // saveGame, fetchGame, the cloud copy of the store saved by fix, two records, the opens
  EXPECT_EQ(std::count(log.begin(), log.end(), "[PlayService] Not connected"), 7);
  EXPECT_EQ(Leaderboard::shared().getScoreLevel(3), 500);
}

// The connected flag changes at once on the platform's thread, while the callbacks wait for the
// main thread. That is why isConnected() is already true when both callbacks have still not run.
TEST_F(Games, ConnectionFromThePlatformThreadRunsCallbacksOnTheMainThread) {
  const auto mainThread = std::this_thread::get_id();
  int connected = 0;
  std::string fetched;
  PlayServises::addCallbackOnConnected([&] {
    EXPECT_EQ(std::this_thread::get_id(), mainThread);
    ++connected;
  });
  PlayServises::addCallbackOnFetchedSaveGame([&](const std::string& text) {
    EXPECT_EQ(std::this_thread::get_id(), mainThread);
    fetched = text;
  });
  PlayServises::init();
  std::thread([] {
    Java_com_google_example_games_basegameutils_PlayServises_playConnected(nullptr, nullptr);
    // U+1F600 as the platform passes it: a surrogate pair in modified UTF-8.
    Java_com_google_example_games_basegameutils_PlayServises_savedGameFetchGameSucceeded(
        nullptr, nullptr, (void*)"<root v=\"\xED\xA0\xBD\xED\xB8\x80\"/>");
  }).join();
  EXPECT_TRUE(PlayServises::isConnected());
  EXPECT_EQ(connected, 0);  // not on the platform's thread
  EXPECT_EQ(fetched, "");
  runMainThreadQueue();
  EXPECT_EQ(connected, 1);
  // The surrogate pair of six bytes has become the ordinary four-byte form, so callbacks get plain
  // UTF-8.
  EXPECT_EQ(fetched, "<root v=\"\xF0\x9F\x98\x80\"/>");

  platform->calls.clear();
  PlayServises::iCloud::saveGame("<root a=\"1\"/>");
  PlayServises::iCloud::fetchGame();
  EXPECT_EQ(platform->sent(kGames),
            (std::vector<std::string>{R"(saveGame ["<root a=\"1\"/>"])", "fetchGame []"}));
  EXPECT_TRUE(logged("[PlayService] saveGame: end"));

  // Suspensions change nothing; a failed connection does.
  Java_com_google_example_games_basegameutils_PlayServises_playConnectionSuspended(nullptr, nullptr);
  Java_com_google_example_games_basegameutils_PlayServises_activityConnectionFailed(nullptr, nullptr);
  Java_com_google_example_games_basegameutils_PlayServises_activityConnectionSuspended(nullptr, nullptr);
  EXPECT_TRUE(PlayServises::isConnected());
  // The failure also takes effect at once, without the queue being run.
  Java_com_google_example_games_basegameutils_PlayServises_playConnectFailed(nullptr, nullptr);
  EXPECT_FALSE(PlayServises::isConnected());
}

TEST_F(Games, LeaderboardFileAndScores) {
  auto& lb = Leaderboard::shared();
  EXPECT_EQ(lb.getGlobalID(), "board_total");
  EXPECT_EQ(lb.getLevelID(3), "board_level3");
  EXPECT_EQ(lb.getLevelID(4), "");  // no id: ignored
  EXPECT_EQ(lb.getLevelID(1), "");
  EXPECT_EQ(lb.getLevelID(0), "board_level0");  // not taken over by the level whose index is "x"
  store("board_level0", 40);
  store("board_level3", 700);
  EXPECT_EQ(lb.getScoreGlobal(), 740);
  // Adding the 700 of level 3 would overflow an int, so the total has to stop at INT_MAX instead
  // of turning negative.
  store("board_level0", INT_MAX);  // from a cloud save
  EXPECT_EQ(lb.getScoreGlobal(), INT_MAX);

  // A failed load does not keep the previous board: the identifiers are gone, and with them the
  // total, although the records are still in the store.
  lb.load("ini/missing.xml");
  EXPECT_EQ(lb.getGlobalID(), "");
  EXPECT_EQ(lb.getScoreGlobal(), 0);
}

// fix() sends the stored best and not the score just played: 500 against 700 still sends 700, with
// a total of 40 + 700 = 740. A score of 900 replaces it and makes the total 940.
TEST_F(Games, FixKeepsTheBestAndRecordsLevelThenTotal) {
  connect();
  auto& lb = Leaderboard::shared();
  store("board_level0", 40);
  store("board_level3", 700);
  // The cases build on each other and must stay in this order. storedAfter is the score of level 3
  // in every row, so the row for level 5 expects the 900 left by the row before.
  struct Case {
    int index, score, storedAfter;
    std::vector<std::string> sent;
  } cases[] = {
      {3, 500, 700, {R"(leaderboardRecord ["board_level3",700])", R"(leaderboardRecord ["board_total",740])"}},
      {3, 900, 900, {R"(leaderboardRecord ["board_level3",900])", R"(leaderboardRecord ["board_total",940])"}},
      {5, 100, 900, {}},  // no identifier: nothing
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.score);
    platform->calls.clear();
    lb.fix(c.index, c.score);
    auto sent = platform->sent(kGames);
    // A new best saves the store, which also goes to the cloud save first.
    if (c.storedAfter == c.score) {
      // Only the 900 row gets here, as its score equals the stored value. The saveGame call is
      // checked by its beginning alone, since its text holds the whole store, and is then removed
      // so the records can be compared.
      ASSERT_FALSE(sent.empty());
      EXPECT_EQ(sent.front().rfind("saveGame [", 0), 0u);
      sent.erase(sent.begin());
    }
    EXPECT_EQ(sent, c.sent);
    EXPECT_EQ(lb.getScoreLevel(3), c.storedAfter);
  }
  // The new best is saved with the store.
  UD::open(dir.path);
  // The store has been opened again from its directory, so this value comes from the saved file
  // and not from memory.
  EXPECT_EQ(lb.getScoreLevel(3), 900);

  platform->calls.clear();
  lb.openLevel(3);
  lb.openLevel(1);  // none
  lb.openGLobal();
  EXPECT_EQ(platform->sent(kGames), (std::vector<std::string>{R"(leaderboardOpen ["board_level3"])",
                                                               R"(leaderboardOpen ["board_total"])"}));
}

// Once connected, each of the three requests becomes one platform call, in the order made and with
// the arguments unchanged.
TEST_F(Games, AchievementsOfTheServiceReachThePlatform) {
  connect();
  PlayServises::Achievements::unlock("first");
  PlayServises::Achievements::increment("kills", 3);
  PlayServises::Achievements::open();
  EXPECT_EQ(platform->sent(kGames), (std::vector<std::string>{R"(achievementUnlock ["first"])",
                                                               R"(achievementIncrement ["kills",3])",
                                                               "achievementsOpen []"}));
}

}  // namespace
