/*
 * Exercises the node tree and what drives it: coordinate conversion, child order, colour cascade,
 * enter and exit calls, update hooks, the scene stack and the view's scaling. Nodes are reference
 * counted, so the tests take care who holds one when it leaves its parent or when a frame drains
 * the autorelease pool. Pushing or replacing a scene is only a request until a frame runs, which
 * is why such calls are followed by frames.
 */
#include <string>

#include "EngineFixture.h"

using namespace engine;

TEST_F(EngineTest, TransformsAndConversions) {
  // Each case pairs a local point with its world point, and the loop checks the conversion in both
  // directions.
  struct C {
    const char* name;
    Point pos, anchor, scale;
    float rotation;
    bool ignoreAnchor;
    Point local, world;
  } cases[] = {
      {"plain", {10, 20}, {0, 0}, {1, 1}, 0, false, {1, 2}, {11, 22}},
      {"anchor centre", {100, 100}, {0.5f, 0.5f}, {1, 1}, 0, false, {0, 0}, {90, 80}},
      {"scaled about anchor", {100, 100}, {0.5f, 0.5f}, {2, 3}, 0, false, {20, 40}, {120, 160}},
      {"rotated 90 clockwise", {0, 0}, {0, 0}, {1, 1}, 90, false, {10, 0}, {0, -10}},
      {"ignore anchor", {5, 5}, {0.5f, 0.5f}, {1, 1}, 0, true, {0, 0}, {5, 5}},
  };
  for (auto& c : cases) {
    Node* n = addNode();
    // With this size a centre anchor lies at (10, 20), so local (0, 0) lands at (90, 80). In the
    // scaled case (20, 40) is (10, 20) away from the anchor, giving 100 + 10 * 2 = 120 and 100 +
    // 20 * 3 = 160.
    n->setContentSize(Size(20, 40));
    n->setPosition(c.pos);
    n->setAnchorPoint(c.anchor);
    n->setScale(c.scale.x, c.scale.y);
    // Degrees, clockwise with y pointing up: a quarter turn takes (10, 0) to (0, -10).
    n->setRotation(c.rotation);
    // When set, the position places the lower left corner, whatever the anchor is.
    n->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
    Point w = n->convertToWorldSpace(c.local);
    EXPECT_NEAR(w.x, c.world.x, 1e-3) << c.name;
    EXPECT_NEAR(w.y, c.world.y, 1e-3) << c.name;
    Point back = n->convertToNodeSpace(c.world);
    EXPECT_NEAR(back.x, c.local.x, 1e-3) << c.name;
    EXPECT_NEAR(back.y, c.local.y, 1e-3) << c.name;
    n->removeFromParent();
  }
  // nested: the child's world point goes through both parents
  Node* a = addNode();
  a->setPosition(100, 0);
  a->setScale(2);
  Node* b = addNode(a);
  b->setPosition(10, 10);
  // In a's space the point is (11, 11); a doubles it to (22, 22) and moves it by 100 to (122, 22).
  Point w = b->convertToWorldSpace(Point(1, 1));
  EXPECT_NEAR(w.x, 122, 1e-3);
  EXPECT_NEAR(w.y, 22, 1e-3);
  // Measures from the anchor instead of the corner. b has no size, so both are the same point
  // here.
  Point ar = b->convertToNodeSpaceAR(Point(122, 22));
  EXPECT_NEAR(ar.x, 1, 1e-3);
  Rect bb = a->getBoundingBox();
  EXPECT_FLOAT_EQ(bb.origin.x, 100);
}

TEST_F(EngineTest, ChildrenSortByZStableInOrderOfArrival) {
  auto name = [&](const char* s, int z) {
    Node* n = Node::create();
    n->setName(s);
    scene->addChild(n, z);
    return n;
  };
  name("a", 1);
  Node* b = name("b", 0);
  name("c", 1);
  name("d", -1);
  name("e", 0);
  auto order = [&] {
    std::string s;
    for (Node* n : scene->getChildren()) s += n->getName();
    return s;
  };
  // d has z -1, then b and e with 0, then a and c with 1; equal z keeps the order of adding.
  EXPECT_EQ(order(), "dbeac");
  b->setLocalZOrder(0);  // same z: stays
  EXPECT_EQ(order(), "dbeac");
  b->setLocalZOrder(1);  // new z: goes after the others of that z
  EXPECT_EQ(order(), "deacb");
  EXPECT_EQ(scene->getChildByName("c")->getName(), "c");
  scene->removeChildByName("c");
  EXPECT_EQ(order(), "deab");
}

TEST_F(EngineTest, ColourAndOpacityCascade) {
  Node* parent = addNode();
  Node* child = addNode(parent);
  parent->setOpacity(128);
  parent->setColor(Color3B(255, 0, 128));
  // Cascading is off at first, so the parent's values do not reach the child.
  EXPECT_EQ(child->getDisplayedOpacity(), 255);
  parent->setCascadeOpacityEnabled(true);
  parent->setCascadeColorEnabled(true);
  // Switching it on updates children that are already there.
  EXPECT_EQ(child->getDisplayedOpacity(), 128);
  child->setOpacity(128);
  // 128 * 128 / 255 is about 64.
  EXPECT_EQ(child->getDisplayedOpacity(), 64);
  EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 128));
  Node* late = addNode(parent);
  // A child added later takes the parent's opacity into account at once.
  EXPECT_EQ(late->getDisplayedOpacity(), 128);
  parent->setCascadeOpacityEnabled(false);
  // Without the cascade the child shows its own value again, which the cascade never overwrote.
  EXPECT_EQ(child->getDisplayedOpacity(), 128);
  EXPECT_EQ(child->getOpacity(), 128);
}

TEST_F(EngineTest, EnterExitCleanupAndExitCallback) {
  std::string log;
  // Logs after the base class on entering and before it on leaving. The base call is what reaches
  // the children, so a child enters before its parent and leaves after it.
  struct Probe : Node {
    std::string* log;
    std::string tag;
    void onEnter() override { Node::onEnter(); *log += "+" + tag; }
    void onExit() override { *log += "-" + tag; Node::onExit(); }
  };
  auto* p = new Probe();
  p->log = &log;
  p->tag = "p";
  // The pool now owns the first reference. No frame runs in this test, so p can still be read
  // after its removal.
  p->autorelease();
  auto* c = new Probe();
  c->log = &log;
  c->tag = "c";
  c->autorelease();
  p->addChild(c);
  // Adding to a parent that is not running does not enter the child.
  EXPECT_FALSE(c->isRunning());
  scene->addChild(p);
  EXPECT_EQ(log, "+c+p");
  EXPECT_TRUE(c->isRunning());
  int exits = 0;
  p->setOnExitCallback([&] { ++exits; });
  p->removeFromParent();
  EXPECT_EQ(log, "+c+p-p-c");
  EXPECT_EQ(exits, 1);
  EXPECT_FALSE(c->isRunning());
  EXPECT_EQ(p->getParent(), nullptr);
}

TEST_F(EngineTest, UpdateHookRunsOnlyWhileRunning) {
  struct Ticker : Node {
    float total = 0;
    void update(float dt) override { total += dt; }
  };
  auto* t = new Ticker();  // our own reference: the frame below drains the pool
  // Scheduled while off the scene, the hook is held back until the node enters.
  t->scheduleUpdate();
  director->mainLoop(0.5f);
  EXPECT_FLOAT_EQ(t->total, 0);
  scene->addChild(t);
  director->mainLoop(0.5f);
  // Only the second frame counts; the time missed before is not made up.
  EXPECT_FLOAT_EQ(t->total, 0.5f);
  t->unscheduleUpdate();
  director->mainLoop(0.5f);
  EXPECT_FLOAT_EQ(t->total, 0.5f);
  t->release();
}

TEST_F(EngineTest, SceneStackPushPopReplace) {
  auto* s2 = Scene::create();
  director->pushScene(s2);
  EXPECT_EQ(director->getRunningScene(), scene);  // changes at the end of the frame's update
  frames(1);
  EXPECT_EQ(director->getRunningScene(), s2);
  // The covered scene has left but stays on the stack, and it enters again once it is uncovered.
  EXPECT_FALSE(scene->isRunning());
  auto* s3 = Scene::create();
  director->replaceScene(s3);
  frames(1);
  EXPECT_EQ(director->getRunningScene(), s3);
  // Replacing swaps the top entry, so the stack holds scene and s3.
  EXPECT_EQ(director->getSceneStackSize(), 2u);
  director->popScene();
  frames(1);
  EXPECT_EQ(director->getRunningScene(), scene);
  EXPECT_TRUE(scene->isRunning());
  director->popScene();
  // Popping the last scene ends the director without waiting for a frame.
  EXPECT_TRUE(director->isEnded());
  EXPECT_EQ(director->getRunningScene(), nullptr);
}

TEST(GLViewTest, ShowAllLetterboxesAndConvertsScreenPoints) {
  auto* v = GLView::createWithRect("t", Rect(0, 0, 1000, 1000));
  v->retain();
  // SHOW_ALL takes the smaller of 1000 / 1000 and 1000 / 500, so the scale is 1. The picture is
  // 500 high and the other 500 are split into bars of 250.
  v->setDesignResolutionSize(1000, 500, ResolutionPolicy::SHOW_ALL);
  EXPECT_FLOAT_EQ(v->getScaleX(), 1);
  Rect vp = v->getViewPortRect();
  EXPECT_FLOAT_EQ(vp.origin.y, 250);
  EXPECT_FLOAT_EQ(vp.size.height, 500);
  EXPECT_EQ(v->getVisibleSize(), Size(1000, 500));
  // the screen's top-left pixel row of the picture is 250 px down
  Point p = v->convertScreenToDesign(0, 250);
  EXPECT_FLOAT_EQ(p.x, 0);
  EXPECT_FLOAT_EQ(p.y, 500);
  // Now the height limits the scale, min(2, 1) = 1, and the bars of (2000 - 1000) / 2 = 500 are at
  // the sides.
  v->setFrameSize(2000, 500);
  EXPECT_FLOAT_EQ(v->getScaleX(), 1);
  EXPECT_FLOAT_EQ(v->getViewPortRect().origin.x, 500);
  // The left bar is taken off, 1500 - 500 = 1000, and y is flipped, because screen y runs down and
  // design y up.
  Point q = v->convertScreenToDesign(1500, 500);
  EXPECT_FLOAT_EQ(q.x, 1000);
  EXPECT_FLOAT_EQ(q.y, 0);
  v->release();
}

TEST_F(EngineTest, EndingFromInsideAFrameWaitsForTheFrameToFinish) {
  struct Ender : Node {
    int ticks = 0;
    void update(float) override {
      ++ticks;
      // Tearing down right here would free this node during its own update, and the next line
      // would write to freed memory.
      Director::getInstance()->end();
      setPosition(1, 1);  // still alive while the frame runs
    }
  };
  auto* e = new Ender();
  e->autorelease();
  scene->addChild(e);
  e->scheduleUpdate();
  // With the pool's reference still there, the node would survive an early teardown and the test
  // would prove nothing. The frame below may delete it, so e is not used afterwards.
  AutoreleasePool::instance().drain();  // only the scene holds the node now
  frames(1);
  EXPECT_TRUE(director->isEnded());
  EXPECT_EQ(director->getRunningScene(), nullptr);
  frames(1);  // nothing runs any more
}
