/*
 * Drives the advertising service against a fake platform that records the calls sent to it and
 * gives prepared answers. Commands go out as a method name with JSON arguments; results come back
 * through the native entry point on another thread and take effect only when the main thread's
 * queue is run. Most tests therefore build the service, clear the calls made by construction, act,
 * report a result, run the queue and compare. The last one uses the logging transport in place of
 * the fake.
 */
#include <thread>

#include "app/Config.h"
#include "services/AdsPlugin.h"
#include "services/GoogleAds.h"
#include "services/OrvanePluginManager.h"
#include "services/PlatformEntryPoints.h"
#include "ServicesFixture.h"

namespace {

using orvane::plugin::ads::AdmobProtocolAds;
constexpr const char* kAds = AdmobProtocolAds::kClassName;

struct Ads : PlatformTest {
  // The app id has to be in the config before make() runs, because construction already sends it
  // with "initialize".
  void SetUp() override {
    PlatformTest::SetUp();
    Config::set("admobAppId", "app-7");
  }
  // A result as the platform reports it: on its own thread, through the entry point.
  static void reportFromPlatform(int code) {
    // Joining at once keeps the order of events fixed: the result has been reported when the call
    // returns, and only the thread it came from differs from the test's.
    std::thread t([code] { Java_org_orvane_plugin_AdsAdmob_nativeOnAdsResult(nullptr, nullptr, code, (void*)"msg"); });
    t.join();
  }
  // Repeated calls of an id setter add to a list instead of replacing the value, so this service
  // has three interstitial and two rewarded ids to work through.
  std::unique_ptr<GoogleAds> make() {
    return std::make_unique<GoogleAds>(AdsBuilder(1)
                                           .setBannerAdId("ban")
                                           .setInterstitialAdId("i1")
                                           .setInterstitialAdId("i2")
                                           .setInterstitialAdId("i3")
                                           .setRewardedVideoId("r1")
                                           .setRewardedVideoId("r2"));
  }
};

// The order is part of the check: "initialize" goes out before any ad is requested, then the first
// id of each kind is loaded, and the banner is created before it is moved.
TEST_F(Ads, ConstructionLoadsBothKindsThenPlacesTheBanner) {
  auto ads = make();
  EXPECT_EQ(platform->sent(kAds), (std::vector<std::string>{
                                      R"(initialize ["app-7"])",
                                      R"(loadInterstitial ["i1"])",
                                      R"(loadRewardedAd ["r1"])",
                                      R"(createBannerAd ["ban",-1,-2])",
                                      R"(moveAd ["ban",4])",
                                  }));
  EXPECT_TRUE(logged("[ADS] INTERSTITIAL ADS ID = i1"));
  platform->calls.clear();
  ads->showBannerAd();
  ads->hideBannerAd();
  ads->showNativeExpressAd(1, 2, 3, 4);  // does nothing
  // The native pair is not symmetrical: showing sends nothing, while hiding still sends a
  // "hideAd".
  ads->hideNativeExpressAd();
  EXPECT_EQ(platform->sent(kAds),
            (std::vector<std::string>{R"(showAd ["ban"])", R"(hideAd ["ban"])", R"(hideAd [""])"}));
  EXPECT_EQ(ads->getBannerAdSize(), Size());
}

// Construction used i1. Showing finds nothing loaded and asks for i2, the closed result asks for
// i3, and the explicit load after it asks for i3 again, because the interstitial list stops at its
// end and does not start over.
TEST_F(Ads, InterstitialIdsAreTriedOnceEachAndTheLastStays) {
  auto ads = make();
  platform->calls.clear();
  ads->showInterstitialAd();   // none loaded: loads the next id
  reportFromPlatform(AdmobProtocolAds::kInterstitialClosed);
  // Must run before the next load; until then the closed result is only queued and its request
  // would come out later than the explicit one.
  runMainThreadQueue();
  ads->loadInterstitialAd();
  EXPECT_EQ(platform->sent(kAds), (std::vector<std::string>{
                                      "hasInterstitial []",
                                      R"(loadInterstitial ["i2"])",
                                      R"(loadInterstitial ["i3"])",
                                      R"(loadInterstitial ["i3"])",
                                  }));
  EXPECT_TRUE(logged("[ADS] NOT HAS INTERSTITIAL. LOAD IT"));

  // From here the platform says an ad is ready, so showing it sends no further load request.
  platform->answers["hasInterstitial"] = "true";
  platform->calls.clear();
  ads->showInterstitialAd();
  EXPECT_EQ(platform->sent(kAds), (std::vector<std::string>{"hasInterstitial []", "showInterstitial []"}));
  EXPECT_TRUE(logged("[ADS] HAS INTERSTITIAL. SHOW IT"));
  EXPECT_TRUE(ads->hasInterstitialAd());
}

// An empty id does not count as an entry. Nothing is requested for either kind, as no rewarded id
// was given at all.
TEST_F(Ads, EmptyInterstitialListLoadsNothing) {
  GoogleAds ads(AdsBuilder(1).setBannerAdId("ban").setInterstitialAdId(""));  // key missing from the config
  EXPECT_TRUE(logged("[ADS] INTERSTITIAL ADS ID LIST IS EMPTY"));
  for (auto& c : platform->calls) {
    EXPECT_NE(c.method, "loadInterstitial");
    EXPECT_NE(c.method, "loadRewardedAd");
  }
}

// The callback is answered inside the call, without the queue being run. The failed attempt asks
// for r2, as r1 was used at construction, and the next load wraps round to r1.
TEST_F(Ads, RewardedVideoWithoutAdAnswersFalseAtOnceAndLoadsTheNextId) {
  auto ads = make();
  platform->calls.clear();
  std::vector<bool> answers;
  ads->showRewardedVideo([&](bool ok) { answers.push_back(ok); });
  EXPECT_EQ(answers, std::vector<bool>{false});
  EXPECT_EQ(platform->sent(kAds), (std::vector<std::string>{"hasRewardedAd []", R"(loadRewardedAd ["r2"])"}));
  ads->loadRewardedVideo();
  EXPECT_EQ(platform->sent(kAds).back(), R"(loadRewardedAd ["r1"])");  // round robin
}

// Callbacks wait in the service until a result arrives. One result answers all who wait, in the
// order they asked, empties the list and requests the next video once, not once per callback.
TEST_F(Ads, WaitingVideoCallbacksGetTheOneResultOnTheMainThread) {
  auto ads = make();
  platform->answers["hasRewardedAd"] = "true";
  const auto mainThread = std::this_thread::get_id();
  std::vector<std::string> got;
  for (const char* who : {"a", "b"})
    ads->showRewardedVideo([&, who](bool ok) {
      EXPECT_EQ(std::this_thread::get_id(), mainThread);
      got.push_back(std::string(who) + (ok ? ":yes" : ":no"));
    });
  EXPECT_EQ(ads->waitingCallbacks(), 2u);

  platform->calls.clear();
  reportFromPlatform(AdmobProtocolAds::kRewardedCompleted);
  EXPECT_TRUE(got.empty());  // nothing runs on the platform's thread
  runMainThreadQueue();
  EXPECT_EQ(got, (std::vector<std::string>{"a:yes", "b:yes"}));
  EXPECT_EQ(ads->waitingCallbacks(), 0u);
  EXPECT_EQ(platform->sent(kAds), (std::vector<std::string>{R"(loadRewardedAd ["r2"])"}));

  // A second result finds nobody waiting; an unwatched video pays nothing.
  ads->showRewardedVideo([&](bool ok) { got.push_back(ok ? "c:yes" : "c:no"); });
  // Three results are queued before the main thread runs. The first, a cancel, answers "c" with
  // no; the completed one after it finds the list empty, so it cannot turn that into a yes.
  reportFromPlatform(AdmobProtocolAds::kRewardedCanceled);
  reportFromPlatform(AdmobProtocolAds::kRewardedCompleted);
  reportFromPlatform(12);  // not ours
  runMainThreadQueue();
  EXPECT_EQ(got, (std::vector<std::string>{"a:yes", "b:yes", "c:no"}));
}

// Covers two overlaps of lifetimes. The new service exists before the old one is destroyed, and
// the old one's end must not cut the new one off from results; later a service goes while its
// result is still queued.
TEST_F(Ads, ReplacedOrDestroyedServiceIsSafeAgainstLateResults) {
  ServiceLocator::registerAds(make());
  ServiceLocator::registerAds(make());  // the new one is built before the old one goes
  platform->answers["hasRewardedAd"] = "true";
  int answers = 0;
  bool result = false;
  ServiceLocator::getAds()->showRewardedVideo([&](bool ok) { ++answers, result = ok; });
  reportFromPlatform(AdmobProtocolAds::kRewardedCompleted);
  runMainThreadQueue();
  EXPECT_EQ(answers, 1);
  EXPECT_TRUE(result);

  ServiceLocator::getAds()->showRewardedVideo([&](bool) { ++answers; });
  reportFromPlatform(AdmobProtocolAds::kRewardedCompleted);
  // The order matters: the result is already in the queue when the service is destroyed. The
  // waiting callback must not be called any more, so the count stays at 1.
  ServiceLocator::deregisterAds();  // gone before the main thread runs the result
  runMainThreadQueue();
  EXPECT_EQ(answers, 1);
  reportFromPlatform(AdmobProtocolAds::kRewardedCompleted);  // plug-in unloaded: dropped
  runMainThreadQueue();
}

// The logging transport answers with an empty string, which does not count as a ready video, so
// the callback gets its false at once.
TEST_F(Ads, StartUpBuilderGivesTheNetworkOverTheDesktopTransport) {
  ulm::JniUtils::setTransport(nullptr);  // the logging one
  auto ads = AdsBuilder(1).setBannerAdId("ban").setRewardedVideoId("r1").build();
  EXPECT_TRUE(logged(R"([platform] org/orvane/plugin/AdsAdmob.createBannerAd ["ban",-1,-2])"));
  // result starts as true, so the false expected below can only have been written by the callback.
  bool answered = false, result = true;
  ads->showRewardedVideo([&](bool ok) { answered = true, result = ok; });
  EXPECT_TRUE(answered);  // no platform: no video
  EXPECT_FALSE(result);
  EXPECT_FALSE(AdsPlugin::shared().isVideoAvailabled());
}

}  // namespace
