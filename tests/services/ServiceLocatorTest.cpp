/*
 * Exercises the service locator through its static getters and register calls. With nothing
 * registered the getters still hand back working objects, so callers need no null checks.
 * Analytics registrations add up, while a new config takes the place of the old one. The
 * registered services and the network maker outlive a single test, so the fixture clears them
 * after each one.
 */
#include <gtest/gtest.h>

#include "services/ServiceLocator.h"

namespace {

// Keeps the log by reference, so the vector must outlive the registered object; the test that uses
// it deregisters before its log goes out of scope.
struct CountingAnalytics : NullAnalytics {
  explicit CountingAnalytics(std::vector<std::string>& log, std::string tag) : log_(log), tag_(std::move(tag)) {}
  void trackScreen(const std::string& name) const override { log_.push_back(tag_ + ":" + name); }
  std::vector<std::string>& log_;
  std::string tag_;
};

struct Clean : ::testing::Test {
  void TearDown() override {
    ServiceLocator::deregisterAds();
    ServiceLocator::deregisterAnalytics();
    ServiceLocator::deregisterConfig();
    AdsBuilder::setNetworkMaker(nullptr);
  }
};

TEST_F(Clean, NullAdsAnswersRewardedVideoAtOnceWithFalse) {
  int calls = 0;
  // Starts as true so that false below can only come from the callback.
  bool got = true;
  ServiceLocator::getAds()->showRewardedVideo([&](bool ok) { ++calls; got = ok; });
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(got);
  EXPECT_FALSE(ServiceLocator::getAds()->hasRewardedVideo());
  EXPECT_EQ(ServiceLocator::getAds()->getBannerAdSize(), Size());
}

TEST_F(Clean, AnalyticsRegisteredTwiceGetsEveryEvent) {
  std::vector<std::string> log;
  ServiceLocator::registerAnalytics(std::make_unique<CountingAnalytics>(log, "a"));
  ServiceLocator::registerAnalytics(std::make_unique<CountingAnalytics>(log, "b"));
  ServiceLocator::getAnalytics()->trackScreen("MainGS");
  EXPECT_EQ(log, (std::vector<std::string>{"a:MainGS", "b:MainGS"}));
  ServiceLocator::deregisterAnalytics();
  ServiceLocator::getAnalytics()->trackScreen("again");  // an empty list now
  // Still 2: after deregistering, the event reached neither "a" nor "b".
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(Clean, AdsBuilderKinds) {
  struct FakeNet : NullAds {
    bool hasInterstitialAd() override { return true; }
  };
  // FakeNet answers true where the null service answers false, which shows whether build() went
  // through the maker. Of the kinds 0, 1 and 2 tried here, just 1 does, and 0 stays without ads
  // even with ids set.
  AdsBuilder::setNetworkMaker([](const AdsBuilder&) { return std::make_unique<FakeNet>(); });
  auto zero = AdsBuilder(0).setBannerAdId("b").setInterstitialAdId("i1").setInterstitialAdId("i2").build();
  EXPECT_FALSE(zero->hasInterstitialAd());
  EXPECT_FALSE(AdsBuilder(2).build()->hasInterstitialAd());
  EXPECT_TRUE(AdsBuilder(1).build()->hasInterstitialAd());

  AdsBuilder b(1);
  // The setter appends, so a second id joins the first instead of replacing it.
  b.setRewardedVideoId("r1").setRewardedVideoId("r2");
  EXPECT_EQ(b.rewardedVideoIds(), (std::vector<std::string>{"r1", "r2"}));
}

TEST_F(Clean, RegisteringReplacesAndNullConfigKeepsText) {
  // This pointer belongs to the locator and is not used again once another config is registered
  // below.
  auto* cfg = ServiceLocator::getConfig();
  cfg->setDefaultBool("flag", true);
  cfg->setDefaultLong("n", -12);
  cfg->setDefaultDouble("d", 0.5);
  cfg->setDefaultString("s", "text");
  EXPECT_TRUE(cfg->getBool("flag"));
  EXPECT_EQ(cfg->getLong("n"), -12);
  EXPECT_DOUBLE_EQ(cfg->getDouble("d"), 0.5);
  EXPECT_EQ(cfg->getString("s"), "text");
  EXPECT_EQ(cfg->getLong("absent"), 0);
  // "s" holds "text", which reads as false when asked for as a flag.
  EXPECT_FALSE(cfg->getBool("s"));

  ServiceLocator::registerConfig(std::make_unique<NullConfig>());
  EXPECT_NE(ServiceLocator::getConfig(), nullptr);
  // Defaults live in the config object, so those set on the earlier one are gone.
  EXPECT_EQ(ServiceLocator::getConfig()->getString("s"), "");
}

}  // namespace
