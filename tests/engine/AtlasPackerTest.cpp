#include "EngineFixture.h"
#include "TempFiles.h"
#include "engine/AtlasPacker.h"

using namespace engine;

namespace {
AtlasInput picture(const std::string& name, int w, int h, int bx, int by, int bw, int bh) {
  AtlasInput in{name, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 0), w, h};
  for (int y = by; y < by + bh; ++y)
    for (int x = bx; x < bx + bw; ++x) {
      uint8_t* p = &in.rgba[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<uint8_t>(10 + x);
      p[1] = static_cast<uint8_t>(20 + y);
      p[2] = 200;
      p[3] = 255;
    }
  return in;
}
}  // namespace

// Packing with trimming, writing the atlas and reading it back puts every picture where it
// was: the sprite's quad covers the opaque block at its original place.
TEST_F(EngineTest, PackedTrimmedFramesReadBackInPlace) {
  std::vector<AtlasInput> in = {picture("corner.png", 10, 10, 0, 0, 2, 2),   // top-left block
                                picture("bottom.png", 20, 8, 15, 5, 4, 3),   // bottom-right block
                                picture("full.png", 6, 6, 0, 0, 6, 6)};
  AtlasOptions opt;
  opt.trim = true;
  opt.padding = 1;
  AtlasResult atlas;
  ASSERT_TRUE(packAtlas(in, opt, atlas)) << atlas.error;
  EXPECT_EQ(atlas.frames[0].rect.size, Size(2, 2));
  EXPECT_EQ(atlas.frames[0].offset, Point(-4, 4));
  EXPECT_EQ(atlas.frames[1].offset, Point(7, -2.5f));

  TempFiles t;
  Image::writePNG(t.path("a.png"), atlas.rgba.data(), atlas.width, atlas.height);
  t.write("a.plist", atlasPlist(atlas, "a.png"));
  auto frames = SpriteFrameCache::readFramesFromFile(t.path("a.plist"));
  ASSERT_EQ(frames.size(), 3u);
  struct Want {
    float x0, y0, x1, y1;  // the opaque block in the sprite's space (y up)
  } want[] = {{0, 8, 2, 10}, {15, 0, 19, 3}, {0, 0, 6, 6}};
  for (size_t i = 0; i < frames.size(); ++i) {
    Sprite* s = Sprite::createWithSpriteFrame(frames[i].second);
    EXPECT_EQ(s->getContentSize(), Size(static_cast<float>(in[i].width), static_cast<float>(in[i].height)));
    Vertex q[4];
    s->getQuad(q);
    EXPECT_FLOAT_EQ(q[0].x, want[i].x0) << frames[i].first;
    EXPECT_FLOAT_EQ(q[0].y, want[i].y0) << frames[i].first;
    EXPECT_FLOAT_EQ(q[3].x, want[i].x1) << frames[i].first;
    EXPECT_FLOAT_EQ(q[3].y, want[i].y1) << frames[i].first;
    // the texel under the top-left corner is the block's top-left pixel
    auto px = frames[i].second->getTexture()->getRGBA();
    int tx = static_cast<int>(q[2].u * atlas.width + 0.5f), ty = static_cast<int>(q[2].v * atlas.height + 0.5f);
    const uint8_t* p = &px[(static_cast<size_t>(ty) * atlas.width + tx) * 4];
    EXPECT_EQ(p[3], 255) << frames[i].first;
  }

  std::vector<AtlasInput> twice = {in[0], in[0]};
  EXPECT_FALSE(packAtlas(twice, opt, atlas));
  opt.maxSize = 16;
  EXPECT_FALSE(packAtlas({picture("big.png", 40, 40, 0, 0, 40, 40)}, opt, atlas));
  EXPECT_NE(atlas.error.find("do not fit"), std::string::npos);
}
