#pragma once
// Facts and single calls of the platform plug-in: internet reachability, certificate
// fingerprint, screen density, version code, leaving the application and sending feedback.
// Answers come from the platform as text and are read defensively.
#include <string>

class PlatformAgent {
 public:
  static constexpr const char* kClassName = "org/orvane/plugin/PluginPlatform";

  static PlatformAgent& getInstance();

  // The answer of the last reachability check.
  bool isConnected() const { return connected_; }
  // Asks the platform again whether the configured host ("reachabilityHost") can be reached.
  void tryConnect();
  std::string getSHA1CertFingerprint();
  // Density scale of the screen; 1 when the platform gives no usable number.
  float getDipScale();
  // 0 when the platform gives no usable number.
  int getVersionCode();
  // Finishes the platform activity and ends the engine's main loop.
  void exitApplication();
  void sendFeedback(const std::string& text);

 private:
  PlatformAgent();
  bool connected_ = false;
};

// Opens the game's page in the application store (configuration "linkToStore").
void cb_open_application_store();
// Whether the internet can be reached now (checks again).
bool requestInternetConnectionStatus();
