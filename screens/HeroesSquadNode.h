#pragma once
// The squad panel of the level-launch window: the selected heroes in their slots, a button per
// slot that opens the hero room on that slot, and a rewarded video per slot that gives the
// slot's hero experience. It follows every change of the saved squad while it is shown.
#include <string>

#include "engine/Node.h"
#include "framework/NodeExt.h"

class HeroesSquadNode : public engine::Node, public NodeExt {
 public:
  static constexpr const char* kIconsFolder = "images/map/choose/icon_heroes/";
  static IntrusivePtr<HeroesSquadNode> create();
  HeroesSquadNode() = default;
  ~HeroesSquadNode() override;
  bool init() override;
  void onEnter() override;
  void onExit() override;
  MenuCallback get_callback_by_description(const std::string& description) override;

  void onChangeHeroes();
  void onChangeHeroExp();
  // Opens the hero room; the next hero chosen there lands in this slot (from 0).
  void heroroom(int slot);
  void video(int slot);
  void videoResult(int slot, bool success);

 private:
  int observerId_ = 0;
  bool subscribed_ = false;
};
