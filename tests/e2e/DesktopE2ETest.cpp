// Runs the real programs: kelvaro-tool packs a sheet, kelvaro shows the engine's test scene
// under SDL's off-screen driver, and the screenshot's pixels are checked at known places.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Engine.h"

// Covers the whole path from loose PNG files to pixels on the screen. SetUp writes coloured
// swatches into a temporary directory, pack() turns them into data/testscene/sheet, and shoot()
// points the game at that data directory and loads the picture it leaves. The tests then compare
// single points through at() and near(). A test has to pack before it shoots, since the sheet
// exists on disk from then on. The last test skips the game and reads the sheet through the engine
// linked into this process.
extern char** environ;

namespace fs = std::filesystem;
using namespace engine;

namespace {

// Blocks until the child ends and returns its exit code. A failed spawn and a child killed by a
// signal both give -1, so a crash can't pass for exit code 0. posix_spawn does no PATH search,
// hence args[0] must be a path to the program.
int run(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {}) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    bool replaced = false;
    // Compares names up to and including the '='. For "SDL_VIDEODRIVER=offscreen" that is 16
    // characters, so an inherited SDL_VIDEODRIVER=x11 is dropped, while a longer name with the
    // same beginning stays.
    for (auto& x : extraEnv) replaced = replaced || v.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0;
    if (!replaced) envStore.push_back(v);
  }
  for (auto& e : extraEnv) envStore.push_back(e);
  std::vector<char*> envp;
  // These pointers reach into envStore's strings, so it must be complete by now: a later push_back
  // could move them.
  for (auto& e : envStore) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Rgb {
  int r, g, b;
};

struct DesktopE2E : ::testing::Test {
  fs::path dir;
  std::string bin = KELVARO_BINARY_DIR;
  // the GL and X libraries loaded by SDL keep allocations we do not own
  std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "SDL_RENDER_DRIVER=software",
                                  "ASAN_OPTIONS=detect_leaks=0"};
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's files.
    dir = fs::temp_directory_path() / ("kelvaro_e2e_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "png");
    fs::create_directories(dir / "data/testscene");
    ASSERT_TRUE(fs::exists(bin + "/kelvaro")) << "build the kelvaro program first";
    ASSERT_TRUE(fs::exists(bin + "/kelvaro-tool")) << "build kelvaro-tool first";
    struct S {
      const char* name;
      int w, h;
      Color4B c;
    } swatches[] = {{"red.png", 100, 100, {255, 0, 0, 255}},   {"green.png", 200, 80, {0, 200, 0, 255}},
                    {"blue.png", 300, 40, {0, 0, 255, 255}},   {"magenta.png", 120, 120, {255, 0, 255, 255}},
                    {"cyan.png", 300, 300, {0, 255, 255, 255}}, {"yellow.png", 100, 100, {255, 255, 0, 255}}};
    for (auto& s : swatches) {
      // a transparent border that --trim removes again
      int W = s.w + 6, H = s.h + 6;
      // Zero bytes make the border fully transparent. With 3 pixels on each side, cyan.png becomes
      // 306x306 around a 300x300 core, the two sizes the last test expects.
      std::vector<uint8_t> px(static_cast<size_t>(W) * H * 4, 0);
      for (int y = 3; y < H - 3; ++y)
        for (int x = 3; x < W - 3; ++x) {
          uint8_t* p = &px[(static_cast<size_t>(y) * W + x) * 4];
          p[0] = s.c.r; p[1] = s.c.g; p[2] = s.c.b; p[3] = 255;
        }
      ASSERT_TRUE(Image::writePNG((dir / "png" / s.name).string(), px.data(), W, H));
    }
  }
  void TearDown() override { fs::remove_all(dir); }

  // Returns the tool's exit code, so that a test can also expect a refusal. Extra options go in
  // before the input directory, which stays the last argument.
  int pack(const std::vector<std::string>& extra) {
    std::vector<std::string> a = {bin + "/kelvaro-tool", "pack", "--out", (dir / "data/testscene/sheet").string(),
                                  "--format", "pvr.ccz", "--padding", "2", "--trim", "--max-size", "2048"};
    a.insert(a.end(), extra.begin(), extra.end());
    a.push_back((dir / "png").string());
    return run(a);
  }
  Image shoot(const std::vector<std::string>& input) {
    std::string shot = (dir / "shot.png").string();
    // Without this, a picture from an earlier call could stand in for one the game failed to
    // write.
    fs::remove(shot);
    std::vector<std::string> a = {bin + "/kelvaro", "--data", (dir / "data").string(), "--save-dir",
                                  (dir / "save").string(), "--window", "1366x768", "--test-scene",
                                  "--screenshot", shot, "--frames", "30"};
    a.insert(a.end(), input.begin(), input.end());
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void.
    EXPECT_EQ(run(a, env), 0);
    Image img;
    EXPECT_TRUE(img.initWithFile(shot)) << img.getError();
    return img;
  }
  // design coordinates (origin bottom-left) of a 1366x768 picture
  static Rgb at(const Image& img, int x, int y) {
    // Rows are stored from the top, so y is flipped: in a picture 768 high, y = 40 reads row 727.
    // The point must lie inside the picture, as nothing is checked here.
    const uint8_t* p = img.getData() + (static_cast<size_t>(img.getHeight() - 1 - y) * img.getWidth() + x) * 4;
    return {p[0], p[1], p[2]};
  }
  // Each channel may be off by up to 23. Black still differs from the background (20, 30, 60),
  // whose green is 30 away.
  static bool near(Rgb a, Rgb b) { return std::abs(a.r - b.r) < 24 && std::abs(a.g - b.g) < 24 && std::abs(a.b - b.b) < 24; }
};

}  // namespace

TEST_F(DesktopE2E, TestSceneDrawsSheetLabelMenuProgressAndClipping) {
  ASSERT_EQ(pack({}), 0);
  Image img = shoot({"--tap", "683,400@5"});
  ASSERT_EQ(img.getWidth(), 1366);
  ASSERT_EQ(img.getHeight(), 768);
  const Rgb bg{20, 30, 60}, red{255, 0, 0}, green{0, 200, 0}, blue{0, 0, 255}, magenta{255, 0, 255},
      cyan{0, 255, 255}, yellow{255, 255, 0};
  // The radial points lie 30 pixels either side of (1100, 200), one per quarter. The outside
  // points of the clipped node are 80 and 100 pixels from the inside one, little against a swatch
  // 300 wide.
  struct P {
    const char* what;
    int x, y;
    Rgb want;
  } probes[] = {
      {"background", 683, 40, bg},
      {"sprite from the sheet", 200, 600, red},
      {"trimmed sprite keeps its size", 153, 553, red},
      {"menu item", 683, 400, green},
      {"the tap activated the item", 1100, 600, yellow},
      {"bar: filled half", 560, 200, blue},
      {"bar: empty half", 800, 200, bg},
      {"radial: top-right quarter", 1130, 230, magenta},
      {"radial: top-left is empty", 1070, 230, bg},
      {"radial: bottom-right is empty", 1130, 170, bg},
      {"clipped node inside", 200, 200, cyan},
      {"clipped node outside the rectangle", 300, 300, bg},
      {"clipped node left of the rectangle", 120, 200, bg},
  };
  for (auto& p : probes) {
    Rgb c = at(img, p.x, p.y);
    EXPECT_TRUE(near(c, p.want)) << p.what << ": got " << c.r << "," << c.g << "," << c.b;
  }
  // Glyph edges are hard to predict, so bright pixels are counted over a 170x40 box instead of
  // probing one point.
  int bright = 0;
  for (int y = 680; y < 720; ++y)
    for (int x = 600; x < 770; ++x) {
      Rgb c = at(img, x, y);
      if (c.r > 200 && c.g > 200 && c.b > 200) ++bright;
    }
  EXPECT_GT(bright, 200) << "the title label";
}

TEST_F(DesktopE2E, WithoutTheTapTheMarkerStaysGreyAndHeadlessRunsExitCleanly) {
  ASSERT_EQ(pack({}), 0);
  Image img = shoot({});
  EXPECT_TRUE(near(at(img, 1100, 600), Rgb{90, 90, 90}));
  // The headless runs don't pass env, so they get the caller's environment unchanged.
  EXPECT_EQ(run({bin + "/kelvaro", "--headless", "--test-scene", "--frames", "3", "--key", "back@2"}), 0);
  // headless screenshots are drawn in memory
  std::string shot = (dir / "headless.png").string();
  EXPECT_EQ(run({bin + "/kelvaro", "--headless", "--test-scene", "--data", (dir / "data").string(), "--screenshot", shot,
                 "--frames", "20", "--tap", "683,400@3"}),
            0);
  Image h;
  ASSERT_TRUE(h.initWithFile(shot)) << h.getError();
  EXPECT_TRUE(near(at(h, 200, 600), Rgb{255, 0, 0}));
  EXPECT_TRUE(near(at(h, 1100, 600), Rgb{255, 255, 0}));
  EXPECT_TRUE(near(at(h, 1130, 230), Rgb{255, 0, 255}));
  EXPECT_EQ(run({bin + "/kelvaro", "--frames", "x"}), 2);
}

TEST_F(DesktopE2E, PackedEncryptedSheetReadsBackWithTheKey) {
  ASSERT_EQ(pack({"--key", "0x01020304,5,0xFFFFFFFF,42", "--prefix", "ui/"}), 0);
  // Three key parts instead of four are refused. This call names the same output, and the reads
  // below still need the sheet from the first one.
  EXPECT_EQ(pack({"--key", "1,2,3"}), 2);
  Director::getInstance()->reset();
  std::string plist = (dir / "data/testscene/sheet.plist").string();
  clearTextureKey();
  // The read is meant to fail, so its messages are silenced and the old sink is put back right
  // after.
  auto old = setLogSink([](const std::string&) {});
  EXPECT_TRUE(SpriteFrameCache::readFramesFromFile(plist).empty());  // no key: no texture
  setLogSink(old);
  // Same four parts, in the same order, as given to the tool. The second read must succeed
  // although the first one of this file failed.
  setTextureKeyPart(0, 0x01020304);
  setTextureKeyPart(1, 5);
  setTextureKeyPart(2, 0xFFFFFFFF);
  setTextureKeyPart(3, 42);
  auto frames = SpriteFrameCache::readFramesFromFile(plist);
  ASSERT_EQ(frames.size(), 6u);
  SpriteFrame* cyan = nullptr;
  for (auto& [name, f] : frames)
    if (name == "ui/cyan.png") cyan = f;
  ASSERT_NE(cyan, nullptr);
  EXPECT_EQ(cyan->getRect().size, Size(300, 300));
  EXPECT_EQ(cyan->getOriginalSize(), Size(306, 306));
  auto px = cyan->getTexture()->getRGBA();
  const Rect r = cyan->getRect();
  // Ten pixels in from the frame's corner, clear of its edges.
  const uint8_t* p = &px[(static_cast<size_t>(r.origin.y + 10) * cyan->getTexture()->getPixelsWide() + r.origin.x + 10) * 4];
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[1], 255);
  EXPECT_EQ(p[2], 255);
  // The key is shared by the whole process, so it must not stay set for later tests.
  clearTextureKey();
  Director::getInstance()->reset();
}
