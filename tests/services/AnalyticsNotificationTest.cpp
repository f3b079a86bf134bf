/*
 * Checks what analytics, notifications and crash reports send to the platform. Analytics calls go
 * to their plug-in class, the other two as a message name and a JSON text through the message
 * bridge. The fake platform records each call, and the tests compare the recorded text, so
 * argument order, quoting and the number of calls all count.
 */
#include "app/Config.h"
#include "services/CrashlyticsAgent.h"
#include "services/GoogleAnalytics.h"
#include "services/MessageBridge.h"
#include "services/NotificationAgent.h"
#include "services/OrvanePluginManager.h"
#include "ServicesFixture.h"

namespace {

constexpr const char* kAnalytics = orvane::plugin::analytics::GoogleProtocolAnalytics::kClassName;
constexpr const char* kBridge = ulm::MessageBridge::kClassName;

TEST_F(PlatformTest, AnalyticsConfiguresTheTrackerAndTagsEveryHitWithThePlatform) {
  Config::set("analyticsTrackingId", "track-1");
  ServiceLocator::registerAnalytics(AnalyticsFactory::create(0));
  // Registering the null one does not displace the first: the calls below still reach the tracker,
  // and each of them once.
  ServiceLocator::registerAnalytics(AnalyticsFactory::create(2));  // the null one: sends nothing
  auto* a = ServiceLocator::getAnalytics();
  a->trackScreen("MainGS");
  a->trackEvent("Level", "Start", "Mode: Hard", 1.5f);
  a->trackTiming("Load", 250, "map", "");
  a->trackEcommerce("x", "y", "z", 1);  // nothing
  a->trackEcommerceImpression({"gold", "fuel"}, "shop");
  a->trackEcommerceActionClickView("gold");
  a->trackEcommerceActionPurchase("fuel");
  // The tracker is set up before the first hit. One trackScreen becomes two calls, the name and
  // then the view. The {"1":"Android"} map goes with screen views, events and timings, while the
  // product calls carry none.
  EXPECT_EQ(platform->sent(kAnalytics), (std::vector<std::string>{
                                            R"(configureTracker ["track-1"])",
                                            "setLogLevel [4]",
                                            "setDebugMode [false]",
                                            "setDryRun [false]",
                                            R"(enableTracker ["track-1"])",
                                            R"(setScreenName ["MainGS"])",
                                            R"(sendScreenView [{"1":"Android"}])",
                                            R"(sendEvent ["Level","Start","Mode: Hard",1.5,{"1":"Android"}])",
                                            R"(sendTiming ["Load",250,"map","",{"1":"Android"}])",
                                            R"(sendProductImpression [["gold","fuel"],"shop"])",
                                            R"(sendProductClickView ["gold"])",
                                            R"(sendProductPurchase ["fuel"])",
                                        }));
}

TEST_F(PlatformTest, TwoAnalyticsShareThePluginUntilTheLastGoes) {
  auto first = AnalyticsFactory::create(1);
  auto second = AnalyticsFactory::create(0);
  // The first owner goes while the second still needs the shared plug-in. The calls are cleared
  // after that, so the count below belongs to the second one alone.
  first.reset();
  platform->calls.clear();
  second->trackScreen("MapLayer");  // the plug-in is still loaded (ASan would see a freed one)
  EXPECT_EQ(platform->sent(kAnalytics).size(), 3u);
}

// Three steps give three messages: initialize() and unscheduleAll() send the same unschedule text,
// and the schedule message lies between them. The quotes in the title show that escaping survives
// being packed into JSON twice.
TEST_F(PlatformTest, NotificationMessagesOverTheBridge) {
  Config::set("notificationTitle", "Kelvaro \"Defence\"");
  auto& agent = NotificationAgent::getInstance();
  agent.initialize();  // removes a reminder left from the last run
  agent.scheduleAll();
  agent.unscheduleAll();
  const auto sent = platform->sent(kBridge);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0], R"(call ["__notification_unschedule","{\"tag\":0}"])");
  EXPECT_EQ(sent[2], sent[0]);
  // The message itself: compact, members in their order.
  auto args = nlohmann::json::parse(platform->calls[1].args);
  EXPECT_EQ(args[0], "__notification_schedule");
  // The message is compared as text and not as parsed JSON, because parsing would hide a changed
  // member order or added spaces.
  EXPECT_EQ(args[1].get<std::string>(),
            R"({"title":"Kelvaro \"Defence\"","body":"Come back now! We're under attack. Your soldiers need helps",)"
            R"("delay":172800,"interval":0,"tag":0})");
}

// The byte FF never occurs in UTF-8, and the JSON library throws on such text by default. The
// expected result has U+FFFD, the bytes EF BF BD, in its place and the rest of the title
// unchanged.
TEST_F(PlatformTest, BadBytesInAMessageAreReplacedNotThrown) {
  Config::set("notificationTitle", "bad \xFF title");
  NotificationAgent::getInstance().scheduleAll();
  // Two parses are needed: the outer one gives the argument list, whose second entry is itself a
  // string holding JSON.
  auto msg = nlohmann::json::parse(nlohmann::json::parse(platform->calls.back().args)[1].get<std::string>());
  EXPECT_EQ(msg["title"], "bad \xEF\xBF\xBD title");
}

// Only the first initialize() may send the message. As exactly one is expected, the agent has to
// come into this test uninitialised.
TEST_F(PlatformTest, CrashReportsStartOnce) {
  auto& agent = CrashlyticsAgent::getInstance();
  agent.initialize();
  agent.initialize();
  EXPECT_EQ(platform->sent(kBridge), (std::vector<std::string>{R"(call ["__crashreport_initialize","{}"])"}));
  EXPECT_TRUE(agent.isInitialized());
}

}  // namespace
