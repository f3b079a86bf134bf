#pragma once
// Plays a level without a window at a fixed step, with a scripted or simple automatic
// player that builds and upgrades towers on the level's places. Content authors balance
// levels with it ("kelvaro-tool simulate") and tests run whole levels through it.
#include <string>
#include <vector>

#include "board/BoardTypes.h"

struct SimulationPlan {
  // One order: at time seconds, build tower on place (index in the level file's order of the
  // places still free... see LevelSimulator), or upgrade the tower standing there.
  struct Order {
    float time = 0;
    int place = 0;            // index into the level's tower places, in file order
    std::string tower;        // tower name to build; empty: upgrade what stands there
  };
  std::vector<Order> orders;
  // Automatic player: whenever the gears allow, build autoTower on the next free active place
  // (file order), then upgrade the towers in build order.
  bool automatic = false;
  std::string autoTower;
  bool autoUpgrade = true;
  // Press every wave icon as soon as it shows (early-start reward) instead of waiting.
  bool earlyStart = false;
};

struct SimulationHero {
  std::string name;
  int kills = 0;
  int deaths = 0;
  float expGained = 0;  // kills and the level's reward, as stored at its end
  float damageTaken = 0;  // health lost to the machines over the level
};

struct SimulationResult {
  bool finished = false;
  bool victory = false;
  int stars = 0;
  int wavesFinished = 0;
  int wavesTotal = 0;
  int kills = 0;
  int lives = 0;
  int gears = 0;
  int score = 0;
  int gearsInvested = 0;
  int towersBuilt = 0;
  int towersUpgraded = 0;
  unsigned frames = 0;
  double seconds = 0;
  std::vector<std::string> log;  // one line per player action
  std::vector<SimulationHero> heroes;  // in the order the level created them
};

struct SimulationOptions {
  int level = 0;
  GameMode mode = GameMode::normal;
  float step = 1.0f / 30;
  unsigned maxFrames = 30 * 60 * 30;  // half an hour of play
  SimulationPlan plan;
  // Heroes to take into the level (0-based indices); empty: the player's saved squad. Heroes
  // appear only where the configuration lets them (useHero, minLevelHero, the level's exclude).
  std::vector<unsigned> heroes;
};

SimulationResult simulateLevel(const SimulationOptions& options);

// Reads a plan text: "TIME:PLACE:TOWER" orders separated by ';' (TOWER empty = upgrade).
// Returns false with a message in error for a malformed order.
bool parseSimulationPlan(const std::string& text, SimulationPlan& plan, std::string& error);
