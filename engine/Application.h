#pragma once
// The application object: the game derives from it and answers the launch, background and
// foreground callbacks. It also offers the few desktop services the game needs.
#include <string>

namespace engine {

class Application {
 public:
  Application();
  virtual ~Application();
  static Application* getInstance();

  virtual void initGLContextAttrs() {}
  virtual bool applicationDidFinishLaunching() = 0;
  virtual void applicationDidEnterBackground() {}
  virtual void applicationWillEnterForeground() {}
  virtual void applicationDidReceiveMemoryWarning() {}

  // Opens the link with the desktop's opener (never through a shell); headless: logs it.
  bool openURL(const std::string& url);
  // Two-letter code from the environment's locale ("en" when unknown); may be overridden.
  std::string getCurrentLanguageCode() const;
  void setCurrentLanguageCode(const std::string& code) { language_ = code; }
  std::string getPlatformName() const { return "linux"; }
  void messageBox(const std::string& message, const std::string& title);

 private:
  std::string language_;
};

// What the desktop entry was asked for on its command line. The view honours the window
// size / full-screen choice; the game may read the seed (hasSeed) instead of seeding from the
// clock, and dataDir/saveDir are already applied to the file utilities.
struct LaunchOptions {
  std::string dataDir, saveDir;
  int windowWidth = 0, windowHeight = 0;  // 0: as the game asks
  bool fullscreen = false;
  bool windowed = false;  // --window given: never full screen
  bool headless = false;
  bool hasSeed = false;
  unsigned seed = 0;
};
LaunchOptions& launchOptions();

// The game's application. The game defines it; without one the desktop entry falls back
// to its own test scene. Returns a new object owned by the caller, or nullptr.
Application* createApplication();

}  // namespace engine
