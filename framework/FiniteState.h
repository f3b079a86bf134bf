#pragma once
// Generic finite-state machine with integer states and events. Events are queued (from any
// thread) and applied in one batch by process(); each state has entry and exit callbacks
// and a per-frame update callback.
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace FiniteState {

class Machine;

class Event {
 public:
  Event(Machine& machine, int id) : machine_(&machine), id_(id) {}
  void set_name(int id) { id_ = id; }
  int get_name() const { return id_; }
  void set_string_name(const std::string& name) { name_ = name; }
  const std::string& get_string_name() const { return name_; }
  Machine& machine() const { return *machine_; }

 private:
  Machine* machine_;
  int id_;
  std::string name_;
};

class State {
 public:
  using Callback = std::function<void()>;
  using UpdateCallback = std::function<void(void*)>;

  State(Machine& machine, int id) : machine_(&machine), id_(id) {}
  virtual ~State() = default;

  // Target state id for the event, or -1 when neither this state nor the states it
  // inherits from answer it.
  virtual int process(const Event& event);
  virtual void onActivate();
  virtual void onDeactivate();

  void add_transition(int eventId, int stateId);
  void inherit_transitions(int stateId) { inherited_.push_back(stateId); }
  void add_onActivateCallBack(Callback f) { onActivate_.push_back(std::move(f)); }
  void add_onDeactivateCallBack(Callback f) { onDeactivate_.push_back(std::move(f)); }
  void clear_onActivateCallBack() { onActivate_.clear(); }
  void clear_onDeactivateCallBack() { onDeactivate_.clear(); }
  void set_updateCallback(UpdateCallback f) { update_ = std::move(f); }
  void update(void* data) { if (update_) update_(data); }

  void set_name(int id) { id_ = id; }
  int get_name() const { return id_; }
  void set_string_name(const std::string& name) { name_ = name; }
  const std::string& get_string_name() const { return name_; }
  Machine& machine() const { return *machine_; }
  const std::list<int>& inherited() const { return inherited_; }

 private:
  int processGuarded(const Event& event, std::vector<const State*>& visiting) const;

  Machine* machine_;
  int id_;
  std::string name_;
  std::map<const Event*, int> transitions_;
  std::list<int> inherited_;
  std::list<Callback> onActivate_;
  std::list<Callback> onDeactivate_;
  UpdateCallback update_;
};

class Machine {
 public:
  Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;
  virtual ~Machine() = default;

  template <class S = State>
  S& add_state(int id, State::UpdateCallback update = nullptr) {
    auto s = std::make_unique<S>(*this, id);
    S& ref = *s;
    ref.set_updateCallback(std::move(update));
    states_.push_back(std::move(s));
    return ref;
  }
  Event& add_event(int id);

  // Look-ups by a name or id that does not exist give the machine's placeholder
  // (id -1, name "dummy"), which no real transition reaches.
  State& state(int id);
  State& state(const std::string& name);
  Event& event(int id);
  Event& event(const std::string& name);
  bool is_exist_state(int id) const;
  bool is_exist_state(const std::string& name) const;
  bool is_exist_event(int id) const;
  bool is_exist_event(const std::string& name) const;
  State* current_state() const { return current_; }

  // Enters a state directly (re-entering the current one runs its exit and entry again).
  // An id that names no state changes nothing.
  void start(int id);
  // Thread-safe; an id the machine has no event for is ignored.
  void push_event(int id);
  // Applies the events queued so far; events pushed meanwhile wait for the next call.
  void process();

  State* findState(int id) const;
  const Event* findEvent(int id) const;
  std::size_t queued() const;

 private:
  State* current_ = nullptr;
  std::list<std::unique_ptr<State>> states_;
  std::list<std::unique_ptr<Event>> events_;
  mutable std::mutex mutex_;
  std::deque<const Event*> queue_;
  State dummyState_;
  Event dummyEvent_;
};

}  // namespace FiniteState
