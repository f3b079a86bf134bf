/*
 * Connects the game's ad calls to the AdMob plug-in and keeps the next ads loading. The
 * constructor sets up the plug-in, requests the first ads and registers a listener; each result
 * then moves to the main thread, where State answers waiting callbacks and requests the next ad.
 * State is shared so that queued results can hold a weak reference and do nothing once the service
 * is gone.
 */
#include "services/GoogleAds.h"

#include "app/Config.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "services/OrvanePluginManager.h"
#include "services/ServiceLocator.h"

using orvane::plugin::ads::AdmobProtocolAds;

struct GoogleAds::State {
  std::string bannerId;
  std::string nativeId;
  std::deque<std::string> interstitialIds;
  std::deque<std::string> rewardedIds;
  std::deque<std::function<void(bool)>> waiting;
  AdmobProtocolAds* plugin = nullptr;

  // With identifiers A, B, C, successive calls request A, B, C, C and so on.
  void loadInterstitial() {
    if (interstitialIds.empty()) {
      engine::log("[ADS] INTERSTITIAL ADS ID LIST IS EMPTY");
      return;
    }
    std::string id = interstitialIds.front();
    engine::log("[ADS] INTERSTITIAL ADS ID = %s", id.c_str());
    // Each identifier is tried once, in order; the last one stays.
    if (interstitialIds.size() > 1) interstitialIds.pop_front();
    plugin->loadInterstitial(id);
  }

  // Moves the used identifier to the back, so A and B are requested in turn without end: A, B, A,
  // B.
  void loadRewarded() {
    if (rewardedIds.empty()) return;
    std::string id = rewardedIds.front();
    rewardedIds.pop_front();
    rewardedIds.push_back(id);
    plugin->loadRewardedAd(id);
  }

  void answerWaiting(bool rewarded) {
    // Taken first: a callback may ask for the next video at once.
    auto callbacks = std::move(waiting);
    // A moved-from deque has no guaranteed content, so it is emptied explicitly before callbacks
    // can add to it.
    waiting.clear();
    for (auto& cb : callbacks)
      if (cb) cb(rewarded);
  }

  // On the main thread.
  void handleResult(int code) {
    switch (code) {
      case AdmobProtocolAds::kInterstitialClosed:
        loadInterstitial();
        break;
      case AdmobProtocolAds::kRewardedCanceled:
        // Callbacks are answered before the next video is requested; each waiting callback
        // receives the same result.
        answerWaiting(false);
        loadRewarded();
        break;
      case AdmobProtocolAds::kRewardedCompleted:
        answerWaiting(true);
        loadRewarded();
        break;
      default:
        break;
    }
  }
};

namespace {
void keepNonEmpty(std::deque<std::string>& out, const std::vector<std::string>& ids) {
  for (auto& id : ids)
    if (!id.empty()) out.push_back(id);
}
}  // namespace

GoogleAds::GoogleAds(const AdsBuilder& builder) : state_(std::make_shared<State>()) {
  State& s = *state_;
  s.bannerId = builder.bannerAdId();
  s.nativeId = builder.nativeExpressAdId();
  // An empty identifier (a key missing from the configuration) can never load an ad.
  keepNonEmpty(s.interstitialIds, builder.interstitialAdIds());
  keepNonEmpty(s.rewardedIds, builder.rewardedVideoIds());

  // The plug-in must be loaded and initialised before the first requests below use it.
  s.plugin = orvane::OrvanePluginManager::getInstance().loadAdsPlugin(1);
  s.plugin->initialize(Config::get("admobAppId"));
  s.loadInterstitial();
  s.loadRewarded();
  // A weak reference, because the plug-in holds the listener and a strong one would keep State
  // alive through it.
  std::weak_ptr<State> weak = state_;
  listenerKey_ = s.plugin->addResultListener([weak](int code, const std::string&) {
    // Reported on the plug-in's thread: game state is touched only on the main thread, and
    // only while this service still exists.
    engine::Director::getInstance()->getScheduler()->performFunctionInMainThread([weak, code] {
      // The locked pointer also keeps State alive while the callbacks run.
      if (auto st = weak.lock()) st->handleResult(code);
    });
  });
  s.plugin->createBannerAd(s.bannerId, kBannerWidth, kBannerHeight);
  s.plugin->moveAd(s.bannerId, kBannerPosition);
}

// The listener is removed while the plug-in is still loaded; the number matches the one used to
// load it.
GoogleAds::~GoogleAds() {
  state_->plugin->removeResultListener(listenerKey_);
  orvane::OrvanePluginManager::getInstance().unloadAdsPlugin(1);
}

void GoogleAds::showBannerAd() { state_->plugin->showAd(state_->bannerId); }
void GoogleAds::hideBannerAd() { state_->plugin->hideAd(state_->bannerId); }
void GoogleAds::showNativeExpressAd(float, float, float, float) {}
void GoogleAds::hideNativeExpressAd() { state_->plugin->hideAd(state_->nativeId); }

// Without a ready ad this call only requests one; nothing is shown until a later call finds it
// loaded.
void GoogleAds::showInterstitialAd() {
  if (state_->plugin->hasInterstitial()) {
    engine::log("[ADS] HAS INTERSTITIAL. SHOW IT");
    state_->plugin->showInterstitial();
  } else {
    engine::log("[ADS] NOT HAS INTERSTITIAL. LOAD IT");
    state_->loadInterstitial();
  }
}

bool GoogleAds::hasInterstitialAd() { return state_->plugin->hasInterstitial(); }
bool GoogleAds::hasRewardedVideo() { return state_->plugin->hasRewardedAd(); }

// The callback waits in State until the plug-in reports completion or cancellation. With no video
// ready it gets false at once, and a load is requested for the next attempt.
void GoogleAds::showRewardedVideo(std::function<void(bool)> callback) {
  if (state_->plugin->hasRewardedAd()) {
    // Queued before the video is shown, so the result finds the callback in place.
    state_->waiting.push_back(std::move(callback));
    state_->plugin->showRewardedAd();
  } else {
    if (callback) callback(false);
    state_->loadRewarded();
  }
}

Size GoogleAds::getBannerAdSize() { return {}; }

void GoogleAds::loadInterstitialAd() { state_->loadInterstitial(); }
void GoogleAds::loadRewardedVideo() { state_->loadRewarded(); }
std::size_t GoogleAds::waitingCallbacks() const { return state_->waiting.size(); }
