/*
 * Tests what happens between program start and the first scene: configuration, macros, search
 * paths, design resolution, service registration, saving and language choice. The fixture points
 * the file utilities at a small resource folder and reloads the configuration from it. The tests
 * then call the start-up steps of GameApp and read the results back from shared objects such as
 * Config, Language and the macro table. Because those objects outlive a test, the fixture clears
 * or reloads several of them around each one.
 */
#include <gtest/gtest.h>

#include "app/Config.h"
#include "app/GameApp.h"
#include "app/ValueConvert.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "framework/Language.h"
#include "framework/SmartScene.h"
#include "framework/xmlLoader.h"
#include "services/ServiceLocator.h"
#include "progress/UserData.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

struct StartUp : ::testing::Test {
  GameApp app;  // the application object the engine hands out
  void SetUp() override {
    engine::Director::getInstance()->reset();
    auto* fu = engine::FileUtils::getInstance();
    // The resource root is set before the reload below, since the configuration is read from this
    // folder. Macros are cleared first so that values left by an earlier test cannot answer for
    // this one.
    fu->setDefaultResourceRootPath(KELVARO_FIXTURES "/framework/startup/");
    fu->setSearchPaths({});
    xmlLoader::macros::clear();
    Config::shared().reload();
  }
  void TearDown() override {
    xmlLoader::macros::clear();
    // Config is shared by the whole process, so its parameters are emptied here and do not reach
    // the next test.
    Config::shared().getParamCollection().clear();
    engine::Director::getInstance()->reset();
  }
};

TEST_F(StartUp, ConfigPlatformSectionWinsAndDefaultsNeverOverwrite) {
  EXPECT_EQ(Config::shared().platform(), "android");
  EXPECT_EQ(Config::get("speedRate"), "5");  // android value over the general one
  EXPECT_EQ(Config::get("platforms"), "");
  // An empty text from get does not tell whether a key exists, so isExist is asked as well.
  EXPECT_TRUE(Config::shared().getParamCollection().isExist("platforms"));
  // Defaults are filled in by this call. It has to come after the reload, because a key that is
  // already present keeps its value, even an empty one.
  GameApp::applyConfigurations();
  EXPECT_EQ(Config::get("useFuel"), "");          // given empty in the file: kept
  EXPECT_EQ(Config::get("useFreeFuel"), "yes");   // absent: the default
  EXPECT_EQ(Config::get("heroesAvailabled"), "4");  // follows heroesCount
  EXPECT_EQ(Config::get("SmartSceneOpacityBackLayer"), "204");
  EXPECT_EQ(SmartScene::getOpacityBackLayer(), 204);
  // every key is a macro
  EXPECT_EQ(xmlLoader::macros::parse("##custom##/##speedRate##"), "mine/5");
}

TEST_F(StartUp, SoundAndFeatureMacros) {
  GameApp::applyConfigurations();
  GameApp::loadXmlValues();
  EXPECT_EQ(xmlLoader::macros::parse("##sound_button##"), "audio/sound/button.mp3");
  EXPECT_EQ(xmlLoader::macros::parse("##music_map##"), "audio/music/map.mp3");
  EXPECT_EQ(xmlLoader::macros::get("PLATFORM_MOBILE"), "yes");
  // The two macros are a pair of opposites, so a layout can test for either case by name.
  EXPECT_EQ(xmlLoader::macros::get("USE_HEROROOM"), "yes");
  EXPECT_EQ(xmlLoader::macros::get("NOUSE_HEROROOM"), "no");
}

TEST_F(StartUp, SearchPathsForLanguage) {
  auto* app = engine::Application::getInstance();
  ASSERT_TRUE(app);
  app->setCurrentLanguageCode("de");
  Language::shared().load();
  GameApp::configurePath();
  // The paths run from the most specific to the most general: application and language,
  // application, language, then the plain root.
  std::vector<std::string> want{"kelvaropro/de", "kelvaropro", "de", ""};
  EXPECT_EQ(engine::FileUtils::getInstance()->getSearchPaths().size(), 4u);
  EXPECT_EQ(Language::shared().getCurrentLanguage(), "de");
  auto paths = engine::FileUtils::getInstance()->getSearchPaths();
  // The pieces are matched as substrings, so the empty last piece accepts whatever path stands
  // fourth. The second bound keeps a short list from being read past its end; the size check above
  // reports it.
  for (size_t i = 0; i < want.size() && i < paths.size(); ++i)
    EXPECT_NE(paths[i].find(want[i]), std::string::npos) << paths[i];
  app->setCurrentLanguageCode("en");
}

TEST_F(StartUp, DesignResolution) {
  // In "byheight" mode the height is 768 and the width follows the screen: 768 x 1920 / 1080 =
  // 1365.333. In "default" mode the same screen gets width 1136 and height 1136 x 1080 / 1920 =
  // 639, while the 4:3 screen gets 1024x768. An unknown mode leaves the screen size as it is.
  struct Case { float w, h; const char* mode; float dw, dh; } cases[] = {
      {1920, 1080, "byheight", 1365.333f, 768}, {1920, 1080, "default", 1136, 639},
      {800, 600, "default", 1024, 768},          {1100, 1100, "other", 1100, 1100},
  };
  auto* director = engine::Director::getInstance();
  for (auto& c : cases) {
    director->reset();
    auto* view = engine::GLView::createWithRect("t", Rect(0, 0, c.w, c.h), 1.0f);
    director->setOpenGLView(view);
    // The mode is read from the configuration and the screen size from the view, so both must be
    // in place before setDesignResolution runs.
    Config::set("designresolution", c.mode);
    setDesignResolution();
    Size d = view->getDesignResolutionSize();
    EXPECT_NEAR(d.width, c.dw, 0.01) << c.w << "x" << c.h << " " << c.mode;
    EXPECT_NEAR(d.height, c.dh, 0.5) << c.w << "x" << c.h << " " << c.mode;
    // screen-relative values follow the design resolution
    EXPECT_NEAR(strToPoint("frame:1x1").x, c.dw, 0.01);
  }
}

TEST_F(StartUp, TextureKeyIsABuildSetting) {
  uint32_t k[4];
  // A key is exactly four comma-separated numbers, decimal or hexadecimal, each of which fits in
  // 32 bits.
  EXPECT_TRUE(textureKeyFromSetting("0x1,0x2,3,0xffffffff", k));
  EXPECT_EQ(k[0], 1u);
  EXPECT_EQ(k[3], 0xffffffffu);
  // Rejected in turn: empty text, too few numbers, too many, an empty piece, a value one above
  // 0xffffffff, and a piece that is not a number.
  for (const char* bad : {"", "1,2,3", "1,2,3,4,5", "0x1,,3,4", "1,2,3,0x100000000", "1,2,x,4"})
    EXPECT_FALSE(textureKeyFromSetting(bad, k)) << bad;
  // The game is built with the project's setting, not a key written in the code.
  EXPECT_TRUE(textureKeyFromSetting(textureKeySetting(), k)) << textureKeySetting();
}

// The ad unit ids come from the configuration, not from the program.
TEST_F(StartUp, AdIdentifiersAreConfiguration) {
  Config::set("adUnitBanner", "b-1");
  Config::set("adUnitInterstitial", "i-1");
  Config::set("adUnitRewarded", "r-1");
  AdsBuilder seen;
  // The maker stands in for the real ad network: it copies the builder it is given, so the ids can
  // be read afterwards, and returns no service.
  AdsBuilder::setNetworkMaker([&](const AdsBuilder& b) {
    seen = b;
    return std::unique_ptr<AdsInterface>();
  });
  GameApp::registerServices();
  // The maker holds a reference to the local variable seen, so it must be removed before this test
  // returns.
  AdsBuilder::setNetworkMaker(nullptr);
  EXPECT_EQ(seen.kind(), 1);
  EXPECT_EQ(seen.bannerAdId(), "b-1");
  EXPECT_EQ(seen.interstitialAdIds(), std::vector<std::string>{"i-1"});
  EXPECT_EQ(seen.rewardedVideoIds(), std::vector<std::string>{"r-1"});
  EXPECT_FALSE(ServiceLocator::getAds()->hasRewardedVideo());  // no network here: the null service
  // Services are registered globally, so they are taken out again by hand.
  ServiceLocator::deregisterAds();
  ServiceLocator::deregisterAnalytics();
}

// Progress written since the last save used to be lost when a backgrounded game was killed.
TEST_F(StartUp, EnteringTheBackgroundSavesTheStore) {
  // The process id in the name keeps test programs running at the same time out of each other's
  // folder.
  auto dir = std::filesystem::temp_directory_path() / ("kelvaro_bg_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  UD::open(dir.string());
  UserData::shared().write<bool>("sound_enabled", false);
  app.applicationDidEnterBackground();
  // The file is read directly from disk, not through the store, which would also answer from
  // memory. The test itself asks for no save before this point.
  std::ifstream in(dir / UD::kFileName);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("sound_enabled"), std::string::npos);
  app.applicationWillEnterForeground();
  std::filesystem::remove_all(dir);
}

TEST_F(StartUp, LanguageChoiceAndStrings) {
  auto* app = engine::Application::getInstance();
  Language& lang = Language::shared();
  app->setCurrentLanguageCode("ko");
  lang.load();
  EXPECT_EQ(lang.getCurrentLanguage(), "en");  // Korean is "kr", which this list lacks
  app->setCurrentLanguageCode("fr");
  lang.load();
  EXPECT_EQ(lang.getCurrentLanguage(), "en");  // unknown device language: the default
  EXPECT_EQ(lang.string("level"), "Level");
  // A name between two # signs is replaced by its string, and text outside the signs is kept. Two
  // references may follow each other directly, as in the next line.
  EXPECT_EQ(lang.string("#level# 5"), "Level 5");
  EXPECT_EQ(lang.string("#a##b#"), "AlphaBeta");
  EXPECT_EQ(lang.string("flag"), "yes");
  EXPECT_EQ(lang.string("count"), "3");
  // A key without a translation comes back as itself, so missing text stays visible on screen.
  EXPECT_EQ(lang.string("untranslated"), "untranslated");
  EXPECT_FALSE(lang.useOnlySystemFont());
  app->setCurrentLanguageCode("ru");
  lang.load();
  EXPECT_EQ(lang.string("level"), "Uroven");
  lang.set("de");
  EXPECT_TRUE(lang.useOnlySystemFont());
  EXPECT_EQ(lang.getUsingSystemFontDefault(), "Sans");
  // Choosing a language that is not in the list falls back to the default, just as an unknown
  // device language does.
  lang.set("xx");
  EXPECT_EQ(lang.getCurrentLanguage(), "en");

  // Changing the resource root has no effect on the loaded language by itself; load has to run
  // again to read the new folder.
  engine::FileUtils::getInstance()->setDefaultResourceRootPath(KELVARO_FIXTURES "/framework/forced/");
  app->setCurrentLanguageCode("de");
  lang.load();
  EXPECT_EQ(lang.getCurrentLanguage(), "ru");  // forced whatever the device says

  engine::FileUtils::getInstance()->setDefaultResourceRootPath(KELVARO_FIXTURES "/framework/none/");
  lang.load();
  EXPECT_EQ(lang.getCurrentLanguage(), "");
  EXPECT_EQ(lang.string("#a# b"), "");  // no pack: nothing but what references give
  app->setCurrentLanguageCode("en");
}

}  // namespace
