/*
 * Turns two tables of ids and names into a working state machine, then lets XML supply the
 * transitions and timings. initMachine has to run before loadMachine, because transitions are
 * resolved through the names it registers. In a frame, updateMachine first processes queued events
 * and then runs the current state's action, which counts down the shared timer_ and queues an
 * event when it runs out. That event is handled by the next process() call, so a timed change
 * normally shows one frame later. Entering a timed state reloads timer_ from that state's
 * duration.
 */
#include "units/MachineUnit.h"

#include <string>

namespace {

struct Named {
  int id;
  const char* name;
};

// These names are the spelling the unit files must use for states, both as transition elements and
// in start_state. A state added to the enum also needs a row here, or initMachine will not create
// it.
constexpr Named kStates[] = {
    {MachineUnit::state_enter, "enter"},         {MachineUnit::state_sleep, "sleep"},
    {MachineUnit::state_cocking, "cocking"},     {MachineUnit::state_relaxation, "relaxation"},
    {MachineUnit::state_readyfire, "readyfire"}, {MachineUnit::state_charging, "charging"},
    {MachineUnit::state_waittarget, "waittarget"}, {MachineUnit::state_move, "move"},
    {MachineUnit::state_stop, "stop"},           {MachineUnit::state_death, "death"},
};

constexpr Named kEvents[] = {
    {MachineUnit::event_seetarget, "seetarget"}, {MachineUnit::event_ready, "ready"},
    {MachineUnit::event_charge, "charge"},       {MachineUnit::event_notarget, "notarget"},
    {MachineUnit::event_relax, "relax"},         {MachineUnit::event_sleep, "sleep"},
    {MachineUnit::event_move, "move"},           {MachineUnit::event_stop, "stop"},
    {MachineUnit::event_die, "die"},
};

// The machine passes its update argument as void*, so whoever calls update must pass the address
// of a float; null counts as no time passed.
float dtOf(void* data) { return data ? *static_cast<float*>(data) : 0.f; }

}  // namespace

void MachineExt::loadMachine(const pugi::xml_node& node) {
  if (!node) return;
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    std::string tag = child.name();
    if (tag == "transitions") {
      for (pugi::xml_node t = child.first_child(); t; t = t.next_sibling()) {
        if (t.type() != pugi::node_element) continue;
        // Only the first attribute is read, so one element gives one transition: <sleep
        // seetarget="cocking"/> means that in sleep the event seetarget leads to cocking. Several
        // transitions from one state need several elements.
        pugi::xml_attribute a = t.first_attribute();
        if (!a) continue;
        FiniteState::State& from = state(std::string(t.name()));
        int eventId = event(std::string(a.name())).get_name();
        int toId = state(std::string(a.value())).get_name();
        if (from.get_name() == -1 || eventId == -1 || toId == -1) continue;  // misspelt: never fires
        from.add_transition(eventId, toId);
      }
    } else if (tag == "params") {
      load_params(child);
    } else {
      load_other(child);
    }
  }
  std::string start = node.attribute("start_state").as_string();
  // Done after the children are read, so that transitions and durations are in place when the
  // first state begins. An unknown name leaves the machine in its present state, which is sleep
  // after initMachine.
  if (!start.empty() && is_exist_state(start)) this->start(state(start).get_name());
}

bool MachineUnit::initMachine() {
  for (const Named& e : kEvents) add_event(e.id).set_string_name(e.name);
  // Looked up once the events exist; capture_target uses these pointers to ask the current state
  // whether it would answer.
  seeTarget_ = findEvent(event_seetarget);
  noTarget_ = findEvent(event_notarget);
  for (const Named& s : kStates) {
    FiniteState::State::UpdateCallback update;
    switch (s.id) {
      case state_enter:
        update = [this](void* d) {
          float dt = dtOf(d);
          timer_ -= dt;
          enter_update(dt);
          // Enter and death both end with the stop event, so the file needs a transition for it
          // out of each. Until one is taken, the event is queued again on every update.
          if (timer_ <= 0) push_event(event_stop);
        };
        break;
      case state_sleep:
        // Sleep raises no event of its own; the timer just runs below zero from 0, so after 2
        // seconds it reads -2.
        update = [this](void* d) { timer_ -= dtOf(d); };
        break;
      case state_cocking:
        update = [this](void* d) {
          timer_ -= dtOf(d);
          if (timer_ <= 0) push_event(event_ready);
        };
        break;
      case state_relaxation:
        update = [this](void* d) {
          timer_ -= dtOf(d);
          if (timer_ <= 0) push_event(event_sleep);
        };
        break;
      case state_readyfire:
        update = [this](void* d) { readyfireStep(dtOf(d)); };
        break;
      case state_charging:
        update = [this](void* d) {
          timer_ -= dtOf(d);
          if (timer_ <= 0) {
            push_event(event_ready);
            // Refills the magazine as charging ends, before the ready event is processed, so
            // readyfire starts with a full count.
            shotsLeft_ = chargeVolume_;
          }
        };
        break;
      case state_waittarget:
        update = [this](void* d) {
          timer_ -= dtOf(d);
          if (timer_ <= 0) push_event(event_relax);
        };
        break;
      case state_move:
        update = [this](void* d) { move_update(dtOf(d)); };
        break;
      case state_stop:
        update = [this](void* d) { stop_update(dtOf(d)); };
        break;
      case state_death:
        update = [this](void* d) {
          float dt = dtOf(d);
          timer_ -= dt;
          die_update(dt);
          if (timer_ <= 0) push_event(event_stop);
        };
        break;
    }
    FiniteState::State& st = add_state(s.id, std::move(update));
    st.set_string_name(s.name);
    switch (s.id) {
      case state_enter:
        st.add_onActivateCallBack([this] { timer_ = enterDuration_; on_enter(); });
        break;
      case state_sleep:
        st.add_onActivateCallBack([this] { timer_ = 0; on_sleep(0); });
        break;
      case state_cocking:
        st.add_onActivateCallBack([this] { timer_ = cockingDuration_; on_cocking(cockingDuration_); });
        break;
      case state_relaxation:
        st.add_onActivateCallBack([this] { timer_ = relaxationDuration_; on_relaxation(relaxationDuration_); });
        break;
      case state_readyfire:
        // A zero timer makes the first shot due on the first update in this state, with no initial
        // delay.
        st.add_onActivateCallBack([this] { timer_ = 0; on_readyfire(delay_); });
        break;
      case state_charging:
        st.add_onActivateCallBack([this] { timer_ = chargingDuration_; on_charging(chargingDuration_); });
        break;
      case state_waittarget:
        st.add_onActivateCallBack([this] { timer_ = waittargetDuration_; on_waittarget(waittargetDuration_); });
        break;
      case state_move:
        st.add_onActivateCallBack([this] { on_move(); });
        break;
      case state_stop:
        st.add_onActivateCallBack([this] { on_stop(); });
        break;
      case state_death:
        st.add_onActivateCallBack([this] { timer_ = deathDuration_; on_die(); });
        // Tied to leaving the state, not to the timer: without a transition out of death,
        // on_die_finish does not run.
        st.add_onDeactivateCallBack([this] { on_die_finish(); });
        break;
    }
  }
  start(state_sleep);
  return true;
}

void MachineUnit::load_params(const pugi::xml_node& node) {
  if (pugi::xml_node rf = node.child("state_readyfire")) {
    chargeVolume_ = rf.attribute("charge_volume").as_int(0);
    shotsLeft_ = chargeVolume_;
    delay_ = rf.attribute("delay").as_float(0);
    // A missing attribute means a target is required; false lets the unit fire with none.
    haveTarget_ = rf.attribute("havetarget") ? rf.attribute("havetarget").as_bool() : true;
  }
  auto duration = [&](const char* name, float& out) {
    // A missing element keeps the earlier value, while an element without a duration attribute
    // sets it to 0.
    if (pugi::xml_node n = node.child(name)) out = n.attribute("duration").as_float(0);
  };
  duration("state_waittarget", waittargetDuration_);
  duration("state_cocking", cockingDuration_);
  duration("state_charging", chargingDuration_);
  duration("state_relaxation", relaxationDuration_);
  duration("state_death", deathDuration_);
  duration("state_enter", enterDuration_);
}

void MachineUnit::capture_target(Unit* target) {
  // Stored before any event is raised, so hooks run by process() already see the new target. The
  // pointer is not owned here.
  target_ = target;
  int id = target ? event_seetarget : event_notarget;
  // Every unit is offered its targets every frame; an event the current state does not
  // answer, with nothing queued before it, would be dropped anyway.
  FiniteState::State* s = current_state();
  const FiniteState::Event* e = target ? seeTarget_ : noTarget_;
  // The probe is valid only with an empty queue, since a waiting event could move the machine to a
  // state that does answer.
  if (s && e && queued() == 0 && s->process(*e) == -1) return;
  push_event(id);
  process();
}

void MachineUnit::move() {
  // Processed at once, unlike queueEvent, so the change does not wait for the next updateMachine.
  // Whether the state changes depends on the loaded transitions.
  push_event(event_move);
  process();
}

void MachineUnit::stop() {
  push_event(event_stop);
  process();
}

void MachineUnit::die() {
  push_event(event_die);
  process();
}

void MachineUnit::updateMachine(float dt) {
  process();
  // Fetched after process(), which may have changed the state.
  if (FiniteState::State* s = current_state()) s->update(&dt);
}

int MachineUnit::currentStateId() const {
  FiniteState::State* s = current_state();
  return s ? s->get_name() : -1;
}

const std::string& MachineUnit::currentStateName() const {
  static const std::string none;
  FiniteState::State* s = current_state();
  return s ? s->get_string_name() : none;
}

void MachineUnit::readyfireStep(float dt) {
  readyfire_update(dt);
  // Without a required target the timer stands still, so the remaining interval is kept while the
  // state lasts.
  if (!haveTarget_ || target_) {
    timer_ -= dt;
    if (timer_ > 0) return;
    if (shotsLeft_ > 0) {
      // Adding the delay keeps the overshoot. With delay 0.5 and dt 0.2 the timer goes to -0.2 and
      // fires, becomes 0.3, then 0.1, then -0.1 and fires again. At most one shot leaves per
      // update, even when dt exceeds the delay.
      timer_ += delay_;
      // The argument is the shot's index within the charge: a volume of 3 gives 0, 1, 2. It needs
      // shotsLeft_ to be no larger than chargeVolume_, or the cast wraps to a huge number.
      on_shoot(static_cast<unsigned>(chargeVolume_ - shotsLeft_));
      --shotsLeft_;
    } else {
      push_event(event_charge);  // the last shot's interval has run out
    }
  } else {
    push_event(event_notarget);
  }
}
