/*
 * Starts the app on the recording platform and checks what its services send at launch, when going
 * to the background, and in which order. The save directory, the resource root and the reloaded
 * configuration have to be in place before launch, because the expected ids such as "app-1" come
 * from the fixture's configuration.
 */
#include "app/Config.h"
#include "app/GameApp.h"
#include "engine/FileUtils.h"
#include "framework/xmlLoader.h"
#include "progress/UserData.h"
#include "services/CrashlyticsAgent.h"
#include "services/GoogleAds.h"
#include "services/MessageBridge.h"
#include "services/OrvanePluginManager.h"
#include "ServicesFixture.h"
#include "tests/progress/TestDir.h"

namespace {

TEST_F(PlatformTest, StartUpRegistersTheServicesAndBackgroundSchedulesTheReminder) {
  TestDir dir;
  UD::open(dir.path);
  auto* fu = engine::FileUtils::getInstance();
  fu->setDefaultResourceRootPath(KELVARO_FIXTURES "/services/");
  fu->setSearchPaths({});
  Config::shared().reload();
  {
    // Lives in its own block, so it is destroyed before the macros and the configuration are
    // cleared.
    GameApp app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());

    const auto ads = platform->sent(orvane::plugin::ads::AdmobProtocolAds::kClassName);
    ASSERT_GE(ads.size(), 5u);
    EXPECT_EQ(ads[0], R"(initialize ["app-1"])");
    EXPECT_EQ(ads[1], R"(loadInterstitial ["int-1"])");  // a list in the configuration
    EXPECT_EQ(ads[2], R"(loadRewardedAd ["rew-1"])");
    EXPECT_NE(dynamic_cast<GoogleAds*>(ServiceLocator::getAds()), nullptr);
    // Launch asked for "int-1"; the next load moves on to the second id of the list, "int-2".
    static_cast<GoogleAds*>(ServiceLocator::getAds())->loadInterstitialAd();
    EXPECT_EQ(platform->sent(orvane::plugin::ads::AdmobProtocolAds::kClassName).back(),
              R"(loadInterstitial ["int-2"])");

    const auto analytics = platform->sent(orvane::plugin::analytics::GoogleProtocolAnalytics::kClassName);
    ASSERT_FALSE(analytics.empty());
    EXPECT_EQ(analytics[0], R"(configureTracker ["track-1"])");

    auto bridge = platform->sent(ulm::MessageBridge::kClassName);
    ASSERT_FALSE(bridge.empty());
    // The first message at launch cancels the reminder with tag 0; a new one is scheduled on
    // entering the background.
    EXPECT_EQ(bridge[0], R"(call ["__notification_unschedule","{\"tag\":0}"])");
    EXPECT_TRUE(CrashlyticsAgent::getInstance().isInitialized());
    EXPECT_EQ(platform->sent(PlayServises::BridgePlatform::kClassName), std::vector<std::string>{"connect []"});
    EXPECT_TRUE(logged("[PlayService] Init Play Services"));

    app.applicationDidEnterBackground();
    bridge = platform->sent(ulm::MessageBridge::kClassName);
    // rfind with position 0 tests the beginning only, so the rest of the reminder's data is left
    // open.
    EXPECT_EQ(bridge.back().rfind(R"(call ["__notification_schedule","{\"title\":\"Kelvaro\",)", 0), 0u);
    app.applicationWillEnterForeground();
  }
  // Macros and parameters are shared state and would otherwise reach later tests.
  xmlLoader::macros::clear();
  Config::shared().getParamCollection().clear();
}

}  // namespace
