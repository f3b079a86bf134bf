/*
 * Checks what the engine hands to a back end that needs no display. Most tests build nodes in the
 * scene, run a frame of zero length and compare the recorded draw commands in order; the progress
 * timer test asks for its vertices directly, and the last test turns on software rendering and
 * reads pixels back. A shared fixture holds the back end and two textures loaded from temporary
 * PNGs, so a change of texture can be told apart in the commands.
 */
#include <cmath>

#include "EngineFixture.h"
#include "TempFiles.h"
#include "engine/backends/null/NullBackend.h"

using namespace engine;

namespace {
struct DrawTest : EngineTest {
  NullBackend backend;
  TempFiles files;
  Texture2D* sheet = nullptr;
  Texture2D* other = nullptr;
  void SetUp() override {
    // Installed before the base set-up and removed only after the base tear-down, so the engine
    // has this back end through its whole life in a test.
    setBackend(&backend);
    EngineTest::SetUp();
    sheet = director->getTextureCache()->addImage(files.png("a.png", 32, 32, [](int, int) { return Color4B(); }));
    other = director->getTextureCache()->addImage(files.png("b.png", 8, 8, [](int, int) { return Color4B(); }));
  }
  void TearDown() override {
    EngineTest::TearDown();
    // The back end is a member of the fixture, so the global pointer to it must be cleared before
    // the fixture is destroyed.
    setBackend(nullptr);
  }
  Sprite* sprite(Texture2D* t, Node* parent = nullptr) {
    // An 8x8 region is used for both textures, so sprites differ in texture but not in size. With
    // equal z orders they draw in the order they were added.
    Sprite* s = Sprite::createWithTexture(t, Rect(0, 0, 8, 8));
    (parent ? parent : scene)->addChild(s);
    return s;
  }
  std::vector<DrawCommand> draw() {
    // A step of 0 draws a frame without advancing time.
    director->mainLoop(0);
    return backend.getLastCommands();
  }
};
}  // namespace

TEST_F(DrawTest, ConsecutiveQuadsOfOneTextureAndBlendBatch) {
  for (int i = 0; i < 50; ++i) sprite(sheet)->setPosition(float(i), 0);
  auto cmds = draw();
  ASSERT_EQ(cmds.size(), 1u);
  // Each sprite is a quad of two triangles, hence 6 indices; position alone does not split a
  // batch.
  EXPECT_EQ(cmds[0].indexCount, 50u * 6);
  EXPECT_EQ(cmds[0].texture, sheet);
  sprite(other);
  sprite(sheet)->setBlendFunc(BlendFunc::ADDITIVE);
  sprite(sheet)->setBlendFunc(BlendFunc::ADDITIVE);
  cmds = draw();
  // The 50 old quads stay one command, the other texture breaks the batch, and the two additive
  // quads form the third with 2 * 6 = 12 indices. They share the first batch's texture, but
  // neither the order nor the blend allows joining it.
  ASSERT_EQ(cmds.size(), 3u);
  EXPECT_EQ(cmds[1].texture, other);
  EXPECT_EQ(cmds[2].blend, BlendFunc::ADDITIVE);
  EXPECT_EQ(cmds[2].indexCount, 12u);
  EXPECT_EQ(backend.getPresentedFrames(), 2u);
}

TEST_F(DrawTest, GlobalZOrderAndLocalZOrderDecideTheDrawingOrder) {
  Sprite* a = sprite(sheet);
  Sprite* b = sprite(other);
  a->setGlobalZOrder(1);  // drawn after everything at 0
  auto cmds = draw();
  ASSERT_EQ(cmds.size(), 2u);
  EXPECT_EQ(cmds[0].texture, other);
  EXPECT_EQ(cmds[1].texture, sheet);
  a->setGlobalZOrder(0);
  // Both sprites are now at global 0, where a would come first as the older child; the local -1
  // moves b in front of it.
  b->setLocalZOrder(-1);
  cmds = draw();
  EXPECT_EQ(cmds[0].texture, other);
}

TEST_F(DrawTest, ClippingAndRenderTargets) {
  auto* clip = ClippingRectangleNode::create(Rect(10, 10, 50, 20));
  clip->setPosition(100, 0);
  scene->addChild(clip);
  sprite(sheet, clip);
  auto* rt = RenderTexture::create(64, 32);
  scene->addChild(rt);
  rt->beginWithClear(1, 0, 0, 1);
  Sprite* inTarget = Sprite::createWithTexture(other);
  // This sprite has no parent, so it is visited by hand; being between begin and end is what sends
  // its quad to the target.
  inTarget->visit(*director->getRenderer(), AffineTransform::identity(), 0);
  rt->end();
  auto cmds = draw();
  // the target's block comes first, then the screen: clip push, quad, pop, the target's sprite
  ASSERT_EQ(cmds.size(), 7u);
  EXPECT_EQ(cmds[0].type, DrawCommand::Type::BEGIN_TARGET);
  EXPECT_EQ(cmds[0].target, rt);
  EXPECT_TRUE(cmds[0].clear);
  EXPECT_EQ(cmds[0].clearColor, Color4B(255, 0, 0, 255));
  EXPECT_EQ(cmds[1].texture, other);
  EXPECT_EQ(cmds[2].type, DrawCommand::Type::END_TARGET);
  EXPECT_EQ(cmds[3].type, DrawCommand::Type::PUSH_CLIP);
  // The clip is recorded in scene space: the node's x of 100 is added to the rectangle's 10.
  EXPECT_EQ(cmds[3].clip, Rect(110, 10, 50, 20));
  EXPECT_EQ(cmds[5].type, DrawCommand::Type::POP_CLIP);
  EXPECT_EQ(cmds[6].texture, rt->getTexture());
  // without a back end that reads pixels there is nothing to read, and no crash
  std::vector<uint8_t> px;
  int w, h;
  EXPECT_FALSE(rt->readPixels(px, w, h));
}

TEST_F(DrawTest, ProgressTimerBarAndRadialGeometry) {
  auto* pt = ProgressTimer::create(Sprite::createWithTexture(sheet));
  pt->setType(ProgressTimer::Type::BAR);
  // The midpoint is the point the bar grows from, and the change rate picks the axes that shrink:
  // here x only, from the left edge.
  pt->setMidpoint(Point(0, 0.5f));
  pt->setBarChangeRate(Point(1, 0));
  pt->setPercentage(25);
  std::vector<Vertex> v;
  std::vector<uint32_t> idx;
  pt->buildGeometry(v, idx);
  ASSERT_EQ(v.size(), 4u);
  EXPECT_FLOAT_EQ(v[1].x, 8);  // a quarter of 32 from the left
  EXPECT_FLOAT_EQ(v[1].u, 0.25f);
  EXPECT_FLOAT_EQ(v[2].y, 32);  // full height
  pt->setMidpoint(Point(0.5f, 0.5f));
  pt->buildGeometry(v, idx);
  // Growing from the centre, 25% of 32 is 8 wide, so it spans 16 - 4 to 16 + 4.
  EXPECT_FLOAT_EQ(v[0].x, 12);
  EXPECT_FLOAT_EQ(v[1].x, 20);
  // The shown part keeps its sprite's opacity and tint, under the timer's own.
  pt->getSprite()->setOpacity(92);
  pt->getSprite()->setColor(Color3B(255, 0, 128));
  pt->setOpacity(128);
  pt->buildGeometry(v, idx);
  // Opacities multiply in integers: 92 * 128 / 255 gives 46.
  EXPECT_EQ(v[0].color.a, 92 * 128 / 255);
  EXPECT_EQ(v[0].color.g, 0);
  EXPECT_EQ(v[0].color.b, 128);
  pt->getSprite()->setOpacity(255);
  pt->getSprite()->setColor(Color3B(255, 255, 255));
  pt->setOpacity(255);

  pt->setType(ProgressTimer::Type::RADIAL);
  auto area = [&] {
    pt->buildGeometry(v, idx);
    float a = 0;
    for (size_t i = 0; i + 2 < idx.size() + 0 && i < idx.size(); i += 3) {
      const Vertex &p = v[idx[i]], &q = v[idx[i + 1]], &r = v[idx[i + 2]];
      // Half the absolute cross product, so the winding of a triangle does not matter; overlapping
      // triangles would be counted twice.
      a += std::fabs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) / 2;
    }
    return a;
  };
  // The full square is 32 * 32 = 1024. An eighth turn from the centre cuts a triangle with legs of
  // 16, area 128, so these percentages map linearly to area.
  struct C {
    float pct, area;
  } cases[] = {{0, 0}, {12.5f, 128}, {25, 256}, {50, 512}, {62.5f, 640}, {100, 1024}};
  for (auto& c : cases) {
    pt->setPercentage(c.pct);
    EXPECT_NEAR(area(), c.area, 0.5f) << c.pct;
  }
  // a quarter sweeps the top-right: every point is right of the centre line
  pt->setPercentage(25);
  pt->buildGeometry(v, idx);
  for (auto& p : v) EXPECT_GE(p.x, 16 - 1e-3);
  pt->setReverseDirection(true);
  pt->buildGeometry(v, idx);
  for (auto& p : v) EXPECT_LE(p.x, 16 + 1e-3);
  // ProgressTo and ProgressFromTo drive it
  scene->addChild(pt);
  pt->runAction(ProgressFromTo::create(1, 0, 80));
  director->getActionManager()->update(0.5f);
  EXPECT_FLOAT_EQ(pt->getPercentage(), 40);
  pt->runAction(ProgressTo::create(1, 100));
  // The first action still has half a second left, so this step ends both; 100 holds only if
  // ProgressTo writes last.
  director->getActionManager()->update(1);
  EXPECT_FLOAT_EQ(pt->getPercentage(), 100);
}

TEST_F(DrawTest, SoftwareRenderingDrawsPixelsHeadless) {
  backend.setSoftwareRendering(true);
  backend.createWindow("t", 200, 100, false);
  auto* view = GLView::createWithRect("t", Rect(0, 0, 200, 100));
  director->setOpenGLView(view);
  view->setDesignResolutionSize(100, 100, ResolutionPolicy::SHOW_ALL);  // letterboxed: 50 px bars
  scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));
  Texture2D* red = director->getTextureCache()->addImage(
      files.png("r.png", 10, 10, [](int, int) { return Color4B(255, 0, 0, 255); }));
  Sprite* s = Sprite::createWithTexture(red);
  s->setPosition(20, 20);  // covers 15..25
  scene->addChild(s);
  Sprite* glow = Sprite::createWithTexture(red);
  glow->setPosition(80, 80);
  glow->setOpacity(128);
  glow->setBlendFunc(BlendFunc::ADDITIVE);
  scene->addChild(glow);
  auto* clip = ClippingRectangleNode::create(Rect(0, 0, 10, 10));
  clip->setPosition(50, 50);
  Sprite* big = Sprite::createWithTexture(red);
  big->setScale(4);  // 40x40 around the clip's origin, cut to 10x10
  clip->addChild(big);
  scene->addChild(clip);
  auto* rt = RenderTexture::create(8, 8);
  // It is not in the scene, so this reference keeps it alive through the frame below until the
  // release at the end.
  rt->retain();
  director->mainLoop(0);
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(backend.readPixels(0, w, h, px));
  ASSERT_EQ(w, 200);
  // design (x, y) -> window pixel (50 + x, 99 - y)
  auto at = [&](int x, int y) {
    // Rows run from the top while design y runs up: (20, 20) is column 70, row 79.
    const uint8_t* p = &px[(static_cast<size_t>(99 - y) * w + 50 + x) * 4];
    return Color4B(p[0], p[1], p[2], p[3]);
  };
  EXPECT_EQ(at(20, 20), Color4B(255, 0, 0, 255));
  EXPECT_EQ(at(30, 20), Color4B(0, 0, 255, 255));
  EXPECT_EQ(at(80, 80), Color4B(128, 0, 255, 255));  // half red added to blue
  // Uncut, the big sprite would cover 30..70 on both axes, so all three points would be red; only
  // this one lies within the clip's 50..60.
  EXPECT_EQ(at(55, 55), Color4B(255, 0, 0, 255));
  EXPECT_EQ(at(45, 55), Color4B(0, 0, 255, 255));    // outside the clip
  EXPECT_EQ(at(55, 65), Color4B(0, 0, 255, 255));
  EXPECT_EQ(px[(50 * w + 10) * 4 + 2], 0);            // the letterbox bar stays black

  rt->beginWithClear(0, 1, 0, 1);
  Sprite* dot = Sprite::createWithTexture(red, Rect(0, 0, 2, 2));
  dot->setPosition(1, 7);  // the top-left corner of the target
  dot->visit(*director->getRenderer(), AffineTransform::identity(), 0);
  rt->end();
  // This overwrites px and w, which the at helper captures by reference, so at must not be used
  // from here on.
  ASSERT_TRUE(rt->readPixels(px, w, h));
  ASSERT_EQ(w, 8);
  EXPECT_EQ(px[0], 255);             // row 0 is the top
  EXPECT_EQ(px[(7 * 8 + 7) * 4 + 1], 255);  // green elsewhere
  rt->release();
  director->setOpenGLView(nullptr);
}
