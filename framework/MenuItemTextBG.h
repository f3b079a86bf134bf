#pragma once
// A plain text button: a filled rectangle behind a label, the rectangle being the label's
// size plus the borders on each side.
#include "engine/Layer.h"
#include "framework/mlMenuItem.h"

class MenuItemTextBG : public mlMenuItem {
 public:
  struct ColorF {
    float r = 0.5f, g = 0.5f, b = 0.5f, a = 1.f;
  };
  static IntrusivePtr<MenuItemTextBG> create(const std::string& text, const ColorF& background, const ColorRGB& textColor,
                                             const MenuCallback& callback);
  MenuItemTextBG() = default;
  bool init(const std::string& text, const ColorF& background, const ColorRGB& textColor, const MenuCallback& callback);
  void setText(const std::string& text);
  void setBorders(float x, float y);
  engine::LayerColor* getBackground() const { return background_.ptr(); }
  Text* getLabel() const { return label_.ptr(); }

 private:
  void layout();
  IntrusivePtr<engine::LayerColor> background_;
  IntrusivePtr<Text> label_;
  float borderX_ = 5, borderY_ = 5;
};
