/*
 * Drives the scheduler with hand-picked time steps, directly or through whole frames, so results
 * do not depend on the clock. A timer is known by its target's address together with its key. The
 * int targets are therefore never read or set, they only lend an address. The last test also
 * covers handing work from other threads to the frame loop.
 */
#include <atomic>
#include <thread>
#include <vector>

#include "EngineFixture.h"

using namespace engine;

TEST_F(EngineTest, KeyedTimersIntervalsRepeatsAndDelays) {
  Scheduler* s = director->getScheduler();
  int target;
  std::vector<float> every, rep, delayed;
  s->schedule([&](float dt) { every.push_back(dt); }, &target, 0.5f, false, "every");
  // The repeat count comes on top of the first call, so 2 means 3 calls.
  s->schedule([&](float) { rep.push_back(0); }, &target, 0.1f, 2, 0, false, "rep");  // 3 calls in all
  // No interval, no repeats and a delay of 1 second: it fires once and then removes itself.
  s->schedule([&](float dt) { delayed.push_back(dt); }, &target, 0, 0, 1.0f, false, "once");
  EXPECT_TRUE(s->isScheduled("every", &target));
  s->update(0.4f);
  EXPECT_TRUE(every.empty());
  s->update(0.7f);   // 1.1 s: 0.5 and 1.0 passed; the overshoot carries
  EXPECT_EQ(every.size(), 2u);
  EXPECT_EQ(rep.size(), 3u);
  EXPECT_FALSE(s->isScheduled("rep", &target));
  EXPECT_EQ(delayed.size(), 1u);
  EXPECT_FALSE(s->isScheduled("once", &target));
  s->update(0.4f);
  // The total is now 1.5 s. Had the 0.1 s of overshoot been lost, only 0.4 s would have passed
  // since the last call.
  EXPECT_EQ(every.size(), 3u);
  // re-scheduling a key replaces the timer; unschedule by key and target
  s->schedule([&](float) { every.push_back(-1); }, &target, 10, false, "every");
  // One second would have fired the old 0.5 s timer but is short of the new 10 s.
  s->update(1);
  EXPECT_EQ(every.size(), 3u);
  s->unschedule("every", &target);
  EXPECT_FALSE(s->isScheduled("every", &target));
}

TEST_F(EngineTest, TimersMayUnscheduleThemselvesAndOthers) {
  Scheduler* s = director->getScheduler();
  int a, b;
  int ca = 0, cb = 0;
  // Removes itself in the middle of its own call, and b's timer before its turn. Both use the key
  // "t" without clashing, because their targets differ.
  s->schedule([&](float) { ++ca; s->unschedule("t", &a); s->unscheduleAllForTarget(&b); }, &a, 0, false, "t");
  s->schedule([&](float) { ++cb; }, &b, 0, false, "t");
  s->update(0.1f);
  s->update(0.1f);
  EXPECT_EQ(ca, 1);
  EXPECT_EQ(cb, 0);
}

TEST_F(EngineTest, TimeScaleAndPausedTargets) {
  Scheduler* s = director->getScheduler();
  int t;
  float total = 0;
  s->scheduleUpdate([&](float dt) { total += dt; }, &t, 0, false);
  s->setTimeScale(3);
  s->update(0.5f);
  // The scale multiplies the step: 0.5 * 3 = 1.5.
  EXPECT_FLOAT_EQ(total, 1.5f);
  s->pauseTarget(&t);
  s->update(1);
  EXPECT_FLOAT_EQ(total, 1.5f);
  s->resumeTarget(&t);
  s->setTimeScale(1);
  s->update(1);
  // The second spent paused is not made up: 1.5 + 1.
  EXPECT_FLOAT_EQ(total, 2.5f);
}

TEST_F(EngineTest, UpdatesRunInPriorityOrder) {
  Scheduler* s = director->getScheduler();
  int a, b, c;
  std::string order;
  s->scheduleUpdate([&](float) { order += "a"; }, &a, 5, false);
  s->scheduleUpdate([&](float) { order += "b"; }, &b, -1, false);
  s->scheduleUpdate([&](float) { order += "c"; }, &c, 5, false);
  s->update(0.1f);
  // Lower numbers run first; a and c share 5 and keep the order in which they were scheduled.
  EXPECT_EQ(order, "bac");
}

TEST_F(EngineTest, NodeTimersPauseWhileTheNodeIsOffTheScene) {
  Node* n = addNode();
  int calls = 0;
  n->schedule([&](float) { ++calls; }, 0, "tick");
  frames(2);
  EXPECT_EQ(calls, 2);
  n->retain();
  // Without clean-up the timer is kept but paused, so it goes on once the node is back.
  n->removeFromParentAndCleanup(false);
  frames(2);
  EXPECT_EQ(calls, 2);
  scene->addChild(n);
  n->release();
  frames(1);
  EXPECT_EQ(calls, 3);
  n->retain();
  n->removeFromParent();  // with clean-up: the timer is gone
  EXPECT_FALSE(n->isScheduled("tick"));
  n->release();
}

TEST_F(EngineTest, MainThreadQueueTakesWorkFromOtherThreads) {
  std::atomic<int> ran{0};
  std::thread::id mainId = std::this_thread::get_id();
  // A plain bool will do, since the queued functions run one after another on the main thread.
  bool allOnMain = true;
  std::vector<std::thread> ts;
  for (int i = 0; i < 4; ++i)
    ts.emplace_back([&] {
      for (int k = 0; k < 25; ++k)
        director->getScheduler()->performFunctionInMainThread([&] {
          ++ran;
          allOnMain = allOnMain && std::this_thread::get_id() == mainId;
        });
    });
  for (auto& t : ts) t.join();
  // All 4 * 25 = 100 functions are queued by now, and none ran on the thread that posted it.
  EXPECT_EQ(ran.load(), 0);
  frames(1);
  EXPECT_EQ(ran.load(), 100);
  EXPECT_TRUE(allOnMain);
}
