#pragma once
// The pause window over a level: resume, restart (for the level's fuel or gold price), quit
// to the map, and the sound and music switches.
#include <string>

#include "engine/EventListener.h"
#include "framework/LayerExt.h"
#include "framework/mlMenuItem.h"

class GamePauseLayer : public LayerExt {
 public:
  static IntrusivePtr<GamePauseLayer> create(const std::string& file, bool showCurrencyBar);
  bool init(const std::string& file, bool showCurrencyBar);
  void onEnter() override;
  void onExit() override;
  MenuCallback get_callback_by_description(const std::string& name) override;

  void cb_resume(engine::Ref*);
  void cb_restart(engine::Ref*);
  void cb_exit(engine::Ref*);
  void cb_music(engine::Ref*, bool on);
  void cb_sound(engine::Ref*, bool on);
  void gameresume();
  void restart();
  void exit();
  void fadeenter();
  void fadeexit();
  void checkAudio();
  void checkFullscreen();
  void shop_did_closed();
  bool setProperty(int id, const std::string& value) override;
  bool setProperty(const std::string& name, const std::string& value) override;
  bool getUseDialog() const { return useDialog_; }
  float getWindowScale() const { return scale_; }

  // The restart price of the running level: (currency kind, amount).
  static std::pair<int, int> restartPrice();

 private:
  mlMenuItem* find(const std::string& name);
  void enableButtons(bool on);

  void cb_fullscreen(engine::Ref*);
  void setRestartVariants();

  bool showCurrencyBar_ = false;
  bool useDialog_ = false;
  float scale_ = 1;
  bool leaving_ = false;
  IntrusivePtr<engine::EventListenerKeyboard> keyboard_;
};

// Opens the no-fuel dialog (useDialog) or the shop's fuel page over the running scene: the
// tabbed shop, or with byShopVersion the list shop when the configuration's "shopversion" is
// below 2.
void openShopForRestart(bool useDialog, bool byShopVersion);
