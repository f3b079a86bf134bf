#pragma once
// The state machine every battle unit runs: ten fixed states, nine events, and a transition
// graph that the unit file declares. Entering a state calls a hook; the unit turns hooks into
// its own named event lists, so animations and sounds stay in the data.
#include <string>

#include <pugixml.hpp>

#include "framework/FiniteState.h"

class Unit;

// A machine that reads its transitions from an XML element.
class MachineExt : public FiniteState::Machine {
 public:
  // Reads "transitions", then "params" (load_params), other children (load_other), then
  // starts "start_state" when it names a state.
  void loadMachine(const pugi::xml_node& node);

 protected:
  virtual void load_params(const pugi::xml_node&) {}
  virtual void load_other(const pugi::xml_node&) {}
};

class MachineUnit : public MachineExt {
 public:
  enum StateId {
    state_enter = 1,
    state_sleep,
    state_cocking,
    state_relaxation,
    state_readyfire,
    state_charging,
    state_waittarget,
    state_move,
    state_stop,
    state_death,
  };
  enum EventId {
    event_seetarget = 1,
    event_ready,
    event_charge,
    event_notarget,
    event_relax,
    event_sleep,
    event_move,
    event_stop,
    event_die,
    event_live = 100,  // heroes only
  };

  MachineUnit() = default;
  ~MachineUnit() override = default;

  // Creates the states and events and starts in "sleep".
  bool initMachine();

  virtual void capture_target(Unit* target);
  virtual Unit* get_target() const { return target_; }
  virtual void on_shoot(unsigned) {}
  virtual void on_sleep(float) {}
  virtual void on_cocking(float) {}
  virtual void on_relaxation(float) {}
  virtual void on_readyfire(float) {}
  virtual void on_charging(float) {}
  virtual void on_waittarget(float) {}
  virtual void on_move() {}
  virtual void on_stop() {}
  virtual void on_die() {}
  virtual void on_die_finish() {}
  virtual void on_enter() {}
  virtual void move_update(float) {}
  virtual void stop_update(float) {}
  virtual void die_update(float) {}
  virtual void enter_update(float) {}
  virtual void readyfire_update(float) {}

  void move();
  void stop();
  void die();
  // Queues an event by id (processed on the next machine update).
  void queueEvent(int id) { push_event(id); }
  // Processes queued events, then runs the current state's per-frame action.
  void updateMachine(float dt);

  int currentStateId() const;
  const std::string& currentStateName() const;

  float getTimer() const { return timer_; }
  void setTimer(float t) { timer_ = t; }
  int getShotsLeft() const { return shotsLeft_; }
  void setShotsLeft(int n) { shotsLeft_ = n; }
  int getChargeVolume() const { return chargeVolume_; }
  float getReadyFireDelay() const { return delay_; }
  void setReadyFireDelay(float d) { delay_ = d; }
  float getDeathDuration() const { return deathDuration_; }
  float getChargingDuration() const { return chargingDuration_; }
  bool getHaveTarget() const { return haveTarget_; }

 protected:
  void load_params(const pugi::xml_node& node) override;

  float cockingDuration_ = 0;
  float relaxationDuration_ = 0;
  float chargingDuration_ = 0;
  float waittargetDuration_ = 0;
  float delay_ = 0;
  bool haveTarget_ = true;
  int shotsLeft_ = 0;
  int chargeVolume_ = 0;
  float deathDuration_ = 0;
  float enterDuration_ = 0;
  float timer_ = 0;
  Unit* target_ = nullptr;

 private:
  void readyfireStep(float dt);
  const FiniteState::Event* seeTarget_ = nullptr;
  const FiniteState::Event* noTarget_ = nullptr;
};
