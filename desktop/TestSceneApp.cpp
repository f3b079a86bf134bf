#include "desktop/TestSceneApp.h"

#include "engine/Engine.h"

namespace desktop {

using namespace engine;

bool TestSceneApp::applicationDidFinishLaunching() {
  Director* d = Director::getInstance();
  GLView* view = GLView::createWithRect("Kelvaro test scene", Rect(0, 0, 1366, 768));
  if (!view) return false;
  d->setOpenGLView(view);
  view->setDesignResolutionSize(1366, 768, ResolutionPolicy::SHOW_ALL);
  auto* scene = Scene::create();
  scene->addChild(LayerColor::create(Color4B(20, 30, 60, 255)));
  d->runWithScene(scene);
  return true;
}

}  // namespace desktop
