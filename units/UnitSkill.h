/*
 * Declares the behaviours that a unit drives through a common base: update() receives the time
 * step and a unit, onDamage() reports harm, and execution() tells whether the skill is busy. Each
 * concrete class is built by a static create() from an XML node and an owner, and has an init() of
 * its own. The counter and rate skills leave execution() at false and publish values through
 * getters instead. The sniper moves through numbered phases while holding a target, and the active
 * skill is started from outside with a point.
 */
#pragma once
// Small behaviour objects a unit file attaches to a unit: healing neighbours, periodic
// events, shields and rage, sniper shots, hero stat bonuses and hero command skills.
#include <set>
#include <string>

#include <pugixml.hpp>

#include "app/GameTypes.h"
#include "engine/Action.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "framework/EventBase.h"
#include "framework/IntrusivePtr.h"
#include "units/mlEffect.h"

class Unit;

class UnitSkill : public engine::Ref {
 public:
  ~UnitSkill() override = default;
  virtual void update(float dt, Unit* unit) = 0;
  // Does nothing by default, so a skill that ignores damage need not override it; UnitSkillCounter
  // does.
  virtual void onDamage(float) {}
  virtual bool execution() const { return false; }
  virtual std::string getOnlyState() const { return onlyState_; }
  virtual std::string getNeedUnitSkill() const { return neededSkill_; }
  virtual int getNeedUnitSkillLevel() const { return neededSkillLevel_; }
  Unit* getOwner() const { return owner_; }

 protected:
  // Not virtual: each derived init() hides this one, so a call must be made on the concrete type
  // to reach the derived version.
  bool init(const pugi::xml_node& node, Unit* owner);

  // A plain pointer that holds no reference, so it does not keep the unit alive.
  Unit* owner_ = nullptr;
  std::string onlyState_;
  std::string neededSkill_;
  int neededSkillLevel_ = 0;
};

class UnitSkillMedic : public UnitSkill {
 public:
  static IntrusivePtr<UnitSkillMedic> create(const pugi::xml_node& node, Unit* owner);
  bool init(const pugi::xml_node& node, Unit* owner);
  void update(float dt, Unit* unit) override;
  bool execution() const override { return executing_; }

 private:
  void heal();
  float radius_ = 0, frequence_ = 0, health_ = 0, duration_ = 0;
  std::string effectDescription_;
  int maxTargets_ = 0;
  std::set<std::string> units_;
  float timer_ = 0, executionTime_ = 0;
  bool executing_ = false;
};

class UnitSkillRunTasksByTime : public UnitSkill {
 public:
  static IntrusivePtr<UnitSkillRunTasksByTime> create(const pugi::xml_node& node, Unit* owner);
  bool init(const pugi::xml_node& node, Unit* owner);
  void update(float dt, Unit* unit) override;
  // Unlike the medic, this skill has no stored flag to return, so the answer is worked out in the
  // method body.
  bool execution() const override;

 private:
  float frequence_ = 0;
  bool stopUnit_ = false;
  float stopDuration_ = 0;
  bool waitExecution_ = true;
  int count_ = -1;
  // Separate from the inherited onlyState_: getOnlyState() returns that single string and not this
  // set.
  std::set<std::string> onlyStates_;
  EventsList events_, eventsOnStop_;
  float timer_ = 0, executionTime_ = 0;
  bool stoppedBySkill_ = false;
};

class UnitSkillCounter : public UnitSkill {
 public:
  // The starting value is kept beside the remaining one, so counting down does not lose it. The
  // present flag tells an unused counter from one whose values are 0.
  struct Counter {
    bool present = false;
    float initial = 0;
    float remaining = 0;
  };
  static IntrusivePtr<UnitSkillCounter> create(const pugi::xml_node& node, Unit* owner);
  bool init(const pugi::xml_node& node, Unit* owner);
  void update(float dt, Unit* unit) override;
  void onDamage(float amount) override;
  // Returns the value whether or not the skill is active; a caller that wants it only while active
  // must also ask isActive().
  virtual float getValue() const { return value_; }
  virtual std::string getType() const { return type_; }
  bool isActive() const { return active_; }

 private:
  void fire(Counter& c);
  std::string type_;
  float value_ = 0;
  bool active_ = false;
  Counter hits_, seconds_, hitsActive_, secondsActive_;
};

class UnitSkillRateParameter : public UnitSkill {
 public:
  static IntrusivePtr<UnitSkillRateParameter> create(const pugi::xml_node& node, Unit* owner);
  bool init(const pugi::xml_node& node, Unit* owner);
  // Empty because the skill only holds a name and a rate to be read. The override must stay, since
  // update() is pure virtual and the class could not be created without it.
  void update(float, Unit*) override {}
  virtual float getRate() const { return rate_; }
  virtual std::string getParameter() const { return parameter_; }

 private:
  float rate_ = 0;
  std::string parameter_;
};

class UnitSniper : public UnitSkill {
 public:
  static IntrusivePtr<UnitSniper> create(const pugi::xml_node& node, Unit* owner);
  ~UnitSniper() override;
  bool init(const pugi::xml_node& node, Unit* owner);
  void update(float dt, Unit* unit) override;
  // Needs both a non-zero phase and a held target: phase 1 with an empty target_ still counts as
  // idle.
  bool execution() const override { return phase_ != 0 && target_; }
  int getPhase() const { return phase_; }
  // Not defined inline because target_ is stored as a Ref, and casting it down to Unit needs the
  // full class, which is only forward declared here.
  Unit* getTarget() const;

 private:
  void captureTarget();
  void dropMarker();
  float delay_ = 0, prepare_ = 0, colling_ = 0, radius_ = 0;
  IntrusivePtr<engine::Node> aim_;
  IntrusivePtr<engine::Action> aimAction_;
  mlEffect effect_;
  int phase_ = 0;
  float timer_ = 0;
  IntrusivePtr<engine::Ref> target_;  // a Unit; held so it cannot vanish before the shot
};

class UnitActiveSkill : public UnitSkill {
 public:
  static IntrusivePtr<UnitActiveSkill> create(const pugi::xml_node& node, Unit* owner);
  bool init(const pugi::xml_node& node, Unit* owner);
  void update(float dt, Unit* unit) override;
  bool execution() const override { return executing_; }
  virtual bool startExecution(const Point& point);
  virtual std::string getName() const { return skillName_; }
  const std::string& getUnitName() const { return unitName_; }
  int getCount() const { return count_; }
  bool isMelee() const { return melee_; }

 private:
  void execute(Unit* unit);
  std::string skillName_, unitName_;
  bool melee_ = false, stopUnit_ = true;
  float stopDuration_ = 0;
  bool waitExecution_ = true;
  int count_ = -1;
  std::set<std::string> onlyStates_;
  EventsList events_, eventsOnStop_;
  Point position_;
  float timer_ = 0, executionTime_ = 0;
  bool executing_ = false;
};

// Reads one passive skill element; null for an unknown tag.
IntrusivePtr<UnitSkill> createPassiveSkill(const pugi::xml_node& node, Unit* owner);
