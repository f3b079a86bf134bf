#pragma once
// The older advertising facade a few screens still call. Its requests do nothing and it
// never has a video; the advertising service (ServiceLocator::getAds) does the real work.
// Its observer lists are kept for the screens that subscribe to them; nothing notifies them.
#include <functional>
#include <string>

#include "app/ObServer.h"
#include "app/Singlton.h"
#include "framework/ParamCollection.h"

class AdsPlugin : public Singlton<AdsPlugin> {
  friend class Singlton<AdsPlugin>;

 public:
  ObServer<AdsPlugin, std::function<void(bool)>> observerVideoResult;
  ObServer<AdsPlugin, std::function<void(const std::string& product, bool ok)>> observerPurchase;

  void cacheVideo() {}
  void cacheInterstitial() {}
  void showInterstitialBanner() {}
  void showOfferWall() {}
  void showVideo() {}
  void sendStatistic(const ParamCollection&) {}
  bool isVideoAvailabled() const { return false; }

 private:
  AdsPlugin() = default;
};
