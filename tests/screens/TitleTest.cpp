// The splash and the title scene on the shipped data, headless.
#include "ScreensFixture.h"

#include <fstream>
#include <vector>

#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "app/ValueConvert.h"
#include "engine/Menu.h"
#include "framework/Constants.h"
#include "framework/ImageManager.h"
#include "framework/SmartScene.h"
#include "screens/AboutLayer.h"
#include "screens/EulaLayer.h"
#include "screens/MainGS.h"
#include "screens/SettingsLayer.h"
#include "screens/SplashScene.h"

namespace {

// The title layer is the main layer of a SmartScene, so two casts have to succeed. A null scene, a
// scene of another kind or another main layer all give null, which the tests assert on before they
// go on.
MainGS* titleOf(engine::Scene* scene) {
  auto* smart = dynamic_cast<SmartScene*>(scene);
  return smart ? dynamic_cast<MainGS*>(smart->getMainLayer()) : nullptr;
}

// A missing menu counts as disabled. A false answer alone therefore does not prove that there is a
// menu; only the later check for true does.
bool menuEnabled(MainGS* title) {
  auto* menu = dynamic_cast<engine::Menu*>(title->mainMenu());
  return menu && menu->isEnabled();
}

}  // namespace

// Data warnings arrive on two ways, as log lines and in the list of once-only messages. The test
// gathers both from before the splash is built until the title has settled, so a warning from
// either scene fails it.
TEST_F(ScreensTest, SplashStaysForItsDelayThenTheTitleTakesOver) {
  UserData::shared().write<bool>("eula_accept", true);  // the licence window would hold the title
  std::vector<std::string> log;
  // The list may already hold messages from before this test; only those added after this mark are
  // counted.
  const size_t onceBefore = log_once_messages().size();
  engine::setLogSink([&](const std::string& line) {
    if (isDataWarning(line)) log.push_back(line);
  });
  auto splash = SplashScene::create();
  ASSERT_TRUE(splash);
  EXPECT_FLOAT_EQ(splash->delay(), 2.5f);
  director->runWithScene(splash.ptr());
  // The two waits bracket the delay of 2.5 s: at 60 frames a second 140 frames are about 2.33 s,
  // still the splash, and 20 more make about 2.67 s, when the title must be running.
  frames(140);
  EXPECT_EQ(director->getRunningScene(), splash.ptr());
  frames(20);
  ASSERT_NE(director->getRunningScene(), splash.ptr());
  EXPECT_EQ(director->getRunningScene()->getName(), "TitleScene");
  MainGS* title = titleOf(director->getRunningScene());
  ASSERT_TRUE(title);
  EXPECT_TRUE(framesUntil([&] { return title->isLoadedResources(); }));
  // Warnings can still come after the loading flag is set, so the sink stays in place for another
  // 60 frames.
  frames(60);
  engine::setLogSink({});
  // Unlike the lines from the sink, these are taken without the isDataWarning filter: any
  // once-only message added during the test is a failure.
  for (size_t i = onceBefore; i < log_once_messages().size(); ++i) log.push_back(log_once_messages()[i]);
  for (const auto& line : log) ADD_FAILURE() << "data warning: " << line;
}

// The layout here has a "wait" action but states no delay, and create() must then return null
// instead of falling back to some default time.
TEST_F(ScreensTest, SplashWithoutDelayFailsSoTheTitleComesFirst) {
  const auto root = saveDir / "data";
  std::filesystem::create_directories(root / "splash");
  std::ofstream(root / "splash/splash.xml") << "<splash><actions><action name=\"wait\" value=\"DelayTime[1]\"/></actions></splash>";
  engine::FileUtils::getInstance()->setDefaultResourceRootPath(root.string());
  // Without search paths the lookup depends on the temporary root alone, so the shipped splash.xml
  // cannot stand in for the one just written.
  engine::FileUtils::getInstance()->setSearchPaths({});
  EXPECT_FALSE(SplashScene::create());
}

// Loading runs over several frames, so the test looks at the title twice: right after creation,
// when the menu must still be off, and again once isLoadedResources() is true.
TEST_F(ScreensTest, TitleEnablesItsMenuOnceTheResourcesAreIn) {
  UserData::shared().write<bool>("eula_accept", true);
  auto scene = MainGS::scene();
  ASSERT_TRUE(scene);
  EXPECT_EQ(scene->getName(), "TitleScene");
  MainGS* title = titleOf(scene.ptr());
  ASSERT_TRUE(title);
  EXPECT_FALSE(menuEnabled(title));
  EXPECT_FALSE(title->isLoadedResources());
  // The list pairs a sheet's path with the name its frames are looked up by: "ui" here becomes the
  // prefix in "ui::icon_gold.png" below. The logo sheet is addressed by its path instead.
  ASSERT_EQ(title->atlases().size(), 1u);
  EXPECT_EQ(title->atlases()[0].first, "images/ui.plist");
  EXPECT_EQ(title->atlases()[0].second, "ui");
  // This is asked before the first frame has run, so the title's own sheet has to be in as soon as
  // the scene exists and cannot wait for the gradual loading.
  EXPECT_TRUE(ImageManager::shared().spriteFrame("images/logo.plist::logo.png")) << "title sheet not loaded";

  director->runWithScene(scene.ptr());
  ASSERT_TRUE(framesUntil([&] { return title->isLoadedResources(); }));
  // The menu need not come on in the very frame that finishes the loading, hence the extra frames
  // before it is checked.
  frames(40);
  EXPECT_TRUE(menuEnabled(title));
  EXPECT_TRUE(ImageManager::shared().spriteFrame("ui::icon_gold.png")) << "UI kit not loaded";
  EXPECT_EQ(AudioEngine::shared().currentMusic(), kMusicMainMenu);

  // Play opens the campaign map over the title.
  auto play = title->get_callback_by_description("pushGame");
  ASSERT_TRUE(play);
  play(nullptr);
  frames(2);
  EXPECT_NE(director->getRunningScene(), scene.ptr()) << "no campaign map";
  EXPECT_TRUE(menuEnabled(title)) << "menu stays off for the way back";
}

// No acceptance is written here, unlike in the other title tests, because the licence window is
// what this one is about. A stack size of 2 means the title and one window, 1 the title alone.
TEST_F(ScreensTest, TitleAsksForTheLicenceOnceAndOpensItsWindows) {
  auto scene = MainGS::scene();
  ASSERT_TRUE(scene);
  auto* smart = dynamic_cast<SmartScene*>(scene.ptr());
  director->runWithScene(scene.ptr());
  frames(10);
  ASSERT_EQ(smart->getLayerStack().size(), 2u);
  auto* eula = dynamic_cast<EulaLayer*>(smart->getTopLayer());
  ASSERT_TRUE(eula) << "licence window not pushed";
  eula->accept();
  frames(30);
  EXPECT_EQ(smart->getLayerStack().size(), 1u);

  MainGS* title = titleOf(scene.ptr());
  ASSERT_TRUE(framesUntil([&] { return title->isLoadedResources(); }));
  title->get_callback_by_description("settings")(nullptr);
  frames(2);
  EXPECT_TRUE(dynamic_cast<SettingsLayer*>(smart->getTopLayer()));
  // The settings have to be gone, 30 frames included, before the next window opens; otherwise the
  // check of the top layer for AboutLayer would start from a stack with two windows.
  dynamic_cast<LayerExt*>(smart->getTopLayer())->disappearance();
  frames(30);
  title->get_callback_by_description("about")(nullptr);
  frames(2);
  EXPECT_TRUE(dynamic_cast<AboutLayer*>(smart->getTopLayer()));

  // A second start does not ask again.
  auto again = MainGS::scene();
  // Accepting stored the answer, so a newly built title must still have only its main layer after
  // 20 frames.
  director->replaceScene(again.ptr());
  frames(20);
  EXPECT_EQ(dynamic_cast<SmartScene*>(again.ptr())->getLayerStack().size(), 1u);
}

// Both halves of the key stroke are dispatched, so the test holds whichever of them the title
// reacts to.
TEST_F(ScreensTest, BackKeyOnTheTitleEndsTheGame) {
  UserData::shared().write<bool>("eula_accept", true);
  auto scene = MainGS::scene();
  director->runWithScene(scene.ptr());
  ASSERT_TRUE(framesUntil([&] { return titleOf(scene.ptr())->isLoadedResources(); }));
  engine::EventKeyboard press(engine::EventKeyboard::KeyCode::KEY_BACK, true);
  engine::EventKeyboard release(engine::EventKeyboard::KeyCode::KEY_BACK, false);
  director->getEventDispatcher()->dispatchEvent(&press);
  director->getEventDispatcher()->dispatchEvent(&release);
  frames(2);
  EXPECT_TRUE(director->isEnded());
}

TEST_F(ScreensTest, DeveloperMenuOnlyOnConfiguredDevices) {
  UserData::shared().write<bool>("eula_accept", true);
  std::string id;
  // If the file cannot be read, id stays empty and the test is skipped, since there would be
  // nothing to put into the device list.
  std::getline(std::ifstream("/etc/machine-id"), id);
  if (id.empty()) GTEST_SKIP() << "this machine has no identifier";

  auto plain = MainGS::scene();
  EXPECT_FALSE(titleOf(plain.ptr())->getChildByName("devmenu")) << "developer menu on an unknown device";

  // The machine's own identifier stands second, which proves that the list is split at the comma
  // and not compared as a whole or by its first entry.
  Config::set("testDevices", "someone-else," + id);
  ASSERT_TRUE(isTestDevice());
  auto scene = MainGS::scene();
  director->runWithScene(scene.ptr());
  frames(2);
  auto* dev = titleOf(scene.ptr())->getChildByName("devmenu");
  ASSERT_TRUE(dev);
  ASSERT_EQ(dev->getChildrenCount(), 3u);
  // The first button flips the test mode, so the starting value is kept to compare with and is put
  // back at the end.
  const bool before = isTestModeActive();
  dynamic_cast<engine::MenuItem*>(dev->getChildren()[0])->activate();  // "++"
  EXPECT_EQ(isTestModeActive(), !before);
  // A value is written first so that the clearing button has something to remove; an empty string
  // afterwards means the key is gone.
  UserData::shared().write<int>("scores_1", 77);
  dynamic_cast<engine::MenuItem*>(dev->getChildren()[1])->activate();  // "clear UD"
  EXPECT_EQ(UserData::shared().get_string("scores_1"), "");
  dynamic_cast<engine::MenuItem*>(dev->getChildren()[2])->activate();  // "test scene"
  frames(2);
  EXPECT_NE(director->getRunningScene(), scene.ptr());
  setTestModeActive(before);
}

// With "no" the logo and tagline show and the plain title is hidden; with "yes" it is the other
// way round. The promo menu is visible in both cases.
TEST_F(ScreensTest, TitleShowsTheLogoOrJustTheNameAsConfigured) {
  UserData::shared().write<bool>("eula_accept", true);
  for (const char* hide : {"no", "yes"}) {
    SCOPED_TRACE(hide);
    Config::set("hideMainLogo", hide);
    auto scene = MainGS::scene();
    director->runWithScene(scene.ptr());
    frames(2);
    MainGS* title = titleOf(scene.ptr());
    const bool logo = std::string(hide) == "no";
    ASSERT_TRUE(title->getChildByName("logo"));
    ASSERT_TRUE(title->getChildByName("title"));
    EXPECT_EQ(title->getChildByName("logo")->isVisible(), logo);
    EXPECT_EQ(title->getChildByName("tagline")->isVisible(), logo);
    EXPECT_EQ(title->getChildByName("title")->isVisible(), !logo);
    EXPECT_TRUE(title->getChildByName("menupromo")->isVisible());
    // Ends this pass's scene so that the next value can start its own with runWithScene.
    director->reset();
  }
}
