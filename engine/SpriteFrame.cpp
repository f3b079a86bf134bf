/*
 * Builds reference-counted descriptions of texture regions and keeps them in a shared cache by
 * name. An atlas file goes through readFramesFromFile, which finds the texture, accepts three
 * spellings of frame entries and returns autoreleased frames; the addSpriteFramesWithFile
 * overloads then put each into the cache, which retains it. A second map remembers which names
 * came from which atlas, so that they can be removed together. Frames leave the cache by name, by
 * atlas, when nothing else holds them, or all at once.
 */
#include "engine/SpriteFrame.h"

#include <cstdio>
#include <cstdlib>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Plist.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace engine {

namespace detail {
std::vector<void (*)()>& resetHooks();
}

SpriteFrame* SpriteFrame::create(const std::string& file, const Rect& rect) {
  Texture2D* t = Director::getInstance()->getTextureCache()->addImage(file);
  return t ? createWithTexture(t, rect) : nullptr;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* t, const Rect& rect) {
  return createWithTexture(t, rect, false, Point(), rect.size);
}

// The frame retains its texture and is itself autoreleased, so a caller that wants to keep it must
// retain it.
SpriteFrame* SpriteFrame::createWithTexture(Texture2D* t, const Rect& rect, bool rotated, const Point& offset,
                                            const Size& originalSize) {
  if (!t) return nullptr;
  auto* f = new SpriteFrame();
  f->setTexture(t);
  f->rect_ = rect;
  f->rotated_ = rotated;
  f->offset_ = offset;
  f->originalSize_ = originalSize;
  f->autorelease();
  return f;
}

SpriteFrame::~SpriteFrame() {
  if (texture_) texture_->release();
}

void SpriteFrame::setTexture(Texture2D* t) {
  // Retain comes before release so that setting the same texture again can't drop its last
  // reference.
  if (t) t->retain();
  if (texture_) texture_->release();
  texture_ = t;
}

SpriteFrame* SpriteFrame::clone() const {
  // Returns nullptr if the texture has been set to null, because createWithTexture refuses one.
  return createWithTexture(texture_, rect_, rotated_, offset_, originalSize_);
}

// ---- atlas reading ----------------------------------------------------------

namespace {
// "{x,y}" / "{{x,y},{w,h}}": the numbers in order
std::vector<float> numbers(const std::string& s) {
  // Braces, commas and blanks are skipped, so "{{2,3},{40,50}}" yields 2, 3, 40, 50 and nesting
  // plays no part.
  std::vector<float> out;
  const char* p = s.c_str();
  while (*p) {
    if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
      char* end;
      float v = std::strtof(p, &end);
      // A lone sign or dot starts no number and strtof then consumes nothing; without this step
      // the loop would never move on.
      if (end == p) {
        ++p;
        continue;
      }
      out.push_back(v);
      p = end;
    } else {
      ++p;
    }
  }
  return out;
}
Rect rectOf(const std::string& s) {
  // Too few numbers give a default value instead of a partly filled one; extra numbers are
  // ignored.
  auto n = numbers(s);
  return n.size() >= 4 ? Rect(n[0], n[1], n[2], n[3]) : Rect();
}
Point pointOf(const std::string& s) {
  auto n = numbers(s);
  return n.size() >= 2 ? Point(n[0], n[1]) : Point();
}
Size sizeOf(const std::string& s) {
  auto n = numbers(s);
  return n.size() >= 2 ? Size(n[0], n[1]) : Size();
}
std::string folderOf(const std::string& path) {
  auto s = path.rfind('/');
  // The slash is kept so that a file name can be appended directly: "ui/hero.plist" gives "ui/", a
  // bare name gives an empty string.
  return s == std::string::npos ? "" : path.substr(0, s + 1);
}
}  // namespace

std::vector<std::pair<std::string, SpriteFrame*>> SpriteFrameCache::readFramesFromFile(const std::string& plist,
                                                                                       Texture2D* texture,
                                                                                       const std::string& textureFile) {
  std::vector<std::pair<std::string, SpriteFrame*>> out;
  std::string full = FileUtils::getInstance()->fullPathForFilename(plist);
  if (full.empty()) {
    log("sprite frames: file not found: %s", plist.c_str());
    return out;
  }
  PlistValue root = parsePlistFile(full);
  const PlistValue* frames = root.find("frames");
  if (!frames || frames->type != PlistValue::Type::DICT) {
    log("sprite frames: no frames in %s", plist.c_str());
    return out;
  }
  // A texture passed in wins, then the textureFile argument, then the atlas metadata, and last the
  // atlas's own name.
  if (!texture) {
    std::string texName = textureFile;
    if (texName.empty()) {
      if (const PlistValue* meta = root.find("metadata")) {
        texName = meta->str("realTextureFileName");
        if (texName.empty()) texName = meta->str("textureFileName");
      }
      // Only a relative name from the metadata is placed in the atlas's folder; a textureFile
      // argument is used as given.
      if (!texName.empty() && texName[0] != '/') texName = folderOf(full) + texName;
    }
    if (texName.empty()) {
      std::string base = full;
      // "ui/hero.plist" becomes "ui/hero.png"; a path without that ending just gets ".png" added.
      if (base.size() > 6 && base.compare(base.size() - 6, 6, ".plist") == 0) base.resize(base.size() - 6);
      texName = base + ".png";
    }
    texture = Director::getInstance()->getTextureCache()->addImage(texName);
    // Without a texture no frame can be made, so the whole atlas is given up. A bad single entry
    // further down only skips that entry.
    if (!texture) {
      log("sprite frames: no texture for %s", plist.c_str());
      return out;
    }
  }
  for (auto& [name, f] : frames->dict) {
    if (f.type != PlistValue::Type::DICT) continue;
    Rect rect;
    Point offset;
    Size source;
    bool rotated = false;
    if (f.find("frame")) {  // the older spelling
      rect = rectOf(f.str("frame"));
      offset = pointOf(f.str("offset"));
      source = sizeOf(f.str("sourceSize"));
      rotated = f.flag("rotated");
    } else if (f.find("textureRect")) {  // the newer spelling
      rect = rectOf(f.str("textureRect"));
      offset = pointOf(f.str("spriteOffset"));
      source = sizeOf(f.str("spriteSourceSize"));
      rotated = f.flag("textureRotated");
      // When present with a positive width, spriteSize replaces the size read from textureRect,
      // while the origin stays.
      if (const PlistValue* sz = f.find("spriteSize")) {
        Size s = sizeOf(sz->text);
        if (s.width > 0) rect.size = s;
      }
    } else if (f.find("x")) {  // plain numbers
      rect = Rect(f.number("x"), f.number("y"), f.number("width"), f.number("height"));
      offset = Point(f.number("offsetX"), f.number("offsetY"));
      // Original sizes may be written as negative numbers, so their sign is dropped. This spelling
      // has no rotation flag and rotated stays false.
      source = Size(std::abs(f.number("originalWidth")), std::abs(f.number("originalHeight")));
    } else {
      log("sprite frames: frame %s in %s has no rectangle", name.c_str(), plist.c_str());
      continue;
    }
    // Entries without a usable source size count as untrimmed, so the rectangle's own size becomes
    // the original size.
    if (source.width <= 0 || source.height <= 0) source = rect.size;
    SpriteFrame* sf = SpriteFrame::createWithTexture(texture, rect, rotated, offset, source);
    out.emplace_back(name, sf);
    // Aliases are further names for the same frame object, not copies, so a change made through
    // one name shows under the others.
    if (const PlistValue* aliases = f.find("aliases"))
      for (auto& a : aliases->array)
        if (!a.text.empty()) out.emplace_back(a.text, sf);
  }
  return out;
}

SpriteFrameCache* SpriteFrameCache::getInstance() {
  static SpriteFrameCache* c = [] {
    // The hook calls getInstance only when it is run, after this initialiser has finished; calling
    // it from here would re-enter the static's initialisation. The hook empties the cache but
    // keeps the object.
    detail::resetHooks().push_back([] { SpriteFrameCache::getInstance()->removeSpriteFrames(); });
    return new SpriteFrameCache();
  }();
  return c;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) { return addSpriteFramesWithFile(plist, ""); }

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
  auto frames = readFramesFromFile(plist, nullptr, textureFile);
  // A failed or empty atlas leaves byFile_ untouched, so it doesn't count as loaded.
  if (frames.empty()) return false;
  // The key is the name as passed, not the resolved path, so removal and the loaded check need the
  // same spelling.
  auto& names = byFile_[plist];
  for (auto& [n, f] : frames) {
    addSpriteFrame(f, n);
    names.push_back(n);
  }
  return true;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
  // A null texture here falls back to the one named by the atlas.
  auto frames = readFramesFromFile(plist, texture);
  if (frames.empty()) return false;
  auto& names = byFile_[plist];
  for (auto& [n, f] : frames) {
    addSpriteFrame(f, n);
    names.push_back(n);
  }
  return true;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const { return byFile_.count(plist) != 0; }

void SpriteFrameCache::addSpriteFrame(SpriteFrame* f, const std::string& name) {
  if (!f) return;
  // Retaining before the old entry is released lets the same frame be added again under its name
  // without being destroyed.
  f->retain();
  auto it = frames_.find(name);
  if (it != frames_.end()) {
    it->second->release();
    it->second = f;
  } else {
    frames_[name] = f;
  }
}

// The returned pointer is borrowed from the cache; a caller that needs it beyond the entry's
// removal must retain it.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
  auto it = frames_.find(name);
  return it == frames_.end() ? nullptr : it->second;
}

// The atlas lists in byFile_ are not updated, so the atlas still counts as loaded afterwards.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
  auto it = frames_.find(name);
  if (it == frames_.end()) return;
  it->second->release();
  frames_.erase(it);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
  auto it = byFile_.find(plist);
  if (it == byFile_.end()) return;
  // Names already removed one by one, or listed twice after a repeated load, are simply passed
  // over.
  for (auto& n : it->second) removeSpriteFrameByName(n);
  byFile_.erase(it);
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
  for (auto it = frames_.begin(); it != frames_.end();) {
    // A count of 1 means that only the cache's own reference is left. erase returns the next
    // entry, so the iterator must not be advanced as well.
    if (it->second->getReferenceCount() == 1) {
      it->second->release();
      it = frames_.erase(it);
    } else {
      ++it;
    }
  }
}

void SpriteFrameCache::removeSpriteFrames() {
  for (auto& [n, f] : frames_) f->release();
  frames_.clear();
  byFile_.clear();
}

}  // namespace engine
