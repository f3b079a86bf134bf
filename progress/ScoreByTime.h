#pragma once
// Fuel that comes back one unit per delay up to a capacity. The countdown is currency kind 4,
// so it is shown and observed like any balance; the time the game was closed is caught up by
// comparing local-time stamps (within the calendar year).
#include <ctime>
#include <functional>

#include <pugixml.hpp>

#include "app/Singlton.h"
#include "engine/Ref.h"

class ScoreByTime : public Singlton<ScoreByTime>, public engine::Ref {
  friend class Singlton<ScoreByTime>;

 public:
  ~ScoreByTime() override;

  // Reads "ini/fuel.xml" and the saved play time, starts the one-second tick, catches up.
  void onCreate() override;
  // Capacity and delay from a fuel document's element: children "max" and "delay" with an int
  // attribute "value", 0 when missing.
  void load(const pugi::xml_node& root);
  void update(float dt);
  void changeTime(int value);
  void checktime();
  void savetime();
  void checkMaxValue();
  int getTotalGameTime() const { return playTime_; }
  int getMaxValue() const { return capacity_; }
  int getDelay() const { return delay_; }

  // Where "now" comes from; tests set it. The default is the system clock.
  static void setClock(std::function<std::time_t()> clock);
  static std::time_t now();

 protected:
  ScoreByTime();

 private:
  float fraction_ = 0.f;
  int delay_ = 60;
  int capacity_ = 10;
  int playTime_ = 0;
};
