#pragma once
// The analytics service over the platform's analytics plug-in: screen views, events and
// timings, each with custom dimension 1 naming the platform, and product hits.
#include <string>

#include "services/ServiceInterfaces.h"

namespace orvane::plugin::analytics {
class GoogleProtocolAnalytics;
}

class GoogleAnalytics : public AnalyticsInterface {
 public:
  static constexpr int kLogLevel = 4;

  // The tracking identifier is the configuration's "analyticsTrackingId".
  GoogleAnalytics();
  ~GoogleAnalytics() override;

  void trackScreen(const std::string& name) const override;
  void trackEvent(const std::string& category, const std::string& action, const std::string& label,
                  float value) const override;
  void trackTiming(const std::string& category, int milliseconds, const std::string& name,
                   const std::string& label) const override;
  void trackEcommerce(const std::string& a, const std::string& b, const std::string& c, float value) const override;
  void trackEcommerceImpression(const std::vector<std::string>& names, const std::string& list) const override;
  void trackEcommerceActionClickView(const std::string& name) const override;
  void trackEcommerceActionPurchase(const std::string& name) const override;

 private:
  std::string trackingId_;
  orvane::plugin::analytics::GoogleProtocolAnalytics* plugin_;
};
