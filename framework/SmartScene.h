#pragma once
// A scene holding a main layer and a stack of windows pushed over it. A dimming shadow sits
// just below the top window; closing a window (whatever removes it) pops it and gives the
// window beneath its enter notification again.
#include <deque>

#include "engine/Layer.h"
#include "engine/Scene.h"
#include "framework/IntrusivePtr.h"

class SmartScene : public engine::Scene {
 public:
  static IntrusivePtr<SmartScene> create(engine::Layer* mainLayer);
  SmartScene() = default;
  bool init(engine::Layer* mainLayer);

  void resetMainLayer(engine::Layer* layer);
  // Pushes a window above the current top; exitPrevious sends the top its exit notification
  // so that it stops taking touches and updates while covered.
  void pushLayer(engine::Layer* layer, bool exitPrevious);
  void on_layerClosed(engine::Layer* layer);
  void removeChild(engine::Node* child, bool cleanup = true) override;
  void blockTopLayer();
  void unblockTopLayer();
  void shadow_appearance(int z, int opacity);
  void shadow_disappearance();
  void onExit() override;

  static void setOpacityBackLayer(int opacity) { s_opacityBackLayer = opacity; }
  static int getOpacityBackLayer() { return s_opacityBackLayer; }

  engine::Layer* getMainLayer() const { return mainLayer_.ptr(); }
  engine::Layer* getTopLayer() const { return stack_.empty() ? nullptr : stack_.back().ptr(); }
  engine::Node* getShadow() const { return shadow_.ptr(); }
  bool isBlocked() const { return blocked_; }
  const std::deque<IntrusivePtr<engine::Layer>>& getLayerStack() const { return stack_; }

  static constexpr float kShadowFade = 0.2f;

 private:
  void fadeShadow(int opacity);

  IntrusivePtr<engine::Layer> mainLayer_;
  IntrusivePtr<engine::Node> shadow_;
  bool blocked_ = false;
  std::deque<IntrusivePtr<engine::Layer>> stack_;
  static inline int s_opacityBackLayer = 204;
};
