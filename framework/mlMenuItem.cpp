/*
 * Builds a button from up to three pictures, each carrying its own copy of the text label, and
 * turns presses into sound, scaling, observer calls, layout events and the game's callback. The
 * image, text and font setters store their value and then call rebuildLabels, which recreates the
 * labels from the stored state, so they may be called in any order. A press passes through
 * selected and unselected for feedback, and a click arrives at on_click.
 */
#include "framework/mlMenuItem.h"

#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "framework/AudioEngine.h"
#include "framework/ImageManager.h"

IntrusivePtr<mlMenuItem> mlMenuItem::create() {
  auto m = make_intrusive<mlMenuItem>();
  if (!m->init()) return nullptr;
  return m;
}

IntrusivePtr<mlMenuItem> mlMenuItem::create(const std::string& normal, const MenuCallback& callback) {
  return create(normal, "", "", "", "", callback);
}

IntrusivePtr<mlMenuItem> mlMenuItem::create(const std::string& normal, const std::string& selected,
                                            const std::string& disabled, const std::string& text,
                                            const std::string& font, const MenuCallback& callback) {
  auto m = make_intrusive<mlMenuItem>();
  if (!m->initWithNormalImage(normal, selected, disabled, text, font, callback)) return nullptr;
  return m;
}

bool mlMenuItem::init() { return initWithNormalImage("", "", "", "", "", nullptr); }

bool mlMenuItem::initWithNormalImage(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, const std::string& text, const std::string& font,
                                     const MenuCallback& callback) {
  // The base class starts with no pictures and no callback; the pictures are set below through
  // this class's own setters, which also record their names and centre them.
  if (!engine::MenuItemImage::initWithNormalImage("", "", "", nullptr) || !NodeExt::init()) return false;
  setAnchorPoint(Point(0.5f, 0.5f));
  // The qualified call is needed: the class's own setCallback stores the game's callback, while
  // the engine has to call on_click, which then calls the game's one.
  engine::MenuItem::setCallback([this](engine::Ref* sender) { on_click(sender); });
  callback_game_ = callback;
  if (!normal.empty()) setImageNormal(normal);
  if (!selected.empty()) setImageSelected(selected);
  if (!disabled.empty()) setImageDisabled(disabled);
  if (!font.empty()) font_ = font;
  if (!text.empty()) setText(text);
  return true;
}

void mlMenuItem::placeImage(engine::Node* image) {
  if (!image) return;
  // Centred, so that pressing scales the picture about its middle.
  Size s = getContentSize();
  image->setAnchorPoint(Point(0.5f, 0.5f));
  image->setPosition(Point(s.width / 2, s.height / 2));
}

void mlMenuItem::setImageNormal(const std::string& name) {
  imageN_ = name;
  setNormalImage(ImageManager::sprite(name));
  // All three pictures are centred again, not just the new one, because placeImage works from the
  // item's content size and a new normal picture can change that.
  for (engine::Node* n : {getNormalImage(), getSelectedImage(), getDisabledImage()}) placeImage(n);
  rebuildLabels();
}

void mlMenuItem::setImageSelected(const std::string& name) {
  imageS_ = name;
  setSelectedImage(ImageManager::sprite(name));
  placeImage(getSelectedImage());
  rebuildLabels();
}

void mlMenuItem::setImageDisabled(const std::string& name) {
  imageD_ = name;
  setDisabledImage(ImageManager::sprite(name));
  placeImage(getDisabledImage());
  rebuildLabels();
}

void mlMenuItem::setText(const std::string& text) {
  text_ = text;
  rebuildLabels();
}

void mlMenuItem::setFont(const std::string& font) {
  font_ = font;
  rebuildLabels();
}

void mlMenuItem::setFontTTF(const std::string& name) {
  fontTTF_ = name;
  rebuildLabels();
}

void mlMenuItem::setSystemFont(const std::string& name) {
  systemFont_ = name;
  rebuildLabels();
}

void mlMenuItem::setFontSize(float size) {
  fontSize_ = size;
  rebuildLabels();
}

// One label per picture, centred on it so that it moves and scales with it; without any
// picture a single label is the item.
void mlMenuItem::rebuildLabels() {
  for (auto* l : {&labelN_, &labelS_, &labelD_}) {
    // The old labels may hang on a picture that has just been replaced, so they are detached and
    // dropped, then built afresh on the current pictures.
    if (*l) (*l)->removeFromParent();
    l->reset();
  }
  if (text_.empty()) return;
  // The first name that is set wins, in the order font_, fontTTF_, systemFont_; Text::create then
  // decides the kind of font from the name itself.
  std::string font = !font_.empty() ? font_ : !fontTTF_.empty() ? fontTTF_ : systemFont_;
  auto make = [&](engine::Node* host) {
    IntrusivePtr<Text> label = Text::create(font, text_, fontSize_, engine::TextHAlignment::CENTER);
    if (!label) return label;
    label->setAnchorPoint(Point(0.5f, 0.5f));
    Size hs = host->getContentSize();
    label->setPosition(Point(hs.width / 2, hs.height / 2));
    host->addChild(label, 1);
    return label;
  };
  if (!getNormalImage() && !getSelectedImage() && !getDisabledImage()) {
    labelN_ = make(this);
    if (labelN_) {
      setContentSize(labelN_->getContentSize());
      // make centred the label using the item's size before it was fitted to the text, so the
      // position is worked out again: a label of 100 by 40 ends up at (50, 20).
      labelN_->setPosition(Point(getContentSize().width / 2, getContentSize().height / 2));
    }
    return;
  }
  if (getNormalImage()) labelN_ = make(getNormalImage());
  if (getSelectedImage()) labelS_ = make(getSelectedImage());
  if (getDisabledImage()) labelD_ = make(getDisabledImage());
}

void mlMenuItem::setEnabled(bool enabled) {
  engine::MenuItemImage::setEnabled(enabled);
  // Labels live on their pictures and follow them; a lone label greys out instead.
  if (labelN_ && labelN_->getParent() == this) labelN_->setOpacity(enabled ? 255 : 128);
}

void mlMenuItem::scaleImages(float to) {
  for (engine::Node* image : {getNormalImage(), getSelectedImage()}) {
    if (!image) continue;
    // Stopping the earlier scaling by its tag keeps a quick press and release from leaving two
    // actions pulling the same picture towards 0.8 and 1.0.
    image->stopActionByTag(kScaleActionTag);
    auto* a = engine::EaseIn::create(engine::ScaleTo::create(0.3f, to), 2.f);
    a->setTag(kScaleActionTag);
    image->runAction(a);
  }
}

void mlMenuItem::selected() {
  engine::MenuItemImage::selected();
  // An event list for "selected" in the layout replaces the built-in shrinking; observers are told
  // in both cases.
  if (!runEvent("selected") && scaleEffect_) scaleImages(0.8f);
  observerSelected.notify(this);
}

void mlMenuItem::unselected() {
  engine::MenuItemImage::unselected();
  if (!runEvent("unselected") && scaleEffect_) scaleImages(1.0f);
  observerUnselected.notify(this);
}

void mlMenuItem::on_click(engine::Ref* sender) {
  IntrusivePtr<engine::Node> keep(this);  // the callback may remove the item
  if (!sound_.empty()) AudioEngine::shared().playEffect(sound_, false, 0);
  // Calling a copy lets the callback replace callback_game_ through setCallback without destroying
  // the function that is still running.
  MenuCallback cb = callback_game_;
  if (cb) {
    if (delayOnActivate_ > 0) {
      // The counted pointer keeps the sender alive until the delayed call has used it.
      IntrusivePtr<engine::Ref> s(sender);
      runAction(engine::Sequence::create(
          {engine::DelayTime::create(delayOnActivate_), engine::CallFunc::create([cb, s] { cb(s.ptr()); })}));
    } else {
      cb(sender);
    }
  }
  // With a delay set, this event runs at once and therefore before the callback; without one it
  // runs after it.
  runEvent("activated");
}
