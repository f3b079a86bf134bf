#pragma once
// One level's battle: roads, tower places, waves, every unit, targets, damage, deaths, lives
// and the end of the level. Runs without any drawing back end; the game scene watches it
// through BoardScene and shows its objects layer.
#include <ctime>
#include <list>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

#include "app/ObServer.h"
#include "board/BoardTypes.h"
#include "board/TowerPlace.h"
#include "board/WaveGenerator.h"
#include "framework/EventBase.h"
#include "framework/IntrusivePtr.h"
#include "framework/NodeExt.h"
#include "units/Unit.h"

class Hero;

// What the board asks of the scene that shows it. Every call has a default that does
// nothing, so the board runs headless with no scene at all.
class BoardScene {
 public:
  virtual ~BoardScene() = default;
  // The node level events run against (the scene itself); null: the board's own.
  virtual NodeExt* eventsOwner() { return nullptr; }
  virtual void loadLevel(int /*index*/, const pugi::xml_node& /*root*/) {}
  virtual void startGame() {}
  virtual void excludeTower(const std::string&) {}
  virtual void onCreateUnit(Unit*) {}
  virtual void onDeathUnit(Unit*) {}
  virtual void onDeathCanceled(Unit*) {}
  virtual void onStartWave(const WaveInfo&) {}
  virtual void onWaveFinished() {}
  virtual void updateWaveCounter() {}
  // A wave icon at the road's first point; true when one was shown. The scene resumes the
  // wave generator when the icon is pressed (GameBoard::startWave).
  virtual bool createIconForWave(const std::vector<Point>& /*route*/, const WaveInfo&, UnitLayer, float /*delay*/) {
    return false;
  }
  virtual void onFinishGame(const FinishLevelParams&) {}
  virtual void updateSurvivalScore(int) {}
  virtual void createHeroMenu() {}
  virtual void shake(float) {}
  virtual void onTowerPlaceAdded(TowerPlace*) {}
  virtual void onTowerPlaceRemoved(TowerPlace*) {}
  virtual void createAddMoneyNodeForWave(unsigned /*amount*/, const Point& /*position*/) {}
};

class GameBoard {
 public:
  using FinishObserver = ObServer<GameBoard, std::function<void(bool victory)>>;

  GameBoard();
  virtual ~GameBoard();
  GameBoard(const GameBoard&) = delete;
  GameBoard& operator=(const GameBoard&) = delete;

  // The board of the level being played (the last one constructed that still lives).
  static GameBoard* current();
  static std::vector<unsigned> heroesOnLevel;

  void setScene(BoardScene* scene) { scene_ = scene; }
  BoardScene* getScene() const { return scene_; }
  // Where units, places and visuals are added; the board makes its own until the scene
  // hands it its objects layer.
  engine::Node* getObjectsLayer() const { return objects_; }
  void setObjectsLayer(engine::Node* layer);

  // ---- loading --------------------------------------------------------------------------
  void loadLevel(int index, GameMode mode);
  void loadLevelParams(const pugi::xml_node& params);
  void loadRoutes(std::map<int, TripleRoute>& routes, const pugi::xml_node& node);
  void loadRoute(std::vector<Point>& points, const pugi::xml_node& node);
  void loadTowerPlaces(std::vector<TowerPlaseDef>& places, const pugi::xml_node& node);
  void loadEvents(std::map<std::string, EventsList>& events, const pugi::xml_node& node);
  // Map decorations ("ini/maps/animations/NAME.xml"), added to the objects layer; those named
  // "base_point" mark where the heroes appear.
  void loadDecorations(const pugi::xml_node& node);
  const std::vector<IntrusivePtr<engine::Node>>& getDecorations() const { return decorations_; }
  void createHeroes();
  IntrusivePtr<Hero> createHero(int heroIndex, const Point& position);
  void startGame();
  void runEvent(const std::string& name);
  void clear();

  virtual const std::vector<TripleRoute>& getCreepsRoutes() const { return routes_; }
  virtual void setCreepsRoutes(const std::vector<TripleRoute>& routes) { routes_ = routes; }
  virtual GameMode getGameMode() const { return mode_; }
  virtual int getCurrentLevelIndex() const { return levelIndex_; }
  virtual const SkillParams& getSkillParams() const { return skillParams_; }
  const std::vector<IntrusivePtr<Hero>>& getHeroes() const { return heroes_; }
  bool isGameStarted() const { return gameStarted_; }
  bool isGameFinished() const { return gameFinished_; }
  bool isAllWavesGenerated() const { return allWavesGenerated_; }
  const FinishLevelParams& getFinishParams() const { return finish_; }
  int getStar(int i) const { return stars_[i]; }
  const std::map<std::string, EventsList>& getLevelEvents() const { return events_; }
  float getWaveCooldown() const { return waveCooldown_; }
  int getMaxScoreForStartWave() const { return maxScoreForStartWave_; }
  FinishObserver& levelFinished() { return finishObservers_; }

  // ---- waves ----------------------------------------------------------------------------
  void onPredelayWave(const WaveInfo& wave, float delay);
  void onStartWave(const WaveInfo& wave);
  void onFinishWave();
  void onFinishWaves();
  // The player starts the waiting wave (wave icon pressed): the early-start reward for
  // elapsed of duration seconds, then the generator runs on. Returns the reward paid.
  int startWave(float elapsed, float duration);

  // ---- towers ---------------------------------------------------------------------------
  IntrusivePtr<Unit> createTower(const std::string& name);
  IntrusivePtr<Unit> buildTower(const std::string& name, int level, Unit* previous);
  IntrusivePtr<Unit> upgradeTower(IntrusivePtr<Unit> tower);
  void removeTower(IntrusivePtr<Unit> tower);
  void activateTowerPlace(IntrusivePtr<TowerPlace> place);
  void addUnit(IntrusivePtr<Unit> unit);
  bool isTowerPlace(const Point& point) const;

  // Tower places (the scene shows them; the board keeps them so it plays headless too).
  IntrusivePtr<TowerPlace> addTowerPlace(const TowerPlaseDef& def);
  const std::vector<IntrusivePtr<TowerPlace>>& getTowerPlaces() const { return places_; }
  int getTowerPlaceIndex(const Point& point) const;
  IntrusivePtr<TowerPlace> getTowerPlaceInLocation(const Point& point) const;
  void eraseTowerPlace(IntrusivePtr<TowerPlace> place);
  TowerPlace* getSelectedTowerPlaces() const { return selected_; }
  void setSelectedTowerPlaces(TowerPlace* place) { selected_ = place; }
  void resetSelectedPlace() { selected_ = nullptr; }

  // ---- frame and combat -----------------------------------------------------------------
  void update(float dt);
  void updateSkills(float dt);
  void refreshTargetsForTowers();
  bool checkAvailableTarget(const Unit* target, const Unit* attacker) const;
  bool checkTargetByArea(const Unit* target) const;
  bool checkTargetByUnitType(const Unit* target, const Unit* attacker) const;
  bool checkTargetByUnitLayer(const Unit* target, const Unit* attacker) const;
  bool checkTargetByRadius(const Unit* target, const Point& center, float radius) const;
  bool checkTargetBySector(const Unit* target, const Unit* attacker) const;
  void getTargetsByRadius(std::vector<Unit*>& out, const Point& center, float radius) const;
  void applyDamageBySector(Unit* attacker);
  void onDamage(Unit* attacker, Unit* target, float amount);
  void onKill(Unit* attacker, Unit* victim);
  void preDeath(IntrusivePtr<Unit> unit);
  void death(IntrusivePtr<Unit> unit);
  void remove(IntrusivePtr<Unit> unit);
  int getScoreForUnit(IntrusivePtr<Unit> unit) const;
  IntrusivePtr<Unit> createCreep(const std::string& name, RouteSubType subType, unsigned routeIndex);
  IntrusivePtr<Unit> createCreep(const std::string& name, const std::vector<Point>& route, const Point& start);
  IntrusivePtr<Unit> createActiveSkillUnit(const std::string& name, const Point& position, float lifetime, int count);
  IntrusivePtr<Unit> createBonusItem(const Point& position, const std::string& name);
  TripleRoute getRoute(UnitLayer layer, const Point& point, float& distance, bool skipHeroRoads) const;
  bool checkWaveFinished();
  bool checkGameFinished();
  void onFinishGame();
  void dispatchKillers();
  void dispatchLeaderboards();
  // Shot visuals of a hit, added to the objects layer.
  void createEffect(Unit* shooter, Unit* target, const std::string& description);

  const std::vector<IntrusivePtr<Unit>>& getUnits() const { return units_; }
  const std::set<IntrusivePtr<Unit>>& getDyingUnits() const { return dying_; }
  const std::map<Unit*, float>& getDamageAccounting() const { return damage_; }
  // Units attacker felled this level (a bullet's kills count for its shooter).
  int getKillsBy(const Unit* attacker) const;
  int getCreepsCount() const;
  // Frames and seconds simulated since the level started.
  double getTime() const { return time_; }

 private:
  IntrusivePtr<Unit> buildCreep(const std::string& name);
  // Takes those of list that are live units out of the live units in one pass; returns them in
  // list order.
  std::vector<IntrusivePtr<Unit>> takeLive(const std::vector<IntrusivePtr<Unit>>& list);
  // preDeath, with the units aiming at each unit indexed beforehand (a batch of deaths).
  void preDeath(const IntrusivePtr<Unit>& unit, const std::unordered_map<const Unit*, std::vector<Unit*>>* aimedAt);
  // remove() without its last step: lives, sounds and the scene for a unit leaving the board.
  void leave(const IntrusivePtr<Unit>& unit);
  // Every live unit with one of gone among its targets gets an empty target list.
  void dropTargets(const std::vector<IntrusivePtr<Unit>>& gone);
  const std::vector<Point>* getRandomRoute(UnitLayer layer, unsigned index, RouteSubType subType) const;
  bool isLive(const Unit* unit) const;
  void eraseLive(const Unit* unit);
  void detachFromScene(Unit* unit);

  FinishObserver finishObservers_;
  std::vector<IntrusivePtr<Unit>> units_;
  std::set<IntrusivePtr<Unit>> dying_;
  std::vector<IntrusivePtr<Hero>> heroes_;
  std::map<Unit*, float> damage_;
  // Kill accounting per attacker: how many it felled and the experience they were worth (the
  // fallen themselves are not kept: a long survival run fells thousands).
  struct KillTally {
    int count = 0;
    float exp = 0;
  };
  std::map<Unit*, KillTally> kills_;
  std::set<IntrusivePtr<Unit>> scoredAtFinish_;  // dying at the end: scored ahead of their death
  std::vector<TripleRoute> routes_;
  FinishLevelParams finish_;
  GameMode mode_ = GameMode::normal;
  int levelIndex_ = 0;
  SkillParams skillParams_;
  bool gameStarted_ = false;
  bool allWavesGenerated_ = false;
  bool gameFinished_ = false;
  bool waveFinished_ = false;
  int stars_[3] = {0, 0, 0};
  std::time_t startTime_ = 0;
  std::list<std::pair<IntrusivePtr<Unit>, float>> timedUnits_;
  std::map<std::string, EventsList> events_;

  std::vector<IntrusivePtr<TowerPlace>> places_;
  std::vector<IntrusivePtr<engine::Node>> decorations_;
  TowerPlace* selected_ = nullptr;
  BoardScene* scene_ = nullptr;
  IntrusivePtr<engine::Node> objects_;
  IntrusivePtr<NodeExt_> eventsOwner_;
  float waveCooldown_ = 20;
  int maxScoreForStartWave_ = 0;
  double time_ = 0;
  GameBoard* previousBoard_ = nullptr;
  mutable Size mapSize_;
  mutable bool mapSizeRead_ = false;
};
