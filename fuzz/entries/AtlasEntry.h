#pragma once
// Property-list atlases: the reader of property lists on its own, then the same bytes as an
// atlas file through the engine's sprite-sheet reader (over a small texture) and through the
// game's image manager (with its encrypted ".pvr.ccz" picture); frames are shown by sprites
// and animations for a drawn frame, then the atlas is unloaded.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "engine/Animation.h"
#include "engine/Plist.h"
#include "engine/PvrCcz.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "framework/ImageManager.h"
#include "fuzz/entries/Headless.h"
#include "fuzz/entries/ImageEntry.h"

namespace fuzzentry {

namespace detail {
inline const char* atlasFolder() {
  static char folder[256] = {0};
  if (!folder[0]) {
    std::snprintf(folder, sizeof folder, "%s/kelvaro-fuzz-atlas-XXXXXX",
                  access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    if (!mkdtemp(folder)) fail("atlas", "cannot create a temporary folder");
    for (int i = 0; i < 4; ++i) engine::setTextureKeyPart(i, kFuzzTextureKey[i]);
    const std::vector<uint8_t> rgba(64 * 64 * 4, 0x80);
    const auto picture =
        engine::pvr::encodeCcz(engine::pvr::encodePvr(rgba.data(), 64, 64, engine::PixelFormat::RGBA8888), kFuzzTextureKey);
    FILE* f = std::fopen((std::string(folder) + "/atlas.pvr.ccz").c_str(), "wb");
    if (!f) fail("atlas", "cannot write the atlas picture");
    std::fwrite(picture.data(), 1, picture.size(), f);
    std::fclose(f);
    std::atexit([] {
      unlink((std::string(atlasFolder()) + "/atlas.plist").c_str());
      unlink((std::string(atlasFolder()) + "/atlas.pvr.ccz").c_str());
      rmdir(atlasFolder());
    });
  }
  return folder;
}

// Every value of a property list, through each accessor.
inline void walk(const engine::PlistValue& v, int depth) {
  if (depth > 64) return;
  for (auto& [key, child] : v.dict) {
    (void)v.str(key);
    (void)v.number(key);
    (void)v.flag(key);
    walk(child, depth + 1);
  }
  for (auto& child : v.array) walk(child, depth + 1);
}
}  // namespace detail

inline int atlas(const uint8_t* data, size_t size) {
  const std::string input = text(data, size);
  detail::walk(engine::parsePlist(input), 0);

  const std::string folder = std::string(detail::atlasFolder()) + "/";
  {
    FILE* f = std::fopen((folder + "atlas.plist").c_str(), "wb");
    if (!f) fail("atlas", "cannot write the atlas");
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  Headless engine(folder);
  auto* texture = new engine::Texture2D();
  texture->autorelease();
  const std::vector<uint8_t> pixels(64 * 64 * 4, 0x80);
  texture->initWithRGBA(pixels.data(), 64, 64);
  auto frames = engine::SpriteFrameCache::readFramesFromFile("atlas.plist", texture);
  size_t shown = 0;
  for (auto& [name, frame] : frames) {
    FUZZ_CHECK(frame, "atlas", "a frame entry without a frame");
    if (shown++ < 32) {
      if (auto* sprite = engine::Sprite::createWithSpriteFrame(frame)) engine.scene()->addChild(sprite);
    }
  }
  engine.frames(1);

  ImageManager& images = ImageManager::shared();
  images.load_plist("atlas.plist", "fz");
  std::vector<std::string> names;
  for (auto& [key, frame] : images.frames()) {
    if (names.size() == 32) break;
    names.push_back(key);
    if (auto sprite = ImageManager::sprite(key)) engine.scene()->addChild(sprite.ptr());
  }
  if (auto animation = createAnimation(names, 1.0f)) (void)animation->getFrames().size();
  engine.frames(1);
  images.unload_plist("atlas.plist");
  FUZZ_CHECK(!images.isAtlasLoaded("atlas.plist"), "atlas", "an unloaded atlas is still loaded");
  return 0;
}

}  // namespace fuzzentry
