#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "EngineFixture.h"

using namespace engine;

namespace {
struct Sample {
  const char* name;
  std::function<Action*()> make;
  std::function<void(Node*)> setup;
  float time;                      // seconds of steps after the start
  std::function<float(Node*)> get;
  float expected;
};
}  // namespace

// One step of `time` seconds after start; values of the standard actions.
TEST_F(EngineTest, ActionValuesOverTime) {
  auto posX = [](Node* n) { return n->getPositionX(); };
  auto posY = [](Node* n) { return n->getPositionY(); };
  auto none = [](Node*) {};
  const Sample cases[] = {
      {"MoveBy half", [] { return MoveBy::create(2, Point(100, 0)); }, none, 1, posX, 50},
      {"MoveTo end", [] { return MoveTo::create(1, Point(30, 40)); }, [](Node* n) { n->setPosition(10, 0); }, 1, posY, 40},
      {"MoveTo quarter", [] { return MoveTo::create(1, Point(110, 0)); }, [](Node* n) { n->setPosition(10, 0); }, 0.25f, posX, 35},
      {"ScaleBy", [] { return ScaleBy::create(1, 3); }, [](Node* n) { n->setScale(2); }, 0.5f, [](Node* n) { return n->getScaleX(); }, 4},
      {"ScaleTo", [] { return ScaleTo::create(1, 2, 4); }, none, 1, [](Node* n) { return n->getScaleY(); }, 4},
      {"RotateTo shortest way", [] { return RotateTo::create(1, 350); }, [](Node* n) { n->setRotation(10); }, 0.5f, [](Node* n) { return n->getRotation(); }, 0},
      {"RotateBy", [] { return RotateBy::create(1, 90); }, none, 0.5f, [](Node* n) { return n->getRotation(); }, 45},
      {"SkewBy", [] { return SkewBy::create(1, 10, 20); }, none, 1, [](Node* n) { return n->getSkewY(); }, 20},
      {"JumpBy top of the arc", [] { return JumpBy::create(1, Point(100, 0), 50, 1); }, none, 0.5f, posY, 50},
      {"JumpBy lands", [] { return JumpBy::create(1, Point(100, 10), 50, 2); }, none, 1, posY, 10},
      {"FadeTo", [] { return FadeTo::create(1, 55); }, none, 0.5f, [](Node* n) { return float(n->getOpacity()); }, 155},
      {"FadeOut", [] { return FadeOut::create(1); }, none, 1, [](Node* n) { return float(n->getOpacity()); }, 0},
      {"TintTo", [] { return TintTo::create(1, 0, 100, 255); }, none, 0.5f, [](Node* n) { return float(n->getColor().r); }, 127},
      {"TintBy", [] { return TintBy::create(1, -100, 0, 0); }, none, 1, [](Node* n) { return float(n->getColor().r); }, 155},
      {"EaseIn rate 2", [] { return EaseIn::create(MoveBy::create(1, Point(100, 0)), 2); }, none, 0.5f, posX, 25},
      {"EaseOut rate 2", [] { return EaseOut::create(MoveBy::create(1, Point(100, 0)), 2); }, none, 0.25f, posX, 50},
      {"Bezier time curve", [] {
         auto* e = EaseBezierAction::create(MoveBy::create(1, Point(100, 0)));
         e->setBezierParamer(0, 1, 1, 1);
         return e;
       }, none, 0.5f, posX, 87.5f},
      {"Speed doubles", [] { return Speed::create(MoveBy::create(1, Point(100, 0)), 2); }, none, 0.25f, posX, 50},
      {"BezierBy end", [] { return BezierBy::create(1, Point(0, 50), Point(100, 50), Point(100, 0)); }, none, 0.5f, posY, 37.5f},
  };
  for (const auto& c : cases) {
    Node* n = addNode();
    c.setup(n);
    n->runAction(c.make());
    director->getActionManager()->update(c.time);
    EXPECT_NEAR(c.get(n), c.expected, 0.51f) << c.name;
    n->removeFromParent();
  }
}

TEST(Easing, CurvesHitTheirKnownPoints) {
  struct C {
    const char* name;
    float (*f)(float);
    float t, v;
  } cases[] = {
      {"bounceOut end", ease::bounceOut, 1, 1},
      {"bounceOut first bounce", ease::bounceOut, 1 / 2.75f, 1},
      {"bounceIn start", ease::bounceIn, 0, 0},
      {"bounceInOut mid", ease::bounceInOut, 0.5f, 0.5f},
      {"backIn dips below 0", ease::backIn, 0.3f, -0.0806f},
      {"backOut overshoots", ease::backOut, 0.7f, 1.0806f},
      {"backInOut mid", ease::backInOut, 0.5f, 0.5f},
      {"sineIn", ease::sineIn, 0.5f, 1 - std::cos(3.14159265f / 4)},
      {"sineOut", ease::sineOut, 0.5f, std::sin(3.14159265f / 4)},
      {"sineInOut", ease::sineInOut, 0.25f, 0.1464f},
      {"expoOut end", ease::exponentialOut, 1, 1},
  };
  for (auto& c : cases) EXPECT_NEAR(c.f(c.t), c.v, 1e-3f) << c.name;
  EXPECT_NEAR(ease::rateInOut(0.25f, 3), 0.5f * std::pow(0.5f, 3), 1e-5f);
  EXPECT_NEAR(ease::bezier(0.5f, 0, 0.2f, 0.8f, 1), 0.5f, 1e-5f);
}

TEST_F(EngineTest, SequenceCarriesOvershootIntoNextAction) {
  Node* n = addNode();
  n->runAction(Sequence::create(MoveBy::create(1, Point(100, 0)), MoveBy::create(1, Point(0, 100))));
  auto* am = director->getActionManager();
  am->update(1.25f);  // first action done, a quarter into the second
  EXPECT_FLOAT_EQ(n->getPositionX(), 100);
  EXPECT_NEAR(n->getPositionY(), 25, 1e-3);
  am->update(0.75f);
  EXPECT_NEAR(n->getPositionY(), 100, 1e-3);
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(EngineTest, InstantActionsInSequencesRunExactlyOnce) {
  Node* n = addNode();
  int calls = 0;
  n->runAction(Sequence::create(CallFunc::create([&] { ++calls; }), DelayTime::create(1),
                                CallFunc::create([&] { calls += 10; }), Hide::create()));
  auto* am = director->getActionManager();
  am->update(0.1f);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(n->isVisible());
  am->update(0.5f);
  EXPECT_EQ(calls, 1);
  am->update(0.5f);
  EXPECT_EQ(calls, 11);
  EXPECT_FALSE(n->isVisible());
  am->update(0.5f);
  EXPECT_EQ(calls, 11);

  // a sequence made only of instants finishes on its first step
  calls = 0;
  n->runAction(Sequence::create(CallFunc::create([&] { ++calls; }), CallFunc::create([&] { ++calls; })));
  am->update(0);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(EngineTest, RepeatAndRepeatForeverBoundaries) {
  Node* n = addNode();
  n->runAction(Repeat::create(MoveBy::create(1, Point(10, 0)), 3));
  auto* am = director->getActionManager();
  am->update(1.5f);
  EXPECT_NEAR(n->getPositionX(), 15, 1e-3);
  am->update(1.0f);
  EXPECT_NEAR(n->getPositionX(), 25, 1e-3);
  am->update(5.0f);  // overshoot past the end stops exactly at 3 repeats
  EXPECT_NEAR(n->getPositionX(), 30, 1e-3);
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);

  int calls = 0;
  Node* m = addNode();
  m->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { ++calls; }))));
  am->update(0.4f);
  EXPECT_EQ(calls, 0);
  am->update(0.2f);
  EXPECT_EQ(calls, 1);
  am->update(1.0f);  // crosses two more cycle ends in one step
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(m->getNumberOfRunningActions(), 1u);
}

TEST_F(EngineTest, SpawnRunsAllAndEndsWithTheLongest) {
  Node* n = addNode();
  int calls = 0;
  auto* s = Spawn::create(MoveBy::create(1, Point(100, 0)), RotateBy::create(2, 90), CallFunc::create([&] { ++calls; }));
  EXPECT_FLOAT_EQ(s->getDuration(), 2);
  n->runAction(s);
  auto* am = director->getActionManager();
  am->update(1);
  EXPECT_NEAR(n->getPositionX(), 100, 1e-3);
  EXPECT_NEAR(n->getRotation(), 45, 1e-3);
  am->update(1.5f);
  EXPECT_NEAR(n->getPositionX(), 100, 1e-3);
  EXPECT_NEAR(n->getRotation(), 90, 1e-3);
  EXPECT_EQ(calls, 1);
}

TEST_F(EngineTest, RelativeActionsStackAndBlinkRestores) {
  Node* n = addNode();
  n->runAction(MoveBy::create(1, Point(100, 0)));
  n->runAction(MoveBy::create(1, Point(0, 50)));
  director->getActionManager()->update(1);
  EXPECT_NEAR(n->getPositionX(), 100, 1e-3);
  EXPECT_NEAR(n->getPositionY(), 50, 1e-3);

  n->runAction(Blink::create(1, 2));
  director->getActionManager()->update(0.1f);
  EXPECT_FALSE(n->isVisible());
  director->getActionManager()->update(0.2f);
  EXPECT_TRUE(n->isVisible());
  director->getActionManager()->update(0.05f);
  n->stopAllActions();
  EXPECT_TRUE(n->isVisible());
}

TEST_F(EngineTest, ClonesAreIndependentAndTagsWork) {
  auto* seq = Sequence::create(MoveBy::create(1, Point(10, 0)), ScaleTo::create(1, 2));
  Node* a = addNode();
  Node* b = addNode();
  a->runAction(seq);
  auto* c = seq->clone();
  c->setTag(7);
  b->runAction(c);
  director->getActionManager()->update(1.5f);
  EXPECT_NEAR(a->getPositionX(), 10, 1e-3);
  EXPECT_NEAR(b->getScale(), 1.5f, 1e-3);
  EXPECT_EQ(b->getActionByTag(7), c);
  b->stopActionByTag(7);
  EXPECT_EQ(b->getNumberOfRunningActions(), 0u);
  auto* r = MoveBy::create(1, Point(3, 4))->reverse();
  ASSERT_NE(r, nullptr);
  Node* d = addNode();
  d->runAction(r);
  director->getActionManager()->update(1);
  EXPECT_NEAR(d->getPositionY(), -4, 1e-3);
}

TEST_F(EngineTest, RemoveSelfInsideASequenceIsSafe) {
  Node* n = addNode();
  uint64_t before = Ref::liveObjects();
  n->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(), MoveBy::create(1, Point(5, 5))));
  frames(10);
  EXPECT_EQ(scene->getChildrenCount(), 0u);
  // the node and its actions are gone (the sequence was stopped by the clean-up)
  EXPECT_LT(Ref::liveObjects(), before);
}

TEST_F(EngineTest, ActionsOfAStoppedNodeAreGoneAndPausedNodesWait) {
  Node* n = addNode();
  n->runAction(MoveBy::create(1, Point(100, 0)));
  n->pause();
  director->getActionManager()->update(0.5f);
  EXPECT_FLOAT_EQ(n->getPositionX(), 0);
  n->resume();
  director->getActionManager()->update(0.5f);
  EXPECT_NEAR(n->getPositionX(), 50, 1e-3);
  // an action run on a node outside the scene waits until it enters
  auto* off = Node::create();
  off->runAction(MoveBy::create(1, Point(0, 10)));
  director->getActionManager()->update(0.5f);
  EXPECT_FLOAT_EQ(off->getPositionY(), 0);
  scene->addChild(off);
  director->getActionManager()->update(0.5f);
  EXPECT_NEAR(off->getPositionY(), 5, 1e-3);
}

TEST_F(EngineTest, TimeScaleSpeedsUpActions) {
  Node* n = addNode();
  n->runAction(MoveBy::create(1, Point(100, 0)));
  director->getScheduler()->setTimeScale(2);
  director->mainLoop(0.25f);
  EXPECT_NEAR(n->getPositionX(), 50, 1e-3);
}

TEST_F(EngineTest, ManyNodesFinishingAndRestartingActions) {
  // more nodes than the manager sweeps every frame: finished slots wait for a later sweep
  std::vector<Node*> nodes;
  for (int i = 0; i < 700; ++i) {
    Node* n = addNode();
    n->runAction(MoveBy::create(i % 2 ? 0.1f : 10.0f, Point(10, 0)));
    nodes.push_back(n);
  }
  auto* am = director->getActionManager();
  am->update(0.2f);
  EXPECT_EQ(nodes[1]->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(nodes[0]->getNumberOfRunningActions(), 1u);
  nodes[1]->runAction(MoveBy::create(1, Point(0, 10)));
  nodes[3]->removeFromParent();  // gone while its empty slot is still there
  for (int f = 0; f < 40; ++f) am->update(0.01f);
  EXPECT_NEAR(nodes[1]->getPositionY(), 4, 1e-3);
  EXPECT_NEAR(nodes[0]->getPositionX(), 10 * 0.6f / 10, 1e-3);
  EXPECT_NEAR(nodes[5]->getPositionX(), 10, 1e-3);
}

// The manager's one-action fast path and the sequence's cached slice against simpler forms:
// the same repeating move-then-scale on a node with one action and on a node whose action
// sits behind another (the general list walk) must agree exactly, and both must follow the
// closed form of the motion, over uneven steps that land on, just before and across the
// boundaries of the steps and of whole cycles.
TEST_F(EngineTest, RepeatingSequenceMatchesListWalkAndClosedForm) {
  auto make = [] {
    return RepeatForever::create(Sequence::create(MoveBy::create(0.5f, Point(10, 5)), ScaleBy::create(0.5f, 1.5f)));
  };
  Node* one = addNode();
  Node* listed = addNode();
  one->runAction(make());
  listed->runAction(DelayTime::create(1e6f));
  listed->runAction(make());
  auto* am = director->getActionManager();
  const float dts[] = {0, 0.1f, 0.4f, 0.5f, 0.25f, 0.0001f, 1.7f, 0.2f, 0.3f, 0.05f, 2.25f, 1.0f / 60, 0.75f, 0.125f};
  double total = 0;
  for (int round = 0; round < 3; ++round)
    for (float dt : dts) {
      am->update(dt);
      total += dt;
      ASSERT_EQ(one->getPosition(), listed->getPosition()) << total;
      ASSERT_EQ(one->getScaleX(), listed->getScaleX()) << total;
      ASSERT_EQ(one->getScaleY(), listed->getScaleY()) << total;
      const double cycles = std::floor(total + 1e-6), frac = std::max(0.0, total - cycles);
      const double move = std::min(frac / 0.5, 1.0), grow = std::max(0.0, (frac - 0.5) / 0.5);
      const double scale = std::pow(1.5, cycles) * (1 + 0.5 * grow);
      EXPECT_NEAR(one->getPositionX(), 10 * (cycles + move), 2e-3) << total;
      EXPECT_NEAR(one->getPositionY(), 5 * (cycles + move), 1e-3) << total;
      EXPECT_NEAR(one->getScaleX(), scale, 1e-4 * scale) << total;
      EXPECT_FLOAT_EQ(one->getScaleX(), one->getScaleY());
    }
  EXPECT_EQ(listed->getNumberOfRunningActions(), 2u);
}

// An action inside a repeating sequence that stops actions (its own, by tag, all of them, those
// of a node stepped later in the same frame) or removes its node: nothing runs on afterwards
// and nothing touches freed memory (the sanitizer build is the judge).
TEST_F(EngineTest, StoppingFromInsideARepeatingSequenceIsSafe) {
  struct Case {
    const char* name;
    std::function<void(Node* self, Action* repeat, Node* other)> stop;
    bool stopsOther;
  };
  const Case cases[] = {
      {"stopAllActions", [](Node* n, Action*, Node*) { n->stopAllActions(); }, false},
      {"stopActionByTag", [](Node* n, Action*, Node*) { n->stopActionByTag(5); }, false},
      {"stopAction", [](Node* n, Action* a, Node*) { n->stopAction(a); }, false},
      {"removeFromParent", [](Node* n, Action*, Node*) { n->removeFromParent(); }, false},
      {"other node", [](Node*, Action*, Node* m) { m->stopAllActions(); }, true},
  };
  auto* am = director->getActionManager();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node* n = addNode();
    Node* other = addNode();
    n->retain();  // kept to look at after a removal
    Action* repeat = nullptr;
    repeat = RepeatForever::create(Sequence::create(
        MoveBy::create(0.5f, Point(10, 0)), CallFunc::create([&] { c.stop(n, repeat, other); }),
        ScaleBy::create(0.5f, 2.0f)));
    repeat->setTag(5);
    n->runAction(repeat);
    other->runAction(RepeatForever::create(Sequence::create(MoveBy::create(0.5f, Point(0, 10)),
                                                            ScaleBy::create(0.5f, 2.0f))));
    am->update(0.3f);
    const Point otherBefore = other->getPosition();
    am->update(0.3f);  // the move ends and the call runs
    const Point nAfter = n->getPosition();
    EXPECT_EQ(n->getNumberOfRunningActions(), c.stopsOther ? 1u : 0u);
    EXPECT_EQ(other->getNumberOfRunningActions(), c.stopsOther ? 0u : 1u);
    if (c.stopsOther) EXPECT_EQ(other->getPosition(), otherBefore);
    for (int f = 0; f < 5; ++f) am->update(0.3f);
    if (!c.stopsOther) {
      EXPECT_EQ(n->getPosition(), nAfter);
      EXPECT_GT(other->getPositionY(), otherBefore.y);
    } else {
      EXPECT_EQ(other->getPosition(), otherBefore);
    }
    n->release();
    scene->removeAllChildren();
    am->update(0);
  }
}

// The manager runs a node's lone move or scale chain on values of its own. Every chain must
// give, frame by frame, the same node and the same action state as the objects' own step
// (the twin node also runs a long delay, so its chain is stepped by the objects), and the
// objects must look up to date whenever they are asked.
TEST_F(EngineTest, ChainsRunByTheManagerMatchTheObjectsFrameByFrame) {
  struct Chain {
    const char* name;
    std::function<Action*()> make;
  };
  const Chain chains[] = {
      {"move alone", [] { return MoveBy::create(0.7f, Point(13, -4)); }},
      {"scale alone", [] { return ScaleTo::create(0.45f, 2.5f, 0.5f); }},
      {"sequence", [] { return Sequence::create(MoveTo::create(0.3f, Point(50, 60)), ScaleBy::create(0.2f, 3)); }},
      {"repeated move", [] { return RepeatForever::create(MoveBy::create(0.25f, Point(1, 2))); }},
      {"repeated sequence with a delay and an instant step",
       [] {
         return RepeatForever::create(Sequence::create(MoveBy::create(0.2f, Point(5, 0)), DelayTime::create(0.1f),
                                                       Show::create(), ScaleBy::create(0.3f, 1.25f)));
       }},
  };
  // frame lengths: ordinary frames, a pause, long frames that cross several steps, and a
  // frame going back in time, which the objects must take themselves
  const float f = 1.0f / 60;
  const float dts[] = {f, f, 0, 0.05f, f, f, f, f, f, f, f, f, f, f, f, f, f, f, 1.0f / 30, 0.4f, f, -0.01f, f,
                       f, 0.0001f, 1.3f, f, f, 0.2f};
  auto* am = director->getActionManager();
  for (const Chain& c : chains) {
    SCOPED_TRACE(c.name);
    Node* lent = addNode();
    Node* twin = addNode();
    Action* a = c.make();
    Action* b = c.make();
    lent->runAction(a);
    twin->runAction(DelayTime::create(1e6f));
    twin->runAction(b);
    auto elapsed = [](Action* x) {
      auto* interval = dynamic_cast<ActionInterval*>(x);
      return interval ? interval->getElapsed() : -1.0f;
    };
    auto inner = [](Action* x) -> Action* {
      if (auto* r = dynamic_cast<RepeatForever*>(x)) return r->getInnerAction();
      return x;
    };
    int frame = 0;
    for (int round = 0; round < 4; ++round)
      for (float dt : dts) {
        am->update(dt);
        ASSERT_EQ(lent->getPosition(), twin->getPosition());
        ASSERT_EQ(lent->getScaleX(), twin->getScaleX());
        ASSERT_EQ(lent->getScaleY(), twin->getScaleY());
        ASSERT_EQ(lent->getNumberOfRunningActions(), twin->getNumberOfRunningActions() - 1);
        if (lent->getNumberOfRunningActions() == 0 || ++frame % 3 != 0) continue;
        // asking the objects mid-chain gives their running values back (not every frame: a
        // question takes the values back until the next frame lends them again)
        ASSERT_EQ(elapsed(inner(a)), elapsed(inner(b)));
        ASSERT_EQ(a->isDone(), b->isDone());
        if (auto* s = dynamic_cast<Sequence*>(inner(a)))
          for (size_t i = 0; i < s->getActions().size(); ++i)
            ASSERT_EQ(elapsed(s->getActions()[i]), elapsed(static_cast<Sequence*>(inner(b))->getActions()[i]));
      }
    scene->removeAllChildren();
    am->update(0);
  }
}

// What happens to a lent chain from outside: the node is moved by hand (a move stacks on
// it), the action is stopped and run again on another node, its duration is changed, or the
// node's own position setter stops or starts actions. All as the objects would do it, and
// nothing touches freed memory (the sanitizer build is the judge).
TEST_F(EngineTest, LentChainsFollowChangesFromOutside) {
  auto* am = director->getActionManager();
  {
    SCOPED_TRACE("moved by hand");
    Node* n = addNode();
    n->runAction(MoveBy::create(1, Point(10, 0)));
    for (int f = 0; f < 6; ++f) am->update(0.1f);
    n->setPosition(n->getPosition() + Point(0, 100));
    for (int f = 0; f < 4; ++f) am->update(0.1f);
    EXPECT_NEAR(n->getPositionX(), 10, 1e-4);
    EXPECT_NEAR(n->getPositionY(), 100, 1e-4);
  }
  {
    SCOPED_TRACE("stopped, then run again elsewhere");
    Node* n = addNode();
    Node* m = addNode();
    auto* move = MoveBy::create(1, Point(10, 0));
    move->retain();
    n->runAction(move);
    for (int f = 0; f < 5; ++f) am->update(0.1f);
    n->stopAction(move);
    EXPECT_NEAR(move->getElapsed(), 0.5f, 1e-5);
    EXPECT_NEAR(n->getPositionX(), 5, 1e-4);
    m->runAction(move);
    for (int f = 0; f < 3; ++f) am->update(0.1f);
    EXPECT_NEAR(move->getElapsed(), 0.3f, 1e-5);
    EXPECT_NEAR(m->getPositionX(), 3, 1e-4);
    EXPECT_NEAR(n->getPositionX(), 5, 1e-4);
    move->release();
  }
  {
    SCOPED_TRACE("duration changed while running");
    Node* n = addNode();
    auto* scale = ScaleTo::create(1, 3);
    n->runAction(scale);
    for (int f = 0; f < 2; ++f) am->update(0.25f);
    scale->setDuration(2);
    am->update(0.5f);  // 1 s of 2
    EXPECT_NEAR(n->getScale(), 2, 1e-5);
  }
  struct Setter : Node {
    std::function<void(Setter*)> onMove;
    int calls = 0;
    void setPosition(const Point& p) override {
      Node::setPosition(p);
      if (++calls == 3 && onMove) onMove(this);
    }
  };
  struct Case {
    const char* name;
    std::function<void(Setter*)> onMove;
    size_t actionsAfter;
  };
  const Case cases[] = {
      {"stops its actions", [](Setter* s) { s->stopAllActions(); }, 0},
      {"removes itself", [](Setter* s) { s->removeFromParent(); }, 0},
      {"starts another action", [](Setter* s) { s->runAction(RotateBy::create(1, 90)); }, 2},
      {"starts actions on many other nodes",
       [this](Setter*) {
         for (int i = 0; i < 200; ++i) addNode()->runAction(MoveBy::create(1, Point(1, 1)));
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* s = new Setter();
    s->autorelease();
    s->onMove = c.onMove;
    scene->addChild(s);
    s->retain();
    s->runAction(RepeatForever::create(MoveBy::create(0.5f, Point(6, 0))));
    for (int f = 0; f < 8; ++f) am->update(0.1f);
    EXPECT_EQ(s->getNumberOfRunningActions(), c.actionsAfter);
    if (c.actionsAfter == 0) {
      const Point held = s->getPosition();
      am->update(0.1f);
      EXPECT_EQ(s->getPosition(), held);
    } else {
      EXPECT_NEAR(s->getPositionX(), 9.6f, 1e-4);  // 0.8 s at 12 per second, no step lost
    }
    s->release();
    scene->removeAllChildren();
    am->update(0);
  }
}
