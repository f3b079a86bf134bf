/*
 * Turns a layout file into a help layer whose properties act while they are being set: some move
 * or attach the layer, some start or stop counting taps, others write straight into the player's
 * saved progress. init() books the property names and then loads the file. The last tap and the
 * two confirm buttons both end in TutorialManager::close(), which runs the exit event, detaches
 * the layer and, for the current tutorial, follows next().
 */
#include "gamescene/Tutorial.h"

#include <algorithm>
#include <vector>

#include "app/ValueConvert.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "framework/SmartScene.h"
#include "gamescene/TutorialManager.h"
#include "progress/ScoreCounter.h"
#include "progress/UserData.h"
#include "units/Hero.h"

namespace {

struct NamedProperty {
  const char* name;
  int id;
};

constexpr NamedProperty kProperties[] = {
    {"autopos", Tutorial::kAutoPos},
    {"parent", Tutorial::kParent},
    {"asblockinglayer", Tutorial::kAsBlockingLayer},
    {"closebytap", Tutorial::kCloseByTap},
    {"nexttutorial", Tutorial::kNextTutorial},
    {"shopgift", Tutorial::kShopGift},
    {"setlevelsscore", Tutorial::kSetLevelsScore},
    {"selecthero", Tutorial::kSelectHero},
    {"resetheroskills", Tutorial::kResetHeroSkills},
    {"herominlevel", Tutorial::kHeroMinLevel},
    {"counttapforclose", Tutorial::kCountTapForClose},
};

engine::Director* director() { return engine::Director::getInstance(); }

// Gives null for an empty path or when no scene is running. kAutoPos then falls back to the window
// centre, while kParent leaves the layer where it is.
engine::Node* nodeFromRunningScene(const std::string& path) {
  engine::Scene* scene = director()->getRunningScene();
  if (!scene || path.empty()) return nullptr;
  return getNodeByPath(scene, path);
}

// Indices start at 0 and names at 1, so index 0 becomes "hero1".
std::string heroName(int index) { return "hero" + std::to_string(index + 1); }

}  // namespace

void Tutorial::bookProperties() {
  static bool booked = false;
  if (booked) return;
  booked = true;
  for (const NamedProperty& p : kProperties) xmlLoader::bookProperty(p.name, p.id);
}

IntrusivePtr<Tutorial> Tutorial::create(const std::string& file, bool flag) {
  auto tutorial = make_intrusive<Tutorial>();
  if (!tutorial->init(file, flag)) return nullptr;
  return tutorial;
}

bool Tutorial::init(const std::string& file, bool flag) {
  if (!LayerExt::init()) return false;
  flag_ = flag;
  bookProperties();
  NodeExt::load(file);
  return true;
}

bool Tutorial::setProperty(int id, const std::string& value) {
  switch (id) {
    case xmlLoader::kPos:
      // Added to the position, so that "pos" after "autopos" is an offset from the node.
      setPosition(getPosition() + strTo<Point>(value));
      return true;
    case kAutoPos: {
      engine::Node* node = nodeFromRunningScene(value);
      if (node) {
        // The node's position is added as it stands, without converting between parents. With the
        // layer at (0, 0) and the node at (300, 200), a later "pos" of (10, -20) ends at (310,
        // 180). The fallback below replaces the position instead, so an offset set earlier is lost
        // there.
        setPosition(getPosition() + node->getPosition());
      } else {
        Size design = director()->getWinSize();
        setPosition(Point(design.width / 2, design.height / 2));
      }
      return true;
    }
    case kParent: {
      engine::Node* parent = nodeFromRunningScene(value);
      // Never into itself or one of its own children (an event list may name one).
      for (engine::Node* n = parent; n; n = n->getParent())
        if (n == this) return true;
      if (!parent) return true;
      // The old parent may hold the last reference, so this one keeps the layer alive between
      // removeFromParent() and addChild().
      IntrusivePtr<Tutorial> keep(this);
      if (getParent()) removeFromParent();
      parent->addChild(this);
      return true;
    }
    case kAsBlockingLayer:
      if (strTo<bool>(value)) {
        // Only a SmartScene can take the layer as a blocking window. Under another kind of scene
        // the property counts as handled and the layer keeps its present parent.
        auto* scene = dynamic_cast<SmartScene*>(director()->getRunningScene());
        if (scene) {
          IntrusivePtr<Tutorial> keep(this);
          if (getParent()) removeFromParent();
          scene->pushLayer(this, true);
        }
      }
      return true;
    case kCloseByTap:
      if (strTo<bool>(value))
        listenTouches();
      else
        unlistenTouches();
      return true;
    case kCountTapForClose:
      // With 3 the third touch end closes the layer, with 1 the first. A negative count also
      // closes at the first one, because the test after the decrement is "above zero". Zero stops
      // listening altogether.
      tapsLeft_ = strTo<int>(value);
      if (tapsLeft_ == 0)
        unlistenTouches();
      else
        listenTouches();
      return true;
    case kNextTutorial:
      next_ = value;
      return true;
    case kShopGift:
      UserData::shared().write_string("shopgift", value);
      UserData::shared().save();
      return true;
    case kSetLevelsScore:
      ScoreCounter::shared().setMoney(currency::kGears, strTo<int>(value), false);
      return true;
    case kSelectHero: {
      const int index = strTo<int>(value);
      // A negative index leaves the selection alone; the check also has to come before the cast,
      // which would turn -1 into a huge unsigned number.
      if (index >= 0) {
        UserData::shared().hero_select(static_cast<unsigned>(index));
        UserData::shared().save();
      }
      return true;
    }
    case kResetHeroSkills: {
      const int index = strTo<int>(value);
      if (index >= 0) {
        HeroExp::shared().setSkills(heroName(index), std::vector<unsigned>(5, 0));
        UserData::shared().save();
      }
      return true;
    }
    case kHeroMinLevel: {
      std::vector<unsigned> selected = UserData::shared().hero_getSelected();
      const int level = strTo<int>(value);
      if (selected.empty() || level < 0) return true;
      HeroExp& exp = HeroExp::shared();
      const std::string name = heroName(static_cast<int>(selected.front()));
      // The target lies one point above the value for the level, and std::max keeps experience
      // from being lowered. If the level's value is 100, a hero with 40 is raised to 101 and a
      // hero with 250 stays at 250. Only the first selected hero is treated.
      const float wanted = exp.getHeroLevelExtValue(static_cast<unsigned>(level)) + 1;
      exp.setEXP(name, std::max(exp.getEXP(name), wanted), true);
      UserData::shared().save();
      return true;
    }
    default:
      return LayerExt::setProperty(id, value);
  }
}

bool Tutorial::setProperty(const std::string& name, const std::string& value) {
  // A name the loader met before it was booked kept the id "unknown"; it arrives here.
  for (const NamedProperty& p : kProperties)
    if (name == p.name) return setProperty(p.id, value);
  return LayerExt::setProperty(name, value);
}

MenuCallback Tutorial::get_callback_by_description(const std::string& description) {
  if (description == "confirm_tutorial_yes" || description == "confirm_tutorial_no") {
    const bool on = description == "confirm_tutorial_yes";
    return [this, on](engine::Ref*) {
      // Closing detaches the layer that owns this callback, so a reference is held until the
      // lambda returns. The choice is saved before closing, so that a next tutorial opened by
      // close() is already checked against the new setting.
      IntrusivePtr<Tutorial> keep(this);
      UserData::shared().write_string("usetutorial", toStr<bool>(on));
      UserData::shared().save();
      TutorialManager::shared().close(this);
    };
  }
  return LayerExt::get_callback_by_description(description);
}

void Tutorial::listenTouches() {
  // The early return keeps a single listener even when both "closebytap" and "counttapforclose"
  // ask for one.
  if (touchListener_) return;
  touchListener_ = engine::EventListenerTouchAllAtOnce::create();
  touchListener_->onTouchesBegan = [](const std::vector<engine::Touch*>&, engine::Event*) {};
  touchListener_->onTouchesEnded = [this](const std::vector<engine::Touch*>&, engine::Event*) { onTouchEnded(); };
  director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_, this);
}

void Tutorial::unlistenTouches() {
  if (!touchListener_) return;
  director()->getEventDispatcher()->removeEventListener(touchListener_);
  touchListener_.reset();
}

void Tutorial::onTouchEnded() {
  // One call counts as one tap, however many touches it reports. tapsLeft_ starts at 1, so a layer
  // with no count of its own closes at the first tap.
  if (--tapsLeft_ > 0) return;
  IntrusivePtr<Tutorial> keep(this);
  unlistenTouches();
  TutorialManager::shared().close(this);
}
