/*
 * Drives the pause window from its layout to one of three ways out: resume, restart or leave. init
 * fills the layout with the restart price, fits the window to the screen and starts the entering
 * animation, while onEnter attaches the keyboard listener and re-enables the buttons whenever the
 * window comes back on stage. Each way out sets leaving_, plays fadeexit, waits for kFadeDuration
 * and then removes the layer before calling GameGS. leaving_ is shared by the three, so the first
 * one chosen wins. A restart the player can't afford opens the shop instead and leaves the flag
 * unset.
 */
#include "gamescene/GamePauseLayer.h"

#include <algorithm>

#include "app/ValueConvert.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "framework/AudioEngine.h"
#include "framework/Constants.h"
#include "framework/xmlLoader.h"
#include "gamescene/GameGS.h"
#include "gamescene/LabelText.h"
#include "progress/LevelParams.h"
#include "progress/ScoreCounter.h"
#include "app/Config.h"
#include "framework/SmartScene.h"
#include "gamescene/DialogRestartGame.h"
#include "progress/UserData.h"
#include "screens/DialogLayer.h"
#include "screens/LayoutSheets.h"
#include "screens/ScoreLayer.h"
#include "screens/ShopLayer.h"
#include "screens/ShopLayer2.h"
#include "services/ServiceLocator.h"

IntrusivePtr<GamePauseLayer> GamePauseLayer::create(const std::string& file, bool showCurrencyBar) {
  auto layer = make_intrusive<GamePauseLayer>();
  if (!layer->init(file, showCurrencyBar)) return {};
  return layer;
}

// Fuel has priority and gold is read when the level's fuel price is zero: fuel 5 gives {kFuel, 5},
// while fuel 0 with gold 30 gives {kGold, 30}. With no game scene the result is a free fuel price,
// so callers always get a valid pair.
std::pair<int, int> GamePauseLayer::restartPrice() {
  GameGS* gs = GameGS::getInstance();
  if (!gs) return {currency::kFuel, 0};
  const int level = gs->getGameBoard().getCurrentLevelIndex();
  const bool hard = gs->getGameBoard().getGameMode() == GameMode::hard;
  const int fuel = LevelParams::shared().getFuel(level, hard);
  if (fuel == 0) return {currency::kGold, LevelParams::shared().getGold(level, hard)};
  return {currency::kFuel, fuel};
}

void openShopForRestart(bool useDialog, bool byShopVersion) {
  if (useDialog) {
    DialogLayer::showForShop("ini/dialogs/nofuel.xml", 1, 2);
    return;
  }
  // Layers can be pushed on a SmartScene alone; over another kind of scene the request is dropped
  // silently.
  auto* scene = dynamic_cast<SmartScene*>(engine::Director::getInstance()->getRunningScene());
  if (!scene) return;
  // The tabbed shop on its fuel page, or the older list shop.
  if (!byShopVersion || strTo<int>(Config::get("shopversion")) >= 2) {
    if (auto shop = ShopLayer2::create(1, 2)) scene->pushLayer(shop, true);
  } else if (auto shop = ShopLayer::create(strTo<bool>(Config::get("useFreeFuel")), false, false, false)) {
    scene->pushLayer(shop.ptr(), true);
  }
}

// Returns null both for a missing path and for a node that is not an mlMenuItem. Layouts may omit
// buttons, so callers have to test the result.
mlMenuItem* GamePauseLayer::find(const std::string& name) { return dynamic_cast<mlMenuItem*>(getNodeByPath(this, name)); }

bool GamePauseLayer::init(const std::string& file, bool showCurrencyBar) {
  if (!LayerExt::init()) return false;
  showCurrencyBar_ = showCurrencyBar;
  Size visible = engine::Director::getInstance()->getVisibleSize();
  // A zero-sized layer at the middle of the visible area makes the layout's coordinates count from
  // the screen centre, and scaling works around that same point.
  setPosition(Point(visible.width / 2, visible.height / 2));
  setContentSize(Size());
  setAnchorPoint(Point());
  // Has to precede the load, since the layout's "usedialog" is recognised by its booked id in
  // setProperty.
  bookScreenProperties();
  if (GameGS::getInstance()) {
    // The price goes in as macros before the load, because the layout text is resolved while it is
    // being read.
    auto [kind, price] = restartPrice();
    if (kind == currency::kGold) {
      xmlLoader::macros::set("costgold", std::to_string(price));
      xmlLoader::macros::set("cost_currency", "gold");
    } else {
      xmlLoader::macros::set("costfuel", std::to_string(price));
      xmlLoader::macros::set("cost_currency", "fuel");
    }
    NodeExt::load(file);
    // Macros are global, so they are erased at once; otherwise the next layout to load would still
    // see this level's price.
    xmlLoader::macros::erase("costgold");
    xmlLoader::macros::erase("costfuel");
    xmlLoader::macros::erase("cost_currency");
    // The price label may belong to either restart button, depending on the layout. It is written
    // directly as well, so a label that ignores the macros still shows the amount.
    engine::Node* cost = getNodeByPath(this, "menu/restart/normal/cost");
    if (!cost) cost = getNodeByPath(this, "menu/restart_fuel/normal/cost");
    if (cost) setLabelText(cost, std::to_string(price));
  } else {
    NodeExt::load(file);
  }
  if (engine::Node* bg = getNodeByPath(this, "bg")) {
    Size v = engine::Director::getInstance()->getVisibleSize();
    Size s = bg->getContentSize();
    // The window shrinks to fit but is never enlarged. A 1280x800 background on a 1024x768 screen
    // gives min(1, 0.8, 0.96) = 0.8. An empty background is skipped to avoid dividing by zero.
    if (s.width > 0 && s.height > 0) scale_ = std::min({1.f, v.width / s.width, v.height / s.height});
  }
  setRestartVariants();
  // Created once here, but attached in onEnter and detached in onExit, so the back key works while
  // the window is on stage.
  keyboard_ = engine::EventListenerKeyboard::create();
  keyboard_->onKeyReleased = [this](engine::EventKeyboard::KeyCode key, engine::Event*) {
    if (key == engine::EventKeyboard::KeyCode::KEY_BACK && !leaving_) cb_resume(nullptr);
  };
  fadeenter();
  checkAudio();
  checkFullscreen();
  return true;
}

// Adapts the window to the "useFuel" setting and needs the layout loaded. With both buttons
// present exactly one stays visible; with the plain one alone its icon and cost are revealed when
// fuel is in use, and otherwise it stays as the layout made it.
void GamePauseLayer::setRestartVariants() {
  mlMenuItem* restart = find("menu/restart");
  mlMenuItem* restartFuel = find("menu/restart_fuel");
  const bool useFuel = strTo<bool>(Config::get("useFuel"));
  if (restart && !restartFuel && useFuel) {
    // One button for both: the price shows beside the text, which moves up to make room.
    if (engine::Node* text = getNodeByPath(restart, "normal/restart_text")) text->setPositionY(text->getPositionY() + 14);
    if (engine::Node* icon = getNodeByPath(restart, "normal/icon")) icon->setVisible(true);
    if (engine::Node* cost = getNodeByPath(restart, "normal/cost")) cost->setVisible(true);
  } else if (restart && restartFuel) {
    restart->setVisible(!useFuel);
    restartFuel->setVisible(useFuel);
  }
}

// Picks the pictures from the saved setting, which counts as on when nothing has been saved: "on"
// gives button_fullscreen_on.png and button_fullscreen_on_pressed.png.
void GamePauseLayer::checkFullscreen() {
  mlMenuItem* button = find("menu/fullscreen");
  if (!button) return;
  const bool fullscreen = UserData::shared().get<bool>("fullscreen", true);
  const std::string state = fullscreen ? "on" : "off";
  const std::string folder = Config::get("resourceGameSceneFolder");
  button->setImageNormal(folder + "button_fullscreen_" + state + ".png");
  button->setImageSelected(folder + "button_fullscreen_" + state + "_pressed.png");
}

void GamePauseLayer::cb_fullscreen(engine::Ref*) {
  UserData& ud = UserData::shared();
  // The same default as in checkFullscreen, so the first press on a fresh profile writes false and
  // matches the picture the player saw.
  ud.write<bool>("fullscreen", !ud.get<bool>("fullscreen", true));
  ud.save();
  checkFullscreen();
  // The window mode is read only at start-up: offer to restart the game.
  if (auto dialog = DialogRestartGame::create())
    if (auto* scene = dynamic_cast<SmartScene*>(engine::Director::getInstance()->getRunningScene())) scene->pushLayer(dialog, true);
}

bool GamePauseLayer::setProperty(int id, const std::string& value) {
  if (id == kPropertyUseDialog) return setProperty(std::string("usedialog"), value);
  return LayerExt::setProperty(id, value);
}

bool GamePauseLayer::setProperty(const std::string& name, const std::string& value) {
  if (name == "usedialog") {
    // The layout and the configuration must both agree; either one can turn dialogs off.
    useDialog_ = strTo<bool>(value) && strTo<bool>(Config::get("useDialogs"));
    return true;
  }
  return LayerExt::setProperty(name, value);
}

void GamePauseLayer::shop_did_closed() {
  if (auto* menu = dynamic_cast<engine::Menu*>(getChildByName("menu"))) menu->setEnabled(true);
}

void GamePauseLayer::onEnter() {
  LayerExt::onEnter();
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keyboard_, this);
  AudioEngine::shared().playEffect("game_pause_on", false, 0);
  ServiceLocator::getAds()->showBannerAd();
  if (showCurrencyBar_)
    if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene())
      if (!scene->getChildByName("scorelayer"))
        if (auto bar = ScoreLayer::create()) {
          // The name is what the check above and fadeexit look for. It prevents a second bar when
          // the window enters again and lets the exit remove it.
          bar->setName("scorelayer");
          scene->addChild(bar, 999);
        }
  // Back from the shop or a dialog: the window takes touches again.
  shop_did_closed();
  // Undoes the disabling done by cb_restart when the player was sent to the shop.
  enableButtons(true);
}

void GamePauseLayer::onExit() {
  engine::Director::getInstance()->getEventDispatcher()->removeEventListener(keyboard_);
  LayerExt::onExit();
}

void GamePauseLayer::enableButtons(bool on) {
  for (const char* name : {"menu/resume", "menu/restart"})
    if (mlMenuItem* b = find(name)) b->setEnabled(on);
}

MenuCallback GamePauseLayer::get_callback_by_description(const std::string& name) {
  if (name == "resume") return [this](engine::Ref* s) { cb_resume(s); };
  if (name == "restart") return [this](engine::Ref* s) { cb_restart(s); };
  if (name == "quit") return [this](engine::Ref* s) { cb_exit(s); };
  // The name tells the current state, not the wish: "music_on" is the button seen while music
  // plays, so pressing it passes false. The sound pair works the same way.
  if (name == "music_on") return [this](engine::Ref* s) { cb_music(s, false); };
  if (name == "music_off") return [this](engine::Ref* s) { cb_music(s, true); };
  if (name == "sound_on") return [this](engine::Ref* s) { cb_sound(s, false); };
  if (name == "sound_off") return [this](engine::Ref* s) { cb_sound(s, true); };
  if (name == "fullscreen") return [this](engine::Ref* s) { cb_fullscreen(s); };
  return LayerExt::get_callback_by_description(name);
}

void GamePauseLayer::fadeenter() {
  // A layout with its own "show" event replaces the built-in animation entirely.
  if (hasEvent("show")) {
    runEvent("show");
    return;
  }
  // Starts a fifth larger than the final size and settles down to it: with scale_ 0.8 it runs from
  // 0.96 to 0.8.
  setScale(scale_ * 1.2f);
  setOpacity(0);
  // Without cascading, the opacity would change on the layer alone and its children would not
  // fade.
  setCascadeOpacityEnabled(true);
  runAction(engine::Spawn::createWithTwoActions(engine::ScaleTo::create(kFadeDuration, scale_), engine::FadeIn::create(kFadeDuration)));
}

// Only plays the animation and takes the currency bar away. The callers time the removal with
// kFadeDuration, so a layout's "hide" event that runs longer is cut off.
void GamePauseLayer::fadeexit() {
  if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene()) scene->removeChildByName("scorelayer");
  if (hasEvent("hide")) {
    runEvent("hide");
    return;
  }
  runAction(engine::Spawn::createWithTwoActions(engine::ScaleTo::create(kFadeDuration, scale_ * 1.2f), engine::FadeOut::create(kFadeDuration)));
}

// Shows one button of each on/off pair according to the audio engine's own state, so it must be
// called again after any switch.
void GamePauseLayer::checkAudio() {
  const bool music = AudioEngine::shared().isMusicEnabled();
  const bool sound = AudioEngine::shared().isSoundEnabled();
  if (auto* b = find("menu/music_on")) b->setVisible(music);
  if (auto* b = find("menu/music_off")) b->setVisible(!music);
  if (auto* b = find("menu/sound_on")) b->setVisible(sound);
  if (auto* b = find("menu/sound_off")) b->setVisible(!sound);
}

void GamePauseLayer::cb_music(engine::Ref*, bool on) {
  AudioEngine::shared().musicEnabled(on);
  checkAudio();
}

void GamePauseLayer::cb_sound(engine::Ref*, bool on) {
  AudioEngine::shared().soundEnabled(on);
  checkAudio();
}

void GamePauseLayer::cb_resume(engine::Ref*) {
  if (leaving_) return;
  // Set before the delay starts, so a second tap or the back key during the fade cannot schedule
  // another exit.
  leaving_ = true;
  fadeexit();
  ServiceLocator::getAds()->hideBannerAd();
  runAction(engine::Sequence::createWithTwoActions(engine::DelayTime::create(kFadeDuration),
                                                   engine::CallFunc::create([this] { gameresume(); })));
}

void GamePauseLayer::gameresume() {
  engine::Audio::getInstance()->resumeAllEffects();
  if (auto* menu = getChildByName("menu")) menu->setVisible(true);
  // The parent may hold the last reference. This one keeps the object alive until the method has
  // returned.
  IntrusivePtr<GamePauseLayer> keep(this);
  removeFromParent();
  if (GameGS* gs = GameGS::getInstance()) gs->menuPauseOff();
}

void GamePauseLayer::cb_restart(engine::Ref*) {
  if (leaving_) return;
  // Disabled before the price is checked, so a repeated tap cannot open a second shop. onEnter
  // enables the buttons again.
  enableButtons(false);
  auto [kind, price] = restartPrice();
  // A balance equal to the price is enough: 5 fuel pays for a price of 5. The amount is only
  // compared here, not taken.
  if (ScoreCounter::shared().getMoney(kind) < price) {
    // Not enough to pay for the restart: the window stays and the shop (or the dialog that
    // leads there) opens over it; the buttons come back when the window is on top again.
    runEvent("nofuel");
    openShopForRestart(useDialog_, true);
    return;
  }
  leaving_ = true;
  fadeexit();
  runAction(engine::Sequence::createWithTwoActions(engine::DelayTime::create(kFadeDuration),
                                                   engine::CallFunc::create([this] { restart(); })));
}

// Second stage, after the fade. The layer stays in the scene for another half second after the ad
// is requested, because the delayed action runs on the layer itself; it is then removed and the
// level restarted.
void GamePauseLayer::restart() {
  ServiceLocator::getAds()->showInterstitialAd();
  runAction(engine::Sequence::createWithTwoActions(engine::DelayTime::create(0.5f), engine::CallFunc::create([this] {
                                                     // Removal can destroy the layer together with the
                                                     // action that owns this lambda, so the reference
                                                     // must be taken first.
                                                     IntrusivePtr<GamePauseLayer> keep(this);
                                                     removeFromParent();
                                                     engine::Audio::getInstance()->resumeAllEffects();
                                                     if (GameGS* gs = GameGS::getInstance()) gs->restartLevel();
                                                   })));
}

void GamePauseLayer::cb_exit(engine::Ref*) {
  if (leaving_) return;
  leaving_ = true;
  enableButtons(false);
  fadeexit();
  runAction(engine::Sequence::createWithTwoActions(engine::DelayTime::create(kFadeDuration),
                                                   engine::CallFunc::create([this] { exit(); })));
}

// Leaves the level in the same two stages as restart. Inside this class a plain exit() means this
// method and not the C library function that ends the process.
void GamePauseLayer::exit() {
  ServiceLocator::getAds()->showInterstitialAd();
  runAction(engine::Sequence::createWithTwoActions(engine::DelayTime::create(0.5f), engine::CallFunc::create([this] {
                                                     IntrusivePtr<GamePauseLayer> keep(this);
                                                     engine::Audio::getInstance()->resumeAllEffects();
                                                     // Fetched before the layer is removed, and tested
                                                     // afterwards, since there may be no game scene to
                                                     // leave.
                                                     GameGS* gs = GameGS::getInstance();
                                                     removeFromParent();
                                                     if (gs) gs->leaveLevel();
                                                   })));
}
