/*
 * Checks the tower catalogue against small data folders: prices, statistics scaled for display,
 * and which towers a player owns or may take into play. Each test opens fresh saved data, switches
 * the data folder and loads the catalogue anew, because the catalogue is one shared object. The
 * tests on availability and playable towers then change the saved data and the catalogue in turn,
 * since each reads from the other.
 */
#include <gtest/gtest.h>

#include "app/Config.h"
#include "framework/Language.h"
#include "progress/Award.h"
#include "progress/UserData.h"
#include "tests/progress/ProgressTestEnv.h"
#include "tests/progress/TestDir.h"
#include "units/mlTowersInfo.h"

namespace {

struct TowersInfoTest : ::testing::Test {
  TestDir dir;
  UserData& ud = Singlton<UserData>::shared();
  mlTowersInfo& towers = Singlton<mlTowersInfo>::shared();
  // Taken while the fixture is built, before SetUp() switches the data folder, so that TearDown()
  // can put it back for later tests.
  std::string cwd = std::filesystem::current_path().string();

  void SetUp() override {
    // The saved data must be open before towers.load(), which reads the stored choice of playable
    // towers from it. The maximum of 10 set next is the top of the statistics bars.
    UD::open(dir.path);
    Config::set("towerparameter_maxvalue", "10");
    progress_test::useDataFolder(progress_test::fixture("towers"));
    Singlton<Language>::shared().load();  // descriptions are translated when the catalogue loads
    towers.load();
  }
  void TearDown() override { progress_test::useDataFolder(cwd); }
};

}  // namespace

TEST_F(TowersInfoTest, PricesPerLevel) {
  EXPECT_EQ(towers.getCost("cannon", 3), 200u);
  EXPECT_EQ(towers.getCost("cannon", 4), 999u);
  // A tower that is not in the catalogue costs 0 rather than failing.
  EXPECT_EQ(towers.getCost("nothing", 1), 0u);
  EXPECT_EQ(towers.getCostLab("cannon", 2), 400u);
  EXPECT_EQ(towers.getCostLab("cannon", 3), 999u);
  EXPECT_EQ(towers.getSellCost("cannon", 2), 90u);
  EXPECT_EQ(towers.getSellCost("cannon", 4), 0u);
  EXPECT_EQ(towers.getSellCost("archer", 1), 40u);
  EXPECT_EQ(towers.getDigCost(), 40);
  EXPECT_EQ(towers.getLaboratoryUpgrade(), (std::vector<float>{1.1f, 1.2f}));
}

TEST_F(TowersInfoTest, StatisticsAreNormalisedAgainstTheStrongest) {
  // Damage: cannon 20 + 2 x 5 = 30, then 60 (the strongest), then a missing file (0).
  EXPECT_EQ(towers.get_dmg("cannon", 1), 5);  // 5.5
  // The expected values fit a bar from 1 to 10 with the fraction cut off: 1 + 9 x 30 / 60 = 5.5
  // gives 5, the strongest gives 10, and no damage gives 1. Levels outside the tower's range give
  // 0, which sets them apart from the bottom of the bar.
  EXPECT_EQ(towers.get_dmg("cannon", 2), 10);
  EXPECT_EQ(towers.get_dmg("cannon", 3), 1);
  EXPECT_EQ(towers.get_dmg("cannon", 0), 0);
  EXPECT_EQ(towers.get_dmg("cannon", 4), 0);
  // The template gives the archer its effects, machine and max level; its own radius wins.
  EXPECT_EQ(towers.get_dmg("archer", 1), 5);
  EXPECT_EQ(towers.get_rng("archer", 1), 10);
  EXPECT_EQ(towers.get_spd("archer", 1), 10);  // 1 / (0 + 0.25 x 4)
  EXPECT_EQ(towers.get_spd("cannon", 1), 5);   // 1 / (1 + 0.5 x 2) = 0.5
  EXPECT_EQ(towers.get_dmg("archer", 2), 0);
  EXPECT_NEAR(towers.radiusInPixels("cannon", 1), 100.f, 0.01f);
  EXPECT_NEAR(towers.radiusInPixels("archer", 1), 200.f, 0.01f);
  EXPECT_EQ(towers.radiusInPixels("tesla", 2), 0.f);
  // A tower without unit files still has its level 1, at the bottom of the bars.
  EXPECT_EQ(towers.get_dmg("tesla", 1), 1);
  EXPECT_EQ(towers.get_desc("cannon", 1), "A cannon.");  // the translation of "desc_cannon"
  EXPECT_EQ(towers.get_desc("nothing", 1), "");
}

TEST_F(TowersInfoTest, FetchKeepsTheFileOrderAndLeavesOutNamelessElements) {
  std::vector<std::string> names{"first"};
  // The list starts with an entry to show that fetch() appends and does not clear what the caller
  // passed in.
  towers.fetch(names);
  EXPECT_EQ(names, (std::vector<std::string>{"first", "cannon", "archer", "ice", "tesla"}));
}

TEST_F(TowersInfoTest, RandomTowerAwardPicksATowerOfTheCatalogue) {
  std::set<std::string> picked;
  // One draw could not tell a random pick from a fixed one. Over forty draws, seeing the same
  // tower each time is practically impossible if the choice varies.
  for (int i = 0; i < 40; ++i) {
    AwardTowerUpgrade award;
    pugi::xml_document doc;
    doc.load_string(R"(<award tower="random"/>)");
    award.load(doc.document_element());
    picked.insert(award.getTowerName());
  }
  for (auto& name : picked) EXPECT_TRUE(towers.hasTower(name) && !name.empty()) << name;
  EXPECT_GT(picked.size(), 1u);
}

TEST_F(TowersInfoTest, TowersBecomeAvailableWithPassedLevels) {
  ud.tower_upgradeLevel("tesla", 2);
  // Two passed levels open the cannon but not yet the ice tower, which needs the third. Opening
  // means raising level 0 to 1, so the tesla's level 2 must survive both calls.
  ud.level_setCountPassed(2);
  towers.checkAvailabledTowers();
  EXPECT_EQ(ud.tower_upgradeLevel("cannon"), 1);
  EXPECT_EQ(ud.tower_upgradeLevel("ice"), 0);
  ud.level_setCountPassed(3);
  towers.checkAvailabledTowers();
  EXPECT_EQ(ud.tower_upgradeLevel("ice"), 1);
  EXPECT_EQ(ud.tower_upgradeLevel("tesla"), 2);  // a higher level is kept
}

TEST_F(TowersInfoTest, PlayableTowersAreLimitedToTheDefaultSetSize) {
  EXPECT_EQ(towers.get_playable_count_max(), 3);
  EXPECT_EQ(towers.get_playable_count(), 3);
  EXPECT_TRUE(towers.get_playable("ice", false));
  EXPECT_FALSE(towers.get_playable("tesla", true));
  // Two separate conditions refuse the tesla: first its laboratory level of 0, then, once that is
  // 1, the full set of three. Switching ice off frees the place, so the same call succeeds
  // afterwards.
  EXPECT_FALSE(towers.set_playable("tesla", true));  // laboratory level 0
  ud.tower_upgradeLevel("tesla", 1);
  EXPECT_FALSE(towers.set_playable("tesla", true));  // three already playable
  EXPECT_TRUE(towers.set_playable("ice", false));
  EXPECT_EQ(ud.get_string("tower_playable_ice"), "no");
  EXPECT_TRUE(towers.set_playable("tesla", true));
  EXPECT_EQ(ud.get_string("tower_playable_tesla"), "yes");
  EXPECT_EQ(towers.get_playable_tower_name(0), "archer");
  EXPECT_EQ(towers.get_playable_tower_name(2), "tesla");
  // Valid indexes run from 0 to 2 here; one past the end gives an empty name.
  EXPECT_EQ(towers.get_playable_tower_name(3), "");
  std::list<std::string> playable;
  towers.fetch_playable_tower_names(playable);
  EXPECT_EQ(playable, (std::list<std::string>{"archer", "cannon", "tesla"}));
  towers.load();  // the choice is read back from the saved data
  EXPECT_TRUE(towers.get_playable("tesla", false));
  EXPECT_FALSE(towers.get_playable("ice", false));
}

TEST_F(TowersInfoTest, EmptyDefaultListMakesEveryTowerPlayable) {
  progress_test::useDataFolder(progress_test::fixture("alldefault"));
  // The catalogue was loaded from the other folder in SetUp(), so it has to be loaded again after
  // the switch.
  towers.load();
  EXPECT_EQ(towers.get_playable_count_max(), 2);
  EXPECT_EQ(towers.get_playable_count(), 2);
  // No unit files at all: every statistic sits at the bottom instead of dividing by zero.
  EXPECT_EQ(towers.get_dmg("a", 1), 1);
  EXPECT_EQ(towers.get_spd("b", 1), 1);
}
