/*
 * Runs a settings window whose buttons are wired by description strings: sound switches, a share
 * link with a reward, a mail link, or an event of the layout. The sound state itself lives in the
 * audio engine; the window reads it once while loading and afterwards only switches it.
 */
#include "screens/SettingsLayer.h"

#include "app/Config.h"
#include "app/ValueConvert.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "engine/FileUtils.h"
#include "framework/AudioEngine.h"
#include "framework/xmlLoader.h"
#include "progress/ScoreCounter.h"
#include "progress/UserData.h"

IntrusivePtr<SettingsLayer> SettingsLayer::create(const std::string& layout) {
  auto layer = make_intrusive<SettingsLayer>();
  if (!layer->init(layout)) return {};
  return layer;
}

bool SettingsLayer::init(const std::string& layout) {
  if (!LayerExt::init()) return false;
  if (!engine::FileUtils::getInstance()->isFileExist(layout)) return false;
  auto& audio = AudioEngine::shared();
  // One switch stands for both, so it shows as on when either is on: music on with effects off
  // loads as enabled, and the next press sets both alike.
  const bool enabled = audio.isMusicEnabled() || audio.isSoundEnabled();
  engine::xmlLoader::macros::set("sound_enabled", toStr<bool>(enabled));
  engine::xmlLoader::macros::set("sound_disabled", toStr<bool>(!enabled));
  NodeExt::load(layout);
  // Macros are shared by later layouts, so these are set just for the load and then removed.
  engine::xmlLoader::macros::erase("sound_enabled");
  engine::xmlLoader::macros::erase("sound_disabled");
  setDisapparanceOnBackButton();
  runEvent("show");
  return true;
}

void SettingsLayer::switchSound(bool on) {
  AudioEngine::shared().soundEnabled(on);
  AudioEngine::shared().musicEnabled(on);
  UserData::shared().save();  // the switches are stored by the audio engine; keep them on disk
  runEvent(on ? "sound_on" : "sound_off");
}

void SettingsLayer::shareForGold(int gold) {
  if (auto* app = engine::Application::getInstance()) app->openURL(Config::get("linkToFacebookSharing"));
  // Scheduled apart from the window, so closing it within the second does not lose the reward.
  static int shareTimer;
  // Gives each request its own key ("SettingsLayer::share1", then "share2"), as they share the
  // address of shareTimer as target.
  static unsigned shares = 0;
  engine::Director::getInstance()->getScheduler()->schedule(
      [gold](float) {
        auto& ud = UserData::shared();
        // Tested when the timer fires, not at the press: after two quick presses the first timer
        // pays and sets the flag, and the second stops here.
        if (ud.get<bool>("fb_share_store", false)) return;
        ScoreCounter::shared().addMoney(1, gold, true);
        ud.write<bool>("fb_share_store", true);
        ud.save();
      },
      &shareTimer, 0, 0, 1.f, false, "SettingsLayer::share" + std::to_string(++shares));
}

MenuCallback SettingsLayer::get_callback_by_description(const std::string& description) {
  if (description == "sound_on") return [this](engine::Ref*) { switchSound(true); };
  if (description == "sound_off") return [this](engine::Ref*) { switchSound(false); };
  const std::string kShare = "fb_share_store";
  if (description.compare(0, kShare.size(), kShare) == 0) {
    // The amount follows the prefix directly: "fb_share_store100" pays 100.
    const int gold = strTo<int>(description.substr(kShare.size()));
    return [this, gold](engine::Ref*) { shareForGold(gold); };
  }
  const std::string kMail = "mailto:";
  if (description.compare(0, kMail.size(), kMail) == 0)
    return [description](engine::Ref*) {
      if (auto* app = engine::Application::getInstance()) app->openURL(description);
    };
  // Everything else, "close" included, is an event list of the layout.
  return [this, description](engine::Ref*) { runEvent(description); };
}
