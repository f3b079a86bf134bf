/*
 * Shows the splash layout for as long as its "delay" action lasts, then hands over to the title
 * scene.
 */
#include "screens/SplashScene.h"

#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "screens/MainGS.h"

IntrusivePtr<SplashScene> SplashScene::create() {
  auto s = make_intrusive<SplashScene>();
  if (!s->init()) return {};
  return s;
}

bool SplashScene::init() {
  if (!engine::Scene::init()) return false;
  NodeExt::load(kLayout);
  runEvent("appearance");
  // Used only for its duration; the action itself is not run here.
  auto delay = dynamic_cast<engine::FiniteTimeAction*>(getAction("delay").ptr());
  if (!delay) return false;
  delay_ = delay->getDuration();
  runAction(engine::Sequence::createWithTwoActions(engine::DelayTime::create(delay_),
                                                   engine::CallFunc::create([this] { showTitle(); })));
  return true;
}

// If the title scene cannot be created, the splash stays on screen.
void SplashScene::showTitle() {
  auto title = MainGS::scene();
  if (title) engine::Director::getInstance()->replaceScene(title.ptr());
}
