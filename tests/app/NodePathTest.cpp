/*
 * Checks the node helpers against a small live scene: lookup by name and tag paths, point hits,
 * stretch rules, route actions and the elliptical radius test. The fixture rebuilds the director
 * and scene for each test, and named() attaches nodes to that tree. Config is not part of that
 * reset, so a test that changes it puts the value back itself.
 */
#include <gtest/gtest.h>

#include "app/Config.h"
#include "app/ValueConvert.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "framework/Text.h"

namespace {

using engine::Node;

struct NodePath : ::testing::Test {
  engine::Director* director = engine::Director::getInstance();
  engine::Scene* scene = nullptr;
  Node* named(Node* parent, const char* name, int tag = -1) {
    Node* n = Node::create();
    n->setName(name);
    n->setTag(tag);
    parent->addChild(n);
    return n;
  }
  void SetUp() override {
    director->reset();
    scene = engine::Scene::create();
    director->runWithScene(scene);
    // One frame of zero length lets the director process the scene without advancing time.
    director->mainLoop(0);
  }
  void TearDown() override { director->reset(); }
};

TEST_F(NodePath, PathsAndTags) {
  Node* hud = named(scene, "hud", 1);
  Node* score = named(hud, "score", 2);
  Node* menu = named(hud, "menu", 3);
  Node* play = named(menu, "play", 4);
  EXPECT_EQ(getNodeByPath(hud, "menu/play"), play);
  EXPECT_EQ(getNodeByPath(play, "../../score"), score);
  EXPECT_EQ(getNodeByPath(play, "./."), play);
  EXPECT_EQ(getNodeByPath(play, "/hud/score"), score);
  EXPECT_EQ(getNodeByPath(play, "/"), scene);
  EXPECT_EQ(getNodeByPath(play, ""), play);
  // The first missing step ends the search with nullptr, so "deeper" is not looked up from some
  // other node.
  EXPECT_EQ(getNodeByPath(play, "nothing/deeper"), nullptr);
  EXPECT_EQ(getNodeByPath(nullptr, "a"), nullptr);
  Node* loose = Node::create();  // not in a scene: "/" is the running scene
  EXPECT_EQ(getNodeByPath(loose, "/hud"), hud);
  // Tags are matched level by level from the scene's children: 1 is hud, 3 is menu, 4 is play. No
  // child of hud has tag 9, so the second path fails.
  EXPECT_EQ(getNodeByTagsPath(scene, {1, 3, 4}), play);
  EXPECT_EQ(getNodeByTagsPath(scene, {1, 9, 4}), nullptr);
}

TEST_F(NodePath, PointInNodeNeedsVisibleChainAndStrictInside) {
  Node* box = named(scene, "box");
  box->setContentSize(Size(100, 50));
  box->setPosition(Point(10, 10));
  EXPECT_TRUE(checkPointInNode(box, Point(50, 30)));
  EXPECT_FALSE(checkPointInNode(box, Point(10, 30)));  // on the edge
  EXPECT_FALSE(checkPointInNode(box, Point(200, 30)));
  // Hiding the scene is enough to fail the same point that passed before, although the box itself
  // is still visible.
  scene->setVisible(false);
  EXPECT_FALSE(checkPointInNode(box, Point(50, 30)));
  scene->setVisible(true);
  EXPECT_FALSE(checkPointInNode(nullptr, Point()));
}

TEST_F(NodePath, StretchModesAndLimits) {
  // The node is 100x25, so a 200x100 target gives ratios 2 and 4. "min" and "max" apply one of
  // them to both axes, while "x" and "y" leave the other axis at 1. Limits come last: maxx:1.5
  // lowers 2 to 1.5 and miny:5 raises 4 to 5. A zero target width leaves the scale at 1.
  struct Case { const char* rule; float sx, sy; } cases[] = {
      {"200x100:min", 2, 2},     {"200x100:max", 4, 4},        {"200x100:x", 2, 1}, {"200x100:y", 1, 4},
      {"200x100:xy", 2, 4},      {"200x100:none", 1, 1},        {"200x100:min[max:1]", 1, 1},
      {"200x100:xy[maxx:1.5,miny:5]", 1.5f, 5}, {"0x100:xy", 1, 1},
  };
  for (auto& c : cases) {
    Node* n = Node::create();
    n->setContentSize(Size(100, 25));
    strechNode(n, strToStrech(c.rule));
    EXPECT_FLOAT_EQ(n->getScaleX(), c.sx) << c.rule;
    EXPECT_FLOAT_EQ(n->getScaleY(), c.sy) << c.rule;
  }
  strechNode(nullptr, strToStrech("1x1:xy"));
}

TEST_F(NodePath, RouteActionAndEllipse) {
  // A single point has no leg to walk, so there is no action.
  EXPECT_EQ(createRouteAction({Point(0, 0)}, 10), nullptr);
  Node* n = named(scene, "walker");
  auto* route = createRouteAction({Point(0, 0), Point(30, 40), Point(30, 0)}, 50);
  ASSERT_TRUE(route);
  EXPECT_FLOAT_EQ(route->getDuration(), 1.8f);  // 50 / 50 + 40 / 50
  n->runAction(route);
  // 120 frames make 2 seconds, longer than the 1.8 of the route, so the walker has to rest on the
  // last point.
  for (int i = 0; i < 120; ++i) director->mainLoop(1.0f / 60);
  EXPECT_NEAR(n->getPositionX(), 30, 1e-3);
  EXPECT_NEAR(n->getPositionY(), 0, 1e-3);

  // A value of 2 halves the vertical reach: radius 10 allows 5 up or down, so 4.9 is inside and
  // 5.1 outside, while 9.9 sideways still counts.
  Config::set("isometricValue", "2");
  EXPECT_TRUE(checkRadiusByEllipse(Point(0, 0), Point(0, 4.9f), 10));
  EXPECT_FALSE(checkRadiusByEllipse(Point(0, 0), Point(0, 5.1f), 10));
  EXPECT_TRUE(checkRadiusByEllipse(Point(0, 0), Point(9.9f, 0), 10));
  Config::set("isometricValue", "");
}

}  // namespace
