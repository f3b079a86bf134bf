#pragma once
// Start of the platform's crash reports; the platform side collects and sends them.
class CrashlyticsAgent {
 public:
  static constexpr const char* kInitializeTag = "__crashreport_initialize";

  static CrashlyticsAgent& getInstance();
  // Starts the reports once; later calls do nothing.
  void initialize();
  bool isInitialized() const { return initialized_; }

 private:
  bool initialized_ = false;
};
