#pragma once
// The survival list: one column per survival level of "ini/survival/levels.xml" with its lives,
// the gold it asks for and the best score; its play button starts the level in survival mode.
#include <string>
#include <vector>

#include "framework/LayerExt.h"

class SurvivalLayer : public LayerExt {
 public:
  struct Level {
    int number = 0;  // the level index
    int lives = 0;
    int price = 0;
  };
  static constexpr const char* kLevels = "ini/survival/levels.xml";
  static constexpr const char* kBaseLayout = "ini/survival/base_ui.xml";
  static constexpr const char* kColumnLayout = "ini/survival/level_panel_ui.xml";

  static IntrusivePtr<SurvivalLayer> create();
  SurvivalLayer() = default;
  bool init() override;

  // The price of a level, -1 for a number the list does not hold.
  int getPrice(int number) const;
  // Closes the list; true when the gold covers the price (the price is a threshold: the
  // start itself is charged by the level catalogue), otherwise the shop is offered.
  bool payForPlay(int number);
  // The play button of a column: a survival level through the loading scene.
  void play(int number);

  const std::vector<Level>& levels() const { return levels_; }
  engine::Node* column(int number) const;

 private:
  std::vector<Level> levels_;
  std::vector<engine::Node*> columns_;
};
