// End-to-end: the real kelvaro binary in the first level of the campaign. The player opens
// the bonus box, drops a road mine on the road, selects the hero by tapping it and sends it
// along the roads to another spot; the screenshot shows the mine, the hero at its new spot
// and the hero's portrait in its selected look, and the saved data has one mine fewer.
#include <unistd.h>

#include "KelvaroRun.h"

using namespace kelvaro_run;

TEST(HeroBoxE2E, DropAMineAndSendTheHeroOnTheFirstLevel) {
  if (!fs::exists(binary())) GTEST_SKIP() << "kelvaro is not built";
  const fs::path dir = fs::temp_directory_path() / ("kelvaro_e2e_herobox_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "save");
  // Licence, Play, the first flag, Normal (as in the other level tests). The first wave icon
  // flies the camera to the top of the map; a drag brings back its middle: screen = map - (0, 106).
  const std::string toLevel =
      "--tap 443,203@200 --tap 567,180@350 --tap 165,290@520 --tap 708,393@580 --drag 600,300:600,406@990";
  // The box's crate button (top right), the mine slot, then the road at map (1000, 300).
  const std::string mine = " --tap 870,580@1000 --tap 766,580@1015 --tap 1000,194@1030";
  // The hero stands at the rally flag, map (860, 300); the order: map (560, 450), around
  // two bends of the road.
  const std::string hero = " --tap 860,200@1060 --tap 560,344@1090";
  Picture shot = play(dir, toLevel + mine + hero, 2100);
  ASSERT_GT(shot.w, 0);

  // The hero's blue coat where it was sent (nothing blue lies there on the map).
  EXPECT_GT(countNear(shot, 520, 320, 600, 400, 0x3b7fa8, 30), 150) << "the hero is not where it was sent";
  // The mine's steel shell on the road.
  EXPECT_GT(countNear(shot, 975, 185, 1025, 215, 0x5f6b73, 30), 30) << "no mine on the road";
  // The portrait's ring is green while the hero is selected (brass otherwise).
  EXPECT_TRUE(near(shot.at(32, 70), 0xa8c95a, 40) || near(shot.at(32, 70), 0x5f9e35, 40)) << "the portrait is not selected";
  // Three mines come with a new game; one is spent.
  const std::string saved = slurp(dir / "save" / "xmlfile_pugi.xml");
  EXPECT_NE(saved.find("<bonusitem1 value=\"2\""), std::string::npos) << "the mine was not counted";
  fs::remove_all(dir);
}
