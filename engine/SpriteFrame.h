#pragma once
// A rectangle of a texture shown by sprites. `rect` is in texture pixels and holds the
// trimmed picture's size as displayed (for a rotated frame the texture region is rect.height
// wide and rect.width high, turned 90 degrees clockwise). `offset` moves the trimmed picture
// from the centre of the untrimmed one (y up); `originalSize` is the untrimmed size.
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Texture2D;

class SpriteFrame : public Ref {
 public:
  static SpriteFrame* create(const std::string& textureFile, const Rect& rect);
  static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
  static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Point& offset,
                                        const Size& originalSize);
  ~SpriteFrame() override;

  Texture2D* getTexture() const { return texture_; }
  void setTexture(Texture2D* t);
  const Rect& getRect() const { return rect_; }
  void setRect(const Rect& r) { rect_ = r; }
  bool isRotated() const { return rotated_; }
  void setRotated(bool r) { rotated_ = r; }
  const Point& getOffset() const { return offset_; }
  void setOffset(const Point& o) { offset_ = o; }
  const Size& getOriginalSize() const { return originalSize_; }
  void setOriginalSize(const Size& s) { originalSize_ = s; }
  SpriteFrame* clone() const;

 private:
  Texture2D* texture_ = nullptr;  // retained
  Rect rect_;
  bool rotated_ = false;
  Point offset_;
  Size originalSize_;
};

// Shared frames by name, filled from atlas files.
class SpriteFrameCache {
 public:
  static SpriteFrameCache* getInstance();

  // Loads the atlas and its texture (named in the file, or `textureFile`, or the atlas name
  // with ".png"). Frames of the same name are replaced.
  bool addSpriteFramesWithFile(const std::string& plist);
  bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
  bool addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
  bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
  void addSpriteFrame(SpriteFrame* frame, const std::string& name);
  SpriteFrame* getSpriteFrameByName(const std::string& name) const;
  void removeSpriteFrameByName(const std::string& name);
  void removeSpriteFramesFromFile(const std::string& plist);
  void removeUnusedSpriteFrames();
  void removeSpriteFrames();
  size_t getSpriteFrameCount() const { return frames_.size(); }

  // Reads an atlas without touching the shared cache: autoreleased frames in file order.
  // `texture` nullptr: the texture named by the atlas is loaded through the texture cache.
  static std::vector<std::pair<std::string, SpriteFrame*>> readFramesFromFile(const std::string& plist,
                                                                              Texture2D* texture = nullptr,
                                                                              const std::string& textureFile = "");

 private:
  SpriteFrameCache() = default;
  std::unordered_map<std::string, SpriteFrame*> frames_;  // retained
  std::unordered_map<std::string, std::vector<std::string>> byFile_;
};

}  // namespace engine
