// End-to-end: the real kelvaro binary, from the title through the map and the loading scene
// into the first level, where a tap on a tower place and two presses build a cannon; the
// screenshot shows the cannon where the place was.
#include <unistd.h>
#include <gtest/gtest.h>

#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgba;
  // Pixel at design coordinates (y up).
  const unsigned char* at(int x, int y) const { return &rgba[(size_t(h - 1 - y) * w + x) * 4]; }
};

Picture readPng(const std::string& path) {
  Picture p;
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return p;
  img.format = PNG_FORMAT_RGBA;
  p.w = int(img.width);
  p.h = int(img.height);
  p.rgba.resize(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, p.rgba.data(), 0, nullptr)) p = Picture();
  return p;
}

bool near(const unsigned char* px, unsigned rgb, int tolerance) {
  const int c[3] = {int(rgb >> 16) & 255, int(rgb >> 8) & 255, int(rgb) & 255};
  for (int i = 0; i < 3; ++i)
    if (std::abs(px[i] - c[i]) > tolerance) return false;
  return true;
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the game with the taps (design points) and returns the screenshot.
Picture play(const fs::path& dir, const std::string& taps, int frames) {
  const fs::path bin = fs::path(KELVARO_BINARY_DIR) / "kelvaro";
  const std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 timeout 200 '" +
                          bin.string() + "' --data '" + (fs::path(KELVARO_BINARY_DIR) / "data").string() +
                          "' --save-dir '" + (dir / "save").string() + "' --window 1136x640 --screenshot '" +
                          (dir / "shot.png").string() + "' --frames " + std::to_string(frames) + " " + taps + " > '" +
                          (dir / "log.txt").string() + "' 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << slurp(dir / "log.txt");
  return readPng((dir / "shot.png").string());
}

}  // namespace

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
