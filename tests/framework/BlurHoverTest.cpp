/*
 * Exercises three screen helpers: a blurred snapshot of a covered layer, scrolling while the mouse
 * is near a window edge, and the search for button callbacks while a layout loads. The blur test
 * calls visit, onExit and onEnter by hand so that it can count draws, while the scroll test lets
 * the main loop advance time.
 */
#include <gtest/gtest.h>

#include "FrameworkFixture.h"
#include "engine/EventDispatcher.h"
#include "engine/Renderer.h"
#include "framework/LayerBlur.h"
#include "framework/LayerExt.h"
#include "framework/MouseHoverScroll.h"
#include "framework/mlMenuItem.h"
#include "app/ValueConvert.h"

namespace {

// Visits go through the blur only when it is switched on, and the blur takes its picture through
// visitContent. Counting there shows how often the real content was drawn.
struct BlurredScreen : LayerExt, LayerBlur {
  int contentDraws = 0;
  bool isBlurActive() override { return !isRunning(); }
  void visitContent(engine::Renderer& r, const engine::AffineTransform& t, uint32_t f) override {
    ++contentDraws;
    LayerExt::visit(r, t, f);
  }
  void visit(engine::Renderer& r, const engine::AffineTransform& t, uint32_t f) override {
    if (getIsUseBlur()) visitWithBlur(r, t, f);
    else visitContent(r, t, f);
  }
};

using engine::Node;
struct Blur : FrameworkTest {};

TEST_F(Blur, CapturesOnceThenBlursUpToThePassLimit) {
  auto screen = make_intrusive<BlurredScreen>();
  screen->init();
  scene->addChild(screen);
  xmlLoader::setProperty(screen, "useblur", "yes");
  ASSERT_TRUE(screen->getSnapshot());
  auto& renderer = *director->getRenderer();
  screen->visit(renderer, {}, 0);
  EXPECT_EQ(screen->getBlurFrameCounter(), 0u);  // running: drawn normally
  screen->onExit();                               // covered by a window
  // Fifteen blurred frames raise the counter to 15 but draw the content just once more, since the
  // later ones work from the snapshot.
  for (int i = 0; i < 15; ++i) screen->visit(renderer, {}, 0);
  EXPECT_EQ(screen->getBlurFrameCounter(), 15u);
  EXPECT_EQ(screen->contentDraws, 2);  // once running, once for the capture
  screen->onEnter();
  screen->visit(renderer, {}, 0);
  EXPECT_EQ(screen->getBlurFrameCounter(), 0u);
  screen->setIsUseBlur(false);
  EXPECT_FALSE(screen->getSnapshot());
  renderer.discard();
}

TEST_F(Blur, HoverNearTheEdgeScrollsWithinBounds) {
  Node* map = Node::create();
  scene->addChild(map);
  auto& hover = MouseHoverScroll::shared();
  hover.setNode(map, Rect(-500, 0, 500, 0));  // x may go from -500 to 0
  hover.setBorder(40);
  hover.setVelocity(600);
  hover.setEnabled(true);
  Size win = director->getWinSize();
  director->getEventDispatcher()->handleMouseMove(Point(win.width - 10, win.height / 2));
  frames(30);
  // 30 frames are 0.5 s, so the map goes 600 * 0.5 = 300 units to the left; the tolerance covers a
  // frame or so of 10 units.
  EXPECT_NEAR(map->getPositionX(), -300, 15);  // half a second at 600 units/s
  frames(60);
  EXPECT_FLOAT_EQ(map->getPositionX(), -500);  // clamped
  director->getEventDispatcher()->handleMouseMove(Point(win.width / 2, win.height / 2));
  frames(10);
  EXPECT_FLOAT_EQ(map->getPositionX(), -500);  // the middle of the window does nothing
  hover.setEnabled(false);
  // The scroller is shared by the whole process, so it has to let go of the map before the scene
  // is torn down.
  hover.setNode(nullptr, Rect());
}

std::string g_pressedBy;
struct Answering : LayerExt {
  std::string tag;
  MenuCallback get_callback_by_description(const std::string& d) override {
    // The callback holds a bare pointer to the layer, so the layer must still exist when a button
    // is pressed.
    if (d == "mine" || d == tag) return [this](engine::Ref*) { g_pressedBy = tag; };
    return LayerExt::get_callback_by_description(d);
  }
};

// Buttons ask the layouts being loaded for their callbacks, the innermost first.
TEST_F(Blur, CallbacksComeFromTheNewestLayoutBeingLoaded) {
  auto outer = make_intrusive<Answering>();
  outer->init();
  // The tag is needed before load, because buttons look up their callbacks while the layout is
  // being read.
  outer->tag = "outer";
  pugi::xml_document d;
  d.load_string(R"(<o><children>
      <node type="layerext" name="inner"><children>
        <node type="menuitem" name="b1" callback="mine"/>
        <node type="menuitem" name="b2" callback="outer"/>
        <node type="menuitem" name="b3" callback="unknown"/>
      </children></node>
    </children></o>)");
  outer->load(d.first_child());
  auto* b1 = dynamic_cast<mlMenuItem*>(getNodeByPath(outer, "inner/b1"));
  auto* b2 = dynamic_cast<mlMenuItem*>(getNodeByPath(outer, "inner/b2"));
  auto* b3 = dynamic_cast<mlMenuItem*>(getNodeByPath(outer, "inner/b3"));
  ASSERT_TRUE(b1 && b2 && b3);
  b1->getCallback()(b1);
  EXPECT_EQ(g_pressedBy, "outer");  // the inner layer does not know "mine"
  EXPECT_TRUE(b2->getCallback());
  EXPECT_FALSE(b3->getCallback());
  EXPECT_EQ(xmlLoader::directoryDepth(), 0u);
}

}  // namespace
