/*
 * Asks the platform side over the message bridge to start crash reports, once per agent.
 */
#include "services/CrashlyticsAgent.h"

#include "services/MessageBridge.h"

CrashlyticsAgent& CrashlyticsAgent::getInstance() {
  static CrashlyticsAgent agent;
  return agent;
}

void CrashlyticsAgent::initialize() {
  if (initialized_) return;
  initialized_ = true;
  ulm::MessageBridge::getInstance().call(kInitializeTag, "{}");
}
