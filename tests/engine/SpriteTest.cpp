/*
 * Checks how sprite frames get from an atlas plist to the screen. The fixture writes a generated
 * PNG and its plist to a temporary folder, the frames are read either privately or into the shared
 * cache, and a sprite turns a frame into four textured corners. The expected numbers follow from
 * the plist text, so a change to the atlas changes them too. The last test steps the action
 * manager directly to run an animation.
 */
#include "EngineFixture.h"
#include "TempFiles.h"

using namespace engine;

namespace {
// An atlas of 64x32 with two frames in the two key spellings; "turned.png" is rotated.
const char* kAtlas = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>frames</key><dict>
  <key>red.png</key><dict>
    <key>frame</key><string>{{0,0},{20,10}}</string>
    <key>offset</key><string>{2,-1}</string>
    <key>rotated</key><false/>
    <key>sourceColorRect</key><string>{{7,6},{20,10}}</string>
    <key>sourceSize</key><string>{30,20}</string>
  </dict>
  <key>turned.png</key><dict>
    <key>textureRect</key><string>{{32,0},{16,8}}</string>
    <key>spriteOffset</key><string>{0,0}</string>
    <key>spriteSize</key><string>{16,8}</string>
    <key>spriteSourceSize</key><string>{16,8}</string>
    <key>textureRotated</key><true/>
    <key>aliases</key><array><string>alias.png</string></array>
  </dict>
</dict>
<key>metadata</key><dict><key>format</key><integer>3</integer><key>textureFileName</key><string>sheet.png</string></dict>
</dict></plist>)";

struct SpriteTest : EngineTest {
  TempFiles files;
  void SetUp() override {
    EngineTest::SetUp();
    files.png("sheet.png", 64, 32, [](int x, int) { return x < 32 ? Color4B(255, 0, 0, 255) : Color4B(0, 255, 0, 255); });
    files.write("sheet.plist", kAtlas);
  }
};
}  // namespace

TEST_F(SpriteTest, AtlasFramesInBothSpellings) {
  auto frames = SpriteFrameCache::readFramesFromFile(files.path("sheet.plist"));
  // Two frames give three entries, because an alias is listed as an entry of its own, here after
  // the frame it names.
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].first, "red.png");
  SpriteFrame* red = frames[0].second;
  EXPECT_EQ(red->getRect(), Rect(0, 0, 20, 10));
  EXPECT_EQ(red->getOffset(), Point(2, -1));
  EXPECT_EQ(red->getOriginalSize(), Size(30, 20));
  EXPECT_FALSE(red->isRotated());
  SpriteFrame* turned = frames[1].second;
  EXPECT_TRUE(turned->isRotated());
  // The rectangle keeps the upright 16x8 size; the rotated flag tells that the region in the
  // texture is 8 wide and 16 high.
  EXPECT_EQ(turned->getRect(), Rect(32, 0, 16, 8));
  EXPECT_EQ(frames[2].first, "alias.png");
  EXPECT_EQ(red->getTexture()->getPixelsWide(), 64);
  // the shared cache is untouched by the private reader
  EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("red.png"), nullptr);
  ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(files.path("sheet.plist")));
  EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName("alias.png"), nullptr);
  // The file is missing on purpose, so anything logged about it is swallowed; the old sink is put
  // back for the tests that follow.
  auto old = setLogSink([](const std::string&) {});
  EXPECT_TRUE(SpriteFrameCache::readFramesFromFile(files.path("none.plist")).empty());
  setLogSink(old);
}

TEST_F(SpriteTest, TrimmedAndRotatedFramesMapToTheirPicture) {
  SpriteFrameCache::getInstance()->addSpriteFramesWithFile(files.path("sheet.plist"));
  Sprite* s = Sprite::createWithSpriteFrameName("red.png");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getContentSize(), Size(30, 20));
  Vertex q[4];
  s->getQuad(q);
  // trimmed 20x10 inside 30x20, moved by the offset (2,-1) from the centre
  EXPECT_FLOAT_EQ(q[0].x, 7);
  // Centring leaves (30-20)/2 = 5 and (20-10)/2 = 5. The offset turns that into x 5+2 = 7 and y
  // 5-1 = 4, and the right edge is 7+20 = 27.
  EXPECT_FLOAT_EQ(q[0].y, 4);
  EXPECT_FLOAT_EQ(q[3].x, 27);
  EXPECT_FLOAT_EQ(q[0].u, 0);
  // v grows downwards while y grows upwards, so the bottom-left corner takes the region's lower
  // edge, 10 of 32 rows.
  EXPECT_FLOAT_EQ(q[0].v, 10.0f / 32);
  EXPECT_FLOAT_EQ(q[3].u, 20.0f / 64);

  s->setSpriteFrame("turned.png");
  EXPECT_EQ(s->getContentSize(), Size(16, 8));
  s->getQuad(q);
  // the region is 8 wide and 16 high at (32,0); the picture's top-left is the region's top-right
  EXPECT_FLOAT_EQ(q[2].u, 40.0f / 64);
  EXPECT_FLOAT_EQ(q[2].v, 0);
  EXPECT_FLOAT_EQ(q[0].u, 32.0f / 64);
  EXPECT_FLOAT_EQ(q[0].v, 0);
  EXPECT_FLOAT_EQ(q[3].v, 16.0f / 32);
  // Mirroring swaps the left and right corners: the top-right corner q[3] now takes what the
  // top-left q[2] had, 40/64 and 0.
  s->setFlippedX(true);
  s->getQuad(q);
  EXPECT_FLOAT_EQ(q[3].u, 40.0f / 64);
  EXPECT_FLOAT_EQ(q[3].v, 0);
}

TEST_F(SpriteTest, AnimateShowsFramesInTime) {
  auto frames = SpriteFrameCache::readFramesFromFile(files.path("sheet.plist"));
  auto* anim = Animation::createWithSpriteFrames({frames[0].second, frames[1].second}, 0.5f);
  anim->setRestoreOriginalFrame(true);
  Sprite* s = Sprite::createWithSpriteFrame(frames[1].second);
  scene->addChild(s);
  auto* a = Animate::create(anim);
  EXPECT_FLOAT_EQ(a->getDuration(), 1.0f);
  s->runAction(a);
  auto* am = director->getActionManager();
  am->update(0.1f);
  EXPECT_TRUE(s->isFrameDisplayed(frames[0].second));
  am->update(0.5f);
  EXPECT_TRUE(s->isFrameDisplayed(frames[1].second));
  // The sprite already shows frames[1], so the other frame is set by hand; otherwise restoring the
  // original at the end would look the same as doing nothing.
  s->setSpriteFrame(frames[0].second);
  am->update(0.5f);  // done: back to the frame it had when the animation started
  EXPECT_TRUE(s->isFrameDisplayed(frames[1].second));
  AnimationCache::getInstance()->addAnimation(anim, "walk");
  EXPECT_EQ(AnimationCache::getInstance()->getAnimation("walk"), anim);
}
