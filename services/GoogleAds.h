#pragma once
// The advertising service over the platform's ads plug-in: a banner, interstitials tried in
// the order of their identifiers, and rewarded videos rotating round their identifiers.
// Results of the plug-in arrive on a platform thread and are handled on the main thread.
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "services/ServiceInterfaces.h"

class AdsBuilder;
namespace orvane::plugin::ads {
class AdmobProtocolAds;
}

class GoogleAds : public AdsInterface {
 public:
  static constexpr int kBannerWidth = -1;   // full width
  static constexpr int kBannerHeight = -2;  // height chosen by the plug-in
  static constexpr int kBannerPosition = 4;

  explicit GoogleAds(const AdsBuilder& builder);
  ~GoogleAds() override;

  void showBannerAd() override;
  void hideBannerAd() override;
  void showNativeExpressAd(float x, float y, float width, float height) override;
  void hideNativeExpressAd() override;
  void showInterstitialAd() override;
  bool hasInterstitialAd() override;
  void showRewardedVideo(std::function<void(bool)> callback) override;
  bool hasRewardedVideo() override;
  Size getBannerAdSize() override;

  void loadInterstitialAd();
  void loadRewardedVideo();

  // Rewarded-video callbacks waiting for the plug-in's result.
  std::size_t waitingCallbacks() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
  int listenerKey_ = 0;
};
