#pragma once
// The settings window: one switch for sound and music together, and the share and mail links.
// Button descriptions it answers: "sound_on", "sound_off", "fb_share_store" + amount,
// "mailto:" + address; any other description runs the layout event of that name.
#include <string>

#include "framework/LayerExt.h"

class SettingsLayer : public LayerExt {
 public:
  static constexpr const char* kDefaultLayout = "ini/settings_ui.xml";

  // Empty when the layout file does not exist.
  static IntrusivePtr<SettingsLayer> create(const std::string& layout = kDefaultLayout);
  SettingsLayer() = default;
  bool init(const std::string& layout);
  MenuCallback get_callback_by_description(const std::string& description) override;

  void switchSound(bool on);
  // Opens the sharing link; a second later pays `gold` once per player.
  void shareForGold(int gold);
};
