/*
 * Declares the battle-unit base class with its health bar, a creep variant that tints itself, and
 * a per-name cache of unit summaries. A Unit is a scene node, an XML-configured object and a state
 * machine at once: loading fills its fields through the property methods, update drives it each
 * frame, and the machine reports state changes through the on_* hooks. Targets come from outside
 * through capture_targets, and mover_ carries the route. Subclasses such as UnitDesant change
 * behaviour by overriding these hooks while sharing the protected fields.
 */
#pragma once
// A battle unit: towers, creeps, heroes, landing parties, bombs, bullets and bonus items.
// Everything that tells one unit from another comes from its unit file under "ini/units/".
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/ObServer.h"
#include "app/ValueConvert.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/Label.h"
#include "framework/IntrusivePtr.h"
#include "framework/NodeExt.h"
#include "units/MachineUnit.h"
#include "units/Mover.h"
#include "units/mlEffect.h"

// Enough for storing pointers to skills here; code that takes or releases them needs the full
// type.
class UnitSkill;

// Not const, so a write in one place is seen by every reader of the variable.
extern float IndicatorWidth;

// The small health bar above a unit.
class IndicatorNode : public engine::Node {
 public:
  static IntrusivePtr<IndicatorNode> create();
  bool init() override;
  void setProgress(float p);
  void displayHP(float maximum);
  float getProgress() const { return progress_; }

 private:
  IntrusivePtr<engine::Sprite> background_;
  IntrusivePtr<engine::Sprite> foreground_;
  IntrusivePtr<engine::Label> label_;
  float maximum_ = 0;
  float progress_ = 1;
  float unitScaleX_ = 1;  // one design unit of bar width in picture scale
};

// An override either extends the Unit version by calling it or replaces it outright.
// UnitUnstoppable does both: its on_move and on_movefinish call the base, while its move_update is
// deliberately empty.
class Unit : public engine::Node, public NodeExt, public MachineUnit {
 public:
  // The scales start at 0, not 1, so a unit whose values were never filled in through extra()
  // reports a scale of zero.
  struct Extra {
    Point electroPosition;
    std::string electroSize;
    float electroScale = 0;
    Point firePosition;
    float fireScale = 0;
    Point freezingPosition;
    float freezingScale = 0;
    const Point& getPositionElectro() const { return electroPosition; }
    const std::string& getSizeElectro() const { return electroSize; }
    float getScaleElectro() const { return electroScale; }
    const Point& getPositionFire() const { return firePosition; }
    float getScaleFire() const { return fireScale; }
    const Point& getPositionFreezing() const { return freezingPosition; }
    float getScaleFreezing() const { return freezingScale; }
  };
  struct BulletParams {
    float angle = 0;
    float startAngle = 0;
    Point offset;
  };
  using HealthObserver = ObServer<Unit, std::function<void(float current, float maximum)>>;

  static IntrusivePtr<Unit> create(const std::string& directory, const std::string& file, Unit* previous = nullptr);

  // Neither this nor the destructor is defined inline: destroying skills_ needs the complete
  // UnitSkill, which is only forward-declared here.
  Unit();
  ~Unit() override;

  bool init() override;
  virtual bool init(const std::string& directory, const std::string& file, Unit* previous = nullptr);
  using NodeExt::load;
  // Declaring load here hides the other overloads inherited from NodeExt; the using-declaration
  // above brings them back.
  void load(const pugi::xml_node& root) override;
  bool setProperty(int id, const std::string& value) override;
  bool setProperty(const std::string& name, const std::string& value) override;
  bool loadXmlEntity(const std::string& tag, const pugi::xml_node& element) override;
  MenuCallback get_callback_by_description(const std::string& description) override;

  // One frame: skills, facing, state machine, effect timers, timed damage.
  void update(float dt) override;
  virtual void clear();

  // Targets.
  virtual void capture_targets(const std::vector<IntrusivePtr<Unit>>& targets);
  // Copies the list with its references, so the caller can walk it while targets_ changes.
  // targets() hands out the live vector instead, and its iterators may not survive a change of
  // targets.
  void get_targets(std::vector<IntrusivePtr<Unit>>& out) const { out = targets_; }
  const std::vector<IntrusivePtr<Unit>>& targets() const { return targets_; }
  // Virtual because the centre of the test can differ: UnitDesant measures from its rally point,
  // not from where it stands.
  virtual bool checkTargetByRadius(const Unit* target) const;
  void turn();

  // Damage.
  virtual void applyDamage(Unit* attacker, float multiplier);
  void applyDamageToTarget(Unit* target);
  void applyTimedDamage(float dt);
  // An empty hook, so a subclass that does not care about hits need not override it.
  virtual void on_damage(float) {}
  // Takes the effect as an argument so that a skill can shoot with its own instead of effect_, as
  // UnitSniper does.
  void forceShoot(Unit* target, const mlEffect& effect);

  // Skills.
  const std::vector<IntrusivePtr<UnitSkill>>& getSkills() const { return skills_; }
  void removeSkill(UnitSkill* skill);
  // UnitSkillCounter calls this pair from inside its own switch, after its active flag has
  // changed, so an override that asks the skill sees the new state.
  virtual void skillActivated(UnitSkill* skill);
  virtual void skillDeactivated(UnitSkill* skill);

  // Movement.
  virtual void moveByRoute(const std::vector<Point>& route);
  virtual void on_mover(const Point& position, const Point& direction);
  virtual void on_movefinish();
  Mover& getMover() { return mover_; }
  const Mover& getMover() const { return mover_; }

  // Machine hooks.
  void on_shoot(unsigned index) override;
  void on_sleep(float) override;
  void on_cocking(float) override;
  void on_relaxation(float) override;
  void on_readyfire(float) override;
  void on_charging(float) override;
  void on_waittarget(float) override;
  void on_move() override;
  void on_stop() override;
  void on_die() override;
  void on_die_finish() override;
  void on_enter() override;
  // Route progress need not happen here: UnitUnstoppable leaves this hook empty and advances
  // mover_ from update, which does not depend on the machine's state.
  void move_update(float dt) override;
  void stop_update(float dt) override;

  // Health.
  void setCurrentHealth(float h);
  float getCurrentHealth() const { return currentHealth_; }
  HealthObserver& healthObserver() { return healthObservers_; }
  void setRate(float r);
  float getRate() const { return rate_; }
  float getDefaultHealth() const { return defaultHealth_; }
  float getHealth() const { return health_; }
  // Changes the maximum only. Lowering it from 100 to 60 while current health is 80 leaves 80 of
  // 60 until setCurrentHealth is called, and the bar is not refreshed here.
  void setHealth(float h) { health_ = h; }
  IndicatorNode* getHealthIndicator() const { return indicator_; }
  void stopLoopedSounds();

  // Accessors.
  mlEffect& getEffect() { return effect_; }
  const mlEffect& getEffect() const { return effect_; }
  Extra& extra() { return extra_; }
  const Extra& extra() const { return extra_; }
  Unit* getCurrentDamager() const { return currentDamager_; }
  void setCurrentDamager(Unit* u) { currentDamager_ = u; }
  std::string getEffectOnShoot() const { return effectOnShoot_; }
  std::string getSoundMove() const { return soundMove_; }
  const std::string& getBulletName() const { return bullet_; }
  // Hands out the live map. Indexing it with an absent key inserts an entry with zero angles, so
  // use find for a lookup that must not add one.
  std::map<float, BulletParams>& getBulletParams() { return bulletParams_; }
  unsigned getLevel() const { return level_; }
  void setLevel(unsigned l) { level_ = l; }
  unsigned getMaxLevel() const { return maxLevel_; }
  void setMaxLevel(unsigned l) { maxLevel_ = l; }
  unsigned getMaxLevelForLevel() const { return maxLevelForLevel_; }
  void setMaxLevelForLevel(unsigned l) { maxLevelForLevel_ = l; }
  unsigned getCost() const { return cost_; }
  void setCost(unsigned c) { cost_ = c; }
  float getRadius() const { return radius_; }
  void setRadius(float r) { radius_ = r; }
  BodyType getBodyType() const { return bodyType_; }
  void setBodyType(BodyType b) { bodyType_ = b; }
  bool getMoveFinished() const { return moveFinished_; }
  bool getDamageBySector() const { return damageBySector_; }
  void setDamageBySector(bool v) { damageBySector_ = v; }
  float getDamageBySectorAngle() const { return sectorAngle_; }
  void setDamageBySectorAngle(float a) { sectorAngle_ = a; }
  // The cast drops the fraction toward zero: 89.9 gives 89 and -0.5 gives 0.
  int getSectorDirection() const { return static_cast<int>(mover_.getCurrentAngle()); }
  UnitLayer getUnitLayer() const { return unitLayer_; }
  void setUnitLayer(UnitLayer l) { unitLayer_ = l; }
  const std::vector<UnitLayer>& getAllowTargets() const { return allowTargets_; }
  void setAllowTargets(const std::vector<UnitLayer>& l) { allowTargets_ = l; }
  int getMaxTargets() const { return maxTargets_; }
  UnitType getType() const { return type_; }
  void setType(UnitType t) { type_ = t; }
  int getLifeCost() const { return lifeCost_; }
  float getExp() const { return exp_; }
  int getAdditionalZOrder() const { return additionalZOrder_; }
  float getDamageTakenRate() const { return damageTakenRate_; }
  void setDamageTakenRate(float r) { damageTakenRate_ = r; }
  float getDamageDealtRate() const { return damageDealtRate_; }
  void setDamageDealtRate(float r) { damageDealtRate_ = r; }
  bool getTurnOnAttack() const { return turnOnAttack_; }
  int getLastAnnouncedAngle() const { return lastAngle_; }

  // Drawing order from the position and the layer.
  void updateZOrder();
  // True the first time only: the board counts a unit's fall once, whatever hits it after.
  bool markFallen() {
    // The old value must be read before the flag is set; the first call returns true and later
    // ones false.
    const bool first = !fallen_;
    fallen_ = true;
    return first;
  }

 protected:
  void updateHealthBar();
  void loadXmlSkills(const pugi::xml_node& node);
  // Receives the ids booked in unit_property. An override handles its own ids, returns true for
  // them and passes the rest to the base, or the common attributes would be lost.
  virtual bool setUnitProperty(int id, const std::string& value);

  HealthObserver healthObservers_;
  mlEffect effect_;
  Extra extra_;
  Mover mover_;
  int lastAngle_ = -1;
  bool turnOnAttack_ = true;
  // Strong references: a target that dies or leaves the board stays a valid object while it is
  // listed, so its health still has to be checked.
  std::vector<IntrusivePtr<Unit>> targets_;
  // Also a strong reference, although the accessors use plain pointers. The damager object lives
  // at least as long as it is named here.
  IntrusivePtr<Unit> currentDamager_;
  IntrusivePtr<IndicatorNode> indicator_;
  // Ownership runs one way: the unit holds its skills, and a skill points back with a plain
  // pointer. A skill kept alive elsewhere must not be updated after its unit is gone.
  std::vector<IntrusivePtr<UnitSkill>> skills_;
  // Starts above zero because targeting code treats zero or less as dead.
  float currentHealth_ = 1;
  int moveSound_ = -1;
  std::string bullet_;
  // The key is a float, so a lookup succeeds only on an exactly equal value; an angle reached by
  // arithmetic may miss its entry.
  std::map<float, BulletParams> bulletParams_;
  float rate_ = 1;
  std::string effectOnShoot_;
  unsigned level_ = 1;
  unsigned maxLevel_ = 1;
  // The largest 32-bit unsigned value, so no level exceeds the cap until one is set.
  unsigned maxLevelForLevel_ = 4294967295u;
  unsigned cost_ = 0;
  float radius_ = 0;
  BodyType bodyType_ = BodyType::equipment;
  float defaultHealth_ = 1;
  // The maximum that healing is clamped to; currentHealth_ holds what is left of it.
  float health_ = 1;
  bool moveFinished_ = false;
  bool damageBySector_ = false;
  float sectorAngle_ = 0;
  UnitLayer unitLayer_ = UnitLayer::earth;
  std::vector<UnitLayer> allowTargets_;
  int maxTargets_ = 1;
  UnitType type_ = UnitType::creep;
  std::string soundMove_;
  int lifeCost_ = 0;
  float exp_ = 0;
  int additionalZOrder_ = 0;
  float damageTakenRate_ = 1;
  float damageDealtRate_ = 1;
  bool fallen_ = false;
};

// Every creep: shows the elements it suffers as a pulsing tint.
class UnitWithFadeEffects : public Unit {
 public:
  static IntrusivePtr<UnitWithFadeEffects> create(const std::string& directory, const std::string& file);
  // This declaration hides the base overloads, and default arguments follow the static type, so
  // the null default is repeated to keep two-argument calls compiling.
  bool init(const std::string& directory, const std::string& file, Unit* previous = nullptr) override;
  void update(float dt) override;
 protected:
  bool setUnitProperty(int id, const std::string& value) override;

 private:
  // Each element has its own phase and its own flag below, so several can be active without
  // sharing a pulse position.
  float icePhase_ = 0, firePhase_ = 0, electroPhase_ = 0;
  bool showFire_ = false, showIce_ = false, showElectro_ = false;
  int turn_ = 0;  // which of several active elements pulses now
  ColorRGB fireColor_{0, 0, 0}, iceColor_{0, 0, 0}, electroColor_{0, 0, 0};
};

// Summary of a unit file, read once per name.
class mlUnitInfo {
 public:
  // The type defaults to other, whereas a Unit starts as a creep, so an unfilled summary does not
  // pass for a creep.
  struct Info {
    UnitLayer layer = UnitLayer::earth;
    UnitType type = UnitType::other;
    float radius = 0;
    float damage = 0;
    float health = 0;
    float armor = 0;
    float velocity = 0;
  };
  static mlUnitInfo& shared();
  const Info& info(const std::string& name);
  bool isUnitExist(const std::string& name);
  void fetch(const std::string& name);
  // Ends every reference into units_. Adding entries does not, since a std::map keeps its elements
  // in place.
  void clear() { units_.clear(); }

 private:
  std::map<std::string, Info> units_;
};
