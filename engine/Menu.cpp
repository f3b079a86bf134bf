/*
 * Turns touches into selection and activation of menu items, and lets items show images or a label
 * that follow their state. Menu registers a touch listener on itself; a touch that begins on an
 * item starts tracking, moves shift the selection, and the end unselects the item and then runs
 * its callback. Cancelling, or leaving the stage mid-touch, ends tracking without a callback. The
 * state and the selected item carry the touch from one handler to the next, and the later handlers
 * do nothing unless tracking has begun.
 */
#include "engine/Menu.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"

namespace engine {

// ---- MenuItem ---------------------------------------------------------------

MenuItem* MenuItem::create(Callback cb) {
  auto* m = new MenuItem();
  return finishCreate(m, m->initWithCallback(std::move(cb)));
}

bool MenuItem::initWithCallback(Callback cb) {
  setAnchorPoint(Point(0.5f, 0.5f));
  callback_ = std::move(cb);
  return true;
}

void MenuItem::activate() {
  if (!enabled_ || !callback_) return;
  RefPtr<Ref> keep(this);  // the callback may remove the item
  // Runs a copy, so the callback can replace or clear callback_ while it is executing.
  Callback cb = callback_;
  cb(this);
}

Rect MenuItem::rect() const {
  // Uses position, anchor and unscaled size only. A 100x40 item at (200, 50) with a centred anchor
  // gives origin (150, 30).
  return Rect(position_.x - contentSize_.width * anchor_.x, position_.y - contentSize_.height * anchor_.y,
              contentSize_.width, contentSize_.height);
}

// ---- MenuItemSprite ---------------------------------------------------------

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Callback cb) {
  auto* m = new MenuItemSprite();
  return finishCreate(m, m->initWithNormalSprite(normal, selected, disabled, std::move(cb)));
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Callback cb) {
  // The images go in through the setters, which parent them, size the item and settle which one is
  // visible.
  initWithCallback(std::move(cb));
  setNormalImage(normal);
  setSelectedImage(selected);
  setDisabledImage(disabled);
  setCascadeColorEnabled(true);
  setCascadeOpacityEnabled(true);
  return true;
}

void MenuItemSprite::replaceImage(Node*& slot, Node* n, int z) {
  // Setting the same node again must stop here, or the code below would remove the node it is
  // meant to keep.
  if (n == slot) return;
  if (n) {
    addChild(n, z);
    // A corner anchor lines the image's lower left up with the item's own origin, so image and
    // touch area coincide.
    n->setAnchorPoint(Point(0, 0));
  }
  if (slot) removeChild(slot, true);
  slot = n;
  // Has to follow the slot assignment, because visibility is worked out from the slots.
  updateImagesVisibility();
}

void MenuItemSprite::setNormalImage(Node* n) {
  replaceImage(normal_, n, 0);
  // Only the normal image sizes the item, and so its touch area; clearing it keeps the last size.
  if (normal_) setContentSize(normal_->getContentSize());
}
void MenuItemSprite::setSelectedImage(Node* n) { replaceImage(selectedImage_, n, 0); }
void MenuItemSprite::setDisabledImage(Node* n) { replaceImage(disabled_, n, 0); }

void MenuItemSprite::updateImagesVisibility() {
  if (enabled_) {
    // Without a selected image the normal one stays visible while pressed, so the item does not
    // vanish.
    if (normal_) normal_->setVisible(!selected_ || !selectedImage_);
    if (selectedImage_) selectedImage_->setVisible(selected_);
    if (disabled_) disabled_->setVisible(false);
  } else if (disabled_) {
    if (normal_) normal_->setVisible(false);
    if (selectedImage_) selectedImage_->setVisible(false);
    disabled_->setVisible(true);
  } else {
    // Disabled with no disabled image falls back to the normal one.
    if (normal_) normal_->setVisible(true);
    if (selectedImage_) selectedImage_->setVisible(false);
  }
}

void MenuItemSprite::selected() {
  // The base call updates the flag that the visibility pass reads, so it comes first.
  MenuItem::selected();
  updateImagesVisibility();
}
void MenuItemSprite::unselected() {
  MenuItem::unselected();
  updateImagesVisibility();
}
void MenuItemSprite::setEnabled(bool e) {
  MenuItem::setEnabled(e);
  updateImagesVisibility();
}

// ---- MenuItemImage ----------------------------------------------------------

MenuItemImage* MenuItemImage::create() {
  auto* m = new MenuItemImage();
  return finishCreate(m, m->initWithNormalImage("", "", "", nullptr));
}
MenuItemImage* MenuItemImage::create(const std::string& n, const std::string& s, Callback cb) {
  return create(n, s, "", std::move(cb));
}
MenuItemImage* MenuItemImage::create(const std::string& n, const std::string& s, const std::string& d, Callback cb) {
  auto* m = new MenuItemImage();
  return finishCreate(m, m->initWithNormalImage(n, s, d, std::move(cb)));
}

bool MenuItemImage::initWithNormalImage(const std::string& n, const std::string& s, const std::string& d, Callback cb) {
  // An empty name gives a null node, which leaves that slot unfilled.
  Node* normal = n.empty() ? nullptr : Sprite::create(n);
  Node* sel = s.empty() ? nullptr : Sprite::create(s);
  Node* dis = d.empty() ? nullptr : Sprite::create(d);
  return initWithNormalSprite(normal, sel, dis, std::move(cb));
}

// Wraps the frame in a new sprite on each call; a null frame clears the slot.
void MenuItemImage::setNormalSpriteFrame(SpriteFrame* f) { setNormalImage(f ? Sprite::createWithSpriteFrame(f) : nullptr); }
void MenuItemImage::setSelectedSpriteFrame(SpriteFrame* f) {
  setSelectedImage(f ? Sprite::createWithSpriteFrame(f) : nullptr);
}
void MenuItemImage::setDisabledSpriteFrame(SpriteFrame* f) {
  setDisabledImage(f ? Sprite::createWithSpriteFrame(f) : nullptr);
}

// ---- MenuItemLabel ----------------------------------------------------------

MenuItemLabel* MenuItemLabel::create(Node* label, Callback cb) {
  auto* m = new MenuItemLabel();
  m->initWithCallback(std::move(cb));
  m->setCascadeColorEnabled(true);
  m->setCascadeOpacityEnabled(true);
  m->setLabel(label);
  // No init result needs checking here, so autorelease is called directly.
  m->autorelease();
  return m;
}

void MenuItemLabel::setLabel(Node* label) {
  if (label == label_) return;
  if (label) {
    addChild(label);
    label->setAnchorPoint(Point(0, 0));
    // The item takes the label's size as its touch area; a null label leaves the size as it was.
    setContentSize(label->getContentSize());
  }
  if (label_) removeChild(label_, true);
  label_ = label;
}

void MenuItemLabel::setString(const std::string& text) {
  // Does nothing when the node is not a Label or there is none. The size is read again because new
  // text can change it.
  if (auto* l = dynamic_cast<Label*>(label_)) {
    l->setString(text);
    setContentSize(l->getContentSize());
  }
}

void MenuItemLabel::selected() {
  if (!enabled_) return;
  MenuItem::selected();
  // Remembers the item's own scale so that unselected() can return to it: 0.5 grows to 0.6, then
  // goes back to 0.5.
  originalScale_ = getScaleX();
  setScale(originalScale_ * 1.2f);
}

void MenuItemLabel::unselected() {
  if (!enabled_) return;
  MenuItem::unselected();
  setScale(originalScale_);
}

void MenuItemLabel::setEnabled(bool e) {
  // Compares before the base call changes enabled_. Disabling twice therefore does not overwrite
  // the saved colour with the disabled one.
  if (enabled_ != e) {
    if (!e) {
      colorBackup_ = color_;
      setColor(disabledColor_);
    } else {
      setColor(colorBackup_);
    }
  }
  MenuItem::setEnabled(e);
}

// ---- Menu -------------------------------------------------------------------

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
  auto* m = new Menu();
  return finishCreate(m, m->initWithArray(items));
}

bool Menu::init() { return initWithArray({}); }

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
  Layer::init();
  Size s = Director::getInstance()->getWinSize();
  setIgnoreAnchorPointForPosition(true);
  setAnchorPoint(Point(0.5f, 0.5f));
  setContentSize(s);
  // As the anchor is ignored for position, this puts the menu's local (0, 0) at the centre: (240,
  // 160) in a 480x320 window. Item positions are thus offsets from the centre.
  setPosition(s.width / 2, s.height / 2);
  // Rising z makes later items draw over earlier ones; null entries use up no z value.
  int z = 0;
  for (MenuItem* it : items)
    if (it) addChild(it, z++);
  auto* l = EventListenerTouchOneByOne::create();
  l->setSwallowTouches(true);
  // The lambdas call the virtual handlers, so a subclass override receives the touches.
  l->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
  l->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
  l->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
  l->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
  // Tying the listener to this node lets Node pause and resume it on exit and enter, and remove it
  // on destruction, which matters because the lambdas hold a raw this.
  Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, this);
  return true;
}

MenuItem* Menu::getItemForTouch(Touch* touch) const {
  const Point p = touch->getLocation();
  // Goes from the last drawn child to the first, so the topmost item wins where items overlap.
  // Hidden and disabled items are passed over, letting one underneath take the touch.
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    auto* item = dynamic_cast<MenuItem*>(*it);
    if (!item || !item->isVisible() || !item->isEnabled()) continue;
    // Testing in the item's own space takes its scale, rotation and parents into account.
    Point local = item->convertToNodeSpace(p);
    Size s = item->getContentSize();
    if (Rect(0, 0, s.width, s.height).containsPoint(local)) return item;
  }
  return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event*) {
  // A second touch is refused while one is being tracked.
  if (state_ != State::WAITING || !visible_ || !enabled_) return false;
  // visible_ covers this node alone, so a hidden ancestor has to be looked for separately.
  for (Node* c = parent_; c; c = c->getParent())
    if (!c->isVisible()) return false;
  selectedItem_ = getItemForTouch(touch);
  if (!selectedItem_) return false;
  state_ = State::TRACKING_TOUCH;
  selectedItem_->selected();
  return true;
}

void Menu::onTouchMoved(Touch* touch, Event*) {
  if (state_ != State::TRACKING_TOUCH) return;
  MenuItem* cur = getItemForTouch(touch);
  if (cur == selectedItem_) return;
  if (selectedItem_) selectedItem_->unselected();
  // May become null when the finger leaves all items; tracking goes on, so sliding back onto one
  // selects it again.
  selectedItem_ = cur;
  if (selectedItem_) selectedItem_->selected();
}

void Menu::onTouchEnded(Touch*, Event*) {
  if (state_ != State::TRACKING_TOUCH) return;
  // State and selection are reset before the callback runs, so it finds the menu ready for a new
  // touch.
  state_ = State::WAITING;
  // The callback may remove the menu, so a reference is held until the handler returns.
  RefPtr<Ref> keepMenu(this);
  if (MenuItem* item = selectedItem_) {
    RefPtr<MenuItem> keep(item);
    selectedItem_ = nullptr;
    item->unselected();
    item->activate();
  }
}

void Menu::onTouchCancelled(Touch*, Event*) {
  if (state_ != State::TRACKING_TOUCH) return;
  state_ = State::WAITING;
  if (selectedItem_) selectedItem_->unselected();
  selectedItem_ = nullptr;
}

void Menu::removeChild(Node* child, bool cleanup) {
  // Drops the raw pointer before the child can be freed. Tracking continues, and ending the touch
  // then activates nothing.
  if (child == selectedItem_) selectedItem_ = nullptr;
  Layer::removeChild(child, cleanup);
}

void Menu::onExit() {
  if (state_ == State::TRACKING_TOUCH) {
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = nullptr;
    state_ = State::WAITING;
  }
  Layer::onExit();
}

void Menu::alignItemsVertically(float padding) {
  // Starting at minus one padding leaves gaps only between items. Heights 40 and 20 with padding 5
  // total 65, so the centres land at y 12.5 and -22.5.
  float h = -padding;
  for (Node* c : children_) h += c->getContentSize().height * c->getScaleY() + padding;
  float y = h / 2;
  for (Node* c : children_) {
    float ch = c->getContentSize().height * c->getScaleY();
    // Subtracting half the height assumes a centred anchor, which initWithCallback sets.
    c->setPosition(0, y - ch / 2);
    y -= ch + padding;
  }
}

void Menu::alignItemsHorizontally(float padding) {
  float w = -padding;
  for (Node* c : children_) w += c->getContentSize().width * c->getScaleX() + padding;
  // Fills from the left edge: widths 40 and 20 with padding 5 start at -32.5, giving centres at x
  // -12.5 and 22.5.
  float x = -w / 2;
  for (Node* c : children_) {
    float cw = c->getContentSize().width * c->getScaleX();
    c->setPosition(x + cw / 2, 0);
    x += cw + padding;
  }
}

}  // namespace engine
