// Loader support for the engine's visible types (sprites, labels, menus, progress bars) and
// the game's widgets: their factory names, their part of the property table, scroll menu
// item sections, and the "Animate" and "Text" actions.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "app/ValueConvert.h"
#include "engine/Animation.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "framework/Factory.h"
#include "framework/FactoryWidgets.h"
#include "framework/ImageManager.h"
#include "framework/Language.h"
#include "framework/LayerBlur.h"
#include "framework/ScrollMenu.h"
#include "framework/Text.h"
#include "framework/mlMenuItem.h"
#include "framework/xmlLoader.h"
#include "framework/xmlLoaderInternal.h"

// Books widget classes in the factory by type name, applies property values to built nodes, and
// turns frame specifications into cached animations. applyWidgetProperty finds the node's class by
// dynamic_cast and, for most widgets, passes the id and text on to a helper for that class, which
// converts the value and calls the setter. Animation text goes from buildAnimate to
// xmlLoader::animation, which expands it through frameNames on a cache miss. That cache is shared
// by all callers and keeps its entries until clearAnimationCache. A type name with no branch here
// books nothing and reports nothing.
void bookVisibleType(Factory& f, const std::string& name) {
  if (name == "sprite") f.book<engine::Sprite>(name);
  else if (name == "bmlabel" || name == "label") f.book<Text>(name);
  else if (name == "menu") f.book<engine::Menu>(name);
  else if (name == "scrollmenu") f.book<ScrollMenu>(name);
  else if (name == "menuitem") f.book<mlMenuItem>(name);
  else if (name == "progresstimer") f.book_pointer<engine::ProgressTimer>(name);
}

namespace engine::loader_detail {

// Must stay outside the unnamed namespace below: declared in there it would name a different
// function, local to this source file.
MenuCallback callbackByDescription(const std::string& description);

namespace {

ParamCollection params(const std::string& value) { return ParamCollection(value); }

// Returns false for an id that has no case here, so a new text property needs both a case here and
// a place in isTextId.
bool textProperty(Text* t, int id, const std::string& value) {
  switch (id) {
    case xmlLoader::kText: {
      // Macros are expanded twice: first in the value, so that a macro can supply the language
      // key, then in the looked-up text, which may contain macros of its own. The unexpanded value
      // is handed over together with the result.
      std::string shown = xmlLoader::macros::parse(Language::shared().string(xmlLoader::macros::parse(value)));
      t->setShownString(shown, value);
      return true;
    }
    case xmlLoader::kFont: t->setFont(value); return true;
    case xmlLoader::kFontTTF: t->setTTFFontName(value); return true;
    case xmlLoader::kFontSize: t->setFontSize(static_cast<float>(strToInt(value))); return true;
    case xmlLoader::kTextWidth: t->setMaxLineWidth(strToFloat(value)); return true;
    case xmlLoader::kTextAlign:
      // Any value other than "center" or "right", a misspelt one included, gives left alignment.
      t->setHorizontalAlignment(value == "center"  ? TextHAlignment::CENTER
                                : value == "right" ? TextHAlignment::RIGHT
                                                   : TextHAlignment::LEFT);
      return true;
    case xmlLoader::kEnableShadow: {
      // The value is itself a parameter list, and a key left out takes the default given here.
      // With only a color set, the offset is 2x-2 and the blur radius 0.
      ParamCollection p = params(value);
      t->enableShadow(strToColorRGBA(p.get("color", "000000FF")), strToSize(p.get("offset", "2x-2")),
                      strToInt(p.get("blurradius", "0")));
      return true;
    }
    case xmlLoader::kDisableShadow: t->disableEffect(LabelEffect::SHADOW); return true;
    case xmlLoader::kEnableOutline: {
      ParamCollection p = params(value);
      t->enableOutline(strToColorRGBA(p.get("color", "000000FF")), strToInt(p.get("width", "1")));
      return true;
    }
    case xmlLoader::kDisableOutline: t->disableEffect(LabelEffect::OUTLINE); return true;
    case xmlLoader::kEnableGlow: t->enableGlow(strToColorRGBA(value)); return true;
    case xmlLoader::kDisableGlow: t->disableEffect(LabelEffect::GLOW); return true;
    default: return false;
  }
}

// The handled flag and the return value agree on every path: both are true for a listed id and
// false otherwise.
bool menuItemProperty(mlMenuItem* m, int id, const std::string& value, bool& handled) {
  handled = true;
  switch (id) {
    case xmlLoader::kImageN: m->setImageNormal(value); return true;
    case xmlLoader::kImageS: m->setImageSelected(value); return true;
    case xmlLoader::kImageD: m->setImageDisabled(value); return true;
    case xmlLoader::kText:
      m->setText(xmlLoader::macros::parse(Language::shared().string(xmlLoader::macros::parse(value))));
      return true;
    case xmlLoader::kFont: m->setFont(value); return true;
    case xmlLoader::kFontTTF: m->setFontTTF(value); return true;
    case xmlLoader::kFontSize: m->setFontSize(static_cast<float>(strToInt(value))); return true;
    case xmlLoader::kCallback:
      // The item keeps the description text beside the callback resolved from it, so both have to
      // be set from the same value.
      m->setCallbackDescription(value);
      m->setCallback(callbackByDescription(value));
      return true;
    case xmlLoader::kEnabled: m->setEnabled(strToBool(value)); return true;
    case xmlLoader::kScaleEffect: m->setScaleEffect(strToBool(value)); return true;
    case xmlLoader::kSound: m->setSound(value); return true;
    default: handled = false; return false;
  }
}

bool scrollMenuProperty(ScrollMenu* s, int id, const std::string& value) {
  switch (id) {
    case xmlLoader::kCols: s->setAlignedColums(strToInt(value)); return true;
    case xmlLoader::kAlignStartPos: s->setAlignedStartPosition(strToPoint(value)); return true;
    case xmlLoader::kGridSize: s->setGridSize(strToSize(value)); return true;
    case xmlLoader::kScissorRect: s->setScissorRect(strToRect(value)); return true;
    case xmlLoader::kScissorEnabled: s->setScissorEnabled(strToBool(value)); return true;
    case xmlLoader::kScrollEnabled: s->setScrollEnabled(strToBool(value)); return true;
    case xmlLoader::kAllowScrollByX: s->setAllowScrollByX(strToBool(value)); return true;
    case xmlLoader::kAllowScrollByY: s->setAllowScrollByY(strToBool(value)); return true;
    default: return false;
  }
}

bool progressProperty(ProgressTimer* p, int id, const std::string& value) {
  switch (id) {
    case xmlLoader::kImage:
      // A picture that cannot be found leaves the current sprite in place, and the property still
      // counts as applied.
      if (auto s = ImageManager::sprite(value)) p->setSprite(s);
      return true;
    case xmlLoader::kProgressType:
      // Everything except "radial" selects the bar type.
      p->setType(value == "radial" ? ProgressTimer::Type::RADIAL : ProgressTimer::Type::BAR);
      return true;
    case xmlLoader::kPercent: p->setPercentage(strToFloat(value)); return true;
    case xmlLoader::kMidpoint: p->setMidpoint(strToPoint(value)); return true;
    case xmlLoader::kBarChangeRate: p->setBarChangeRate(strToPoint(value)); return true;
    default: return false;
  }
}

// The range test relies on the order of the enum: every id placed between kFontTTF and
// kDisableGlow is treated as a text property, so new ids must be inserted with care. kText and
// kFont are tested on their own.
bool isTextId(int id) { return id == xmlLoader::kText || id == xmlLoader::kFont || (id >= xmlLoader::kFontTTF && id <= xmlLoader::kDisableGlow); }

}  // namespace

// Two answers go back to the caller. The known flag tells whether the id belongs to this part of
// the table at all, whatever the node is; the return value tells whether the property counts as
// handled. For example, kPercent on a plain sprite gives known = true and a result of false, while
// kCols on the same sprite is ignored and still gives true.
bool applyWidgetProperty(Node* node, int id, const std::string& value, bool& known) {
  known = true;
  switch (id) {
    case xmlLoader::kImage:
      if (auto* sprite = dynamic_cast<Sprite*>(node)) {
        // Atlas frames win over texture files: the value is tried as a frame name first and used
        // as a texture only when no frame has it. An empty value that matches no frame leaves the
        // sprite as it is.
        if (SpriteFrame* frame = ImageManager::shared().spriteFrame(value)) sprite->setSpriteFrame(frame);
        else if (!value.empty()) sprite->setTexture(value);
        return true;
      }
      if (auto* p = dynamic_cast<ProgressTimer*>(node)) return progressProperty(p, id, value);
      return true;
    case xmlLoader::kBlending:
      if (auto* sprite = dynamic_cast<Sprite*>(node)) sprite->setBlendFunc(strToBlendMode(value));
      return true;
    case xmlLoader::kProgressType:
    case xmlLoader::kPercent:
    case xmlLoader::kMidpoint:
    case xmlLoader::kBarChangeRate:
      if (auto* p = dynamic_cast<ProgressTimer*>(node)) return progressProperty(p, id, value);
      return false;  // not handled for other nodes
    case xmlLoader::kUseBlur:
      if (auto* blur = dynamic_cast<LayerBlur*>(node)) blur->setIsUseBlur(strToBool(value));
      return true;
    case xmlLoader::kCols:
    case xmlLoader::kAlignStartPos:
    case xmlLoader::kGridSize:
    case xmlLoader::kScissorRect:
    case xmlLoader::kScissorEnabled:
    case xmlLoader::kScrollEnabled:
    case xmlLoader::kAllowScrollByX:
    case xmlLoader::kAllowScrollByY:
      if (auto* s = dynamic_cast<ScrollMenu*>(node)) scrollMenuProperty(s, id, value);
      return true;
    case xmlLoader::kImageN:
    case xmlLoader::kImageS:
    case xmlLoader::kImageD:
    case xmlLoader::kCallback:
    case xmlLoader::kEnabled:
    case xmlLoader::kScaleEffect:
    case xmlLoader::kSound:
      if (auto* m = dynamic_cast<mlMenuItem*>(node)) {
        bool handled;
        menuItemProperty(m, id, value, handled);
        return true;
      }
      return id != xmlLoader::kEnabled;  // "enabled" is not handled for other nodes
    default:
      break;
  }
  // Reached only by ids without a case above. kText and the font ids apply to both labels and menu
  // items, so the node's class decides which helper gets them; other nodes ignore them and report
  // success.
  if (isTextId(id)) {
    if (auto* t = dynamic_cast<Text*>(node)) return textProperty(t, id, value);
    if (auto* m = dynamic_cast<mlMenuItem*>(node)) {
      bool handled;
      menuItemProperty(m, id, value, handled);
      return true;
    }
    return true;
  }
  known = false;
  return false;
}

// Gives null for a null node or another class. The scroll menu section loaders below return at
// once on a null menu, so the result can be passed to them unchecked.
ScrollMenu* asScrollMenu(Node* node) { return dynamic_cast<ScrollMenu*>(node); }

// ---- Animate ----------------------------------------------------------------------

namespace {

// Keyed by the exact specification text, so two spellings of the same frame list take two entries.
// The function-local static is built on first use.
std::unordered_map<std::string, IntrusivePtr<Animation>>& animationCache() {
  static std::unordered_map<std::string, IntrusivePtr<Animation>> cache;
  return cache;
}

// "[folder:F,frames:a.png,b.png]" or "[folder:F,indexes:NAME.EXT,12:10,7]".
std::vector<std::string> frameNames(const std::string& text) {
  std::string s = text;
  // Each bracket is optional and removed on its own, so text without brackets parses the same way.
  if (!s.empty() && s.front() == '[') s.erase(0, 1);
  if (!s.empty() && s.back() == ']') s.pop_back();
  std::vector<std::string> parts;
  split(parts, s, ',');
  std::string folder;
  size_t i = 0;
  // The folder is optional but must come first. It is joined to the names without a separator, so
  // it needs its own trailing slash: "folder:ui/" with "a.png" gives "ui/a.png".
  if (i < parts.size() && parts[i].rfind("folder:", 0) == 0) {
    folder = parts[i].substr(7);
    ++i;
  }
  std::vector<std::string> names;
  if (i >= parts.size()) return names;
  if (parts[i].rfind("frames:", 0) == 0) {
    // Only the first name carries the "frames:" prefix; the remaining parts are plain names. They
    // are not checked here, because xmlLoader::animation can still load a name that is no atlas
    // frame as a texture.
    parts[i] = parts[i].substr(7);
    for (; i < parts.size(); ++i)
      if (!parts[i].empty()) names.push_back(folder + parts[i]);
    return names;
  }
  if (parts[i].rfind("indexes:", 0) != 0) return names;
  std::string pattern = parts[i].substr(8);
  // The last dot separates the extension, so "hero.walk.png" gives the base "hero.walk" and the
  // extension "png".
  size_t dot = pattern.rfind('.');
  std::string base = dot == std::string::npos ? pattern : pattern.substr(0, dot);
  std::string ext = dot == std::string::npos ? std::string() : pattern.substr(dot + 1);
  // No atlas holds more frames than this; a range beyond it is a typing error in the data
  // (0:99999999) and would only build names for seconds.
  constexpr size_t kMaxIndexes = 4096;
  std::vector<int> indexes;
  long long largest = 0;
  // The increment steps over the pattern itself. The size limit is tested here and in the range
  // loop, so neither many parts nor one long range can pass it.
  for (++i; i < parts.size() && indexes.size() < kMaxIndexes; ++i) {
    const std::string& p = parts[i];
    size_t colon = p.find(':');
    if (colon == std::string::npos) {
      if (p.empty()) continue;
      indexes.push_back(strToInt(p));
    } else {
      int a = strToInt(p.substr(0, colon)), b = strToInt(p.substr(colon + 1));
      // Ranges include both ends and run in either direction: 12:10 gives 12, 11, 10, and 5:5
      // gives 5 once.
      for (long long k = a; indexes.size() < kMaxIndexes; k += a <= b ? 1 : -1) {
        indexes.push_back(static_cast<int>(k));
        if (k == b) break;
      }
    }
  }
  if (indexes.size() >= kMaxIndexes) log_once("Animate frame list cut at %zu indexes: [%s]", kMaxIndexes, text.c_str());
  // Widened before taking the absolute value, since the lowest int has no positive counterpart in
  // int.
  for (int k : indexes) largest = std::max(largest, std::llabs(static_cast<long long>(k)));
  // The longest index sets the zero padding for the whole list: 12:10,7 gives 12, 11, 10, 07,
  // whereas 7 alone stays 7. Adding a larger index can therefore change the names of all the
  // others.
  int digits = static_cast<int>(std::to_string(largest).size());
  for (int k : indexes) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*d", digits, k);
    std::string name = folder + base + buf + (ext.empty() ? "" : "." + ext);
    // Unlike the "frames:" form, generated names without an atlas frame are dropped, so gaps in a
    // numbered range are skipped.
    if (ImageManager::shared().spriteFrame(name)) names.push_back(name);
  }
  return names;
}

}  // namespace

// Returns null when no frame was found, so callers must check. The action gets a clone, which
// keeps the cached animation out of its hands.
Action* buildAnimate(float frameDelay, const std::string& specification) {
  IntrusivePtr<Animation> a = xmlLoader::animation(specification, frameDelay);
  if (!a || a->getFrames().empty()) {
    log_once("Animate has no frames: [%s]", specification.c_str());
    return nullptr;
  }
  return Animate::create(a->clone());
}

Action* buildActionText(float duration, float value, const std::string& prefix, const std::string& suffix) {
  return ActionText::create(duration, value, true, prefix, suffix);
}

}  // namespace engine::loader_detail

namespace engine {

IntrusivePtr<Animation> xmlLoader::animation(const std::string& specification, float frameDelay) {
  auto& cache = loader_detail::animationCache();
  auto it = cache.find(specification);
  if (it != cache.end()) return it->second;
  std::vector<SpriteFrame*> frames;
  IntrusivePtr<Animation> built;
  for (const std::string& name : loader_detail::frameNames(specification)) {
    if (SpriteFrame* f = ImageManager::shared().spriteFrame(name)) {
      frames.push_back(f);
    } else if (Texture2D* t = ImageManager::shared().texture(name)) {
      // A texture outside any atlas becomes a single frame covering its full size.
      Size s = t->getContentSize();
      frames.push_back(SpriteFrame::createWithTexture(t, Rect(0, 0, s.width, s.height)));
    }
  }
  built = Animation::createWithSpriteFrames(frames, frameDelay, 1);
  // An empty result is not cached, so the same specification is looked up again next time and can
  // succeed once its atlas is loaded.
  if (built && !frames.empty()) cache[specification] = built;
  return built;
}

// Drops only the cache's own references; an animation still held through another IntrusivePtr
// stays alive.
void xmlLoader::clearAnimationCache() { loader_detail::animationCache().clear(); }

void xmlLoader::load_scrollmenu_items(ScrollMenu* menu, const pugi::xml_node& section) {
  if (!menu) return;
  for (pugi::xml_node element = section.first_child(); element; element = element.next_sibling()) {
    // Skips comments and text between the elements.
    if (element.type() != pugi::node_element) continue;
    auto attr = [&](const char* n) { return macros::parse(element.attribute(n).as_string()); };
    std::string name = attr("name");
    // An item that already has this name is updated by the load below instead of being added
    // again. The name is macro-expanded before the search. Attributes that are absent reach push
    // as empty strings.
    IntrusivePtr<mlMenuItem> item(menu->getItemByName(name));
    if (!item) item = menu->push(attr("imageN"), attr("imageS"), attr("imageD"), attr("text"), attr("font"), nullptr);
    if (item) load(item, element);
  }
}

void xmlLoader::load_nonscissor_children(ScrollMenu* menu, const pugi::xml_node& section) {
  if (!menu) return;
  // The cast is unchecked and relies on loadChildSection passing back, as parent, the menu it was
  // given. The child's own z order is kept when it is added outside the scissored content.
  loader_detail::loadChildSection(menu, section, [](Node* parent, Node* child) {
    static_cast<ScrollMenu*>(parent)->addChildNotScissor(child, child->getLocalZOrder());
  });
}

}  // namespace engine
