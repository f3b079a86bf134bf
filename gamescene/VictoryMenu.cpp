/*
 * Builds the end-of-level window from the victory or defeat layout, then fills in the restart
 * price, the stars and the gold. The buttons and the back key lead to restart() or close(), which
 * share the leaving_ flag so that the window is left once. Both remove the score bar and the
 * window before handing over to GameGS.
 */
#include "gamescene/VictoryMenu.h"

#include "app/Config.h"
#include "app/ValueConvert.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "framework/SmartScene.h"
#include "framework/Text.h"
#include "gamescene/GameGS.h"
#include "gamescene/LabelText.h"
#include "progress/LevelParams.h"
#include "progress/ScoreCounter.h"
#include "screens/ScoreLayer.h"
#include "screens/ShopLayer.h"

namespace {
engine::Scene* runningScene() { return engine::Director::getInstance()->getRunningScene(); }
}  // namespace

IntrusivePtr<VictoryMenu> VictoryMenu::create(bool victory, int gold, int stars) {
  auto menu = make_intrusive<VictoryMenu>();
  if (!menu->init(victory, gold, stars)) return {};
  return menu;
}

bool VictoryMenu::init(bool victory, int gold, int stars) {
  if (!LayerExt::init()) return false;
  victory_ = victory;
  // Only created here. onEnter() registers it and onExit() removes it, so the back key is heard
  // just while the window is on stage.
  keyboard_ = engine::EventListenerKeyboard::create();
  keyboard_->onKeyReleased = [this](engine::EventKeyboard::KeyCode key, engine::Event*) {
    if (key == engine::EventKeyboard::KeyCode::KEY_BACK) close();
  };
  NodeExt::load("ini/gamescene", victory ? "victory.xml" : "defeat.xml");

  // Without a game scene fuelCost_ stays 0, and a restart then asks for no fuel.
  if (GameGS* gs = GameGS::getInstance())
    fuelCost_ = LevelParams::shared().getFuel(gs->getGameBoard().getCurrentLevelIndex(),
                                              gs->getGameBoard().getGameMode() == GameMode::hard);
  if (engine::Node* menu = getChildByName("menu")) {
    auto hook = [&](const char* name, MenuCallback cb) {
      // Sets the callback by item name, so the buttons work even if the layout describes none.
      // Names the layout lacks are skipped.
      if (auto* item = dynamic_cast<mlMenuItem*>(menu->getChildByName(name))) item->setCallback(cb);
    };
    hook("close", [this](engine::Ref* s) { cb_close(s); });
    hook("restart", [this](engine::Ref* s) { cb_restart(s); });
    hook("restart_fuel", [this](engine::Ref* s) { cb_restart(s); });
    // The restart variants: one button with its price, or one without and one with fuel.
    engine::Node* restart = menu->getChildByName("restart");
    engine::Node* restartFuel = menu->getChildByName("restart_fuel");
    const bool useFuel = strTo<bool>(Config::get("useFuel"));
    // The fuel button gets the price when the layout has both; otherwise the plain one does.
    engine::Node* priced = restartFuel ? restartFuel : restart;
    if (engine::Node* cost = priced ? getNodeByPath(priced, "normal/cost") : nullptr) setLabelText(cost, std::to_string(fuelCost_));
    // With both buttons, exactly one is visible. With a lone restart button and fuel in use, its
    // text moves by 14 to make room and the icon and cost are switched on. Without fuel the lone
    // button stays as the layout made it.
    if (restart && restartFuel) {
      restart->setVisible(!useFuel);
      restartFuel->setVisible(useFuel);
    } else if (restart && useFuel) {
      if (engine::Node* text = getNodeByPath(restart, "normal/restart_text")) text->setPositionY(text->getPositionY() + 14);
      if (engine::Node* icon = getNodeByPath(restart, "normal/icon")) icon->setVisible(true);
      if (engine::Node* cost = getNodeByPath(restart, "normal/cost")) cost->setVisible(true);
    }
  }
  // Shows a single node: 3 stars makes "star3" visible and leaves "star1" and "star2" as they are.
  if (engine::Node* star = getNodeByPath(this, "star" + std::to_string(stars))) star->setVisible(true);
  if (engine::Node* value = getNodeByPath(this, "score/value")) {
    setLabelText(value, "0");
    // A "score_animation" from the layout replaces the default count. It is cloned so that the
    // stored action is not the one being run. The gold amount is passed to the default action
    // alone.
    if (IntrusivePtr<engine::Action> count = getAction("score_animation"))
      value->runAction(count->clone());
    else
      value->runAction(ActionText::create(2, static_cast<float>(gold)));
  }
  runEvent("appearance");
  if (engine::Scene* scene = runningScene())
    if (!scene->getChildByName("scorelayer"))
      if (auto bar = ScoreLayer::create()) {
        // The name lets restart() and close() find the bar again. A bar already in the scene is
        // reused, and it too is removed when the window is left.
        bar->setName("scorelayer");
        scene->addChild(bar, 999);
      }
  return true;
}

void VictoryMenu::onEnter() {
  LayerExt::onEnter();
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keyboard_, this);
}

void VictoryMenu::onExit() {
  engine::Director::getInstance()->getEventDispatcher()->removeEventListener(keyboard_);
  LayerExt::onExit();
}

// Answers layout items that ask for their callback by description, with the same handlers that
// init() sets by name.
MenuCallback VictoryMenu::get_callback_by_description(const std::string& name) {
  if (name == "close") return [this](engine::Ref* s) { cb_close(s); };
  if (name == "restart" || name == "restart_fuel") return [this](engine::Ref* s) { cb_restart(s); };
  return LayerExt::get_callback_by_description(name);
}

void VictoryMenu::cb_restart(engine::Ref*) {
  if (leaving_) return;
  // Having exactly the price is enough: with a cost of 5, 5 units restart and 4 open the shop.
  // leaving_ stays false on the shop path, so the button can be pressed again after buying.
  // Nothing is deducted here.
  if (ScoreCounter::shared().getMoney(currency::kFuel) < fuelCost_) {
    // Short of fuel: the list shop opens over the window, which stays.
    if (auto shop = ShopLayer::create(strTo<bool>(Config::get("useFreeFuel")), false, false, false))
      if (auto* scene = dynamic_cast<SmartScene*>(runningScene())) scene->pushLayer(shop.ptr(), true);
    return;
  }
  restart();
}

void VictoryMenu::restart() {
  if (leaving_) return;
  // Set before anything is removed, so a second press or a back key arriving meanwhile returns at
  // once.
  leaving_ = true;
  IntrusivePtr<VictoryMenu> keep(this);
  if (engine::Scene* scene = runningScene()) scene->removeChildByName("scorelayer");
  removeFromParent();
  if (GameGS* gs = GameGS::getInstance()) gs->restartLevel();
}

void VictoryMenu::close() {
  if (leaving_) return;
  leaving_ = true;
  // removeFromParent() may drop the last outside reference, so the window holds itself until the
  // function ends.
  IntrusivePtr<VictoryMenu> keep(this);
  if (engine::Scene* scene = runningScene()) scene->removeChildByName("scorelayer");
  GameGS* gs = GameGS::getInstance();
  removeFromParent();
  if (gs) gs->leaveLevel();
}
