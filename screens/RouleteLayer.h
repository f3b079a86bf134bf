#pragma once
// The prize wheel: a spin costs 5 tickets and pays one of the wheel's awards, chosen by
// weight; each sector pays at most once per opening. RouleteActivatorNode, placed in a
// layout, opens the wheel by itself once the player holds 5 tickets.
#include <string>
#include <vector>

#include "engine/Node.h"
#include "framework/LayerExt.h"
#include "progress/Award.h"

inline constexpr const char* kSoundTada = "##sound_tada##";
inline constexpr const char* kSoundRouletteTick = "##sound_roulettetick##";

class RouleteLayer : public LayerExt {
 public:
  static constexpr const char* kLayout = "ini/roulete/layer.xml";
  static constexpr int kSpinCost = 5;
  static IntrusivePtr<RouleteLayer> create();
  RouleteLayer() = default;
  bool init() override;
  bool loadXmlEntity(const std::string& name, const pugi::xml_node& element) override;
  bool setProperty(int id, const std::string& value) override;
  bool setProperty(const std::string& name, const std::string& value) override;
  MenuCallback get_callback_by_description(const std::string& description) override;
  void disappearance() override;

  void buildWheel();
  void spin();
  // The winning index: award j is chosen weight(j) times out of the sum of the weights.
  int generateAward();
  void stop();
  void getAward();
  void showCongratulationMessage();
  void showNotEnoughtDialog();
  void showNotEnoughtMessage();
  // The pauses before each tick of a spin lasting d seconds: floor(4d - 2) ticks, slow at both
  // ends of the spin and quick in the middle.
  static std::vector<float> tickPauses(float d);
  void closeNotEnought();

  bool isSpinning() const { return spinning_; }
  int winningIndex() const { return winner_; }
  const std::vector<IntrusivePtr<Award>>& awards() const { return awards_; }
  const std::vector<int>& weights() const { return weights_; }

 private:
  float radius_ = 0, velocity_ = 0, damping_ = 0;
  bool useDialog_ = false;
  bool spinning_ = false;
  std::vector<IntrusivePtr<Award>> awards_;
  std::vector<int> weights_;
  void playTicks(float d);
  int winner_ = -1;
  IntrusivePtr<LayerExt> notEnough_;
  IntrusivePtr<LayerExt> congratulation_;
};

class RouleteActivatorNode : public engine::Node, public NodeExt {
 public:
  static IntrusivePtr<RouleteActivatorNode> create();
  RouleteActivatorNode() = default;
  ~RouleteActivatorNode() override;
  bool init() override;
  void onEnter() override;
  void onChangeTicketsCount(int tickets);
  bool isArmed() const { return armed_; }

 private:
  bool armed_ = false;
  int observerId_ = 0;
};
