/*
 * Implements the skills a unit carries: healing, timed event lists, a switch driven by hits or
 * time, a stored rate, an aimed shot and the hero's command skill. Each is read from one XML node
 * and then driven by update, which adds frame time to its timers and acts on the owner through a
 * plain pointer, so the owner must outlive the skill. createPassiveSkill picks the passive kinds
 * by tag, while UnitActiveSkill idles until startExecution accepts a point. Several of them stop
 * the owner for a while and must also end that pause.
 */
#include "units/UnitSkill.h"

#include <algorithm>

#include "board/GameBoard.h"
#include "framework/xmlLoader.h"
#include "units/Hero.h"
#include "units/Unit.h"

namespace {

// Repeated names collapse in the set. The skills read an empty set as no restriction, not as
// nothing allowed.
void readSet(std::set<std::string>& out, const pugi::xml_node& node, const char* name) {
  std::vector<std::string> parts;
  split(parts, node.attribute(name).as_string(), ',');
  out.insert(parts.begin(), parts.end());
}

// Comments and text between the tags are nodes too, so only elements are turned into events.
void readEvents(EventsList& list, const pugi::xml_node& node) {
  for (pugi::xml_node e = node.first_child(); e; e = e.next_sibling())
    if (e.type() == pugi::node_element) list.push_back(xmlLoader::load_event(e));
}

void runList(const EventsList& list, Unit* owner) {
  if (list.empty() || !owner) return;
  // Runs a copy because an event may change or remove the skill that holds the list while the list
  // is still running.
  EventsList copy = list;
  copy.execute(owner);
}

// A failed init yields null, and the half-built object is released when p goes out of scope.
template <class T>
IntrusivePtr<T> make(const pugi::xml_node& node, Unit* owner) {
  auto p = make_intrusive<T>();
  if (!p->init(node, owner)) return nullptr;
  return p;
}

}  // namespace

// Cannot fail, which is why the derived init methods call it without testing the result.
bool UnitSkill::init(const pugi::xml_node& node, Unit* owner) {
  owner_ = owner;
  onlyState_ = node.attribute("onlystate").as_string();
  neededSkill_ = node.attribute("unitskill").as_string();
  neededSkillLevel_ = node.attribute("unitskilllevel").as_int(0);
  return true;
}

// Returns null for an unknown tag, so the caller must check before storing the result.
IntrusivePtr<UnitSkill> createPassiveSkill(const pugi::xml_node& node, Unit* owner) {
  std::string tag = node.name();
  if (tag == "medic") return UnitSkillMedic::create(node, owner);
  if (tag == "runeventsbytime") return UnitSkillRunTasksByTime::create(node, owner);
  if (tag == "skillcounter") return UnitSkillCounter::create(node, owner);
  if (tag == "rateparameter") return UnitSkillRateParameter::create(node, owner);
  if (tag == "sniper") return UnitSniper::create(node, owner);
  return nullptr;
}

// ---- medic ---------------------------------------------------------------------------

IntrusivePtr<UnitSkillMedic> UnitSkillMedic::create(const pugi::xml_node& node, Unit* owner) {
  return make<UnitSkillMedic>(node, owner);
}

bool UnitSkillMedic::init(const pugi::xml_node& node, Unit* owner) {
  UnitSkill::init(node, owner);
  radius_ = node.attribute("radius").as_float(0);
  frequence_ = node.attribute("frequence").as_float(0);
  health_ = node.attribute("health").as_float(0);
  duration_ = node.attribute("duration").as_float(0);
  effectDescription_ = node.attribute("effect_description").as_string();
  maxTargets_ = node.attribute("maxtargets").as_int(0);
  readSet(units_, node, "units");
  return true;
}

// With a frequence of 5 and a duration of 2, healing happens on the first frame past 5 seconds,
// the pause then runs for 2 more, and both timers restart from zero. The near-zero test on
// executionTime_ is what marks that first frame, so heal runs once per cycle.
void UnitSkillMedic::update(float dt, Unit*) {
  timer_ += dt;
  if (timer_ <= frequence_) return;
  if (executionTime_ < 0.001f) heal();
  if (executionTime_ < duration_) {
    executionTime_ += dt;
  } else {
    executing_ = false;
    owner_->move();
    timer_ = 0;
    executionTime_ = 0;
  }
}

void UnitSkillMedic::heal() {
  GameBoard* board = GameBoard::current();
  if (!board) return;
  std::vector<Unit*> list;
  board->getTargetsByRadius(list, owner_->getPosition(), radius_);
  int remaining = maxTargets_;
  bool healed = false;
  for (Unit* c : list) {
    // The name filter applies only if the node listed units.
    if (!units_.empty() && !units_.count(c->getName())) continue;
    if (c->getType() != UnitType::creep) continue;
    if (c->getCurrentHealth() < c->getHealth()) {
      // Clamped to the maximum: 90 of 100 plus 20 gives 100, not 110.
      c->setCurrentHealth(std::min(c->getCurrentHealth() + health_, c->getHealth()));
      board->createEffect(owner_, c, effectDescription_);
      --remaining;
      healed = true;
    }
    if (remaining == 0) break;
  }
  // The owner halts only if somebody was healed; otherwise it keeps walking through the cycle.
  if (healed) {
    executing_ = true;
    owner_->stop();
    owner_->runEvent("on_healing");
  }
}

// ---- periodic events -----------------------------------------------------------------

IntrusivePtr<UnitSkillRunTasksByTime> UnitSkillRunTasksByTime::create(const pugi::xml_node& node, Unit* owner) {
  return make<UnitSkillRunTasksByTime>(node, owner);
}

bool UnitSkillRunTasksByTime::init(const pugi::xml_node& node, Unit* owner) {
  UnitSkill::init(node, owner);
  frequence_ = node.attribute("frequence").as_float(0);
  stopUnit_ = node.attribute("stopunit").as_bool(false);
  stopDuration_ = node.attribute("stopduration").as_float(0);
  waitExecution_ = node.attribute("waitexecution").as_bool(true);
  // The default of -1 means no limit, because the count is only compared with zero and counts down
  // away from it. A count of 3 runs the events three times.
  count_ = node.attribute("count").as_int(-1);
  readSet(onlyStates_, node, "onlystates");
  readEvents(events_, node.child("eventlist"));
  readEvents(eventsOnStop_, node.child("eventlistonstop"));
  return true;
}

// True while a started pause is still running. update uses it to get past the state filter:
// stopping the owner changes its state, and without this the pause could never finish when
// onlystates lists just the walking state.
bool UnitSkillRunTasksByTime::execution() const {
  return waitExecution_ && timer_ > frequence_ && executionTime_ <= stopDuration_;
}

void UnitSkillRunTasksByTime::update(float dt, Unit*) {
  if (!onlyStates_.empty() && !onlyStates_.count(owner_->currentStateName()) && !execution()) return;
  timer_ += dt;
  if (!stopUnit_) {
    if (timer_ > frequence_) {
      // Subtracting keeps the remainder, so the rhythm does not drift: with a period of 2, firing
      // at 2.1 leaves 0.1 toward the next run. At most one run happens per frame.
      timer_ -= frequence_;
      if (count_ != 0) {
        --count_;
        runList(events_, owner_);
      }
      runList(eventsOnStop_, owner_);
    }
    return;
  }
  if (timer_ <= frequence_) return;
  if (executionTime_ < 0.001f && count_ != 0) {
    --count_;
    runList(events_, owner_);
    // Read after the events have run. If they already stopped the owner, this stays false and the
    // skill does not set it walking afterwards.
    stoppedBySkill_ = owner_->currentStateId() == MachineUnit::state_move;
    if (stoppedBySkill_) owner_->stop();
  }
  if (executionTime_ < stopDuration_) {
    executionTime_ += dt;
  } else {
    if (stoppedBySkill_) owner_->move();
    runList(eventsOnStop_, owner_);
    // Unlike the branch without a stop, the remainder is discarded, so the next period is counted
    // from the end of the pause.
    timer_ = 0;
    executionTime_ = 0;
  }
}

// ---- shield and rage -----------------------------------------------------------------

IntrusivePtr<UnitSkillCounter> UnitSkillCounter::create(const pugi::xml_node& node, Unit* owner) {
  return make<UnitSkillCounter>(node, owner);
}

bool UnitSkillCounter::init(const pugi::xml_node& node, Unit* owner) {
  UnitSkill::init(node, owner);
  type_ = node.attribute("skilltype").as_string();
  value_ = node.attribute("skillvalue").as_float(0);
  auto read = [&node](Counter& c, const char* name) {
    // An absent attribute differs from a zero one: absent means this trigger is never consulted,
    // while zero means it fires at the first opportunity.
    if (pugi::xml_attribute a = node.attribute(name)) {
      c.present = true;
      c.initial = c.remaining = a.as_float(0);
    }
  };
  read(hits_, "damage");
  read(seconds_, "time");
  read(hitsActive_, "damageactive");
  read(secondsActive_, "timeactive");
  return true;
}

// Only the timer of the current side runs: secondsActive_ while the skill is on, seconds_ while it
// is off.
void UnitSkillCounter::update(float dt, Unit*) {
  Counter& c = active_ ? secondsActive_ : seconds_;
  if (!c.present) return;
  c.remaining -= dt;
  if (c.remaining <= 0) fire(c);
}

// Counts hits and ignores the amount of damage.
void UnitSkillCounter::onDamage(float) {
  Counter& c = active_ ? hitsActive_ : hits_;
  if (!c.present) return;
  float old = c.remaining;
  c.remaining -= 1;
  // A count of 3 goes 2, 1, 0 and fires on the third hit. The second test covers values that step
  // over zero: 2.5 goes 1.5, 0.5 and fires on the third hit as well.
  if (c.remaining == 0 || old < 1) fire(c);
}

void UnitSkillCounter::fire(Counter& c) {
  c.remaining = c.initial;
  if (active_) {
    active_ = false;
    // Both active counters are refilled, whichever ended the phase. If hits end a 5-second phase
    // after 2 seconds, the next one would otherwise last only 3.
    hitsActive_.remaining = hitsActive_.initial;
    secondsActive_.remaining = secondsActive_.initial;
    owner_->skillDeactivated(this);
  } else {
    // The flag changes before the owner is told, so the callback already sees the skill as active.
    active_ = true;
    owner_->skillActivated(this);
  }
}

// ---- rate parameter ------------------------------------------------------------------

IntrusivePtr<UnitSkillRateParameter> UnitSkillRateParameter::create(const pugi::xml_node& node, Unit* owner) {
  return make<UnitSkillRateParameter>(node, owner);
}

// Only stores the pair; nothing in this class applies it to the owner.
bool UnitSkillRateParameter::init(const pugi::xml_node& node, Unit* owner) {
  UnitSkill::init(node, owner);
  rate_ = node.attribute("rate").as_float(0);
  parameter_ = node.attribute("parameter").as_string();
  return true;
}

// ---- sniper --------------------------------------------------------------------------

IntrusivePtr<UnitSniper> UnitSniper::create(const pugi::xml_node& node, Unit* owner) {
  return make<UnitSniper>(node, owner);
}

// The marker is a child of the target, so it would stay on the creep after the skill is gone.
UnitSniper::~UnitSniper() { dropMarker(); }

bool UnitSniper::init(const pugi::xml_node& node, Unit* owner) {
  UnitSkill::init(node, owner);
  delay_ = node.attribute("delay").as_float(0);
  prepare_ = node.attribute("prepare").as_float(0);
  colling_ = node.attribute("colling").as_float(0);
  radius_ = node.attribute("radius").as_float(0);
  if (pugi::xml_node aim = node.child("aim")) aim_ = xmlLoader::load_node(aim);
  if (pugi::xml_node a = node.child("aim_action")) aimAction_ = xmlLoader::load_action(a);
  effect_.load(node.child("effects"));
  // This effect is separate from the unit's own, so it has to be told who shoots.
  effect_.setUnit(owner);
  return true;
}

// The downcast holds because captureTarget stores nothing but units.
Unit* UnitSniper::getTarget() const { return static_cast<Unit*>(target_.ptr()); }

void UnitSniper::dropMarker() {
  if (aim_ && aim_->getParent()) aim_->removeFromParent();
}

void UnitSniper::captureTarget() {
  GameBoard* board = GameBoard::current();
  if (!board) return;
  std::vector<Unit*> list;
  board->getTargetsByRadius(list, owner_->getPosition(), radius_);
  Unit* found = nullptr;
  // There is no break, so the last matching creep in the board's list wins. The owner is excluded
  // because it may be a creep within its own radius.
  for (Unit* u : list)
    if (u != owner_ && u->getType() == UnitType::creep) found = u;
  if (!found) return;
  target_ = found;
  if (aim_) {
    // A node has one parent at a time, so the marker leaves its old target before joining the new
    // one.
    dropMarker();
    found->addChild(aim_, 999);
    // aimAction_ serves as a template: each new target gets a fresh clone, since an action keeps
    // its running state.
    if (aimAction_) aim_->runAction(aimAction_->clone());
  }
}

// Cycles through waiting, aiming and cooling down. With delay 3, prepare 1 and colling 2, the
// skill waits 3 seconds, looks for a creep, shoots after 1 second of aiming and rests for 2 before
// waiting again.
void UnitSniper::update(float dt, Unit*) {
  // A target that died or left the board is not shot at.
  if (Unit* t = getTarget(); t && (t->getCurrentHealth() <= 0 || !t->getParent())) {
    dropMarker();
    target_ = nullptr;
  }
  if (phase_ == 0) {
    timer_ += dt;
    if (timer_ >= delay_) {
      phase_ = 1;
      timer_ = 0;
    }
    return;
  }
  if (phase_ == 1) {
    // A walking owner does not aim; the timer keeps its value and resumes once the owner leaves
    // the move state.
    if (owner_->currentStateId() == MachineUnit::state_move) return;
    if (!target_) captureTarget();
    else timer_ += dt;
    if (timer_ >= prepare_) {
      timer_ = 0;
      // The target can be null here: with prepare at 0 and no creep in range, the phase ends
      // without a shot and the cooldown still runs.
      if (Unit* t = getTarget()) owner_->forceShoot(t, effect_);
      phase_ = 2;
    }
    return;
  }
  timer_ += dt;
  if (timer_ >= colling_) {
    timer_ = 0;
    // The marker stays on the target through the cooldown and goes only now.
    dropMarker();
    target_ = nullptr;
    phase_ = 0;
  }
}

// ---- hero command skill --------------------------------------------------------------

IntrusivePtr<UnitActiveSkill> UnitActiveSkill::create(const pugi::xml_node& node, Unit* owner) {
  return make<UnitActiveSkill>(node, owner);
}

bool UnitActiveSkill::init(const pugi::xml_node& node, Unit* owner) {
  UnitSkill::init(node, owner);
  skillName_ = node.attribute("skillname").as_string();
  unitName_ = node.attribute("name").as_string();
  melee_ = node.attribute("melee").as_bool(false);
  stopUnit_ = node.attribute("stopunit").as_bool(true);
  stopDuration_ = node.attribute("stopduration").as_float(0);
  waitExecution_ = node.attribute("waitexecution").as_bool(true);
  count_ = node.attribute("count").as_int(-1);
  readSet(onlyStates_, node, "onlystates");
  readEvents(events_, node.child("eventlist"));
  readEvents(eventsOnStop_, node.child("eventlistonstop"));
  return true;
}

// The result says whether the order was accepted. A ranged skill needs a point near a route of the
// right layer; a melee one is accepted anywhere, because execute replaces the point with the
// owner's position.
bool UnitActiveSkill::startExecution(const Point& point) {
  position_ = point;
  UnitLayer layer = mlUnitInfo::shared().info(skillName_).layer;
  GameBoard* board = GameBoard::current();
  float distance = board ? board->getSkillParams().distanceToRoad : 0.f;
  executing_ = checkPointOnRoute(point, distance, layer, nullptr) || melee_;
  return executing_;
}

void UnitActiveSkill::update(float dt, Unit* unit) {
  if (!executing_) return;
  // An accepted order waits here instead of being cancelled, and no time passes for it until the
  // owner is in an allowed state.
  if (!onlyStates_.empty() && !onlyStates_.count(owner_->currentStateName())) return;
  Hero* hero = dynamic_cast<Hero*>(owner_);
  timer_ += dt;
  if (stopUnit_) {
    if (executionTime_ < 0.001f) execute(unit);
    if (executionTime_ < stopDuration_) {
      executionTime_ += dt;
    } else {
      runList(eventsOnStop_, owner_);
      executing_ = false;
      // Pairs with the call in execute that marks the hero as busy; leaving it out would keep the
      // hero marked after the skill ends.
      if (hero) hero->skillExecution(false);
      timer_ = 0;
      executionTime_ = 0;
    }
  } else {
    execute(unit);
    runList(eventsOnStop_, owner_);
    executing_ = false;
    if (hero) hero->skillExecution(false);
  }
}

void UnitActiveSkill::execute(Unit*) {
  // A spent skill does nothing here, but update still runs its closing steps and ends the order.
  // The default of -1 never reaches zero by counting down.
  if (count_ == 0) return;
  --count_;
  Hero* hero = dynamic_cast<Hero*>(owner_);
  if (hero) {
    hero->skillExecution(true);
    if (stopUnit_) {
      hero->stop();
      hero->moveTo(hero->getPosition());
    }
  }
  runList(events_, owner_);
  // Taken after the events, so a melee skill lands where they left the owner.
  if (melee_) position_ = owner_->getPosition();
  // One unit and a lifetime of 0 are what the board receives when the table has no entry for this
  // skill.
  unsigned count = 1;
  float lifetime = 0;
  GameBoard* board = GameBoard::current();
  if (!board) return;
  const auto& table = board->getSkillParams().params;
  auto it = table.find(skillName_);
  if (it != table.end()) {
    // The clamp comes before the unsigned conversion, where -1 would turn into a huge index and
    // select the last entry instead of the first. With counts of 1, 2 and 3, level 5 becomes index
    // 2 and gives 3.
    std::size_t i = static_cast<std::size_t>(std::max(0, neededSkillLevel_));
    // Levels beyond the table use its last entry.
    if (!it->second.count.empty()) count = it->second.count[std::min(i, it->second.count.size() - 1)];
    if (!it->second.lifetime.empty()) lifetime = it->second.lifetime[std::min(i, it->second.lifetime.size() - 1)];
  }
  board->createActiveSkillUnit(unitName_, position_, lifetime, static_cast<int>(count));
}
