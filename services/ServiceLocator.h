#pragma once
// Static registry of the outside services. Start-up registers what the build has; every
// getter answers with a null service when nothing was registered.
#include <memory>

#include "services/NullServices.h"

class ServiceLocator {
 public:
  static void registerAds(std::unique_ptr<AdsInterface> ads);
  // Adds to the analytics already registered: every event goes to each of them.
  static void registerAnalytics(std::unique_ptr<AnalyticsInterface> analytics);
  static void registerConfig(std::unique_ptr<ConfigInterface> config);
  static void registerAudio(std::unique_ptr<AudioInterface> audio);
  static void registerMessage(std::unique_ptr<MessageInterface> message);

  static AdsInterface* getAds();
  static AnalyticsInterface* getAnalytics();
  static ConfigInterface* getConfig();
  static AudioInterface* getAudio();
  static MessageInterface* getMessage();

  static void deregisterAds();
  static void deregisterAnalytics();
  static void deregisterConfig();
  static void deregisterAudio();
  static void deregisterMessage();
};

// Builds the advertising service: kind 1 is the real network, kinds 0 and 2 the null one.
class AdsBuilder {
 public:
  explicit AdsBuilder(int kind = 0) : kind_(kind) {}
  AdsBuilder& setBannerAdId(const std::string& id) { banner_ = id; return *this; }
  AdsBuilder& setNativeExpressAdId(const std::string& id) { native_ = id; return *this; }
  AdsBuilder& setInterstitialAdId(const std::string& id) { interstitial_.push_back(id); return *this; }
  AdsBuilder& setRewardedVideoId(const std::string& id) { rewarded_.push_back(id); return *this; }
  std::unique_ptr<AdsInterface> build() const;

  int kind() const { return kind_; }
  const std::string& bannerAdId() const { return banner_; }
  const std::string& nativeExpressAdId() const { return native_; }
  const std::vector<std::string>& interstitialAdIds() const { return interstitial_; }
  const std::vector<std::string>& rewardedVideoIds() const { return rewarded_; }

  // Kind 1 builds GoogleAds over the platform's ads plug-in unless a maker is installed (a
  // maker answering nullptr gives the null service).
  using Maker = std::function<std::unique_ptr<AdsInterface>(const AdsBuilder&)>;
  static void setNetworkMaker(Maker maker);

 private:
  int kind_;
  std::string banner_, native_;
  std::vector<std::string> interstitial_, rewarded_;
};

class AnalyticsFactory {
 public:
  // Kinds 0 and 1 build GoogleAnalytics over the platform's analytics plug-in (or what an
  // installed maker builds), any other kind the null service.
  static std::unique_ptr<AnalyticsInterface> create(int kind);
  using Maker = std::function<std::unique_ptr<AnalyticsInterface>()>;
  static void setPlatformMaker(Maker maker);
};
