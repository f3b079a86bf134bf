#pragma once
// The hero test drive: after a lost level the game may offer to play it again with a hero the
// player has not got far with (the test-drive queue of the hero catalogue), at a high level and
// without spending fuel. The window asks; the driver node keeps the hero's own experience and
// puts it back when the level ends.
#include <map>
#include <string>

#include "engine/Node.h"
#include "framework/LayerExt.h"
#include "framework/ParamCollection.h"

class HeroTestDriver : public engine::Node {
 public:
  static constexpr const char* kName = "herotestdriver";
  // The threshold whose experience the hero plays with (cut to the last one listed).
  static constexpr unsigned kDriveLevel = 14;
  static IntrusivePtr<HeroTestDriver> create(const std::string& name);
  HeroTestDriver() = default;
  bool init(const std::string& name);
  // The level's heroes become just this one, at the test-drive experience (not saved).
  void setHero();
  // The squad and the kept experience come back (saved).
  void restoreHero();
  void onLevelFinished(bool victory);
  const std::string& heroName() const { return hero_; }
  float keptExperience() const { return exp_; }

 private:
  std::string hero_;
  float exp_ = 0;
  bool flag_ = false;
};

class HeroTestDriveLayer : public LayerExt {
 public:
  static constexpr const char* kLayout = "ini/gamescene/hero_testdrive.xml";
  // When the level being played may be tried with the next hero of the test-drive queue, shows
  // the offer (once per hero) and answers true; otherwise false.
  static bool didLaunched();
  // The end-of-level window is up: an active test drive ends.
  static void onLevelStatisticLayerDidShowed(bool victory);
  static IntrusivePtr<HeroTestDriveLayer> create(const std::string& name, bool restart);
  HeroTestDriveLayer() = default;
  bool init(const std::string& name, bool restart, bool offer);
  bool loadXmlEntity(const std::string& tag, const pugi::xml_node& node) override;
  MenuCallback get_callback_by_description(const std::string& description) override;

  void applyParams();
  void tryHero();
  void close(bool track);
  // Restarts the level of the game scene without spending fuel.
  static void restartLevel();

  const ParamCollection& heroParams(const std::string& name) const;
  bool restart() const { return restart_; }

 private:
  std::string hero_;
  bool restart_ = false;
  std::map<std::string, ParamCollection> params_;
  bool done_ = false;
};
