// End-to-end: the real kelvaro binary, from the title through the map and the loading scene
// into the first level, where a tap on a tower place and two presses build a cannon; the
// screenshot shows the cannon where the place was.
#include <unistd.h>

#include "KelvaroRun.h"

using namespace kelvaro_run;

TEST(GameSceneE2E, BuildACannonOnTheFirstLevel) {
  const fs::path bin = fs::path(KELVARO_BINARY_DIR) / "kelvaro";
  if (!fs::exists(bin)) GTEST_SKIP() << "kelvaro is not built";
  const fs::path dir = fs::temp_directory_path() / ("kelvaro_e2e_gamescene_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "save");
  // Licence, Play, the first flag, Normal; then in the level the place at map (680, 470)
  // (screen 680,362 with the camera at the start), the first tower button (the cannon) and
  // its confirm button in the same spot.
  const std::string toLevel = "--tap 443,203@200 --tap 567,180@350 --tap 165,290@520 --tap 708,393@580";
  const std::string build = " --tap 680,362@1000 --tap 616,440@1030 --tap 616,440@1060";
  Picture before = play(dir, toLevel, 1000);
  ASSERT_GT(before.w, 0);
  // The empty place: the cream centre of its brass ring.
  EXPECT_TRUE(near(before.at(680, 362), 0xe8dab4, 40)) << "no tower place where the level has one";
  fs::remove_all(dir / "save");
  fs::create_directories(dir / "save");
  Picture after = play(dir, toLevel + build, 1100);
  ASSERT_GT(after.w, 0);
  // The cannon's wooden base stands there now.
  EXPECT_TRUE(near(after.at(680, 394), 0x9a5f34, 40)) << "no cannon on the place";
  const std::string saved = slurp(dir / "save" / "xmlfile_pugi.xml");
  EXPECT_NE(saved.find("<scores_3 value=\"9\""), std::string::npos) << "the level did not start (fuel not paid)";
  fs::remove_all(dir);
}
