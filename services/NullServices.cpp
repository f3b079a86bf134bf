/*
 * Forwards analytics calls to a list of services and reads configuration defaults back from the
 * text they are stored as. The getters do not check which setter stored a value: they parse
 * whatever text is there, and a missing key gives false, 0 or an empty string.
 */
#include "services/NullServices.h"

#include <cstdio>
#include <cstdlib>

void MultiAnalytics::trackScreen(const std::string& name) const {
  // Members need no null check, as addAnalytics() refuses null ones; with no members the call does
  // nothing.
  for (auto& m : members_) m->trackScreen(name);
}
void MultiAnalytics::trackEvent(const std::string& category, const std::string& action, const std::string& label,
                                float value) const {
  for (auto& m : members_) m->trackEvent(category, action, label, value);
}
void MultiAnalytics::trackTiming(const std::string& category, int ms, const std::string& name,
                                 const std::string& label) const {
  for (auto& m : members_) m->trackTiming(category, ms, name, label);
}
void MultiAnalytics::trackEcommerce(const std::string& a, const std::string& b, const std::string& c,
                                    float value) const {
  for (auto& m : members_) m->trackEcommerce(a, b, c, value);
}
void MultiAnalytics::trackEcommerceImpression(const std::vector<std::string>& names, const std::string& list) const {
  for (auto& m : members_) m->trackEcommerceImpression(names, list);
}
void MultiAnalytics::trackEcommerceActionClickView(const std::string& name) const {
  for (auto& m : members_) m->trackEcommerceActionClickView(name);
}
void MultiAnalytics::trackEcommerceActionPurchase(const std::string& name) const {
  for (auto& m : members_) m->trackEcommerceActionPurchase(name);
}

void NullConfig::setDefaultDouble(const std::string& key, double value) {
  char buf[64];
  // Seventeen significant digits bring a double back exactly: 0.1 is stored as 0.10000000000000001
  // and parses to the same value.
  std::snprintf(buf, sizeof buf, "%.17g", value);
  values_[key] = buf;
}

bool NullConfig::getBool(const std::string& key) {
  auto it = values_.find(key);
  // Only the exact text "true" counts, so a long default of 1, stored as "1", reads as false.
  return it != values_.end() && it->second == "true";
}

long NullConfig::getLong(const std::string& key) {
  auto it = values_.find(key);
  // Parsing stops at the first character that does not fit: 2.5 reads as 2 and "true" as 0.
  return it == values_.end() ? 0 : std::strtol(it->second.c_str(), nullptr, 10);
}

double NullConfig::getDouble(const std::string& key) {
  auto it = values_.find(key);
  return it == values_.end() ? 0 : std::strtod(it->second.c_str(), nullptr);
}

std::string NullConfig::getString(const std::string& key) {
  auto it = values_.find(key);
  return it == values_.end() ? std::string() : it->second;
}
