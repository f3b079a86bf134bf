/*
 * Schedules and removes a single reminder under one fixed tag, so a reminder from an earlier run
 * can be removed without any record of it.
 */
#include "services/NotificationAgent.h"

#include "app/Config.h"
#include "framework/Language.h"
#include "services/MessageBridge.h"

NotificationAgent& NotificationAgent::getInstance() {
  static NotificationAgent agent;
  return agent;
}

void NotificationAgent::readTitle() {
  title_ = Config::get("notificationTitle");
  // An empty configured title falls back to the text of the current language.
  if (title_.empty()) title_ = Language::shared().string("window_title");
}

void NotificationAgent::initialize() {
  readTitle();
  unscheduleAll();
}

void NotificationAgent::scheduleAll() {
  readTitle();  // the language may have changed since start-up
  ulm::LocalNotification::schedule(title_, kReturnBody, kReturnDelay, 0, kReturnTag);
}

void NotificationAgent::unscheduleAll() { ulm::LocalNotification::unschedule(kReturnTag); }
