#pragma once
// The simpler end-of-level window (used when the scene's "levelstatistic_type" asks for it):
// the stars won, the gold counted up, restart for the level's fuel and back to the map.
#include "engine/EventListener.h"
#include "framework/LayerExt.h"

class VictoryMenu : public LayerExt {
 public:
  static IntrusivePtr<VictoryMenu> create(bool victory, int gold, int stars);
  bool init(bool victory, int gold, int stars);
  void onEnter() override;
  void onExit() override;
  MenuCallback get_callback_by_description(const std::string& name) override;

  void cb_close(engine::Ref*) { close(); }
  void cb_restart(engine::Ref*);
  void restart();
  void close();
  bool isVictory() const { return victory_; }

 private:
  bool victory_ = false;
  bool leaving_ = false;
  int fuelCost_ = 0;
  IntrusivePtr<engine::EventListenerKeyboard> keyboard_;
};
