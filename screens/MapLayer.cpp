/*
 * Builds the campaign map from the player's progress, and starts levels and opens windows from it.
 * The layout supplies two lists of places, and one index runs through both: campaign levels first,
 * survival levels after them. activateLocations() rebuilds flags, road and fog from the saved
 * progress, so code that changes the progress calls it afterwards. A tap on a flag stores the
 * index in selected_ and opens a window whose buttons come back here by name, through
 * get_callback_by_description(). The map stays below a running level, and onEnter() then picks up
 * the saved result and decides which event or window follows.
 */
#include "screens/MapLayer.h"

#include <algorithm>
#include <cmath>

#include "app/Config.h"
#include "app/ValueConvert.h"
#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/FileUtils.h"
#include "engine/Sprite.h"
#include "framework/MouseHoverScroll.h"
#include "framework/AudioEngine.h"
#include "framework/Constants.h"
#include "framework/ImageManager.h"
#include "framework/Language.h"
#include "framework/SmartScene.h"
#include "framework/Text.h"
#include "framework/mlMenuItem.h"
#include "framework/xmlLoader.h"
#include "gamescene/AutoPlayer.h"
#include "progress/LevelParams.h"
#include "progress/ScoreCounter.h"
#include "progress/UserData.h"
#include "screens/DailyReward.h"
#include "screens/DialogLayer.h"
#include "screens/HeroRoom2.h"
#include "screens/ItemShop.h"
#include "screens/Laboratory.h"
#include "screens/Laboratory2.h"
#include "screens/SelectHero.h"
#include "screens/LaunchLevelLayer.h"
#include "screens/LayoutSheets.h"
#include "screens/LoadLevelScene.h"
#include "screens/MainGS.h"
#include "screens/ScoreLayer.h"
#include "screens/RateMeLayer.h"
#include "screens/RouleteLayer.h"
#include "screens/SettingsLayer.h"
#include "screens/SlotMachineLayer.h"
#include "screens/ShopLayer.h"
#include "screens/ShopLayer2.h"
#include "screens/SurvivalLayer.h"
#include "services/Leaderboard.h"
#include "services/ServiceLocator.h"
#include "units/mlTowersInfo.h"
#if __has_include("gamescene/TutorialManager.h")
#include "gamescene/TutorialManager.h"
#define KELVARO_HAVE_TUTORIALS 1
#endif

namespace {

const char* const kFlagTemplate = "ini/map/flag.xml";
const char* const kFlagCurrent = "ini/map/flag2.xml";
const char* const kFlagLocked = "ini/map/flag_locked.xml";
const char* const kFlagSurvival = "ini/map/flag_survival.xml";
const char* const kUnlockWindow = "ini/map/unlock.xml";
const char* const kLevelLockedWindow = "ini/map/level_locked.xml";
const char* const kSquare = "images/square.pvr.ccz";

// Set on entering and cleared in the destructor, not in onExit(), so it still points to the map
// while a level runs above it.
MapLayer* g_runningMap = nullptr;

Point bezier(const Point& a, const Point& c1, const Point& c2, const Point& b, float t) {
  const float u = 1 - t;
  const float w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
  return Point(a.x * w0 + c1.x * w1 + c2.x * w2 + b.x * w3, a.y * w0 + c1.y * w1 + c2.y * w2 + b.y * w3);
}

// This is the change in x per unit of y, not the usual y per x. A level segment gives 0 instead of
// a division by zero.
float slope(const Point& from, const Point& to) {
  const float dy = to.y - from.y;
  return dy == 0 ? 0.f : (to.x - from.x) / dy;
}

float length(const Point& a, const Point& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// A full-screen transparent button behind a window's content: a tap outside the content (or
// the back key) runs the window's "onexit".
void addOutsideTapButton(LayerExt* window) {
  auto* menu = engine::Menu::create();
  auto item = mlMenuItem::create(kSquare, [window](engine::Ref*) { window->runEvent("onexit"); });
  if (!menu || !item) return;
  // The small square is scaled far beyond the screen and made transparent, and the order -9999
  // puts it behind the window's content, so taps that hit no control fall through to it.
  item->setScale(9999);
  item->setOpacity(0);
  Size win = engine::Director::getInstance()->getWinSize();
  item->setPosition(Point(win.width / 2, win.height / 2));
  menu->setPosition(Point(0, 0));
  menu->addChild(item.ptr());
  window->addChild(menu, -9999);
  auto* keys = engine::EventListenerKeyboard::create();
  keys->onKeyReleased = [window](engine::EventKeyboard::KeyCode code, engine::Event*) {
    if (code == engine::EventKeyboard::KeyCode::KEY_BACK) window->runEvent("onexit");
  };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, window);
}

// Loads a window layout as a LayerExt with the map answering the buttons it does not know.
IntrusivePtr<LayerExt> loadWindow(MapLayer* map, const std::string& file) {
  if (!engine::FileUtils::getInstance()->isFileExist(file)) return {};
  auto window = LayerExt::create();
  if (!window) return {};
  // The map has to be booked while the layout is read, because that is when button names are
  // turned into callbacks. The booking is taken back straight after, so later layouts do not get
  // this map by accident.
  if (map) xmlLoader::bookDirectory(map);
  window->NodeExt::load(file);
  if (map) xmlLoader::unbookDirectory(map);
  return window;
}

}  // namespace

// Returns true when a tutorial has taken the event. Callers use this to skip their own reaction,
// for example to hold back the shop when a tutorial handles the lack of fuel. Without the tutorial
// manager the answer is false and the default reactions run.
bool dispatchTutorialEvent(const std::string& name) {
#ifdef KELVARO_HAVE_TUTORIALS
  return TutorialManager::shared().dispatch(name);
#else
  (void)name;
  return false;
#endif
}

// ---- scrolling -------------------------------------------------------------------------

Point ScrollTouchInfo::fitPosition(const Point& p) const {
  if (!node) return p;
  const Size win = engine::Director::getInstance()->getWinSize();
  const Size content = node->getContentSize();
  const float sw = content.width * node->getScaleX(), sh = content.height * node->getScaleY();
  Point r = p;
  // Keeps the map covering the window. With a window 1024 wide and a map 2048 wide after scaling,
  // x stays between -1024 and 0: a wish for 30 becomes 0, one for -1500 becomes -1024.
  r.x = std::max(std::min(r.x, 0.f), win.width - sw);
  r.y = std::max(std::min(r.y, 0.f), win.height - sh);
  return r;
}

// ---- construction ----------------------------------------------------------------------

IntrusivePtr<engine::Scene> MapLayer::scene() {
  auto layer = create();
  if (!layer) return {};
  auto bar = ScoreLayer::create();
  if (!bar) return {};
  auto scene = SmartScene::create(layer.ptr());
  if (!scene) return {};
  scene->setName("MapScene");
  // The score bar belongs to the scene, not to the map layer, and lies above it at order 999.
  scene->addChild(bar.ptr(), 999, "scorelayer");
  return scene;
}

IntrusivePtr<MapLayer> MapLayer::create() {
  auto layer = make_intrusive<MapLayer>();
  if (!layer->init()) return {};
  return layer;
}

MapLayer* MapLayer::running() { return g_runningMap; }

MapLayer::~MapLayer() {
  if (g_runningMap == this) g_runningMap = nullptr;
}

bool MapLayer::init() {
  if (!LayerExt::init()) return false;
  initBlockLayer("images/loading.pvr.ccz");
  // Macros and properties must be in place before the layout is loaded, since they are looked up
  // while it is read. onAfterLevel() refreshes this macro for windows opened later.
  xmlLoader::macros::set("adsvideo_availabled", toStr(ServiceLocator::getAds()->hasRewardedVideo()));
  bookScreenProperties();
  NodeExt::load(kLayoutFolder, kLayoutFile);
  prepairNodeByConfiguration(this);

  map_ = getChildByName("map");
  // Without a "map" node there is nothing to scroll or to hang flags on, so creation fails. Later
  // methods rely on this and use map_ and menuLocations_ without a check.
  if (!map_) return false;
  scrollInfo_.node = map_;
  menuLocations_ = ScrollMenu::create();
  if (!menuLocations_) return false;
  menuLocations_->setName("locations");
  menuLocations_->setPosition(Point(0, 0));
  map_->addChild(menuLocations_.ptr(), 1);

  const float mapHeight = map_->getContentSize().height;
  // The map is scaled to fill the window's height exactly, which leaves the horizontal direction
  // for scrolling.
  if (mapHeight > 0) map_->setScale(engine::Director::getInstance()->getWinSize().height / mapHeight);

  // The hero room's button, or the older selection window's: the layout picks one by "useHeroRoom".
  for (const char* path : {"menu/heroes", "menu/selecthero"})
    if (auto heroes = getChildByPath(path)) heroes->setVisible(heroes->isVisible() && strTo<bool>(Config::get("useHero")));
  addTouchListener();
  addKeyListener();

  // Must come before activateLocations(), which draws the fog according to this flag.
  fogEnabled_ = engine::FileUtils::getInstance()->isFileExist(kFogFile);
  activateLocations();
  ServiceLocator::getAnalytics()->trackScreen("MapLayer");
  return true;
}

bool MapLayer::setProperty(int id, const std::string& value) {
  // The loader hands over a booked property by id; passing it on by name keeps the rule for it in
  // one place.
  if (id == kPropertyUseDialog) return setProperty(std::string("usedialog"), value);
  return LayerExt::setProperty(id, value);
}

bool MapLayer::setProperty(const std::string& name, const std::string& value) {
  if (name == "usedialog") {
    useDialogProperty_ = strTo<bool>(value);
    // Dialogs need the consent of both the layout and the configuration. The layout's own wish is
    // kept separately in useDialogProperty_.
    useDialog_ = useDialogProperty_ && strTo<bool>(Config::get("useDialogs"));
    return true;
  }
  return LayerExt::setProperty(name, value);
}

bool MapLayer::loadXmlEntity(const std::string& name, const pugi::xml_node& element) {
  if (name == "locations") {
    loadLocations(element, locations_);
    return true;
  }
  if (name == "resources") {
    loadLayoutSheets(element);
    return true;
  }
  if (name == "locations_survival") {
    loadLocations(element, survivalLocations_);
    return true;
  }
  return LayerExt::loadXmlEntity(name, element);
}

void MapLayer::loadLocations(const pugi::xml_node& element, std::vector<Location>& into) {
  // Reading a list replaces the earlier one, so pointers got from location() do not outlast a
  // reload.
  into.clear();
  for (auto e : element.children()) {
    // Comments and text between the elements are also children in pugixml and must not become
    // places.
    if (e.type() != pugi::node_element) continue;
    Location l;
    auto text = [&e](const char* attr) { return xmlLoader::macros::parse(e.attribute(attr).as_string()); };
    l.pos = strToPoint(text("pos"));
    l.poslock = strToPoint(text("poslock"));
    l.controlA = strToPoint(text("controlA"));
    l.controlB = strToPoint(text("controlB"));
    l.survival = strToBool(text("survival"));
    l.stars = e.attribute("stars") ? strTo<int>(text("stars")) : 0;
    // The default of -1 means no condition: a survival level with it is not locked, since the
    // number of passed levels is not below zero.
    l.afterlevel = e.attribute("afterlevel") ? strTo<int>(text("afterlevel")) : -1;
    l.unlockframe = text("unlockframe");
    l.unlocktext = text("unlocktext");
    into.push_back(l);
  }
}

const MapLayer::Location* MapLayer::location(int index) const {
  if (index < 0) return nullptr;
  const int count = locationsCount();
  // With 20 campaign levels, index 19 is the last of them and index 22 is the third survival
  // place, j = 2. An index past both lists gives null.
  if (index < count) return &locations_[static_cast<size_t>(index)];
  const size_t j = static_cast<size_t>(index - count);
  return j < survivalLocations_.size() ? &survivalLocations_[j] : nullptr;
}

void MapLayer::prepairNodeByConfiguration(NodeExt* node) {
  // The shop/laboratory and hero-room sheets, once those screens ship them.
  for (const char* sheet : {"images/shop_lab2.plist", "images/heroroom2.plist"})
    if (engine::FileUtils::getInstance()->isFileExist(sheet))
      ImageManager::shared().load_plist(sheet, std::string(sheet) == "images/heroroom2.plist" ? "heroroom2" : "");
  if (!node) return;
  // A layout that names no leaderboard node falls back to the path "unknowpath", and nothing is
  // switched if no node has that path.
  const std::string path = node->getParamCollection().get("pathto_leaderboards", "unknowpath");
  if (auto target = node->getChildByPath(path)) target->setVisible(strTo<bool>(Config::get("useLeaderboards")));
}

// ---- building the campaign -------------------------------------------------------------

void MapLayer::activateLocations() {
  // The road dots are children of the map, not of the flag menu, so clearing the menu would leave
  // them behind and each rebuild would add another set.
  for (auto& dot : curveMarkers_) dot->removeFromParent();
  curveMarkers_.clear();
  menuLocations_->removeAllItems();
  auto& ud = UserData::shared();
  const int passed = ud.level_getCountPassed();

  // The key holds the number of passed levels, so the road to a newly opened level is animated
  // once, on the first rebuild after that number changes.
  const std::string shownKey = "map_level_" + toStr(passed) + "_pathshowed";
  const int shown = ud.get<int>(shownKey, 0);
  // A new road takes about four seconds to draw, so the flag waits 4.0 for it. With no level
  // passed there is no road, and the short delay applies.
  xmlLoader::macros::set("flag_delay_appearance", (shown != 0 || passed == 0) ? "0.5" : "4.0");
  // The level after the last passed one is included: with 3 passed, flags 0 to 3 are built and 3
  // is the current one. When the whole campaign is passed, the second condition stops the loop.
  for (int i = 0; i <= passed && i < locationsCount(); ++i) {
    xmlLoader::macros::set("fuel_for_level", toStr(LevelParams::shared().getFuel(i, false)));
    if (auto flag = createFlag(i)) menuLocations_->addItem(flag.ptr());
    buildCurve(i, shown == 0 && i == passed);
    if (locations_[static_cast<size_t>(i)].stars > 0) dispatchTutorialEvent("unlocked_location");
  }
  xmlLoader::macros::erase("flag_delay_appearance");
  xmlLoader::macros::erase("fuel_for_level");
  // Written after the loop, which still needed the old value to decide on the animation.
  ud.write<int>(shownKey, 1);

  activateSurvivalLocations();
  updateFogOfWar();
  rebuilding_ = false;
}

void MapLayer::activateSurvivalLocations() {
  for (int j = 0; j < static_cast<int>(survivalLocations_.size()); ++j) {
    // Survival places continue the campaign's numbering, so the same index serves fuel, scores and
    // saved keys without clashes.
    const int index = locationsCount() + j;
    // A survival start costs the normal fuel of its level.
    xmlLoader::macros::set("fuel_for_level", toStr(LevelParams::shared().getFuel(index, false)));
    if (auto flag = createFlag(index)) menuLocations_->addItem(flag.ptr());
  }
  xmlLoader::macros::erase("fuel_for_level");
}

bool MapLayer::isSurvivalLocked(int index) const {
  const Location* loc = location(index);
  // The place opens when the count of passed levels reaches "afterlevel": with 5 it is locked at 4
  // and open at 5. Campaign levels are not judged here.
  return loc && index >= locationsCount() && loc->afterlevel > UserData::shared().level_getCountPassed();
}

std::string MapLayer::survivalRecordText(int index) {
  return Language::shared().string("map_survival_record") + " " + groupDigits(Leaderboard::shared().getScoreLevel(index));
}

void MapLayer::setSurvivalMacros(int index) {
  const int record = Leaderboard::shared().getScoreLevel(index);
  const bool locked = isSurvivalLocked(index);
  xmlLoader::macros::set("survival_locked", toStr(locked));
  xmlLoader::macros::set("survival_open", toStr(!locked));
  xmlLoader::macros::set("survival_record", survivalRecordText(index));
  // The record is hidden while it is zero or the place is locked, though its text macro is set in
  // both cases.
  xmlLoader::macros::set("survival_record_visible", toStr(record > 0 && !locked));
}

// The macros are global to the loader, so they are erased after each use; otherwise the next
// layout could pick up values of another level.
void MapLayer::eraseSurvivalMacros() {
  for (const char* name : {"survival_locked", "survival_open", "survival_record", "survival_record_visible"})
    xmlLoader::macros::erase(name);
}

IntrusivePtr<mlMenuItem> MapLayer::createFlag(int index) {
  const Location* loc = location(index);
  if (!loc) return {};
  auto& ud = UserData::shared();
  const int passed = ud.level_getCountPassed();
  const bool survival = index >= locationsCount();
  const int best = ud.level_getScoresByIndex(index);
  const int credited = ud.get<int>("levelstars_" + toStr(index), 0);
  // A place is locked by stars when three things hold: it has a price, it has not been paid for,
  // and the configuration uses stars for unlocking. cb_unlock() writes the key that is read here.
  const bool starLocked = loc->stars >= 1 && !ud.get<bool>("level_unlocked" + toStr(index), false) &&
                          strTo<bool>(Config::get("useStarsForUnlock"));
  // Up to three credited stars give "flag_0" to "flag_3"; four or more give "flag_hard".
  xmlLoader::macros::set("flag_image", credited < 4 ? "flag_" + toStr(credited) : std::string("flag_hard"));

  std::string file;
  Point position = loc->pos;
  if (survival)
    file = kFlagSurvival;
  else if (index < passed)
    file = kFlagTemplate;
  else if (!starLocked)
    file = kFlagCurrent;
  else {
    // A locked flag has a picture of its own and also a place of its own, "poslock".
    file = kFlagLocked;
    position = loc->poslock;
  }
  xmlLoader::macros::set("flag_position", toStr(position));
  // A survival flag shows whether it is still closed and the best score reached on it.
  if (survival) setSurvivalMacros(index);
  xmlLoader::bookDirectory(this);
  auto flag = xmlLoader::load_node<mlMenuItem>(file);
  xmlLoader::unbookDirectory(this);
  xmlLoader::macros::erase("flag_image");
  xmlLoader::macros::erase("flag_position");
  if (survival) eraseSurvivalMacros();
  if (!flag) return {};

  // The callback is set in code because it has to carry the index, which the shared flag layouts
  // do not know.
  flag->setName("flag" + toStr(index));
  if (starLocked)
    flag->setCallback([this, index](engine::Ref* sender) { cb_gamelock(sender, index); });
  else
    flag->setCallback([this, index](engine::Ref* sender) { cb_showChoose(sender, index); });

  // The key holds the index and the best score, so a better result plays its "_show" event once
  // more. After that the still form is used, as in "star2" instead of "star2_show".
  const std::string key = "map_level_appearance" + toStr(index) + "_" + toStr(best);
  if (ud.get<int>(key, 0) == 0) {
    // The current level is not marked as seen, so its appearance plays on each rebuild until the
    // level is passed.
    if (index != passed) ud.write<int>(key, 1);
    flag->runEvent("star" + toStr(best) + "_show");
  } else {
    flag->runEvent("star" + toStr(best));
  }
  flag->setPosition(position);
  return flag;
}

// Turns the curve between two flags into evenly spaced dots in two passes: first the curve becomes
// a line of short straight pieces, then that line is walked in steps of kRoadStep. Equal steps of
// t would not do, since they crowd the dots where the curve bends slowly in t.
std::vector<Point> MapLayer::roadPoints(const Point& a, const Point& controlA, const Point& controlB,
                                        const Point& b) {
  struct Sample {
    float t;
    Point p;
  };
  std::vector<Sample> samples;
  // Starting from quarters catches S-shaped roads. From (0,0) to (0,100) with controls (50,33) and
  // (-50,67) the midpoint is (0,50), so a test of the whole span would take the curve for a
  // straight line.
  for (float t : {0.f, 0.25f, 0.5f, 0.75f, 1.f}) samples.push_back({t, bezier(a, controlA, controlB, b, t)});

  // Refine each span until it is short or nearly straight.
  std::vector<Point> polyline{samples.front().p};
  for (size_t i = 0; i + 1 < samples.size(); ++i) {
    Sample from = samples[i];
    std::vector<Sample> pending{samples[i + 1]};  // stack: the current end is at the back
    while (!pending.empty()) {
      Sample to = pending.back();
      const float tm = (from.t + to.t) / 2;
      const Point m = bezier(a, controlA, controlB, b, tm);
      // Depth is bounded: the span halves each time and stops below 5 units.
      if (length(from.p, m) < 5 || std::fabs(slope(from.p, m) - slope(m, to.p)) <= 0.2f) {
        // An accepted end becomes the next start, so points come out in the order of t. A rejected
        // span puts its midpoint on the stack and is tried again with the nearer end.
        polyline.push_back(to.p);
        from = to;
        pending.pop_back();
      } else {
        pending.push_back({tm, m});
      }
    }
  }

  std::vector<Point> dots;
  Point c = polyline.front();
  float carried = 0;
  for (size_t i = 1; i < polyline.size(); ++i) {
    const Point v = polyline[i];
    // The distance since the last dot is carried across corners. With a step of 10 and pieces of
    // 14 and 8, the first dot lies 10 into the first piece, 4 are carried over, and the next dot
    // lies 6 into the second. The start gets no dot, and a rest shorter than a step at the end is
    // dropped.
    while (length(c, v) > kRoadStep - carried) {
      // The loop condition makes d greater than the remaining step, which is not negative, so the
      // division below does not meet a zero length.
      const float d = length(c, v);
      const float step = kRoadStep - carried;
      c = Point(c.x + (v.x - c.x) * step / d, c.y + (v.y - c.y) * step / d);
      dots.push_back(c);
      carried = 0;
    }
    carried += length(v, c);
    c = v;
  }
  return dots;
}

void MapLayer::buildCurve(int index, bool animate) {
  const int passed = UserData::shared().level_getCountPassed();
  // The road leads from the previous flag to this one, so level 0 has none.
  if (index <= 0 || index > passed || index >= locationsCount()) return;
  const Location& from = locations_[static_cast<size_t>(index - 1)];
  const Location& to = locations_[static_cast<size_t>(index)];
  const std::vector<Point> dots = roadPoints(from.pos, from.controlA, from.controlB, to.pos);
  const size_t n = dots.size();
  for (size_t k = 0; k < n; ++k) {
    auto dot = ImageManager::sprite(kRoadDot);
    if (!dot) continue;
    dot->setPosition(dots[k]);
    map_->addChild(dot.ptr());
    curveMarkers_.push_back(IntrusivePtr<engine::Node>(dot.ptr()));
    if (animate) {
      dot->setScale(0);
      // The dots appear one after another within two seconds, after a pause of two: with four dots
      // at 2.0, 2.5, 3.0 and 3.5 seconds. The last one is out before the flag's delay of 4.0 ends.
      const float delay = 2.0f + static_cast<float>(k) * 2.0f / static_cast<float>(n);
      dot->runAction(engine::Sequence::createWithTwoActions(
          engine::DelayTime::create(delay), engine::EaseBackOut::create(engine::ScaleTo::create(0.2f, 1.0f))));
    }
  }
}

void MapLayer::updateFogOfWar() {
  if (!fogEnabled_) return;
  const int passed = UserData::shared().level_getCountPassed();
  // The reachable flags are the passed levels and the current one, but no more than the campaign
  // has.
  const int n = std::min(passed + 1, locationsCount());
  float fromX = 0;
  // The fog begins at the rightmost reachable flag, not at the newest one, since the road may turn
  // back to the left.
  for (int i = 0; i < n; ++i) fromX = i == 0 ? locations_[0].pos.x : std::max(fromX, locations_[static_cast<size_t>(i)].pos.x);
  // Removed first, because this runs on each rebuild and fogs would pile up.
  if (auto old = map_->getChildByName("fogOfWar")) old->removeFromParent();
  xmlLoader::macros::set("from_x", toStr(fromX));
  xmlLoader::macros::set("to_x", toStr(map_->getContentSize().width));
  auto fog = xmlLoader::load_node(kFogFile);
  xmlLoader::macros::erase("from_x");
  xmlLoader::macros::erase("to_x");
  if (!fog) return;
  fog->setName("fogOfWar");
  map_->addChild(fog.ptr());
}

// ---- launching ---------------------------------------------------------------------------

engine::Node* MapLayer::chooseWindow() const {
  engine::Scene* scene = getScene();
  // The lookup goes by the name given in cb_showChoose() and cb_gamelock(), so the launch window
  // and the unlock window both answer to it.
  return scene ? scene->getChildByName("choose") : nullptr;
}

void MapLayer::pushWindow(engine::Layer* layer) {
  if (!layer) return;
  if (SmartScene* scene = getSmartScene()) scene->pushLayer(layer, true);
}

void MapLayer::cb_showChoose(engine::Ref* sender, int index) {
  // Stored before any window opens: the start, unlock and level leaderboard buttons carry no index
  // and read it from here when pressed.
  selected_ = index;
  const Location* loc = location(index);
  if (!loc) return;
  if (isSurvivalLocked(index)) {
    auto window = buildWindowLevelLocked(index, loc->afterlevel);
    pushWindow(window.ptr());
    return;
  }
  auto window = buildChooseWindow(index);
  if (!window) {
    // When the configuration names no launch window, or it cannot be built, a tap on the flag
    // starts the level in normal mode.
    cb_game(sender, 1);
    return;
  }
  window->setName("choose");
  pushWindow(window.ptr());
  dispatchTutorialEvent("map_onchoose");
}

IntrusivePtr<engine::Layer> MapLayer::buildWindowLevelLocked(int index, int afterlevel) {
  // Players count levels from 1, so index 7 is shown as 8.
  xmlLoader::macros::set("levelindex", toStr(index + 1));
  xmlLoader::macros::set("unlock_after_level", toStr(afterlevel));
  // Uses the running map instead of this one. When there is none, loadWindow() reads the layout
  // without a map to answer its buttons.
  auto window = loadWindow(running(), kLevelLockedWindow);
  xmlLoader::macros::erase("levelindex");
  xmlLoader::macros::erase("unlock_after_level");
  if (window) window->setDisapparanceOnBackButton();
  return IntrusivePtr<engine::Layer>(window.ptr());
}

IntrusivePtr<engine::Layer> MapLayer::buildChooseWindow(int index) {
  const bool survival = index >= locationsCount();
  if (survival) setSurvivalMacros(index);
  xmlLoader::bookDirectory(this);
  IntrusivePtr<engine::Layer> window;
  // Version 1 and version 2 pick the two launch windows; with another value the result stays empty
  // and cb_showChoose() starts the level directly.
  const int version = strTo<int>(Config::get("launchversion"));
  if (version == 1) {
    if (auto w = LaunchLevelLayer::create(index)) window = IntrusivePtr<engine::Layer>(w.ptr());
  } else if (version == 2) {
    if (auto w = LaunchLevelLayer2::create(index, survival))
      window = IntrusivePtr<engine::Layer>(w.ptr());
  }
  xmlLoader::unbookDirectory(this);
  if (survival) eraseSurvivalMacros();
  return window;
}

void MapLayer::cb_gamelock(engine::Ref*, int index) {
  selected_ = index;
  auto window = buildUnlockWindow(index);
  if (!window) return;
  window->setName("choose");
  pushWindow(window.ptr());
}

IntrusivePtr<engine::Layer> MapLayer::buildUnlockWindow(int index) {
  const Location* loc = location(index);
  if (!loc) return {};
  xmlLoader::macros::set("unlock_image", loc->unlockframe);
  xmlLoader::macros::set("unlock_text", loc->unlocktext);
  auto window = loadWindow(this, kUnlockWindow);
  xmlLoader::macros::erase("unlock_image");
  xmlLoader::macros::erase("unlock_text");
  if (!window) return {};
  addOutsideTapButton(window.ptr());

  const int have = ScoreCounter::shared().getMoney(currency::kStars);
  const int need = loc->stars;
  if (auto* bar = dynamic_cast<engine::Sprite*>(window->getChildByPath("progress_frame"))) {
    Rect r = bar->getTextureRect();
    // With 15 of 20 stars the bar keeps 0.75 of its width. Surplus stars are capped at the full
    // width, and a price of zero counts as paid, which also avoids dividing by it.
    const float part = need > 0 ? std::min(1.f, static_cast<float>(have) / static_cast<float>(need)) : 1.f;
    // Narrowing the texture rectangle cuts the picture off at the right instead of squeezing it,
    // as scaling would.
    r.size.width *= part;
    bar->setTextureRect(r);
  }
  auto setText = [&window](const std::string& path, const std::string& text) {
    if (auto* label = dynamic_cast<Text*>(window->getChildByPath(path))) label->setString(text);
  };
  setText("progress_text", toStr(have) + "/" + toStr(need));
  setText("menu/unlock/normal/text", toStr(need));
  setText("menu/unlock_gray/normal/text", toStr(need));
  if (have < need) {
    // The two buttons share a place in the window: the grey one replaces the real one while stars
    // are short.
    if (auto n = window->getChildByPath("menu/unlock")) n->setVisible(false);
    if (auto n = window->getChildByPath("menu/unlock_gray")) n->setVisible(true);
  }
  window->runEvent("onenter");
  return IntrusivePtr<engine::Layer>(window.ptr());
}

void MapLayer::cb_unlock(engine::Ref*) {
  const Location* loc = location(selected_);
  if (!loc) return;
  // The button is hidden when the stars are short; a stray press must not unlock on credit.
  if (ScoreCounter::shared().getMoney(currency::kStars) < loc->stars) return;
  auto& ud = UserData::shared();
  // The key must be written before activateLocations(), which reads it in createFlag() to swap the
  // locked flag for the playable one.
  ud.write<bool>("level_unlocked" + toStr(selected_), true);
  ScoreCounter::shared().subMoney(currency::kStars, loc->stars, true, "map:unlock");
  ud.save();
  activateLocations();
  if (auto* choose = dynamic_cast<NodeExt*>(chooseWindow())) choose->runEvent("onexit");
}

void MapLayer::cb_game(engine::Ref* sender, int mode) {
  (void)sender;
  engine::Node* choose = chooseWindow();
  // Blocks a second tap on a flag while the level starts. It is enabled again below when fuel is
  // short, and otherwise in onAfterLevel() when the player is back.
  menuLocations_->setEnabled(false);
  // Hard mode has a price of its own, while survival pays the normal one. The fuel is compared
  // here but not taken.
  const int cost = LevelParams::shared().getFuel(selected_, mode == 2);
  if (ScoreCounter::shared().getMoney(currency::kFuel) < cost) {
    menuLocations_->setEnabled(true);
    // Three answers to a lack of fuel, in this order: the dialog, a tutorial, the shop's fuel
    // page. When a tutorial takes over, the launch window is closed so that it does not cover the
    // map.
    if (useDialog_) {
      DialogLayer::showForShop("ini/dialogs/nofuel.xml", 1, 2);
      return;
    }
    if (!dispatchTutorialEvent("map_haventfuel")) {
      cb_shop(sender, 1, 2);
    } else if (choose) {
      auto* ext = dynamic_cast<NodeExt*>(choose);
      // A window without an "onexit" event would stay open, so it is then removed directly.
      if (!ext || !ext->runEvent("onexit")) choose->removeFromParent();
    }
    return;
  }
  dispatchTutorialEvent("map_rungame");
  rebuilding_ = true;
  runLevel(selected_, mode);
  if (choose) choose->removeFromParent();
  // Tells handleLastGameResult() that a level was started from this map, so the laboratory may
  // offer itself afterwards.
  launched_ = true;
}

void MapLayer::runLevel(int index, int mode) {
  if (location(index)) {
    const std::string modeText = mode == 3 ? "Survival" : mode == 2 ? "Hard" : "";
    ServiceLocator::getAnalytics()->trackEvent("Level", "Level: " + toStr(index), "Mode: " + modeText, 0);
    // The map is not closed: the loading scene goes on top, and popping it brings the same map
    // object back through onEnter().
    if (auto scene = LoadLevelScene::create(index, mode)) engine::Director::getInstance()->pushScene(scene.ptr());
  }
  UserData::shared().save();
}

// ---- navigation ----------------------------------------------------------------------------

MenuCallback MapLayer::get_callback_by_description(const std::string& d) {
  if (d == "back") return [this](engine::Ref* s) { cb_back(s); };
  if (d == "pushgame_normalmode") return [this](engine::Ref* s) { cb_game(s, 1); };
  if (d == "pushgame_hardmode") return [this](engine::Ref* s) { cb_game(s, 2); };
  if (d == "pushgame_survivalmode") return [this](engine::Ref* s) { cb_game(s, 3); };
  if (d == "unlock") return [this](engine::Ref* s) { cb_unlock(s); };
  if (d == "laboratory") return [this](engine::Ref* s) { cb_lab(s); };
  if (d == "laboratory2") return [this](engine::Ref* s) { cb_lab2(s); };
  if (d == "itemshop") return [this](engine::Ref* s) { cb_itemshop(s); };
  if (d == "survival")
    return [this](engine::Ref*) {
      auto list = SurvivalLayer::create();
      pushWindow(list.ptr());
    };
  if (d == "heroes" || d == "heroes2")
    return [this, d](engine::Ref*) {
      IntrusivePtr<engine::Layer> room;
      if (d == "heroes") room = IntrusivePtr<engine::Layer>(SelectHero::create().ptr());
      else room = IntrusivePtr<engine::Layer>(HeroRoom2::create().ptr());
      if (!room) return;
      pushWindow(room.ptr());
      dispatchTutorialEvent("map_openheroes");
    };
  if (d == "shop")
    return [this](engine::Ref* s) {
      cb_shop(s, 1, 1);
      dispatchTutorialEvent("map_openshop");
    };
  if (d.compare(0, 5, "shop:") == 0) return ShopLayer2::dispatch_query(d);
  if (d.compare(0, 6, "video:") == 0) {
    // The part after the prefix is the name: "video:gold" gives "gold".
    const std::string name = d.substr(6);
    return [this, name](engine::Ref*) { ShopLayer2::video(name, this); };
  }
  if (d == "leaderboard") return [](engine::Ref*) { Leaderboard::shared().openGLobal(); };
  // Reads selected_ at the press, not when the button is made, so it follows the flag tapped last.
  if (d == "leaderboard_level") return [this](engine::Ref*) { Leaderboard::shared().openLevel(selected_); };
  if (d == "invite") return [this](engine::Ref*) { openInviteWindow(); };
  if (d == "roulete")
    return [this](engine::Ref*) {
      auto wheel = RouleteLayer::create();
      pushWindow(wheel.ptr());
    };
  if (d == "slotmachine")
    return [this](engine::Ref*) {
      auto slots = SlotMachineLayer::create();
      pushWindow(slots.ptr());
    };
  if (d == "daily_reward")
    return [this](engine::Ref*) {
      auto wheel = DailyRewardRoulette::create();
      pushWindow(wheel.ptr());
    };
  if (d == "settings")
    return [this](engine::Ref*) {
      auto settings = SettingsLayer::create();
      pushWindow(settings.ptr());
    };
  return LayerExt::get_callback_by_description(d);
}

void MapLayer::cb_shop(engine::Ref*, int tab, int page) {
  if (auto shop = createShop(tab, page)) pushWindow(shop.ptr());
}

IntrusivePtr<engine::Layer> MapLayer::createShop(int tab, int page) {
  // The older shop is a single window and takes no notice of the tab and page.
  if (strTo<int>(Config::get("shopversion")) < 2) {
    auto shop = ShopLayer::create(strTo<bool>(Config::get("useFreeFuel")), true, false, false);
    return IntrusivePtr<engine::Layer>(shop.ptr());
  }
  auto shop = ShopLayer2::create(tab, page);
  return IntrusivePtr<engine::Layer>(shop.ptr());
}

void MapLayer::cb_lab(engine::Ref* sender) {
  // Layouts may keep the name "laboratory" for either version; the configuration decides here
  // which one opens.
  if (strTo<int>(Config::get("labversion")) >= 2) {
    cb_lab2(sender);
    return;
  }
  auto lab = Laboratory::create();
  if (!lab) return;
  pushWindow(lab.ptr());
  dispatchTutorialEvent("map_openlab");
}

void MapLayer::cb_lab2(engine::Ref*) {
  auto lab = Laboratory2::create();
  if (!lab) return;
  pushWindow(lab.ptr());
  dispatchTutorialEvent("map_openlab");
}

void MapLayer::cb_itemshop(engine::Ref*) {
  auto shop = ItemShop::create();
  if (!shop) return;
  pushWindow(shop.ptr());
  dispatchTutorialEvent("map_openitemshop");
}

bool MapLayer::openShopFromLaboratory() {
  // False tells the laboratory that a tutorial has taken the event and the shop was not opened.
  if (dispatchTutorialEvent("lab_haventgold")) return false;
  cb_shop(this, 1, 1);
  return true;
}

void MapLayer::cb_back(engine::Ref*) { engine::Director::getInstance()->popScene(); }

void MapLayer::disappearance() { cb_back(nullptr); }

// The layout names the label that shows the score; without that parameter, or if the path leads to
// no text, nothing happens.
void MapLayer::displayLeaderboardScore() {
  const std::string path = getParamCollection().get("pathto_leaderboardsscore", "");
  if (path.empty()) return;
  auto* text = dynamic_cast<Text*>(getChildByPath(path));
  if (!text) return;
  text->setString(Language::shared().string("leaderboard_score") + " " + groupDigits(Leaderboard::shared().getScoreGlobal()));
}

std::string MapLayer::groupDigits(int value) {
  // Widened before the sign is changed, because the lowest int has no positive counterpart in int.
  const std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A space goes in where the number of digits left is a multiple of three: 1234567 becomes "1
    // 234 567", and 123 stays as it is because the first digit is skipped.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
    out += digits[i];
  }
  return value < 0 ? "-" + out : out;
}

// ---- scene life --------------------------------------------------------------------------

void MapLayer::onEnter() {
  LayerExt::onEnter();
  g_runningMap = this;
  scheduleUpdate();
  enableEdgeScroll(true);
  AudioEngine::shared().playMusic(kMusicMap, true);
  // Runs on every entry, also the first one, when no result is waiting and "lastgameresult" reads
  // 0.
  onAfterLevel();
}

void MapLayer::onExit() {
  unscheduleUpdate();
  enableEdgeScroll(false);
  // A drag can be cut short when the scene is left, and its end may not be reported. Without this
  // reset update() would go on waiting for the finger.
  touching_ = false;
  LayerExt::onExit();
}

// Desktop: a mouse pointer near a window edge scrolls the map within the same bounds as a drag.
void MapLayer::enableEdgeScroll(bool on) {
  auto& hover = MouseHoverScroll::shared();
  if (!on) {
    hover.setEnabled(false);
    // The hover scroller is shared, so its node is released just when it is still this map and not
    // one set by another screen.
    if (hover.getNode() == map_.ptr()) hover.setNode(nullptr, Rect());
    return;
  }
  if (!map_) return;
  const Size win = engine::Director::getInstance()->getWinSize();
  const Size content = map_->getContentSize();
  const float minX = std::min(0.f, win.width - content.width * map_->getScaleX());
  const float minY = std::min(0.f, win.height - content.height * map_->getScaleY());
  // The rectangle holds the allowed positions of the map, not a part of the screen. A window of
  // 1024 and a scaled map of 2048 give x = -1024 and a width of 1024, so positions from -1024 to
  // 0. The minimum with 0 keeps the size from going negative for a small map.
  hover.setNode(map_.ptr(), Rect(minX, minY, -minX, -minY));
  hover.setBorder(40);
  hover.setVelocity(500);
  hover.setEnabled(true);
}

void MapLayer::onAfterLevel() {
  auto& ud = UserData::shared();
  const int result = ud.get<int>("lastgameresult", 0);
  // A result of 2 is a win and 1 a loss. After a win the flags, road and fog are out of date, so
  // they are rebuilt before the menu is enabled.
  if (result == 2) activateLocations();
  menuLocations_->setEnabled(true);
  // Both events go through actions, so they are handled after onEnter() is done. The order is
  // kept: "map_onenter" first, then the result.
  runAction(engine::CallFunc::create([] { dispatchTutorialEvent("map_onenter"); }));
  if (result == 1 || result == 2) runAction(engine::CallFunc::create([this, result] { handleLastGameResult(result); }));
  if (result == 2)
    openRateMeWindowIfNeeded();
  else if (UserData::shared().level_getCountPassed() > 1)
    showDailyReward();
  displayLeaderboardScore();
  xmlLoader::macros::set("adsvideo_availabled", toStr(ServiceLocator::getAds()->hasRewardedVideo()));
}

// Picks one follow-up to a finished level. Tutorials are asked first, and if none takes an event,
// the laboratory and the daily reward get their turn. The counter of losses in a row is kept up to
// date on the way.
void MapLayer::handleLastGameResult(int result) {
  auto& ud = UserData::shared();
  int losses = ud.get<int>("lose_counter", 0);
  bool shown = false;
  if (result == 2) {
    std::vector<std::string> towers;
    mlTowersInfo::shared().fetch(towers);
    if (!towers.empty()) {
      const std::string& tower = towers.front();
      const int level = ud.tower_upgradeLevel(tower);
      // Asks whether the first tower of the catalogue can be improved now: at level 1 the price
      // compared is that of level 2. With too little gold, or from level 3 on, the events after a
      // win are skipped.
      const int price = static_cast<int>(mlTowersInfo::shared().getCostLab(tower, static_cast<unsigned>(level + 1)));
      if (level < 3 && ScoreCounter::shared().getMoney(currency::kGold) >= price) {
        shown = dispatchTutorialEvent("map_afterwin");
        // The events are tried in turn and the first one taken ends the search, so one win does
        // not start two tutorials.
        if (!shown) shown = dispatchTutorialEvent("map_showheroroom");
        if (!shown) shown = dispatchTutorialEvent("map_afterwin_force");
      }
    }
    losses = 0;
  } else {
    shown = dispatchTutorialEvent("map_afterlose");
    losses += 1;
  }
  if (losses > 0) {
    const bool taken = dispatchTutorialEvent("map_losenumber" + toStr(losses));
    // A tutorial that takes the event starts the count afresh. Otherwise it grows with each loss,
    // from "map_losenumber1" to "map_losenumber2" and so on, until a win clears it.
    ud.write<int>("lose_counter", taken ? 0 : losses);
    shown = shown || taken;
  } else {
    ud.write<int>("lose_counter", 0);
  }
  // Cleared once handled; otherwise the next entry, for instance from another scene, would count
  // the same result again.
  ud.write<int>("lastgameresult", 0);
  ud.save();
  if (!shown) {
    if (launched_) {
      // Reset at once, so the offer comes at most once for a started level.
      launched_ = false;
      // After a played level the laboratory offers itself while any tower can still improve.
      std::vector<std::string> all;
      mlTowersInfo::shared().fetch(all);
      const bool allMax = std::all_of(all.begin(), all.end(), [&ud](const std::string& t) { return ud.tower_upgradeLevel(t) >= mlTowersInfo::shared().getLabMaxLevel(t); });
      if (!all.empty() && !allMax) cb_lab(nullptr);
    }
    // onAfterLevel() may have asked for the reward already after a loss; dailyPending_ keeps that
    // from becoming two windows.
    showDailyReward();
  }
}

void MapLayer::openRateMeWindowIfNeeded() {
  const int wins = UserData::shared().get<int>("gamewincounter", 0);
  // The window is due at 3, 6, 9 wins and so on. ratePending_ covers the 0.3 seconds until it
  // opens, in which a second request would add another.
  if (!strTo<bool>(Config::get("useRateMe")) || wins % 3 != 0 || ratePending_) return;
  ratePending_ = true;
  runAction(engine::Sequence::createWithTwoActions(engine::DelayTime::create(0.3f), engine::CallFunc::create([this] {
    ratePending_ = false;
    auto rate = RateMeLayer::create();
    pushWindow(rate.ptr());
  })));
}

void MapLayer::openInviteWindow() {
  // Unlike the flag for the rating window, this one is not cleared when the window opens, so the
  // map offers the invitation once in its lifetime.
  if (inviteShown_) return;
  inviteShown_ = true;
  runAction(engine::Sequence::createWithTwoActions(engine::DelayTime::create(0.3f), engine::CallFunc::create([this] {
    auto invite = InviteLayer::create();
    pushWindow(invite.ptr());
  })));
}

void MapLayer::showDailyReward() {
  // The counter covers the quarter second between the request and the window.
  if (!strTo<bool>(Config::get("useDailyReward")) || dailyPending_ > 0 || DailyReward::isGiftedToday()) return;
  ++dailyPending_;
  runAction(engine::Sequence::createWithTwoActions(engine::DelayTime::create(0.25f), engine::CallFunc::create([this] {
    --dailyPending_;
    // Checked again: another window may have paid today's gift meanwhile.
    if (DailyReward::isGiftedToday()) return;
    auto daily = DailyRewardInstant::create();
    pushWindow(daily.ptr());
  })));
}

// ---- keys ----------------------------------------------------------------------------------

void MapLayer::addKeyListener() {
  // Listens for the release of a key, not the press, so holding it down does not repeat the
  // action.
  auto* keys = engine::EventListenerKeyboard::create();
  keys->onKeyReleased = [this](engine::EventKeyboard::KeyCode code, engine::Event*) {
    if (code == engine::EventKeyboard::KeyCode::KEY_BACK) {
      cb_back(nullptr);
      return;
    }
    // Developer devices in test mode: F2 grants the whole campaign; F3 starts or stops the
    // automatic player, F4 the same with the lives kept up.
    if (!isTestDevice() || !isTestModeActive()) return;
    if (code == engine::EventKeyboard::KeyCode::KEY_F2) grantTestProgress();
    if (code == engine::EventKeyboard::KeyCode::KEY_F3 || code == engine::EventKeyboard::KeyCode::KEY_F4) {
      // Either key stops a running player, whichever of the two started it.
      AutoPlayer& player = AutoPlayer::shared();
      if (player.isRunning())
        player.stop();
      else
        player.start(code == engine::EventKeyboard::KeyCode::KEY_F4);
    }
  };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
}

void MapLayer::grantTestProgress() {
  auto& ud = UserData::shared();
  const int count = locationsCount();
  for (int i = 0; i < count; ++i)
    if (ud.level_getScoresByIndex(i) < 1) ud.level_setScoresByIndex(i, 1);
  ud.level_setCountPassed(std::max(ud.level_getCountPassed(), count));
  auto& score = ScoreCounter::shared();
  score.addMoney(currency::kGold, 10000, true);
  score.addMoney(currency::kFuel, 50, true);
  score.addMoney(currency::kTickets, 100, true);
  ud.save();
  // No scene change follows, so the flags have to be rebuilt here.
  activateLocations();
}

// ---- scrolling ------------------------------------------------------------------------------

void MapLayer::addTouchListener() {
  auto* listener = engine::EventListenerTouchAllAtOnce::create();
  listener->onTouchesBegan = [this](const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (touches.empty()) return;
    touching_ = true;
    // The drag is measured from these two starting points, not summed up from single movements. A
    // finger that goes 100 units past the map's edge must come back those 100 units before the map
    // moves again, and so stays over the same spot.
    scrollInfo_.nodeStart = map_->getPosition();
    scrollInfo_.touchStart = touches.front()->getLocation();
  };
  listener->onTouchesMoved = [this](const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (touches.empty() || !touching_) return;
    const Point t = touches.front()->getLocation();
    const Point shift(t.x - scrollInfo_.touchStart.x, t.y - scrollInfo_.touchStart.y);
    map_->setPosition(scrollInfo_.fitPosition(Point(scrollInfo_.nodeStart.x + shift.x, scrollInfo_.nodeStart.y + shift.y)));
    // The fling follows the last movement, not the whole drag: a slow long drag must not
    // send the map sailing on after release.
    lastShift_ = touches.front()->getDelta();
  };
  auto ended = [this](const std::vector<engine::Touch*>&, engine::Event*) {
    touching_ = false;
    // Part of the speed is taken away on release, so a drag at 20 units a frame leaves a glide
    // that starts near 4.
    velocity_ = Point(velocity_.x * 0.2f, velocity_.y * 0.2f);
  };
  listener->onTouchesEnded = ended;
  listener->onTouchesCancelled = ended;
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void MapLayer::update(float) {
  if (touching_) {
    // The speed is a running average that leans on the newest movement. Since lastShift_ is
    // cleared each time, a resting finger lets it fall to a quarter per frame, 8 to 2 to 0.5, and
    // a release after a pause hardly moves the map.
    velocity_ = Point(velocity_.x * 0.25f + lastShift_.x * 0.75f, velocity_.y * 0.25f + lastShift_.y * 0.75f);
    lastShift_ = Point(0, 0);
    return;
  }
  // The glide loses 5 percent a frame, so one that starts at 4 covers about 76 units. It counts in
  // frames, not seconds, and below 0.01 the map is left alone.
  velocity_ = Point(velocity_.x * 0.95f, velocity_.y * 0.95f);
  if (std::hypot(velocity_.x, velocity_.y) > 0.01f) {
    const Point p = map_->getPosition();
    map_->setPosition(scrollInfo_.fitPosition(Point(p.x + velocity_.x, p.y + velocity_.y)));
  }
}

void MapLayer::visit(engine::Renderer& renderer, const engine::AffineTransform& parent, uint32_t flags) {
  visitWithBlur(renderer, parent, flags);
}

void MapLayer::visitContent(engine::Renderer& renderer, const engine::AffineTransform& transform, uint32_t flags) {
  // Names the base class on purpose: the map's own visit() would enter visitWithBlur() again.
  LayerExt::visit(renderer, transform, flags);
}
