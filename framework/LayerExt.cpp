/*
 * Runs a layer's life through named event lists and turns layout descriptions into menu callbacks.
 * The waiting overlay is a second LayerExt that initBlockLayer() builds once; pushBlockLayer() and
 * popBlockLayer() then put it on the scene and take it off, so initialisation must come first.
 */
#include "framework/LayerExt.h"

#include "app/Config.h"
#include "app/GameTypes.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "framework/ImageManager.h"
#include "framework/SmartScene.h"

IntrusivePtr<LayerExt> LayerExt::create() {
  auto p = make_intrusive<LayerExt>();
  if (!p->init()) return nullptr;
  return p;
}

// Both bases must initialise; the NodeExt part is skipped when the engine layer fails.
bool LayerExt::init() { return engine::Layer::init() && NodeExt::init(); }

void LayerExt::onEnter() {
  engine::Layer::onEnter();
  if (firstEnter_) {
    // Cleared before the event runs, so entering the scene again does not replay the appearance.
    firstEnter_ = false;
    appearance();
  }
}

// The close and runevent callbacks hold a plain pointer to this layer and must not be called after
// it is gone. The openurl callback holds only its own copy of the address.
MenuCallback LayerExt::get_callback_by_description(const std::string& description) {
  if (description == "close" || description == "disappearance")
    return [this](engine::Ref*) { disappearance(); };
  static const std::string kRunEvent = "runevent:";
  static const std::string kOpenUrl = "openurl:";
  if (description.compare(0, kRunEvent.size(), kRunEvent) == 0) {
    std::string name = description.substr(kRunEvent.size());
    return [this, name](engine::Ref*) { runEvent(name); };
  }
  if (description.compare(0, kOpenUrl.size(), kOpenUrl) == 0) {
    // Read now, when the layout is loaded: later changes of the key do not matter.
    std::string url = Config::get(description.substr(kOpenUrl.size()));
    return [url](engine::Ref*) {
      if (auto* app = engine::Application::getInstance()) app->openURL(url);
    };
  }
  return nullptr;
}

void LayerExt::appearance() { runEvent("appearance"); }

void LayerExt::disappearance() {
  // When the event list exists, removing the layer is left to that list.
  if (runEvent("disappearance")) return;
  runAction(engine::RemoveSelf::create(true));
}

SmartScene* LayerExt::getSmartScene() const {
  return dynamic_cast<SmartScene*>(getScene());
}

void LayerExt::setDisapparanceOnBackButton() {
  // Each call adds another listener, so call this once per layer.
  auto* listener = engine::EventListenerKeyboard::create();
  listener->onKeyReleased = [this](engine::EventKeyboard::KeyCode code, engine::Event*) {
    if (code == engine::EventKeyboard::KeyCode::KEY_BACK) disappearance();
  };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void LayerExt::initBlockLayer(const std::string& image) {
  blockIcon_ = ImageManager::sprite(image);
  Size design = engine::Director::getInstance()->getWinSize();
  if (blockIcon_) blockIcon_->setPosition(Point(design.width / 2, design.height / 2));
  blockLayer_ = LayerExt::create();
  if (blockLayer_ && blockIcon_) blockLayer_->addChild(blockIcon_);
  // Kept as a template: every push runs a clone, leaving this action itself unused by any node.
  iconRotation_ = engine::RepeatForever::create(engine::RotateBy::create(1.0f, 360.f));
}

void LayerExt::pushBlockLayer(bool showIcon, float duration) {
  SmartScene* scene = getSmartScene();
  if (!scene || !blockLayer_) return;
  if (blockIcon_) {
    blockIcon_->setVisible(showIcon);
    // Ends the rotation of an earlier push, so that spins do not add up.
    blockIcon_->stopAllActions();
    if (showIcon && iconRotation_) blockIcon_->runAction(iconRotation_->clone());
  }
  // A node can have only one parent, so an overlay still showing is detached before it is pushed
  // again.
  if (blockLayer_->getParent()) blockLayer_->removeFromParent();
  scene->pushLayer(blockLayer_, true);
  blockLayer_->runAction(engine::Sequence::create(
      {engine::DelayTime::create(duration), engine::RemoveSelf::create(true)}));
}

void LayerExt::popBlockLayer() {
  // Does nothing when the timed removal has already taken the overlay away.
  if (blockLayer_ && blockLayer_->getParent()) blockLayer_->removeFromParent();
}
