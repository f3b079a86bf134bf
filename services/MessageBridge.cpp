/*
 * Turns notification requests into compact JSON objects and sends them as tagged text to the
 * platform's bridge class through JniUtils. The integer tag inside the object links an unschedule
 * request to the notification scheduled earlier.
 */
#include "services/MessageBridge.h"

#include "services/JniUtils.h"

namespace ulm {

MessageBridge& MessageBridge::getInstance() {
  static MessageBridge bridge;
  return bridge;
}

std::string MessageBridge::call(const std::string& tag, const std::string& message) {
  return JniUtils::callStatic(kClassName, "call", nlohmann::ordered_json::array({tag, message}));
}

void LocalNotification::schedule(const std::string& title, const std::string& body, int delaySeconds,
                                 int intervalSeconds, int tag) {
  nlohmann::ordered_json msg;
  msg["title"] = title;
  msg["body"] = body;
  msg["delay"] = delaySeconds;
  msg["interval"] = intervalSeconds;
  msg["tag"] = tag;
  // msg travels as text, so it becomes an escaped string inside the call's own JSON argument
  // array.
  MessageBridge::getInstance().call(kScheduleTag, JniUtils::dump(msg));
}

void LocalNotification::unschedule(int tag) {
  nlohmann::ordered_json msg;
  msg["tag"] = tag;
  MessageBridge::getInstance().call(kUnscheduleTag, JniUtils::dump(msg));
}

}  // namespace ulm
