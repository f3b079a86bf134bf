/*
 * Shows a tower place as a still picture until it is dug out and as a looping animation once
 * active, and tests clicks against it.
 */
#include "board/TowerPlace.h"

#include <cmath>
#include <cstdlib>

#include "app/Config.h"
#include "engine/Animation.h"
#include "engine/ActionInterval.h"
#include "engine/SpriteFrame.h"
#include "framework/ImageManager.h"
#include "framework/xmlLoader.h"

IntrusivePtr<TowerPlace> TowerPlace::create(const TowerPlaseDef& def) {
  auto p = make_intrusive<TowerPlace>();
  if (!p->init(def)) return nullptr;
  return p;
}

bool TowerPlace::init(const TowerPlaseDef& def) {
  if (!engine::Sprite::init()) return false;
  // Set directly because setActive ignores false, which would leave an inactive place without a
  // picture.
  active_ = def.isActive;
  changeView();
  setPosition(def.position);
  return true;
}

void TowerPlace::setActive(bool active) {
  if (!active) return;  // a dug out place stays active
  active_ = true;
  changeView();
}

bool TowerPlace::checkClick(const Point& point, float& distance) const {
  Point d = point - getPosition();
  // Written even when the click misses the ellipse, so the caller can still compare distances.
  distance = std::sqrt(d.x * d.x + d.y * d.y);
  return checkRadiusByEllipse(getPosition(), point, 50);
}

void TowerPlace::changeView() {
  std::string folder = Config::get("resourceGameSceneFolder");
  // Without this, every further call on an active place would add another endless animation.
  stopAllActions();
  if (!active_) {
    if (engine::SpriteFrame* f = ImageManager::shared().spriteFrame(folder + "unactive_slot.png")) setSpriteFrame(f);
    else xmlLoader::setProperty(this, xmlLoader::kImage, folder + "unactive_slot.png");
    return;
  }
  // r lies between 0 and 1, so duration runs from 0.4 to 0.6 and neighbouring places need not move
  // in step.
  float r = static_cast<float>(std::rand()) / 2147483648.f;
  float duration = 0.5f + 0.1f * (2 * r - 1);
  IntrusivePtr<engine::Animation> animation = createAnimation(folder + "active_slot/active_slot_", 1, 15, ".png", duration);
  if (animation && !animation->getFrames().empty())
    runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
}
