// End-to-end: a new player in the real kelvaro binary is guided from the campaign map into the
// first level. On the map a hint points at the first flag, in the launch window at Normal; in
// the level a hint points at a tower place; tapping the place brings the build hint, building
// the tower the wave hint, calling the wave the landing-party hint, and landing a party ends it. The saved data counts
// every step, so none shows again. A player back for the third level is shown the rubble, then the tesla coil.
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "../gamescene/KelvaroRun.h"

namespace fs = std::filesystem;

namespace {

using kelvaro_run::slurp;

// A screenshot, read as colours 0xRRGGBB at design coordinates (y up).
struct Picture {
  kelvaro_run::Picture shot;
  int w = 0;
  unsigned at(int x, int y) const {
    const unsigned char* p = shot.at(x, y);
    return unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2];
  }
};

bool near(unsigned a, unsigned b, int tolerance = 30) {
  for (int shift : {16, 8, 0})
    if (std::abs(int(a >> shift & 255) - int(b >> shift & 255)) > tolerance) return false;
  return true;
}

// The art's colours: the hint arrow and the information edge of the speech plate.
constexpr unsigned kArrow = 0xffd34e;
constexpr unsigned kPlateEdge = 0x6fb3d8;

struct TutorialE2E : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    if (!fs::exists(fs::path(KELVARO_BINARY_DIR) / "kelvaro")) GTEST_SKIP() << "kelvaro is not built";
    dir = fs::temp_directory_path() / ("kelvaro_e2e_tutorial_" + std::to_string(::getpid()));
    fs::remove_all(dir);
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }
  // A new player (fresh save) with the taps (design points); returns the last frame.
  Picture play(const std::string& taps, int frames, bool freshSave = true) {
    if (freshSave) {
      fs::remove_all(dir / "save");
      fs::create_directories(dir / "save");
    }
    kelvaro_run::Picture shot = kelvaro_run::play(dir, taps, frames, 250);
    return Picture{shot, shot.w};
  }
  std::string saved() const { return slurp(dir / "save" / "xmlfile_pugi.xml"); }
  // A player who has passed the first two levels with their guides and taken today's gift.
  void savedAfterTwoLevels() {
    fs::remove_all(dir / "save");
    fs::create_directories(dir / "save");
    std::ofstream out(dir / "save" / "xmlfile_pugi.xml");
    out << "<?xml version=\"1.0\"?>\n<root>\n";
    const std::pair<const char*, std::string> values[] = {
        {"eula_accept", "yes"}, {"level_passed", "2"}, {"scores_3", "10"},
        {"tower_upgrade_levelgun", "1"}, {"tower_upgrade_levelcannon", "1"},
        {"tower_upgrade_levelflak", "1"}, {"tower_upgrade_leveltesla", "1"},
        {"map_level_0_pathshowed", "1"}, {"map_level_1_pathshowed", "1"}, {"map_level_2_pathshowed", "1"},
        {"GameOpenComboCount", "0"}, {"GameOpenLastTime", std::to_string(std::time(nullptr))},
        {"tutorialmap_firstflag", "2"}, {"tutorialmap_launch", "2"}, {"tutoriallevel1_place", "2"},
        {"tutoriallevel1_build", "2"}, {"tutoriallevel1_wave", "2"}, {"tutoriallevel1_skill", "2"},
        {"tutoriallevel1_gears", "2"}, {"tutoriallevel2_hero", "2"}, {"tutoriallevel2_flak", "2"}};
    for (const auto& [key, value] : values) out << "\t<" << key << " value=\"" << value << "\" />\n";
    out << "</root>\n";
  }
  static bool counter(const std::string& save, const std::string& name, int value) {
    return save.find("<tutorial" + name + " value=\"" + std::to_string(value) + "\"") != std::string::npos;
  }
};

// Licence, Play, the first flag, Normal: the first level runs from about frame 640.
const std::string kToLevel = "--tap 443,203@200 --tap 567,180@350 --tap 165,290@520 --tap 708,393@580";
// The first wave icon flies the camera to the top of the map (landed by frame 1000): the place
// at map (680, 470) is then at screen 680,258; the cannon's button (top left of the build
// menu) and its confirm button.
const std::string kBuild = " --tap 680,258@1000 --tap 614,324@1030 --tap 614,324@1060";
// The wave icon at the road's entry, which the next hint points at.
const std::string kCallWave = " --tap 150,330@1095";

TEST_F(TutorialE2E, NewPlayerIsGuidedToTheFirstTowerAndTheLandingParty) {
  // The map: the arrow above the first flag.
  Picture map = play("--tap 443,203@200 --tap 567,180@350", 500);
  ASSERT_GT(map.w, 0);
  EXPECT_TRUE(near(map.at(176, 390), kArrow)) << std::hex << map.at(176, 390);
  EXPECT_TRUE(counter(saved(), "map_firstflag", 1)) << saved();

  Picture first = play(kToLevel, 1000);
  ASSERT_GT(first.w, 0);
  // The arrow above the place and the speech plate above it.
  EXPECT_TRUE(near(first.at(680, 350), kArrow)) << std::hex << first.at(680, 350);
  EXPECT_TRUE(near(first.at(456, 395), kPlateEdge)) << std::hex << first.at(456, 395);
  std::string save = saved();
  // The flag and the launch window's hint were followed.
  EXPECT_TRUE(counter(save, "map_firstflag", 2)) << save;
  EXPECT_TRUE(counter(save, "map_launch", 2)) << save;
  EXPECT_TRUE(counter(save, "level1_place", 1)) << save;

  Picture built = play(kToLevel + kBuild + kCallWave, 1110);
  ASSERT_GT(built.w, 0);
  // The place hint is gone, the wave was called; the landing-party hint points at its button.
  EXPECT_FALSE(near(built.at(680, 350), kArrow));
  EXPECT_TRUE(near(built.at(966, 162), kArrow)) << std::hex << built.at(966, 162);
  EXPECT_TRUE(near(built.at(344, 503), kPlateEdge)) << std::hex << built.at(344, 503);
  save = saved();
  EXPECT_TRUE(counter(save, "level1_place", 2)) << save;
  EXPECT_TRUE(counter(save, "level1_build", 2)) << save;
  EXPECT_TRUE(counter(save, "level1_wave", 2)) << save;
  EXPECT_TRUE(counter(save, "level1_skill", 1)) << save;

  // Once the button is charged (25 s after the camera flight opened the interface): the
  // button, then a point on the road (map (400, 330)); the party lands and the last hint goes.
  Picture landed = play(kToLevel + kBuild + kCallWave + " --tap 966,70@2400 --tap 400,118@2430", 2500);
  ASSERT_GT(landed.w, 0);
  EXPECT_FALSE(near(landed.at(966, 162), kArrow));
  EXPECT_FALSE(near(landed.at(344, 503), kPlateEdge));
  save = saved();
  EXPECT_TRUE(counter(save, "level1_skill", 2)) << save;
}

// Play, the third flag, Normal: the third level runs, the camera lands over its first road by
// about frame 1000.
const std::string kToThirdLevel = "--tap 443,203@100 --tap 567,180@200 --tap 765,260@300 --tap 708,395@360";

TEST_F(TutorialE2E, ThirdLevelPointsAtTheRubbleThenAtTheTeslaCoil) {
  // The arrow over the rubble (map 760,560, on the screen 760,348) and the plate at the top.
  savedAfterTwoLevels();
  Picture entered = play(kToThirdLevel, 1000, false);
  ASSERT_GT(entered.w, 0);
  EXPECT_TRUE(near(entered.at(760, 450), kArrow)) << std::hex << entered.at(760, 450);
  EXPECT_TRUE(near(entered.at(344, 503), kPlateEdge)) << std::hex << entered.at(344, 503);
  EXPECT_TRUE(counter(saved(), "level3_roads", 1)) << saved();

  // A place tapped (map 430,570): the rubble hint goes, the build menu's hint takes the top.
  savedAfterTwoLevels();
  Picture menu = play(kToThirdLevel + " --tap 430,358@1000", 1040, false);
  ASSERT_GT(menu.w, 0);
  EXPECT_FALSE(near(menu.at(760, 450), kArrow));
  EXPECT_TRUE(near(menu.at(344, 503), kPlateEdge)) << std::hex << menu.at(344, 503);
  const std::string save = saved();
  EXPECT_TRUE(counter(save, "level3_roads", 2)) << save;
  EXPECT_TRUE(counter(save, "level3_tesla", 1)) << save;
}

}  // namespace
