#pragma once
// Tagged text messages to the platform's message bridge class; the notification and crash
// report modules speak through it. Messages are compact JSON objects.
#include <string>

namespace ulm {

class MessageBridge {
 public:
  static constexpr const char* kClassName = "com/ulm/internal/MessageBridge";

  static MessageBridge& getInstance();
  // Sends message under tag and returns the platform's text answer ("" when none).
  std::string call(const std::string& tag, const std::string& message);
};

// The platform's local notifications, by integer tag.
struct LocalNotification {
  static constexpr const char* kScheduleTag = "__notification_schedule";
  static constexpr const char* kUnscheduleTag = "__notification_unschedule";

  static void schedule(const std::string& title, const std::string& body, int delaySeconds, int intervalSeconds,
                       int tag);
  static void unschedule(int tag);
};

}  // namespace ulm
