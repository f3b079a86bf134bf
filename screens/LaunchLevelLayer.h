#pragma once
// The level-launch windows opened from a map flag: the level's costs, rewards and stars, and
// the start buttons, which the map answers ("pushgame_normalmode", ...). The first form shows
// normal and hard side by side; the second switches between them (and serves survival).
#include <string>
#include <vector>

#include "framework/LayerExt.h"

class LaunchLevelLayer : public LayerExt {
 public:
  static constexpr const char* kLayout = "ini/map/choose.xml";
  static IntrusivePtr<LaunchLevelLayer> create(int index);
  LaunchLevelLayer() = default;
  bool init(int index);
  void disappearance() override;
  int levelIndex() const { return index_; }

 private:
  int index_ = 0;
};

class LaunchLevelLayer2 : public LayerExt {
 public:
  static constexpr const char* kLayout = "ini/map/choose2.xml";
  static constexpr const char* kLayoutSurvival = "ini/map/choose2_survival.xml";
  static IntrusivePtr<LaunchLevelLayer2> create(int index, bool survival);
  LaunchLevelLayer2() = default;
  bool init(int index, bool survival);
  void onEnter() override;
  void onExit() override;
  MenuCallback get_callback_by_description(const std::string& description) override;
  // Shows the nodes of the chosen mode: "normal" and "caption/normal" in 1, "hard" and
  // "caption/hard" in 2.
  void fetch();
  int mode() const { return mode_; }
  int levelIndex() const { return index_; }

 private:
  int index_ = 0;
  int mode_ = 1;
};

// Sets the macros both windows share (costs, rewards, caption, fuel switch) and returns
// their names so the caller can erase them after loading.
std::vector<std::string> setLaunchMacros(int index);
