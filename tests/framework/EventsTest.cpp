/*
 * Checks the events a layout can attach to a node: a named list is run through runEvent, or a
 * single event is built by name, given parameters and executed. Layouts come in as XML text; load
 * keeps the built node in owner and puts it in the scene. Actions and delays need time to pass, so
 * those tests step the main loop before they look. Sounds are checked through the engine's own
 * record of effects.
 */
#include <gtest/gtest.h>

#include "FrameworkFixture.h"
#include "app/ValueConvert.h"
#include "engine/Audio.h"
#include "engine/Scheduler.h"
#include "framework/AudioEngine.h"
#include "framework/Events.h"
#include "framework/NodeExt.h"

namespace {

using engine::Node;

struct Events : FrameworkTest {
  IntrusivePtr<NodeExt_> owner;
  void SetUp() override {
    // The base set-up clears the macros, so snd can only be defined after it. The audio reset lets
    // a test count effects from zero.
    FrameworkTest::SetUp();
    engine::Audio::getInstance()->reset();
    xmlLoader::macros::set("snd", "audio/click.wav");
  }
  // Builds an owner from a layout and puts it in the scene.
  NodeExt_* load(const std::string& xml) {
    auto n = build(xml);
    owner = IntrusivePtr<NodeExt_>(dynamic_cast<NodeExt_*>(n.ptr()));
    if (owner) scene->addChild(owner);
    return owner.ptr();
  }
};

TEST_F(Events, RunTwiceStopOnceLeavesOneCopy) {
  auto* o = load(R"(<n type="nodeext">
      <actions><a name="spin" value="RotateBy[10,360]"/></actions>
      <events>
        <list name="go"><runaction action="spin"/></list>
        <list name="halt"><stopaction action="spin"/></list>
        <list name="missing"><runaction action="nope"/></list>
        <list name="all"><stopallaction/></list>
      </events></n>)");
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->runEvent("go"));
  EXPECT_TRUE(o->runEvent("go"));
  EXPECT_EQ(o->getNumberOfRunningActions(), 2u);
  // Each run added a copy, and one stop takes away one of them, so 2 becomes 1.
  o->runEvent("halt");
  EXPECT_EQ(o->getNumberOfRunningActions(), 1u);
  o->runEvent("missing");
  EXPECT_EQ(o->getNumberOfRunningActions(), 1u);
  EXPECT_FALSE(o->runEvent("no such list"));
  o->runEvent("all");
  EXPECT_EQ(o->getNumberOfRunningActions(), 0u);
  // The stored action is a template: running copies never starts it.
  EXPECT_EQ(o->getAction("spin")->getTarget(), nullptr);
}

TEST_F(Events, TargetsTagsBeforePathAndRunEventUsesOwner) {
  auto* o = load(R"(<n type="nodeext">
      <children>
        <node type="node" name="p" tag="1"><children><node type="node" name="q" tag="2"/></children></node>
        <node type="node" name="r"/>
      </children>
      <events>
        <list name="set"><setproperty targettags="1,2" target="r" property="x" value="5"/></list>
        <list name="nowhere"><setproperty target="zz" property="x" value="1"/></list>
        <list name="chain"><runevent event="set" target="r"/></list>
      </events></n>)");
  ASSERT_TRUE(o);
  Node* q = getNodeByPath(o, "p/q");
  Node* r = o->getChildByName("r");
  o->runEvent("chain");  // runs the owner's own list, whatever the target says
  // Tags and a path are both given, and the tags win: 1 then 2 lead from p to its child q, while
  // r, named by the path, stays at 0.
  EXPECT_FLOAT_EQ(q->getPositionX(), 5);
  EXPECT_FLOAT_EQ(r->getPositionX(), 0);
  // A target that is not found is skipped; the owner does not stand in for it.
  o->runEvent("nowhere");
  EXPECT_FLOAT_EQ(o->getPositionX(), 0);
}

TEST_F(Events, SetPropertyFallsBackToTheNodesOwnNames) {
  struct Own : NodeExt_ {
    std::string got;
    // Accepts only its own name. The event has to pass a property name it does not know on to this
    // method, or got stays empty.
    bool setProperty(const std::string& name, const std::string& value) override {
      if (name == "mine") { got = value; return true; }
      return false;
    }
  };
  auto own = make_intrusive<Own>();
  own->init();
  scene->addChild(own);
  auto e = EventBase::create("setproperty");
  ASSERT_TRUE(e);
  e->setParam("property", "mine");
  e->setParam("value", "hello");
  e->execute(own);
  EXPECT_EQ(own->got, "hello");
}

TEST_F(Events, CreateNodeInlineAddsOnceWithOffsetAndZ) {
  auto* o = load(R"(<n type="nodeext" pos="100x50">
      <events><list name="make">
        <createnode posinfo_offset="10x20" additionalzorder="5"><node type="node" name="made"/></createnode>
      </list></events></n>)");
  ASSERT_TRUE(o);
  o->runEvent("make");
  o->runEvent("make");
  ASSERT_EQ(o->getChildrenCount(), 1u);
  Node* made = o->getChildByName("made");
  // The owner's position plus the offset gives 100+10 and 50+20. The z order is the extra 5 minus
  // the y of 70, so nodes higher up are drawn further back.
  EXPECT_EQ(made->getPosition(), Point(110, 70));
  EXPECT_EQ(made->getLocalZOrder(), 5 - 70);
}

TEST_F(Events, PlaySoundPredelayPlaysOnce) {
  auto e = EventBase::create("playsound");
  e->setParam("sound", "##snd##");
  e->setParam("predelay", "1");
  // The delay is read back as a number with two decimals, not as the text that was given.
  EXPECT_EQ(e->getParam("predelay"), "1.00");
  e->execute(nullptr);
  e->execute(nullptr);
  // 70 frames pass the one-second delay; the second execute, made during the wait, has not added
  // another sound.
  frames(70);
  EXPECT_EQ(engine::Audio::getInstance()->getEffects().size(), 1u);
}

TEST_F(Events, LoopedSoundStopsAfterDurationOnlyTheLatest) {
  auto e = IntrusivePtr<EventPlaySound>(dynamic_cast<EventPlaySound*>(EventBase::create("playsound").ptr()));
  ASSERT_TRUE(e);
  e->setParam("sound", "##snd##");
  e->setParam("looped", "yes");
  e->setParam("duration", "3");
  e->execute(nullptr);
  int first = e->playingId();
  ASSERT_NE(first, -1);
  frames(60);  // one second later, a second loop
  e->execute(nullptr);
  int second = e->playingId();
  EXPECT_NE(first, second);
  // At 3.5 s only the stop set at 0 s, due at 3 s, has come. It ends the loop that playingId names
  // by then, the second one, and the first plays on.
  frames(150);  // past the pending stop of the first execution
  auto* audio = engine::Audio::getInstance();
  EXPECT_TRUE(audio->isEffectPlaying(static_cast<unsigned>(first)));
  EXPECT_FALSE(audio->isEffectPlaying(static_cast<unsigned>(second)));
}

TEST_F(Events, MissingSoundFileGivesMinusOne) {
  auto e = IntrusivePtr<EventPlaySound>(dynamic_cast<EventPlaySound*>(EventBase::create("playsound").ptr()));
  e->setParam("sound", "audio/none.wav");
  e->execute(nullptr);
  EXPECT_EQ(e->playingId(), -1);
}

TEST_F(Events, FactoryNamesOfTheFrameworkEvents) {
  for (const char* n : {"action", "runaction", "runevent", "stopaction", "stopallaction", "setproperty",
                        "playsound", "createnode"})
    EXPECT_TRUE(EventBase::create(n)) << n;
  EXPECT_FALSE(EventBase::create("node"));  // a node is not an event
  EXPECT_FALSE(EventBase::create("RUNACTION"));
}

}  // namespace
