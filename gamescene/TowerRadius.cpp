/*
 * Keeps one ellipse sprite for the whole program, created on the first show and afterwards moved,
 * rescaled and added again. Having no parent is what counts as hidden.
 */
#include "gamescene/TowerRadius.h"

#include "app/Config.h"
#include "app/ValueConvert.h"
#include "framework/ImageManager.h"
#include "gamescene/GameGS.h"

namespace {
IntrusivePtr<engine::Sprite>& circle() {
  static IntrusivePtr<engine::Sprite> sprite;
  return sprite;
}
}  // namespace

void showRadius(const Point& center, float radius) {
  auto& s = circle();
  if (!s) s = ImageManager::sprite(Config::get("resourceGameSceneFolder") + "circle.png");
  if (!s) return;
  Size size = s->getContentSize();
  float iso = strTo<float>(Config::get("isometricValue"));
  // Half the picture is stretched to radius, and the height is flattened by iso: a 200 by 200
  // picture with radius 150 and iso 2 gets scales 1.5 and 0.75.
  if (size.width > 0 && size.height > 0 && iso > 0)
    s->setScale(radius / (size.width / 2), radius / (size.height / 2) / iso);
  s->setPosition(center);
  s->removeFromParent();
  if (GameGS* scene = GameGS::getInstance()) scene->addObject(s, 99999);
}

void hideRadius() {
  auto& s = circle();
  if (!s) return;
  if (GameGS* scene = GameGS::getInstance())
    scene->removeObject(s);
  else
    s->removeFromParent();
}

bool radiusTowerIsHidden() { return !circle() || !circle()->getParent(); }
