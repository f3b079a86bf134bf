// End-to-end: the real kelvaro binary, from the title through the map and the loading scene
// into the first level, where a tap on a tower place opens the build menu with all four
// towers and two presses build the rifle nest; the screenshots show the build menu and then
// the new tower's own menu.
#include <unistd.h>

#include "KelvaroRun.h"

using namespace kelvaro_run;

TEST(GameSceneE2E, FourTowerBuildMenuBuildsTheRifleNest) {
  const fs::path bin = fs::path(KELVARO_BINARY_DIR) / "kelvaro";
  if (!fs::exists(bin)) GTEST_SKIP() << "kelvaro is not built";
  const fs::path dir = fs::temp_directory_path() / ("kelvaro_e2e_gamescene_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "save");
  // Licence, Play, the first flag, Normal. The first wave icon flies the camera to the top of
  // the map, where the place at map (680, 470) is on screen at (680, 258); its build menu has
  // the four towers around it (cannon, flak, gun, tesla by name), the gun bottom left.
  const std::string toLevel = "--tap 443,203@200 --tap 567,180@350 --tap 165,290@520 --tap 708,393@580";
  const std::string open = " --tap 680,258@1000";
  const std::string build = " --tap 614,192@1030 --tap 614,192@1060";
  Picture menu = play(dir, toLevel + open, 1010);
  ASSERT_GT(menu.w, 0);
  // The wave icon waits at the road entry (brick centre in its brass frame).
  EXPECT_TRUE(near(menu.at(150, 330), 0xc0442e, 50)) << "no wave icon at the road entry";
  // Four slots: the cannon and gun buttons (green field), flak and tesla locked (grey lock
  // picture) at the first level, each with its price below.
  EXPECT_TRUE(near(menu.at(614 - 20, 324 + 20), 0x8cc452, 40)) << "no cannon button top left";
  EXPECT_TRUE(near(menu.at(614 - 20, 192 + 20), 0x8cc452, 40)) << "no gun button bottom left";
  EXPECT_TRUE(near(menu.at(746 - 20, 324 + 20), 0x9a9187, 40)) << "flak is not locked";
  EXPECT_TRUE(near(menu.at(746 - 20, 192 + 20), 0x9a9187, 40)) << "tesla is not locked";
  fs::remove_all(dir / "save");
  fs::create_directories(dir / "save");
  // Built, the level's tutorial explains the next step over the map; a tap on the new tower
  // then opens its own menu: sell (an orange coin below) and the lock above (the laboratory
  // has not opened level 2 of the gun yet).
  Picture after = play(dir, toLevel + open + build + " --tap 680,258@1090", 1110);
  ASSERT_GT(after.w, 0);
  EXPECT_TRUE(near(after.at(660, 175), 0xe08a2c, 40)) << "no tower menu (sell) on the place";
  EXPECT_TRUE(near(after.at(660, 350), 0x7a6f66, 40)) << "no upgrade lock on the rifle nest";
  const std::string saved = slurp(dir / "save" / "xmlfile_pugi.xml");
  EXPECT_NE(saved.find("<scores_3 value=\"9\""), std::string::npos) << "the level did not start (fuel not paid)";
  fs::remove_all(dir);
}
