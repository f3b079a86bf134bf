/*
 * Runs a battle unit from its XML description to its death: loading, frame updates, aiming,
 * shooting, damage, movement, z-order and the health bar above it. A frame updates the skills
 * first; then, unless a skill is executing, come the state machine, the effects and the timed
 * damage. The machine's hooks turn state changes into named events, sounds and shots, while the
 * mover reports positions back through on_mover. A shot either damages the units in targets_ at
 * once or puts bullets on the current GameBoard, and updateHealthBar carries the changed health to
 * the bar and the observers. A subclass tints the unit while fire, ice or electric effects act,
 * and a shared cache reads a unit type's basic figures without creating a unit.
 */
#include "units/Unit.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "board/GameBoard.h"
#include "engine/FileUtils.h"
#include "framework/AudioEngine.h"
#include "framework/xmlLoader.h"
#include "progress/UserData.h"
#include "units/Bullet.h"
#include "units/UnitProperties.h"
#include "units/UnitSkill.h"

float IndicatorWidth = 30;

// The test mode of the main menu; until a screen defines it, it is off.
__attribute__((weak)) bool isTestModeActive() { return false; }

// ---- IndicatorNode -------------------------------------------------------------------

IntrusivePtr<IndicatorNode> IndicatorNode::create() {
  auto p = make_intrusive<IndicatorNode>();
  if (!p->init()) return nullptr;
  return p;
}

bool IndicatorNode::init() {
  if (!engine::Node::init()) return false;
  setName("health_indicator");
  auto make = [](const engine::Color3B& color) {
    static const char* kSquare = "images/square.pvr.ccz";
    engine::Sprite* s = engine::FileUtils::getInstance()->isFileExist(kSquare) ? engine::Sprite::create(kSquare) : nullptr;
    if (!s) s = engine::Sprite::create();
    // Anchored at the lower left corner, the green bar keeps its left end in place when
    // setProgress scales it, so it shrinks from the right and uncovers the red one.
    s->setAnchorPoint(Point(0, 0));
    s->setColor(color);
    return IntrusivePtr<engine::Sprite>(s);
  };
  background_ = make(engine::Color3B(220, 0, 0));
  foreground_ = make(engine::Color3B(0, 192, 0));
  addChild(background_, -1);
  addChild(foreground_, 1);
  // The bar picture may be any size (a plain square, or an empty sprite when it is missing):
  // scale it to IndicatorWidth x 4 design units.
  const engine::Size size = background_->getContentSize();
  // Kept for setProgress, which has to scale the same picture again. A picture 10 wide gives 0.1,
  // so a 30-unit bar needs an x scale of 3; a width of zero falls back to 1 to avoid the division.
  unitScaleX_ = size.width > 0 ? 1.f / size.width : 1.f;
  const float unitScaleY = size.height > 0 ? 1.f / size.height : 1.f;
  background_->setScale(IndicatorWidth * unitScaleX_, 4 * unitScaleY);
  foreground_->setScale(IndicatorWidth * unitScaleX_, 4 * unitScaleY);
  return true;
}

// Only the green bar changes: with IndicatorWidth at 30, a progress of 0.5 makes it 15 units wide.
// The label exists only after displayHP has run in test mode.
void IndicatorNode::setProgress(float p) {
  progress_ = std::clamp(p, 0.f, 1.f);
  foreground_->setScaleX(progress_ * IndicatorWidth * unitScaleX_);
  if (label_) {
    char text[64];
    std::snprintf(text, sizeof text, "%d/%d", static_cast<int>(maximum_ * p), static_cast<int>(maximum_));
    label_->setString(text);
  }
}

// The label is created on the first call and reused later, when only the maximum changes. The
// closing setProgress(1) writes the text and shows a full bar, so call this when health is at its
// maximum.
void IndicatorNode::displayHP(float maximum) {
  if (!isTestModeActive()) return;
  maximum_ = maximum;
  if (!label_) {
    label_ = engine::Label::createWithSystemFont("", "Arial", 12);
    if (label_) {
      label_->setPosition(Point(20, 10));
      addChild(label_);
    }
  }
  setProgress(1);
}

// ---- Unit: creation ------------------------------------------------------------------

Unit::Unit() : effect_(this) {}

Unit::~Unit() = default;

IntrusivePtr<Unit> Unit::create(const std::string& directory, const std::string& file, Unit* previous) {
  auto p = make_intrusive<Unit>();
  if (!p->init(directory, file, previous)) return nullptr;
  return p;
}

bool Unit::init() { return engine::Node::init() && NodeExt::init() && MachineUnit::initMachine(); }

// The indicator and the mover callbacks are set before the description is loaded, because a health
// property read there already refreshes the bar. A previous unit hands over its timer and
// remaining shots, so the new one goes on in the same firing cycle instead of starting afresh.
bool Unit::init(const std::string& directory, const std::string& file, Unit* previous) {
  unit_property::bookAll();
  if (!Unit::init()) return false;
  indicator_ = IndicatorNode::create();
  if (indicator_) addChild(indicator_);
  mover_.setOnChangePosition([this](const Point& p, const Point& d) { on_mover(p, d); });
  mover_.setOnFinish([this] { on_movefinish(); });
  NodeExt::load(directory, file);
  maxLevelForLevel_ = static_cast<unsigned>(UserData::shared().tower_upgradeLevel(getName()));
  if (previous) {
    timer_ = previous->getTimer();
    shotsLeft_ = previous->getShotsLeft();
  }
  updateHealthBar();
  return true;
}

// The machine's current state is started by name only after the whole description has been read;
// without a current state nothing is started.
void Unit::load(const pugi::xml_node& root) {
  NodeExt::load(root);
  if (FiniteState::State* s = current_state()) start(s->get_name());
}

bool Unit::setProperty(int id, const std::string& value) {
  if (setUnitProperty(id, value)) return true;
  return NodeExt::setProperty(id, value);
}

// Names that map to an id above kBase are tried by id first; if that is refused, or the id is not
// above kBase, NodeExt gets the value by name.
bool Unit::setProperty(const std::string& name, const std::string& value) {
  int id = xmlLoader::strToPropertyType(name);
  if (id > unit_property::kBase && setProperty(id, value)) return true;
  return NodeExt::setProperty(name, value);
}

// Returns true when the id was handled here; false lets setProperty pass the value on to NodeExt.
bool Unit::setUnitProperty(int id, const std::string& value) {
  using namespace unit_property;
  switch (id) {
    case kRadius: radius_ = strToFloat(value); return true;
    case kHealth:
      // All three start equal: currentHealth_ falls with damage, health_ is the maximum the bar
      // divides by, and defaultHealth_ stays as the base that setRate multiplies.
      currentHealth_ = defaultHealth_ = health_ = strToFloat(value);
      updateHealthBar();
      return true;
    case kVelocity: {
      // The default velocity must be set too, because update() recomputes the current one from it
      // and would otherwise overwrite this value.
      float v = strToFloat(value);
      mover_.setVelocity(v);
      mover_.setDefaultVelocity(v);
      return true;
    }
    case kUnitType: type_ = strToUnitType(value); return true;
    case kEffectOnShoot: effectOnShoot_ = value; return true;
    case kMaxLevel: maxLevel_ = static_cast<unsigned>(strToInt(value)); return true;
    case kDamageBySector: damageBySector_ = strToBool(value); return true;
    case kSectorAngle: sectorAngle_ = strToFloat(value); return true;
    case kMaxTargets: maxTargets_ = strToInt(value); return true;
    case kUnitLayer: unitLayer_ = value.empty() ? UnitLayer::any : strToUnitLayer(value); return true;
    case kSoundOnMove: soundMove_ = xmlLoader::macros::parse(value); return true;
    case kLifeCost: lifeCost_ = strToInt(value); return true;
    // Layers from a comma-separated list are appended, so setting the property again extends the
    // list rather than replacing it.
    case kAllowTargets: {
      std::vector<std::string> parts;
      split(parts, value, ',');
      for (auto& p : parts) allowTargets_.push_back(strToUnitLayer(p));
      return true;
    }
    case kAdditionalZOrder: additionalZOrder_ = strToInt(value); return true;
    case kExp: exp_ = strToFloat(value); return true;
    case kBullet: bullet_ = value; return true;
    // Entries are separated by '|' and hold angle, start angle and offset, separated by commas; an
    // entry with fewer than three parts is skipped. One that starts with 45 and 30 is stored under
    // key 45 with start angle 30, and a later entry for 45 replaces it. Whole-number keys let
    // on_shoot find them by exact comparison.
    case kBulletParams: {
      std::vector<std::string> entries;
      split(entries, value, '|');
      for (auto& e : entries) {
        std::vector<std::string> parts;
        split(parts, e, ',');
        if (parts.size() < 3) continue;
        BulletParams bp;
        bp.angle = static_cast<float>(strToInt(parts[0]));
        bp.startAngle = static_cast<float>(strToInt(parts[1]));
        bp.offset = strToPoint(parts[2]);
        bulletParams_[bp.angle] = bp;
      }
      return true;
    }
    case kVelocityRate: effect_.offVelocityRate = strToFloat(value); return true;
    case kVelocityTime: effect_.offVelocityTime = strToFloat(value); return true;
    case kDamage: effect_.damage = strToFloat(value); return true;
    case kAllowMenu: params_.set("showmenu", value); return true;
    case kTurnOnAttack: turnOnAttack_ = strToBool(value); return true;
    case kBodyType: bodyType_ = strToBodyType(value); return true;
    default: return false;
  }
}

bool Unit::loadXmlEntity(const std::string& tag, const pugi::xml_node& element) {
  if (tag == "machine_unit") {
    loadMachine(element);
    return true;
  }
  if (tag == "effects") {
    effect_.load(element);
    return true;
  }
  if (tag == "mover") {
    mover_.load(element);
    return true;
  }
  // Missing attributes leave the electro and fire scales at 1 and the freezing scale at 0.5.
  if (tag == "extraproperties") {
    extra_.electroPosition = strToPoint(element.attribute("electro_pos").as_string());
    extra_.electroSize = element.attribute("electro_size").as_string();
    extra_.electroScale = element.attribute("electro_scale").as_float(1);
    extra_.firePosition = strToPoint(element.attribute("fire_pos").as_string());
    extra_.fireScale = element.attribute("fire_scale").as_float(1);
    extra_.freezingPosition = strToPoint(element.attribute("freezing_pos").as_string());
    extra_.freezingScale = element.attribute("freezing_scale").as_float(0.5f);
    return true;
  }
  if (tag == "skills") {
    loadXmlSkills(element);
    return true;
  }
  return NodeExt::loadXmlEntity(tag, element);
}

void Unit::loadXmlSkills(const pugi::xml_node& node) {
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    // Comments and text between the tags are nodes as well and must not reach createPassiveSkill.
    // A tag for which it returns null adds no skill.
    if (c.type() != pugi::node_element) continue;
    if (IntrusivePtr<UnitSkill> s = createPassiveSkill(c, this)) skills_.push_back(s);
  }
}

// For "push_event:name" the part after the colon is turned into an event id once, here, and the
// callback only pushes that id. The callback keeps a plain pointer to the unit, so it must not be
// called after the unit is gone.
MenuCallback Unit::get_callback_by_description(const std::string& description) {
  static const std::string kPush = "push_event:";
  if (description.compare(0, kPush.size(), kPush) == 0) {
    int id = event(description.substr(kPush.size())).get_name();
    return [this, id](engine::Ref*) { push_event(id); };
  }
  return NodeExt::get_callback_by_description(description);
}

// targets_ holds counted references, so two units aiming at each other keep each other alive until
// this is called. Afterwards indicator_ is null, which is why the health methods test it.
void Unit::clear() {
  targets_.clear();
  currentDamager_ = nullptr;
  skills_.clear();
  if (indicator_) indicator_->removeFromParent();
  indicator_ = nullptr;
  target_ = nullptr;
  start(state_sleep);
}

// ---- frame ---------------------------------------------------------------------------

void Unit::update(float dt) {
  // A dead unit no longer updates its skills, but the machine below still runs so that the death
  // state can come to its end.
  if (currentStateId() != state_death && !skills_.empty()) {
    bool anyExecuting = false;
    for (auto& s : skills_)
      if (s->execution()) anyExecuting = true;
    // The list may change while skills run (a skill removed by an event): walk a copy.
    std::vector<IntrusivePtr<UnitSkill>> skills = skills_;
    for (auto& s : skills) {
      // While a skill is executing, the idle ones wait. The flag was taken before the updates, so
      // a skill that begins executing in this loop holds back the others and the machine from the
      // next frame on.
      if (anyExecuting && !s->execution()) continue;
      // An empty name means the skill runs in any state; otherwise it is updated only while the
      // machine is in the named state.
      std::string only = s->getOnlyState();
      if (only.empty() || only == currentStateName()) s->update(dt, this);
    }
    // An executing skill freezes the rest of the unit: state machine, effect timers, velocity and
    // timed damage all stand still for this frame.
    if (anyExecuting) return;
  }
  int st = currentStateId();
  if (turnOnAttack_ && st != state_move && st != state_death && st != state_enter) turn();
  updateMachine(dt);
  effect_.update(dt);
  // Computed from the default velocity each time, so a slowdown does not build up from frame to
  // frame and ends once the rate is back at 1. With a default of 80 and a rate of 0.5 the unit
  // moves at 40.
  mover_.setVelocity(effect_.computeMoveVelocityRate() * mover_.getDefaultVelocity());
  applyTimedDamage(dt);
}

// Aims at the first target by a unit-length direction: an offset of (3, 4) has length 5 and
// becomes (0.6, 0.8). A target at the same spot gives no direction and is left out before the
// division. Going through on_mover runs the rotate event, and also sets the node to the mover's
// position.
void Unit::turn() {
  if (targets_.empty() || !targets_.front()) return;
  Point d = targets_.front()->getPosition() - getPosition();
  float l = std::sqrt(d.x * d.x + d.y * d.y);
  if (l <= 0) return;
  d = d * (1.f / l);
  mover_.setDirection(d);
  on_mover(mover_.getPosition(), d);
}

// ---- targets -------------------------------------------------------------------------

void Unit::capture_targets(const std::vector<IntrusivePtr<Unit>>& targets) {
  targets_ = targets;
  // The first unit of the list becomes the single target; an empty list clears it with null.
  capture_target(targets_.empty() ? nullptr : targets_.front().ptr());
}

bool Unit::checkTargetByRadius(const Unit*) const { return true; }

// ---- damage --------------------------------------------------------------------------

void Unit::applyDamage(Unit* attacker, float multiplier) {
  if (!attacker) return;
  // The calls below reach the board, the skills and the observers, which may drop their references
  // to this unit; this one keeps it alive until the method returns.
  IntrusivePtr<Unit> hold(this);
  currentDamager_ = attacker;
  effect_.applyEffects(attacker->getEffect());
  float base = effect_.computeDamage(attacker->getEffect());
  // Shield and rage meet here: a base of 10 with multiplier 1, a taken rate of 0.5 and a dealt
  // rate of 3 costs 15 health. A result below zero adds health and is still reported, since only
  // zero is left out below.
  float final = base * multiplier * damageTakenRate_ * attacker->getDamageDealtRate();
  currentHealth_ -= final;
  updateHealthBar();
  GameBoard* board = GameBoard::current();
  if (final != 0) {
    on_damage(final);
    if (board) board->onDamage(attacker, this, final);
  }
  // A skill may remove itself through removeSkill while it reacts, which would invalidate an
  // iterator over skills_; the copy also keeps it alive for the call.
  std::vector<IntrusivePtr<UnitSkill>> skills = skills_;
  for (auto& s : skills) s->onDamage(final);
  if (currentHealth_ <= 0 && board) board->onKill(attacker, this);
}

// With sector damage the board picks who is hit, so target is ignored and may be null. Otherwise
// the single target takes the damage first, and then the board shows the visuals of the hit.
void Unit::applyDamageToTarget(Unit* target) {
  GameBoard* board = GameBoard::current();
  if (damageBySector_) {
    if (board) board->applyDamageBySector(this);
    return;
  }
  if (!target) return;
  target->applyDamage(this, 1.0f);
  if (board) board->createEffect(this, target, effectOnShoot_);
}

// Damage over time has no attacker: it is scaled by the shield's rate, but not by anyone's rage,
// and does not go through applyDamage, so skills and board get no call from here.
void Unit::applyTimedDamage(float dt) {
  float d = effect_.computeExtendedDamage(dt) * damageTakenRate_;
  if (d == 0) return;
  currentHealth_ -= d;
  updateHealthBar();
  on_damage(d);
}

// Fires once at the given target with another effect by swapping targets_ and effect_, which
// on_shoot and applyDamage read from the unit, and puts both back afterwards. Whatever runs inside
// on_shoot sees the swapped values, and changes it makes to them are lost.
void Unit::forceShoot(Unit* target, const mlEffect& effect) {
  std::vector<IntrusivePtr<Unit>> savedTargets = targets_;
  mlEffect savedEffect = effect_;
  targets_.assign(1, IntrusivePtr<Unit>(target));
  effect_.copyFrom(effect);
  on_shoot(0);
  targets_ = savedTargets;
  effect_.copyFrom(savedEffect);
}

// ---- skills --------------------------------------------------------------------------

void Unit::removeSkill(UnitSkill* skill) {
  // Found by address; a skill not in the list is ignored. Erasing drops the list's reference, so
  // the skill may be destroyed here unless the caller holds one, as the copy in update() does.
  auto it = std::find_if(skills_.begin(), skills_.end(), [skill](auto& s) { return s.ptr() == skill; });
  if (it != skills_.end()) skills_.erase(it);
}

void Unit::skillActivated(UnitSkill* skill) {
  // Only counter skills change the rates; other kinds are ignored. For "shield" the value
  // multiplies damage taken, for "rage" damage dealt, so 0.5 halves and 2 doubles it. The rate is
  // set before the event runs.
  auto* counter = dynamic_cast<UnitSkillCounter*>(skill);
  if (!counter) return;
  if (counter->getType() == "shield") {
    damageTakenRate_ = counter->getValue();
    runEvent("skill_activated_shield");
  } else if (counter->getType() == "rage") {
    damageDealtRate_ = counter->getValue();
    runEvent("skill_activated_rage");
  }
}

// Puts the rate back to 1 rather than to the value it had before activation.
void Unit::skillDeactivated(UnitSkill* skill) {
  auto* counter = dynamic_cast<UnitSkillCounter*>(skill);
  if (!counter) return;
  if (counter->getType() == "shield") {
    damageTakenRate_ = 1.0f;
    runEvent("skill_deactivated_shield");
  } else if (counter->getType() == "rage") {
    damageDealtRate_ = 1.0f;
    runEvent("skill_deactivated_rage");
  }
}

// ---- movement ------------------------------------------------------------------------

void Unit::moveByRoute(const std::vector<Point>& route) {
  std::vector<Point> r = route;
  Point here = getPosition();
  // Points farther away than this are never chosen. If none is nearer, or the route is empty,
  // nearest stays at r.size() and no point is removed.
  float best = 99999;
  std::size_t nearest = r.size();
  for (std::size_t i = 0; i < r.size(); ++i) {
    Point d = r[i] - here;
    float dist = std::sqrt(d.x * d.x + d.y * d.y);
    if (dist < best) {
      best = dist;
      nearest = i;
    }
  }
  // Joins the route at the nearest point, dropping it and those before it so the unit does not
  // walk back. At (9, 0) on the route (0, 0), (10, 0), (20, 0) the nearest is the second, which
  // leaves (9, 0), (20, 0). Of equally near points the first is taken.
  if (nearest < r.size()) r.erase(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(nearest) + 1);
  r.insert(r.begin(), here);
  mover_.setRoute(r);
}

void Unit::on_mover(const Point& position, const Point&) {
  int angle = static_cast<int>(mover_.getCurrentAngle());
  setPosition(position);
  // The rotate event runs only when the whole-number angle changes, for example "on_rotate45", not
  // on every step. A creep with zero velocity keeps its picture, while other types may turn on the
  // spot.
  if (angle != lastAngle_ && (type_ != UnitType::creep || mover_.getVelocity() > 0)) {
    lastAngle_ = angle;
    runEvent("on_rotate" + std::to_string(angle));
  }
  updateZOrder();
}

void Unit::updateZOrder() {
  // Ground units lower on the screen are drawn in front: y = 300 with an additional 5 gives -295,
  // y = 100 gives -95. Sky units ignore y and start from 9000.
  float base = unitLayer_ == UnitLayer::sky ? 9000.f : -getPosition().y;
  // Routes come from level files and can put a unit anywhere a float reaches; the z-order
  // stops at the int limits (not-a-number gives the additional z-order alone).
  const float z = base + static_cast<float>(additionalZOrder_);
  // Not-a-number must be tested first because it fails both comparisons. The upper limit is
  // written as 2 to the power 31, since INT_MAX itself has no exact float value, and casting a
  // float outside the int range is undefined.
  setLocalZOrder(std::isnan(z) ? additionalZOrder_
                 : z >= 2147483648.f ? INT_MAX
                 : z < -2147483648.f ? INT_MIN
                                     : static_cast<int>(z));
}

void Unit::on_movefinish() {
  stop();
  // Stays set until on_move starts the unit, while alive, on a route again.
  moveFinished_ = true;
}

// ---- machine hooks -------------------------------------------------------------------

void Unit::on_shoot(unsigned index) {
  std::string i = std::to_string(index);
  std::string angle = std::to_string(lastAngle_);
  runEvent("on_shoot");
  runEvent("on_shoot" + i);
  runEvent("on_shoot" + i + "_byangle" + angle);
  runEvent("on_shoot_byangle" + angle);
  // Damage can lead to targets being changed or cleared, so the loops walk a copy that also keeps
  // the targets alive.
  std::vector<IntrusivePtr<Unit>> targets = targets_;
  if (bullet_.empty()) {
    for (auto& t : targets) applyDamageToTarget(t);
    return;
  }
  GameBoard* board = GameBoard::current();
  if (!board) return;
  for (auto& t : targets) {
    if (!t) continue;
    float key = static_cast<float>(mover_.getCurrentAngle());
    // An angle without an entry gets a default one inserted by operator[], so the bullet still
    // flies, with the start angle and offset BulletParams begins with.
    BulletParams& bp = bulletParams_[key];
    IntrusivePtr<Unit> b = Bullet::create(bullet_, this, t, bp.startAngle, getPosition() + bp.offset);
    if (!b) continue;
    b->setType(UnitType::tower);
    board->addUnit(b);
  }
}

void Unit::on_sleep(float) { runEvent("on_sleep"); }
void Unit::on_cocking(float) { runEvent("on_cocking"); }
void Unit::on_relaxation(float) { runEvent("on_relaxation"); }
void Unit::on_readyfire(float) { runEvent("on_readyfire"); }
void Unit::on_charging(float) { runEvent("on_charging"); }
void Unit::on_enter() { runEvent("on_enter"); }

void Unit::on_waittarget(float) {
  runEvent("on_waittarget");
  char name[64];
  // Two decimals are part of the event name: an angle of 37.5 runs "on_waittarget_37.50".
  std::snprintf(name, sizeof name, "on_waittarget_%.2f", mover_.getRandomAngle());
  runEvent(name);
  move();
}

void Unit::on_move() {
  if (mover_.getRoute().empty()) {
    stop();
    return;
  }
  if (currentHealth_ > 0) runEvent("on_move");
  // No real angle is -1, so the next on_mover sees a change and runs the rotate event, restoring
  // the right direction after "on_move" has changed the picture.
  lastAngle_ = -1;
  if (currentHealth_ > 0) {
    moveFinished_ = false;
    // The sound loops, so its id is kept for stopLoopedSounds; the test for -1 prevents a second
    // loop from starting over the first.
    if (!soundMove_.empty() && moveSound_ == -1) moveSound_ = AudioEngine::shared().playEffect(soundMove_, true, 0);
  }
}

void Unit::on_stop() {
  if (currentHealth_ > 0) runEvent("on_stop");
  stopLoopedSounds();
  lastAngle_ = -1;
}

// Health is forced to zero whatever led to the death. The bar and the observers are updated
// directly, and the looped sound is ended here because on_stop need not run before a death.
void Unit::on_die() {
  push_event(event_notarget);
  runEvent("on_die");
  currentHealth_ = 0;
  if (indicator_) {
    indicator_->setProgress(0);
    indicator_->setVisible(false);
  }
  healthObservers_.notify(0.f, defaultHealth_ * rate_);
  stopLoopedSounds();
}

void Unit::on_die_finish() {
  runEvent("on_die_finish");
  // The board may release the unit in this call, so nothing may use the unit after it.
  if (GameBoard* board = GameBoard::current()) board->death(this);
}

void Unit::move_update(float dt) { mover_.update(dt); }
void Unit::stop_update(float) {}

// ---- health --------------------------------------------------------------------------

void Unit::setCurrentHealth(float h) {
  currentHealth_ = h;
  updateHealthBar();
}

// Always multiplies defaultHealth_, so repeated calls do not compound: a default of 100 and a rate
// of 1.5 give 150 as both maximum and current health. Any damage taken so far is wiped out.
void Unit::setRate(float r) {
  rate_ = r;
  currentHealth_ = defaultHealth_ * r;
  setHealth(defaultHealth_ * r);
  updateHealthBar();
  if (indicator_) indicator_->displayHP(currentHealth_);
}

void Unit::updateHealthBar() {
  // A maximum of zero is replaced by 1 so that the division below is defined.
  float maximum = health_ == 0 ? 1.f : health_;
  float full = defaultHealth_ * rate_;
  if (indicator_) {
    indicator_->setProgress(currentHealth_ / maximum);
    // The bar shows only on a living, damaged unit: it is hidden at 150 of 150, half full at 75
    // and hidden again at zero.
    indicator_->setVisible(currentHealth_ > 0 && currentHealth_ < full);
  }
  healthObservers_.notify(currentHealth_, full);
}

void Unit::stopLoopedSounds() {
  if (moveSound_ != -1) {
    AudioEngine::shared().stopEffect(moveSound_);
    moveSound_ = -1;
  }
}

// ---- UnitWithFadeEffects -------------------------------------------------------------

IntrusivePtr<UnitWithFadeEffects> UnitWithFadeEffects::create(const std::string& directory, const std::string& file) {
  auto p = make_intrusive<UnitWithFadeEffects>();
  if (!p->init(directory, file)) return nullptr;
  return p;
}

bool UnitWithFadeEffects::init(const std::string& directory, const std::string& file, Unit* previous) {
  if (!Unit::init(directory, file, previous)) return false;
  // Lets the tint set in update() reach the child sprites as well as the unit's own node.
  setCascadeColorEnabled(true);
  return true;
}

bool UnitWithFadeEffects::setUnitProperty(int id, const std::string& value) {
  auto color = [&value](const char* fallback) { return strToColorRGB(value.empty() ? std::string(fallback) : value); };
  switch (id) {
    case unit_property::kColorFire: fireColor_ = color("FF0000"); return true;
    case unit_property::kColorIce: iceColor_ = color("00FFFF"); return true;
    case unit_property::kColorElectro: electroColor_ = color("FFFF00"); return true;
    default: return Unit::setUnitProperty(id, value);
  }
}

void UnitWithFadeEffects::update(float dt) {
  Unit::update(dt);
  const mlEffect& e = effect_;
  bool anyTime = e.fireTimeLeft > 0 || e.iceTimeLeft > 0 || e.electroTimeLeft > 0;
  // An element is shown only with an amount above zero and a resistance of exactly 1; any other
  // resistance hides its tint. The timers are tested together, so one running timer is enough.
  showFire_ = e.fireAmount > 0 && e.fireResist == 1;
  showIce_ = e.iceAmount > 0 && e.iceResist == 1;
  showElectro_ = e.electroAmount > 0 && e.electroResist == 1;
  ColorRGB white(255, 255, 255);
  if (!anyTime || !(showFire_ || showIce_ || showElectro_)) {
    setColor(white);
    return;
  }
  bool active[3] = {showFire_, showIce_, showElectro_};
  float* phases[3] = {&firePhase_, &icePhase_, &electroPhase_};
  const ColorRGB* colors[3] = {&fireColor_, &iceColor_, &electroColor_};
  // Moves turn_ on to an active element if its own has faded; at least one is active here, so the
  // search ends on it. The three arrays above share one order, which turn_ indexes.
  for (int n = 0; n < 3 && !active[turn_]; ++n) turn_ = (turn_ + 1) % 3;
  float& phase = *phases[turn_];
  phase += dt;
  bool wrapped = false;
  while (phase >= 1) {
    phase -= 1;
    wrapped = true;
  }
  // A triangle wave: phases 0, 0.25, 0.5 and 0.75 give weights 0, 0.5, 1 and 0.5. The pulse starts
  // and ends at white, so the change to another element's colour makes no visible jump.
  float p = 2 * phase;
  float w = p <= 1 ? p : 2 - p;
  const ColorRGB& c = *colors[turn_];
  auto mix = [w](uint8_t from, uint8_t to) {
    float v = static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * w;
    return static_cast<uint8_t>(std::clamp(v, 0.f, 255.f));
  };
  setColor(ColorRGB(mix(255, c.r), mix(255, c.g), mix(255, c.b)));
  if (wrapped) {
    // one pulse done: the next active element takes its turn
    for (int n = 1; n <= 3; ++n) {
      // The search starts after the current element and comes back to it at n = 3, so a lone
      // active element simply pulses again.
      int next = (turn_ + n) % 3;
      if (active[next]) {
        turn_ = next;
        break;
      }
    }
  }
}

// ---- mlUnitInfo ----------------------------------------------------------------------

mlUnitInfo& mlUnitInfo::shared() {
  static mlUnitInfo info;
  return info;
}

// The file is read on the first request only. fetch() stores an entry even when the document has
// no root, so the second find succeeds.
const mlUnitInfo::Info& mlUnitInfo::info(const std::string& name) {
  auto it = units_.find(name);
  if (it == units_.end()) {
    fetch(name);
    it = units_.find(name);
  }
  return it->second;
}

bool mlUnitInfo::isUnitExist(const std::string& name) {
  if (units_.count(name)) return true;
  if (!engine::FileUtils::getInstance()->isFileExist("ini/units/" + name + ".xml")) return false;
  fetch(name);
  return true;
}

void mlUnitInfo::fetch(const std::string& name) {
  pugi::xml_document doc;
  xmlLoader::loadDocument(doc, "ini/units/" + name + ".xml");
  pugi::xml_node root = doc.first_child();
  Info info;
  if (root) {
    int guard = 0;
    while (pugi::xml_attribute t = root.attribute("template")) {
      if (++guard > 32) break;  // a template chain that loops
      pugi::xml_document templ;
      xmlLoader::loadDocument(templ, t.value());
      root.remove_attribute("template");
      // The unit's own attributes win over the template's. The old "template" attribute is removed
      // first, so the template's own one is copied in and the loop follows the chain upwards.
      for (pugi::xml_attribute a = templ.first_child().first_attribute(); a; a = a.next_attribute())
        if (!root.attribute(a.name())) root.append_attribute(a.name()) = a.value();
    }
    pugi::xml_attribute layer = root.attribute("unitlayer");
    // A missing attribute means earth, while one that is present but empty means any layer.
    info.layer = layer ? (std::string(layer.value()).empty() ? UnitLayer::any : strToUnitLayer(layer.value()))
                       : UnitLayer::earth;
    info.type = strToUnitType(root.attribute("unittype").as_string());
    info.radius = root.attribute("radius").as_float(0);
    info.velocity = root.attribute("velocity").as_float(0);
    info.health = root.attribute("health").as_float(0);
    // Missing nodes are harmless in pugixml: child() of an empty node is empty too, and as_float
    // then returns the 0 given here.
    pugi::xml_node positive = root.child("effects").child("positive");
    info.damage = positive.attribute("damage").as_float(0);
    info.armor = positive.attribute("armor").as_float(0);
  }
  units_.emplace(name, info);
}
