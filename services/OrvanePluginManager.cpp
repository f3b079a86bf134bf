/*
 * Turns plug-in methods into static platform calls with JSON argument arrays, and owns the plug-in
 * objects that services share. Services get a plug-in with a load call and return it with an
 * unload call; a count per plug-in decides when the object is destroyed. Advertising results
 * travel the other way, from the manager's onAdsResult() to the ads object and on to its
 * listeners. The manager's mutex guards objects and counts, while the ads object has its own for
 * the listeners.
 */
#include "services/OrvanePluginManager.h"

#include "services/JniUtils.h"

using nlohmann::ordered_json;
using ulm::JniUtils;

namespace orvane {

namespace plugin {
namespace ads {

// Shared by the methods whose single argument is a text; the platform's answer is dropped.
void AdmobProtocolAds::send(const char* method, const std::string& id) {
  JniUtils::callStatic(kClassName, method, ordered_json::array({id}));
}

void AdmobProtocolAds::initialize(const std::string& appId) { send("initialize", appId); }

void AdmobProtocolAds::createBannerAd(const std::string& id, int width, int height) {
  // Numbers stay numbers in the JSON: a width of -1 and a height of -2 arrive as ["id",-1,-2].
  JniUtils::callStatic(kClassName, "createBannerAd", ordered_json::array({id, width, height}));
}

void AdmobProtocolAds::moveAd(const std::string& id, int position) {
  JniUtils::callStatic(kClassName, "moveAd", ordered_json::array({id, position}));
}

void AdmobProtocolAds::showAd(const std::string& id) { send("showAd", id); }
void AdmobProtocolAds::hideAd(const std::string& id) { send("hideAd", id); }
void AdmobProtocolAds::loadInterstitial(const std::string& id) { send("loadInterstitial", id); }
// Sends an empty argument array. Any answer other than "true", an empty one included, means no
// interstitial.
bool AdmobProtocolAds::hasInterstitial() { return JniUtils::callStaticBool(kClassName, "hasInterstitial"); }
void AdmobProtocolAds::showInterstitial() { JniUtils::callStatic(kClassName, "showInterstitial"); }
void AdmobProtocolAds::loadRewardedAd(const std::string& id) { send("loadRewardedAd", id); }
bool AdmobProtocolAds::hasRewardedAd() { return JniUtils::callStaticBool(kClassName, "hasRewardedAd"); }
void AdmobProtocolAds::showRewardedAd() { JniUtils::callStatic(kClassName, "showRewardedAd"); }

int AdmobProtocolAds::addResultListener(ResultListener listener) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Keys count upwards, so a removed listener's key does not pass to the next one added.
  int key = nextKey_++;
  listeners_[key] = std::move(listener);
  return key;
}

// An unknown key is ignored. A report that has already copied the listeners can still call this
// one after its removal, so a listener must not count on being silent from here on.
void AdmobProtocolAds::removeResultListener(int key) {
  std::lock_guard<std::mutex> lock(mutex_);
  listeners_.erase(key);
}

void AdmobProtocolAds::onAdsResult(int code, const std::string& message) {
  std::vector<ResultListener> copy;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Listeners are copied under the lock and called after its release, so one may add or remove
    // listeners without deadlocking on this mutex.
    for (auto& [key, fn] : listeners_) copy.push_back(fn);
  }
  for (auto& fn : copy)
    if (fn) fn(code, message);
}

}  // namespace ads

namespace analytics {

namespace {
// JSON object keys are text, so index 1 with "Android" becomes {"1":"Android"}. Starting from
// object() makes an empty set {} rather than null.
ordered_json dimensionsJson(const GoogleProtocolAnalytics::Dimensions& dims) {
  ordered_json out = ordered_json::object();
  for (auto& [index, value] : dims) out[std::to_string(index)] = value;
  return out;
}
}  // namespace

void GoogleProtocolAnalytics::configureTracker(const std::string& trackingId) {
  JniUtils::callStatic(kClassName, "configureTracker", ordered_json::array({trackingId}));
}
void GoogleProtocolAnalytics::setLogLevel(int level) {
  JniUtils::callStatic(kClassName, "setLogLevel", ordered_json::array({level}));
}
void GoogleProtocolAnalytics::setDebugMode(bool on) {
  JniUtils::callStatic(kClassName, "setDebugMode", ordered_json::array({on}));
}
void GoogleProtocolAnalytics::setDryRun(bool on) {
  JniUtils::callStatic(kClassName, "setDryRun", ordered_json::array({on}));
}
void GoogleProtocolAnalytics::enableTracker(const std::string& trackingId) {
  JniUtils::callStatic(kClassName, "enableTracker", ordered_json::array({trackingId}));
}
void GoogleProtocolAnalytics::setScreenName(const std::string& name) {
  JniUtils::callStatic(kClassName, "setScreenName", ordered_json::array({name}));
}
void GoogleProtocolAnalytics::sendScreenView(const Dimensions& dimensions) {
  // The dimensions object is the one element of the argument array: [{"1":"Android"}].
  JniUtils::callStatic(kClassName, "sendScreenView", ordered_json::array({dimensionsJson(dimensions)}));
}
void GoogleProtocolAnalytics::sendEvent(const std::string& category, const std::string& action,
                                        const std::string& label, float value, const Dimensions& dimensions) {
  JniUtils::callStatic(kClassName, "sendEvent",
                       ordered_json::array({category, action, label, value, dimensionsJson(dimensions)}));
}
void GoogleProtocolAnalytics::sendTiming(const std::string& category, int milliseconds, const std::string& name,
                                         const std::string& label, const Dimensions& dimensions) {
  JniUtils::callStatic(kClassName, "sendTiming",
                       ordered_json::array({category, milliseconds, name, label, dimensionsJson(dimensions)}));
}
void GoogleProtocolAnalytics::sendProductImpression(const std::vector<std::string>& names, const std::string& list) {
  // The names stay together as a nested array: names "a" and "b" in list "shop" give
  // [["a","b"],"shop"].
  JniUtils::callStatic(kClassName, "sendProductImpression", ordered_json::array({names, list}));
}
void GoogleProtocolAnalytics::sendProductClickView(const std::string& name) {
  JniUtils::callStatic(kClassName, "sendProductClickView", ordered_json::array({name}));
}
void GoogleProtocolAnalytics::sendProductPurchase(const std::string& name) {
  JniUtils::callStatic(kClassName, "sendProductPurchase", ordered_json::array({name}));
}

}  // namespace analytics
}  // namespace plugin

OrvanePluginManager& OrvanePluginManager::getInstance() {
  // Never destroyed: services registered with the locator unload their plug-ins from their
  // destructors, which may run after this object's at the end of the process.
  static OrvanePluginManager* manager = new OrvanePluginManager;
  return *manager;
}

// The first load creates the object and later ones return the same pointer. The manager keeps
// ownership, so a caller must not delete it and must match each load with one unload. A kind other
// than 1 gives nullptr and is not counted.
plugin::ads::AdmobProtocolAds* OrvanePluginManager::loadAdsPlugin(int kind) {
  if (kind != 1) return nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!ads_) ads_ = std::make_unique<plugin::ads::AdmobProtocolAds>();
  ++adsLoads_;
  return ads_.get();
}

void OrvanePluginManager::unloadAdsPlugin(int kind) {
  if (kind != 1) return;
  std::lock_guard<std::mutex> lock(mutex_);
  // After two loads the first unload leaves the object in place and the second destroys it. The
  // test before the decrement keeps a surplus unload from taking the count below zero.
  if (adsLoads_ > 0 && --adsLoads_ == 0) ads_.reset();
}

// Counted apart from the ads plug-in, so unloading one leaves the other alone.
plugin::analytics::GoogleProtocolAnalytics* OrvanePluginManager::loadAnalyticsPlugin(int kind) {
  if (kind != 1) return nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!analytics_) analytics_ = std::make_unique<plugin::analytics::GoogleProtocolAnalytics>();
  ++analyticsLoads_;
  return analytics_.get();
}

void OrvanePluginManager::unloadAnalyticsPlugin(int kind) {
  if (kind != 1) return;
  std::lock_guard<std::mutex> lock(mutex_);
  // The pointers handed out become invalid at the last unload; a later load creates a new object.
  if (analyticsLoads_ > 0 && --analyticsLoads_ == 0) analytics_.reset();
}

void OrvanePluginManager::onAdsResult(int kind, int code, const std::string& message) {
  if (kind != 1) return;
  // Held while the listeners run so the plug-in cannot be unloaded under the report; the
  // listeners only post to the main thread.
  std::lock_guard<std::mutex> lock(mutex_);
  // A report arriving after the last unload is dropped. As this thread holds the manager's mutex
  // here, a listener must not load or unload a plug-in directly, or it would deadlock.
  if (ads_) ads_->onAdsResult(code, message);
}

}  // namespace orvane
