/*
 * Runs computed pixels through the image writers and readers, then checks the texture cache that
 * loads such files. The codec tests work in memory: encode, decode, and compare with what went in.
 * Broken input and wrong keys must end in false with an error text. The texture key, the default
 * pixel format, the log sink and the director are shared by the process, so a test that changes
 * them sets them back.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "TempFiles.h"
#include "engine/Engine.h"

using namespace engine;

namespace {
// Fills RGBA bytes so that neighbouring channels and pixels differ, which makes swapped channels
// or shifted rows visible. Pixel 0 is 0, 37, 74, 111 and pixel 1 starts at 4 * 37 + 11 = 159.
// Alpha varies too.
std::vector<uint8_t> pattern(int w, int h) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>((i * 37 + i / 4 * 11) & 0xFF);
  return px;
}
}  // namespace

TEST(ImageCodecs, RoundTripsThroughOurWriters) {
  // Odd and unequal sides would expose row padding or a mix-up of width and height.
  const int w = 7, h = 5;
  auto px = pattern(w, h);
  std::vector<uint8_t> png;
  ASSERT_TRUE(Image::encodePNG(px.data(), w, h, png));
  Image a;
  ASSERT_TRUE(a.initWithData(png.data(), png.size()));
  EXPECT_EQ(a.getPixels(), px);

  const uint32_t key[4] = {0x12345678, 0x9abcdef0, 0x0f1e2d3c, 0x4b5a6978};
  struct C {
    PixelFormat fmt;
    const uint32_t* key;
    // Largest allowed error per channel. Four bits give 16 levels spaced 255 / 15 = 17 apart; five
    // bits drop the low three, an error of up to 7, so 8 is enough.
    int tolerance;
  } cases[] = {{PixelFormat::RGBA8888, nullptr, 0},
               {PixelFormat::RGBA8888, key, 0},
               {PixelFormat::RGBA4444, nullptr, 17},
               {PixelFormat::RGB565, key, 8}};
  for (auto& c : cases) {
    auto file = pvr::encodeCcz(pvr::encodePvr(px.data(), w, h, c.fmt), c.key);
    std::vector<uint8_t> payload;
    std::string err;
    ASSERT_TRUE(pvr::decodeCcz(file.data(), file.size(), payload, err, c.key)) << err;
    int dw, dh;
    PixelFormat f;
    std::vector<uint8_t> raw;
    ASSERT_TRUE(pvr::decodePvr(payload.data(), payload.size(), dw, dh, f, raw, err)) << err;
    EXPECT_EQ(f, c.fmt);
    auto back = toRGBA(raw.data(), dw, dh, f);
    ASSERT_EQ(back.size(), px.size());
    for (size_t i = 0; i < px.size(); ++i) {
      // RGB565 stores no alpha, so each pixel comes back opaque whatever its source alpha was.
      if (c.fmt == PixelFormat::RGB565 && i % 4 == 3) {
        EXPECT_EQ(back[i], 255);
        continue;
      }
      ASSERT_LE(std::abs(int(back[i]) - int(px[i])), c.tolerance) << i;
    }
  }
}

TEST(ImageCodecs, EncryptedTexturesNeedTheRightKey) {
  auto px = pattern(4, 4);
  const uint32_t key[4] = {1, 2, 3, 4};
  auto file = pvr::encodeCcz(pvr::encodePvr(px.data(), 4, 4, PixelFormat::RGBA8888), key);
  // The fourth byte tells an encrypted container from a plain one, which has '!' there.
  EXPECT_EQ(file[3], 'p');
  Image img;
  // The key is global; without this, one left by an earlier test would lead to a different error.
  clearTextureKey();
  EXPECT_FALSE(img.initWithData(file.data(), file.size()));
  EXPECT_NE(img.getError().find("no texture key"), std::string::npos);
  // The comparison adds 1 to the last part only, so the key set is 1, 2, 3, 5. It must be reported
  // as wrong instead of decoding to noise.
  for (int i = 0; i < 4; ++i) setTextureKeyPart(i, key[i] + (i == 3));  // one part wrong
  EXPECT_FALSE(img.initWithData(file.data(), file.size()));
  EXPECT_NE(img.getError().find("wrong texture key"), std::string::npos);
  // The other three parts are still set, so correcting this one completes the key.
  setTextureKeyPart(3, 4);
  ASSERT_TRUE(img.initWithData(file.data(), file.size())) << img.getError();
  EXPECT_EQ(img.getPixels(), px);
  EXPECT_EQ(img.getFileFormat(), Image::Format::PVR_CCZ);
  clearTextureKey();
}

TEST(ImageCodecs, DamagedFilesFailCleanly) {
  auto px = pattern(16, 16);
  std::vector<uint8_t> png;
  Image::encodePNG(px.data(), 16, 16, png);
  auto ccz = pvr::encodeCcz(pvr::encodePvr(px.data(), 16, 16, PixelFormat::RGBA8888), nullptr);
  std::vector<std::vector<uint8_t>> bad;
  // Each good file yields two bad ones: its first half, and a copy with every seventh byte changed
  // from offset 20 on. The start stays intact, so the damage is met after the format has been
  // recognised.
  for (auto* src : {&png, &ccz}) {
    bad.emplace_back(src->begin(), src->begin() + static_cast<long>(src->size() / 2));  // truncated
    auto g = *src;
    for (size_t i = 20; i < g.size(); i += 7) g[i] ^= 0x5A;  // garbled
    bad.push_back(g);
  }
  bad.push_back({0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F'});  // a JPEG header and nothing else
  // The four 0xFF bytes claim a payload of 4294967295 bytes while only two follow.
  bad.push_back({'C', 'C', 'Z', '!', 0, 0, 0, 2, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2});  // absurd length
  bad.push_back({'n', 'o', 'p', 'e'});
  for (size_t i = 0; i < bad.size(); ++i) {
    Image img;
    EXPECT_FALSE(img.initWithData(bad[i].data(), bad[i].size())) << i;
    EXPECT_FALSE(img.getError().empty()) << i;
    // A failed load must not leave a size behind that callers could take for a usable picture.
    EXPECT_EQ(img.getWidth(), 0) << i;
  }
}

TEST(TextureCacheTest, LoadsOnceDropsUnusedAndLoadsAsync) {
  Director* d = Director::getInstance();
  d->reset();
  TempFiles t;
  std::string a = t.png("a.png", 4, 2, [](int, int) { return Color4B(255, 0, 0, 255); });
  std::string b = t.png("b.png", 8, 8, [](int, int) { return Color4B(0, 0, 255, 128); });
  TextureCache* tc = d->getTextureCache();
  Texture2D* ta = tc->addImage(a);
  ASSERT_NE(ta, nullptr);
  // The path is the cache key, so a second request returns the same object.
  EXPECT_EQ(tc->addImage(a), ta);
  EXPECT_EQ(ta->getPixelsWide(), 4);
  EXPECT_EQ(tc->getTextureForKey(a), ta);
  auto old = setLogSink([](const std::string&) {});
  EXPECT_EQ(tc->addImage(t.path("missing.png")), nullptr);
  setLogSink(old);

  Texture2D* got = nullptr;
  bool onMain = false;
  std::thread::id main = std::this_thread::get_id();
  tc->addImageAsync(b, [&](Texture2D* tex) {
    got = tex;
    onMain = std::this_thread::get_id() == main;
  });
  // The callback is delivered from mainLoop, so frames must run while waiting. The limit of 500
  // rounds of 2 ms gives up after about a second.
  for (int i = 0; i < 500 && !got; ++i) {
    d->mainLoop(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_NE(got, nullptr);
  EXPECT_TRUE(onMain);
  EXPECT_EQ(got->getPixelsWide(), 8);
  // Two, not three: the missing file left no entry.
  EXPECT_EQ(tc->getTextureCount(), 2u);

  // This reference marks the texture as in use. The one for b is held by nobody but the cache, so
  // the clean-up drops it.
  ta->retain();
  tc->removeUnusedTextures();
  EXPECT_EQ(tc->getTextureCount(), 1u);
  EXPECT_EQ(tc->getTextureForKey(a), ta);
  ta->release();

  // the 16-bit switch
  Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA4444);
  tc->removeAllTextures();
  // The default format applies when a texture is created, so b is loaded afresh: 8 * 8 pixels of 2
  // bytes make 128 bytes.
  Texture2D* t16 = tc->addImage(b);
  EXPECT_EQ(t16->getPixelFormat(), PixelFormat::RGBA4444);
  EXPECT_EQ(t16->getMemoryBytes(), 8u * 8 * 2);
  Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA8888);
  d->reset();
}

#include <jpeglib.h>

TEST(ImageCodecs, JpegDecodesWhatLibjpegWrote) {
  const int w = 16, h = 8;
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      // The left half is nearly red and the right half nearly blue, with the edge at x = 8.
      p[0] = x < 8 ? 250 : 10;
      p[1] = 20;
      p[2] = x < 8 ? 10 : 240;
    }
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buf = nullptr;
  unsigned long len = 0;
  // Since buf is null, libjpeg allocates the memory, and the caller has to free it once the
  // decoder is done.
  jpeg_mem_dest(&c, &buf, &len);
  c.image_width = w;
  c.image_height = h;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = &rgb[c.next_scanline * w * 3];
    // Advances next_scanline, which is what ends the loop.
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  Image img;
  ASSERT_TRUE(img.initWithData(buf, len)) << img.getError();
  std::free(buf);
  EXPECT_EQ(img.getWidth(), w);
  EXPECT_FALSE(img.hasAlpha());
  // JPEG is lossy, so only thresholds are checked, on row 4 at columns 2 and 13, away from the
  // colour edge. The decoded data has four bytes per pixel, so this offset is (4 * 16 + 2) * 4 =
  // 264.
  const uint8_t* left = img.getData() + (4 * w + 2) * 4;
  const uint8_t* right = img.getData() + (4 * w + 13) * 4;
  EXPECT_GT(left[0], 200);
  EXPECT_GT(right[2], 200);
  EXPECT_EQ(left[3], 255);
}
