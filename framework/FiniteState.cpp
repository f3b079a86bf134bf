/*
 * Runs a state machine whose transitions are keyed by event and name their target state by id.
 * push_event only queues; process takes the queue and asks the current state for a target, first
 * in its own transitions and then in those it inherits. A change runs the old state's exit
 * callbacks, then the new state's entry callbacks. Events must be added before the transitions
 * that use them, and start must enter a first state before process can move anything.
 */
#include "framework/FiniteState.h"

#include <algorithm>

namespace FiniteState {

// ---- State ---------------------------------------------------------------------------

void State::add_transition(int eventId, int stateId) {
  const Event* e = machine_->findEvent(eventId);
  if (!e) return;  // no such event: the transition could never fire
  // The target id is not checked here, so the state may be added later; a second transition for
  // the same event replaces the first.
  transitions_[e] = stateId;
}

int State::process(const Event& event) {
  std::vector<const State*> visiting;
  return processGuarded(event, visiting);
}

// States that inherit from each other in a ring would otherwise recurse without end.
int State::processGuarded(const Event& event, std::vector<const State*>& visiting) const {
  auto it = transitions_.find(&event);
  // A state's own transition overrides inherited ones.
  if (it != transitions_.end()) return it->second;
  visiting.push_back(this);
  for (int id : inherited_) {
    const State* s = machine_->findState(id);
    // Entries stay in the list after the call returns, so a parent shared by two branches is
    // searched once; it has already given -1.
    if (!s || std::find(visiting.begin(), visiting.end(), s) != visiting.end()) continue;
    int r = s->processGuarded(event, visiting);
    if (r != -1) return r;
  }
  return -1;
}

void State::onActivate() {
  for (auto& f : onActivate_)
    if (f) f();
}

void State::onDeactivate() {
  for (auto& f : onDeactivate_)
    if (f) f();
}

// ---- Machine -------------------------------------------------------------------------

Machine::Machine() : dummyState_(*this, -1), dummyEvent_(*this, -1) {
  // The placeholders are not in the lists, so findState and findEvent do not return them.
  dummyState_.set_string_name("dummy");
  dummyEvent_.set_string_name("dummy");
}

Event& Machine::add_event(int id) {
  // Held by pointer, so the returned reference and the transition keys stay valid as events are
  // added. Ids are not checked for duplicates; look-ups find the first.
  events_.push_back(std::make_unique<Event>(*this, id));
  return *events_.back();
}

State* Machine::findState(int id) const {
  for (auto& s : states_)
    if (s->get_name() == id) return s.get();
  return nullptr;
}

const Event* Machine::findEvent(int id) const {
  for (auto& e : events_)
    if (e->get_name() == id) return e.get();
  return nullptr;
}

State& Machine::state(int id) {
  State* s = findState(id);
  return s ? *s : dummyState_;
}

State& Machine::state(const std::string& name) {
  for (auto& s : states_)
    if (s->get_string_name() == name) return *s;
  return dummyState_;
}

Event& Machine::event(int id) {
  for (auto& e : events_)
    if (e->get_name() == id) return *e;
  return dummyEvent_;
}

Event& Machine::event(const std::string& name) {
  for (auto& e : events_)
    if (e->get_string_name() == name) return *e;
  return dummyEvent_;
}

bool Machine::is_exist_state(int id) const { return findState(id) != nullptr; }
bool Machine::is_exist_state(const std::string& name) const {
  return std::any_of(states_.begin(), states_.end(), [&](auto& s) { return s->get_string_name() == name; });
}
bool Machine::is_exist_event(int id) const { return findEvent(id) != nullptr; }
bool Machine::is_exist_event(const std::string& name) const {
  return std::any_of(events_.begin(), events_.end(), [&](auto& e) { return e->get_string_name() == name; });
}

void Machine::start(int id) {
  State* next = findState(id);
  if (!next) return;
  if (current_) current_->onDeactivate();
  // Set between the callbacks: exit code still sees the old state as current, entry code the new
  // one.
  current_ = next;
  current_->onActivate();
}

void Machine::push_event(int id) {
  // Searched outside the lock, since the mutex guards only the queue; add all events before other
  // threads start pushing.
  const Event* e = findEvent(id);
  if (!e) return;
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.push_back(e);
}

std::size_t Machine::queued() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size();
}

void Machine::process() {
  std::deque<const Event*> batch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Taking the whole queue keeps the lock short and lets callbacks call push_event, which would
    // otherwise lock the same mutex again.
    batch.swap(queue_);
  }
  for (const Event* e : batch) {
    if (!current_) break;  // not started: nothing can move
    // Each event is judged by the state the previous one left. One without a transition there is
    // dropped, not kept for later.
    int target = current_->process(*e);
    if (target == -1) continue;
    State* next = findState(target);
    if (!next) continue;
    current_->onDeactivate();
    current_ = next;
    current_->onActivate();
  }
}

}  // namespace FiniteState
