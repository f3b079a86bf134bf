/*
 * Prepares the two forms of the window shown before a level starts. The figures of the level are
 * put into global layout macros, the layout is loaded while they are set, and they are erased
 * straight after. The first form then adds the map preview, the stars and a tap area around the
 * window in code, while the second passes its stars as macros too and switches between its normal
 * and hard parts through mode_ and fetch. Level indices count from 0, whereas captions and picture
 * names count from 1.
 */
#include "screens/LaunchLevelLayer.h"

#include <functional>
#include <vector>

#include "app/Config.h"
#include "app/ValueConvert.h"
#include "engine/ActionInstant.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/FileUtils.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "framework/ImageManager.h"
#include "framework/Language.h"
#include "framework/mlMenuItem.h"
#include "framework/xmlLoader.h"
#include "progress/LevelParams.h"
#include "progress/UserData.h"
#include "screens/MapLayer.h"
#include "services/Leaderboard.h"
#include "services/ServiceLocator.h"

// Returns the names it has set, and the caller must erase them once the layout is loaded;
// otherwise the figures of this level would remain for later layouts.
std::vector<std::string> setLaunchMacros(int index) {
  auto& levels = LevelParams::shared();
  std::vector<std::string> names;
  auto set = [&names](const std::string& name, const std::string& value) {
    xmlLoader::macros::set(name, value);
    names.push_back(name);
  };
  // Each figure is set twice, once per mode, as in cost_normalmode and cost_hardmode, so one
  // layout can show both.
  for (bool hard : {false, true}) {
    const std::string mode = hard ? "_hardmode" : "_normalmode";
    set("cost" + mode, toStr(levels.getFuel(index, hard)));
    // Normal shows what three stars pay; hard what its victory pays.
    set("gold" + mode, toStr(hard ? levels.getAwardGold(index, 1, true) : levels.getAwardGold(index, 3, false)));
    set("gear" + mode, toStr(levels.getStartGear(index, hard)));
    set("waves" + mode, toStr(levels.getWaveCount(index, hard)));
    set("lives" + mode, toStr(levels.getLives(index, hard)));
    set("tickets" + mode, toStr(levels.getTickets(index, hard)));
    set("exclude" + mode, levels.getExclude(index, hard));
  }
  set("preview_caption", Language::shared().string("gamechoose_level") + " " + toStr(index + 1));
  // The squad panel shows from the first level on which heroes fight.
  set("with_heroes", toStr(strTo<int>(Config::get("minLevelHero")) <= index));
  // The setting is given in both senses, so a layout can show one node and hide another without
  // having to negate a value.
  const bool useFuel = strTo<bool>(Config::get("useFuel"));
  set("use_fuel", toStr(useFuel));
  set("unuse_fuel", toStr(!useFuel));
  return names;
}

namespace {
void eraseMacros(const std::vector<std::string>& names) {
  for (const auto& n : names) xmlLoader::macros::erase(n);
}

// Acts on the release of the back key. The listener is tied to the owner through its scene graph
// priority, which matters because the callbacks passed here use the owner by bare pointer.
void onBackKey(engine::Node* owner, std::function<void()> fn) {
  auto* keys = engine::EventListenerKeyboard::create();
  keys->onKeyReleased = [fn](engine::EventKeyboard::KeyCode code, engine::Event*) {
    if (code == engine::EventKeyboard::KeyCode::KEY_BACK) fn();
  };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, owner);
}
}  // namespace

// ---- first form ------------------------------------------------------------------------------

IntrusivePtr<LaunchLevelLayer> LaunchLevelLayer::create(int index) {
  auto layer = make_intrusive<LaunchLevelLayer>();
  if (!layer->init(index)) return {};
  return layer;
}

bool LaunchLevelLayer::init(int index) {
  if (!LayerExt::init()) return false;
  if (!engine::FileUtils::getInstance()->isFileExist(kLayout)) return false;
  index_ = index;
  // The macros are read during the load, so they must be set before it and can be erased right
  // after.
  auto names = setLaunchMacros(index);
  NodeExt::load(kLayout);
  eraseMacros(names);
  MapLayer::prepairNodeByConfiguration(this);

  // A tap outside the window's content closes it.
  auto* outside = engine::Menu::create();
  // An invisible square scaled far beyond the screen catches the tap. It is added at depth -9999,
  // behind the window's content, so that the window's own buttons are drawn over it.
  auto item = mlMenuItem::create("images/square.pvr.ccz", [this](engine::Ref*) { disappearance(); });
  if (outside && item) {
    const Size win = engine::Director::getInstance()->getWinSize();
    item->setScale(9999);
    item->setOpacity(0);
    item->setPosition(Point(win.width / 2, win.height / 2));
    // The menu sits at the origin so that the square, placed at half the window size, lies in the
    // middle of the screen.
    outside->setPosition(Point(0, 0));
    outside->addChild(item.ptr());
    addChild(outside, -9999);
  }

  const ParamCollection& params = getParamCollection();
  if (engine::Node* holder = getChildByPath(params.get("pathto_preview", "preview"))) {
    auto preview = ImageManager::sprite("images/maps/map" + toStr(index + 1) + ".jpg");
    // Without a previewSize the picture keeps its own size. Width and height are fitted
    // separately: a 400x400 picture in a 200x100 frame is scaled by 0.5 and 0.25. The tests for
    // zero also guard the division.
    const Size size = strToSize(params.get("previewSize", "0x0"));
    if (preview) {
      const Size content = preview->getContentSize();
      if (size.width > 0 && size.height > 0 && content.width > 0 && content.height > 0)
        preview->setScale(size.width / content.width, size.height / content.height);
      holder->addChild(preview.ptr());
    }
  }

  auto& ud = UserData::shared();
  const int best = ud.level_getScoresByIndex(index);
  const int credited = ud.get<int>("levelstars_" + toStr(index), 0);
  const std::string starImage = params.get("starimage", "");
  const std::string starEmpty = params.get("starimage_empty", "");
  const int maxStars = LevelParams::shared().getMaxStars(index, false);
  // Stars go on the window itself unless the layout names a holder, and their positions are
  // relative to whichever is used.
  engine::Node* starHolder = this;
  if (auto n = getChildByPath(params.get("pathto_stars", ""))) starHolder = n;
  // With a best result of 2 out of 3, stars 1 and 2 use the full picture and star 3 the empty one.
  // A star lacking a position or a picture is left out.
  for (int n = 1; n <= maxStars; ++n) {
    const std::string pos = params.get("star" + toStr(n), "");
    const std::string image = n <= best ? starImage : starEmpty;
    if (pos.empty() || image.empty()) continue;
    if (auto star = ImageManager::sprite(image)) {
      star->setPosition(strToPoint(pos));
      starHolder->addChild(star.ptr(), 1);
    }
  }
  const std::string hardPos = params.get("starhard", "");
  if (!hardPos.empty() && credited > 3 && !starImage.empty())
    if (auto star = ImageManager::sprite(starImage)) {
      star->setPosition(strToPoint(hardPos));
      starHolder->addChild(star.ptr(), 1);
    }

  // With 4 levels passed, indices 0 to 3 leave the hard mode open, and index 4, the level now
  // being attempted, runs the lock event.
  if (index >= ud.level_getCountPassed()) runEvent("hard_lock");
  onBackKey(this, [this] { disappearance(); });
  runEvent("onenter");
  return true;
}

// A layout with an onexit event takes charge of the closing; the base class closes the window when
// there is none.
void LaunchLevelLayer::disappearance() {
  if (runEvent("onexit")) return;
  LayerExt::disappearance();
}

// ---- second form -----------------------------------------------------------------------------

IntrusivePtr<LaunchLevelLayer2> LaunchLevelLayer2::create(int index, bool survival) {
  auto layer = make_intrusive<LaunchLevelLayer2>();
  if (!layer->init(index, survival)) return {};
  return layer;
}

bool LaunchLevelLayer2::init(int index, bool survival) {
  if (!LayerExt::init()) return false;
  const char* file = survival ? kLayoutSurvival : kLayout;
  if (!engine::FileUtils::getInstance()->isFileExist(file)) return false;
  index_ = index;
  // 1 is normal, 2 hard and 3 survival. In survival fetch matches neither of the others, so the
  // normal and hard parts are all hidden.
  mode_ = survival ? 3 : 1;
  auto names = setLaunchMacros(index);
  // Adds to the list returned by setLaunchMacros, so that a single eraseMacros call clears both
  // groups.
  auto set = [&names](const std::string& name, const std::string& value) {
    xmlLoader::macros::set(name, value);
    names.push_back(name);
  };
  auto& ud = UserData::shared();
  set("levelindex", toStr(index + 1));
  set("with_heroes", toStr(strTo<int>(Config::get("minLevelHero")) <= index));
  const int best = ud.level_getScoresByIndex(index);
  const int maxStars = LevelParams::shared().getMaxStars(index, false);
  // With a best result of 2 out of 3, star1_visible and star2_visible are on and star3_visible is
  // off.
  for (int s = 1; s <= maxStars; ++s) set("star" + toStr(s) + "_visible", toStr(s <= best));
  set("starhard_visible", toStr(ud.get<int>("levelstars_" + toStr(index), 0) > 2));
  NodeExt::load(file);
  eraseMacros(names);
  MapLayer::prepairNodeByConfiguration(this);
  // Has to follow the load, since it shows and hides nodes the layout has just created.
  fetch();
  onBackKey(this, [this] { disappearance(); });
  runEvent("appearance");
  return true;
}

void LaunchLevelLayer2::fetch() {
  // A layout may lack some of these nodes, as a missing path is skipped.
  auto show = [this](const char* path, bool on) {
    if (auto n = getChildByPath(path)) n->setVisible(on);
  };
  show("normal", mode_ == 1);
  show("caption/normal", mode_ == 1);
  show("hard", mode_ == 2);
  show("caption/hard", mode_ == 2);
}

void LaunchLevelLayer2::onEnter() {
  LayerExt::onEnter();
  fetch();
}

void LaunchLevelLayer2::onExit() {
  // The banner is hidden whichever way the window leaves the scene, because the call sits here and
  // not in the closing code.
  ServiceLocator::getAds()->hideBannerAd();
  LayerExt::onExit();
}

MenuCallback LaunchLevelLayer2::get_callback_by_description(const std::string& d) {
  if (d == "normal" || d == "hard")
    return [this, d](engine::Ref*) {
      // Choosing a mode just records it and shows the matching part; it does not start the level.
      mode_ = d == "normal" ? 1 : 2;
      fetch();
    };
  // The index is read when the button is pressed, through the window, whereas the total board
  // needs nothing from it.
  if (d == "leaderboards_level") return [this](engine::Ref*) { Leaderboard::shared().openLevel(index_); };
  if (d == "leaderboards_total") return [](engine::Ref*) { Leaderboard::shared().openGLobal(); };
  return LayerExt::get_callback_by_description(d);
}
