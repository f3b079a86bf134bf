/*
 * Declares commands that are configured first and run afterwards. setParam fills the fields,
 * passing a name it does not know to the base class, and a field that is never set keeps the
 * default shown here. execute only reads the fields, so the same object can be run again.
 */
#pragma once
// Event commands that act on the battlefield: spawning units, area damage, shot visuals,
// destroying targets, changing tower fire rates, and hero test drives and moves.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/GameTypes.h"
#include "app/ValueConvert.h"
#include "engine/Action.h"
#include "engine/Layer.h"
#include "framework/EventBase.h"
#include "framework/IntrusivePtr.h"

class Unit;

// Spawns units around its owner. Creation is kept apart from execute so that the reverse-route
// command can work on the new units.
class EventCreateUnit : public EventBase {
 public:
  static IntrusivePtr<EventCreateUnit> create();
  void execute(NodeExt* owner) override;
  void setParam(const std::string& name, const std::string& value) override;
  // Settings cannot be read back; every name gives an empty string.
  std::string getParam(const std::string&) const override { return {}; }
  // The result can be shorter than units_, or empty, since names that create nothing are left out.
  std::vector<IntrusivePtr<Unit>> createUnits(NodeExt* owner);

 protected:
  std::vector<std::string> units_;
  float radius_ = 0;
  // Passed on for desant and unstoppable units only; creeps have no time limit.
  float lifetime_ = 30;
  UnitType unitType_ = UnitType::creep;
};

class EventCreateUnitReverseRoute : public EventCreateUnit {
 public:
  static IntrusivePtr<EventCreateUnitReverseRoute> create();
  void execute(NodeExt* owner) override;
  void setParam(const std::string& name, const std::string& value) override;

 private:
  // When true, the units start from the road's far end instead of from where they were created.
  bool runFullRoute_ = false;
};

class EventAreaDamage : public EventBase {
 public:
  static IntrusivePtr<EventAreaDamage> create();
  void execute(NodeExt* owner) override;
  void setParam(const std::string& name, const std::string& value) override;
  std::string getParam(const std::string&) const override { return {}; }

 private:
  float radius_ = 0;
  // Counts only if the owner deals its damage by sector; otherwise the whole radius is hit.
  float sector_ = 360;
  // The kind the owner poses as during the blow, which decides whom it may hurt.
  UnitType asType_ = UnitType::tower;
};

class EventCreateEffect : public EventBase {
 public:
  static IntrusivePtr<EventCreateEffect> create();
  void execute(NodeExt* owner) override;
  void setParam(const std::string& name, const std::string& value) override;
  std::string getParam(const std::string&) const override { return {}; }

 private:
  std::string description_;
};

class EventDestroyTarget : public EventBase {
 public:
  static IntrusivePtr<EventDestroyTarget> create();
  void execute(NodeExt* owner) override;
  void setParam(const std::string& name, const std::string& value) override;
  std::string getParam(const std::string&) const override { return {}; }

 private:
  // Unit names that may be destroyed; an empty set allows none.
  std::set<std::string> allow_;
  IntrusivePtr<engine::Action> action_;
  int gears_ = 0;
  // Upper limit of units per run, so the default of 0 destroys nothing.
  int count_ = 0;
  float radius_ = 0;
};

class EventRateTowers : public EventBase {
 public:
  static IntrusivePtr<EventRateTowers> create();
  void execute(NodeExt* owner) override;
  void setParam(const std::string& name, const std::string& value) override;
  std::string getParam(const std::string&) const override { return {}; }

 private:
  std::string property_;
  // Multiplies the towers' fire delay, or divides it when inverted_ is set; 1 leaves it as it is.
  float rate_ = 1;
  float radius_ = 0;
  IntrusivePtr<engine::Action> action_;
  bool inverted_ = false;
};

class EventHeroTestDrive : public EventBase {
 public:
  // Builds the test-drive window of a hero (the hero screens provide it).
  using LayerBuilder = std::function<IntrusivePtr<engine::Layer>(const std::string& hero, bool fromMap)>;
  // The builder is shared by all events of this class and replaces the one set before.
  static void setLayerBuilder(LayerBuilder builder);

  static IntrusivePtr<EventHeroTestDrive> create();
  void execute(NodeExt* owner) override;
  void setParam(const std::string& name, const std::string& value) override;
  std::string getParam(const std::string& name) const override { return name == "hero" ? hero_ : std::string(); }

 private:
  std::string hero_;
};

// Orders one hero, found by its name, to walk to a fixed point.
class EventHeroMoveTo : public EventBase {
 public:
  static IntrusivePtr<EventHeroMoveTo> create();
  void execute(NodeExt* owner) override;
  void setParam(const std::string& name, const std::string& value) override;
  std::string getParam(const std::string&) const override { return {}; }

 private:
  std::string hero_;
  Point to_;
};

// Books the battle events and "hero" with the factory.
void registerBattleTypes();
