#pragma once
// The hero room: one button per hero of the roster with its level, experience and squad mark;
// a tapped button opens the hero's card (level, fighting parameters, skills, squad membership,
// buying a level). Both are views on the hero-experience catalogue and the saved squad.
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "framework/LayerBlur.h"
#include "framework/LayerExt.h"
#include "framework/mlMenuItem.h"

class HeroRoom2;

class HeroCard : public LayerExt, public LayerBlur {
 public:
  static constexpr const char* kLayout = "ini/heroroom2/heroinfo.xml";
  static constexpr const char* kIncreaseSkillPoint = "ini/heroroom2/actions/increase_skillpoint.xml";
  static IntrusivePtr<HeroCard> create(HeroRoom2* room, int number, mlMenuItem* button);
  HeroCard() = default;
  bool init(HeroRoom2* room, int number, mlMenuItem* button);
  MenuCallback get_callback_by_description(const std::string& description) override;
  void disappearance() override;

  void fetch();
  void squad(bool in);
  void buyLevel();
  int getBuyLevelCost() const;
  void skillSelect(int skill);
  void skillUpgrade();
  void skillReset();
  void skillShowDescription();

  // The room went away first: the card no longer reports to it.
  void detachRoom() { room_ = nullptr; }
  int heroNumber() const { return number_; }
  int selectedSkill() const { return selected_; }
  mlMenuItem* skillButton(int skill) const;

  bool isBlurActive() override { return getIsUseBlur() && !isRunning(); }
  void visit(engine::Renderer& renderer, const engine::AffineTransform& parent, uint32_t flags) override;
  void visitContent(engine::Renderer& renderer, const engine::AffineTransform& transform, uint32_t flags) override;

 private:
  void fetchCard();
  void fetchSquad();
  void fetchPreview();
  void fetchParameters();
  void fetchSkills();
  void fetchMenu();

  HeroRoom2* room_ = nullptr;
  int number_ = 0;
  int selected_ = -1;
  std::vector<IntrusivePtr<mlMenuItem>> skills_;
  IntrusivePtr<mlMenuItem> button_;
  int shownPoints_ = -1;
  bool closing_ = false;
};

class HeroRoom2 : public LayerExt, public LayerBlur {
 public:
  static constexpr const char* kLayout = "ini/heroroom2/layer.xml";
  static constexpr const char* kIncreaseLevel = "ini/heroroom2/actions/increase_level.xml";
  static IntrusivePtr<HeroRoom2> create();
  HeroRoom2() = default;
  ~HeroRoom2() override;
  bool init() override;
  void onEnter() override;
  bool loadXmlEntity(const std::string& name, const pugi::xml_node& element) override;
  MenuCallback get_callback_by_description(const std::string& description) override;
  void disappearance() override;

  void buildList();
  void fetchList();
  void fetchHeroCard(mlMenuItem* button, int number);
  void openHeroCard(engine::Ref* sender, int number);
  void showVideo(engine::Ref* sender, int number);
  void videoResult(int number, bool success);
  // The hero a button belongs to: the number at the end of its name, or of the nearest
  // enclosing node whose name ends in one (the hero's button "hero" + (number + 1)).
  int computeIndexHeroByButton(engine::Node* button) const;
  bool isHeroSelected(int number) const;

  mlMenuItem* heroButton(int number);
  HeroCard* openCard() const { return card_.ptr(); }
  // Called by the card when it leaves.
  void cardClosed(HeroCard* card);

  bool isBlurActive() override { return getIsUseBlur() && !isRunning(); }
  void visit(engine::Renderer& renderer, const engine::AffineTransform& parent, uint32_t flags) override;
  void visitContent(engine::Renderer& renderer, const engine::AffineTransform& transform, uint32_t flags) override;

 private:
  pugi::xml_document itemTemplate_;
  IntrusivePtr<HeroCard> card_;
  std::map<int, int> shownLevel_;
};
