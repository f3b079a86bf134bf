/*
 * Builds the visual nodes for a shot or a lasting condition from a parameter string, whose type
 * value picks the branch. Nodes are placed and given their actions here but not attached, so the
 * caller must add the returned ones to a scene. They then remove themselves, either when an action
 * sequence ends or when a scheduled check finds the target dead, gone or free of the effect. Ice
 * crystals are also kept in a static map by unit, so that a repeated effect prolongs them instead
 * of adding more.
 */
#include "units/ShootsEffects.h"

#include <cmath>
#include <cstdlib>
#include <map>

#include "app/Config.h"
#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "engine/Sprite.h"
#include "framework/ImageManager.h"
#include "framework/ParamCollection.h"
#include "framework/xmlLoader.h"
#include "units/Unit.h"

namespace {

// Gives a value from -1 to 1, assuming RAND_MAX is 2147483647: a rand() of 0 gives -1 and
// 1073741824 gives 0.
float spread() { return static_cast<float>(std::rand()) / 2147483648.f * 2.f - 1.f; }

// Falls back to a blank sprite, because callers use the result without a null check.
IntrusivePtr<engine::Sprite> spriteOf(const std::string& name) {
  IntrusivePtr<engine::Sprite> s = ImageManager::sprite(name);
  if (!s) s = engine::Sprite::create();
  return s;
}

// Counts from 1 to last inclusive with four digits, so "splash::splash1_" and 11 give
// splash::splash1_0001.png to splash::splash1_0011.png.
std::vector<std::string> numbered(const std::string& prefix, int last, const std::string& suffix) {
  std::vector<std::string> out;
  for (int i = 1; i <= last; ++i) {
    char n[16];
    std::snprintf(n, sizeof n, "%04d", i);
    out.push_back(prefix + n + suffix);
  }
  return out;
}

void play(engine::Sprite* s, const std::vector<std::string>& frames, float duration, bool forever) {
  IntrusivePtr<engine::Animation> a = createAnimation(frames, duration);
  // Nothing is run when no frames load, which also means no RemoveSelf; the caller must provide
  // for removal in that case. The same holds for a looping animation, which has no end.
  if (!a || a->getFrames().empty()) return;
  engine::Animate* animate = engine::Animate::create(a);
  if (forever) s->runAction(engine::RepeatForever::create(animate));
  else s->runAction(engine::Sequence::createWithTwoActions(animate, engine::RemoveSelf::create()));
}

// Keeps node on its target (plus offset) and removes it once ended() says so or the target
// has left the scene or died.
void follow(engine::Node* node, Unit* target, const Point& offset, std::function<bool(Unit*)> ended,
            std::function<void()> onEnd = nullptr) {
  // Keeps the unit alive while the check is scheduled, so it can still be questioned after leaving
  // the scene.
  IntrusivePtr<Unit> hold(target);
  node->schedule(
      [node, hold, offset, ended, onEnd](float) {
        bool gone = !hold->getParent() || hold->getCurrentHealth() <= 0 || ended(hold);
        if (gone) {
          if (onEnd) onEnd();
          node->unschedule("follow");
          node->removeFromParent();
          return;
        }
        node->setPosition(hold->getPosition() + offset);
      },
      0, "follow");
}

std::vector<IntrusivePtr<engine::Node>> electroGlow(Unit* target) {
  const Unit::Extra& ex = target->extra();
  std::string kind = ex.getSizeElectro() == "big" ? "tank" : "man";
  IntrusivePtr<engine::Sprite> s = spriteOf("");
  play(s, numbered("electro::electro_" + kind + "_", 4, ".png"), 0.1f * 4, true);
  s->setScale(ex.getScaleElectro());
  s->setPosition(target->getPosition() + ex.getPositionElectro());
  // The glow ends once the charge is used up or resistance passes 1.01, so the target's effect
  // values must be set before the first check or the glow goes at once.
  follow(s, target, ex.getPositionElectro(),
         [](Unit* t) { return t->getEffect().electroAmount <= 0.001f || t->getEffect().electroResist > 1.01f; });
  return {IntrusivePtr<engine::Node>(s.ptr())};
}

// Keyed by raw address, which is only compared and never dereferenced through the map. An entry
// lasts while its unit has crystals.
std::map<Unit*, std::vector<IntrusivePtr<engine::Node>>>& iceCrystals() {
  static std::map<Unit*, std::vector<IntrusivePtr<engine::Node>>> m;
  return m;
}

}  // namespace

std::vector<IntrusivePtr<engine::Node>> ShootsEffectsCreate(Unit* shooter, Unit* target, const std::string& description) {
  std::vector<IntrusivePtr<engine::Node>> out;
  if (!shooter || !target || description.empty()) return out;
  ParamCollection pc(description);
  std::string type = pc.get("type", "");
  int z = strToInt(pc.get("z", "2"));
  // Matters only for freezing with a unit's own frozen skin; z and center matter only for the ice
  // block.
  bool hideUnit = pc.isExist("hideunit") ? strToBool(pc.get("hideunit", "yes")) : true;
  Point center = pc.isExist("center") ? strToPoint(pc.get("center", "")) : Point(0.5f, 0);

  if (type == "bullet") {
    IntrusivePtr<engine::Sprite> s = spriteOf("");
    float iso = Config::shared().isometricValue();
    // Scatters hits up to 25 sideways and 12 divided by the isometric value vertically, so a value
    // of 2 gives 6. Zero counts as 1 to avoid the division.
    s->setPosition(target->getPosition() + Point(spread() * 25, spread() * 12 / (iso != 0 ? iso : 1)));
    play(s, numbered("splash::splash1_", 11, ".png"), 0.5f, false);
    // Covers the case where play found no frames and left the sprite with nothing to remove it.
    if (s->getNumberOfRunningActions() == 0) s->runAction(engine::RemoveSelf::create());
    out.push_back(IntrusivePtr<engine::Node>(s.ptr()));
  } else if (type == "laser") {
    unsigned angle = shooter->getMover().getCurrentAngle();
    // Picks one of position0 to position3 by exact angle; any angle other than 135, 225 or 315
    // uses position0.
    int index = angle == 135 ? 1 : angle == 225 ? 2 : angle == 315 ? 3 : 0;
    Point offset = strToPoint(pc.get("position" + std::to_string(index), ""));
    float width = pc.isExist("width") ? strToFloat(pc.get("width", "1")) : 1.f;
    IntrusivePtr<engine::Sprite> s = spriteOf("images/square.pvr.ccz");
    Point from = shooter->getPosition() + offset;
    Point to = target->getPosition() + Point(0, 20);
    Point d = to - from;
    float length = std::sqrt(d.x * d.x + d.y * d.y);
    // Anchored at the middle of the left edge, so scaling and rotation stretch the beam from the
    // muzzle toward the target.
    s->setAnchorPoint(Point(0, 0.5f));
    s->setPosition(from);
    s->setRotation(getDirectionByVector(d));
    Size cs = s->getContentSize();
    // Turns a wanted size into a scale: a distance of 200 with an image 4 wide gives 50. A blank
    // sprite has no size to divide by, so the raw length is used.
    s->setScale(cs.width > 0 ? length / cs.width : length, cs.height > 0 ? width / cs.height : width);
    s->setColor(strToColorRGB(pc.isExist("color") ? pc.get("color", "") : std::string("FF0000")));
    // The beam lasts 0.4 seconds in all and stays where it was created, even if the target moves.
    s->runAction(engine::Sequence::create({engine::FadeTo::create(0.1f, 192), engine::FadeTo::create(0.1f, 64),
                                           engine::DelayTime::create(0.2f), engine::RemoveSelf::create()}));
    out.push_back(IntrusivePtr<engine::Node>(s.ptr()));
  } else if (type == "lighting") {
    Point offset = strToPoint(pc.get("offset", ""));
    std::string byAngle = "offset" + std::to_string(shooter->getMover().getCurrentAngle());
    // A value for the exact facing, such as offset135, replaces the general offset.
    if (pc.isExist(byAngle)) offset = strToPoint(pc.get(byAngle, ""));
    IntrusivePtr<engine::Sprite> bolt = spriteOf("");
    play(bolt, numbered("lighting::lighting", 6, ".png"), 0.6f, true);
    Point head = strToPoint(target->getParamCollection().get("head", ""));
    std::string random = target->getParamCollection().get("random_bullet", "");
    if (!random.empty()) {
      Point wh = strToPoint(random);
      // Half the given size to either side of the head: "20,40" shifts the end point by up to 10
      // across and 20 up or down.
      head.x += spread() * wh.x * 0.5f;
      head.y += spread() * wh.y * 0.5f;
    }
    Point from = shooter->getPosition() + offset;
    Point to = target->getPosition() + head;
    Point d = to - from;
    bolt->setAnchorPoint(Point(0, 0.5f));
    bolt->setPosition(from);
    bolt->setRotation(getDirectionByVector(d));
    Size cs = bolt->getContentSize();
    float length = std::sqrt(d.x * d.x + d.y * d.y);
    if (cs.width > 0) bolt->setScaleX(length / cs.width);
    std::string path = pc.get("animatepath", "");
    if (!path.empty())
      if (IntrusivePtr<engine::Action> a = xmlLoader::load_action_from_file(path)) bolt->runAction(a->clone());
    // The bolt's animation loops, so this sequence is what ends it after half a second.
    bolt->runAction(engine::Sequence::createWithTwoActions(engine::DelayTime::create(0.5f), engine::RemoveSelf::create()));
    IntrusivePtr<Unit> hold(target);
    engine::Sprite* raw = bolt.ptr();
    // Removes the bolt early if the target dies or leaves; unlike follow, it does not move the
    // bolt along.
    bolt->schedule(
        [raw, hold](float) {
          if (!hold->getParent() || hold->getCurrentHealth() <= 0) {
            raw->unschedule("target");
            raw->removeFromParent();
          }
        },
        0, "target");
    out.push_back(IntrusivePtr<engine::Node>(bolt.ptr()));
    // The glow has its own end condition and can outlast the bolt.
    for (auto& n : electroGlow(target)) out.push_back(n);
  } else if (type == "fire") {
    const Unit::Extra& ex = target->extra();
    IntrusivePtr<engine::Sprite> s = spriteOf("");
    play(s, numbered("fire2::fire2_", 10, ".png"), 0.5f, true);
    s->setScale(ex.getScaleFire());
    s->setPosition(target->getPosition() + ex.getPositionFire());
    // Taken once at creation, so later changes of the target's order are not followed.
    s->setLocalZOrder(target->getLocalZOrder() - 2);
    follow(s, target, ex.getPositionFire(),
           [](Unit* t) { return t->getEffect().fireAmount <= 0.001f || t->getEffect().fireResist > 1.01f; });
    out.push_back(IntrusivePtr<engine::Node>(s.ptr()));
  } else if (type == "ice") {
    // Here the shooter is the unit that gets the crystals. The lookup creates an empty entry,
    // which must be filled or erased before the branch ends.
    auto& shown = iceCrystals()[shooter];
    float life = shooter->getEffect().offVelocityTime;
    if (!shown.empty()) {
      for (auto& n : shown) {
        // The old removal has to be stopped first, or its shorter delay would still take the
        // crystal away. The result stays empty, since these nodes were returned earlier.
        n->stopActionByTag(77);
        engine::Action* a = engine::Sequence::createWithTwoActions(engine::DelayTime::create(life), engine::RemoveSelf::create());
        a->setTag(77);
        n->runAction(a);
      }
      return out;
    }
    float radius = shooter->getRadius();
    int number = 1;
    // Rings start at a random radius from 0 to 29 and grow by 30: a start of 20 in a radius of 60
    // gives rings at 20 and 50.
    for (float ring = static_cast<float>(std::rand() % 30); ring <= radius; ring += 30) {
      // One crystal for about every 20 units of circumference, at least one: ring 20 gets 6 and
      // ring 50 gets 15.
      int points = std::max(1, static_cast<int>(2 * 3.14159f * ring / 20));
      for (int i = 0; i < points; ++i) {
        float a = 2 * 3.14159f * static_cast<float>(i) / static_cast<float>(points);
        IntrusivePtr<engine::Sprite> s = spriteOf("images/effects/ice" + std::to_string(number) + ".pvr.ccz");
        number = number % 3 + 1;
        s->setPosition(shooter->getPosition() + Point(std::cos(a) * ring, std::sin(a) * ring));
        s->setOpacity(0);
        s->runAction(engine::FadeTo::create(0.2f, 200));
        engine::Action* end = engine::Sequence::createWithTwoActions(engine::DelayTime::create(life), engine::RemoveSelf::create());
        end->setTag(77);
        s->runAction(end);
        Unit* key = shooter;
        engine::Sprite* raw = s.ptr();
        // Releases the map's reference when the crystal leaves the scene, and drops the entry with
        // the last one so the next ice effect builds a new set. The entry may already be gone
        // after ShootsEffectsClear, hence the lookup.
        s->setOnExitCallback([key, raw] {
          auto it = iceCrystals().find(key);
          if (it == iceCrystals().end()) return;
          auto& v = it->second;
          v.erase(std::remove_if(v.begin(), v.end(), [raw](auto& n) { return n.ptr() == raw; }), v.end());
          if (v.empty()) iceCrystals().erase(it);
        });
        shown.push_back(IntrusivePtr<engine::Node>(s.ptr()));
        out.push_back(IntrusivePtr<engine::Node>(s.ptr()));
      }
    }
    // Happens when the random first ring is larger than the unit's radius.
    if (shown.empty()) iceCrystals().erase(shooter);
  } else if (type == "medic") {
    IntrusivePtr<engine::Sprite> s = spriteOf(pc.get("image", ""));
    std::string anim = pc.get("animation", "");
    if (anim == "blue" || anim == "red") {
      std::string folder = anim == "blue" ? "healing.blue::hill_blue_00" : "healing.red::hill_red00";
      IntrusivePtr<engine::Animation> a = createAnimation(folder, 1, 19, ".pvr.ccz", 1.0f);
      if (a && !a->getFrames().empty()) s->runAction(engine::Animate::create(a));
    }
    s->setAnchorPoint(Point(0.5f, 0));
    s->setPosition(target->getPosition());
    s->setOpacity(0);
    // The 30 unit rise takes 1 second, matching the fades and delay beside it (0.2 + 0.6 + 0.2),
    // after which the sprite is removed.
    s->runAction(engine::EaseOut::create(engine::MoveBy::create(1.0f, Point(0, 30)), 2));
    s->runAction(engine::Sequence::create({engine::FadeIn::create(0.2f), engine::DelayTime::create(0.6f),
                                           engine::FadeOut::create(0.2f), engine::RemoveSelf::create()}));
    out.push_back(IntrusivePtr<engine::Node>(s.ptr()));
  } else if (type == "freezing") {
    const Unit::Extra& ex = target->extra();
    engine::Node* skin = target->getChildByName("freezing_skin");
    engine::Node* body = target->getChildByName("skin");
    auto ended = [](Unit* t) { return t->getEffect().velocityMoveTimeLeft <= 0.001f; };
    if (skin) {
      // The unit's own frozen look: shown instead of a block, restored when it thaws.
      IntrusivePtr<engine::Node> holder(engine::Node::create());
      // The blank holder only carries the scheduled check, so it must be added to the scene or the
      // unit never gets its normal look back.
      skin->setVisible(true);
      if (hideUnit && body) body->setVisible(false);
      // Both parts are held so the restoring callback can still reach them; the body may be null.
      IntrusivePtr<engine::Node> skinHold(skin), bodyHold(body);
      follow(holder, target, Point(), ended, [skinHold, bodyHold] {
        skinHold->setVisible(false);
        if (bodyHold) bodyHold->setVisible(true);
      });
      out.push_back(holder);
    } else {
      IntrusivePtr<engine::Sprite> s = spriteOf("images/effects/ice_block.pvr.ccz");
      // By default the anchor is the middle of the bottom edge.
      s->setAnchorPoint(center);
      s->setScale(ex.getScaleFreezing());
      s->setPosition(target->getPosition() + ex.getPositionFreezing());
      s->setLocalZOrder(target->getLocalZOrder() + z);
      follow(s, target, ex.getPositionFreezing(), ended);
      out.push_back(IntrusivePtr<engine::Node>(s.ptr()));
    }
  }
  return out;
}

// Forgets the units, so a new one allocated at an old address does not inherit an entry. Crystals
// still in a scene end through their own delay.
void ShootsEffectsClear() { iceCrystals().clear(); }
