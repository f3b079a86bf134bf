#pragma once
// Interfaces through which the game reaches outside services (advertising, analytics,
// remote configuration, platform audio and messages). Game code asks ServiceLocator for them;
// whatever was not registered is answered by a null service.
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "app/GameTypes.h"

class AdsInterface {
 public:
  virtual ~AdsInterface() = default;
  virtual void showBannerAd() = 0;
  virtual void hideBannerAd() = 0;
  virtual void showNativeExpressAd(float x, float y, float width, float height) = 0;
  virtual void hideNativeExpressAd() = 0;
  virtual void showInterstitialAd() = 0;
  virtual bool hasInterstitialAd() = 0;
  // The callback is called exactly once, with true only when the reward is due.
  virtual void showRewardedVideo(std::function<void(bool)> callback) = 0;
  virtual bool hasRewardedVideo() = 0;
  virtual Size getBannerAdSize() = 0;
};

class AnalyticsInterface {
 public:
  virtual ~AnalyticsInterface() = default;
  virtual void trackScreen(const std::string& name) const = 0;
  virtual void trackEvent(const std::string& category, const std::string& action, const std::string& label,
                          float value) const = 0;
  virtual void trackTiming(const std::string& category, int milliseconds, const std::string& name,
                           const std::string& label) const = 0;
  virtual void trackEcommerce(const std::string& a, const std::string& b, const std::string& c,
                              float value) const = 0;
  virtual void trackEcommerceImpression(const std::vector<std::string>& names, const std::string& list) const = 0;
  virtual void trackEcommerceActionClickView(const std::string& name) const = 0;
  virtual void trackEcommerceActionPurchase(const std::string& name) const = 0;
};

class ConfigInterface {
 public:
  virtual ~ConfigInterface() = default;
  virtual void setDefaultBool(const std::string& key, bool value) = 0;
  virtual void setDefaultLong(const std::string& key, long value) = 0;
  virtual void setDefaultDouble(const std::string& key, double value) = 0;
  virtual void setDefaultString(const std::string& key, const std::string& value) = 0;
  virtual bool getBool(const std::string& key) = 0;
  virtual long getLong(const std::string& key) = 0;
  virtual double getDouble(const std::string& key) = 0;
  virtual std::string getString(const std::string& key) = 0;
};

// Platform-side audio and message services; the game registers none, so the null ones answer.
class AudioInterface {
 public:
  virtual ~AudioInterface() = default;
  virtual void playEffect(const std::string& name) = 0;
  virtual void playMusic(const std::string& name, bool loop) = 0;
  virtual void stopMusic() = 0;
};

class MessageInterface {
 public:
  virtual ~MessageInterface() = default;
  virtual void showMessage(const std::string& title, const std::string& text) = 0;
};
