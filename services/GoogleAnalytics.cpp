/*
 * Passes tracking calls on to the analytics plug-in shared through the plug-in manager.
 * Construction loads the plug-in and sets up its tracker before a hit can be sent; destruction
 * gives the plug-in back. Screen views, events and timings carry the platform dimension, while
 * product hits go without it.
 */
#include "services/GoogleAnalytics.h"

#include "app/Config.h"
#include "services/OrvanePluginManager.h"

namespace {
const orvane::plugin::analytics::GoogleProtocolAnalytics::Dimensions kPlatformDimension{{1, "Android"}};
}

// Kind 1 is the one the manager accepts; another would give a null plugin_, which the body
// dereferences. The manager counts loads, so this load needs the one unload in the destructor.
GoogleAnalytics::GoogleAnalytics()
    : trackingId_(Config::get("analyticsTrackingId")),
      plugin_(orvane::OrvanePluginManager::getInstance().loadAnalyticsPlugin(1)) {
  plugin_->configureTracker(trackingId_);
  plugin_->setLogLevel(kLogLevel);
  plugin_->setDebugMode(false);
  plugin_->setDryRun(false);
}

GoogleAnalytics::~GoogleAnalytics() { orvane::OrvanePluginManager::getInstance().unloadAnalyticsPlugin(1); }

void GoogleAnalytics::trackScreen(const std::string& name) const {
  // The order matters: sendScreenView() takes only dimensions, so the name has to be set
  // beforehand.
  plugin_->enableTracker(trackingId_);
  plugin_->setScreenName(name);
  plugin_->sendScreenView(kPlatformDimension);
}

void GoogleAnalytics::trackEvent(const std::string& category, const std::string& action, const std::string& label,
                                 float value) const {
  plugin_->sendEvent(category, action, label, value, kPlatformDimension);
}

void GoogleAnalytics::trackTiming(const std::string& category, int milliseconds, const std::string& name,
                                  const std::string& label) const {
  plugin_->sendTiming(category, milliseconds, name, label, kPlatformDimension);
}

void GoogleAnalytics::trackEcommerce(const std::string&, const std::string&, const std::string&, float) const {}

void GoogleAnalytics::trackEcommerceImpression(const std::vector<std::string>& names, const std::string& list) const {
  plugin_->sendProductImpression(names, list);
}

void GoogleAnalytics::trackEcommerceActionClickView(const std::string& name) const {
  plugin_->sendProductClickView(name);
}

void GoogleAnalytics::trackEcommerceActionPurchase(const std::string& name) const {
  plugin_->sendProductPurchase(name);
}
