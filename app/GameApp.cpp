/*
 * Brings the game up in a fixed order and saves the player's data when it goes to the background
 * or closes. Launching seeds the random generator, hands over the texture key, sets the search
 * paths and completes the configuration before the services and the window read from it. The first
 * scene starts only after the design resolution, the loader macros and the factory names are in
 * place. Most steps are static methods or free functions, so they pass results on through
 * singletons and globals, not through the application object.
 */
#include "app/GameApp.h"

#include <cstdlib>
#include <ctime>
#include <vector>

#include "app/Config.h"
#include "app/ValueConvert.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/Log.h"
#include "engine/PvrCcz.h"
#include "framework/AudioEngine.h"
#include "framework/Factory.h"
#include "framework/Language.h"
#include "framework/SmartScene.h"
#include "framework/xmlLoader.h"
#include "board/BattleEvents.h"
#include "progress/Achievements.h"
#include "screens/HeroTestDrive.h"
#include "screens/HeroesSquadNode.h"
#include "screens/Laboratory2.h"
#include "screens/MainGS.h"
#include "screens/RouleteLayer.h"
#include "units/Hero.h"
#include "screens/SplashScene.h"
#include "progress/Award.h"
#include "gamescene/GameGS.h"
#include "progress/LevelParams.h"
#include "progress/ScoreByTime.h"
#include "progress/UserData.h"
#include "services/CrashlyticsAgent.h"
#include "services/NotificationAgent.h"
#include "services/PlayServises.h"
#include "services/ServiceLocator.h"

#ifndef KELVARO_TEXTURE_KEY
#define KELVARO_TEXTURE_KEY ""
#endif

bool g_isFullscreenMode = false;
std::string GameApp::gamePath;
std::optional<unsigned> GameApp::randomSeed;

namespace {

// Defaults of the configuration keys, in the order they are set.
const char* const kConfigDefaults[][2] = {
    {"useFuel", "yes"},
    {"useFreeFuel", "yes"},
    {"useFreeGold", "yes"},
    {"freeGoldAsVideo", "no"},
    {"useStarsForUnlock", "yes"},
    {"useBoughtLevelScoresOnEveryLevel", "yes"},
    {"useBoughtLevelScoresOnlyRestartLevel", "no"},
    {"useAds", "yes"},
    {"useLeaderboards", "no"},
    {"useiCloud", "yes"},
    {"useEula", "no"},
    {"useUsersGift", "no"},
    {"useRateSpeedButton", "yes"},
    {"speedRate", "2"},
    {"useDailyReward", "no"},
    {"hideMainLogo", "no"},
    {"desertBuild", "yes"},
    {"hideMoreButton", "no"},
    {"useRateMe", "yes"},
    {"useStatistic", "yes"},
    {"levelMapSize", "1024x768"},
    {"resourceGameSceneFolder", "images/gamescene/"},
    {"resourceHeroRoomFolder", "images/heroroom/"},
    {"designresolution", "default"},
    {"launchversion", "1"},
    {"shopversion", "2"},
    {"lab_usepopup", "no"},
    {"SmartSceneOpacityBackLayer", "204"},
    {"towerparameter_maxvalue", "10"},
    {"blockHeroesBeforeFirstWave", "no"},
    {"showAdInPause", "no"},
    {"multipleActiveSkills", "no"},
    {"useFreeCoinsButton", "yes"},
    {"useDialogs", "no"},
    {"heroesCountSelectMin", "1"},
};

}  // namespace

const char* textureKeySetting() { return KELVARO_TEXTURE_KEY; }

// Expects exactly four comma-separated numbers. Base 0 lets each one be decimal, hexadecimal with
// "0x" or octal with a leading 0, so "16", "0x10" and "020" all give 16. On failure parts may
// already hold the numbers read before the bad one, so use it only when the result is true.
bool textureKeyFromSetting(const std::string& setting, uint32_t parts[4]) {
  std::vector<std::string> pieces;
  split(pieces, setting, ',');
  if (pieces.size() != 4) return false;
  for (int i = 0; i < 4; ++i) {
    const std::string& p = pieces[i];
    if (p.empty()) return false;
    char* end = nullptr;
    unsigned long long v = std::strtoull(p.c_str(), &end, 0);
    // The whole piece has to be a number, so "12z" is refused, and so is a value that does not fit
    // in 32 bits.
    if (*end != '\0' || v > 0xffffffffull) return false;
    parts[i] = static_cast<uint32_t>(v);
  }
  return true;
}

GameApp::GameApp() = default;
// The game closes (window closed, loop ended): keep what was written since the last save.
GameApp::~GameApp() {
  // An application object that was never launched must not write the saved data.
  if (launched_) UserData::shared().save();
}

void GameApp::initGLContextAttrs() {
  engine::GLContextAttrs attrs{8, 8, 8, 8, 24, 8};
  engine::GLView::setGLContextAttrs(attrs);
}

bool GameApp::applicationDidFinishLaunching() {
  launched_ = true;
  // 1. random generator (a desktop run may fix the seed)
  const engine::LaunchOptions& launch = engine::launchOptions();
  // A seed already placed in randomSeed wins over the one from the launch options; with neither,
  // the clock is used and runs differ.
  if (!randomSeed && launch.hasSeed) randomSeed = launch.seed;
  std::srand(randomSeed ? *randomSeed : static_cast<unsigned>(std::time(nullptr)));

  // 2. texture key of the packed assets (a build setting, never a literal here)
  uint32_t key[4];
  if (textureKeyFromSetting(textureKeySetting(), key)) {
    for (int i = 0; i < 4; ++i) engine::setTextureKeyPart(i, key[i]);
  } else {
    engine::log("texture key setting is empty or malformed; encrypted textures will not load");
  }

  // 3-4. search paths (the language is chosen first), configuration
  configurePath();
  // Comes before the services, the design resolution and the loader values, because those steps
  // read configuration keys and rely on the defaults being there.
  applyConfigurations();

  // 5. progress singletons
  ScoreByTime::shared();
  LevelParams::shared();
  Achievements::shared();
  Language::shared();

  // 6. services
  registerServices();

  // 7. games service
  if (strTo<bool>(Config::get("useiCloud"))) {
    engine::log("[PlayService] Init Play Services");
    PlayServises::init();
    PlayServises::addCallbackOnConnected([] { engine::log("[PlayService] Play Services Connected"); });
  }

  // 8. sound switches backed by the saved data
  AudioEngine::callback_setSoundEnabled([](bool on) { UserData::shared().write<bool>("sound_enabled", on); });
  AudioEngine::callback_setMusicEnabled([](bool on) { UserData::shared().write<bool>("music_enabled", on); });
  // The second argument is the answer when nothing has been saved yet, so sound and music start
  // switched on.
  AudioEngine::callback_isSoundEnabled([] { return UserData::shared().get<bool>("sound_enabled", true); });
  AudioEngine::callback_isMusicEnabled([] { return UserData::shared().get<bool>("music_enabled", true); });

  // 9. window, design resolution, sound macros, game types
  createWindow();
  // Needs the view that createWindow() puts on the director; without a view it returns and changes
  // nothing.
  setDesignResolution();
  loadXmlValues();
  // Names have to be booked before the first scene is created below, so that a layout loaded from
  // then on can use them.
  registration();

  // 10. first scene: the splash when its layout exists and builds, otherwise the title
  IntrusivePtr<engine::Scene> first;
  if (engine::FileUtils::getInstance()->isFileExist(SplashScene::kLayout)) first = SplashScene::create();
  if (!first) first = MainGS::scene();
  if (first) engine::Director::getInstance()->runWithScene(first.ptr());

  // 11. hero experience tables
  HeroExp::shared();
  return true;
}

void GameApp::registerServices() {
  // The ad unit ids are configuration values, never written in the program; interstitial and
  // rewarded ids may be comma-separated lists, tried in order.
  AdsBuilder ads(1);
  ads.setBannerAdId(Config::get("adUnitBanner"));
  std::vector<std::string> ids;
  // An empty setting gives no pieces, so in that case no id is added.
  split(ids, Config::get("adUnitInterstitial"), ',');
  for (auto& id : ids) ads.setInterstitialAdId(id);
  // split() appends to its output; without this the interstitial ids would be passed on as
  // rewarded ids too.
  ids.clear();
  split(ids, Config::get("adUnitRewarded"), ',');
  for (auto& id : ids) ads.setRewardedVideoId(id);
  ServiceLocator::registerAds(ads.build());
  ServiceLocator::registerAnalytics(AnalyticsFactory::create(0));
  NotificationAgent::getInstance().initialize();
  CrashlyticsAgent::getInstance().initialize();
}

void GameApp::applicationDidEnterBackground() {
  engine::Director::getInstance()->stopAnimation();
  engine::Audio::getInstance()->pauseAllEffects();
  engine::Audio::getInstance()->pauseBackgroundMusic();
  // Paired with checktime() in applicationWillEnterForeground(); keep the two calls together when
  // either callback changes.
  ScoreByTime::shared().savetime();
  NotificationAgent::getInstance().scheduleAll();
  // A backgrounded game may be killed without notice: save what changed since the last save.
  UserData::shared().save();
}

void GameApp::applicationWillEnterForeground() {
  engine::Director::getInstance()->startAnimation();
  engine::Audio::getInstance()->resumeAllEffects();
  engine::Audio::getInstance()->resumeBackgroundMusic();
  ScoreByTime::shared().checktime();
}

// Builds the search paths from most to least specific. Each round puts "root/piece" in front of
// the plain root: with folder "kelvaropro" and language "en" the list grows from "" to
// "kelvaropro", "" and then to "kelvaropro/en", "kelvaropro", "en", "". A file in the language
// folder is therefore listed ahead of the common one.
void GameApp::configurePath() {
  std::string folder = gamePath.empty() ? std::string(kGameFolder) : gamePath;
  std::string lang = Language::shared().getCurrentLanguage();
  std::vector<std::string> roots{""};
  for (const std::string& piece : {folder, lang}) {
    std::vector<std::string> next;
    for (const std::string& r : roots) {
      // The empty root takes no separator, otherwise "en" would become the absolute path "/en".
      std::string sep = r.empty() ? "" : "/";
      next.push_back(r + sep + piece);
      next.push_back(r);
    }
    roots = next;
  }
  engine::FileUtils::getInstance()->setSearchPaths(roots);
}

void GameApp::applyConfigurations() {
  Config& config = Config::shared();
  // Values from the document are already stored and are kept; the table only fills the gaps.
  for (auto& kv : kConfigDefaults) Config::setDefaultValue(kv[0], kv[1]);
  // The table has no "heroesCount", so this default comes from the document, and it is empty when
  // the document lacks the key too.
  Config::setDefaultValue("heroesAvailabled", Config::get("heroesCount"));
  SmartScene::setOpacityBackLayer(strTo<int>(Config::get("SmartSceneOpacityBackLayer")));
  // Runs last so that the defaults are published along with the document's values. A later
  // Config::set() does not update the macro.
  for (auto& [k, v] : config.getParamCollection()) xmlLoader::macros::set(k, v);
}

void GameApp::loadXmlValues() {
  xmlLoader::macros::set("sound_dir", kPathSound);
  xmlLoader::macros::set("sound_ext", kSoundsEXT);
  xmlLoader::macros::set("music_dir", kPathMusic);
  xmlLoader::macros::set("music_ext", kMusicEXT);
  ParamCollection sounds;
  xmlLoader::load_paramcollection(sounds, "ini/sounds.xml");
  for (auto& [k, v] : sounds) xmlLoader::macros::set(k, v);
  xmlLoader::macros::set("PLATFORM_MOBILE", "yes");
  // This key has no entry in the defaults table. When the document lacks it the text is empty and
  // reads as false, which turns NOUSE_HEROROOM on.
  bool heroRoom = strTo<bool>(Config::get("useHeroRoom"));
  xmlLoader::macros::set("USE_HEROROOM", toStr(heroRoom));
  xmlLoader::macros::set("NOUSE_HEROROOM", toStr(!heroRoom));
}

void createWindow() {
  std::string title = Language::shared().string("window_title");
  // The desktop command line may ask for full screen or a window of its own size.
  const engine::LaunchOptions& launch = engine::launchOptions();
  if (launch.fullscreen) g_isFullscreenMode = true;
  g_isFullscreenMode = UserData::shared().get<bool>("fullscreen", g_isFullscreenMode);
  // Tested last, so a request for a window beats both the full-screen option and the saved choice.
  if (launch.windowed) g_isFullscreenMode = false;
  auto* director = engine::Director::getInstance();
  // A view that is already set is kept, and the size and full-screen choices then have no effect
  // on it. Width and height fall back to 1366 and 768 independently.
  if (!director->getOpenGLView()) {
    float w = launch.windowWidth > 0 ? static_cast<float>(launch.windowWidth) : 1366.f;
    float h = launch.windowHeight > 0 ? static_cast<float>(launch.windowHeight) : 768.f;
    engine::GLView* view = g_isFullscreenMode ? engine::GLView::createWithFullScreen(title)
                                              : engine::GLView::createWithRect(title, Rect(0, 0, w, h), 1.0f);
    director->setOpenGLView(view);
  }
  director->setDisplayStats(false);
}

// Derives a design size with the same aspect ratio as the frame. For a 1920x1080 frame the default
// rule limits the width to 1136 and gives a height of 639, while "byheight" fixes the height at
// 768 and gives a width of about 1365.
void setDesignResolution() {
  engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
  if (!view) return;
  Size frame = view->getFrameSize();
  // A frame without area would make the ratio zero or divide by zero.
  if (frame.width <= 0 || frame.height <= 0) return;
  float ratio = frame.width / frame.height;
  float w, h;
  if (Config::get("designresolution") == "byheight") {
    h = 768;
    w = ratio * 768;
  } else {
    // The width is held between 1024 and 1136: an 800x600 frame becomes 1024x768, and a frame 1100
    // wide keeps its width.
    w = frame.width > 1024 ? frame.width : 1024;
    if (w >= 1136) w = 1136;
    h = w / ratio;
  }
  view->setDesignResolutionSize(w, h, engine::ResolutionPolicy::SHOW_ALL);
}

void registration() {
  // The game's own creatable types, booked in this order once they exist in the build.
  registerBattleTypes();  // the battle events and "hero"
  Factory::shared().book<RouleteActivatorNode>("rouleteactivator");
  registerAwardTypes();  // "awardscore", "awardtowerupgrade", "awardheropoint", "awardbonus"
  registerGameSceneTypes();  // the loading scene enters levels through GameGS
  Factory::shared().book<HeroesSquadNode>("heroessquad");
  // Nothing is built here; the layer is created each time the callback runs, with the hero and
  // origin passed in then.
  EventHeroTestDrive::setLayerBuilder([](const std::string& hero, bool fromMap) -> IntrusivePtr<engine::Layer> {
    return IntrusivePtr<engine::Layer>(HeroTestDriveLayer::create(hero, fromMap).ptr());
  });
  Factory::shared().book<LaboratoryTowerItem>("laboratorytoweritem");
}

// The object comes from plain new, so the final save in ~GameApp() depends on the caller deleting
// it.
engine::Application* engine::createApplication() { return new GameApp(); }
