/*
 * Puts single questions and commands to the platform class through JniUtils and turns the number
 * answers from text into values, with a fixed fallback when the text is not a number as a whole.
 * The one agent is built on first use, and its constructor already runs a reachability check, so
 * isConnected() reflects a real attempt from the start; each later tryConnect() overwrites that
 * flag.
 */
#include "services/PlatformAgent.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "app/Config.h"
#include "app/ValueConvert.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "services/JniUtils.h"

using nlohmann::ordered_json;
using ulm::JniUtils;

PlatformAgent& PlatformAgent::getInstance() {
  static PlatformAgent agent;
  return agent;
}

PlatformAgent::PlatformAgent() { tryConnect(); }

void PlatformAgent::tryConnect() {
  std::string host = Config::get("reachabilityHost");
  if (host.empty()) {
    log_once("config: no \"reachabilityHost\"; the internet counts as unreachable");
    connected_ = false;
    return;
  }
  connected_ = JniUtils::callStaticBool(kClassName, "isHostReachable", ordered_json::array({host}));
}

std::string PlatformAgent::getSHA1CertFingerprint() { return JniUtils::callStatic(kClassName, "getSHA1CertFingerprint"); }

float PlatformAgent::getDipScale() {
  std::string text = JniUtils::callStatic(kClassName, "getDipScale");
  char* end = nullptr;
  float v = std::strtof(text.c_str(), &end);
  // The whole text has to parse: "1.5x" stops at the x and gives 1. strtof also accepts "inf" and
  // "nan", which the finite check turns away.
  if (text.empty() || *end != '\0' || !std::isfinite(v) || v <= 0) return 1.f;
  return v;
}

int PlatformAgent::getVersionCode() {
  std::string text = JniUtils::callStatic(kClassName, "getVersionCode");
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it. Where long is 32 bits an oversized number
  // is clamped to INT_MAX, which the range check alone would accept.
  errno = 0;
  long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno == ERANGE || v < 0 || v > INT_MAX) return 0;
  return static_cast<int>(v);
}

void PlatformAgent::exitApplication() {
  JniUtils::callStatic(kClassName, "finishActivity");
  engine::Director::getInstance()->end();
}

void PlatformAgent::sendFeedback(const std::string& text) {
  JniUtils::callStatic(kClassName, "sendFeedback", ordered_json::array({text}));
}

void cb_open_application_store() {
  std::string url = Config::get("linkToStore");
  if (url.empty()) {
    log_once("config: no \"linkToStore\"; the store page is not opened");
    return;
  }
  JniUtils::transport()->openURL(url);
}

bool requestInternetConnectionStatus() {
  auto& agent = PlatformAgent::getInstance();
  agent.tryConnect();
  return agent.isConnected();
}
