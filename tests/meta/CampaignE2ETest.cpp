// End-to-end: the real kelvaro binary under SDL's offscreen driver goes from the title to the
// campaign map, opens the first level's launch window and starts the level through the
// loading scene into the game scene; the saved-data file shows each step.
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {
std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
}  // namespace

TEST(CampaignE2E, TitleToMapToLaunchWindowToLevel) {
  const fs::path bin = fs::path(KELVARO_BINARY_DIR) / "kelvaro";
  ASSERT_TRUE(fs::exists(bin)) << bin;
  const fs::path dir = fs::temp_directory_path() / ("kelvaro_e2e_campaign_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "save");
  // Design points (the window is the design size, 1136 x 640): accept the licence, Play, the
  // first flag, Normal in the launch window. Then the loading scene runs the level.
  const std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 timeout 120 '" +
                          bin.string() + "' --data '" + (fs::path(KELVARO_BINARY_DIR) / "data").string() +
                          "' --save-dir '" + (dir / "save").string() +
                          "' --window 1136x640 --screenshot '" + (dir / "shot.png").string() +
                          "' --frames 900 --tap 443,203@200 --tap 567,180@350 --tap 165,290@520 --tap 708,393@580 > '" +
                          (dir / "log.txt").string() + "' 2>&1";
  const int status = std::system(cmd.c_str());
  const std::string log = slurp(dir / "log.txt");
  ASSERT_EQ(status, 0) << log;
  EXPECT_TRUE(fs::exists(dir / "shot.png"));
  const std::string saved = slurp(dir / "save" / "xmlfile_pugi.xml");
  EXPECT_NE(saved.find("eula_accept"), std::string::npos) << "licence not accepted";
  EXPECT_NE(saved.find("map_level_0_pathshowed"), std::string::npos) << "the map was never shown";
  // The level started and took its fuel (10 at the start, 1 for the first level).
  EXPECT_EQ(log.find("LoadLevelScene: no game scene"), std::string::npos) << log;
  EXPECT_NE(saved.find("<scores_3 value=\"9\""), std::string::npos) << saved;
  fs::remove_all(dir);
}
