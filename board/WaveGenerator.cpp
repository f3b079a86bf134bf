/*
 * Releases a level's creeps wave by wave. load() queues the waves, start() resets the counters,
 * and update(), called each frame, announces the front wave, starts it, lets its creeps out one
 * delay at a time and drops it once empty. current_ means the front wave is being played, and
 * waiting_ that it has been announced but not started. Creeps and wave events go to the current
 * GameBoard; with no board the queue still runs down. In infinity mode the queue is topped up with
 * ever larger waves.
 */
#include "board/WaveGenerator.h"

#include <cmath>
#include <cstdlib>

#include "board/GameBoard.h"
#include "progress/Saturate.h"

bool isTestModeActive();

namespace {
// No wave holds more creeps than this (the campaign's largest has a few dozen): a level file
// asking for more (a typo such as count="2000000000") would fill the memory before the first
// creep walks, and a wave released all at once would stall the frames that follow.
constexpr std::size_t kMaxCreepsPerWave = 300;

// A wait read from a level file: not-a-number, infinite or negative means none.
float delayOf(const pugi::xml_node& node, const char* name) {
  const float v = node.attribute(name).as_float(0);
  return std::isfinite(v) && v > 0 ? v : 0.f;
}
}  // namespace

// The six queues describe a creep by its position in them, so they grow and shrink together.
// Popping only one would give later creeps another's delay, score or route.
void WaveInfo::pop() {
  if (creeps.empty()) return;
  creeps.pop_front();
  delayOneUnit.pop_front();
  scores.pop_front();
  routeSubType.pop_front();
  routeIndex.pop_front();
  healthRate.pop_front();
}

void WaveInfo::push(const std::string& name, float delay, int score, RouteSubType sub, int route, float rate) {
  creeps.push_back(name);
  delayOneUnit.push_back(delay);
  scores.push_back(score);
  routeSubType.push_back(sub);
  routeIndex.push_back(route);
  healthRate.push_back(rate);
}

void WaveGenerator::load(const pugi::xml_node& node, bool infinityMode) {
  infinity_ = infinityMode;
  // Without a node the queued waves and rates stay as they were, but the mode is already set.
  if (!node) return;
  float defaultDelayWave = delayOf(node, "defaultdelayonewave");
  unitsRate_ = node.attribute("rate").as_float(1);
  // Kept as a factor: rateinc 0.1 makes every finished wave multiply unitsRate_ by 1.1.
  unitsRateInc_ = 1 + node.attribute("rateinc").as_float(0);
  stretch_ = node.attribute("infinitymodewavestrech").as_float(stretch_);
  int index = 0;
  for (pugi::xml_node w = node.child("wave"); w; w = w.next_sibling("wave")) {
    if (w.attribute("dev").as_bool(false) && !isTestModeActive()) continue;
    WaveInfo wave;
    // Skipped dev waves take no index, so the numbering has no gaps.
    wave.index = index++;
    std::string layer = w.attribute("routetype").as_string();
    wave.type = strToUnitLayer(layer);
    wave.delayOneWave = delayOf(w, "delayonewave");
    if (wave.delayOneWave == 0) wave.delayOneWave = defaultDelayWave;
    std::string defName = w.attribute("defaultname").as_string();
    float defRate = w.attribute("defaulthealthrate").as_float(0);
    float defScore = w.attribute("defaultscore").as_float(0);
    float defDelay = delayOf(w, "defaultdelay");
    RouteSubType defSub = strToRouteSubType(w.attribute("defaultroutesubtype").as_string());
    int defRoute = w.attribute("defaultrouteindex").as_int(0);
    int count = w.attribute("count").as_int(0);
    if (count > static_cast<int>(kMaxCreepsPerWave)) {
      log_once("wave %d of the level asks for %d creeps; it gets %d", wave.index, count,
               static_cast<int>(kMaxCreepsPerWave));
      count = static_cast<int>(kMaxCreepsPerWave);
    }
    // A count other than zero builds the wave from the defaults alone, without reading child
    // nodes: count 5 with defaultdelay 2 gives five like creeps 2 seconds apart.
    if (count != 0) {
      for (int i = 0; i < count; ++i)
        wave.push(defName, defDelay, saturatedInt(defScore), defSub, defRoute, defRate);
    } else {
      for (pugi::xml_node c = w.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        if (wave.creeps.size() >= kMaxCreepsPerWave) break;
        std::string name = c.attribute("name").as_string();
        if (name.empty()) name = defName;
        float rate = c.attribute("healthrate").as_float(0);
        // Zero means not given, here and for score, delay and route below, so a creep cannot ask
        // for zero where the wave's default is something else.
        if (rate == 0) rate = defRate;
        int score = c.attribute("score").as_int(0);
        if (score == 0) score = saturatedInt(defScore);
        float delay = delayOf(c, "delay");
        if (delay == 0) delay = defDelay;
        RouteSubType sub = strToRouteSubType(c.attribute("routesubtype").as_string());
        if (sub == RouteSubType::random) sub = defSub;
        int route = c.attribute("routeindex").as_int(0);
        if (route == 0) route = defRoute;
        wave.push(name, delay, score, sub, route, rate);
      }
    }
    waves_.push_back(std::move(wave));
  }
}

void WaveGenerator::clear() {
  waves_.clear();
  current_ = false;
  waveNumber_ = 0;
  wavesCount_ = 0;
  creepTimer_ = 0;
  lastDelay_ = 0;
  predelay_ = 0;
  waiting_ = false;
  unitsRate_ = 1;
}

void WaveGenerator::start() {
  waveNumber_ = 0;
  // Counts what load() queued, so loading has to come first. unitsRate_ is left alone and keeps
  // the level's starting rate.
  wavesCount_ = static_cast<unsigned>(waves_.size());
  creepTimer_ = 0;
  lastDelay_ = 0;
  current_ = false;
  waiting_ = false;
  if (GameBoard* b = GameBoard::current())
    if (b->getScene()) b->getScene()->updateWaveCounter();
  running_ = true;
}

void WaveGenerator::update(float dt) {
  if (!running_) return;
  // A creep whose delay is no longer than dt leaves in the same call as the one before it; with
  // zero delays the whole wave does. After the last creep the loop turns once more and finishes
  // the wave in that same call.
  while (current_) {
    WaveInfo& wave = waves_.front();
    if (wave.empty()) {
      // Dropped before onFinishWave, which looks at how many waves are left.
      waves_.pop_front();
      current_ = false;
      onFinishWave();
      return;
    }
    creepTimer_ -= dt;
    if (creepTimer_ > 0) return;
    generateCreep();
    // Making a creep calls into the board, so the queue is checked again before front() is used.
    if (waves_.empty() || !current_) return;
    WaveInfo& w = waves_.front();
    if (!w.empty()) {
      lastDelay_ = w.delayOneUnit.front();
      creepTimer_ = lastDelay_;
    }
  }
  // Between waves, one call announces the next wave and the following call starts it. predelay_ is
  // not counted down here, so any wait comes from the generator being held between the two.
  if (!waiting_) {
    waiting_ = true;
    if (waves_.empty()) return;
    predelay_ = waves_.front().delayOneWave;
    onPredelayWave(waves_.front());
    return;
  }
  waiting_ = false;
  if (waves_.empty()) return;
  onStartWave(waves_.front());
}

void WaveGenerator::generateCreep() {
  WaveInfo& wave = waves_.front();
  if (wave.empty()) return;
  if (GameBoard* board = GameBoard::current()) {
    IntrusivePtr<Unit> unit = board->createCreep(wave.creeps.front(), wave.routeSubType.front(),
                                                 static_cast<unsigned>(wave.routeIndex.front()));
    if (unit) {
      // The cost is unsigned, so a negative score would otherwise turn into a huge one.
      unit->setCost(static_cast<unsigned>(std::max(0, wave.scores.front())));
      // A wave that names no health rate at all means the creep's own strength, not none.
      float rate = wave.healthRate.front() == 0 ? 1.f : wave.healthRate.front();
      // With rate 1 and rateinc 0.1, unitsRate_ is 1.21 by the third wave, and a creep of health
      // rate 2 gets 2.42.
      unit->setRate(unitsRate_ * rate);
    }
  }
  // Popped even when no unit was made, so one failed creep cannot hold up the wave.
  wave.pop();
}

void WaveGenerator::onPredelayWave(const WaveInfo& wave) {
  GameBoard* board = GameBoard::current();
  if (!board) return;
  if (board->getScene()) board->getScene()->updateWaveCounter();
  // waveNumber_ rises only in onStartWave, so zero means the first wave, which is announced with
  // no delay whatever the level file says.
  board->onPredelayWave(wave, waveNumber_ == 0 ? 0.f : predelay_);
}

void WaveGenerator::onStartWave(const WaveInfo& wave) {
  current_ = true;
  ++waveNumber_;
  // Infinity mode plays more waves than were counted at the start, so there the number runs on.
  if (!infinity_ && waveNumber_ > wavesCount_) waveNumber_ = wavesCount_;
  if (GameBoard* board = GameBoard::current()) board->onStartWave(wave);
  // The first creep waits out its own delay too, instead of appearing the moment the wave starts.
  if (!waves_.empty() && !waves_.front().empty()) {
    lastDelay_ = waves_.front().delayOneUnit.front();
    creepTimer_ = lastDelay_;
  }
}

void WaveGenerator::onFinishWave() {
  unitsRate_ *= unitsRateInc_;
  // The finished wave is already gone, so two left become three again: a queue that starts with
  // three or more never runs dry.
  if (infinity_ && waves_.size() == 2) {
    const WaveInfo& a = waves_.front();
    const WaveInfo& b = waves_.back();
    // Growth follows the last two waves: 10 then 12 creeps give 1.2, while 10 and 10 give the
    // minimum of 1.1.
    float factor = a.creeps.empty() ? stretch_
                                    : std::max(1.1f, static_cast<float>(b.creeps.size()) / static_cast<float>(a.creeps.size()));
    WaveInfo c = b;
    WaveInfo grown;
    grown.type = c.type;
    grown.index = c.index;
    grown.delayOneWave = c.delayOneWave;
    for (std::size_t i = 0; i < c.creeps.size(); ++i) {
      // A creep is doubled with a chance of factor - 1, about one in five at 1.2, and its copy
      // stands next to it. The limit counts the creeps still to come: with 150 placed and 150 left
      // there are no more copies, and the wave ends at exactly 300.
      float r = static_cast<float>(std::rand()) / 2147483648.f;
      // Each appended wave may double the last: it stops growing at the wave size limit.
      if (r < factor - 1 && grown.creeps.size() + (c.creeps.size() - i) < kMaxCreepsPerWave)
        grown.push(c.creeps[i], c.delayOneUnit[i], c.scores[i], c.routeSubType[i], c.routeIndex[i], c.healthRate[i]);
      grown.push(c.creeps[i], c.delayOneUnit[i], c.scores[i], c.routeSubType[i], c.routeIndex[i], c.healthRate[i]);
    }
    waves_.push_back(std::move(grown));
  }
  if (GameBoard* board = GameBoard::current()) board->onFinishWave();
  // Comes after the board's call, so the last wave is reported finished before the whole run is.
  if (waves_.empty()) onFinishAllWaves();
}

void WaveGenerator::onFinishAllWaves() {
  if (GameBoard* board = GameBoard::current()) board->onFinishWaves();
}
