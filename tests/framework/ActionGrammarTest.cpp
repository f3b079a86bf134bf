/*
 * Checks the small text language that describes actions, such as
 * Sequence[DelayTime[0.5],FadeOut[0.25]]. The first tests only parse: they look at the duration of
 * what load_action built, or at the empty handle and the log line a faulty text gives. The last
 * two run the built actions on a node in the fixture's scene and look at where the node ends up.
 */
#include <gtest/gtest.h>

#include "FrameworkFixture.h"
#include "app/ValueConvert.h"
#include "engine/Action.h"
#include "engine/ActionInterval.h"

namespace {

using engine::Action;
using engine::FiniteTimeAction;

struct ActionGrammar : FrameworkTest {
  // Gives -1 both when nothing was built and when the action has no duration to ask for, so
  // neither can be mistaken for an action of zero length.
  float duration(const std::string& text) {
    auto a = xmlLoader::load_action(text);
    auto* f = dynamic_cast<FiniteTimeAction*>(a.ptr());
    return f ? f->getDuration() : -1;
  }
};

TEST_F(ActionGrammar, WhitespaceBracketsAndNames) {
  EXPECT_FLOAT_EQ(duration("DelayTime[ 1 ]"), 1);
  EXPECT_FLOAT_EQ(duration("DelayTime[\n\t1\r]"), 1);
  EXPECT_TRUE(xmlLoader::load_action("Show[]"));
  EXPECT_FALSE(xmlLoader::load_action("Show"));        // no brackets: no name
  EXPECT_FALSE(xmlLoader::load_action("show[]"));      // names are case-sensitive
  EXPECT_FALSE(xmlLoader::load_action("Teleport[1]"));
  EXPECT_FALSE(xmlLoader::load_action("Sequence[DelayTime[1]"));  // unbalanced
  // A sequence adds its parts, 0.5 + 0.25 + 0 = 0.75, while the spawn below lasts as long as its
  // longest part, 2.
  EXPECT_FLOAT_EQ(duration("Sequence[DelayTime[0.5],FadeOut[0.25],RemoveSelf[]]"), 0.75f);
  EXPECT_FLOAT_EQ(duration("Spawn[DelayTime[0.5],MoveBy[2,1,1]]"), 2);
  xmlLoader::macros::set("t", "3");
  EXPECT_FLOAT_EQ(duration("DelayTime[##t##]"), 3);
}

TEST_F(ActionGrammar, RangesPickWithinBounds) {
  for (int i = 0; i < 50; ++i) {
    float d = duration("DelayTime[1..3]");
    EXPECT_GE(d, 1);
    EXPECT_LT(d, 3);
  }
}

// An action text that lacks required parameters used to read past the list.
TEST_F(ActionGrammar, MissingParametersBuildNothing) {
  const char* incomplete[] = {"DelayTime[]", "MoveTo[1,2]", "JumpBy[1,2,3,4]", "TintTo[1,2,3]",
                              "Repeat[RotateBy[1,360]]", "EaseIn[MoveBy[1,1,1]]", "Bezier[DelayTime[1],0,1]",
                              "RepeatForever[]", "Text[1]"};
  for (const char* t : incomplete) {
    EXPECT_FALSE(xmlLoader::load_action(t)) << t;
    // The message names the outermost action and then the whole text: Text[1] gives "action [Text]
    // is missing parameters: [Text[1]]".
    EXPECT_TRUE(log_once_was_logged(std::string("action [") +
                                    std::string(t).substr(0, std::string(t).find('[')) +
                                    "] is missing parameters: [" + t + "]"))
        << t;
  }
  // The inner action of easing wrappers and RepeatForever must be timed.
  EXPECT_FALSE(xmlLoader::load_action("RepeatForever[Show[]]"));
  EXPECT_FALSE(xmlLoader::load_action("SineIn[Hide[]]"));
}

TEST_F(ActionGrammar, RepeatRotatesThreeTimes) {
  engine::Node* n = engine::Node::create();
  scene->addChild(n);
  auto a = xmlLoader::load_action("Repeat[RotateBy[1,360],3]");
  ASSERT_TRUE(a);
  n->runAction(a);
  // 185 frames are a little over the 3 seconds of three one-second turns, so the action has ended
  // at 3 * 360 = 1080 degrees.
  frames(60 * 3 + 5, 1.0f / 60);
  EXPECT_NEAR(n->getRotation(), 1080, 1e-2);
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionGrammar, EasingAndBezierWrapTimedActions) {
  for (const char* t : {"EaseIn[MoveBy[1,10,0],2]", "BounceOut[MoveBy[1,10,0]]", "BackInOut[MoveBy[1,10,0]]",
                        "SineOut[MoveBy[1,10,0]]", "Bezier[MoveBy[1,10,0],0,0.5,0.5,1]", "RepeatForever[RotateBy[1,90]]"}) {
    engine::Node* n = engine::Node::create();
    scene->addChild(n);
    auto a = xmlLoader::load_action(t);
    ASSERT_TRUE(a) << t;
    n->runAction(a);
    // 70 frames outlast the one-second moves, so each must have arrived at x 10 whatever its
    // curve. RepeatForever does not end, so it need only have turned.
    frames(70);
    if (std::string(t).find("MoveBy") != std::string::npos) EXPECT_NEAR(n->getPositionX(), 10, 1e-3) << t;
    else EXPECT_GT(n->getRotation(), 0) << t;
  }
}

}  // namespace
