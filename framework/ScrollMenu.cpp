/*
 * Places buttons on a grid under a clipping node and decides for each touch whether it presses a
 * button or scrolls. A touch begins as a press on the item beneath it; once it travels past the
 * threshold the press is dropped and the rest of the touch scrolls. Scrolling moves the items
 * themselves, not the clipping node, so offset_ must always equal the shift already added to their
 * positions. Bounds come from the scissor rectangle and the content size that align() computes.
 */
#include "framework/ScrollMenu.h"

#include <algorithm>
#include <cmath>

#include "engine/ActionEase.h"
#include "engine/ActionInterval.h"
#include "engine/Event.h"

IntrusivePtr<ScrollMenu> ScrollMenu::create() {
  auto m = make_intrusive<ScrollMenu>();
  if (!m->init()) return nullptr;
  return m;
}

bool ScrollMenu::init() {
  if (!engine::Menu::init() || !NodeExt::init()) return false;
  // Positioned like any node: by its bottom-left corner unless a layout says otherwise.
  setIgnoreAnchorPointForPosition(false);
  setAnchorPoint(Point());
  setPosition(Point());
  setContentSize(Size());
  clip_ = engine::ClippingRectangleNode::create();
  clip_->setClippingEnabled(false);
  engine::Menu::addChild(clip_, 0);
  return true;
}

IntrusivePtr<mlMenuItem> ScrollMenu::push(const std::string& normal, const std::string& selected,
                                          const std::string& disabled, const std::string& text, const std::string& font,
                                          const MenuCallback& callback) {
  IntrusivePtr<mlMenuItem> item = mlMenuItem::create(normal, selected, disabled, text, font, callback);
  if (item) addItem(item);
  return item;
}

void ScrollMenu::addItem(engine::MenuItem* item) {
  if (!item) return;
  items_.emplace_back(item);
  clip_->addChild(item, item->getLocalZOrder());
  // A new item joins the current scroll position.
  item->setPosition(item->getPosition() + offset_);
}

void ScrollMenu::removeAllItems() {
  // The items are detached while items_ still holds them; clearing the list first would lose the
  // way to reach them.
  for (auto& i : items_) i->removeFromParent();
  items_.clear();
  touched_.reset();
  selected_.reset();
  offset_ = Point();
}

mlMenuItem* ScrollMenu::getItemByName(const std::string& name) const {
  if (name.empty()) return nullptr;
  for (auto& i : items_)
    if (i->getName() == name) return dynamic_cast<mlMenuItem*>(i.ptr());
  return nullptr;
}

void ScrollMenu::addChildNotScissor(engine::Node* child, int z) { engine::Menu::addChild(child, z); }

void ScrollMenu::setScissorRect(const Rect& r) {
  scissorRect_ = r;
  clip_->setClippingRegion(r);
  clip_->setContentSize(r.size);
}

void ScrollMenu::setScissorEnabled(bool on) {
  scissorEnabled_ = on;
  clip_->setClippingEnabled(on);
}

void ScrollMenu::align(int columns) {
  // Without a grid the items keep the positions they were given and the content size stays as it
  // was.
  if (grid_.width == 0 && grid_.height == 0) return;
  columns_ = columns;
  float maxX = 0, maxY = 0, minX = 0, minY = 0;
  for (size_t i = 0; i < items_.size(); ++i) {
    // With 4 columns, item 6 lands in row 1, column 2. Zero or fewer columns put everything in row
    // 0.
    int row = columns > 0 ? static_cast<int>(i) / columns : 0;
    int col = static_cast<int>(i) - row * columns;
    Point p(start_.x + col * grid_.width + grid_.width / 2, start_.y + row * grid_.height + grid_.height / 2);
    engine::MenuItem* item = items_[i].ptr();
    // The item gets the scroll offset, but the extents below use the bare grid position, so the
    // content size does not depend on how far the menu is scrolled.
    item->setPosition(p + offset_);
    Size s = item->getContentSize();
    Point a = item->getAnchorPoint();
    maxX = std::max(maxX, p.x + s.width * a.x);
    maxY = std::max(maxY, p.y + s.height * a.y);
    minX = std::min(minX, p.x - s.width * a.x);
    minY = std::min(minY, p.y - s.height * a.y);
  }
  setContentSize(Size(maxX - minX, maxY - minY));
}

Point ScrollMenu::fitPosition(const Point& p) const {
  Size w = scissorRect_.size;
  Size c = getContentSize();
  Size d(w.width - c.width, w.height - c.height);
  bool firstForm = (allowY_ && grid_.height > 0) || (!allowY_ && (!allowX_ || grid_.width > 0));
  // Content growing upward scrolls through negative offsets: a window 300 high over content 500
  // high gives d = -200 and a range of -200 to 0. Content smaller than the window stays at 0.
  if (firstForm) return Point(std::min(std::max(p.x, d.width), 0.f), std::min(std::max(p.y, d.height), 0.f));
  // With rows growing downward the sign of y turns: the same 300 and 500 allow 0 to 200.
  return Point(std::max(std::min(p.x, d.width), 0.f), std::max(std::min(p.y, -d.height), 0.f));
}

Point ScrollMenu::fitPositionByGrid(const Point&) const {
  Point o = offset_;
  Size w = scissorRect_.size;
  Size c = getContentSize();
  // With a grid of 100, an offset of -130 snaps to -100 and -160 to -200. An offset exactly at the
  // far end is left alone, since that end need not fall on a grid step and snapping could hide
  // part of the last items.
  if (grid_.width != 0 && allowX_ && o.x != w.width - c.width)
    o.x = -grid_.width * std::trunc(0.5f - o.x / grid_.width);
  float farY = grid_.height < 0 ? c.height - w.height : w.height - c.height;
  if (grid_.height != 0 && allowY_ && o.y != farY) o.y = -grid_.height * std::trunc(0.5f - o.y / grid_.height);
  return fitPosition(o);
}

engine::MenuItem* ScrollMenu::itemAt(const Point& world) const {
  Point local = clip_->convertToNodeSpace(world);
  // Items scrolled out of the clipping window cannot be pressed.
  if (scissorEnabled_ && !scissorRect_.containsPoint(local)) return nullptr;
  // Searching from the back prefers the item added last, which is drawn on top among items of
  // equal z order.
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    engine::MenuItem* item = it->ptr();
    if (!item->isVisible() || !item->isEnabled()) continue;
    if (item->rect().containsPoint(local)) return item;
  }
  return nullptr;
}

void ScrollMenu::moveItems(const Point& by, float duration) {
  if (by.x == 0 && by.y == 0) return;
  for (auto& item : items_) {
    if (duration <= 0) {
      item->setPosition(item->getPosition() + by);
    } else {
      item->runAction(engine::EaseBackOut::create(engine::MoveBy::create(duration, by)));
    }
  }
}

bool ScrollMenu::onTouchBegan(engine::Touch* touch, engine::Event*) {
  if (!enabled_ || !touchEnabled_) return false;
  // A hidden ancestor hides the menu without changing its own flag, so the whole chain is checked.
  for (engine::Node* n = this; n; n = n->getParent())
    if (!n->isVisible()) return false;
  scrolling_ = false;
  touched_ = itemAt(touch->getLocation());
  selected_ = touched_;
  if (selected_) selected_->selected();
  // A scrollable menu claims the touch even between items, so a drag may start in a gap.
  return touched_ || scrollEnabled_;
}

void ScrollMenu::onTouchMoved(engine::Touch* touch, engine::Event*) {
  if (!scrolling_ && scrollEnabled_ && touch->getLocation().distance(touch->getStartLocation()) > kScrollThreshold) {
    scrolling_ = true;
    // Dropping the item here is what keeps the release after a drag from activating it.
    if (selected_) selected_->unselected();
    selected_.reset();
    touched_.reset();
  }
  if (!scrolling_) return;
  Point delta = touch->getDelta();
  if (!allowX_) delta.x = 0;
  if (!allowY_) delta.y = 0;
  // Clamping the sum before taking the difference moves the items only by what the range still
  // allows, so they stay in step with offset_.
  Point next = fitPosition(offset_ + delta);
  Point by = next - offset_;
  offset_ = next;
  moveItems(by, 0);
}

void ScrollMenu::onTouchEnded(engine::Touch* touch, engine::Event*) {
  // The item's callback may remove this menu from the scene; the reference keeps it alive until
  // the method returns.
  IntrusivePtr<engine::Node> keep(this);
  if (scrolling_) {
    scrolling_ = false;
    Point snapped = fitPositionByGrid(offset_);
    Point by = snapped - offset_;
    // The offset takes its final value at once, while the items need 0.2 seconds to get there.
    offset_ = snapped;
    moveItems(by, 0.2f);
    return;
  }
  IntrusivePtr<engine::MenuItem> item = selected_;
  selected_.reset();
  touched_.reset();
  if (!item) return;
  item->unselected();
  // The press counts only if the finger is released over the same item; sliding off it cancels.
  if (itemAt(touch->getLocation()) == item.ptr()) item->activate();
}

void ScrollMenu::onTouchCancelled(engine::Touch*, engine::Event*) {
  if (selected_) selected_->unselected();
  selected_.reset();
  touched_.reset();
  scrolling_ = false;
}
