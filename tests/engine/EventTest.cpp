/*
 * Feeds touches, keys, mouse scrolls and custom events straight into the director's dispatcher and
 * checks who hears them and in which order. In most tests the callbacks append tags to one log
 * string, so a single comparison pins down both the set of listeners called and their sequence.
 * The callbacks hold references to locals of the test body, so input may be fed only while that
 * body runs.
 */
#include <string>

#include "EngineFixture.h"

using namespace engine;

namespace {
// Builds a listener that logs its name plus b, m or e for began, moved and ended. The claim flag
// is what began returns, and it decides whether this listener hears the rest of the touch. The log
// is captured by reference and must outlive the input; the name is copied.
EventListenerTouchOneByOne* recorder(std::string& log, const std::string& name, bool claim, bool swallow) {
  auto* l = EventListenerTouchOneByOne::create();
  l->setSwallowTouches(swallow);
  l->onTouchBegan = [&log, name, claim](Touch*, Event*) {
    log += name + "b ";
    return claim;
  };
  l->onTouchMoved = [&log, name](Touch*, Event*) { log += name + "m "; };
  l->onTouchEnded = [&log, name](Touch*, Event*) { log += name + "e "; };
  return l;
}
}  // namespace

TEST_F(EngineTest, TouchPriorityClaimAndSwallow) {
  EventDispatcher* d = director->getEventDispatcher();
  std::string log;
  Node* bottom = addNode();
  Node* top = addNode();  // added later: drawn on top, hears first
  Node* under = addNode();
  under->setLocalZOrder(-5);
  d->addEventListenerWithSceneGraphPriority(recorder(log, "bottom", true, false), bottom);
  d->addEventListenerWithSceneGraphPriority(recorder(log, "top", true, false), top);
  d->addEventListenerWithSceneGraphPriority(recorder(log, "under", false, false), under);
  // Negative fixed priorities run before the scene graph listeners and positive ones after them,
  // so these two bracket the nodes in each phase.
  d->addEventListenerWithFixedPriority(recorder(log, "fixedNeg", false, false), -1);
  d->addEventListenerWithFixedPriority(recorder(log, "fixedPos", true, false), 5);
  d->handleTouchBegan(0, Point(1, 1));
  d->handleTouchMoved(0, Point(2, 2));
  d->handleTouchEnded(0, Point(2, 2));
  // Nobody swallows, so all five hear began. fixedNeg and under return false and are therefore
  // absent from the moved and ended phases.
  EXPECT_EQ(log, "fixedNegb topb bottomb underb fixedPosb topm bottomm fixedPosm tope bottome fixedPose ");

  // a claiming, swallowing listener on top takes the touch for itself
  log.clear();
  d->removeEventListenersForTarget(bottom);
  Node* modal = addNode();
  // modal is the newest node and so the topmost. It stops top, under and fixedPos, but not
  // fixedNeg, which is asked earlier.
  d->addEventListenerWithSceneGraphPriority(recorder(log, "modal", true, true), modal);
  d->tap(Point(1, 1));
  EXPECT_EQ(log, "fixedNegb modalb modale ");
  // a swallowing listener that does not claim lets the touch through
  log.clear();
  d->removeEventListenersForTarget(modal);
  // Only the listener was removed, not the node, so this one takes over modal's topmost place.
  d->addEventListenerWithSceneGraphPriority(recorder(log, "glass", false, true), modal);
  d->tap(Point(1, 1));
  EXPECT_EQ(log, "fixedNegb glassb topb underb fixedPosb tope fixedPose ");
}

TEST_F(EngineTest, ListenersOfNodesOffTheSceneOrPausedHearNothing) {
  EventDispatcher* d = director->getEventDispatcher();
  std::string log;
  Node* layer = addNode();
  d->addEventListenerWithSceneGraphPriority(recorder(log, "layer", true, true), layer);
  auto* k = EventListenerKeyboard::create();
  k->onKeyReleased = [&](EventKeyboard::KeyCode c, Event*) {
    if (c == EventKeyboard::KeyCode::KEY_BACK) log += "back ";
  };
  d->addEventListenerWithSceneGraphPriority(k, layer);
  // Keeps the layer alive while it has no parent; the reference is given back once the scene owns
  // it again.
  layer->retain();
  layer->removeFromParentAndCleanup(false);  // exit: stops taking input
  d->tap(Point(0, 0));
  d->keyTap(EventKeyboard::KEY_ESCAPE);
  EXPECT_EQ(log, "");
  // The listeners stayed registered through the removal, so adding the node again is enough for
  // them to hear.
  scene->addChild(layer);
  layer->release();
  d->tap(Point(0, 0));
  d->keyTap(EventKeyboard::KeyCode::KEY_BACK);
  EXPECT_EQ(log, "layerb layere back ");
  log.clear();
  layer->pause();
  d->tap(Point(0, 0));
  EXPECT_EQ(log, "");
  // Resumed first, so that the silence checked below comes from the scene change and not from the
  // pause.
  layer->resume();
  // a node pushed under another scene stops hearing too
  director->pushScene(Scene::create());
  // The pushed scene takes over only when a frame runs.
  frames(1);
  d->tap(Point(0, 0));
  EXPECT_EQ(log, "");
}

TEST_F(EngineTest, AddingAndRemovingListenersDuringDispatchIsSafe) {
  EventDispatcher* d = director->getEventDispatcher();
  std::string log;
  Node* a = addNode();
  Node* b = addNode();
  auto* lb = EventListenerTouchOneByOne::create();
  EventListenerTouchOneByOne* la = recorder(log, "a", true, false);
  // b lies above a, so this runs first, while la is still waiting for its turn in the same
  // dispatch.
  lb->onTouchBegan = [&](Touch*, Event*) {
    log += "b ";
    d->removeEventListener(la);                                              // not heard any more
    d->addEventListenerWithSceneGraphPriority(recorder(log, "new", true, false), b);  // from the next touch on
    b->removeFromParent();                                                   // and the node goes too
    return false;
  };
  d->addEventListenerWithSceneGraphPriority(la, a);
  d->addEventListenerWithSceneGraphPriority(lb, b);
  d->tap(Point(0, 0));
  EXPECT_EQ(log, "b ");
  frames(1);
  d->tap(Point(0, 0));
  // The log was not cleared, so equality means the second tap added nothing: both lb and the new
  // listener belong to b, which has left the scene.
  EXPECT_EQ(log, "b ");
}

TEST_F(EngineTest, CustomEventsAndAllAtOnceTouches) {
  EventDispatcher* d = director->getEventDispatcher();
  int hits = 0;
  void* seen = nullptr;
  d->addCustomEventListener("ping", [&](EventCustom* e) {
    ++hits;
    seen = e->getUserData();
  });
  int data = 3;
  d->dispatchCustomEvent("ping", &data);
  d->dispatchCustomEvent("pong");
  EXPECT_EQ(hits, 1);
  EXPECT_EQ(seen, &data);
  d->removeCustomEventListeners("ping");
  d->dispatchCustomEvent("ping");
  EXPECT_EQ(hits, 1);

  auto* all = EventListenerTouchAllAtOnce::create();
  Point got;
  // No began callback is set, yet the end arrives: this kind of listener needs no claim. The
  // location read is that of the release, not of the press.
  all->onTouchesEnded = [&](const std::vector<Touch*>& ts, Event*) { got = ts[0]->getLocation(); };
  d->addEventListenerWithSceneGraphPriority(all, addNode());
  d->handleTouchBegan(3, Point(5, 5));
  d->handleTouchEnded(3, Point(7, 9));
  EXPECT_EQ(got, Point(7, 9));

  auto* m = EventListenerMouse::create();
  float scroll = 0;
  m->onMouseScroll = [&](EventMouse* e) { scroll = e->getScrollY(); };
  d->addEventListenerWithFixedPriority(m, 1);
  d->handleMouseScroll(Point(1, 1), 0, -2);
  EXPECT_FLOAT_EQ(scroll, -2);
}
