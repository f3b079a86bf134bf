// End-to-end: the real kelvaro binary under SDL's offscreen video driver, driven by injected
// taps, checked through its screenshots and the saved-data file it leaves behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;
namespace fs = std::filesystem;

namespace {

const std::string kBin = KELVARO_BINARY_DIR;
// The window is exactly the design size (1136 x 640), so design point (x, y) is pixel (x, 640 - y).
constexpr int kW = 1136, kH = 640;

struct Result {
  int status = -1;
  std::string out, err;
  std::string all() const { return out + err; }
};

std::string slurp(const fs::path& file) {
  std::string s;
  if (FILE* f = std::fopen(file.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
  }
  fs::remove(file);
  return s;
}

// Runs a program with the offscreen drivers, killing it after timeout seconds. The game's
// leak report is switched off: the GL driver it loads keeps blocks to the end of the process
// in modules that are gone by the time of the report; our own code's leaks are checked by the
// in-process screen tests. Sanitizer errors still end the game with a failure.
Result run(const std::vector<std::string>& args, int timeoutSec = 90, bool game = false,
           const std::string& audioFile = "") {
  Result r;
  const fs::path out = fs::temp_directory_path() / ("kelvaro_e2e_" + std::to_string(getpid()) + ".out");
  const fs::path err = fs::temp_directory_path() / ("kelvaro_e2e_" + std::to_string(getpid()) + ".err");
  // Sound goes nowhere, or into a file of raw samples when the test listens.
  std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen"};
  if (audioFile.empty()) {
    env.push_back("SDL_AUDIODRIVER=dummy");
  } else {
    env.push_back("SDL_AUDIODRIVER=disk");
    env.push_back("SDL_DISKAUDIOFILE=" + audioFile);
  }
  std::string asan = "ASAN_OPTIONS=";
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    if (v.rfind("ASAN_OPTIONS=", 0) == 0)
      asan = v + ":";
    else if (v.rfind("SDL_VIDEODRIVER=", 0) != 0 && v.rfind("SDL_AUDIODRIVER=", 0) != 0 &&
             v.rfind("SDL_DISKAUDIOFILE=", 0) != 0)
      env.push_back(v);
  }
  if (game) env.push_back(asan + "detect_leaks=0");
  else if (asan != "ASAN_OPTIONS=") env.push_back(asan.substr(0, asan.size() - 1));
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) return r;
  posix_spawn_file_actions_destroy(&fa);
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSec);
  int st = 0;
  while (waitpid(pid, &st, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      waitpid(pid, &st, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.out = slurp(out);
  r.err = slurp(err);
  return r;
}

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
  if (!png_image_finish_read(&img, nullptr, p.rgba.data(), 0, nullptr)) p = {};
  return p;
}

bool near(const unsigned char* px, unsigned rgb, int tol) {
  const int c[3] = {int(rgb >> 16) & 255, int(rgb >> 8) & 255, int(rgb) & 255};
  for (int i = 0; i < 3; ++i)
    if (std::abs(px[i] - c[i]) > tol) return false;
  return true;
}

// Pixels of the design rectangle [x0,x1) x [y0,y1) near the colour.
int count(const Picture& p, int x0, int y0, int x1, int y1, unsigned rgb, int tol) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += near(p.at(x, y), rgb, tol);
  return n;
}

class TitleE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kelvaro_e2e_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "save");
    ASSERT_TRUE(fs::exists(kBin + "/kelvaro")) << "kelvaro was not built";
    ASSERT_TRUE(fs::exists(kBin + "/data/kelvaropro/ini/maings/mainlayer.xml")) << "content was not built";
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string save() const { return (dir_ / "save").string(); }
  std::string shot(const std::string& name) const { return (dir_ / name).string(); }

  Result game(const std::vector<std::string>& extra, const std::string& audioFile = "") {
    std::vector<std::string> a = {kBin + "/kelvaro", "--data", kBin + "/data", "--save-dir", save(),
                                  "--window", std::to_string(kW) + "x" + std::to_string(kH)};
    a.insert(a.end(), extra.begin(), extra.end());
    return run(a, 120, true, audioFile);
  }
  std::string saved(const std::string& key) {
    Result r = run({kBin + "/kelvaro-tool", "save", "get", key, "--save-dir", save()}, 30);
    std::string v = r.out;
    while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) v.pop_back();
    return v;
  }
  void saveBeforehand(const std::string& key, const std::string& value) {
    ASSERT_EQ(run({kBin + "/kelvaro-tool", "save", "set", key, value, "--save-dir", save()}, 30).status, 0);
  }
  // Bytes of the sound the game played, written by SDL's disk audio driver (0 when silent).
  long loudBytes(const std::string& file) {
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return -1;
    long n = 0;
    for (int c; (c = std::fgetc(f)) != EOF;) n += c != 0;
    std::fclose(f);
    return n;
  }
  void acceptLicenceBeforehand() {
    ASSERT_EQ(run({kBin + "/kelvaro-tool", "save", "set", "eula_accept", "yes", "--save-dir", save()}, 30).status, 0);
  }

  fs::path dir_;
};

// Frames of 1/60 s (pictures loading in the background take no game time): the splash stays
// 2.5 s, the logo lands 1 s after the title starts, the menu rises in 0.5 s.
constexpr int kTitleReady = 260;

void expectTitle(const Picture& p) {
  ASSERT_EQ(p.w, kW);
  ASSERT_EQ(p.h, kH);
  // The logo's brass letters, top centre (the sun sits further left).
  EXPECT_GT(count(p, 330, 380, 810, 590, 0xffd34e, 28), 6000) << "no logo letters";
  // The play plate: green body right of its label, at the bottom centre.
  EXPECT_TRUE(near(p.at(690, 170), 0x5f9e35, 30)) << "no play button";
  // The settings button's brass rim, bottom left.
  EXPECT_GT(count(p, 25, 25, 115, 115, 0xd49a3a, 30), 300) << "no settings button";
}

}  // namespace

TEST_F(TitleE2E, SplashThenTitleWithLogoAndMenu) {
  acceptLicenceBeforehand();
  Result splash = game({"--screenshot", shot("splash.png"), "--frames", "90"});
  ASSERT_EQ(splash.status, 0) << splash.all();
  Picture s = readPng(shot("splash.png"));
  ASSERT_EQ(s.w, kW);
  // Studio badge: enamel blue shield in the middle of the sunburst.
  EXPECT_GT(count(s, 420, 250, 716, 470, 0x3b7fa8, 30), 8000) << "no studio badge on the splash";

  Result title = game({"--screenshot", shot("title.png"), "--frames", std::to_string(kTitleReady)});
  ASSERT_EQ(title.status, 0) << title.all();
  expectTitle(readPng(shot("title.png")));
  // Nothing the title needs may be missing: no data warnings about files, nodes or properties.
  EXPECT_EQ(title.out.find("xml node will not reading"), std::string::npos) << title.all();
  EXPECT_EQ(title.out.find("not dispathed"), std::string::npos) << title.all();
  EXPECT_EQ(title.out.find("not found"), std::string::npos) << title.all();
}

TEST_F(TitleE2E, LicenceIsAskedOnceAndAcceptingItClearsTheTitle) {
  Result first = game({"--screenshot", shot("eula.png"), "--frames", std::to_string(kTitleReady)});
  ASSERT_EQ(first.status, 0) << first.all();
  Picture e = readPng(shot("eula.png"));
  ASSERT_EQ(e.w, kW);
  // The window board (cream paper) in the middle, the title dimmed around it.
  EXPECT_GT(count(e, 400, 250, 736, 400, 0xf6ecd2, 12), 20000) << "no licence window";
  EXPECT_FALSE(near(e.at(690, 170), 0x5f9e35, 30)) << "title not dimmed under the window";
  EXPECT_EQ(saved("eula_accept"), "");

  // Accept: the green button left below the text.
  Result second = game({"--tap", "443,200@" + std::to_string(kTitleReady), "--screenshot", shot("title.png"), "--frames",
                     std::to_string(kTitleReady + 60)});
  ASSERT_EQ(second.status, 0) << second.all();
  EXPECT_EQ(saved("eula_accept"), "\"yes\"");
  expectTitle(readPng(shot("title.png")));
}

TEST_F(TitleE2E, SettingsSwitchSoundOffAndItStaysOffAfterRestart) {
  acceptLicenceBeforehand();
  const int open = kTitleReady, toggle = kTitleReady + 40, end = kTitleReady + 80;
  // Settings (bottom left), then the switch in the middle of the window.
  Result r = game({"--tap", "70,70@" + std::to_string(open), "--tap", "568,335@" + std::to_string(toggle), "--screenshot",
                shot("settings.png"), "--frames", std::to_string(end)});
  ASSERT_EQ(r.status, 0) << r.all();
  Picture p = readPng(shot("settings.png"));
  ASSERT_EQ(p.w, kW);
  EXPECT_GT(count(p, 400, 200, 736, 440, 0xf6ecd2, 12), 20000) << "no settings window";
  // The title stays in place under the window (blurred and dimmed): the brick workshop still
  // reads red at the left.
  int red = 0;
  for (int y = 100; y < 180; ++y)
    for (int x = 70; x < 240; ++x) red += p.at(x, y)[0] > 1.6 * p.at(x, y)[1] && p.at(x, y)[0] > 1.6 * p.at(x, y)[2];
  EXPECT_GT(red, 6000) << "the title under the window is out of place";
  EXPECT_GT(count(p, 548, 315, 588, 355, 0x7a6f66, 20), 200) << "switch does not show 'off'";
  EXPECT_EQ(saved("sound_enabled"), "\"no\"");
  EXPECT_EQ(saved("music_enabled"), "\"no\"");

  // A new start reads the switches back: the window opens showing "off".
  Result again = game({"--tap", "70,70@" + std::to_string(open), "--screenshot", shot("again.png"), "--frames",
                    std::to_string(toggle)});
  ASSERT_EQ(again.status, 0) << again.all();
  Picture q = readPng(shot("again.png"));
  EXPECT_GT(count(q, 548, 315, 588, 355, 0x7a6f66, 20), 200) << "switch forgot its state";
  EXPECT_LT(count(q, 548, 315, 588, 355, 0x5f9e35, 20), 50);
}

TEST_F(TitleE2E, TitleMusicPlaysUnlessTheSwitchIsOff) {
  acceptLicenceBeforehand();
  const std::string heard = shot("heard.raw"), muted = shot("muted.raw");
  Result on = game({"--frames", std::to_string(kTitleReady)}, heard);
  ASSERT_EQ(on.status, 0) << on.all();
  EXPECT_GT(loudBytes(heard), 2000) << "no music on the title";  // the driver writes in real time

  saveBeforehand("sound_enabled", "no");
  saveBeforehand("music_enabled", "no");
  Result off = game({"--frames", std::to_string(kTitleReady)}, muted);
  ASSERT_EQ(off.status, 0) << off.all();
  EXPECT_GE(loudBytes(muted), 0) << "the audio driver wrote nothing";
  EXPECT_EQ(loudBytes(muted), 0) << "sound plays although switched off";
}
