#pragma once
// Holds the waves of the running level and releases their creeps one by one on a timer.
// Between two waves it stops and lets the board show wave icons.
#include <deque>
#include <list>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "app/Singlton.h"
#include "app/ValueConvert.h"

// Six parallel lists, one entry per creep, consumed from the front as the creeps enter.
struct WaveInfo {
  std::deque<std::string> creeps;
  std::deque<float> delayOneUnit;
  std::deque<int> scores;
  std::deque<RouteSubType> routeSubType;
  std::deque<int> routeIndex;
  std::deque<float> healthRate;
  UnitLayer type = UnitLayer::any;
  int index = -1;
  float delayOneWave = 0;

  void pop();
  bool empty() const { return creeps.empty(); }
  void push(const std::string& name, float delay, int score, RouteSubType sub, int route, float rate);
};

class WaveGenerator : public Singlton<WaveGenerator> {
 public:
  void onCreate() override {}
  virtual ~WaveGenerator() = default;

  void load(const pugi::xml_node& waves, bool infinityMode);
  void clear();
  void start();
  void pause() { running_ = false; }
  void resume() { running_ = true; }
  bool isRunning() const { return running_; }
  void update(float dt);
  void generateCreep();

  void onPredelayWave(const WaveInfo& wave);
  void onStartWave(const WaveInfo& wave);
  void onFinishWave();
  void onFinishAllWaves();

  virtual int getWaveIndex() const { return static_cast<int>(waveNumber_); }
  virtual int getWavesCount() const { return static_cast<int>(wavesCount_); }
  virtual float getUnitsRate() const { return unitsRate_; }
  virtual void setUnitsRate(float r) { unitsRate_ = r; }
  virtual float getUnitsRateInc() const { return unitsRateInc_; }
  virtual void setUnitsRateInc(float r) { unitsRateInc_ = r; }
  virtual float getInfinityModeWaveStretch() const { return stretch_; }
  virtual void setInfinityModeWaveStretch(float s) { stretch_ = s; }
  bool isInfinityMode() const { return infinity_; }

  const std::list<WaveInfo>& waves() const { return waves_; }
  bool hasCurrentWave() const { return current_; }
  bool isWaitingForStart() const { return waiting_; }

 private:
  unsigned waveNumber_ = 0;
  unsigned wavesCount_ = 0;
  std::list<WaveInfo> waves_;
  bool current_ = false;  // the front wave is running
  bool infinity_ = false;
  float creepTimer_ = 0;
  float lastDelay_ = 0;
  float predelay_ = 0;
  bool waiting_ = false;
  bool running_ = false;
  float unitsRate_ = 1;
  float unitsRateInc_ = 0;
  float stretch_ = 1.5f;
};
