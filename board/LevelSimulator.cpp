/*
 * Runs a whole level inside one call, standing in for both the player and the engine's frame loop.
 * A plan text becomes orders sorted by time. simulateLevel then loads a board, and each frame it
 * carries out due orders, presses a waiting wave icon, updates the board, samples the heroes and
 * lastly runs the engine's timers and actions. The board, the wave generator, the score counter
 * and the hero experience hold the state of play, so results are read before the board is cleared,
 * and two runs must not overlap.
 */
#include "board/LevelSimulator.h"

#include <algorithm>
#include <cmath>

#include "board/GameBoard.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "progress/ScoreCounter.h"
#include "units/Hero.h"
#include "units/mlTowersInfo.h"

namespace {

// Stands in for the game scene: wave icons are pressed like a player who waits for each
// ring (or, with early start, taps at once).
class SimulatorScene : public BoardScene {
 public:
  explicit SimulatorScene(bool early) : early_(early) {}
  // Returning true tells the board that an icon is up. From then on step() has to press it, or the
  // wave would go on waiting.
  bool createIconForWave(const std::vector<Point>&, const WaveInfo&, UnitLayer, float delay) override {
    pending_ = true;
    elapsed_ = 0;
    duration_ = delay;
    return true;
  }
  void onFinishGame(const FinishLevelParams&) override { finished_ = true; }
  // Advances the icon; true when it is pressed this frame.
  bool step(GameBoard& board, float dt) {
    if (!pending_) return false;
    elapsed_ += dt;
    // With early start the press comes on the first step, when elapsed_ is a single dt: at 1/30
    // and a 20 second ring the board is told 0.033 of 20.
    if (early_ || duration_ <= 0.001f || elapsed_ >= duration_) {
      // Cleared before the call, so that an icon requested from inside startWave is not wiped out.
      pending_ = false;
      board.startWave(elapsed_, duration_);
      return true;
    }
    return false;
  }
  bool finished_ = false;

 private:
  bool early_;
  bool pending_ = false;
  float elapsed_ = 0;
  float duration_ = 0;
};

// A tower place as it stood at load. Its index is what the plan's orders refer to, and tower is
// null until something is built there.
struct Slot {
  Point position;
  IntrusivePtr<Unit> tower;
};

}  // namespace

// Adds to the orders already in plan. A malformed order ends the reading at once and leaves the
// ones before it in plan, unsorted. Two parts are enough for an upgrade: "30:2" upgrades place 2
// at 30 seconds.
bool parseSimulationPlan(const std::string& text, SimulationPlan& plan, std::string& error) {
  std::vector<std::string> orders;
  split(orders, text, ';');
  for (auto& o : orders) {
    if (o.empty()) continue;
    std::vector<std::string> parts;
    split(parts, o, ':');
    if (parts.size() < 2 || parts.size() > 3) {
      error = "malformed order [" + o + "], expected TIME:PLACE:TOWER";
      return false;
    }
    SimulationPlan::Order order;
    order.time = strToFloat(parts[0]);
    order.place = strToInt(parts[1]);
    if (order.place < 0) {
      error = "negative place in order [" + o + "]";
      return false;
    }
    if (parts.size() == 3) order.tower = parts[2];
    plan.orders.push_back(order);
  }
  // Stable, so orders for the same second run as written. simulateLevel walks the list once and
  // relies on the times rising.
  std::stable_sort(plan.orders.begin(), plan.orders.end(), [](auto& a, auto& b) { return a.time < b.time; });
  return true;
}

SimulationResult simulateLevel(const SimulationOptions& options) {
  SimulationResult result;
  engine::Director* director = engine::Director::getInstance();
  // Units, bullets and visuals run engine actions and timers; they need a running scene.
  IntrusivePtr<engine::Scene> scene(engine::Scene::create());
  engine::Node* host = director->getRunningScene();
  if (!host) {
    director->runWithScene(scene);
    host = director->getRunningScene();
  }
  IntrusivePtr<engine::Node> objects(engine::Node::create());
  if (host) host->addChild(objects);

  SimulatorScene view(options.plan.earlyStart);
  GameBoard board;
  board.setScene(&view);
  board.setObjectsLayer(objects);
  // heroesOnLevel is static and outlives this run, so the chosen squad replaces it only for the
  // length of loadLevel.
  const std::vector<unsigned> savedHeroes = GameBoard::heroesOnLevel;
  if (!options.heroes.empty()) GameBoard::heroesOnLevel = options.heroes;
  board.loadLevel(options.level, options.mode);
  GameBoard::heroesOnLevel = savedHeroes;
  result.wavesTotal = WaveGenerator::shared().getWavesCount();
  std::vector<float> expBefore;
  std::vector<bool> wasDead;
  std::vector<float> lastHealth;
  for (auto& h : board.getHeroes()) {
    result.heroes.push_back({h->getName()});
    expBefore.push_back(HeroExp::shared().getEXP(h->getName()));
    wasDead.push_back(false);
    lastHealth.push_back(h->getCurrentHealth());
  }

  std::vector<Slot> slots;
  for (auto& p : board.getTowerPlaces()) slots.push_back({p->getPosition(), nullptr});
  std::size_t nextOrder = 0;
  ScoreCounter& money = ScoreCounter::shared();

  // Slot indexes stay fixed while the board's list can lose places, so a place is found again by
  // position. Exact comparison works because the slot copied its position from that place.
  auto placeAt = [&board](const Point& p) -> IntrusivePtr<TowerPlace> {
    for (auto& place : board.getTowerPlaces())
      if (place->getPosition().x == p.x && place->getPosition().y == p.y) return place;
    return nullptr;
  };
  // Returns false when the slot is out of range, taken, gone from the board or too dear to dig. A
  // dig is not undone if createTower then gives null, so a later try can find the place active.
  auto build = [&](std::size_t i, const std::string& tower) {
    if (i >= slots.size() || slots[i].tower) return false;
    IntrusivePtr<TowerPlace> place = placeAt(slots[i].position);
    if (!place) return false;
    if (!place->getActive()) {
      int dig = mlTowersInfo::shared().getDigCost();
      if (money.getMoney(currency::kGears) < dig) return false;
      board.activateTowerPlace(place);
      result.log.push_back("t=" + floatToStr(static_cast<float>(board.getTime())) + " dig " + std::to_string(i));
    }
    // createTower has no place argument; the board's selection carries the place and is reset
    // afterwards so that it does not linger.
    board.setSelectedTowerPlaces(place);
    IntrusivePtr<Unit> t = board.createTower(tower);
    board.resetSelectedPlace();
    if (!t) return false;
    slots[i].tower = t;
    ++result.towersBuilt;
    result.log.push_back("t=" + floatToStr(static_cast<float>(board.getTime())) + " build " + tower + " on " +
                         std::to_string(i));
    return true;
  };
  auto upgrade = [&](std::size_t i) {
    if (i >= slots.size() || !slots[i].tower) return false;
    IntrusivePtr<Unit> t = board.upgradeTower(slots[i].tower);
    if (!t) return false;
    // The board may hand back a different unit for the new level, so the slot has to take it. On
    // null the old tower stays in the slot.
    slots[i].tower = t;
    ++result.towersUpgraded;
    result.log.push_back("t=" + floatToStr(static_cast<float>(board.getTime())) + " upgrade " + std::to_string(i) +
                         " to " + std::to_string(t->getLevel()));
    return true;
  };

  const float dt = options.step > 0 ? options.step : 1.0f / 30;
  unsigned frame = 0;
  for (; frame < options.maxFrames && !board.isGameFinished(); ++frame) {
    double now = board.getTime();
    // Several orders can fall due in one frame. Each is used up even when it fails, for instance
    // for want of gears, and is not tried again.
    while (nextOrder < options.plan.orders.size() && options.plan.orders[nextOrder].time <= now) {
      const auto& o = options.plan.orders[nextOrder++];
      std::size_t i = static_cast<std::size_t>(o.place);
      if (o.tower.empty()) upgrade(i);
      else build(i, o.tower);
    }
    // At most one automatic action per frame: the first slot that can be built on or, when there
    // is none, the first tower that can be upgraded.
    if (options.plan.automatic && !options.plan.autoTower.empty()) {
      bool acted = false;
      for (std::size_t i = 0; i < slots.size() && !acted; ++i)
        if (!slots[i].tower) acted = build(i, options.plan.autoTower);
      if (!acted && options.plan.autoUpgrade)
        for (std::size_t i = 0; i < slots.size() && !acted; ++i) acted = upgrade(i);
    }
    view.step(board, dt);
    board.update(dt);
    for (std::size_t i = 0; i < board.getHeroes().size() && i < result.heroes.size(); ++i) {
      const Hero& hero = *board.getHeroes()[i];
      const bool dead = hero.currentStateId() == MachineUnit::state_death;
      // Counts the change from alive to dead, not the frames spent dead.
      if (dead && !wasDead[i]) ++result.heroes[i].deaths;
      wasDead[i] = dead;
      // Health lost this frame (a dead hero counts as empty while his portrait refills).
      const float health = dead ? 0.f : hero.getCurrentHealth();
      // Only falls are added, and healing is not taken off: readings of 100, 70, 90 and 60 give 30
      // + 30 = 60. Dying from 40 adds 40, and coming back with full health adds nothing.
      if (health < lastHealth[i]) result.heroes[i].damageTaken += lastHealth[i] - health;
      lastHealth[i] = health;
    }
    // The engine's own loop does not run during this call, so its timers, actions and autoreleased
    // objects are served by hand, with the same dt as the board.
    director->getScheduler()->update(dt);
    director->getActionManager()->update(dt);
    engine::AutoreleasePool::instance().drain();
  }
  const FinishLevelParams& f = board.getFinishParams();
  // Stays false when maxFrames runs out first, and victory is then false whatever the stars.
  result.finished = board.isGameFinished();
  result.stars = f.stars;
  result.victory = result.finished && f.stars > 0;
  result.wavesFinished = f.wavesFinished;
  result.kills = f.creepsKilled;
  result.lives = money.getMoney(currency::kLives);
  result.gears = money.getMoney(currency::kGears);
  result.score = f.scores;
  result.gearsInvested = f.gearsInvested;
  result.frames = frame;
  result.seconds = board.getTime();
  for (std::size_t i = 0; i < board.getHeroes().size() && i < result.heroes.size(); ++i) {
    result.heroes[i].kills = board.getKillsBy(board.getHeroes()[i]);
    result.heroes[i].expGained = HeroExp::shared().getEXP(result.heroes[i].name) - expBefore[i];
  }
  board.clear();
  objects->removeFromParent();
  return result;
}
