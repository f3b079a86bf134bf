/*
 * Declares the items and the layer that drives them. Menu handles items through the MenuItem
 * interface: it checks that one is visible and enabled, then calls selected(), unselected() and
 * activate(). The sprite and label items override the state calls to change their look, passing on
 * to the base versions that keep the flags. Images and labels are held as raw pointers, with their
 * lifetime resting on the child list.
 */
#pragma once
// Menus of items that take touches: pressing an item selects it, moving over another item
// moves the selection, and releasing over the selected item activates it.
#include <functional>
#include <string>
#include <vector>

#include "engine/Layer.h"

namespace engine {

class EventListenerTouchOneByOne;
class Label;
class Sprite;
class SpriteFrame;
class Touch;
class Event;

class MenuItem : public Node {
 public:
  using Callback = std::function<void(Ref*)>;
  static MenuItem* create(Callback cb = nullptr);
  bool initWithCallback(Callback cb);
  // Does nothing while the item is disabled or has no callback.
  virtual void activate();
  // Records the press only; running the callback is left to activate().
  virtual void selected() { selected_ = true; }
  virtual void unselected() { selected_ = false; }
  virtual void setEnabled(bool e) { enabled_ = e; }
  bool isEnabled() const { return enabled_; }
  bool isSelected() const { return selected_; }
  void setCallback(Callback cb) { callback_ = std::move(cb); }
  const Callback& getCallback() const { return callback_; }
  // The item's rectangle in its parent's space.
  Rect rect() const;

 protected:
  Callback callback_;
  bool enabled_ = true;
  bool selected_ = false;
};

// Shows one of three nodes: normal, selected (while pressed) and disabled.
class MenuItemSprite : public MenuItem {
 public:
  static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr, Callback cb = nullptr);
  // Lets a callback come third when there is no disabled image.
  static MenuItemSprite* create(Node* normal, Node* selected, Callback cb) { return create(normal, selected, nullptr, std::move(cb)); }
  bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Callback cb);
  // Pass a node without a parent, since addChild refuses one that has a parent. Null empties the
  // slot.
  void setNormalImage(Node* n);
  void setSelectedImage(Node* n);
  void setDisabledImage(Node* n);
  Node* getNormalImage() const { return normal_; }
  Node* getSelectedImage() const { return selectedImage_; }
  Node* getDisabledImage() const { return disabled_; }
  void selected() override;
  void unselected() override;
  void setEnabled(bool e) override;

 protected:
  void updateImagesVisibility();
  // Takes the slot by reference so that one routine can swap any of the three images.
  void replaceImage(Node*& slot, Node* n, int z);
  Node* normal_ = nullptr;
  Node* selectedImage_ = nullptr;
  Node* disabled_ = nullptr;
};

// Builds the three images from sprite names or sprite frames instead of ready-made nodes.
class MenuItemImage : public MenuItemSprite {
 public:
  static MenuItemImage* create();
  static MenuItemImage* create(const std::string& normal, const std::string& selected, Callback cb = nullptr);
  static MenuItemImage* create(const std::string& normal, const std::string& selected, const std::string& disabled,
                               Callback cb = nullptr);
  bool initWithNormalImage(const std::string& normal, const std::string& selected, const std::string& disabled,
                           Callback cb);
  void setNormalSpriteFrame(SpriteFrame* f);
  void setSelectedSpriteFrame(SpriteFrame* f);
  void setDisabledSpriteFrame(SpriteFrame* f);
};

// An item showing a label (any node); it grows a little while pressed.
class MenuItemLabel : public MenuItem {
 public:
  static MenuItemLabel* create(Node* label, Callback cb = nullptr);
  void setLabel(Node* label);
  Node* getLabel() const { return label_; }
  void setString(const std::string& text);
  // Applied at the next switch from enabled to disabled; an item already disabled keeps its
  // present colour.
  void setDisabledColor(const Color3B& c) { disabledColor_ = c; }
  void selected() override;
  void unselected() override;
  void setEnabled(bool e) override;

 private:
  Node* label_ = nullptr;
  // colorBackup_ holds the colour from just before disabling and is put back on enabling.
  Color3B colorBackup_, disabledColor_{126, 126, 126};
  // Written by selected() and read by unselected().
  float originalScale_ = 1;
};

class Menu : public Layer {
 public:
  // TRACKING_TOUCH lasts from an accepted touch until it ends, is cancelled or the menu exits.
  enum class State { WAITING, TRACKING_TOUCH };
  static Menu* create();
  static Menu* createWithArray(const std::vector<MenuItem*>& items);
  // Takes one or more items directly, with no terminating null needed.
  template <class... I>
  static Menu* create(MenuItem* first, I*... rest) {
    return createWithArray(std::vector<MenuItem*>{first, rest...});
  }
  bool init() override;
  bool initWithArray(const std::vector<MenuItem*>& items);

  // Checked only when a touch begins, so a touch already being tracked carries on.
  void setEnabled(bool e) { enabled_ = e; }
  bool isEnabled() const { return enabled_; }
  State getState() const { return state_; }
  // Null when nothing is tracked, and also while a tracked finger is off the items.
  MenuItem* getSelectedItem() const { return selectedItem_; }
  // Places children in their z order from top to bottom around the menu's origin, using scaled
  // heights.
  void alignItemsVertically(float padding = 5);
  void alignItemsHorizontally(float padding = 5);

  // Returning true claims the touch and starts tracking.
  virtual bool onTouchBegan(Touch* touch, Event* event);
  virtual void onTouchMoved(Touch* touch, Event* event);
  virtual void onTouchEnded(Touch* touch, Event* event);
  virtual void onTouchCancelled(Touch* touch, Event* event);
  MenuItem* getItemForTouch(Touch* touch) const;

  void removeChild(Node* child, bool cleanup = true) override;
  void onExit() override;

 protected:
  bool enabled_ = true;
  State state_ = State::WAITING;
  // Not retained, so removeChild() and onExit() must clear it.
  MenuItem* selectedItem_ = nullptr;
};

}  // namespace engine
