/*
 * Drives a state machine with four states and four events. Events are queued by push_event and
 * take effect only in process, which looks for a transition in the current state and then along
 * the states it inherits from. Each state writes "+id" on entry and "-id" on exit to trace, so a
 * test can check the order of steps as well as the final state.
 */
#include <gtest/gtest.h>

#include <thread>

#include "framework/FiniteState.h"

namespace {

using FiniteState::Machine;

enum { sleep_ = 1, cocking, fire, dead };
enum { ev_wake = 1, ev_shoot, ev_die, ev_again };

struct UnitMachine : ::testing::Test {
  Machine m;
  std::vector<std::string> trace;
  void SetUp() override {
    for (int id : {sleep_, cocking, fire, dead}) {
      auto& s = m.add_state(id);
      s.set_string_name("s" + std::to_string(id));
      s.add_onActivateCallBack([this, id] { trace.push_back("+" + std::to_string(id)); });
      s.add_onDeactivateCallBack([this, id] { trace.push_back("-" + std::to_string(id)); });
    }
    for (int id : {ev_wake, ev_shoot, ev_die, ev_again}) m.add_event(id).set_string_name("e" + std::to_string(id));
    m.state(sleep_).add_transition(ev_wake, cocking);
    m.state(cocking).add_transition(ev_shoot, fire);
    m.state(fire).add_transition(ev_again, fire);
    m.state(dead).add_transition(ev_die, dead);
    m.state(fire).inherit_transitions(sleep_);  // inherited: wake goes to cocking
    m.state(cocking).inherit_transitions(fire);  // and fire inherits sleep: a chain
  }
};

TEST_F(UnitMachine, QueuedEventsApplyInOneBatch) {
  m.start(sleep_);
  trace.clear();
  m.push_event(ev_wake);
  m.push_event(ev_shoot);  // only defined in cocking
  m.push_event(99);        // unknown event: ignored
  m.process();
  EXPECT_EQ(m.current_state()->get_name(), fire);
  // Wake leads from 1 to 2 and shoot from 2 to 3: shoot is looked up in the state that wake led
  // to, not in the one that was current when it was pushed.
  EXPECT_EQ(trace, (std::vector<std::string>{"-1", "+2", "-2", "+3"}));
}

TEST_F(UnitMachine, InheritedTransitionsAndSelfTransition) {
  m.start(fire);
  m.push_event(ev_wake);  // defined only on the inherited state sleep
  m.process();
  EXPECT_EQ(m.current_state()->get_name(), cocking);

  m.start(fire);
  trace.clear();
  m.push_event(ev_again);
  m.process();
  EXPECT_EQ(trace, (std::vector<std::string>{"-3", "+3"}));
}

TEST_F(UnitMachine, EventPushedFromEntryWaitsForNextProcess) {
  m.state(cocking).add_onActivateCallBack([this] { m.push_event(ev_shoot); });
  m.start(sleep_);
  m.push_event(ev_wake);
  // process handles the events that were queued when it began, so one pushed by a callback stays
  // in the queue for the next call.
  m.process();
  EXPECT_EQ(m.current_state()->get_name(), cocking);
  m.process();
  EXPECT_EQ(m.current_state()->get_name(), fire);
}

TEST_F(UnitMachine, NamesAndPlaceholder) {
  EXPECT_EQ(&m.state("s2"), &m.state(cocking));
  // An unknown name yields a placeholder with id -1, so the caller gets a usable reference and has
  // to compare the id to notice.
  EXPECT_EQ(m.state("misspelt").get_name(), -1);
  EXPECT_EQ(m.state("misspelt").get_string_name(), "dummy");
  EXPECT_EQ(m.event("nope").get_name(), -1);
  EXPECT_TRUE(m.is_exist_event("e3"));
  EXPECT_FALSE(m.is_exist_state(42));
  // A transition written on the placeholder never fires.
  m.state("misspelt").add_transition(ev_die, sleep_);
  m.start(dead);
  m.push_event(ev_die);
  m.process();
  EXPECT_EQ(m.current_state()->get_name(), dead);
}

TEST_F(UnitMachine, RingOfInheritanceAnswersMinusOne) {
  m.state(sleep_).inherit_transitions(fire);  // sleep -> fire -> sleep ...
  // Neither sleep_ nor fire defines ev_die, so the search has to end after going round the ring
  // instead of looping for ever.
  EXPECT_EQ(m.state(sleep_).process(m.event(ev_die)), -1);
}

TEST_F(UnitMachine, PushFromOtherThreads) {
  m.start(sleep_);
  std::vector<std::thread> ts;
  for (int i = 0; i < 4; ++i)
    ts.emplace_back([this] { for (int k = 0; k < 250; ++k) m.push_event(ev_again); });
  for (auto& t : ts) t.join();
  // Four threads push 250 events each and none may be lost. sleep_ has no transition for ev_again,
  // so process just empties the queue.
  EXPECT_EQ(m.queued(), 1000u);
  m.process();
  EXPECT_EQ(m.queued(), 0u);
}

TEST_F(UnitMachine, UpdateCallbackGetsFrameData) {
  float seen = 0;
  m.state(sleep_).set_updateCallback([&](void* d) { seen = *static_cast<float*>(d); });
  m.start(sleep_);
  float dt = 0.25f;
  m.current_state()->update(&dt);
  EXPECT_EQ(seen, 0.25f);
}

}  // namespace
