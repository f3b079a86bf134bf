#pragma once
// The engine's own test scene, shown with --test-scene or when the game is not built in.
#include "engine/Application.h"

namespace desktop {

class TestSceneApp : public engine::Application {
 public:
  bool applicationDidFinishLaunching() override;
};

}  // namespace desktop
