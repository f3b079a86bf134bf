#include "progress/ScoreByTime.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include <pugixml.hpp>

#include "framework/xmlLoader.h"
#include "progress/EngineSeams.h"
#include "progress/Saturate.h"
#include "progress/ScoreCounter.h"
#include "progress/UserData.h"

namespace {

std::function<std::time_t()>& clockFn() {
  static std::function<std::time_t()> fn;
  return fn;
}

// Wide: the parts of a saved stamp are whatever the file says.
long long secondsOfYear(long long s, long long m, long long h, long long yday) {
  return s + 60 * m + 3600 * h + 86400 * yday;
}

std::tm localNow() {
  std::time_t t = ScoreByTime::now();
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

}  // namespace

void ScoreByTime::setClock(std::function<std::time_t()> clock) { clockFn() = std::move(clock); }

std::time_t ScoreByTime::now() { return clockFn() ? clockFn()() : std::time(nullptr); }

ScoreByTime::ScoreByTime() {
  Singlton<ScoreCounter>::shared().observer(currency::kFuelTimer).add(static_cast<int>(getId()), [this](int value) {
    changeTime(value);
  });
}

ScoreByTime::~ScoreByTime() { savetime(); }

void ScoreByTime::onCreate() {
  pugi::xml_document doc;
  xmlLoader::loadDocument(doc, "ini/fuel.xml");
  load(doc.document_element());

  playTime_ = Singlton<UserData>::shared().get<int>("gametime", 0);
  progress_engine::scheduleRepeating([this](float dt) { update(dt); }, this, 1.f, "scorebytime");
  checkMaxValue();
  checktime();
}

void ScoreByTime::load(const pugi::xml_node& root) {
  capacity_ = root.child("max").attribute("value").as_int(0);
  delay_ = root.child("delay").attribute("value").as_int(0);
  // A refill beyond 10000 seconds reads as a broken timer, which is reset to 0 and refilled
  // again: the two would call each other without end. Such a delay is taken as 10000.
  delay_ = std::min(delay_, 10000);
}

void ScoreByTime::update(float dt) {
  auto& score = Singlton<ScoreCounter>::shared();
  if (score.getMoney(currency::kFuel) >= capacity_) {
    // While fuel is full the countdown stays at the full delay.
    score.setMoney(currency::kFuelTimer, delay_, true);
    savetime();
  }
  fraction_ += dt;
  playTime_ = static_cast<int>(static_cast<float>(playTime_) + dt);
  if (fraction_ > 1.f) {
    fraction_ -= 1.f;
    score.subMoney(currency::kFuelTimer, 1, true, "");
  }
}

void ScoreByTime::changeTime(int value) {
  auto& score = Singlton<ScoreCounter>::shared();
  if (value >= 1 && value <= 10000) return;
  if (value > 10000) {
    // A timer that cannot be right: back to 0, which re-enters here and grants a unit.
    score.change(currency::kFuelTimer, -score.getMoney(currency::kFuelTimer), true);
    return;
  }
  // Wide arithmetic: the timer and the fuel balance may come from any saved document.
  const long long step = delay_ != 0 ? delay_ : 1;
  const long long n =
      (-static_cast<long long>(value)) / step + 1;  // one for reaching zero, one per full delay overshot
  const long long refill = n * delay_;
  if (refill >= 1) score.change(currency::kFuelTimer, static_cast<int>(std::min<long long>(refill, INT_MAX)), true);
  const long long fuel = score.getMoney(currency::kFuel);
  long long grant = n;
  if (fuel + n > capacity_) grant = capacity_ - fuel;
  grant = std::clamp<long long>(grant, 0, INT_MAX);
  if (grant >= 1) score.change(currency::kFuel, static_cast<int>(grant), true);
  savetime();
}

void ScoreByTime::savetime() {
  const std::tm tm = localNow();
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%d-%d-%d-%d", tm.tm_sec, tm.tm_min, tm.tm_hour, tm.tm_yday);
  auto& ud = Singlton<UserData>::shared();
  ud.write_string("score_timer", stamp);
  ud.write<int>("gametime", playTime_);
}

void ScoreByTime::checktime() {
  auto& ud = Singlton<UserData>::shared();
  auto& score = Singlton<ScoreCounter>::shared();
  const std::string stamp = ud.get_string("score_timer", "");
  if (!stamp.empty()) {
    // "%d-%d-%d-%d"; each part is kept within the int range whatever the text says.
    long long part[4] = {0, 0, 0, 0};
    const char* p = stamp.c_str();
    for (long long& v : part) {
      char* end = nullptr;
      v = saturated(std::strtoll(p, &end, 10));
      if (end == p) break;
      p = end;
      if (*p != '-') break;
      ++p;
    }
    const long long s = part[0], m = part[1], h = part[2], d = part[3];
    const std::tm tm = localNow();
    const long long then = secondsOfYear(s, m, h, d);
    const long long nowSeconds = secondsOfYear(tm.tm_sec, tm.tm_min, tm.tm_hour, tm.tm_yday);
    const int elapsed = static_cast<int>(std::clamp<long long>(nowSeconds - then, 0, INT_MAX));
    score.subMoney(currency::kFuelTimer, elapsed, true, "");
  } else {
    score.setMoney(currency::kFuelTimer, delay_, true);
    score.setMoney(currency::kFuel, capacity_, true);
  }
  savetime();
}

void ScoreByTime::checkMaxValue() { capacity_ = Singlton<UserData>::shared().get<int>("max_fuel_value", capacity_); }
