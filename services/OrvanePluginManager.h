#pragma once
// The plug-in manager hands out the platform's ads and analytics plug-ins by kind. A plug-in
// here is the native face of a platform class: each operation becomes one call over the
// platform transport. Loads are counted, so a service built while an older one still holds
// the same plug-in keeps it when the older one unloads.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orvane {

namespace plugin {
namespace ads {

class AdmobProtocolAds {
 public:
  static constexpr const char* kClassName = "org/orvane/plugin/AdsAdmob";
  // Result codes the plug-in reports.
  static constexpr int kInterstitialClosed = 63;
  static constexpr int kRewardedCanceled = 74;
  static constexpr int kRewardedCompleted = 75;

  using ResultListener = std::function<void(int code, const std::string& message)>;

  void initialize(const std::string& appId);
  void createBannerAd(const std::string& id, int width, int height);
  void moveAd(const std::string& id, int position);
  void showAd(const std::string& id);
  void hideAd(const std::string& id);
  void loadInterstitial(const std::string& id);
  bool hasInterstitial();
  void showInterstitial();
  void loadRewardedAd(const std::string& id);
  bool hasRewardedAd();
  void showRewardedAd();

  // Listeners get every result on the reporting thread; keys are handed out by add.
  int addResultListener(ResultListener listener);
  void removeResultListener(int key);
  // A result from the platform; any thread.
  void onAdsResult(int code, const std::string& message);

 private:
  void send(const char* method, const std::string& id);
  std::mutex mutex_;
  std::map<int, ResultListener> listeners_;
  int nextKey_ = 1;
};

}  // namespace ads

namespace analytics {

class GoogleProtocolAnalytics {
 public:
  static constexpr const char* kClassName = "org/orvane/plugin/AnalyticsGoogle";
  using Dimensions = std::map<int, std::string>;

  void configureTracker(const std::string& trackingId);
  void setLogLevel(int level);
  void setDebugMode(bool on);
  void setDryRun(bool on);
  void enableTracker(const std::string& trackingId);
  void setScreenName(const std::string& name);
  void sendScreenView(const Dimensions& dimensions);
  void sendEvent(const std::string& category, const std::string& action, const std::string& label, float value,
                 const Dimensions& dimensions);
  void sendTiming(const std::string& category, int milliseconds, const std::string& name, const std::string& label,
                  const Dimensions& dimensions);
  void sendProductImpression(const std::vector<std::string>& names, const std::string& list);
  void sendProductClickView(const std::string& name);
  void sendProductPurchase(const std::string& name);
};

}  // namespace analytics
}  // namespace plugin

class OrvanePluginManager {
 public:
  static OrvanePluginManager& getInstance();

  // Kind 1 is the only plug-in of each family; other kinds give nullptr.
  plugin::ads::AdmobProtocolAds* loadAdsPlugin(int kind);
  void unloadAdsPlugin(int kind);
  plugin::analytics::GoogleProtocolAnalytics* loadAnalyticsPlugin(int kind);
  void unloadAnalyticsPlugin(int kind);

  // The platform's ads result for the plug-in of kind; dropped when it is not loaded.
  void onAdsResult(int kind, int code, const std::string& message);

 private:
  std::mutex mutex_;
  std::unique_ptr<plugin::ads::AdmobProtocolAds> ads_;
  int adsLoads_ = 0;
  std::unique_ptr<plugin::analytics::GoogleProtocolAnalytics> analytics_;
  int analyticsLoads_ = 0;
};

}  // namespace orvane
