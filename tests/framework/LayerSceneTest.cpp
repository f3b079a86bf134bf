/*
 * Checks layers that open and close themselves, and the scene that stacks them as windows. The
 * Layers tests put single layers into a plain scene; the Scenes tests use a SmartScene, whose
 * stack starts with the main layer and whose shadow moves to lie just under the top window.
 * Closing and fading take frames, so the tests step the main loop before they look. The handles
 * they hold keep removed layers alive for the checks.
 */
#include <gtest/gtest.h>

#include "FrameworkFixture.h"
#include "app/Config.h"
#include "engine/EventDispatcher.h"
#include "framework/LayerExt.h"
#include "framework/SmartScene.h"

namespace {

struct Layers : FrameworkTest {
  // A layer counting its appearances and taking a layout.
  struct Counting : LayerExt {
    int appeared = 0;
    void appearance() override {
      ++appeared;
      LayerExt::appearance();
    }
  };
  IntrusivePtr<Counting> makeLayer(const std::string& xml = "<l/>") {
    auto l = make_intrusive<Counting>();
    l->init();
    pugi::xml_document d;
    d.load_string(xml.c_str());
    // The document ends with this method, so whatever the layer needs later, such as its event
    // lists, must be taken over during load.
    l->load(d.first_child());
    return l;
  }
};

TEST_F(Layers, CallbackDescriptions) {
  auto l = makeLayer(R"(<l><events><list name="show"><setproperty property="x" value="9"/></list></events></l>)");
  scene->addChild(l);
  EXPECT_TRUE(l->get_callback_by_description("close"));
  EXPECT_TRUE(l->get_callback_by_description("disappearance"));
  // Descriptions are matched exactly: other case, a leading space or text before the prefix makes
  // them unknown, and an unknown one gives an empty callback.
  for (const char* d : {"Close", "closeall", " close", "xrunevent:show", "", "nothing"})
    EXPECT_FALSE(l->get_callback_by_description(d)) << d;
  auto show = l->get_callback_by_description("runevent:show");
  ASSERT_TRUE(show);
  show(nullptr);
  EXPECT_FLOAT_EQ(l->getPositionX(), 9);
  auto empty = l->get_callback_by_description("runevent:");
  ASSERT_TRUE(empty);
  empty(nullptr);  // the list with the empty name does not exist: nothing happens
  EXPECT_FALSE(NodeExt_::create()->get_callback_by_description("close"));
}

TEST_F(Layers, OpenUrlReadsConfigurationWhenMade) {
  Config::set("link", "https://example.invalid/a");
  auto l = makeLayer();
  auto cb = l->get_callback_by_description("openurl:link");
  ASSERT_TRUE(cb);
  Config::set("link", "changed");
  cb(nullptr);  // opens the value read when the callback was made (headless: logged)
  // A key missing from the configuration still gives a callback, unlike an unknown description.
  EXPECT_TRUE(l->get_callback_by_description("openurl:absent"));
}

TEST_F(Layers, AppearsOnceAndDisappearsWithOrWithoutList) {
  auto plain = makeLayer();
  scene->addChild(plain);
  EXPECT_EQ(plain->appeared, 1);
  // Leaving without cleanup and coming back enters the layer a second time, but the appearance
  // belongs to the first entry.
  plain->removeFromParentAndCleanup(false);
  scene->addChild(plain);
  EXPECT_EQ(plain->appeared, 1);  // re-entry does not appear again

  plain->disappearance();
  EXPECT_EQ(plain->getParent(), scene);  // removed at the next action step
  frames(2);
  EXPECT_EQ(plain->getParent(), nullptr);

  // With a disappearance list the layer runs that list instead of removing itself; as this one
  // just sets x, the layer stays.
  auto listed = makeLayer(R"(<l><events><list name="disappearance"><setproperty property="x" value="1"/></list></events></l>)");
  scene->addChild(listed);
  listed->disappearance();
  frames(3);
  EXPECT_EQ(listed->getParent(), scene);  // its list decides when to go
  EXPECT_FLOAT_EQ(listed->getPositionX(), 1);
}

TEST_F(Layers, BackKeyReleaseCloses) {
  auto l = makeLayer();
  scene->addChild(l);
  l->setDisapparanceOnBackButton();
  auto* d = director->getEventDispatcher();
  d->handleKey(engine::EventKeyboard::KeyCode::KEY_BACK, true);
  frames(2);
  EXPECT_EQ(l->getParent(), scene);  // pressing alone does nothing
  d->handleKey(engine::EventKeyboard::KeyCode::KEY_SPACE, false);
  frames(2);
  EXPECT_EQ(l->getParent(), scene);
  d->handleKey(engine::EventKeyboard::KeyCode::KEY_BACK, false);
  frames(2);
  EXPECT_EQ(l->getParent(), nullptr);
}

struct Scenes : Layers {
  IntrusivePtr<SmartScene> smart;
  IntrusivePtr<Counting> main, first, second;
  void SetUp() override {
    Layers::SetUp();
    // The opacity is a static setting that outlives a scene, so it is set again for each test.
    SmartScene::setOpacityBackLayer(204);
    main = makeLayer();
    smart = SmartScene::create(main);
    ASSERT_TRUE(smart);
    director->replaceScene(smart);
    frames(1);
    first = makeLayer();
    second = makeLayer();
  }
  int shadowZ() const { return smart->getShadow()->getLocalZOrder(); }
  int shadowOpacity() const { return smart->getShadow()->getOpacity(); }
};

TEST_F(Scenes, PushTwoCloseTwo) {
  EXPECT_EQ(main->getLocalZOrder(), 0);
  EXPECT_EQ(shadowZ(), 1);
  EXPECT_EQ(shadowOpacity(), 0);

  // true sends the layer beneath away while the window is open; with false it goes on running.
  smart->pushLayer(first, true);
  frames(20);
  EXPECT_EQ(first->getLocalZOrder(), 2);
  EXPECT_EQ(shadowZ(), 1);
  EXPECT_EQ(shadowOpacity(), 204);
  EXPECT_FALSE(main->isRunning());
  EXPECT_TRUE(first->isRunning());

  smart->pushLayer(second, true);
  frames(20);
  // Windows take the even z orders, 2 and 4, which leaves the odd one below each, 1 and 3, for the
  // shadow.
  EXPECT_EQ(second->getLocalZOrder(), 4);
  EXPECT_EQ(shadowZ(), 3);
  EXPECT_FALSE(first->isRunning());
  EXPECT_TRUE(second->isRunning());
  EXPECT_EQ(smart->getTopLayer(), second.ptr());

  second->disappearance();
  frames(2);
  EXPECT_EQ(second->getParent(), nullptr);
  EXPECT_EQ(shadowZ(), 1);
  EXPECT_TRUE(first->isRunning());  // the layer beneath comes back
  EXPECT_EQ(first->appeared, 1);    // without appearing again
  EXPECT_EQ(smart->getTopLayer(), first.ptr());
  EXPECT_EQ(shadowOpacity(), 204);

  first->disappearance();
  frames(20);
  EXPECT_EQ(smart->getLayerStack().size(), 1u);
  EXPECT_TRUE(main->isRunning());
  // With no window left the shadow goes below the main layer, which is at 0.
  EXPECT_EQ(shadowZ(), -1);
  EXPECT_EQ(shadowOpacity(), 0);
}

TEST_F(Scenes, ACoveredWindowRemovedLeavesTheStack) {
  smart->pushLayer(first, true);
  smart->pushLayer(second, true);
  frames(2);
  first->removeFromParent();  // covered: no exit notification reaches the scene
  // Three entries have become two, the main layer and second, although first was not running when
  // it was removed.
  EXPECT_EQ(smart->getLayerStack().size(), 2u);
  second->disappearance();
  frames(20);
  EXPECT_EQ(smart->getLayerStack().size(), 1u);
  EXPECT_TRUE(main->isRunning()) << "the main layer did not come back";
  EXPECT_FALSE(first->isRunning()) << "a removed window was entered again";
  EXPECT_EQ(shadowOpacity(), 0);
}

TEST_F(Scenes, BlockedStackIgnoresClosingUntilUnblocked) {
  smart->pushLayer(first, false);
  frames(1);
  EXPECT_TRUE(main->isRunning());  // not sent away
  smart->blockTopLayer();
  EXPECT_FALSE(first->isRunning());
  first->removeFromParent();
  EXPECT_EQ(smart->getLayerStack().size(), 2u);  // unchanged while blocked
  smart->unblockTopLayer();
  EXPECT_FALSE(smart->isBlocked());
  EXPECT_EQ(shadowZ(), 1);
}

TEST_F(Scenes, ZeroBackOpacityHidesShadow) {
  SmartScene::setOpacityBackLayer(0);
  smart->pushLayer(first, true);
  frames(20);
  EXPECT_FALSE(smart->getShadow()->isVisible());
  SmartScene::setOpacityBackLayer(204);
}

TEST_F(Scenes, LeavingClosesWindowsTopFirst) {
  smart->pushLayer(first, true);
  smart->pushLayer(second, true);
  frames(1);
  // Replacing the scene closes its open windows, so of three entries only the main layer stays on
  // the stack.
  director->replaceScene(engine::Scene::create());
  frames(2);
  EXPECT_EQ(first->getParent(), nullptr);
  EXPECT_EQ(second->getParent(), nullptr);
  EXPECT_EQ(smart->getLayerStack().size(), 1u);
}

TEST_F(Scenes, BlockLayerOverlayLeavesByItself) {
  first->initBlockLayer("images/none.png");
  smart->pushLayer(first, true);
  frames(1);
  // The overlay is a window of its own on the stack, so it becomes the top layer and keeps first
  // from running until it goes, here after 3 seconds.
  first->pushBlockLayer(false, 3);
  frames(2);
  ASSERT_TRUE(first->getBlockLayer());
  EXPECT_EQ(smart->getTopLayer(), first->getBlockLayer());
  EXPECT_FALSE(first->isRunning());
  frames(60 * 3 + 5);
  EXPECT_EQ(first->getBlockLayer()->getParent(), nullptr);
  EXPECT_TRUE(first->isRunning());

  // The time is now 10, far longer than the test waits, so it is popBlockLayer that makes first
  // the top layer again.
  first->pushBlockLayer(true, 10);
  frames(1);
  first->popBlockLayer();
  frames(1);
  EXPECT_EQ(smart->getTopLayer(), first.ptr());
}

}  // namespace
