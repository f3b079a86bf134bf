#pragma once
// The one local notification of the game: a reminder to come back, scheduled when the game
// goes to the background and removed when it starts again.
#include <string>

class NotificationAgent {
 public:
  static constexpr int kReturnTag = 0;
  static constexpr int kReturnDelay = 172800;  // 48 hours
  static constexpr const char* kReturnBody = "Come back now! We're under attack. Your soldiers need helps";

  static NotificationAgent& getInstance();

  // Reads the title and removes a reminder left from the last run.
  void initialize();
  void scheduleAll();
  void unscheduleAll();

  // The title of the last message: the configuration's "notificationTitle", else the window title.
  const std::string& title() const { return title_; }

 private:
  void readTitle();
  std::string title_;
};
