// The small windows of the title: licence agreement, settings and about, on the shipped data.
#include "ScreensFixture.h"

#include "framework/SmartScene.h"
#include "progress/ScoreCounter.h"
#include "screens/AboutLayer.h"
#include "screens/EulaLayer.h"
#include "screens/SettingsLayer.h"

// create() returns null when there is nothing to ask, and two separate reasons lead there: a
// stored acceptance and the switch in the config. Each is tested with the other one ruled out.
TEST_F(ScreensTest, LicenceIsAskedUntilAcceptedAndOnlyWhenSwitchedOn) {
  ASSERT_EQ(Config::get("useEula"), "yes");
  auto eula = EulaLayer::create();
  ASSERT_TRUE(eula);
  EXPECT_TRUE(eula->get_callback_by_description("yes"));
  EXPECT_TRUE(eula->get_callback_by_description("no"));
  eula->get_callback_by_description("yes")(nullptr);
  EXPECT_EQ(afterRestart("eula_accept"), "yes");
  EXPECT_FALSE(EulaLayer::create()) << "shown again after it was accepted";

  // Removes the stored acceptance, so the null below can only come from useEula being "no".
  UserData::shared().clear();
  Config::set("useEula", "no");
  EXPECT_FALSE(EulaLayer::create()) << "shown although switched off";
}

TEST_F(ScreensTest, DecliningTheLicenceEndsTheGame) {
  auto eula = EulaLayer::create();
  ASSERT_TRUE(eula);
  eula->get_callback_by_description("no")(nullptr);
  EXPECT_TRUE(director->isEnded());
  // A refusal leaves no entry behind, so the licence is asked for again at the next start.
  EXPECT_EQ(afterRestart("eula_accept"), "");
}

// Both layouts must offer the same callbacks, and each of the two switches sound and music as a
// pair. The store is cleared for each layout so that the first pass cannot supply the values
// checked in the second.
TEST_F(ScreensTest, SettingsSwitchSoundAndMusicTogetherAndStoreThem) {
  EXPECT_FALSE(SettingsLayer::create("ini/no_such_window.xml"));
  for (const char* layout : {SettingsLayer::kDefaultLayout, "ini/maings/settings.xml"}) {
    SCOPED_TRACE(layout);
    UserData::shared().clear();
    auto settings = SettingsLayer::create(layout);
    ASSERT_TRUE(settings);
    // The layout macros are gone once the window is built.
    EXPECT_FALSE(xmlLoader::macros::isExist("sound_enabled"));
    EXPECT_FALSE(xmlLoader::macros::isExist("sound_disabled"));
    settings->get_callback_by_description("sound_off")(nullptr);
    EXPECT_FALSE(AudioEngine::shared().isSoundEnabled());
    EXPECT_FALSE(AudioEngine::shared().isMusicEnabled());
    EXPECT_EQ(afterRestart("sound_enabled"), "no");
    EXPECT_EQ(afterRestart("music_enabled"), "no");
    settings->get_callback_by_description("sound_on")(nullptr);
    EXPECT_TRUE(AudioEngine::shared().isSoundEnabled());
    EXPECT_TRUE(AudioEngine::shared().isMusicEnabled());
  }
}

TEST_F(ScreensTest, SharingPaysItsGoldOnce) {
  auto scene = SmartScene::create(engine::Layer::create());
  director->runWithScene(scene.ptr());
  auto settings = SettingsLayer::create();
  ASSERT_TRUE(settings);
  scene->pushLayer(settings.ptr(), true);
  const int before = ScoreCounter::shared().getMoney(1);
  // The callback's name ends in the amount, 50, while the entry checked at the end is
  // "fb_share_store" without the number.
  auto share = settings->get_callback_by_description("fb_share_store50");
  ASSERT_TRUE(share);
  share(nullptr);
  share(nullptr);
  settings->disappearance();  // closing the window at once does not cancel the reward
  frames(30);
  EXPECT_EQ(ScoreCounter::shared().getMoney(1), before) << "paid before the second";
  frames(40);
  EXPECT_EQ(ScoreCounter::shared().getMoney(1), before + 50);
  EXPECT_EQ(afterRestart("fb_share_store"), "yes");
}

// A link used as a callback's name gets a callback although it is no named action of the window.
// It is only looked up here and not called, so no page or mail program opens.
TEST_F(ScreensTest, WindowsAnswerLinksAndTheirOwnEvents) {
  auto about = AboutLayer::create();
  ASSERT_TRUE(about);
  EXPECT_TRUE(about->get_callback_by_description("https://kelvaro.example/"));
  auto settings = SettingsLayer::create();
  ASSERT_TRUE(settings);
  EXPECT_TRUE(settings->get_callback_by_description("mailto:crew@kelvaro.example"));

  // "close" is an event list of the window: it plays the window out and removes it.
  auto scene = SmartScene::create(engine::Layer::create());
  director->runWithScene(scene.ptr());
  scene->pushLayer(about.ptr(), true);
  frames(2);
  ASSERT_EQ(scene->getTopLayer(), about.ptr());
  about->get_callback_by_description("close")(nullptr);
  frames(30);
  // The window is gone from both places that knew it: it has no parent any more, and the stack is
  // back to the scene's main layer. The local pointer keeps it alive for this check.
  EXPECT_EQ(about->getParent(), nullptr);
  EXPECT_EQ(scene->getLayerStack().size(), 1u);
}
