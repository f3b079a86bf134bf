/*
 * Shows a string in the current language while remembering its untranslated source, and picks a
 * bitmap, TrueType or system font from the name it is given. setString stores the source and shows
 * its translation; onChangeLocalisation starts again from that stored source. Changes to the shown
 * text or to the font end in applyStretch, because either can alter the label's size. ActionText
 * drives a label from outside, writing an interpolated number on each update.
 */
#include "framework/Text.h"

#include <cmath>

#include "framework/Language.h"
#include "framework/xmlLoader.h"

namespace {
// Matches ext anywhere in s and is case sensitive, so "a.fnt.bak" counts as a bitmap font and
// "A.FNT" does not.
bool endsWithOrHas(const std::string& s, const char* ext) { return s.find(ext) != std::string::npos; }
}  // namespace

IntrusivePtr<Text> Text::create() {
  auto t = make_intrusive<Text>();
  if (!t->init()) return nullptr;
  return t;
}

IntrusivePtr<Text> Text::create(const std::string& font, const std::string& text, float size,
                                engine::TextHAlignment align) {
  auto t = make_intrusive<Text>();
  if (!t->init(font, text, size, align)) return nullptr;
  return t;
}

bool Text::init() { return engine::Label::init() && NodeExt::init(); }

bool Text::init(const std::string& font, const std::string& text, float size, engine::TextHAlignment align) {
  if (!init()) return false;
  // The size is stored before the font is chosen, because setFont and the setters it calls read
  // fontSize_.
  if (size > 0) fontSize_ = size;
  if (!font.empty()) setFont(font);
  else if (size > 0) setFontSize(size);
  setHorizontalAlignment(align);
  setString(text);
  return true;
}

void Text::setString(const std::string& text) {
  source_ = text;
  engine::Label::setString(Language::shared().string(text));
  applyStretch();
}

void Text::setShownString(const std::string& text, const std::string& source) {
  source_ = source;
  engine::Label::setString(text);
  applyStretch();
}

void Text::onChangeLocalisation() {
  // Macros are expanded here before the look-up, a step that setString leaves out.
  engine::Label::setString(Language::shared().string(xmlLoader::macros::parse(source_)));
  applyStretch();
}

void Text::applyStretch() {
  if (hasStrech_) strechNode(this, strech_);
}

void Text::setFont(const std::string& font) {
  if (endsWithOrHas(font, ".fnt")) setBMFontFilePath(font, Point(), fontSize_);
  else if (endsWithOrHas(font, ".ttf")) setTTFFontName(font);
  else setSystemFontName(font);
}

void Text::setBMFontFilePath(const std::string& path, const Point& offset, float size) {
  bmName_ = path;
  if (Language::shared().useOnlySystemFont()) {
    std::string sys = Language::shared().getUsingSystemFontDefault();
    // If the language names no default system font, the label's current one stays; bmName_ still
    // records the bitmap file that was asked for.
    setSystemFontName(sys.empty() ? getSystemFontName() : sys);
    if (size > 0) setFontSize(size);
    return;
  }
  engine::Label::setBMFontFilePath(path, offset, size);
  if (size > 0) fontSize_ = size;
  applyStretch();
}

void Text::setTTFFontName(const std::string& name) {
  ttfName_ = name;
  float size = fontSize_ > 0 ? fontSize_ : getTTFConfig().fontSize;
  engine::Label::setTTFConfig(engine::TTFConfig(name, size));
  applyStretch();
}

void Text::setSystemFontName(const std::string& name) {
  systemName_ = name;
  engine::Label::setSystemFontName(name);
  if (fontSize_ > 0) engine::Label::setSystemFontSize(fontSize_);
  applyStretch();
}

void Text::setFontSize(float size) {
  fontSize_ = size;
  switch (getKind()) {
    case Kind::TTF: {
      // Editing a copy of the current configuration changes the size and keeps the other settings.
      engine::TTFConfig c = getTTFConfig();
      c.fontSize = size;
      engine::Label::setTTFConfig(c);
      break;
    }
    case Kind::BMFONT: engine::Label::setBMFontSize(size); break;
    case Kind::SYSTEM: engine::Label::setSystemFontSize(size); break;
  }
  applyStretch();
}

const std::string& Text::getFontName() const {
  switch (getKind()) {
    case Kind::TTF: return ttfName_;
    case Kind::BMFONT: return bmName_;
    case Kind::SYSTEM: break;
  }
  return getSystemFontName();
}

// ---- ActionText -------------------------------------------------------------------

ActionText* ActionText::create(float duration, float target, bool integer, const std::string& prefix,
                               const std::string& postfix) {
  // The new action is handed to the autorelease pool, so a caller that wants to keep it must
  // retain it.
  auto* a = new ActionText();
  a->initWithDuration(duration);
  a->goal_ = target;
  a->integer_ = integer;
  a->prefix_ = prefix;
  a->postfix_ = postfix;
  a->autorelease();
  return a;
}

ActionText* ActionText::clone() const { return create(duration_, goal_, integer_, prefix_, postfix_); }

void ActionText::startWithTarget(engine::Node* target) {
  engine::ActionInterval::startWithTarget(target);
  auto* label = dynamic_cast<engine::Label*>(target);
  start_ = label ? strToFloat(label->getString()) : 0.f;
}

void ActionText::update(float t) {
  auto* label = dynamic_cast<engine::Label*>(getTarget());
  if (!label) return;
  // With start 10, goal 20 and t = 0.58, v is 15.8; it shows as 15 when integer_ is set, because
  // trunc cuts towards zero.
  float v = start_ + (goal_ - start_) * t;
  std::string number = integer_ ? toStr(static_cast<int>(std::trunc(v))) : toStr(v);
  std::string shown = prefix_ + number + postfix_;
  // A game label must not translate the number: show it as it is.
  if (auto* text = dynamic_cast<Text*>(label)) {
    // The number also becomes the source, replacing the key the label held before.
    text->setShownString(shown, shown);
  } else {
    label->setString(shown);
  }
}
