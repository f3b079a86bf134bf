#pragma once
// The older hero room in one window: a strip of hero portraits and one page for the chosen
// hero with its skills, squad buttons and level purchase. Shown instead of the hero room when
// the configuration switches the room off.
#include <string>

#include "framework/LayerExt.h"

class SelectHero : public LayerExt {
 public:
  static constexpr const char* kLayout = "ini/selecthero/layer.xml";
  static IntrusivePtr<SelectHero> create();
  SelectHero() = default;
  bool init() override;
  void onEnter() override;
  MenuCallback get_callback_by_description(const std::string& description) override;

  void fetch(int number);
  void selectSkill(int skill);
  void reset();
  void train();
  void select();
  void unselect();
  void buylevel();
  int getBuyLevelCost() const;
  void appearance() override;
  void disappearance() override;
  bool isHeroSelected(int number) const;

  int shownHero() const { return hero_; }
  int selectedSkill() const { return skill_; }

 private:
  void buildStrip();
  std::string folder() const;

  int hero_ = 0;
  int skill_ = -1;
  bool closing_ = false;
};
