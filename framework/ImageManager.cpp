/*
 * Loads sprite atlases, hands out their frames, and builds sprites and frame animations from
 * names. load_plist stores frames under "prefix::name" and keeps the atlas texture; spriteFrame
 * then finds them by that full name. Sprite and animation building try a loaded frame first and
 * then an image file, so an atlas must be loaded before its frame names work. Unloading drops the
 * references held here.
 */
#include "framework/ImageManager.h"

#include <algorithm>
#include <cstdio>

#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/TextureCache.h"

std::string ImageManager::pictureForAtlas(const std::string& atlas) {
  std::string picture = atlas;
  size_t k = picture.find(".plist");
  // Removes the six characters of ".plist": "ui/map.plist" becomes "ui/map.pvr.ccz". A name
  // without it just gets the new ending.
  if (k != std::string::npos) picture.erase(k, 6);
  return picture + ".pvr.ccz";
}

void ImageManager::load_plist(const std::string& atlas, const std::string& alias) {
  // A loaded atlas is not read again, even when another alias is given.
  if (atlas.empty() || atlases_.count(atlas)) return;
  std::string picture = pictureForAtlas(atlas);
  engine::Texture2D* texture = nullptr;
  if (engine::FileUtils::getInstance()->isFileExist(picture))
    texture = engine::Director::getInstance()->getTextureCache()->addImage(picture);
  auto frames = engine::SpriteFrameCache::readFramesFromFile(atlas, texture, picture);
  if (frames.empty()) return;  // a missing atlas gives no frames
  const std::string prefix = (alias.empty() ? atlas : alias) + "::";
  // emplace keeps a frame already stored under the same key. With alias "ui", frame "ok.png" is
  // found as "ui::ok.png".
  for (auto& [name, frame] : frames) frames_.emplace(prefix + name, IntrusivePtr<engine::SpriteFrame>(frame));
  // Recorded only after a successful read, so a failed atlas can be tried again. The front element
  // exists because empty results returned above.
  atlases_[atlas] = IntrusivePtr<engine::Texture2D>(frames.front().second->getTexture());
}

void ImageManager::unload_plist(const std::string& atlas) {
  const std::string prefix = atlas + "::";
  // Keys are sorted, so those sharing the prefix lie together: start at the first and stop at the
  // first that differs. erase returns the next valid iterator.
  for (auto it = frames_.lower_bound(prefix); it != frames_.end() && it->first.compare(0, prefix.size(), prefix) == 0;)
    it = frames_.erase(it);
  atlases_.erase(atlas);
}

void ImageManager::unloadReservedPlists() {
  for (const std::string& atlas : reserved_) unload_plist(atlas);
  reserved_.clear();
  // Comes after the frames and atlas textures are released, as references held here would keep
  // those textures in use.
  engine::Director::getInstance()->getTextureCache()->removeUnusedTextures();
}

// The pointer is borrowed from frames_; a caller that keeps it beyond an unload needs its own
// reference.
engine::SpriteFrame* ImageManager::spriteFrame(const std::string& name) const {
  auto it = frames_.find(name);
  return it == frames_.end() ? nullptr : it->second.ptr();
}

engine::Texture2D* ImageManager::texture(const std::string& file) const {
  if (file.empty()) return nullptr;
  return engine::Director::getInstance()->getTextureCache()->addImage(file);
}

engine::Texture2D* ImageManager::textureForPLIST(const std::string& atlas) const {
  auto it = atlases_.find(atlas);
  return it == atlases_.end() ? nullptr : it->second.ptr();
}

IntrusivePtr<engine::Sprite> ImageManager::sprite(const std::string& name) {
  if (name.empty()) return nullptr;
  if (engine::SpriteFrame* frame = shared().spriteFrame(name))
    return IntrusivePtr<engine::Sprite>(engine::Sprite::createWithSpriteFrame(frame));
  // Tested first, so a name that is neither a frame nor a file gives an empty handle.
  if (!engine::FileUtils::getInstance()->isFileExist(name)) return nullptr;
  return IntrusivePtr<engine::Sprite>(engine::Sprite::create(name));
}

// A one-pixel white sprite, to be scaled and tinted into plain rectangles. The texture is made on
// first use and found in the cache by its key afterwards.
IntrusivePtr<engine::Sprite> ImageManager::solidSprite() {
  static const uint8_t kWhite[4] = {255, 255, 255, 255};
  auto* cache = engine::Director::getInstance()->getTextureCache();
  engine::Texture2D* t = cache->getTextureForKey("__white_pixel");
  if (!t) {
    engine::Image img;
    if (img.initWithRGBA(kWhite, 1, 1)) t = cache->addImage(img, "__white_pixel");
  }
  return t ? IntrusivePtr<engine::Sprite>(engine::Sprite::createWithTexture(t)) : nullptr;
}

// ---- frame animations -------------------------------------------------------------

namespace {

engine::SpriteFrame* frameFor(const std::string& name) {
  if (engine::SpriteFrame* f = ImageManager::shared().spriteFrame(name)) return f;
  if (!engine::FileUtils::getInstance()->isFileExist(name)) return nullptr;
  engine::Texture2D* t = ImageManager::shared().texture(name);
  if (!t) return nullptr;
  // A plain image file becomes one frame covering the whole picture.
  Size s = t->getContentSize();
  return engine::SpriteFrame::createWithTexture(t, Rect(0, 0, s.width, s.height));
}

}  // namespace

IntrusivePtr<engine::Animation> createAnimation(const std::vector<std::string>& names, float duration) {
  std::vector<engine::SpriteFrame*> frames;
  for (const std::string& n : names)
    if (engine::SpriteFrame* f = frameFor(n)) frames.push_back(f);
  // Names that cannot be resolved are skipped and the rest share the full duration: four names
  // with one missing and 0.6 s give three frames of 0.2 s. The check avoids dividing by zero.
  float delay = frames.empty() ? 0.f : duration / static_cast<float>(frames.size());
  return IntrusivePtr<engine::Animation>(engine::Animation::createWithSpriteFrames(frames, delay, 1));
}

IntrusivePtr<engine::Animation> createAnimation(const std::string& folder, const std::vector<std::string>& names,
                                                const std::string& extension, float duration) {
  std::vector<std::string> full;
  full.reserve(names.size());
  // Plain joining: the folder must bring its own slash and the extension its dot.
  for (const std::string& n : names) full.push_back(folder + n + extension);
  return createAnimation(full, duration);
}

std::vector<std::string> indexNames(int first, int last) {
  // Zero padding follows the longer of the two numbers, sign not counted: 8 to 11 gives "08",
  // "09", "10", "11".
  int digits = static_cast<int>(std::max(std::to_string(std::abs(first)).size(), std::to_string(std::abs(last)).size()));
  std::vector<std::string> out;
  // Counts down when first is larger, which gives the names for a reversed animation.
  int step = first <= last ? 1 : -1;
  for (int i = first;; i += step) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*d", digits, i);
    out.push_back(buf);
    // Tested after adding, so last is included and equal bounds give one name.
    if (i == last) break;
  }
  return out;
}

IntrusivePtr<engine::Animation> createAnimation(const std::string& folder, int first, int last,
                                                const std::string& extension, float duration) {
  return createAnimation(folder, indexNames(first, last), extension, duration);
}
