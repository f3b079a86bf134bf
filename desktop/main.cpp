// Desktop entry of the game: reads the command line, picks the back end (SDL with a
// window, or the headless one), creates the application and runs the frame loop.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "desktop/ScriptedInput.h"
#include "desktop/TestSceneApp.h"
#include "engine/Engine.h"
#include "engine/backends/null/NullBackend.h"
#ifdef KELVARO_HAVE_SDL
#include "engine/backends/sdl/SdlBackend.h"
#endif

namespace {

const char* kUsage =
    "usage: kelvaro [--data DIR] [--save-dir DIR] [--fullscreen | --window WxH] [--seed N]\n"
    "               [--screenshot FILE --frames N] [--frames N] [--headless] [--test-scene]\n"
    "               [--tap X,Y@FRAME]... [--key NAME@FRAME]... [--drag X1,Y1:X2,Y2@FRAME]... [--input FILE]\n"
    "  --data DIR        folder holding the game's data (default: ./data next to the program, or .)\n"
    "  --save-dir DIR    folder for the saved game (default: the XDG data folder)\n"
    "  --screenshot FILE run N frames of 1/60 s each, write a PNG of the last one and exit\n"
    "  --shot FILE@N     also write a PNG of frame N on the way (repeatable; with --frames)\n"
    "  --frames N        run N frames and exit\n"
    "  --headless        no window and no sound (also chosen when no display can be opened)\n"
    "  --test-scene      show the engine's test scene instead of the game\n"
    "  --tap, --key, --drag, --input  scripted input in design units, at the given frame (from 1);\n"
    "                    key names: back, enter, space, 0-9, f1-f12, a-z, left, right, up, down\n";

// What parse() gathers from the command line. Each entry of script is one line in the form
// ScriptedInput::add() reads.
struct Cli {
  engine::LaunchOptions opt;
  std::string screenshot;
  // Further pictures taken on the way (--shot FILE@FRAME), frame -> file.
  std::map<long, std::string> shots;
  // Stays -1 when no count is given, which sends main() to the open-ended loops instead of the
  // fixed-step one.
  long frames = -1;
  bool testScene = false;
  std::vector<std::string> script;
};

// Returns the exit code for a bad command line, so callers can print and return in one statement.
int usageError(const std::string& msg) {
  std::fprintf(stderr, "kelvaro: %s\n%s", msg.c_str(), kUsage);
  return 2;
}

// Takes digits only, so signs, spaces and an empty string fail and leave out unchanged. The limit
// of nine digits keeps the largest value, 999999999, within a 32-bit long.
bool parseUnsigned(const std::string& s, long& out) {
  if (s.empty() || s.size() > 9) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  out = std::strtol(s.c_str(), nullptr, 10);
  return true;
}

// Returns the exit code when the program should stop now (0 after --help, 2 after a usage error)
// and -1 when it should go on.
int parse(int argc, char** argv, Cli& cli) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument as the option's value. It moves the loop's own i forward, so the
    // value is not read again as an option; it fails when the option is the last argument.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--data") {
      if (!value(cli.opt.dataDir)) return usageError("--data needs a folder");
    } else if (a == "--save-dir") {
      if (!value(cli.opt.saveDir)) return usageError("--save-dir needs a folder");
    } else if (a == "--fullscreen") {
      cli.opt.fullscreen = true;
    } else if (a == "--window") {
      long w = 0, h = 0;
      size_t x;
      // The order of the tests matters: x is set by the find before the substr calls use it. For
      // "1366x768" x is 4, which gives w = 1366 and h = 768.
      if (!value(v) || (x = v.find('x')) == std::string::npos || !parseUnsigned(v.substr(0, x), w) ||
          !parseUnsigned(v.substr(x + 1), h) || w < 64 || h < 64 || w > 16384 || h > 16384)
        return usageError("--window needs WxH, e.g. 1366x768");
      cli.opt.windowWidth = static_cast<int>(w);
      cli.opt.windowHeight = static_cast<int>(h);
      cli.opt.windowed = true;
    } else if (a == "--seed") {
      long s;
      if (!value(v) || !parseUnsigned(v, s)) return usageError("--seed needs a number");
      cli.opt.seed = static_cast<unsigned>(s);
      cli.opt.hasSeed = true;
    } else if (a == "--screenshot") {
      if (!value(cli.screenshot)) return usageError("--screenshot needs a file");
    } else if (a == "--shot") {
      long f = 0;
      size_t at;
      if (!value(v) || (at = v.rfind('@')) == std::string::npos || at == 0 || !parseUnsigned(v.substr(at + 1), f) || f < 1)
        return usageError("--shot needs FILE@FRAME");
      // A second --shot for the same frame replaces the first.
      cli.shots[f] = v.substr(0, at);
    } else if (a == "--frames") {
      if (!value(v) || !parseUnsigned(v, cli.frames) || cli.frames < 1) return usageError("--frames needs a number > 0");
    } else if (a == "--headless") {
      cli.opt.headless = true;
    } else if (a == "--test-scene") {
      cli.testScene = true;
    } else if (a == "--tap" || a == "--key" || a == "--drag") {
      if (!value(v)) return usageError(a + " needs a value");
      // "--tap" with "10,20@5" becomes the line "tap 10,20@5", the same form a file given with
      // --input uses.
      cli.script.push_back(a.substr(2) + " " + v);
    } else if (a == "--input") {
      if (!value(v)) return usageError("--input needs a file");
      std::FILE* f = std::fopen(v.c_str(), "r");
      if (!f) return usageError("cannot read " + v);
      char line[512];
      while (std::fgets(line, sizeof line, f)) cli.script.push_back(line);
      std::fclose(f);
    } else {
      return usageError("unknown option " + a);
    }
  }
  // --screenshot without --frames takes its picture of the first frame.
  if (!cli.screenshot.empty() && cli.frames < 0) cli.frames = 1;
  // Tested after the loop, so the two options clash in either order.
  if (cli.opt.fullscreen && cli.opt.windowed) return usageError("--fullscreen and --window exclude each other");
  return -1;
}

// For "bin/kelvaro" this tries "bin/data", then "data" in the working directory, and falls back to
// ".". A program name without a slash gives "./data" as the first try.
std::string defaultDataDir(const char* argv0) {
  std::string exe = argv0;
  auto slash = exe.rfind('/');
  std::string dir = slash == std::string::npos ? "." : exe.substr(0, slash);
  for (const std::string& cand : {dir + "/data", std::string("data")}) {
    if (engine::FileUtils::getInstance()->isDirectoryExist(cand)) return cand;
  }
  return ".";
}

}  // namespace

int main(int argc, char** argv) {
  Cli cli;
  if (int rc = parse(argc, argv, cli); rc >= 0) return rc;
  desktop::ScriptedInput script;
  // The whole script is parsed before any back end is created, so a bad line ends the program
  // before a window opens.
  for (auto& line : cli.script) {
    std::string err;
    if (!script.add(line, err)) return usageError(err);
  }

  engine::LaunchOptions& opt = engine::launchOptions();
  // From here on the shared launch options count, not cli.opt: the data folder and a forced
  // headless mode are written only to opt.
  opt = cli.opt;
  engine::FileUtils* files = engine::FileUtils::getInstance();
  if (opt.dataDir.empty()) opt.dataDir = defaultDataDir(argv[0]);
  files->setDefaultResourceRootPath(opt.dataDir);
  if (!opt.saveDir.empty()) files->setWritablePath(opt.saveDir);

  std::unique_ptr<engine::Backend> backend;
#ifdef KELVARO_HAVE_SDL
  if (!opt.headless) {
    std::string why;
    backend = engine::createSdlBackend(why);
    if (!backend) {
      std::fprintf(stderr, "kelvaro: cannot open a display (%s); running headless\n", why.c_str());
      opt.headless = true;
    }
  }
#else
  if (!opt.headless) std::fprintf(stderr, "kelvaro: built without a desktop back end; running headless\n");
  opt.headless = true;
#endif
  // Reached with --headless, without SDL support, or when the display could not be opened.
  if (!backend) {
    auto null = std::make_unique<engine::NullBackend>();
    // a headless screenshot needs the frames drawn in memory from the start
    if (!cli.screenshot.empty() || !cli.shots.empty()) null->setSoftwareRendering(true);
    backend = std::move(null);
  }
  // The engine gets a plain pointer while the unique_ptr keeps ownership, so each way out below
  // has to clear this pointer before the back end is destroyed.
  engine::setBackend(backend.get());

  std::unique_ptr<engine::Application> app;
  // The application belongs to app from here. A null result means there is no game to run, and the
  // test scene takes its place.
  if (!cli.testScene) app.reset(engine::createApplication());
  if (!app) {
    if (!cli.testScene) std::fprintf(stderr, "kelvaro: the game is not built in; showing the test scene\n");
    app = std::make_unique<desktop::TestSceneApp>();
  }
  engine::Director* director = engine::Director::getInstance();
  app->initGLContextAttrs();
  if (!app->applicationDidFinishLaunching()) {
    std::fprintf(stderr, "kelvaro: start-up failed\n");
    director->end();
    engine::AutoreleasePool::instance().drain();
    engine::setBackend(nullptr);
    return 1;
  }
  // An application that set up no view of its own gets a default one before the first frame.
  if (!director->getOpenGLView()) director->setOpenGLView(engine::GLView::create("Kelvaro"));

  int rc = 0;
  const float kStep = 1.0f / 60;
  if (cli.frames > 0) {
    // Fixed steps: the result does not depend on the machine's speed.
    for (long f = 1; f <= cli.frames && !director->isEnded(); ++f) {
      if (!backend->pollEvents()) break;
      // Input goes out before the frame is stepped, so frame f already reacts to it.
      script.dispatch(static_cast<unsigned>(f));
      // Pictures loading in the background count as taking no time: the clock stands still
      // (frames of 0 s deliver their results) until they are in, at most 20 s of real time.
      for (int wait = 0; wait < 20000 && director->getTextureCache()->getPendingAsyncCount() > 0; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        director->mainLoop(0);
      }
      // The picture is requested before mainLoop() runs the frame it should show.
      if (f == cli.frames && !cli.screenshot.empty() && !backend->requestScreenshot(cli.screenshot)) {
        std::fprintf(stderr, "kelvaro: the %s back end cannot take screenshots\n", backend->getName());
        rc = 1;
      }
      if (auto shot = cli.shots.find(f); shot != cli.shots.end() && f != cli.frames && !backend->requestScreenshot(shot->second)) {
        std::fprintf(stderr, "kelvaro: the %s back end cannot take screenshots\n", backend->getName());
        rc = 1;
      }
      director->mainLoop(kStep);
    }
    // Asked only if no request was refused, so one failure is not reported twice.
    if (!cli.screenshot.empty() && rc == 0 && !backend->screenshotDone()) {
      std::fprintf(stderr, "kelvaro: the screenshot could not be written\n");
      rc = 1;
    }
  } else if (opt.headless) {
    // Without a window there is nobody to close the program, so the run has a fixed length: 600
    // steps of 1/60 s, or 10 s of game time.
    std::fprintf(stderr, "kelvaro: headless run of 600 frames\n");
    for (unsigned f = 1; f <= 600 && !director->isEnded(); ++f) {
      script.dispatch(f);
      director->mainLoop(kStep);
    }
  } else {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    unsigned f = 0;
    while (!director->isEnded()) {
      if (!backend->pollEvents()) break;
      auto now = clock::now();
      float dt = std::chrono::duration<float>(now - last).count();
      last = now;
      if (dt > 0.1f) dt = 0.1f;  // after a stall, do not jump the game ahead
      // While the game is not animating, the loop only polls events. The frame counter stands
      // still, so scripted input waits too. Because last was already updated, the idle time does
      // not pile up in the next dt.
      if (!director->isAnimating()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        continue;
      }
      // Counts up before use, so the first frame is 1, as the script expects.
      script.dispatch(++f);
      director->mainLoop(dt);
      // without vsync (e.g. off-screen drivers) keep to about 60 frames a second
      auto spent = clock::now() - now;
      // A frame that took 4 ms sleeps for the other 11.
      if (spent < std::chrono::milliseconds(15)) std::this_thread::sleep_for(std::chrono::milliseconds(15) - spent);
    }
  }
  // The order matters: the scene ends and the pool is drained first, then the application, audio
  // and director go. The back end is freed last, after the engine's pointer to it has been
  // cleared.
  director->end();
  engine::AutoreleasePool::instance().drain();
  app.reset();
  engine::Audio::getInstance()->reset();
  director->reset();
  engine::setBackend(nullptr);
  backend.reset();
  return rc;
}
