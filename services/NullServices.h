/*
 * Provides ads, analytics, audio and message services that do no work, so callers can use the
 * interfaces without testing for a missing service. Two classes here do more: MultiAnalytics owns
 * a list of analytics services and passes each call to them, and NullConfig keeps defaults in a
 * map and answers from it.
 */
#pragma once
// Services that do nothing and report "not available".
#include <map>
#include <memory>

#include "services/ServiceInterfaces.h"

// Availability queries answer false and the banner size is a default Size. A rewarded request
// still gets its answer, and the callback runs before showRewardedVideo() returns, so a caller
// must be ready for the result by then.
class NullAds : public AdsInterface {
 public:
  void showBannerAd() override {}
  void hideBannerAd() override {}
  void showNativeExpressAd(float, float, float, float) override {}
  void hideNativeExpressAd() override {}
  void showInterstitialAd() override {}
  bool hasInterstitialAd() override { return false; }
  // Answers at once like a video the player did not finish: no reward.
  void showRewardedVideo(std::function<void(bool)> callback) override { if (callback) callback(false); }
  bool hasRewardedVideo() override { return false; }
  Size getBannerAdSize() override { return {}; }
};

// Drops every hit; the methods are const and hold no state.
class NullAnalytics : public AnalyticsInterface {
 public:
  void trackScreen(const std::string&) const override {}
  void trackEvent(const std::string&, const std::string&, const std::string&, float) const override {}
  void trackTiming(const std::string&, int, const std::string&, const std::string&) const override {}
  void trackEcommerce(const std::string&, const std::string&, const std::string&, float) const override {}
  void trackEcommerceImpression(const std::vector<std::string>&, const std::string&) const override {}
  void trackEcommerceActionClickView(const std::string&) const override {}
  void trackEcommerceActionPurchase(const std::string&) const override {}
};

// Forwards every call to each member in the order they were added.
class MultiAnalytics : public AnalyticsInterface {
 public:
  // Takes ownership. A null service is dropped here, which lets the forwarding loops dereference
  // members unchecked.
  void addAnalytics(std::unique_ptr<AnalyticsInterface> a) { if (a) members_.push_back(std::move(a)); }
  // Counts accepted services only, so a null passed to addAnalytics() does not show.
  std::size_t size() const { return members_.size(); }

  void trackScreen(const std::string& name) const override;
  void trackEvent(const std::string& category, const std::string& action, const std::string& label,
                  float value) const override;
  void trackTiming(const std::string& category, int ms, const std::string& name,
                   const std::string& label) const override;
  void trackEcommerce(const std::string& a, const std::string& b, const std::string& c, float value) const override;
  void trackEcommerceImpression(const std::vector<std::string>& names, const std::string& list) const override;
  void trackEcommerceActionClickView(const std::string& name) const override;
  void trackEcommerceActionPurchase(const std::string& name) const override;

 private:
  // The services are destroyed together with this object; the unique pointers also make it
  // impossible to copy.
  std::vector<std::unique_ptr<AnalyticsInterface>> members_;
};

// Remote configuration kept locally: defaults stored as text and read back.
class NullConfig : public ConfigInterface {
 public:
  // Writes the very words getBool() compares with. As in the other setters, a later value for the
  // same key replaces the earlier one.
  void setDefaultBool(const std::string& key, bool value) override { values_[key] = value ? "true" : "false"; }
  void setDefaultLong(const std::string& key, long value) override { values_[key] = std::to_string(value); }
  void setDefaultDouble(const std::string& key, double value) override;
  void setDefaultString(const std::string& key, const std::string& value) override { values_[key] = value; }
  // The getters look keys up with find(), so asking for an unknown key adds no entry.
  bool getBool(const std::string& key) override;
  long getLong(const std::string& key) override;
  double getDouble(const std::string& key) override;
  std::string getString(const std::string& key) override;

 private:
  // One map serves all types: setting "a" to the long 1 and then to the string "x" leaves just
  // "x", and getLong("a") gives 0.
  std::map<std::string, std::string> values_;
};

// Requests for sounds and music are accepted and ignored.
class NullAudio : public AudioInterface {
 public:
  void playEffect(const std::string&) override {}
  void playMusic(const std::string&, bool) override {}
  void stopMusic() override {}
};

// The message is discarded, and the caller gets no sign of it.
class NullMessage : public MessageInterface {
 public:
  void showMessage(const std::string&, const std::string&) override {}
};
