/*
 * Checks the saved data from single values up to whole files: text forms and key rules, level,
 * item and hero logic, observers, and saving, recovery and exchange with a cloud service. Values
 * are written in memory and reach the disk on save(); opening the folder again shows what a new
 * start would find. Cloud results arrive through callbacks that run when the main thread's queue
 * is drained, so those tests drain it before they check. The data object and the cloud service are
 * shared by the whole process, which is why tests reset what they register.
 */
#include <gtest/gtest.h>

#include <thread>

#include "app/Config.h"
#include "progress/UserData.h"
#include "services/PlayServises.h"
#include "tests/progress/ProgressTestEnv.h"
#include "tests/progress/TestDir.h"

namespace {

struct UserDataTest : ::testing::Test {
  TestDir dir;
  UserData& ud = Singlton<UserData>::shared();
  void SetUp() override {
    UD::open(dir.path);
    // The active slot is kept outside the saved values, so a fresh folder does not clear it. It is
    // reset to -1, meaning no slot, before and after each test.
    ud.hero_setActiveSlot(-1);
  }
  void TearDown() override { ud.hero_setActiveSlot(-1); }
};

// The cloud platform as the tests see it: records what the game sends.
struct FakeCloud : PlayServises::Platform {
  // The service takes ownership of this object, but the list and the counter belong to the test.
  // They are held as plain pointers and must outlive it, so the test resets the service before
  // they go out of scope.
  std::vector<std::string>* sent;
  int* fetches;
  FakeCloud(std::vector<std::string>* s, int* f) : sent(s), fetches(f) {}
  // Does nothing, so the test alone decides when the connection succeeds or fails.
  void connect() override {}
  void saveGame(const std::string& text) override { sent->push_back(text); }
  void fetchGame() override { ++*fetches; }
};

}  // namespace

TEST_F(UserDataTest, ValuesReadBackInTheirTextForms) {
  ud.write_string("shopgift", "");
  EXPECT_EQ(ud.get_string("shopgift", "gift_gold"), "gift_gold");  // empty reads as the default
  ud.write<bool>("eula_accept", true);
  EXPECT_EQ(ud.get_string("eula_accept"), "yes");
  // The default passed to get() is the opposite of the expected value, so a right answer cannot
  // come from the fallback. Spelling counts: "Yes" is true while "YES" and "1" are false.
  for (auto [text, value] :
       std::vector<std::pair<const char*, bool>>{{"True", true}, {"Yes", true}, {"1", false}, {"YES", false}}) {
    ud.write_string("usetutorial", text);
    EXPECT_EQ(ud.get<bool>("usetutorial", !value), value) << text;
  }
  // The nearest float to 1.005 lies slightly below it, so with two decimals the text is 1.00 and
  // not 1.01. What is read back is therefore exactly 1.
  ud.write<float>("tower_upgrade_dmgarcher", 1.005f);
  EXPECT_EQ(ud.get_string("tower_upgrade_dmgarcher"), "1.00");
  EXPECT_FLOAT_EQ(ud.tower_damage("archer"), 1.f);
  EXPECT_FLOAT_EQ(ud.tower_radius("nothing"), 1.f);
  // Text that is no number reads as 0, whereas a key that was never written gives the caller's
  // default.
  ud.write_string("level_passed", "abc");
  EXPECT_EQ(ud.level_getCountPassed(), 0);
  EXPECT_EQ(ud.get<int>("never_written", 42), 42);
}

TEST_F(UserDataTest, KeysThatAreNotXmlNamesAreRefusedAndTheFileStaysGood) {
  ud.write<int>("level_passed", 4);
  // XML names cannot start with a digit or hold a space, slash or quote. Each such key must be
  // dropped with a logged message and read back as the default.
  for (const char* bad : {"3stars", "a b", "a/b", "", "x\"y"}) {
    ud.write_string(bad, "1");
    EXPECT_EQ(ud.get_string(bad, "default"), "default") << bad;
    EXPECT_TRUE(log_once_was_logged(std::string("UserData: key \"") + bad +
                                    "\" is not a valid XML name; the value is not stored"))
        << bad;
  }
  // A hero name or achievement name from data that is not a valid name cannot poison the file.
  ud.write<int>(std::string("hero_exp") + "hero 1", 10);
  ud.save();
  UD::open(dir.path);
  // The source shows that the main file itself parsed. A bad name written into it would have made
  // the load fall back to something else.
  EXPECT_EQ(UD::lastLoad().source, SaveFile::Source::file);
  EXPECT_EQ(ud.level_getCountPassed(), 4);
}

TEST_F(UserDataTest, LevelsKeepTheBestResultAndCountOnePassAtATime) {
  ud.level_setCountPassed(2);
  // Finishing a level at or beyond the passed count raises the count by one, however far ahead it
  // is: level 5 takes 2 to 3, not to 6. Level 1 lies below the count and adds nothing, and level 3
  // then takes 3 to 4.
  ud.level_complite(5);
  EXPECT_EQ(ud.get_string("level_5complite_"), "complite_yes");
  EXPECT_EQ(ud.level_getCountPassed(), 3);
  ud.level_complite(1);  // replaying a passed level counts nothing
  EXPECT_EQ(ud.level_getCountPassed(), 3);
  ud.level_complite(3);
  EXPECT_EQ(ud.level_getCountPassed(), 4);

  ud.level_setScoresByIndex(0, 3);
  // A worse result must not replace the stored one, so the 3 stays.
  ud.level_setScoresByIndex(0, 2);
  EXPECT_EQ(ud.level_getScoresByIndex(0), 3);
  ud.level_setScoresByIndex(1, 2);
  ud.level_setScoresByIndex(1, 2);
  EXPECT_EQ(ud.level_getScoresByIndex(1), 2);
}

TEST_F(UserDataTest, BonusItemsNeverGoBelowZero) {
  EXPECT_EQ(ud.bonusitem_add(2, 3), 3);
  // Taking 5 from 3 stops at 0, and that 0 is stored as a value rather than the key being removed.
  ud.bonusitem_sub(2, 5);
  EXPECT_EQ(ud.bonusitem_count(2), 0);
  EXPECT_EQ(ud.get_string("bonusitem2"), "0");
}

TEST_F(UserDataTest, HeroSelectionIsRepairedOnRead) {
  struct Case {
    int min, max;
    const char* stored;
    std::vector<unsigned> expected;
  };
  // Too short a list is filled with the lowest heroes not yet in it, so "6" becomes 6, 0. Filling
  // skips hero 6, which is why eight heroes run 0 to 5, then 7 and 8; a stored 6 is still kept.
  // Too long a list keeps its front, so "3,4,5" with a maximum of 2 gives 3, 4.
  for (const auto& c : std::vector<Case>{
           {2, 3, "", {0, 1}},
           {2, 3, "6", {6, 0}},
           {8, 8, "", {0, 1, 2, 3, 4, 5, 7, 8}},
           {1, 2, "3,4,5", {3, 4}},
           {1, 3, "2,2", {2, 2}},  // reading never removes duplicates
           {0, 3, "", {}},
       }) {
    Config::set("heroesCountSelectMin", std::to_string(c.min));
    Config::set("heroesCountSelectMax", std::to_string(c.max));
    ud.write_string("hero_current", c.stored);
    EXPECT_EQ(ud.hero_getSelected(), c.expected) << c.min << " " << c.max << " \"" << c.stored << "\"";
    EXPECT_EQ(ud.get_string("hero_current"), c.stored);  // reading never writes
  }
}

TEST_F(UserDataTest, HeroSelectAppendsOrFillsTheActiveSlot) {
  struct Case {
    int slot;
    const char* stored;
    unsigned hero;
    const char* written;
  };
  Config::set("heroesCountSelectMin", "1");
  Config::set("heroesCountSelectMax", "2");
  // Without an active slot the hero is appended, and a full list gives up its first entry: "0,1"
  // plus 3 becomes "1,3". A hero already chosen changes nothing. With a slot the hero is put at
  // that position, and a gap before it is filled with 0, so slot 2 on "4" gives "4,0,2".
  for (const auto& c : std::vector<Case>{
           {-1, "0,1", 3, "1,3"},
           {-1, "0,1", 1, "0,1"},
           {-1, "4", 2, "4,2"},
           {1, "4", 2, "4,2"},
           {2, "4", 2, "4,0,2"},
           {0, "4,2", 2, "2"},  // moving a hero into another slot removes it from the old one
       }) {
    ud.hero_setActiveSlot(c.slot);
    ud.write_string("hero_current", c.stored);
    ud.hero_select(c.hero);
    EXPECT_EQ(ud.get_string("hero_current"), c.written) << c.slot << " \"" << c.stored << "\" +" << c.hero;
  }
  ud.hero_setActiveSlot(-1);
  ud.write_string("hero_current", "1,3");
  ud.hero_unselect(1);
  EXPECT_EQ(ud.get_string("hero_current"), "3");
  // Writing removes duplicates and keeps the first of each, unlike reading, which leaves them in.
  ud.hero_writeArray({2, 2, 5, 2});
  EXPECT_EQ(ud.get_string("hero_current"), "2,5");
  ud.hero_writeArray({});
  EXPECT_EQ(ud.get_string("hero_current", "none"), "none");
}

TEST_F(UserDataTest, ObserversAreCalledInIdOrderAfterEachWrite) {
  std::vector<std::string> calls;
  ud.heroesChanged.add(20, [&] { calls.push_back("b"); });
  // This callback reads the value back while it runs, which proves that the write is finished
  // before observers are told.
  ud.heroesChanged.add(10, [&] { calls.push_back("a:" + ud.get_string("hero_current")); });
  ud.towerUpgraded.add(
      5, [&](const std::string& name) { calls.push_back(name + "=" + std::to_string(ud.tower_upgradeLevel(name))); });
  ud.hero_writeArray({1, 0});
  ud.tower_upgradeLevel("archer", 3);
  // The callbacks refer to the local list and the data object outlives the test, so they must be
  // removed. The write that follows checks that removed observers stay silent.
  ud.heroesChanged.remove(10);
  ud.heroesChanged.remove(20);
  ud.towerUpgraded.remove(5);
  ud.hero_writeArray({1});
  EXPECT_EQ(calls, (std::vector<std::string>{"a:1,0", "b", "archer=3"}));
}

TEST_F(UserDataTest, SaveWritesTheFileThatTheNextStartLoads) {
  ud.write<int>("level_passed", 7);
  ud.write_string("hero_current", "0,2");
  ud.save();
  const std::string text = TestDir::read(dir.file("xmlfile_pugi.xml"));
  EXPECT_NE(text.find("<?xml"), std::string::npos);
  // The exact text matters here: one tab of indentation and a space before the closing slash are
  // part of the expected file format.
  EXPECT_NE(text.find("\n\t<level_passed value=\"7\" />"), std::string::npos) << text;

  UD::Doc.reset();
  UD::open(dir.path);
  EXPECT_EQ(ud.level_getCountPassed(), 7);
  EXPECT_EQ(ud.get_string("hero_current"), "0,2");

  // No save() follows, so the next open also proves that clear() writes the file by itself.
  ud.clear();
  EXPECT_EQ(ud.level_getCountPassed(), 0);
  UD::open(dir.path);
  EXPECT_EQ(UD::lastLoad().source, SaveFile::Source::file);  // the cleared file is a good, empty one
  EXPECT_EQ(ud.level_getCountPassed(), 0);
}

TEST_F(UserDataTest, StartUpWithABadFileUsesTheBackupAndKeepsTheBadFile) {
  ud.write<int>("level_passed", 5);
  ud.save();
  ud.write<int>("level_passed", 6);
  ud.save();  // the backup now holds 5
  // Thirty characters end in the middle of the document, so the file no longer parses. The backup
  // holds the state before the last save, which is why the count falls back to 5 and not 6.
  const std::string truncated = TestDir::read(dir.file("xmlfile_pugi.xml")).substr(0, 30);
  TestDir::write(dir.file("xmlfile_pugi.xml"), truncated);
  UD::open(dir.path);
  EXPECT_EQ(UD::lastLoad().source, SaveFile::Source::backup);
  // This has to stop the test on failure, because the next line indexes the list.
  ASSERT_EQ(UD::lastLoad().keptAside.size(), 1u);
  EXPECT_EQ(TestDir::read(UD::lastLoad().keptAside[0]), truncated);
  EXPECT_EQ(ud.level_getCountPassed(), 5);
  // Goes on from the recovered 5. The save must produce a good main file again, so the following
  // open no longer needs the backup.
  ud.level_incrementPassed();
  ud.save();
  UD::open(dir.path);
  EXPECT_EQ(UD::lastLoad().source, SaveFile::Source::file);
  EXPECT_EQ(ud.level_getCountPassed(), 6);
}

TEST_F(UserDataTest, SavesIntoAFolderThatDoesNotExistYet) {
  // Two levels of the path are missing, so creating just the last folder would not be enough.
  UD::open(dir.path + "/new/folder");
  ud.write<int>("gift_counter", 2);
  ud.save();
  UD::open(dir.path + "/new/folder");
  EXPECT_EQ(ud.get<int>("gift_counter"), 2);
}

TEST_F(UserDataTest, CloudSaveOnlyWhenConnected) {
  std::vector<std::string> sent;
  int fetches = 0;
  PlayServises::reset();
  PlayServises::setPlatform(std::make_unique<FakeCloud>(&sent, &fetches));
  ud.write<int>("level_passed", 1);
  // save() still writes the file here, but nothing may reach the platform before the connection is
  // made. The fetch is held back in the same way.
  ud.save();
  PlayServises::iCloud::fetchGame();
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(fetches, 0);

  int connected = 0;
  PlayServises::addCallbackOnConnected([&] { ++connected; });
  PlayServises::playConnected();
  // The connected callback waits in the main thread's queue, so without draining it the count
  // would still be 0.
  progress_test::drainMainThread();
  EXPECT_EQ(connected, 1);
  EXPECT_TRUE(PlayServises::isConnected());
  ud.save();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].find("<level_passed value=\"1\" />"), std::string::npos);
  PlayServises::iCloud::fetchGame();
  EXPECT_EQ(fetches, 1);

  PlayServises::playConnectFailed();
  ud.save();
  EXPECT_EQ(sent.size(), 1u);
  // Lets go of the fake platform before the local list and counter it points to are destroyed.
  PlayServises::reset();
}

TEST_F(UserDataTest, FetchedSavedGameReplacesTheDocumentOnlyWhenItIsGood) {
  // The store registered its callback when it was created; the reset of other tests dropped
  // it, so register it the way the store does.
  PlayServises::reset();
  PlayServises::addCallbackOnFetchedSaveGame([](const std::string& t) { UD::replaceWithFetched(t); });
  ud.write<int>("level_passed", 3);
  ud.save();
  const std::string local = TestDir::read(dir.file("xmlfile_pugi.xml"));

  // The samples fail in different ways: no XML at all, a root that is not closed, a root with
  // another name, and a declaration without any element. Neither the values in memory nor the file
  // on disk may change.
  for (const char* bad : {"", "not xml at all", "<root><level_passed value=\"9\">",
                          "<other><level_passed value=\"9\"/></other>", "<?xml version=\"1.0\"?>"}) {
    PlayServises::savedGameFetchGameSucceeded(bad);
    progress_test::drainMainThread();
    EXPECT_EQ(ud.level_getCountPassed(), 3) << bad;
    EXPECT_EQ(TestDir::read(dir.file("xmlfile_pugi.xml")), local) << bad;
  }

  // The fetched game holds less progress than the local one, 1 against 3, and still replaces it: a
  // good document is taken without comparing levels.
  PlayServises::savedGameFetchGameSucceeded("<?xml version=\"1.0\"?><root><level_passed value=\"1\"/></root>");
  progress_test::drainMainThread();
  EXPECT_EQ(ud.level_getCountPassed(), 1);
  UD::open(dir.path);  // saved at once
  EXPECT_EQ(ud.level_getCountPassed(), 1);
  // The older cloud copy won, but the local progress it replaced is kept beside the file.
  pugi::xml_document aside;
  ASSERT_TRUE(aside.load_file(dir.file(std::string("xmlfile_pugi.xml") + UD::kBeforeFetchSuffix).c_str()));
  EXPECT_STREQ(aside.child("root").child("level_passed").attribute("value").value(), "3");
  PlayServises::reset();
}

TEST_F(UserDataTest, SaveAndFetchLogTheirSteps) {
  PlayServises::reset();
  ud.write<int>("level_passed", 2);
  {
    progress_test::LogCatcher log;
    ud.save();
    // The chain of comparisons ends at the number of lines, so it proves both the order and that
    // each message was logged at all.
    const size_t begin = log.indexOf("[PlayService] SavedGame save: begin");
    EXPECT_LT(begin, log.indexOf("[PlayService] Not connected"));
    EXPECT_LT(log.indexOf("[PlayService] Not connected"), log.indexOf("[PlayService] SavedGame save: end"));
    EXPECT_LT(log.indexOf("[PlayService] SavedGame save: end"), log.lines.size());
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines[0].rfind("Data = <?xml", 0), 0u) << log.lines[0];
  }
  {
    progress_test::LogCatcher log;
    EXPECT_TRUE(UD::replaceWithFetched("<root><level_passed value=\"4\"/></root>"));
    for (const char* line :
         {"[PlayService] SavedGame Fetched Successfully", "[PlayService] SavedGame load: begin",
          "[PlayService] SavedGame load: end", "Your saved game has been fetched. Please restart app to apply data."})
      EXPECT_TRUE(log.has(line)) << line;
  }
  {
    progress_test::LogCatcher log;
    // An unclosed root is refused before loading begins, so the begin message is missing and the 4
    // from the previous block remains.
    EXPECT_FALSE(UD::replaceWithFetched("<root>"));
    EXPECT_FALSE(log.has("[PlayService] SavedGame load: begin"));
    EXPECT_EQ(ud.level_getCountPassed(), 4);
  }
}

TEST_F(UserDataTest, FetchedGameFromAnotherThreadIsAppliedOnTheMainThread) {
  PlayServises::reset();
  std::thread::id ranOn;
  PlayServises::addCallbackOnFetchedSaveGame([&](const std::string& t) {
    ranOn = std::this_thread::get_id();
    UD::replaceWithFetched(t);
  });
  std::thread platform([] { PlayServises::savedGameFetchGameSucceeded("<root><gift_counter value=\"8\"/></root>"); });
  // Joining first makes the next check meaningful: the platform's call has fully returned, and the
  // value is still unchanged because the work was merely queued.
  platform.join();
  EXPECT_EQ(ud.get<int>("gift_counter"), 0);  // nothing happens before the main thread runs its queue
  progress_test::drainMainThread();
  // The callback noted the thread it ran on. It must be the one that drained the queue, not the
  // one that delivered the game.
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_EQ(ud.get<int>("gift_counter"), 8);
  PlayServises::reset();
}
