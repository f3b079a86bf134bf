// Level catalogue, achievements and awards.
#include <gtest/gtest.h>

#include <climits>

#include "app/Config.h"
#include "app/GameApp.h"
#include "framework/Factory.h"
#include "progress/Achievements.h"
#include "progress/Award.h"
#include "framework/xmlLoader.h"
#include "progress/LevelParams.h"
#include "progress/ScoreByTime.h"
#include "progress/ScoreCounter.h"
#include "progress/UserData.h"
#include "tests/progress/ProgressTestEnv.h"
#include "tests/progress/TestDir.h"
#include "units/mlTowersInfo.h"

namespace {

// The list skips level_3, so level_4 and its 999 are not read. level_1 gives the normal and hard
// values, while level_2 gives star1 alone and leaves the rest to the defaults.
const char* const kLevels = R"(<levels><list>
  <level_1 star1="50" star2="80" star3="120" fuel="2" gold="30" tickets="1" starshard="1" starhard="200" fuelhard="3" ticketshard="4"/>
  <level_2 star1="20"/>
  <level_4 star1="999"/>
</list></levels>)";

// Each value differs between the modes (3 or 5 waves, 20 or 5 lives, 300 or 150 at the start), so
// reading the wrong branch fails a check. The excluded towers stand under "exclude" in one and
// "excludetext" in the other, and both are read.
const char* const kLevelFile0 = R"(<map>
  <waves><wave/><wave/><wave/></waves>
  <waves_hard><wave/><wave/><wave/><wave/><wave/></waves_hard>
  <normal healths="20" startscore="300" exclude="tesla"/>
  <hard healths="5" startscore="150" excludetext="tesla,ice"/>
</map>)";

const char* const kLevelFile1 = R"(<map healths="15" startscore="250" exclude="hero"><waves><wave/></waves></map>)";

// The references point at process-wide singletons, which outlive a single test, so SetUp() has to
// bring the store, the balances and the levels back to a known state.
struct CatalogueTest : ::testing::Test {
  TestDir dir;
  ScoreCounter& score = Singlton<ScoreCounter>::shared();
  UserData& ud = Singlton<UserData>::shared();
  LevelParams& levels = Singlton<LevelParams>::shared();

  void SetUp() override {
    UD::open(dir.path);
    // Counts on the currency kinds being consecutive numbers from 0 up to kTickets. A kind added
    // after kTickets would keep its balance from the previous test.
    for (int kind = 0; kind <= currency::kTickets; ++kind) score.setMoney(kind, 0, false);
    Config::set("useFuel", "yes");
    loadLevels();
  }
  void loadLevels() {
    pugi::xml_document doc;
    doc.load_string(kLevels);
    // The callback gets a zero-based index, so index 0 supplies the map of level_1. For an index
    // it doesn't know, the document stays empty.
    levels.loadLevels(doc.document_element(), [](int index, pugi::xml_document& d) {
      if (index == 0) d.load_string(kLevelFile0);
      if (index == 1) d.load_string(kLevelFile1);
    });
  }
};

}  // namespace

TEST_F(CatalogueTest, LevelValuesComeFromTheListAndTheLevelFiles) {
  EXPECT_EQ(levels.getLevelCount(), 2u);  // reading stops at the first missing number
  EXPECT_EQ(levels.getMaxStars(0, false), 3);
  // Hard mode has a single star, whatever the normal mode offers.
  EXPECT_EQ(levels.getMaxStars(0, true), 1);
  EXPECT_EQ(levels.getFuel(0, false), 2);
  EXPECT_EQ(levels.getFuel(0, true), 3);
  // The list has no hard column for gold, so the hard mode reports the same 30 as the normal one.
  EXPECT_EQ(levels.getGold(0, true), 30);
  EXPECT_EQ(levels.getTickets(0, true), 4);
  EXPECT_EQ(levels.getWaveCount(0, false), 3);
  EXPECT_EQ(levels.getWaveCount(0, true), 5);
  EXPECT_EQ(levels.getLives(0, false), 20);
  EXPECT_EQ(levels.getStartGear(0, true), 150);
  EXPECT_EQ(levels.getExclude(0, false), "tesla");
  EXPECT_EQ(levels.getExclude(0, true), "tesla,ice");
  // Level 2: defaults, "normal" missing (the root stands for it), "hard" missing (zeros).
  EXPECT_EQ(levels.getAwardGold(1, 3, false), 1);
  EXPECT_EQ(levels.getFuel(1, false), 1);
  EXPECT_EQ(levels.getLives(1, false), 15);
  EXPECT_EQ(levels.getExclude(1, false), "hero");
  EXPECT_EQ(levels.getLives(1, true), 0);
  EXPECT_EQ(levels.getWaveCount(1, true), 0);
  // Unknown level: 0 (and the message box).
  EXPECT_EQ(levels.getFuel(7, false), 0);
  EXPECT_EQ(levels.getAwardGold(7, 1, false), 0);
}

// An award is one row and not a running sum: two stars pay star2, 80, and not 50 + 80. Hard mode
// pays starhard, 200, for one star as well as for three.
TEST_F(CatalogueTest, AwardGoldByStarsAndMode) {
  EXPECT_EQ(levels.getAwardGold(0, 2, false), 80);
  EXPECT_EQ(levels.getAwardGold(0, 0, false), 0);
  EXPECT_EQ(levels.getAwardGold(0, 1, true), 200);
  EXPECT_EQ(levels.getAwardGold(0, 3, true), 200);
  EXPECT_EQ(levels.getAwardGold(0, 5, false), 120);  // more stars than the level has: the best row
}

TEST_F(CatalogueTest, StartCostsFuelOrGold) {
  score.setMoney(currency::kFuel, 10, false);
  score.setMoney(currency::kGold, 100, false);
  // The second argument is the mode: 1 normal, 2 hard, 3 survival. The three starts cost 2 + 2 + 3
  // fuel, which leaves 3 of the 10, and the gold stays untouched.
  levels.onLevelStarted(0, 1);
  levels.onLevelStarted(0, 3);  // survival uses the normal column
  levels.onLevelStarted(0, 2);
  EXPECT_EQ(score.getMoney(currency::kFuel), 3);
  EXPECT_EQ(score.getMoney(currency::kGold), 100);
  // "scores_3" is the key the fuel balance is saved under.
  EXPECT_EQ(UserData::shared().get<int>("scores_3"), 3);
  UD::open(dir.path);  // saved
  EXPECT_EQ(ud.get<int>("scores_3"), 3);

  Config::set("useFuel", "no");
  // The levels are loaded again after the setting changes, as in SetUp(), where the setting is
  // also made first. The start then costs the level's 30 gold, 100 - 30 = 70, and no fuel.
  loadLevels();
  levels.onLevelStarted(0, 1);
  EXPECT_EQ(score.getMoney(currency::kFuel), 3);
  EXPECT_EQ(score.getMoney(currency::kGold), 70);
}

TEST_F(CatalogueTest, StarsAreCreditedOnce) {
  // One star of this level is already on record while the star balance is 0. Finishing with three
  // therefore credits just the difference, 3 - 1 = 2.
  ud.write<int>("levelstars_0", 1);
  levels.onLevelFinished(0, 3, 1);
  EXPECT_EQ(score.getMoney(currency::kStars), 2);
  EXPECT_EQ(ud.get<int>("levelstars_0"), 3);
  EXPECT_EQ(score.getMoney(currency::kGold), 120);
  EXPECT_EQ(score.getMoney(currency::kTickets), 1);
  // A repeat with the same result adds no stars but pays gold and tickets again, which the totals
  // further down rely on.
  levels.onLevelFinished(0, 3, 1);
  EXPECT_EQ(score.getMoney(currency::kStars), 2);
  // A hard victory counts all stars of both modes: 3 + 1.
  levels.onLevelFinished(0, 1, 2);
  EXPECT_EQ(score.getMoney(currency::kStars), 3);
  EXPECT_EQ(ud.get<int>("levelstars_0"), 4);
  // Two normal victories at 120 and one hard one at 200.
  EXPECT_EQ(score.getMoney(currency::kGold), 440);
  EXPECT_EQ(score.getMoney(currency::kTickets), 6);  // 1 + 1 + 4
  // A defeat pays the tickets but no stars.
  levels.onLevelFinished(1, 0, 1);
  EXPECT_EQ(score.getMoney(currency::kStars), 3);
  UD::open(dir.path);
  // "scores_5" holds the star balance. Reopening the folder first makes this a check of what was
  // saved, not of what was in memory.
  EXPECT_EQ(ud.get<int>("scores_5"), 3);
}

// The pay is the number of waves times the level's star1 gold: 7 * 20 = 140.
TEST_F(CatalogueTest, SurvivalPaysPerWave) {
  levels.onLevelFinishedSurvival(1, 7);
  EXPECT_EQ(score.getMoney(currency::kGold), 140);
}

// The second call must add nothing to the 300. The mark that the gold was paid is kept in the user
// data, under a key that ends in the node name "default".
TEST_F(CatalogueTest, StartingGoldIsPaidOnce) {
  pugi::xml_document doc;
  doc.load_string(R"(<realgold><gold><default value="300"/></gold></realgold>)");
  levels.loadRealGold(doc.document_element());
  levels.creditStartingGold();
  levels.creditStartingGold();
  EXPECT_EQ(score.getMoney(currency::kGold), 300);
  EXPECT_EQ(ud.get<int>("scores_1"), 300);
  EXPECT_EQ(ud.get<int>("award_was_obtained_for_real_default"), 1);
}

TEST_F(CatalogueTest, AchievementsCountTheirEventUpToTheGoal) {
  auto& ach = Singlton<Achievements>::shared();
  // Progress is stored under the achievement's own name, so "killer" starts at 9, one short of its
  // goal.
  ud.write<int>("killer", 9);
  pugi::xml_document doc;
  doc.load_string(R"(<achievements>
    <a name="killer" event="kill_enemies" value="10"/>
    <a name="butcher" event="kill_enemies" value="100"/>
    <a name="builder" event="spend_gold" value="5"/>
    <a name="builder" event="build_tower" value="3"/>
  </achievements>)");
  ach.load(doc.document_element());
  EXPECT_EQ(ach.info("killer").progress, 9);
  // One event feeds both achievements that listen to it. "killer" is still below 10, so the full 5
  // is added and it ends at 14; from then on it stands still while "butcher" goes on counting.
  ach.process("kill_enemies", 5);
  EXPECT_EQ(ach.info("killer").progress, 14);  // may end above the goal
  EXPECT_EQ(ach.info("butcher").progress, 5);
  ach.process("kill_enemies", 1);
  EXPECT_EQ(ach.info("killer").progress, 14);
  EXPECT_EQ(ach.info("butcher").progress, 6);
  EXPECT_EQ(ud.get<int>("butcher"), 6);
  ach.process("spend_gold", 1);  // the later "builder" replaced the event
  EXPECT_EQ(ach.info("builder").progress, 0);
  ach.process("build_tower", 1);
  EXPECT_EQ(ach.info("builder").goal, 3);
  EXPECT_EQ(ach.info("builder").progress, 1);
  // An event without listeners is accepted, and asking for an unknown name gives an empty entry.
  // Neither adds a name to the set fetched below.
  ach.process("nobody_listens", 1);
  EXPECT_EQ(ach.info("unknown").event, "");
  std::set<std::string> names;
  ach.fetch(names);
  EXPECT_EQ(names, (std::set<std::string>{"builder", "butcher", "killer"}));
}

// The types must be registered before the factory can build them by name; an unregistered name
// gives a null pointer, as the last check shows.
TEST_F(CatalogueTest, AwardsAreBuiltByNameAndPay) {
  registerAwardTypes();
  auto& factory = Singlton<Factory>::shared();
  // EXPECT and a null check are used because ASSERT returns from its function without a value,
  // which a lambda returning a pointer can't do. The document is gone once make() returns, so
  // load() has to copy what get() needs later.
  auto make = [&](const char* type, const char* xml) {
    IntrusivePtr<Award> a = factory.build<Award>(type);
    EXPECT_TRUE(a) << type;
    pugi::xml_document doc;
    doc.load_string(xml);
    if (a) a->load(doc.document_element());
    return a;
  };
  // A score name that isn't known, here "crystals", falls back to gears and reports an empty score
  // name.
  auto gears = make("awardscore", R"(<award score="crystals" count="10"/>)");
  EXPECT_EQ(gears->type(), 0);
  EXPECT_EQ(intrusive_cast<AwardScore>(gears)->getScoreName(), "");
  gears->get();
  EXPECT_EQ(score.getMoney(currency::kGears), 10);
  auto gold = make("awardscore", R"(<award score="gold" count="25"/>)");
  EXPECT_EQ(intrusive_cast<AwardScore>(gold)->getScoreName(), "gold");
  gold->get();
  EXPECT_EQ(ud.get<int>("scores_1"), 25);  // saved change
  auto tickets = make("awardscore", R"(<award score="ticket" count="2"/>)");
  EXPECT_EQ(intrusive_cast<AwardScore>(tickets)->getScoreName(), "ticket");

  auto upgrade = make("awardtowerupgrade", R"(<award tower="cannon"/>)");
  EXPECT_EQ(upgrade->type(), 1);
  // An upgrade raises the tower by one level up to 5: 4 becomes 5, and 5 stays 5.
  for (auto [before, after] : std::vector<std::pair<int, int>>{{0, 1}, {4, 5}, {5, 5}}) {
    ud.tower_upgradeLevel("cannon", before);
    upgrade->get();
    EXPECT_EQ(ud.tower_upgradeLevel("cannon"), after) << before;
  }

  auto hero = make("awardheropoint", R"(<award points="1"/>)");
  EXPECT_EQ(hero->type(), 2);
  // The same award object can be collected again, and each call adds its point.
  hero->get();
  hero->get();
  EXPECT_EQ(ud.get<int>("heropoints_gift"), 2);

  auto bonus = make("awardbonus", R"(<award index="2" count="3"/>)");
  EXPECT_EQ(bonus->type(), 3);
  EXPECT_EQ(intrusive_cast<AwardBonus>(bonus)->getBonusIndex(), 2);
  bonus->get();
  EXPECT_EQ(ud.bonusitem_count(2), 3);
  EXPECT_FALSE(factory.build<Award>("awardnothing"));
}

TEST_F(CatalogueTest, RandomTowerAwardWithAnEmptyCatalogueHoldsNothing) {
  auto& towers = Singlton<mlTowersInfo>::shared();
  // useDataFolder() changes the working folder and search paths of the whole process, so the old
  // folder is noted here and set again straight after the load, before an ASSERT can leave the
  // test.
  const std::string cwd = std::filesystem::current_path().string();
  progress_test::useDataFolder(dir.path);  // no "ini/towers.xml" there
  towers.load();
  progress_test::useDataFolder(cwd);
  std::vector<std::string> names;
  towers.fetch(names);
  ASSERT_TRUE(names.empty());
  AwardTowerUpgrade award;
  pugi::xml_document doc;
  doc.load_string(R"(<award tower="random"/>)");
  award.load(doc.document_element());
  EXPECT_EQ(award.getTowerName(), "");
  // Comparing the text of the whole store catches a write under any key, not just a tower level.
  const std::string before = UD::text();
  award.get();
  EXPECT_EQ(UD::text(), before);
}

// The catalogues read their files by the names the game ships them under.
TEST_F(CatalogueTest, CataloguesReadTheirFilesThroughTheSearchPaths) {
  const std::string cwd = std::filesystem::current_path().string();
  progress_test::useDataFolder(progress_test::fixture("campaign"));
  // onCreate() reads the level files and also pays the starting gold, which is why the balance is
  // 300 without a call to creditStartingGold().
  levels.onCreate();
  EXPECT_EQ(levels.getLevelCount(), 2u);
  EXPECT_EQ(levels.getWaveCount(0, false), 2);
  EXPECT_EQ(levels.getWaveCount(1, true), 6);
  EXPECT_EQ(levels.getStartGear(1, false), 350);
  EXPECT_EQ(levels.getAwardGold(1, 1, true), 250);
  EXPECT_EQ(levels.getStartingGold(), 300);
  EXPECT_EQ(score.getMoney(currency::kGold), 300);

  auto& ach = Singlton<Achievements>::shared();
  ach.load();
  EXPECT_EQ(ach.info("architect").goal, 50);
  EXPECT_EQ(ach.info("first_blood").event, "kill_enemies");

  auto& sbt = Singlton<ScoreByTime>::shared();
  pugi::xml_document fuel;
  xmlLoader::loadDocument(fuel, "ini/fuel.xml");
  sbt.load(fuel.document_element());
  EXPECT_EQ(sbt.getMaxValue(), 12);
  EXPECT_EQ(sbt.getDelay(), 90);
  // Later tests in this process would otherwise look for their data in the fixture folder.
  progress_test::useDataFolder(cwd);
}

// Saved values are outside input: at the int limits the sums stop instead of wrapping.
TEST_F(CatalogueTest, SavedValuesAtTheIntLimitsDoNotWrap) {
  ud.write_string("levelstars_0", "-2147483648");
  // One hard star makes 3 + 1 = 4 in total. The difference 4 - INT_MIN doesn't fit an int, so the
  // credit stops at INT_MAX.
  levels.onLevelFinished(0, 1, 2);
  EXPECT_EQ(score.getMoney(currency::kStars), INT_MAX);
  EXPECT_EQ(ud.get<int>("levelstars_0"), -1);  // INT_MIN + INT_MAX, without wrapping

  ud.write_string("heropoints_gift", "2147483647");
  AwardHeroPoint hero;
  pugi::xml_document doc;
  doc.load_string(R"(<award points="5"/>)");
  hero.load(doc.document_element());
  hero.get();
  EXPECT_EQ(ud.get<int>("heropoints_gift"), INT_MAX);

  auto& ach = Singlton<Achievements>::shared();
  // Only 647 are left up to INT_MAX. The goal is INT_MAX itself, so the achievement still counts
  // when the 100000 arrive.
  ud.write_string("greedy", "2147483000");
  doc.load_string(R"(<list><a name="greedy" event="collect_gold" value="2147483647"/></list>)");
  ach.load(doc.document_element());
  ach.process("collect_gold", 100000);
  EXPECT_EQ(ach.info("greedy").progress, INT_MAX);

  levels.onLevelFinishedSurvival(3, 1);  // unknown level: nothing
  // The hard victory above paid gold too; the balance starts from zero so that the last check sees
  // the survival pay alone.
  score.setMoney(currency::kGold, 0, false);
  pugi::xml_document list;
  list.load_string(R"(<levels><list><level_1 star1="2000000000"/></list></levels>)");
  levels.loadLevels(list.document_element(), [](int, pugi::xml_document&) {});
  // 7 * 2000000000 is far beyond an int, so the product must be capped before it is credited.
  levels.onLevelFinishedSurvival(0, 7);
  EXPECT_EQ(score.getMoney(currency::kGold), INT_MAX);
}

TEST_F(CatalogueTest, StartUpRegistrationBooksTheAwards) {
  registration();
  // The game's own start-up call has to make all four award names buildable.
  for (const char* name : {"awardscore", "awardtowerupgrade", "awardheropoint", "awardbonus"})
    EXPECT_TRUE(Singlton<Factory>::shared().build<Award>(name)) << name;
}
