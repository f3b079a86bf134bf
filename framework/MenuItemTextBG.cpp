/*
 * Builds a text button from a coloured rectangle at z -1 and a label at z 1, both children of a
 * menu item created without pictures. A change of text or borders ends in layout(), which measures
 * the label and derives every other size and position from it.
 */
#include "framework/MenuItemTextBG.h"

#include <algorithm>

namespace {
// The clamp comes first because converting an out-of-range float to uint8_t is undefined. Adding
// 0.5 rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128.
uint8_t byteOf(float f) { return static_cast<uint8_t>(std::clamp(f, 0.f, 1.f) * 255.f + 0.5f); }
}  // namespace

IntrusivePtr<MenuItemTextBG> MenuItemTextBG::create(const std::string& text, const ColorF& background,
                                                    const ColorRGB& textColor, const MenuCallback& callback) {
  auto m = make_intrusive<MenuItemTextBG>();
  if (!m->init(text, background, textColor, callback)) return nullptr;
  return m;
}

bool MenuItemTextBG::init(const std::string& text, const ColorF& background, const ColorRGB& textColor,
                          const MenuCallback& callback) {
  if (!mlMenuItem::initWithNormalImage("", "", "", "", "", callback)) return false;
  background_ = engine::LayerColor::create(
      engine::Color4B(byteOf(background.r), byteOf(background.g), byteOf(background.b), byteOf(background.a)), 0, 0);
  background_->setIgnoreAnchorPointForPosition(false);
  background_->setAnchorPoint(Point());
  addChild(background_, -1);
  label_ = Text::create("", text, 0, engine::TextHAlignment::CENTER);
  label_->setColor(textColor);
  label_->setAnchorPoint(Point(0.5f, 0.5f));
  addChild(label_, 1);
  layout();
  return true;
}

void MenuItemTextBG::setText(const std::string& text) {
  if (label_) label_->setString(text);
  layout();
}

void MenuItemTextBG::setBorders(float x, float y) {
  borderX_ = x;
  borderY_ = y;
  layout();
}

void MenuItemTextBG::layout() {
  // Borders set before init() are only stored; init() applies them through its own layout() call.
  if (!label_ || !background_) return;
  Size ls = label_->getContentSize();
  // With the default borders of 5, a 100 x 20 label gives a 110 x 30 button and a label centre at
  // (55, 15).
  Size s(ls.width + 2 * borderX_, ls.height + 2 * borderY_);
  setContentSize(s);
  background_->setContentSize(s);
  background_->setPosition(Point());
  label_->setPosition(Point(s.width / 2, s.height / 2));
}
