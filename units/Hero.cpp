/*
 * Runs the hero unit and the experience store behind it. Hero adds active skills, regeneration,
 * resurrection and walking along the creeps' roads to the base unit: moveTo turns a point into a
 * route for the mover, while update runs skills before the base behaviour. HeroExp loads level
 * thresholds and unlock rules from ini/herolevels.xml and keeps experience and skill levels in
 * UserData. The two meet in initSkills, where a hero's saved skill levels decide which of its
 * file's skills stay.
 */
#include "units/Hero.h"

#include <algorithm>
#include <cmath>

#include "app/Config.h"
#include "board/GameBoard.h"
#include "framework/xmlLoader.h"
#include "progress/Achievements.h"
#include "progress/Saturate.h"
#include "progress/UserData.h"
#include "units/UnitProperties.h"

namespace {
float dist(const Point& a, const Point& b) {
  Point d = a - b;
  return std::sqrt(d.x * d.x + d.y * d.y);
}
float dist2(const Point& a, const Point& b) {
  Point d = a - b;
  return d.x * d.x + d.y * d.y;
}
}  // namespace

// ---- Hero ----------------------------------------------------------------------------

IntrusivePtr<Hero> Hero::create(const std::string& directory, const std::string& file) {
  auto p = make_intrusive<Hero>();
  if (!p->init(directory, file)) return nullptr;
  return p;
}

// previous is a unit whose firing timer and remaining shots this hero takes over; null starts with
// the hero's own values.
bool Hero::init(const std::string& directory, const std::string& file, Unit* previous) {
  unit_property::bookAll();
  if (!Unit::init()) return false;
  add_event(event_live).set_string_name("live");
  // The rest of the plain initialisation, now that "live" exists for the file's transitions.
  indicator_ = IndicatorNode::create();
  if (indicator_) addChild(indicator_);
  mover_.setOnChangePosition([this](const Point& p, const Point& d) { on_mover(p, d); });
  mover_.setOnFinish([this] { on_movefinish(); });
  NodeExt::load(directory, file);
  // The level cap is the saved level stored under the unit's name, so it is read after the file
  // has been loaded.
  maxLevelForLevel_ = static_cast<unsigned>(UserData::shared().tower_upgradeLevel(getName()));
  if (previous) {
    timer_ = previous->getTimer();
    shotsLeft_ = previous->getShotsLeft();
  }
  setType(UnitType::hero);
  updateHealthBar();
  return true;
}

bool Hero::setUnitProperty(int id, const std::string& value) {
  switch (id) {
    case unit_property::kRegeneration: regeneration_ = strTo<float>(value); return true;
    case unit_property::kSkill: skill_ = value; return true;
    case unit_property::kExtraRegenerationValue: extraRegenerationValue_ = strTo<float>(value); return true;
    case unit_property::kExtraRegenerationTime: extraRegenerationTime_ = strTo<float>(value); return true;
    default: return UnitDesant::setUnitProperty(id, value);
  }
}

bool Hero::loadXmlEntity(const std::string& tag, const pugi::xml_node& element) {
  if (tag == "active_skills") {
    loadXmlActiveSkills(element);
    return true;
  }
  return Unit::loadXmlEntity(tag, element);
}

void Hero::loadXmlActiveSkills(const pugi::xml_node& node) {
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    if (IntrusivePtr<UnitActiveSkill> s = loadXmlActiveSkill(c)) activeSkills_.push_back(s);
  }
}

IntrusivePtr<UnitActiveSkill> Hero::loadXmlActiveSkill(const pugi::xml_node& node) {
  // Any other element yields null, which loadXmlActiveSkills leaves out of the list.
  if (std::string(node.name()) != "createunits") return nullptr;
  return UnitActiveSkill::create(node, this);
}

void Hero::removeActiveSkill(UnitActiveSkill* skill) {
  auto it = std::find_if(activeSkills_.begin(), activeSkills_.end(), [skill](auto& s) { return s.ptr() == skill; });
  if (it != activeSkills_.end()) activeSkills_.erase(it);
}

void Hero::skillExecution(bool executing) {
  // A notification raised while the list is locked is dropped, not queued.
  if (!skillObservers_.isLocked()) skillObservers_.notify(executing);
}

void Hero::update(float dt) {
  bool anyExecuting = false;
  if (currentStateId() != state_death) {
    for (auto& s : activeSkills_)
      if (s->execution()) anyExecuting = true;
    // Iterates over a copy because a skill may call removeActiveSkill during its own update.
    std::vector<IntrusivePtr<UnitActiveSkill>> skills = activeSkills_;
    for (auto& s : skills) {
      // While a skill is executing, the idle ones wait. anyExecuting was settled before this loop,
      // so a skill that starts here holds back the others and the base update only from the next
      // frame.
      if (anyExecuting && !s->execution()) continue;
      std::string only = s->getOnlyState();
      if (only.empty() || only == currentStateName()) s->update(dt, this);
    }
  }
  // Asked again because a skill's update may have changed the state. Death discards any extra
  // regeneration still running.
  if (currentStateId() == state_death) {
    extraRegenerationValue_ = 0;
    extraRegenerationTime_ = 0;
  } else {
    applyExtraRegenaration(dt);
  }
  // Skipped while a skill executes, which suspends the base behaviour. In a frame that begins in
  // the death state anyExecuting stays false, so the resurrection countdown goes on.
  if (!anyExecuting) Unit::update(dt);
}

// The value is health per second and the time is what remains of it. With 20 for 1.5 seconds and
// dt 0.5, three frames add 10 each, then the value is cleared. Health stops at the rated maximum.
void Hero::applyExtraRegenaration(float dt) {
  float maximum = defaultHealth_ * rate_;
  setCurrentHealth(std::min(currentHealth_ + extraRegenerationValue_ * dt, maximum));
  extraRegenerationTime_ = std::max(0.f, extraRegenerationTime_ - dt);
  if (extraRegenerationTime_ == 0) extraRegenerationValue_ = 0;
}

void Hero::stop_update(float dt) {
  setCurrentHealth(std::min(currentHealth_ + regeneration_ * dt, defaultHealth_ * rate_));
}

void Hero::on_die() {
  UnitDesant::on_die();
  // Opens a lock that on_die_finish releases; die_update lifts it briefly in each frame.
  healthObservers_.lock();
  resurrectionTimer_ = 0;
}

void Hero::die_update(float dt) {
  resurrectionTimer_ += dt;
  healthObservers_.unlock();
  float duration = deathDuration_ > 0 ? deathDuration_ : 1.f;
  // Shows the resurrection to observers as rising health, then locks them and returns the real
  // value to 0 so the hero still counts as without health. With a maximum of 400 and a death of 10
  // seconds, observers get 100 after 2.5 seconds. A duration of 0 or less counts as 1 second.
  setCurrentHealth(defaultHealth_ * rate_ * std::min(1.f, resurrectionTimer_ / duration));
  healthObservers_.lock();
  setCurrentHealth(0);
}

void Hero::on_die_finish() {
  runEvent("on_die_finish");
  // Filled while the observers are still locked, so this change is not announced to them. The
  // unlock comes last and ends the lock begun in on_die.
  setCurrentHealth(defaultHealth_ * rate_);
  push_event(event_live);
  healthObservers_.unlock();
}

// Call once per hero, after its file is loaded: the rates are multiplied into the current values,
// so a second call would apply them again.
void Hero::initSkills() {
  std::vector<unsigned> levels;
  HeroExp::shared().skills(getName(), levels);
  // The level must match exactly, so a file can hold one entry per level. With saved levels {2, 0,
  // 0, 0, 0}, an entry needing skill 0 at level 2 stays and one needing level 1 goes. Entries
  // without a need stay.
  auto mismatch = [&levels](const UnitSkill* s) {
    std::string need = s->getNeedUnitSkill();
    if (need.empty()) return false;
    int i = strTo<int>(need);
    if (i < 0 || static_cast<std::size_t>(i) >= levels.size()) return true;  // no such skill: never applies
    return static_cast<int>(levels[static_cast<std::size_t>(i)]) != s->getNeedUnitSkillLevel();
  };
  // A copy, since removeSkill changes skills_ during the loop.
  std::vector<IntrusivePtr<UnitSkill>> skills = skills_;
  for (auto& s : skills)
    if (mismatch(s)) removeSkill(s);
  for (auto& s : skills_) {
    auto* rp = dynamic_cast<UnitSkillRateParameter*>(s.ptr());
    if (!rp) continue;
    float r = rp->getRate();
    std::string p = rp->getParameter();
    if (p == "health") {
      float h = r * health_;
      // Current and default health change together, so the hero begins full: a rate of 1.2 on 500
      // gives 600 for all three.
      currentHealth_ = defaultHealth_ = health_ = h;
      updateHealthBar();
    } else if (p == "armor") {
      effect_.armor *= r;
    } else if (p == "damage") {
      effect_.damage *= r;
      effect_.offFireRate *= r;
      effect_.offIceRate *= r;
      effect_.offElectroRate *= r;
    }
  }
  std::vector<IntrusivePtr<UnitActiveSkill>> active = activeSkills_;
  for (auto& s : active)
    if (mismatch(s)) removeActiveSkill(s);
}

// Appends the road points from the one nearest from up to, but not including, the one nearest to,
// in either direction: from point 4 to point 1 adds 4, 3, 2. If both share a nearest point, that
// one is added. wide relaxes only the start, to 200, for a hero standing off the road. On false,
// out is unchanged.
bool Hero::checkRoute(const TripleRoute& road, const Point& from, const Point& to, std::vector<Point>& out,
                      bool wide) const {
  if (road.main.empty()) return false;
  if (!checkPointOnRoute(from, road, wide ? 200.f : 50.f, nullptr)) return false;
  if (!checkPointOnRoute(to, road, 50.f, nullptr)) return false;
  auto nearest = [&road](const Point& p) {
    float best = 9999;
    std::size_t index = 0;
    for (std::size_t i = 0; i < road.main.size(); ++i) {
      float d = dist(road.main[i], p);
      if (d < best) {
        best = d;
        index = i;
      }
    }
    return index;
  };
  std::size_t iFrom = nearest(from), iTo = nearest(to);
  std::size_t before = out.size();
  if (iFrom == iTo) {
    out.push_back(road.main[iFrom]);
  } else {
    int s = iTo > iFrom ? 1 : -1;
    for (long i = static_cast<long>(iFrom); i != static_cast<long>(iTo); i += s) out.push_back(road.main[static_cast<std::size_t>(i)]);
  }
  return out.size() > before;
}

// Fallback for moveTo when no single road serves both ends. out stays untouched if no combination
// is found.
void Hero::findTwoRoute(const Point& point, std::vector<Point>& out) const {
  GameBoard* board = GameBoard::current();
  if (!board) return;
  const auto& roads = board->getCreepsRoutes();
  std::vector<const TripleRoute*> candidates;
  std::vector<Point> tmp;
  for (auto& r : roads) {
    // Roads near the hero are collected here and roads near the goal in the next loop. Testing
    // against the road's own first point leaves the distance to the other end as the deciding
    // check.
    tmp.clear();
    if (!r.main.empty() && checkRoute(r, getPosition(), r.main.front(), tmp, true)) candidates.push_back(&r);
  }
  for (auto& r : roads) {
    tmp.clear();
    if (!r.main.empty() && checkRoute(r, point, r.main.front(), tmp, false)) candidates.push_back(&r);
  }
  if (candidates.empty()) return;
  std::vector<std::vector<Point>> paths;
  for (const TripleRoute* c : candidates) {
    // Each point of a candidate is tried as the place to change roads: this road must lead the
    // hero there, and a candidate must pass within 50 of both that point and the goal.
    for (const Point& p : c->main) {
      tmp.clear();
      if (checkRoute(*c, getPosition(), p, tmp, true)) {
        std::vector<Point> path = tmp;
        path.push_back(p);
        bool appended = false;
        for (const TripleRoute* c2 : candidates) {
          std::vector<Point> tail;
          if (checkRoute(*c2, path.back(), point, tail, false)) {
            path.insert(path.end(), tail.begin(), tail.end());
            appended = true;
          }
        }
        if (appended) paths.push_back(std::move(path));
      }
    }
  }
  if (paths.empty()) return;
  auto cost = [](const std::vector<Point>& p) {
    float c = 0;
    // Squared lengths are enough to rank the paths but are not a distance: steps of 30 and 40 cost
    // 900 + 1600 = 2500.
    for (std::size_t i = 1; i < p.size(); ++i) c += dist2(p[i - 1], p[i]);
    return c;
  };
  auto best = std::min_element(paths.begin(), paths.end(), [&](auto& a, auto& b) { return cost(a) < cost(b); });
  out = *best;
}

// The goal is appended first so that it takes part in the test below. Leading points that would
// send the hero backwards are dropped: from (0, 0), a route of (-10, 0), (50, 0) turns by 180
// degrees, so (-10, 0) goes. At least one point remains, and the hero's position becomes the
// start.
void Hero::finalizateRoute(const Point& point, std::vector<Point>& route) const {
  route.push_back(point);
  while (route.size() >= 2 && std::fabs(getAngle(route[0] - getPosition(), route[1] - route[0])) > 90) route.erase(route.begin());
  route.insert(route.begin(), getPosition());
}

// The first road that serves both ends is used, not the shortest. When neither one road nor a
// change of roads reaches the point, the order is ignored and the hero keeps its base position.
void Hero::moveTo(const Point& point) {
  GameBoard* board = GameBoard::current();
  if (!board) return;
  std::vector<Point> route;
  for (auto& road : board->getCreepsRoutes())
    if (checkRoute(road, getPosition(), point, route, true)) break;
  if (route.empty()) findTwoRoute(point, route);
  if (route.empty()) return;
  finalizateRoute(point, route);
  setBasePosition(point);
  mover_.setRoute(route);
  move();
}

// ---- HeroExp -------------------------------------------------------------------------

void HeroExp::onCreate() {
  // Also called again to read everything anew (another saved document, tests).
  resurrectionCost_ = 0;
  thresholds_.clear();
  levelExp_.clear();
  levelupCosts_.clear();
  unlockLevels_.clear();
  skills_.clear();
  testDrive_.clear();
  pugi::xml_document doc;
  xmlLoader::loadDocument(doc, "ini/herolevels.xml");
  pugi::xml_node root = doc.first_child();
  resurrectionCost_ = root.attribute("resurrectioncost").as_int(0);
  // Must be read before the heroes below, because setEXP works out levels from these thresholds.
  // getLevel expects them in ascending order.
  for (pugi::xml_node c = root.child("exp").first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) thresholds_.push_back(c.attribute("exp").as_float(0));
  for (pugi::xml_node c = root.child("levels").first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) levelExp_.push_back(c.attribute("exp").as_float(0));
  for (pugi::xml_node c = root.child("upgradecost").first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) levelupCosts_.push_back(static_cast<unsigned>(c.attribute("exp").as_float(0)));
  for (pugi::xml_node c = root.child("heroesparams").first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    std::string name = c.attribute("name").as_string();
    // A hero without this attribute gets no entry, which isHeroAvailabled takes as free from the
    // start.
    if (pugi::xml_attribute a = c.attribute("availabledafterlevel")) unlockLevels_[name] = a.as_uint();
    // The file's experience is a minimum: with 100 in the file, a saved 250 stays and a saved 40
    // rises to 100.
    setEXP(name, std::max(c.attribute("exp").as_float(0), getEXP(name)), true);
  }
  UserData& ud = UserData::shared();
  for (pugi::xml_node c = root.child("testdrive").first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    std::string name = c.attribute("name").as_string();
    if (!ud.get<bool>("HeroTestDriveCountLaunched" + name, false)) testDrive_.push_back(name);
  }
  int n = strTo<int>(Config::get("heroesCount"));
  for (int i = 1; i <= n; ++i) skills_["hero" + std::to_string(i)].resize(5, 0);
  // Saved levels replace the zeros. The key joins name and index, so skill 0 of hero1 is read from
  // "hero_pointshero10"; setSkills must build it the same way.
  for (auto& [name, levels] : skills_)
    for (std::size_t j = 0; j < levels.size(); ++j)
      levels[j] = static_cast<unsigned>(ud.get<int>("hero_points" + name + std::to_string(j), static_cast<int>(levels[j])));
  checkUnlockedHeroes();
}

float HeroExp::getEXP(const std::string& name) const { return UserData::shared().get<float>("hero_exp" + name, 0.f); }

// The whole part counts thresholds reached, equality included, and the fraction is progress to the
// next. With thresholds 100 and 300, 200 gives 1.5. Past the last threshold the fraction stays 0.
float HeroExp::getLevel(float exp) const {
  std::size_t n = thresholds_.size();
  std::size_t k = 0;
  while (k < n && thresholds_[k] <= exp) ++k;
  float f = 0;
  if (k < n) {
    float lo = k == 0 ? 0.f : thresholds_[k - 1];
    float span = thresholds_[k] - lo;
    if (span != 0) f = (exp - lo) / span;
  }
  return static_cast<float>(k) + f;
}

// Reports each level crossed, not just the last: with thresholds 100, 300 and 600, going from 50
// to 350 reports levels 1 and 2. The new value is written at the end because the old level is
// computed from the saved one.
void HeroExp::setEXP(const std::string& name, float exp, bool notify) {
  int n = static_cast<int>(thresholds_.size());
  // Experience comes from saved data and can read as anything a float holds.
  int oldLevel = saturatedInt(getLevel(getEXP(name)));
  int newLevel = std::min(saturatedInt(getLevel(exp)), n - 1);
  if (notify) {
    for (int L = oldLevel + 1; L <= newLevel; ++L) {
      if (UserData::shared().get<bool>("herolevel_" + std::to_string(L) + name, false)) continue;
      Achievements::shared().process("herolevel_" + std::to_string(L), 1);
    }
  }
  UserData::shared().write_string("hero_exp" + name, toStr<float>(exp));
}

void HeroExp::skills(const std::string& name, std::vector<unsigned>& out) {
  // Looking up an unknown name adds an empty entry to skills_; the caller still receives five
  // zeros.
  out = skills_[name];
  if (out.empty()) out.assign(5, 0);
}

void HeroExp::setSkills(const std::string& name, const std::vector<unsigned>& levels) {
  skills_[name] = levels;
  for (std::size_t j = 0; j < levels.size(); ++j)
    UserData::shared().write<int>("hero_points" + name + std::to_string(j), static_cast<int>(levels[j]));
}

// Points left to spend are the whole levels reached minus those already placed: level 3.4 with {1,
// 1, 0, 0, 0} leaves 1.
int HeroExp::skillPoints(const std::string& name) {
  std::vector<unsigned> levels;
  skills(name, levels);
  int sum = 0;
  for (unsigned l : levels) sum += static_cast<int>(l);
  return saturatedInt(getLevel(getEXP(name))) - sum;
}

bool HeroExp::isHeroAvailabled(const std::string& name) const {
  return UserData::shared().get<bool>("hero_bought" + name, false) || unlockLevels_.count(name) == 0;
}

void HeroExp::heroBought(const std::string& name) {
  // The early return lets the achievement count a hero only once, however often the unlock check
  // runs.
  if (UserData::shared().get<bool>("hero_bought" + name, false)) return;
  UserData::shared().write<bool>("hero_bought" + name, true);
  Achievements::shared().process("heroes_open", 1);
}

// Needs unlockLevels_ filled. A hero earned by passing levels takes the same way as a bought one,
// achievement included.
void HeroExp::checkUnlockedHeroes() {
  int passed = UserData::shared().level_getCountPassed();
  for (auto& [name, level] : unlockLevels_)
    if (!isHeroAvailabled(name) && static_cast<int>(level) <= passed) heroBought(name);
}

unsigned HeroExp::getLevelForUnlockHero(const std::string& name) const {
  auto it = unlockLevels_.find(name);
  return it == unlockLevels_.end() ? 0u : it->second;
}
