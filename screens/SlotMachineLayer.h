#pragma once
// The slot machine: a chosen gold stake, reels that spin a random number of sections, and a
// paytable of multipliers for three or two equal symbols ("777"/"xxx", "77x"/"xx").
#include <map>
#include <string>
#include <vector>

#include "framework/LayerExt.h"

class SlotMachineLayer : public LayerExt {
 public:
  static constexpr const char* kLayout = "ini/slotmachine/layer.xml";
  static IntrusivePtr<SlotMachineLayer> create();
  SlotMachineLayer() = default;
  bool init() override;
  bool loadXmlEntity(const std::string& name, const pugi::xml_node& element) override;
  MenuCallback get_callback_by_description(const std::string& description) override;
  void update(float dt) override;
  void disappearance() override;

  void buildMachine();
  void buildReel(int index);
  void setStake(int gold);
  void spin();
  void generateCombination();
  void stop();
  // Pays stake x the multiplier of the reels' sections; returns the win.
  int getAward();
  // The multiplier the paytable gives three reels' sections (0 without a pair).
  int multiplierFor(std::vector<int> sections) const;

  bool isSpinning() const { return spinning_; }
  bool isReady() const { return ready_; }
  int stake() const { return stake_; }
  const std::vector<int>& sections() const { return sections_; }
  void setSections(const std::vector<int>& s) { sections_ = s; }

 private:
  float velocity_ = 0;
  float reelHeight_ = 0;
  float sectionHeight_ = 0;
  int sectionCount_ = 0;
  int reelCount_ = 0;
  bool ready_ = false;
  bool spinning_ = false;
  int stake_ = 0;
  int sevenId_ = 0;
  std::vector<int> steps_;
  std::vector<int> sections_;
  std::vector<std::vector<engine::Node*>> strips_;
  std::map<std::string, int> paytable_;
};
