#pragma once
// The splash shown once at start: the layout "splash/splash.xml" plays its "appearance" list,
// and after the duration of its action "delay" the title scene replaces it.
#include "engine/Scene.h"
#include "framework/IntrusivePtr.h"
#include "framework/NodeExt.h"

class SplashScene : public engine::Scene, public NodeExt {
 public:
  static constexpr const char* kLayout = "splash/splash.xml";

  // Empty when the layout has no action "delay" (start-up then shows the title directly).
  static IntrusivePtr<SplashScene> create();
  SplashScene() = default;
  bool init() override;
  engine::Node* as_node_pointer() override { return this; }

  // Seconds the splash stays, from the layout's "delay" action.
  float delay() const { return delay_; }

 private:
  void showTitle();
  float delay_ = 0;
};
