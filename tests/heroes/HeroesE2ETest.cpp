// End-to-end: the real kelvaro binary goes from the title to the campaign map, opens the hero
// room from the map's button, opens Captain Rook's card, spends his skill point and buys him a
// level; the saved-data file shows each step.
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <pugixml.hpp>

#include "../gamescene/KelvaroRun.h"

namespace fs = std::filesystem;

TEST(HeroesE2E, MapToHeroRoomToCardSkillAndLevelAreSaved) {
  const fs::path bin = fs::path(KELVARO_BINARY_DIR) / "kelvaro";
  ASSERT_TRUE(fs::exists(bin)) << bin;
  const fs::path dir = fs::temp_directory_path() / ("kelvaro_e2e_heroes_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "save");
  // Design points (window = design size 1136 x 640, y up): licence, Play, the map's hero button,
  // Captain Rook's button, his first skill twice (pick, then train), the card's level-up button.
  const std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 timeout 150 '" +
                          bin.string() + "' --data '" + (fs::path(KELVARO_BINARY_DIR) / "data").string() +
                          "' --save-dir '" + (dir / "save").string() +
                          "' --window 1136x640 --screenshot '" + (dir / "shot.png").string() +
                          "' --frames 800 --tap 443,203@200 --tap 567,180@350 --tap 526,60@500 --tap 423,300@600"
                          " --tap 418,407@660 --tap 418,407@700 --tap 838,117@740 > '" +
                          (dir / "log.txt").string() + "' 2>&1";
  const int status = std::system(cmd.c_str());
  std::ifstream logFile(dir / "log.txt");
  std::stringstream log;
  log << logFile.rdbuf();
  ASSERT_EQ(status, 0) << log.str();
  EXPECT_TRUE(fs::exists(dir / "shot.png"));
  pugi::xml_document saved;
  ASSERT_TRUE(saved.load_file((dir / "save" / "xmlfile_pugi.xml").c_str()));
  auto value = [&](const char* key) { return std::string(saved.child("root").child(key).attribute("value").as_string()); };
  EXPECT_EQ(value("heroroom_visited"), "yes") << "the hero room was never entered";
  EXPECT_EQ(value("newlabelhs0"), "yes") << "Captain Rook's card was never opened";
  EXPECT_EQ(value("hero_pointshero10"), "1") << "his skill point was not spent";
  EXPECT_FLOAT_EQ(std::stof(value("hero_exphero1").empty() ? "0" : value("hero_exphero1")), 120.f) << "no level bought";
  EXPECT_EQ(value("scores_1"), "220") << "the level costs 80 gold";
  fs::remove_all(dir);
}

// The real binary in the first level: once Captain Rook's Call to Arms has charged, a tap on its
// button and one on the road drop his guards there; the screenshot shows their blue coats on
// the road (nothing blue lies there otherwise).

TEST(HeroesE2E, CallToArmsDropsGuardsOnTheTappedRoad) {
  using namespace kelvaro_run;
  if (!fs::exists(binary())) GTEST_SKIP() << "kelvaro is not built";
  const fs::path dir = fs::temp_directory_path() / ("kelvaro_e2e_herosk_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "save");
  // Licence, Play, the first flag, Normal; the drag brings back the middle of the map. The skill
  // button stands above the portrait; its 30 s charge starts when the interface opens.
  const std::string toLevel =
      "--tap 443,203@200 --tap 567,180@350 --tap 165,290@520 --tap 708,393@580 --drag 600,300:600,406@990";
  const std::string skill = " --tap 70,190@2700 --tap 400,225@2720";
  Picture before = play(dir, toLevel, 1000);
  ASSERT_GT(before.w, 0);
  EXPECT_LT(countNear(before, 340, 215, 460, 300, 0x3b7fa8, 30), 20) << "blue on the road before the call";
  fs::remove_all(dir / "save");
  fs::create_directories(dir / "save");
  Picture shot = play(dir, toLevel + skill, 2760);
  ASSERT_GT(shot.w, 0);
  EXPECT_GT(countNear(shot, 340, 215, 460, 300, 0x3b7fa8, 30), 100) << "no guards where the call was aimed";
  fs::remove_all(dir);
}
