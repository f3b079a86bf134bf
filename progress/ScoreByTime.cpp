#include "progress/ScoreByTime.h"

#include <algorithm>
#include <cstdio>

#include <pugixml.hpp>

#include "framework/xmlLoader.h"
#include "progress/EngineSeams.h"
#include "progress/ScoreCounter.h"
#include "progress/UserData.h"

namespace {

std::function<std::time_t()>& clockFn() {
  static std::function<std::time_t()> fn;
  return fn;
}

int secondsOfYear(int s, int m, int h, int yday) { return s + 60 * m + 3600 * h + 86400 * yday; }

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
  const int step = delay_ != 0 ? delay_ : 1;
  const int n = (-value) / step + 1;  // one for reaching zero, one per full delay overshot
  if (n * delay_ >= 1) score.change(currency::kFuelTimer, n * delay_, true);
  const int fuel = score.getMoney(currency::kFuel);
  int grant = n;
  if (fuel + n > capacity_) grant = capacity_ - fuel;
  grant = std::max(0, grant);
  if (grant >= 1) score.change(currency::kFuel, grant, true);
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
    int s = 0, m = 0, h = 0, d = 0;
    std::sscanf(stamp.c_str(), "%d-%d-%d-%d", &s, &m, &h, &d);
    const std::tm tm = localNow();
    const int then = secondsOfYear(s, m, h, d);
    const int nowSeconds = secondsOfYear(tm.tm_sec, tm.tm_min, tm.tm_hour, tm.tm_yday);
    const int elapsed = std::max(0, nowSeconds - then);
    score.subMoney(currency::kFuelTimer, elapsed, true, "");
  } else {
    score.setMoney(currency::kFuelTimer, delay_, true);
    score.setMoney(currency::kFuel, capacity_, true);
  }
  savetime();
}

void ScoreByTime::checkMaxValue() { capacity_ = Singlton<UserData>::shared().get<int>("max_fuel_value", capacity_); }
