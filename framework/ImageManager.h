#pragma once
// Atlas frames and pictures. Atlases are read into the manager's own frame map under the key
// prefix + "::" + frame name (prefix: the alias, or the atlas file name), independent of the
// engine's shared frame cache; sprite(name) takes a stored frame or loads name as a file.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/GameTypes.h"
#include "app/Singlton.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "framework/IntrusivePtr.h"

namespace engine {
class Animation;
}

class ImageManager : public Singlton<ImageManager> {
 public:
  ImageManager() = default;

  void load_plist(const std::string& atlas, const std::string& alias = "");
  void unload_plist(const std::string& atlas);
  void addUnloadPlist(const std::string& atlas) { reserved_.insert(atlas); }
  void unloadReservedPlists();

  // A sprite of the stored frame of that name, else of the picture file; null when neither.
  static IntrusivePtr<engine::Sprite> sprite(const std::string& name);
  // A white sprite of one design unit (tinted and scaled by its users).
  static IntrusivePtr<engine::Sprite> solidSprite();
  engine::SpriteFrame* spriteFrame(const std::string& name) const;
  engine::Texture2D* texture(const std::string& file) const;
  engine::Texture2D* textureForPLIST(const std::string& atlas) const;

  // Picture file of an atlas: its first ".plist" removed and ".pvr.ccz" appended.
  static std::string pictureForAtlas(const std::string& atlas);
  const std::map<std::string, IntrusivePtr<engine::SpriteFrame>>& frames() const { return frames_; }
  bool isAtlasLoaded(const std::string& atlas) const { return atlases_.count(atlas) != 0; }

 private:
  std::map<std::string, IntrusivePtr<engine::SpriteFrame>> frames_;
  std::map<std::string, IntrusivePtr<engine::Texture2D>> atlases_;
  std::set<std::string> reserved_;
};

// Frame animations: frames are looked up as stored frames, then as picture files; names that
// are neither are left out. duration is the time of one whole run.
IntrusivePtr<engine::Animation> createAnimation(const std::vector<std::string>& frames, float duration);
IntrusivePtr<engine::Animation> createAnimation(const std::string& folder, const std::vector<std::string>& names,
                                                const std::string& extension, float duration);
IntrusivePtr<engine::Animation> createAnimation(const std::string& folder, int first, int last,
                                                const std::string& extension, float duration);
// Index names first..last (counting down when first > last), zero-padded to the digits of
// the longer bound: 1..15 gives "01".."15".
std::vector<std::string> indexNames(int first, int last);
