/*
 * Runs a stack of windows over a main layer, with one shared shadow sprite dimming what lies below
 * the top window. pushLayer() adds a window and hooks its exit callback; when the top window
 * exits, on_layerClosed() pops it, resumes the layer beneath and moves the shadow down. The main
 * layer, when there is one, sits at index 0 of stack_. blocked_ marks an exit that only pauses the
 * top window, so that it is not taken for a close.
 */
#include "framework/SmartScene.h"

#include "app/GameTypes.h"

#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "framework/ImageManager.h"

namespace {
constexpr int kShadowFadeTag = 0x5ad0;
}

IntrusivePtr<SmartScene> SmartScene::create(engine::Layer* mainLayer) {
  auto p = make_intrusive<SmartScene>();
  if (!p->init(mainLayer)) return nullptr;
  return p;
}

bool SmartScene::init(engine::Layer* mainLayer) {
  if (!engine::Scene::init()) return false;
  resetMainLayer(mainLayer);
  Size design = engine::Director::getInstance()->getWinSize();
  shadow_ = ImageManager::sprite("images/square.pvr.ccz");
  if (!shadow_) shadow_ = ImageManager::solidSprite();  // the dimming works without the picture
  Size cs = shadow_->getContentSize();
  // Stretches the picture over the whole window; the check avoids dividing by a size of zero.
  if (cs.width > 0 && cs.height > 0) shadow_->setScale(design.width / cs.width, design.height / cs.height);
  shadow_->setName("shadow");
  shadow_->setColor(engine::Color3B::BLACK);
  shadow_->setOpacity(0);
  shadow_->setAnchorPoint(Point(0.5f, 0.5f));
  shadow_->setPosition(Point(design.width / 2, design.height / 2));
  addChild(shadow_, 1);
  return true;
}

void SmartScene::resetMainLayer(engine::Layer* layer) {
  if (layer == mainLayer_.ptr()) return;
  if (mainLayer_ && mainLayer_->getParent() == this) removeChild(mainLayer_);
  // removeChild() passes over index 0, so the old main layer has to leave the stack here.
  stack_.clear();
  mainLayer_ = layer;
  if (!layer) return;
  addChild(layer, 0);
  stack_.push_back(mainLayer_);
}

void SmartScene::fadeShadow(int opacity) {
  if (!shadow_) return;
  // Two fades running together would both set the opacity, so the earlier one is stopped by its
  // tag.
  shadow_->stopActionByTag(kShadowFadeTag);
  auto* fade = engine::FadeTo::create(kShadowFade, static_cast<uint8_t>(opacity));
  fade->setTag(kShadowFadeTag);
  shadow_->runAction(fade);
}

void SmartScene::pushLayer(engine::Layer* layer, bool exitPrevious) {
  if (shadow_) {
    if (s_opacityBackLayer == 0) {
      shadow_->setVisible(false);
    } else {
      shadow_->setVisible(true);
      shadow_->setLocalZOrder(-1);
      fadeShadow(s_opacityBackLayer);
    }
  }
  if (!layer) return;
  engine::Layer* previous = getTopLayer();
  int z = previous ? previous->getLocalZOrder() : 0;
  // Each push takes two z steps: over a main layer at 0 the shadow goes to 1 and the window to 2,
  // and the next pair gets 3 and 4.
  if (shadow_) shadow_->setLocalZOrder(z + 1);
  IntrusivePtr<engine::Layer> keep(layer);
  // The callback captures a plain pointer, because a counted one stored in the layer would make it
  // keep itself alive.
  layer->setOnExitCallback([this, layer] { on_layerClosed(layer); });
  addChild(layer, z + 2);
  // The new layer must be on the stack before the previous one exits. That exit also reaches
  // on_layerClosed(), which ignores it only because another layer is on top by then.
  stack_.push_back(keep);
  if (exitPrevious && previous && previous->isRunning()) previous->onExit();
}

void SmartScene::on_layerClosed(engine::Layer* layer) {
  if (blocked_ || stack_.empty() || stack_.back().ptr() != layer) return;
  IntrusivePtr<engine::Layer> closed = stack_.back();  // keep it alive while we finish
  stack_.pop_back();
  closed->setOnExitCallback(nullptr);
  if (stack_.empty()) return;
  engine::Layer* top = stack_.back().ptr();
  // The window beneath comes back; one that was never sent away keeps running as it is.
  if (isRunning() && !top->isRunning()) top->onEnter();
  if (stack_.size() == 1) {
    if (shadow_) {
      shadow_->setLocalZOrder(top->getLocalZOrder() - 1);
      fadeShadow(0);
    }
  } else if (shadow_) {
    // Back on a window at z 2, the shadow returns to 1, still above the main layer at 0.
    shadow_->setLocalZOrder(top->getLocalZOrder() - 1);
  }
}

void SmartScene::removeChild(engine::Node* child, bool cleanup) {
  // A covered window is not running, so removing it sends no exit notification: drop it from
  // the stack here, or the window above would later hand its place to a removed layer.
  for (size_t i = 1; i + 1 < stack_.size(); ++i) {
    if (stack_[i].ptr() != child) continue;
    IntrusivePtr<engine::Layer> removed = stack_[i];
    removed->setOnExitCallback(nullptr);
    stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(i));
    break;
  }
  engine::Scene::removeChild(child, cleanup);
}

void SmartScene::blockTopLayer() {
  if (stack_.empty()) return;
  // Set before onExit(), since otherwise the exit callback would pop the window as closed.
  blocked_ = true;
  engine::Layer* top = stack_.back().ptr();
  if (top->isRunning()) top->onExit();
}

void SmartScene::unblockTopLayer() {
  if (stack_.empty()) return;
  engine::Layer* top = stack_.back().ptr();
  // Resumes the window only while the scene itself is running.
  if (isRunning() && !top->isRunning()) top->onEnter();
  if (shadow_) shadow_->setLocalZOrder(top->getLocalZOrder() - 1);
  blocked_ = false;
}

void SmartScene::shadow_appearance(int z, int opacity) {
  if (opacity == 0 || !shadow_) return;
  shadow_->setLocalZOrder(z);
  fadeShadow(opacity);
}

void SmartScene::shadow_disappearance() { fadeShadow(0); }

void SmartScene::onExit() {
  // Windows close top first until only the main layer is left, then the scene leaves.
  while (stack_.size() > 1) {
    IntrusivePtr<engine::Layer> top = stack_.back();
    // Popping the window and clearing its callback before the removal keeps on_layerClosed() from
    // re-entering the layer beneath while the scene is leaving.
    stack_.pop_back();
    top->setOnExitCallback(nullptr);
    top->removeFromParentAndCleanup(true);
  }
  engine::Scene::onExit();
}
