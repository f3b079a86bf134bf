// Widget state in layout dumps.
#include "engine/Label.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "framework/ImageManager.h"
#include "framework/MenuItemCooldown.h"
#include "framework/ScrollMenu.h"
#include "framework/Text.h"
#include "framework/mlMenuItem.h"
#include "tools/LayoutDump.h"

namespace tool {

namespace {

// Searches the stored frames for one with the sprite's texture and the same rectangle; the
// rectangle is what tells apart frames that share one atlas texture. The first match wins, so if
// two keys cover an identical region, the one met first is reported. A null sprite gives an empty
// string, as does one with neither a matching frame nor a texture.
std::string pictureOf(const engine::Sprite* s) {
  if (!s) return {};
  // A stored atlas frame is named by its key; a plain picture by its file.
  for (auto& [key, frame] : ImageManager::shared().frames())
    if (s->getTexture() == frame->getTexture() && s->getTextureRect() == frame->getRect()) return key;
  return s->getTexture() ? s->getTexture()->getPath() : std::string();
}

}  // namespace

// The casts are separate tests, not an else chain, so a node that fits several types gets the
// fields of each, and a node that fits none leaves j unchanged. dumpNode calls this after writing
// the common fields into the same object.
void dumpWidgetState(engine::Node* n, nlohmann::json& j) {
  if (auto* label = dynamic_cast<engine::Label*>(n)) {
    j["text"] = label->getString();
    if (auto* t = dynamic_cast<Text*>(n)) {
      j["source"] = t->getSourceString();
      j["font"] = t->getFontName();
      j["fontSize"] = t->getFontSize();
    } else {
      j["font"] = label->getSystemFontName();
    }
  }
  if (auto* sprite = dynamic_cast<engine::Sprite*>(n)) j["image"] = pictureOf(sprite);
  if (auto* item = dynamic_cast<mlMenuItem*>(n)) {
    j["imageN"] = item->getImageNormal();
    j["imageS"] = item->getImageSelected();
    j["imageD"] = item->getImageDisabled();
    j["itemText"] = item->getText();
    j["callback"] = item->getCallbackDescription();
    // A callable has no JSON form, so only whether one is set is recorded.
    j["hasCallback"] = static_cast<bool>(item->getCallback());
    j["enabled"] = item->isEnabled();
    j["sound"] = item->getSound();
  }
  if (auto* cd = dynamic_cast<MenuItemCooldown*>(n)) {
    // Each inner pair begins with a string, which makes the JSON library build an object; the
    // plain number lists further down become arrays.
    j["cooldown"] = {{"duration", cd->getDuration()}, {"percent", cd->getPercentage()}, {"running", cd->isRunning()}};
  }
  if (auto* menu = dynamic_cast<ScrollMenu*>(n)) {
    Rect r = menu->getScissorRect();
    j["scrollMenu"] = {{"columns", menu->getAlignedColums()},
                       {"grid", {menu->getGridSize().width, menu->getGridSize().height}},
                       {"start", {menu->getAlignedStartPosition().x, menu->getAlignedStartPosition().y}},
                       {"offset", {menu->getScrollOffset().x, menu->getScrollOffset().y}},
                       {"scissor", {r.origin.x, r.origin.y, r.size.width, r.size.height}},
                       {"scissorEnabled", menu->isScissorEnabled()},
                       {"scrollEnabled", menu->isScrollEnabled()},
                       {"items", menu->getItemsCount()}};
  }
  if (auto* p = dynamic_cast<engine::ProgressTimer*>(n)) {
    // Every type other than RADIAL is reported as "bar". The picture comes from the timer's inner
    // sprite, so it is nested here and not put in the node's own "image".
    j["progress"] = {{"percent", p->getPercentage()},
                     {"type", p->getType() == engine::ProgressTimer::Type::RADIAL ? "radial" : "bar"},
                     {"image", pictureOf(p->getSprite())}};
  }
}

}  // namespace tool
