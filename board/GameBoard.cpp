/*
 * Runs one level: it loads roads, places, events and waves, creates the units and advances them
 * frame by frame until the lives run out or the last creep is gone. A unit lives in units_, passes
 * to dying_ in preDeath when its health is spent, and is let go by death once its death has
 * played; units that arrive or run out of time go through leave instead. Results gather in
 * finish_, which onFinishGame completes and hands on. The scene is optional, so calls to it are
 * guarded. clear() empties the board between levels.
 */
#include "board/GameBoard.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>

#include "app/Config.h"
#include "board/Decoration.h"
#include "engine/FileUtils.h"
#include "engine/Sprite.h"
#include "framework/AudioEngine.h"
#include "engine/Log.h"
#include "framework/xmlLoader.h"
#include "progress/Achievements.h"
#include "progress/LevelParams.h"
#include "progress/Saturate.h"
#include "progress/ScoreCounter.h"
#include "progress/UserData.h"
#include "services/Leaderboard.h"
#include "units/Airbomb.h"
#include "units/Bullet.h"
#include "units/Hero.h"
#include "units/ShootsEffects.h"
#include "units/UnitDesant.h"
#include "units/UnitSkill.h"
#include "units/mlTowersInfo.h"

// Multiplies the coordinates of road points and tower places while a level is read, so it has to
// be set before loadLevel; a later change does not move what is already loaded.
float DesignScale = 1.0f;
// When not empty, this list replaces the player's own selection in createHeroes. It is static, so
// it outlives the board, and clear() does not reset it.
std::vector<unsigned> GameBoard::heroesOnLevel;

namespace {

// Objects stand in front of what is above them: z-order = -y. Positions come from level files
// and can be any float; the z-order stops at the int limits (not-a-number gives 0).
int zOrderOfY(float y) {
  // The largest int has no exact float and rounds up to 2147483648, so the upper test uses >= with
  // that value, while the lower limit is exact and uses <. Casting a float outside the int range,
  // or not-a-number, would be undefined behaviour. A y of 250.7 gives -250.
  const float z = -y;
  if (std::isnan(z)) return 0;
  if (z >= 2147483648.f) return INT_MAX;
  if (z < -2147483648.f) return INT_MIN;
  return static_cast<int>(z);
}

// The board that events and free functions reach through current(). The constructor and loadLevel
// put their own board here; the pointer owns nothing.
GameBoard* g_current = nullptr;
const char* const kDirectoryToMaps = "ini/maps/map";

float dist(const Point& a, const Point& b) {
  Point d = a - b;
  return std::sqrt(d.x * d.x + d.y * d.y);
}

// Says who may attack whom, and it is not symmetric: towers attack creeps, but creeps attack only
// desants and heroes. Both aiming and area damage depend on it, so a change here affects the two
// together.
bool allowedPair(UnitType attacker, UnitType target) {
  switch (attacker) {
    case UnitType::creep: return target == UnitType::desant || target == UnitType::hero;
    case UnitType::tower:
    case UnitType::desant:
    case UnitType::hero:
    case UnitType::airbomb:
    case UnitType::unstoppable: return target == UnitType::creep;
    case UnitType::other: return target == UnitType::other;
  }
  return false;
}

ScoreCounter& counter() { return ScoreCounter::shared(); }

// A unit the board creates by name is a file directly in the units folder.
bool unitFileExists(const std::string& name) {
  // A slash of either sort is refused, because the name would then lead out of the units folder or
  // into a folder below it.
  return !name.empty() && name.find_first_of("/\\") == std::string::npos &&
         engine::FileUtils::getInstance()->isFileExist("ini/units/" + name + ".xml");
}
Achievements& achievements() { return Achievements::shared(); }

}  // namespace

const char* gameModeName(GameMode mode) {
  switch (mode) {
    case GameMode::hard: return "hard";
    case GameMode::survival: return "survival";
    default: return "normal";
  }
}

// Takes the smallest distance from the point to the segments of the main line; the side lines play
// no part. A road of one point has no segment, so the distance to that point is used, and an empty
// road keeps the huge start value. The test is strict: with radius 0 nothing passes.
bool checkPointOnRoute(const Point& point, const TripleRoute& route, float radius, float* outDistance) {
  float d = 2e36f;
  for (std::size_t i = 1; i < route.main.size(); ++i)
    d = std::min(d, distanse_pointToLineSegment(route.main[i - 1], route.main[i], point));
  if (route.main.size() == 1) d = std::min(d, dist(route.main[0], point));
  if (outDistance) *outDistance = d;
  return d < radius;
}

bool checkPointOnRoute(const Point& point, float radius, UnitLayer layer, float* outDistance) {
  GameBoard* board = GameBoard::current();
  // Stays 0 when there is no board or no road of the layer, so a distance of 0 means little unless
  // the result is true.
  if (outDistance) *outDistance = 0;
  if (!board) return false;
  for (const TripleRoute& r : board->getCreepsRoutes()) {
    if (layer != UnitLayer::any && r.type != layer) continue;
    if (checkPointOnRoute(point, r, radius, outDistance)) return true;
  }
  return false;
}

// ---- construction --------------------------------------------------------------------

GameBoard::GameBoard() {
  // The former current board is remembered and put back by the destructor, so a board made while
  // another exists gives the place back when it ends.
  previousBoard_ = g_current;
  g_current = this;
  // The board starts with a node of its own, so units can be added before a layer is set.
  objects_ = engine::Node::create();
  eventsOwner_ = NodeExt_::create();
  pugi::xml_document doc;
  xmlLoader::loadDocument(doc, "ini/skills.xml");
  // Each child of a skill is one level, and the three lists grow together, so index 0 is the first
  // level in all of them. Without the file the table is empty and distanceToRoad is 0, and the
  // strict road test then refuses every skill unit.
  if (pugi::xml_node root = doc.first_child()) {
    skillParams_.distanceToRoad = root.attribute("distance_to_road").as_float(0);
    for (pugi::xml_node skill = root.first_child(); skill; skill = skill.next_sibling()) {
      if (skill.type() != pugi::node_element) continue;
      SkillParams::Params& p = skillParams_.params[skill.name()];
      for (pugi::xml_node level = skill.first_child(); level; level = level.next_sibling()) {
        if (level.type() != pugi::node_element) continue;
        p.count.push_back(level.attribute("count").as_uint(1));
        p.cooldown.push_back(level.attribute("cooldown").as_float(0));
        p.lifetime.push_back(level.attribute("lifetime").as_float(0));
      }
    }
  }
}

GameBoard::~GameBoard() {
  // Units are cleared from local lists: clearing may report back to the board.
  std::vector<IntrusivePtr<Unit>> units;
  units.swap(units_);
  std::set<IntrusivePtr<Unit>> dying;
  dying.swap(dying_);
  for (auto& u : units) u->clear();
  for (auto& u : dying) u->clear();
  heroes_.clear();
  timedUnits_.clear();
  kills_.clear();
  places_.clear();
  // If another board has become current meanwhile, it keeps its place.
  if (g_current == this) g_current = previousBoard_;
}

GameBoard* GameBoard::current() { return g_current; }

void GameBoard::setObjectsLayer(engine::Node* layer) {
  // Null is ignored, so objects_ keeps its node. Children of the former layer are not moved over,
  // so the layer should be set before a level is loaded.
  if (!layer) return;
  objects_ = layer;
}

// The leaderboard call comes first because it reads levelIndex_ and finish_, which are reset
// further down. The unit lists are swapped into local ones, so whatever a unit reports while it is
// cleared finds the board's lists already empty.
void GameBoard::clear() {
  dispatchLeaderboards();
  std::vector<IntrusivePtr<Unit>> units;
  units.swap(units_);
  std::set<IntrusivePtr<Unit>> dying;
  dying.swap(dying_);
  for (auto& u : units) {
    u->stopLoopedSounds();
    u->removeFromParent();
    u->clear();
  }
  for (auto& u : dying) {
    u->removeFromParent();
    u->clear();
  }
  heroes_.clear();
  timedUnits_.clear();
  kills_.clear();
  scoredAtFinish_.clear();
  routes_.clear();
  for (auto& p : places_) p->removeFromParent();
  places_.clear();
  for (auto& d : decorations_) d->removeFromParent();
  decorations_.clear();
  selected_ = nullptr;
  events_.clear();
  WaveGenerator::shared().clear();
  finish_ = FinishLevelParams();
  gameStarted_ = allWavesGenerated_ = gameFinished_ = waveFinished_ = false;
  levelIndex_ = -1;
  // Until loadLevelParams reads the real thresholds, one remaining life is enough for three stars.
  stars_[0] = stars_[1] = stars_[2] = 1;
  damage_.clear();
  time_ = 0;
}

// ---- loading -------------------------------------------------------------------------

void GameBoard::loadLevel(int index, GameMode mode) {
  // The order of the steps matters: roads and decorations must be in place before createHeroes
  // looks for a base near a road, and the scene loads its part before startGame calls it. Events,
  // units and tower places of a former level are not removed here, so clear() comes before a
  // second load.
  g_current = this;
  mode_ = mode;
  levelIndex_ = index;
  time_ = 0;
  pugi::xml_document doc;
  std::string path = std::string(kDirectoryToMaps) + std::to_string(index) + ".xml";
  xmlLoader::loadDocument(doc, path);
  pugi::xml_node root = doc.first_child();
  // An unreadable file is logged but does not stop the load. pugixml gives defaults for a null
  // node, so the level has no roads and 0 lives, and the first update ends it as a defeat.
  if (!root) engine::log("cannot parce file");
  const char* wavesName = mode == GameMode::hard ? "waves_hard" : mode == GameMode::survival ? "waves_survival" : "waves";
  pugi::xml_node routesXml = root.child("routes");
  pugi::xml_node placesXml = root.child("towerplaces");
  pugi::xml_node wavesXml = root.child(wavesName);
  if (!routesXml) engine::log("routesXml Node not found");
  if (!placesXml) engine::log("placesXml Node not found");
  if (!wavesXml) engine::log("wavesXml Node not found");
  pugi::xml_node params = root.child(gameModeName(mode));
  // Parameters can stand in a section named after the mode or directly on the root, which is used
  // when the section is absent.
  loadLevelParams(params ? params : root);
  // Survival takes its cooldown from the hard section. Without a section the root is asked, and
  // without the attribute the value is 20.
  pugi::xml_node cooldownNode = root.child(mode == GameMode::normal ? "normal" : "hard");
  waveCooldown_ = (cooldownNode ? cooldownNode : root).attribute("wave_cooldown").as_float(20);

  std::map<int, TripleRoute> routes;
  loadRoutes(routes, routesXml);
  std::vector<TowerPlaseDef> places;
  loadTowerPlaces(places, placesXml);
  loadEvents(events_, root.child("events"));

  WaveGenerator& waves = WaveGenerator::shared();
  waves.clear();
  waves.load(wavesXml, mode == GameMode::survival);

  pugi::xml_document gameparams;
  xmlLoader::loadDocument(gameparams, "ini/gameparams.xml");
  // Looks for the top reward for starting a wave early, which startWave scales by the time left.
  // If the file does not name it, the former value stays.
  for (pugi::xml_node c = gameparams.first_child().first_child(); c; c = c.next_sibling())
    if (std::string(c.attribute("name").as_string()) == "max_score_for_start_wave")
      maxScoreForStartWave_ = c.attribute("value").as_int(0);

  // The map sorts the roads by number, but from here on a road is known by its position in the
  // list: numbers 1, 4 and 9 become indexes 0, 1 and 2. The route indexes of a wave are compared
  // with these positions.
  std::vector<TripleRoute> ordered;
  for (auto& [key, r] : routes) ordered.push_back(r);
  setCreepsRoutes(ordered);

  loadDecorations(root.child("decorations"));
  if (scene_) scene_->loadLevel(index, root);
  startGame();

  for (const TowerPlaseDef& def : places) addTowerPlace(def);

  // The list may name towers, which loadLevelParams has already handled, and also the word "hero",
  // which keeps heroes off this level. Heroes further need the configuration switch and a level
  // index of at least minLevelHero.
  std::string exclude = (params ? params : root).attribute("exclude").as_string();
  std::vector<std::string> excluded;
  split(excluded, exclude, ',');
  bool noHeroes = std::find(excluded.begin(), excluded.end(), "hero") != excluded.end();
  if (strTo<bool>(Config::get("useHero")) && strTo<int>(Config::get("minLevelHero")) <= index && !noHeroes)
    createHeroes();

  if (NodeExt* owner = scene_ ? scene_->eventsOwner() : nullptr) {
    owner->load("ini/gamescene/scene_actions.xml");
    owner->runEvent("oncreate");
  }
}

void GameBoard::loadDecorations(const pugi::xml_node& node) {
  decorations_.clear();
  for (pugi::xml_node d = node.first_child(); d; d = d.next_sibling()) {
    if (d.type() != pugi::node_element) continue;
    Point position(d.attribute("x").as_float(0), d.attribute("y").as_float(0));
    int z = saturatedInt(d.attribute("z").as_float(0));
    IntrusivePtr<engine::Node> decoration(Decoration::create(d.name(), position, d.attribute("action").as_string()));
    if (!decoration) continue;
    // The y position gives the z-order at first; a z other than 0 in the file then overrides it,
    // so 0 counts as not given.
    if (objects_) objects_->addChild(decoration, zOrderOfY(position.y));
    if (z != 0) decoration->setLocalZOrder(z);
    decorations_.push_back(decoration);
  }
}

// Missing values count as 0, star thresholds included. setMoney replaces the balances, so gears
// and lives of a former level do not carry over.
void GameBoard::loadLevelParams(const pugi::xml_node& params) {
  stars_[0] = params.attribute("star1").as_int(0);
  stars_[1] = params.attribute("star2").as_int(0);
  stars_[2] = params.attribute("star3").as_int(0);
  int score = params.attribute("startscore").as_int(0);
  if (strTo<bool>(Config::get("useBoughtLevelScoresOnEveryLevel")))
    score += UserData::shared().get<int>("bought_scores0", 0);
  std::vector<std::string> excluded;
  split(excluded, params.attribute("exclude").as_string(), ',');
  if (scene_)
    for (auto& name : excluded) scene_->excludeTower(name);
  int lives = params.attribute("healths").as_int(0);
  counter().setMoney(currency::kGears, score, false);
  counter().setMoney(currency::kLives, lives, false);
  finish_.startLives = lives;
}

void GameBoard::loadRoutes(std::map<int, TripleRoute>& routes, const pugi::xml_node& node) {
  for (pugi::xml_node r = node.first_child(); r; r = r.next_sibling()) {
    if (r.type() != pugi::node_element) continue;
    // A road without a name gets number 0. The first road with a number is kept and later ones are
    // logged and skipped.
    int key = r.attribute("name").as_int(0);
    if (routes.count(key)) {
      engine::log("duplicate routes by index. index[%d]", key);
      continue;
    }
    TripleRoute route;
    route.type = strToUnitLayer(r.attribute("type").as_string());
    route.onlyForHero = r.attribute("onlyforhero").as_bool(false);
    loadRoute(route.main, r.child("main"));
    loadRoute(route.left, r.child("left"));
    loadRoute(route.right, r.child("right"));
    routes.emplace(key, std::move(route));
  }
}

// The order of the points in the file is the direction of travel; EventCreateUnitReverseRoute
// relies on it when it turns the list round.
void GameBoard::loadRoute(std::vector<Point>& points, const pugi::xml_node& node) {
  points.clear();
  for (pugi::xml_node p = node.first_child(); p; p = p.next_sibling()) {
    if (p.type() != pugi::node_element) continue;
    points.emplace_back(p.attribute("x").as_float(0) * DesignScale, p.attribute("y").as_float(0) * DesignScale);
  }
}

void GameBoard::loadTowerPlaces(std::vector<TowerPlaseDef>& places, const pugi::xml_node& node) {
  for (pugi::xml_node p = node.first_child(); p; p = p.next_sibling()) {
    if (p.type() != pugi::node_element) continue;
    TowerPlaseDef def;
    def.position = Point(p.attribute("x").as_float(0) * DesignScale, p.attribute("y").as_float(0) * DesignScale);
    def.isActive = p.attribute("active").as_bool(false);
    places.push_back(def);
  }
}

void GameBoard::loadEvents(std::map<std::string, EventsList>& events, const pugi::xml_node& node) {
  for (pugi::xml_node e = node.first_child(); e; e = e.next_sibling()) {
    if (e.type() != pugi::node_element) continue;
    // Elements with the same name share one list, and nothing is emptied here, so a second load
    // adds to the first.
    EventsList& list = events[e.attribute("name").as_string()];
    for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling())
      if (c.type() == pugi::node_element) list.push_back(xmlLoader::load_event(c));
  }
}

void GameBoard::startGame() {
  WaveGenerator::shared().start();
  if (scene_) scene_->startGame();
  LevelParams::shared().onLevelStarted(levelIndex_, static_cast<int>(mode_));
  startTime_ = std::time(nullptr);
}

// An unknown name does nothing, so callers can raise events that a level does not define. The list
// is copied first, so a change to events_ while it runs cannot pull it away. Without a scene the
// board's own node acts as owner.
void GameBoard::runEvent(const std::string& name) {
  auto it = events_.find(name);
  if (it == events_.end()) return;
  NodeExt* owner = scene_ ? scene_->eventsOwner() : nullptr;
  if (!owner) owner = eventsOwner_;
  EventsList list = it->second;
  list.execute(owner);
}

// ---- heroes --------------------------------------------------------------------------

void GameBoard::createHeroes() {
  // Heroes stand at a decoration named "base_point"; a level without one gets none.
  std::vector<Point> bases;
  for (auto& d : decorations_)
    if (d->getName() == "base_point") bases.push_back(d->getPosition());
  if (bases.empty()) return;
  // best shrinks as the bases are tried: with a single road and distances of 80, 30 and 50, the
  // second base is chosen. The first base is accepted at any distance, so there is always a
  // result.
  float best = 100000000.f;
  Point base = bases.front();
  bool chosen = false;
  for (const Point& p : bases) {
    float d = 0;
    checkPointOnRoute(p, best, UnitLayer::earth, &d);
    if (d < best || !chosen) {
      if (d < best) best = d;
      base = p;
      chosen = true;
    }
  }
  std::vector<unsigned> list = heroesOnLevel.empty() ? UserData::shared().hero_getSelected() : heroesOnLevel;
  std::vector<Point> offsets;
  // A single hero gets radius 0 and stands on the base itself; several are spread around it with
  // radius 20.
  computePointsByRadius(offsets, list.size() > 1 ? 20.f : 0.f, static_cast<unsigned>(list.size()), 0);
  for (std::size_t i = 0; i < list.size(); ++i)
    createHero(static_cast<int>(list[i]), base + (i < offsets.size() ? offsets[i] : Point()));
  if (scene_) {
    // The scene is told only after all heroes are in heroes_, so the menu is made with the full
    // set present.
    for (auto& h : heroes_) scene_->onCreateUnit(h);
    scene_->createHeroMenu();
  }
  runEvent("oncreateheroes");
}

// Indexes count from 0 but file names from 1, so index 0 loads hero1.xml. Node position, mover
// location and base position are set one by one and must agree before the hero joins the board.
// The scene is not told here; createHeroes does that.
IntrusivePtr<Hero> GameBoard::createHero(int heroIndex, const Point& position) {
  IntrusivePtr<Hero> hero = Hero::create("ini/units/hero", "hero" + std::to_string(heroIndex + 1) + ".xml");
  if (!hero) return nullptr;
  hero->initSkills();
  hero->setPosition(position);
  hero->getMover().setLocation(position);
  hero->setBasePosition(position);
  hero->moveTo(position);
  addUnit(hero);
  heroes_.push_back(hero);
  return hero;
}

// ---- waves ---------------------------------------------------------------------------

void GameBoard::onPredelayWave(const WaveInfo& wave, float delay) {
  // Offers an icon on each road that a creep of the wave will use, provided the creep's layer
  // matches the road's.
  bool icon = false;
  for (std::size_t i = 0; i < routes_.size(); ++i) {
    const TripleRoute& road = routes_[i];
    bool used = false;
    for (std::size_t c = 0; c < wave.creeps.size() && !used; ++c)
      used = wave.routeIndex[c] == static_cast<int>(i) && mlUnitInfo::shared().info(wave.creeps[c]).layer == road.type;
    if (used && !road.main.empty() && scene_ && scene_->createIconForWave(road.main, wave, road.type, delay)) icon = true;
  }
  WaveGenerator& gen = WaveGenerator::shared();
  // The generator waits while an icon is shown, and startWave resumes it. With no icon there would
  // be nothing to start the wave with, so it resumes at once.
  gen.pause();
  if (!icon) gen.resume();
}

// Pays for starting a wave before its delay is over. With a top reward of 100, a start at 5 of 20
// gives the fraction 0.25 and 75 gears; at the full delay the reward is 0. The clamp keeps it
// between nothing and the top, and a duration near 0 skips the division.
int GameBoard::startWave(float elapsed, float duration) {
  int reward = 0;
  if (duration > 0.001f) {
    float fraction = std::clamp(elapsed / duration, 0.f, 1.f);
    reward = saturatedInt(static_cast<double>(maxScoreForStartWave_) * (1 - fraction));
    if (reward > 0) counter().addMoney(currency::kGears, reward, false);
  }
  WaveGenerator::shared().resume();
  return reward;
}

void GameBoard::onStartWave(const WaveInfo& wave) {
  gameStarted_ = true;
  std::string number = std::to_string(WaveGenerator::shared().getWaveIndex());
  // Two events are raised, for index 3 in hard mode "startwave3" and "startwave3hard", so a level
  // can script a wave for every mode or for just one.
  runEvent("startwave" + number);
  runEvent("startwave" + number + gameModeName(mode_));
  if (scene_) {
    scene_->updateWaveCounter();
    scene_->onStartWave(wave);
  }
  std::string sound = xmlLoader::macros::parse("##sound_wavestart##");
  if (!sound.empty()) AudioEngine::shared().playEffect(sound, false, 0);
}

void GameBoard::onFinishWave() {
  waveFinished_ = true;
  ++finish_.wavesFinished;
}

// Says only that no more creeps will be generated; checkGameFinished still waits until those on
// the board are gone.
void GameBoard::onFinishWaves() { allWavesGenerated_ = true; }

// ---- towers --------------------------------------------------------------------------

IntrusivePtr<Unit> GameBoard::createTower(const std::string& name) {
  // Builds on the selected place. The checks that can refuse come before the gears are taken, so a
  // refused build costs nothing. The local reference keeps the place alive after eraseTowerPlace
  // has dropped it and cleared selected_.
  IntrusivePtr<TowerPlace> place(selected_);
  if (!place) return nullptr;
  int price = static_cast<int>(mlTowersInfo::shared().getCost(name, 1));
  if (counter().getMoney(currency::kGears) < price) {
    AudioEngine::shared().playEffect("", false, 0);  // the buy-cancel sound has no file
    return nullptr;
  }
  IntrusivePtr<Unit> tower = buildTower(name, 1, nullptr);
  if (!tower) return nullptr;
  tower->setPosition(place->getPosition());
  tower->getMover().setLocation(place->getPosition());
  tower->setCurrentHealth(100);
  addUnit(tower);
  AudioEngine::shared().playEffect("Building", false, 0);
  counter().subMoney(currency::kGears, price, false, "game:buildtower:" + name);
  eraseTowerPlace(place);
  if (scene_) scene_->onCreateUnit(tower);
  achievements().process("spend_gold", price);
  achievements().process("build_tower", 1);
  finish_.gearsInvested += price;
  return tower;
}

// The file is the name followed by the level, so "cannon" at level 2 loads cannon2.xml. previous
// is the tower to be replaced, or null for a new one. A tower whose file gives no name takes the
// one asked for, since upgrade and sale look up their prices by it.
IntrusivePtr<Unit> GameBoard::buildTower(const std::string& name, int level, Unit* previous) {
  IntrusivePtr<Unit> tower = Unit::create("ini/units", name + std::to_string(level) + ".xml", previous);
  if (tower && tower->getName().empty()) tower->setName(name);
  return tower;
}

// Replaces the tower with a new unit instead of changing it, so callers must go on with the
// returned one. Null means refused, and the old tower is then still in place.
IntrusivePtr<Unit> GameBoard::upgradeTower(IntrusivePtr<Unit> tower) {
  if (!tower) return nullptr;
  std::string name = tower->getName();
  unsigned L = tower->getLevel(), M = tower->getMaxLevel(), K = tower->getMaxLevelForLevel();
  // Both limits must leave room: at level 2 with a maximum of 3, a level limit of 2 still refuses.
  if (!(L < M && L < K)) return nullptr;
  int price = static_cast<int>(mlTowersInfo::shared().getCost(name, static_cast<int>(L + 1)));
  if (counter().getMoney(currency::kGears) < price) return nullptr;
  if (!isLive(tower)) return nullptr;
  IntrusivePtr<Unit> next = buildTower(name, static_cast<int>(L + 1), tower);
  if (!next) return nullptr;
  // The new unit was read from its own file, so level and limits are carried over by hand; the
  // next upgrade check depends on them.
  next->setLevel(L + 1);
  next->setMaxLevel(M);
  next->setMaxLevelForLevel(K);
  next->setPosition(tower->getPosition());
  next->getMover().setLocation(tower->getPosition());
  eraseLive(tower);
  units_.push_back(next);
  AudioEngine::shared().playEffect("Building", false, 0);
  tower->stopLoopedSounds();
  tower->removeFromParent();
  tower->clear();
  if (objects_) objects_->addChild(next, 20);
  counter().subMoney(currency::kGears, price, false, "game:upgradetower:" + name);
  if (L + 1 == M) achievements().process("upgrade_towermax", 1);
  finish_.gearsInvested += price;
  achievements().process("tower_upgrade_" + next->getName() + std::to_string(L + 1), 1);
  return next;
}

// Only a live tower can be sold, so a second call for the same one pays nothing. Its place returns
// already active. The refund is taken off gearsInvested, which therefore holds the net spending.
void GameBoard::removeTower(IntrusivePtr<Unit> tower) {
  if (!tower || !isLive(tower)) return;
  int refund = static_cast<int>(mlTowersInfo::shared().getSellCost(tower->getName(), static_cast<int>(tower->getLevel())));
  eraseLive(tower);
  tower->stopLoopedSounds();
  counter().addMoney(currency::kGears, refund, false);
  TowerPlaseDef def;
  def.position = tower->getPosition();
  def.isActive = true;
  addTowerPlace(def);
  tower->removeFromParent();
  tower->clear();
  finish_.gearsInvested -= refund;
  achievements().process("collect_gold", refund);
  achievements().process("sell_tower", 1);
}

void GameBoard::activateTowerPlace(IntrusivePtr<TowerPlace> place) {
  // A place that is already active, or no longer on the board, is not charged for.
  if (!place || place->getActive()) return;
  if (std::find(places_.begin(), places_.end(), place) == places_.end()) return;
  int price = mlTowersInfo::shared().getDigCost();
  counter().subMoney(currency::kGears, price, false, "game:dig");
  AudioEngine::shared().playEffect("Clearing", false, 0);
  place->setActive(true);
  finish_.gearsInvested += price;
}

void GameBoard::addUnit(IntrusivePtr<Unit> unit) {
  if (!unit) return;
  units_.push_back(unit);
  // A unit that already has a parent is left where it is. The scene is not told of the unit here;
  // callers do that where they want it.
  if (objects_ && !unit->getParent()) objects_->addChild(unit, 20);
}

bool GameBoard::isTowerPlace(const Point& point) const { return getTowerPlaceIndex(point) != -1; }

IntrusivePtr<TowerPlace> GameBoard::addTowerPlace(const TowerPlaseDef& def) {
  // A position that an existing place already answers for is refused, which keeps a place from
  // being added twice.
  if (getTowerPlaceIndex(def.position) != -1) return nullptr;
  IntrusivePtr<TowerPlace> place = TowerPlace::create(def);
  if (!place) return nullptr;
  places_.push_back(place);
  if (objects_) objects_->addChild(place, zOrderOfY(def.position.y));
  if (scene_) scene_->onTowerPlaceAdded(place);
  return place;
}

// Among the places whose click test accepts the point the nearest wins, and the first one on a
// tie; -1 means none. The index holds only until places_ changes.
int GameBoard::getTowerPlaceIndex(const Point& point) const {
  int index = -1;
  float best = 999999;
  for (std::size_t i = 0; i < places_.size(); ++i) {
    float d = 0;
    if (places_[i]->checkClick(point, d) && d < best) {
      best = d;
      index = static_cast<int>(i);
    }
  }
  return index;
}

IntrusivePtr<TowerPlace> GameBoard::getTowerPlaceInLocation(const Point& point) const {
  int i = getTowerPlaceIndex(point);
  return i < 0 ? nullptr : places_[static_cast<std::size_t>(i)];
}

void GameBoard::eraseTowerPlace(IntrusivePtr<TowerPlace> place) {
  if (!place) return;
  auto it = std::find(places_.begin(), places_.end(), place);
  if (it == places_.end()) return;
  // The scene is told while the place is still in the layer and in the list. Any selection is
  // dropped along with it.
  if (scene_) scene_->onTowerPlaceRemoved(place);
  place->removeFromParent();
  places_.erase(it);
  selected_ = nullptr;
}

// ---- frame ---------------------------------------------------------------------------

bool GameBoard::isLive(const Unit* unit) const {
  // Live means listed in units_; a dying unit is not live although it still plays its death.
  return std::any_of(units_.begin(), units_.end(), [unit](auto& u) { return u.ptr() == unit; });
}

// Takes the unit off the list and nothing more: its node, its timer and those aiming at it are
// left to the caller.
void GameBoard::eraseLive(const Unit* unit) {
  auto it = std::find_if(units_.begin(), units_.end(), [unit](auto& u) { return u.ptr() == unit; });
  if (it != units_.end()) units_.erase(it);
}

int GameBoard::getCreepsCount() const {
  return static_cast<int>(std::count_if(units_.begin(), units_.end(), [](auto& u) { return u->getType() == UnitType::creep; }));
}

// Advances one frame. Skill timers and waves go first, so fresh units take part in the aiming that
// follows. The end of the level is tested last, when the fallen, the revived and the arrived have
// all been sorted.
void GameBoard::update(float dt) {
  time_ += dt;
  mapSizeRead_ = false;
  updateSkills(dt);
  WaveGenerator::shared().update(dt);
  if (!gameFinished_) refreshTargetsForTowers();

  // Updates walk a copy, since a unit's update may add or remove units or end a death, which would
  // invalidate an iterator. A unit created inside the loop has its first update in the next frame.
  std::vector<IntrusivePtr<Unit>> snapshot = units_;
  snapshot.insert(snapshot.end(), dying_.begin(), dying_.end());
  std::vector<IntrusivePtr<Unit>> toDeath, toRemove;
  for (auto& u : snapshot) {
    u->update(dt);
    // Asked after the unit's update, which may have changed the dying list. A dying unit has no
    // health either, and this flag keeps it out of toDeath.
    bool isDying = dying_.count(u) != 0;
    if (u->getCurrentHealth() > 0 || isDying) {
      if (u->getMoveFinished() && u->getType() == UnitType::creep) toRemove.push_back(u);
    } else {
      toDeath.push_back(u);
    }
  }
  // A frame may see thousands fall or arrive together (a bomb on a crowd, a wave that walks
  // as one): each batch leaves the live units in one pass, and the targets aimed at it are
  // found through one index instead of a walk over every unit per fallen one.
  std::vector<IntrusivePtr<Unit>> fallen = takeLive(toDeath);
  if (fallen.size() > 1) {
    std::unordered_map<const Unit*, std::vector<Unit*>> aimedAt;
    for (auto& u : units_)
      if (Unit* t = u->get_target()) aimedAt[t].push_back(u);
    for (auto& u : fallen) preDeath(u, &aimedAt);
  } else {
    for (auto& u : fallen) preDeath(u);
  }
  // The revived are collected first because moving them erases from dying_, which must not happen
  // while it is being walked.
  std::vector<IntrusivePtr<Unit>> revived;
  for (auto& u : dying_)
    if (u->getCurrentHealth() > 0) revived.push_back(u);
  for (auto& u : revived) {
    if (scene_) scene_->onDeathCanceled(u);
    units_.push_back(u);
    dying_.erase(u);
  }
  // takeLive passes only units that are still live, so a creep that arrived but is already dying
  // costs no lives.
  std::vector<IntrusivePtr<Unit>> arrived = takeLive(toRemove);
  for (auto& u : arrived) leave(u);
  dropTargets(arrived);
  checkWaveFinished();
  checkGameFinished();
}

void GameBoard::updateSkills(float dt) {
  for (auto it = timedUnits_.begin(); it != timedUnits_.end();) {
    it->second -= dt;
    if (it->second <= 0) {
      // The entry is erased before the unit is removed, and this reference keeps the unit alive
      // until then. A time of exactly 0 counts as over.
      IntrusivePtr<Unit> u = it->first;
      it = timedUnits_.erase(it);
      eraseLive(u);
      remove(u);
    } else {
      ++it;
    }
  }
}

// Hands each live unit its targets for the frame. Those it already has are kept as long as they
// pass checkAvailableTarget, so an attacker does not switch to a newcomer, and free slots are then
// filled up to getMaxTargets().
void GameBoard::refreshTargetsForTowers() {
  // Candidates are walked in live-unit order, but only among the kinds the attacker may
  // target: the lists of each kind are built once per refresh (and again should the live
  // units change while targets are handed out).
  constexpr int kKinds = 7;
  std::vector<std::size_t> byKind[kKinds];
  std::vector<std::size_t> merged;
  // An impossible size forces the index to be built when it is first needed; later a different
  // size shows that the stored positions no longer fit units_.
  std::size_t indexedSize = static_cast<std::size_t>(-1);
  auto index = [&] {
    for (auto& v : byKind) v.clear();
    for (std::size_t i = 0; i < units_.size(); ++i) {
      int k = static_cast<int>(units_[i]->getType());
      if (k >= 0 && k < kKinds) byKind[k].push_back(i);
    }
    indexedSize = units_.size();
  };
  std::vector<IntrusivePtr<Unit>> units = units_;
  std::vector<IntrusivePtr<Unit>> list;
  for (auto& a : units) {
    // A negative limit would wrap to a huge unsigned number, so it is raised to 0 first.
    std::size_t max = static_cast<std::size_t>(std::max(0, a->getMaxTargets()));
    list.clear();
    for (auto& t : a->targets())
      if (checkAvailableTarget(t, a)) list.push_back(t);
    if (list.size() < max) {
      if (indexedSize != units_.size()) index();
      merged.clear();
      int kinds = 0;
      for (int k = 0; k < kKinds; ++k)
        if (allowedPair(a->getType(), static_cast<UnitType>(k)) && !byKind[k].empty()) {
          merged.insert(merged.end(), byKind[k].begin(), byKind[k].end());
          ++kinds;
        }
      // Each kind's list is already in ascending order, so only a join of several needs sorting.
      // For a creep, desants at 2 and 9 and a hero at 4 become 2, 4, 9.
      if (kinds > 1) std::sort(merged.begin(), merged.end());
      for (std::size_t i : merged) {
        if (list.size() >= max) break;
        const IntrusivePtr<Unit>& u = units_[i];
        if (std::find(list.begin(), list.end(), u) != list.end()) continue;
        if (checkAvailableTarget(u, a)) list.push_back(u);
      }
    }
    // The list is handed over even when empty, which is how a unit loses targets that are no
    // longer available.
    a->capture_targets(list);
  }
}

// Decides whether the attacker may aim at the target now. A unit still in state_enter cannot be
// aimed at, and the two range tests at the end must both pass.
bool GameBoard::checkAvailableTarget(const Unit* target, const Unit* attacker) const {
  if (!target || !attacker || target == attacker) return false;
  // Every test is a plain predicate; the cheapest and most selective come first.
  if (!checkTargetByUnitType(target, attacker)) return false;
  if (target->getCurrentHealth() <= 0) return false;
  if (target->currentStateId() == MachineUnit::state_enter) return false;
  if (!checkTargetByArea(target)) return false;
  if (!checkTargetByUnitLayer(target, attacker)) return false;
  if (!attacker->checkTargetByRadius(target)) return false;
  return checkRadiusByEllipse(attacker->getPosition(), target->getPosition(), attacker->getRadius());
}

bool GameBoard::checkTargetByArea(const Unit* target) const {
  // The map size is read once per frame (update), not once per test.
  if (!mapSizeRead_) {
    mapSize_ = strToSize(Config::get("levelMapSize"));
    mapSizeRead_ = true;
  }
  const Size& size = mapSize_;
  Point p = target->getPosition();
  // Leaves out units within 30 of the map's edge: on a map 1000 wide, x must lie above 30 and
  // below 970.
  return 30 < p.x && p.x < size.width - 30 && 30 < p.y && p.y < size.height - 30;
}

bool GameBoard::checkTargetByUnitType(const Unit* target, const Unit* attacker) const {
  return allowedPair(attacker->getType(), target->getType());
}

bool GameBoard::checkTargetByUnitLayer(const Unit* target, const Unit* attacker) const {
  const auto& allow = attacker->getAllowTargets();
  // An empty list allows every layer, the same as a list that holds UnitLayer::any.
  if (allow.empty()) return true;
  return std::find(allow.begin(), allow.end(), UnitLayer::any) != allow.end() ||
         std::find(allow.begin(), allow.end(), target->getUnitLayer()) != allow.end();
}

bool GameBoard::checkTargetByRadius(const Unit* target, const Point& center, float radius) const {
  return checkRadiusByEllipse(center, target->getPosition(), radius);
}

bool GameBoard::checkTargetBySector(const Unit* target, const Unit* attacker) const {
  // An attacker that does not deal its damage by sector passes every target here.
  if (!attacker->getDamageBySector()) return true;
  float direction = getDirectionByVector(target->getPosition() - attacker->getPosition());
  float sector = static_cast<float>(attacker->getSectorDirection());
  while (direction < 0) direction += 360;
  while (sector < 0) sector += 360;
  return std::fabs(sector - direction) <= attacker->getDamageBySectorAngle();
}

// Returns live units of every kind and layer, possibly the caller's own, so callers filter.
// Results are added to out without emptying it, and the raw pointers are good only while something
// holds the units.
void GameBoard::getTargetsByRadius(std::vector<Unit*>& out, const Point& center, float radius) const {
  for (auto& u : units_)
    if (checkRadiusByEllipse(center, u->getPosition(), radius)) out.push_back(u);
}

// Damages each unit that fits by kind, layer, ellipse and sector; the map edge and health tests
// used for aiming are not applied. The list is copied and the attacker held, because applyDamage
// can reach code that changes units_.
void GameBoard::applyDamageBySector(Unit* attacker) {
  if (!attacker) return;
  IntrusivePtr<Unit> hold(attacker);
  std::vector<IntrusivePtr<Unit>> units = units_;
  for (auto& t : units) {
    if (t.ptr() == attacker) continue;
    if (!checkTargetByUnitType(t, attacker) || !checkTargetByUnitLayer(t, attacker)) continue;
    if (!checkRadiusByEllipse(attacker->getPosition(), t->getPosition(), attacker->getRadius())) continue;
    if (!checkTargetBySector(t, attacker)) continue;
    t->applyDamage(attacker, 1.0f);
    createEffect(attacker, t, attacker->getEffectOnShoot());
  }
}

void GameBoard::onDamage(Unit* attacker, Unit*, float amount) {
  if (attacker) damage_[attacker] += amount;
}

void GameBoard::onKill(Unit* attacker, Unit* victim) {
  if (!victim) return;
  // A bullet kills for its shooter.
  if (auto* b = dynamic_cast<Bullet*>(attacker)) attacker = b->getShooter() ? b->getShooter() : attacker;
  // Hits on a unit already dead report again; each creep counts once, for the first to fell it
  // (the experience a hero earns included).
  const bool creep = victim->getType() == UnitType::creep;
  if (creep && !victim->markFallen()) return;
  if (attacker) {
    // Count and experience are gathered per attacker; dispatchKillers pays the heroes their share
    // when the level ends.
    KillTally& tally = kills_[attacker];
    ++tally.count;
    tally.exp += victim->getExp();
  }
  if (creep) ++finish_.creepsKilled;
}

int GameBoard::getKillsBy(const Unit* attacker) const {
  // find is used so that asking about a unit without kills does not add an entry for it.
  auto it = kills_.find(const_cast<Unit*>(attacker));
  return it == kills_.end() ? 0 : it->second.count;
}

void GameBoard::preDeath(IntrusivePtr<Unit> unit) { preDeath(unit, nullptr); }

void GameBoard::preDeath(const IntrusivePtr<Unit>& unit,
                         const std::unordered_map<const Unit*, std::vector<Unit*>>* aimedAt) {
  // The unit must already be out of units_, as takeLive leaves it. A bullet brings no gears or
  // achievements and is not told to die.
  bool bullet = dynamic_cast<Bullet*>(unit.ptr()) != nullptr;
  if (!bullet) {
    counter().addMoney(currency::kGears, static_cast<int>(unit->getCost()), false);
    achievements().process("collect_gold", static_cast<int>(unit->getCost()));
    // Only enemies count as kills: a fallen hero or soldier, or a spent road mine, is none.
    if (unit->getType() == UnitType::creep) achievements().process("kill_enemies", 1);
    if (scene_) scene_->onDeathUnit(unit);
  }
  if (aimedAt) {
    // The index was built before the first unit of the batch was handled, so an attacker may have
    // changed its target since; that is why get_target is asked again.
    auto it = aimedAt->find(unit.ptr());
    if (it != aimedAt->end())
      for (Unit* u : it->second)
        if (u->get_target() == unit.ptr()) u->capture_target(nullptr);
  } else {
    for (auto& u : units_)
      if (u->get_target() == unit.ptr()) u->capture_target(nullptr);
  }
  // Without this the timer could run out during the death, and updateSkills would remove the unit
  // halfway through.
  timedUnits_.remove_if([&unit](auto& e) { return e.first == unit; });
  unit->capture_targets({});
  // Dying before its death starts: a death that ends at once reports back to a dying unit.
  dying_.insert(unit);
  // A unit whose own machine already took it into its death (a mine that burst) plays that
  // death to its end; stopping it here would cut it short and lose its report.
  if (!bullet && unit->currentStateId() != MachineUnit::state_death) {
    unit->stop();
    unit->die();
  }
}

// Ends a death that has played out. A unit that is not dying is not scored, so a repeated report
// adds nothing.
void GameBoard::death(IntrusivePtr<Unit> unit) {
  if (!unit) return;
  if (dying_.count(unit) == 0) {
    // A bullet that missed its target ends its flight without dying.
    if (dynamic_cast<Bullet*>(unit.ptr()) && isLive(unit)) {
      eraseLive(unit);
      unit->removeFromParent();
      unit->clear();
    }
    return;
  }
  IntrusivePtr<Unit> hold = unit;
  // onFinishGame scores units still dying at that moment and notes them in scoredAtFinish_. erase
  // returns 0 for a unit that was not noted, so each one is scored a single time.
  if (!dynamic_cast<Bullet*>(unit.ptr()) && scoredAtFinish_.erase(unit) == 0)
    finish_.scores = saturated(static_cast<long long>(finish_.scores) + getScoreForUnit(unit));
  unit->stopLoopedSounds();
  unit->removeFromParent();
  dying_.erase(unit);
  if (scene_) scene_->updateSurvivalScore(finish_.scores);
}

// Takes the listed units out of units_ in one pass and returns those that were really there, in
// the order of the list. found.erase succeeds once per unit, so for a list of A, B, A with only A
// live the result is a single A.
std::vector<IntrusivePtr<Unit>> GameBoard::takeLive(const std::vector<IntrusivePtr<Unit>>& list) {
  if (list.empty()) return {};
  std::unordered_set<const Unit*> wanted, found;
  for (auto& u : list) wanted.insert(u.ptr());
  units_.erase(std::remove_if(units_.begin(), units_.end(),
                              [&](const IntrusivePtr<Unit>& u) {
                                if (!wanted.count(u.ptr())) return false;
                                found.insert(u.ptr());
                                return true;
                              }),
               units_.end());
  std::vector<IntrusivePtr<Unit>> out;
  for (auto& u : list)
    if (found.erase(u.ptr())) out.push_back(u);
  return out;
}

// A unit that aimed at even one of these loses all its targets, not just that one; while the level
// runs, the next refresh looks for new ones.
void GameBoard::dropTargets(const std::vector<IntrusivePtr<Unit>>& gone) {
  if (gone.empty()) return;
  std::unordered_set<const Unit*> set;
  for (auto& u : gone) set.insert(u.ptr());
  for (auto& u : units_) {
    const auto& t = u->targets();
    if (std::any_of(t.begin(), t.end(), [&set](const IntrusivePtr<Unit>& x) { return set.count(x.ptr()) != 0; }))
      u->capture_targets({});
  }
}

// For a single unit that the caller has already taken off units_. update calls the two halves
// itself, so that a whole batch needs only one pass over the targets.
void GameBoard::remove(IntrusivePtr<Unit> unit) {
  if (!unit) return;
  leave(unit);
  dropTargets({unit});
}

// Takes an arrived or expired unit off the scene without gears or score. Only a unit with a life
// cost charges the player.
void GameBoard::leave(const IntrusivePtr<Unit>& unit) {
  unit->stopLoopedSounds();
  int lifeCost = unit->getLifeCost();
  if (lifeCost > 0) {
    std::string sound = xmlLoader::macros::parse("##sound_gameplayerdamage##");
    if (!sound.empty()) AudioEngine::shared().playEffect(sound, false, 0);
    // Several creeps can arrive in one frame: the lives stop at 0 (the level ends as a defeat
    // at the end of that frame), they never go below it.
    const int lives = counter().getMoney(currency::kLives);
    const int charged = std::min(lifeCost, std::max(0, lives));
    // A cost of 5 with 3 lives left charges 3. With none left nothing is charged, though the creep
    // still counts for the achievement.
    if (charged > 0) counter().subMoney(currency::kLives, charged, false, "game:playerdamage");
    achievements().process("skip_enemies", 1);
  }
  // A soldier leaving the board (its time up) lets go of the creeps it held.
  if (auto* soldier = dynamic_cast<UnitDesant*>(unit.ptr())) soldier->releaseEngaged();
  unit->removeFromParent();
}

int GameBoard::getScoreForUnit(IntrusivePtr<Unit> unit) const {
  // Waves can scale a creep to any strength: the score stops at the int limits.
  int base = saturatedInt(static_cast<double>(unit->getHealth()) * unit->getRate());
  // The last damager sets the score, and a bullet stands for its shooter.
  Unit* damager = unit->getCurrentDamager();
  if (auto* b = dynamic_cast<Bullet*>(damager)) damager = b->getShooter() ? b->getShooter() : damager;
  // The higher the damager's level, the lower the score: a base of 100 at level 2 gives 100 / 3 =
  // 33 in whole numbers and 99 after the factor 3, while level 0 gives 300. The wide type keeps
  // the product from overflowing before saturated limits it.
  if (damager) return saturated(3LL * (base / (static_cast<long long>(damager->getLevel()) + 1)));
  return base;
}

IntrusivePtr<Unit> GameBoard::buildCreep(const std::string& name) {
  // A creep without a unit file would have no machine: it would stand at the start of its road
  // for ever and the level would never end. Such names create nothing; so do names that are
  // paths (a creep is a file directly in the units folder).
  if (!unitFileExists(name)) {
    log_once("creep [%s] has no unit file ini/units/%s.xml; not created", name.c_str(), name.c_str());
    return nullptr;
  }
  IntrusivePtr<UnitWithFadeEffects> creep = UnitWithFadeEffects::create("ini/units", name + ".xml");
  // The asked-for name replaces the one from the file, so events that pick units by name can find
  // the creep.
  if (creep) creep->setName(name);
  return creep;
}

const std::vector<Point>* GameBoard::getRandomRoute(UnitLayer layer, unsigned index, RouteSubType subType) const {
  std::vector<const TripleRoute*> candidates;
  // The road at this index is taken if its layer fits. Otherwise the index picks among the roads
  // of the layer and wraps round: 5 with three such roads takes the third, as 5 % 3 is 2.
  if (index < routes_.size() && routes_[index].type == layer && !routes_[index].onlyForHero) {
    candidates.push_back(&routes_[index]);
  } else {
    for (auto& r : routes_)
      if (r.type == layer) candidates.push_back(&r);
  }
  if (candidates.empty()) return nullptr;
  const TripleRoute* road = candidates[index % candidates.size()];
  int sub = static_cast<int>(subType);
  // A value of -1 asks for a random line: 0 is main, 1 left and 2 right.
  if (sub == -1) sub = std::rand() % 3;
  switch (sub) {
    case 1: return &road->left;
    case 2: return &road->right;
    default: return &road->main;
  }
}

// Returns null when no road of the layer exists or the unit cannot be built, so callers must
// check. The road found first only saves building a creep that would have nowhere to walk.
IntrusivePtr<Unit> GameBoard::createCreep(const std::string& name, RouteSubType subType, unsigned routeIndex) {
  UnitLayer layer = mlUnitInfo::shared().info(name).layer;
  const std::vector<Point>* route = getRandomRoute(layer, routeIndex, subType);
  if (!route) return nullptr;
  IntrusivePtr<Unit> creep = buildCreep(name);
  if (!creep) return nullptr;
  // The creep's own file decides its layer; a road of that layer is needed.
  if (creep->getUnitLayer() != layer) {
    route = getRandomRoute(creep->getUnitLayer(), routeIndex, subType);
    if (!route) return nullptr;
  }
  creep->getMover().setRoute(*route);
  creep->move();
  units_.push_back(creep);
  if (scene_) scene_->onCreateUnit(creep);
  if (objects_) objects_->addChild(creep, creep->getLocalZOrder());
  return creep;
}

// For creeps that appear along the way, as EventCreateUnit makes them. The route comes from the
// caller, and setLocation follows setRoute so that start has the last word on where the creep
// stands.
IntrusivePtr<Unit> GameBoard::createCreep(const std::string& name, const std::vector<Point>& route, const Point& start) {
  IntrusivePtr<Unit> creep = buildCreep(name);
  if (!creep) return nullptr;
  creep->getMover().setRoute(route);
  creep->getMover().setLocation(start);
  creep->move();
  units_.push_back(creep);
  if (scene_) scene_->onCreateUnit(creep);
  if (objects_) objects_->addChild(creep, creep->getLocalZOrder());
  return creep;
}

// Creates up to count units and returns the last one, or null if none could be made.
IntrusivePtr<Unit> GameBoard::createActiveSkillUnit(const std::string& name, const Point& position, float lifetime,
                                                    int count) {
  if (name.empty()) return nullptr;
  // A name without a unit file would make a plain unit of the defaults, a creep by kind, that
  // the level would wait for: it creates nothing.
  if (!unitFileExists(name)) {
    log_once("skill unit [%s] has no unit file ini/units/%s.xml; not created", name.c_str(), name.c_str());
    return nullptr;
  }
  const mlUnitInfo::Info& info = mlUnitInfo::shared().info(name);
  auto it = skillParams_.params.find(name);
  // The first level in the skill table overrides the caller's values: asked for 1 unit with
  // lifetime 30, an entry of 3 and 12 gives three units with lifetime 12.
  if (it != skillParams_.params.end()) {
    if (!it->second.count.empty()) count = static_cast<int>(it->second.count.front());
    if (!it->second.lifetime.empty()) lifetime = it->second.lifetime.front();
  }
  IntrusivePtr<Unit> last;
  for (int i = 0; i < count; ++i) {
    Point point = count < 2 ? position : getRandPointInPlace(position, info.radius * 0.25f);
    // Tests the asked-for position and not the scattered point, so either all copies pass or none
    // does.
    if (!checkPointOnRoute(position, skillParams_.distanceToRoad, info.layer, nullptr)) continue;
    std::string file = name + ".xml";
    // An airbomb ends the loop, so there is one at most, whatever the count. It goes straight into
    // the layer and is not added to units_ here.
    if (info.type == UnitType::airbomb) {
      IntrusivePtr<Airbomb> bomb = Airbomb::create("ini/units", file, position);
      if (bomb && objects_) objects_->addChild(bomb, 9999);
      return bomb;
    }
    IntrusivePtr<Unit> unit;
    if (info.type == UnitType::desant) {
      IntrusivePtr<UnitDesant> d = UnitDesant::create("ini/units", file);
      if (d) {
        d->setPosition(point);
        d->getMover().setLocation(point);
        d->land(point);
      }
      unit = d;
    } else if (info.type == UnitType::unstoppable) {
      unit = UnitUnstoppable::create("ini/units", file);
    } else {
      unit = Unit::create("ini/units", file);
    }
    if (!unit) continue;
    if (unit->getName().empty()) unit->setName(name);
    unit->setPosition(point);
    unit->getMover().setLocation(point);
    addUnit(unit);
    // Only desants get a timer, which updateSkills counts down; for the other kinds the lifetime
    // has no effect here.
    if (info.type == UnitType::desant) timedUnits_.emplace_back(unit, lifetime);
    last = unit;
  }
  return last;
}

IntrusivePtr<Unit> GameBoard::createBonusItem(const Point& position, const std::string& name) {
  if (!unitFileExists(name)) {
    log_once("bonus item [%s] has no unit file ini/units/%s.xml; not created", name.c_str(), name.c_str());
    return nullptr;
  }
  UnitLayer layer = mlUnitInfo::shared().info(name).layer;
  // The item must lie closer than distanceToRoad to a road of its own layer, as with skill units.
  if (!checkPointOnRoute(position, skillParams_.distanceToRoad, layer, nullptr)) return nullptr;
  IntrusivePtr<Unit> unit = Unit::create("ini/units", name + ".xml");
  if (!unit) return nullptr;
  if (unit->getName().empty()) unit->setName(name);
  unit->setPosition(position);
  unit->getMover().setLocation(position);
  addUnit(unit);
  return unit;
}

// distance is both limit and result: each road that is closer narrows it, so the last one accepted
// is the nearest. Starting from 200 with roads at 150 and 90, it ends at 90. With no road in reach
// it stays unchanged and the returned main line is empty, which callers test.
TripleRoute GameBoard::getRoute(UnitLayer, const Point& point, float& distance, bool skipHeroRoads) const {
  TripleRoute best;
  for (const TripleRoute& r : routes_) {
    if (skipHeroRoads && r.onlyForHero) continue;
    float d = 0;
    if (checkPointOnRoute(point, r, distance, &d)) {
      distance = d;
      best = r;
    }
  }
  return best;
}

bool GameBoard::checkWaveFinished() {
  if (waveFinished_ && getCreepsCount() == 0) {
    if (scene_) scene_->onWaveFinished();
    return true;
  }
  return false;
}

bool GameBoard::checkGameFinished() {
  if (gameFinished_) return false;
  // Creeps playing their death are no longer in units_, so they do not delay the end; onFinishGame
  // counts their score instead.
  if (counter().getMoney(currency::kLives) <= 0 || (getCreepsCount() == 0 && allWavesGenerated_)) {
    onFinishGame();
    return true;
  }
  return false;
}

// Adds the experience of each hero's kills to its saved total. It must run only once per level,
// which the guard in onFinishGame provides.
void GameBoard::dispatchKillers() {
  for (auto& hero : heroes_) {
    auto it = kills_.find(hero.ptr());
    if (it == kills_.end() || it->second.count == 0) continue;
    const float exp = HeroExp::shared().getEXP(hero->getName()) + it->second.exp;
    HeroExp::shared().setEXP(hero->getName(), exp, true);
  }
}

// Survival reports the score itself, other modes the lives times the score: 12 lives and 500
// points give 6000. The product is formed in 64 bits and clamped to 32. A negative index means
// that no level is loaded, and nothing is sent.
void GameBoard::dispatchLeaderboards() {
  if (levelIndex_ < 0) return;
  long long score = finish_.scores;
  long long value = mode_ == GameMode::survival ? score : static_cast<long long>(counter().getMoney(currency::kLives)) * score;
  value = std::clamp<long long>(value, INT32_MIN, INT32_MAX);
  Leaderboard::shared().fix(levelIndex_, static_cast<int>(value));
}

// Closes the level in a set order: experience, the last scores, stars, stored progress, the scene,
// and the observers after the save, so that they find the result written. The guard keeps a second
// call from paying anything twice.
void GameBoard::onFinishGame() {
  if (gameFinished_) return;
  for (auto& u : units_) u->stop();
  dispatchKillers();
  for (auto& hero : heroes_) {
    float exp = HeroExp::shared().getEXP(hero->getName()) +
                HeroExp::shared().getExpOnLevelFinished(static_cast<unsigned>(std::max(0, levelIndex_)));
    HeroExp::shared().setEXP(hero->getName(), exp, true);
  }
  // From here on update hands out no targets, but units are still updated, so deaths in progress
  // can finish.
  gameFinished_ = true;
  // The last kills of a level are still playing their deaths when it ends (the level ends on
  // the frame the last creep falls): their scores belong to this result.
  for (auto& u : dying_)
    if (!dynamic_cast<Bullet*>(u.ptr()) && !dynamic_cast<Hero*>(u.ptr()) && scoredAtFinish_.insert(u).second)
      finish_.scores = saturated(static_cast<long long>(finish_.scores) + getScoreForUnit(u));
  const int lives = std::max(0, counter().getMoney(currency::kLives));
  int stars = 0;
  // Each test overrides the one before: with thresholds of 1, 10 and 18, 12 lives give two stars.
  // The final line is needed because a threshold missing from the level file is 0, which even a
  // defeat would reach.
  if (lives >= stars_[0]) stars = 1;
  if (lives >= stars_[1]) stars = 2;
  if (lives >= stars_[2]) stars = 3;
  if (lives < 1) stars = 0;
  finish_.livesLeft = lives;
  finish_.stars = stars;
  UserData& ud = UserData::shared();
  if (lives < 1) {
    achievements().process("level_failed", 1);
  } else {
    ud.level_complite(levelIndex_);
    ud.level_setScoresByIndex(levelIndex_, stars);
    // Counts an achievement once per level. The key joins name and index, such as level_3star7 for
    // level 7, and is stored with the progress, so playing the level again adds nothing.
    auto once = [&](const std::string& name) {
      std::string key = name + std::to_string(levelIndex_);
      if (ud.get<bool>(key, false)) return;
      achievements().process(name, 1);
      ud.write<bool>(key, true);
    };
    if (mode_ == GameMode::normal) {
      once("level_successfull");
      if (stars == 3) once("level_star3normal");
    } else {
      once("level_successfull_hard");
      if (stars == 3) once("level_star3hard");
    }
    if (stars == 3) once("level_3star");
  }
  if (scene_) scene_->onFinishGame(finish_);
  LevelParams::shared().onLevelFinished(levelIndex_, stars, static_cast<int>(mode_));
  if (mode_ == GameMode::survival) LevelParams::shared().onLevelFinishedSurvival(levelIndex_, finish_.wavesFinished);
  mlTowersInfo::shared().checkAvailabledTowers();
  HeroExp::shared().checkUnlockedHeroes();
  dispatchLeaderboards();
  ud.save();
  if (!finishObservers_.isLocked()) finishObservers_.notify(stars > 0);
}

void GameBoard::createEffect(Unit* shooter, Unit* target, const std::string& description) {
  if (description.empty() || !shooter || !target) return;
  std::vector<IntrusivePtr<engine::Node>> nodes = ShootsEffectsCreate(shooter, target, description);
  if (!objects_) return;
  for (auto& n : nodes) {
    // A node's own z-order is read before addChild gives it the one from its y position, and is
    // put back afterwards unless it was 0.
    int z = n->getLocalZOrder();
    objects_->addChild(n, zOrderOfY(n->getPosition().y));
    if (z != 0) n->setLocalZOrder(z);
  }
}
