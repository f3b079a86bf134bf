/*
 * Declares the scrolling menu, whose settings are mostly just stored. Grid and start position take
 * effect when align() turns them into item positions and a content size, so set them and add the
 * items before calling it. The touch handlers then read the scroll flags, and fitPosition() reads
 * the grid's sign, the scissor rectangle and the content size to bound the offset.
 */
#pragma once
// A menu of buttons laid out on a grid inside a clipping window; dragging more than a few
// units scrolls the items (on the allowed axes) instead of pressing one, and releasing
// snaps the offset to the grid.
#include <string>
#include <vector>

#include "engine/ClippingRectangleNode.h"
#include "engine/Menu.h"
#include "framework/NodeExt.h"
#include "framework/mlMenuItem.h"

class ScrollMenu : public engine::Menu, public NodeExt {
 public:
  static IntrusivePtr<ScrollMenu> create();
  ScrollMenu() = default;
  bool init() override;

  IntrusivePtr<mlMenuItem> push(const std::string& normal, const std::string& selected, const std::string& disabled,
                                const std::string& text, const std::string& font, const MenuCallback& callback);
  IntrusivePtr<mlMenuItem> push(const std::string& normal, const MenuCallback& callback) {
    return push(normal, "", "", "", "", callback);
  }
  void addItem(engine::MenuItem* item);
  void removeAllItems();
  std::size_t getItemsCount() const { return items_.size(); }
  // The pointer is borrowed from items_, and an index past the end gives null.
  engine::MenuItem* getItem(std::size_t index) const { return index < items_.size() ? items_[index].ptr() : nullptr; }
  mlMenuItem* getItemByName(const std::string& name) const;
  // Children that stay outside the clipping window (frames, arrows).
  void addChildNotScissor(engine::Node* child, int z);

  // Fills rows in the order the items were added; a count of zero or less makes a single row. Call
  // it again after adding items, since addItem() neither places them on the grid nor updates the
  // content size.
  void align(int columns);
  // Checked only when a touch begins, so switching it off does not interrupt a drag in progress.
  void setTouchEnabled(bool on) { touchEnabled_ = on; }
  void setScrollEnabled(bool on) { scrollEnabled_ = on; }
  void setAllowScrollByX(bool on) { allowX_ = on; }
  void setAllowScrollByY(bool on) { allowY_ = on; }
  // The flag is kept here as well because onTouchBegan() reads this copy.
  void setEnabled(bool on) { enabled_ = on; engine::Menu::setEnabled(on); }
  // Only records the number; align() works from its own argument and overwrites this value.
  void setAlignedColums(int columns) { columns_ = columns; }
  // The signs give the direction: a negative height puts each further row lower, and fitPosition()
  // then allows upward offsets instead of downward ones.
  void setGridSize(const Size& s) { grid_ = s; }
  void setAlignedStartPosition(const Point& p) { start_ = p; }
  // The size of this rectangle limits scrolling even while clipping is disabled.
  void setScissorRect(const Rect& r);
  void setScissorEnabled(bool on);
  bool isTouchEnabled() const { return touchEnabled_; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  bool isScrolling() const { return scrolling_; }
  int getAlignedColums() const { return columns_; }
  const Size& getGridSize() const { return grid_; }
  const Point& getAlignedStartPosition() const { return start_; }
  const Rect& getScissorRect() const { return scissorRect_; }
  bool isScissorEnabled() const { return scissorEnabled_; }
  const Point& getScrollOffset() const { return offset_; }
  bool getAllowScrollByX() const { return allowX_; }
  bool getAllowScrollByY() const { return allowY_; }

  // The offset clamped to the scrollable range.
  Point fitPosition(const Point& p) const;
  // The current offset snapped to the nearest grid step (then clamped).
  Point fitPositionByGrid(const Point& p) const;

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
  void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

  // Compared with the straight distance from the touch's start; exactly 5 units still counts as a
  // press.
  static constexpr float kScrollThreshold = 5.f;

 private:
  engine::MenuItem* itemAt(const Point& world) const;
  // Shifts each item by the same amount, at once when the duration is zero or less. It leaves
  // offset_ alone, so the caller must update that too.
  void moveItems(const Point& by, float duration);

  IntrusivePtr<engine::ClippingRectangleNode> clip_;
  // The order matters twice: align() assigns grid cells by index, and itemAt() searches from the
  // end.
  std::vector<IntrusivePtr<engine::MenuItem>> items_;
  bool touchEnabled_ = true;
  bool enabled_ = true;
  bool scrollEnabled_ = false;
  bool allowX_ = true;
  bool allowY_ = true;
  IntrusivePtr<engine::MenuItem> touched_;
  IntrusivePtr<engine::MenuItem> selected_;
  bool scrolling_ = false;
  Point offset_;
  int columns_ = 0;
  Size grid_;
  Point start_;
  Rect scissorRect_;
  bool scissorEnabled_ = false;
};
