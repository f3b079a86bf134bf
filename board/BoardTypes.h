#pragma once
// Plain records of a level: roads, tower place definitions, the active-skill table and the
// finish record.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/GameTypes.h"
#include "app/ValueConvert.h"

enum class GameMode : int { normal = 1, hard = 2, survival = 3 };

// Section names of a mode: "normal"/"hard"/"survival".
const char* gameModeName(GameMode mode);

// One creep road: three parallel polylines.
struct TripleRoute {
  UnitLayer type = UnitLayer::earth;
  bool onlyForHero = false;
  std::vector<Point> main;
  std::vector<Point> left;
  std::vector<Point> right;
};

struct TowerPlaseDef {
  Point position;
  bool isActive = false;
};

struct SkillParams {
  struct Params {
    std::vector<unsigned> count;
    std::vector<float> cooldown;
    std::vector<float> lifetime;
  };
  std::map<std::string, Params> params;
  float distanceToRoad = 0;
};

struct FinishLevelParams {
  int32_t reserved = 0;
  int32_t scores = 0;
  int32_t gearsInvested = 0;
  int32_t livesLeft = 0;
  int32_t startLives = 0;
  int32_t stars = 0;
  int32_t wavesFinished = 0;
  int32_t creepsKilled = 0;
};

extern float DesignScale;

// True when point lies closer than radius to the main polyline of route; the distance is
// written to outDistance when given.
bool checkPointOnRoute(const Point& point, const TripleRoute& route, float radius, float* outDistance);
// The same over the current board's roads of layer (every road for "any"): true at the first
// road that passes; outDistance holds that road's distance, otherwise the last one examined.
bool checkPointOnRoute(const Point& point, float radius, UnitLayer layer, float* outDistance);
