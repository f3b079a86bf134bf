/*
 * Checks the lowest layer between the game and the platform: how text answers become values, how
 * calls and links go out, and how strings are converted. Most tests use a fake transport with
 * prepared answers. One switches to the desktop transport, which logs calls instead of making
 * them, and the conversion test needs no transport at all.
 */
#include "app/Config.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "services/PlatformAgent.h"
#include "ServicesFixture.h"

namespace {

using ulm::JniUtils;
constexpr const char* kAgent = PlatformAgent::kClassName;

// Only the exact text "true" means reachable. With an empty host the answer is false without a
// call, even though the prepared answer would have been "true".
TEST_F(PlatformTest, ReachabilityAsksForTheConfiguredHost) {
  Config::set("reachabilityHost", "reach.kelvaro.example");
  platform->answers["isHostReachable"] = "true";
  EXPECT_TRUE(requestInternetConnectionStatus());
  platform->answers["isHostReachable"] = "yes";  // only "true" counts
  EXPECT_FALSE(requestInternetConnectionStatus());
  EXPECT_EQ(platform->sent(kAgent).back(), R"(isHostReachable ["reach.kelvaro.example"])");

  platform->calls.clear();
  platform->answers["isHostReachable"] = "true";
  Config::set("reachabilityHost", "");
  EXPECT_FALSE(requestInternetConnectionStatus());  // nothing to ask
  EXPECT_TRUE(platform->calls.empty());
}

TEST_F(PlatformTest, PlatformFactsAreReadDefensively) {
  auto& agent = PlatformAgent::getInstance();
  // Each answer is fed to both readers, which fall back to 1 for the scale and 0 for the version.
  // "2.5" is a scale but no whole number; "99999999999" fits a float but exceeds the int limit of
  // 2147483647; "7x" is refused by both instead of being read as 7.
  const struct {
    const char* answer;
    float dip;
    int version;
  } cases[] = {
      {"2.5", 2.5f, 0}, {"42", 42.f, 42}, {"", 1.f, 0}, {"abc", 1.f, 0}, {"-1", 1.f, 0},
      {"nan", 1.f, 0},  {"inf", 1.f, 0},  {"7x", 1.f, 0}, {"99999999999", 99999999999.f, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.answer);
    platform->answers["getDipScale"] = c.answer;
    platform->answers["getVersionCode"] = c.answer;
    EXPECT_FLOAT_EQ(agent.getDipScale(), c.dip);
    EXPECT_EQ(agent.getVersionCode(), c.version);
  }
  platform->answers["getSHA1CertFingerprint"] = "AB:CD";
  EXPECT_EQ(agent.getSHA1CertFingerprint(), "AB:CD");
  platform->calls.clear();
  agent.sendFeedback("it \"works\"");
  // Leaving does two things: it asks the platform to finish the activity and ends the director,
  // which is checked last.
  agent.exitApplication();
  EXPECT_EQ(platform->sent(kAgent),
            (std::vector<std::string>{R"(sendFeedback ["it \"works\""])", "finishActivity []"}));
  EXPECT_TRUE(engine::Director::getInstance()->isEnded());
}

// The function is called twice but one link is expected: with an empty setting nothing is opened.
TEST_F(PlatformTest, StorePageOpensTheConfiguredLinkOnly) {
  Config::set("linkToStore", "market://details?id=kelvaro");
  cb_open_application_store();
  Config::set("linkToStore", "");
  cb_open_application_store();
  EXPECT_EQ(platform->urls, (std::vector<std::string>{"market://details?id=kelvaro"}));
}

TEST_F(PlatformTest, DesktopTransportLogsCallsAndOpensLinksThroughTheEngine) {
  JniUtils::setTransport(nullptr);
  EXPECT_EQ(JniUtils::callStatic("a/B", "m", {1, "x"}), "");
  EXPECT_TRUE(logged(R"([platform] a/B.m [1,"x"])"));
  JniUtils::callStatic("a/B", "save", {std::string(1000, 'z')});
  // The argument text is 1004 characters long, the 1000 letters plus quotes and brackets. 240 of
  // them are kept and three more characters follow, so the line's length does not grow with the
  // argument.
  EXPECT_EQ(log.back().size(), std::string("[platform] a/B.save ").size() + 240 + 3);  // a long argument is cut
  EXPECT_FALSE(JniUtils::transport()->openURL("https://kelvaro.example/"));  // no application yet
  // The link is refused until an application object exists; creating this one is all that changes
  // between the two openURL calls.
  struct App : engine::Application {
    bool applicationDidFinishLaunching() override { return true; }
  } app;
  EXPECT_TRUE(JniUtils::transport()->openURL("https://kelvaro.example/"));
  EXPECT_TRUE(logged("openURL: https://kelvaro.example/"));  // headless engine: logged, nothing started
}

// Modified UTF-8 differs in two cases. A zero character becomes C0 80, so the text holds no zero
// byte, and U+1F600 becomes the pair D83D DE00 with three bytes for each half. The explicit length
// 3 keeps the part after the zero in the test string.
TEST_F(PlatformTest, StringsBetweenUtf8AndThePlatformsModifiedUtf8) {
  const struct {
    std::string utf8, modified;
  } cases[] = {
      {"plain", "plain"},
      {std::string("a\0b", 3), "a\xC0\x80" "b"},
      {"\xC3\xA9\xE2\x82\xAC", "\xC3\xA9\xE2\x82\xAC"},         // two- and three-byte characters as they are
      {"\xF0\x9F\x98\x80", "\xED\xA0\xBD\xED\xB8\x80"},          // beyond the basic plane: a surrogate pair
  };
  for (auto& c : cases) {
    EXPECT_EQ(JniUtils::toModifiedUtf8(c.utf8), c.modified);
    EXPECT_EQ(JniUtils::fromModifiedUtf8(c.modified), c.utf8);
  }
  const std::string bad = "\xEF\xBF\xBD";
  EXPECT_EQ(JniUtils::toModifiedUtf8("x\xFFy"), "x" + bad + "y");
  // Going out, the three bytes are refused one by one and give three replacement characters.
  // Coming in, a lone half is read as one unit and gives a single one.
  EXPECT_EQ(JniUtils::toModifiedUtf8("\xED\xA0\xBD"), bad + bad + bad);  // an encoded surrogate is not UTF-8
  EXPECT_EQ(JniUtils::fromModifiedUtf8("\xED\xA0\xBDz"), bad + "z");     // high half alone
  EXPECT_EQ(JniUtils::fromModifiedUtf8("\xED\xB8\x80"), bad);            // low half alone
  EXPECT_EQ(JniUtils::fromModifiedUtf8("\xC3"), bad);                    // cut short
  EXPECT_EQ(JniUtils::toStdString(nullptr, nullptr), "");
}

}  // namespace
