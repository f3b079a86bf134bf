#pragma once
// The campaign currency bar: gold, fuel with the time to the next unit, stars and tickets,
// kept up to date through the currency observers.
#include <map>
#include <string>
#include <vector>

#include "engine/Layer.h"
#include "framework/NodeExt.h"

class ScoreLayer : public engine::Layer, public NodeExt {
 public:
  static IntrusivePtr<ScoreLayer> create();
  ScoreLayer() = default;
  ~ScoreLayer() override;
  bool init() override;
  // While the bar is on a scene it hides the scene's nodes that it would cover (the layout
  // parameter "pathto_covered": paths from the scene, separated by commas, e.g. a level's own
  // score panel under the pause window), and shows them again when it leaves.
  void onEnter() override;
  void onExit() override;
  void update(float dt) override;
  bool setProperty(const std::string& name, const std::string& value) override;
  MenuCallback get_callback_by_description(const std::string& description) override;

  void updateScores();
  void change(engine::Node* label, int value);
  void change_time(int seconds);
  void change_fuel(int value);
  // The fuel timer's text: "2m 5s", "1m ", "30s".
  static std::string timeText(int seconds);
  const std::string& timerText() const { return timerText_; }

 private:
  IntrusivePtr<engine::Node> fuelTimer_;
  std::map<int, IntrusivePtr<engine::Node>> labels_;  // by currency kind
  std::map<int, int> shown_;
  std::map<int, int> pending_;
  std::string timerText_;
  bool changed_ = false;
  int observerId_ = 0;
  bool useAction_ = true;
  std::vector<IntrusivePtr<engine::Node>> covered_;
};
