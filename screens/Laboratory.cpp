/*
 * Lists the towers of the catalogue as cards, sells their laboratory levels and switches them in
 * or out of battle. Loading the layout comes first, then one card is built per tower, then the
 * mode decides which of a card's menus show. The cards keep no figures of their own: a button
 * changes the saved data, and refresh reads level, price, statistics and picture again from
 * UserData and mlTowersInfo. An upgrade runs in two steps, a preview of the next level and then a
 * confirmation that goes through upgradeTower, the same call the description card uses. When gold
 * is short the screen removes itself before the map is asked for the shop.
 */
#include "screens/Laboratory.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/ValueConvert.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/FileUtils.h"
#include "engine/Sprite.h"
#include "framework/ImageManager.h"
#include "framework/Language.h"
#include "framework/SmartScene.h"
#include "framework/Text.h"
#include "framework/xmlLoader.h"
#include "progress/UserData.h"
#include "screens/Laboratory2.h"
#include "screens/LayoutSheets.h"
#include "screens/MapLayer.h"
#include "screens/TowerDescriptionLayer.h"
#include "services/ServiceLocator.h"
#include "units/mlTowersInfo.h"

namespace {
// Bounds the indicator marks and the levels asked for statistics and pictures. Whether a tower can
// still be upgraded is decided by getLabMaxLevel, tower by tower.
constexpr int kMaxLabLevel = 5;

// A path that is absent, or that leads to a node of another type, is passed over, so a layout may
// leave out a label.
void setText(engine::Node* root, const std::string& path, const std::string& text) {
  if (auto* label = dynamic_cast<Text*>(getNodeByPath(root, path))) label->setString(text);
}

void show(engine::Node* root, const std::string& path, bool on) {
  if (engine::Node* n = getNodeByPath(root, path)) n->setVisible(on);
}

// Tolerates a missing button in the same way as setText: the card then simply lacks that action.
void bindButton(engine::Node* root, const std::string& path, MenuCallback callback) {
  if (auto* button = dynamic_cast<mlMenuItem*>(getNodeByPath(root, path))) button->setCallback(std::move(callback));
}

int labLevel(const std::string& name) { return UserData::shared().tower_upgradeLevel(name); }
}  // namespace

IntrusivePtr<Laboratory> Laboratory::create() {
  auto lab = make_intrusive<Laboratory>();
  if (!lab->init()) return {};
  return lab;
}

// The order matters: buildItems aligns by the column count after the layout is loaded, and setMode
// walks the cards, so they must exist by then. A missing layout file makes creation fail instead
// of giving an empty screen.
bool Laboratory::init() {
  if (!ScrollMenu::init()) return false;
  if (!engine::FileUtils::getInstance()->isFileExist(kLayout)) return false;
  setName("laboratory");
  NodeExt::load(kLayout);
  buildItems();
  setMode("main");

  auto* keys = engine::EventListenerKeyboard::create();
  keys->onKeyReleased = [this](engine::EventKeyboard::KeyCode code, engine::Event*) {
    if (code == engine::EventKeyboard::KeyCode::KEY_BACK) close();
  };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
  ServiceLocator::getAnalytics()->trackScreen("Laboratory");
  return true;
}

bool Laboratory::loadXmlEntity(const std::string& name, const pugi::xml_node& element) {
  if (name == "resources") {
    loadLayoutSheets(element);
    return true;
  }
  return ScrollMenu::loadXmlEntity(name, element);
}

void Laboratory::buildItems() {
  std::vector<std::string> towers;
  mlTowersInfo::shared().fetch(towers);
  for (const auto& name : towers) {
    // The towers share one item layout; this macro is what lets the layout name the tower being
    // built. It has to be set before the load and is erased after it, so that later loads do not
    // see it.
    xmlLoader::macros::set("towername", name);
    xmlLoader::bookDirectory(this);
    auto item = xmlLoader::load_node<mlMenuItem>(kItemLayout);
    xmlLoader::unbookDirectory(this);
    xmlLoader::macros::erase("towername");
    if (!item) continue;
    // The name is the key by which item() finds the card, so it must be set, and the card added to
    // the list, before refresh is called below.
    item->setName(name);
    item->setCallback([this, name](engine::Ref*) { selectTower(name); });
    const std::string main = "conteiner/main/";
    bindButton(item.ptr(), main + "menu/upgrade", [this, name](engine::Ref* s) { cb_upgrade(s, name); });
    bindButton(item.ptr(), main + "menu/info", [this, name](engine::Ref* s) { cb_info(s, name); });
    bindButton(item.ptr(), "conteiner/info/menu/back", [this, name](engine::Ref* s) { cb_info(s, name); });
    bindButton(item.ptr(), main + "menu_confirm/confirm", [this, name](engine::Ref* s) { cb_confirm(s, name); });
    bindButton(item.ptr(), main + "menu_confirm/cancel", [this, name](engine::Ref* s) { cb_cancel(s, name); });
    // The turn_on button is the one visible while the tower is in use, so pressing it switches the
    // tower off; turn_off likewise passes true.
    bindButton(item.ptr(), main + "menu_playable/turn_on", [this, name](engine::Ref* s) { cb_playable(s, name, false); });
    bindButton(item.ptr(), main + "menu_playable/turn_off", [this, name](engine::Ref* s) { cb_playable(s, name, true); });
    setText(item.ptr(), "conteiner/info/info_text", mlTowersInfo::shared().get_desc(name, 1));
    show(item.ptr(), "conteiner/info", false);
    addItem(item.ptr());
    refresh(name, false);
  }
  // A layout that gives no column count falls back to a single column.
  align(getAlignedColums() > 0 ? getAlignedColums() : 1);
}

// ---- display ---------------------------------------------------------------------------------

void Laboratory::refresh(const std::string& name, bool next) {
  // The next flag reaches just the statistics and the picture, the two parts that preview an
  // upgrade. Each setter looks the card up itself and does nothing when there is none.
  setIndicator(name);
  setCost(name);
  setParam(name, next);
  setIcon(name, next);
  setPlayable(name);
}

void Laboratory::setIndicator(const std::string& name) {
  mlMenuItem* i = item(name);
  if (!i) return;
  const int level = labLevel(name);
  // At level 3 marks 1 to 3 are shown and 4 and 5 hidden; at level 0 none is shown.
  for (int n = 1; n <= kMaxLabLevel; ++n) show(i, "conteiner/main/indicator/" + toStr(n), n <= level);
  setText(i, "conteiner/main/caption",
          Language::shared().string(name + "_name") + "  " + Language::shared().string("laboratory_tower_level") + " " +
              toStr(level));
}

void Laboratory::setCost(const std::string& name) {
  mlMenuItem* i = item(name);
  if (!i) return;
  const int level = labLevel(name);
  // The cost is that of the level to be bought: a tower at level 2 shows the price of level 3,
  // both on the upgrade button and beside the confirmation.
  const std::string price = toStr(mlTowersInfo::shared().getCostLab(name, static_cast<unsigned>(level + 1)));
  setText(i, "conteiner/main/menu/upgrade/normal/cost", price);
  setText(i, "conteiner/main/menu_confirm/cost", price);
  // The last level has nothing more to sell.
  show(i, "conteiner/main/menu/upgrade", level < mlTowersInfo::shared().getLabMaxLevel(name));
}

void Laboratory::setParam(const std::string& name, bool next) {
  mlMenuItem* i = item(name);
  if (!i) return;
  // The clamp keeps the preview of a level 5 tower at 5. Level 0 is allowed here, so a tower not
  // yet bought shows its level 0 figures.
  const unsigned level = static_cast<unsigned>(std::clamp(labLevel(name) + (next ? 1 : 0), 0, kMaxLabLevel));
  auto& towers = mlTowersInfo::shared();
  auto& lang = Language::shared();
  const std::string p = "conteiner/main/params/";
  setText(i, p + "dmg_caption", lang.string("laboratory_tower_attack"));
  setText(i, p + "rng_caption", lang.string("laboratory_tower_range"));
  setText(i, p + "spd_caption", lang.string("laboratory_tower_speed"));
  setText(i, p + "dmg_value", toStr(towers.get_dmg(name, level)));
  setText(i, p + "rng_value", toStr(towers.get_rng(name, level)));
  setText(i, p + "spd_value", toStr(towers.get_spd(name, level)));
}

void Laboratory::setIcon(const std::string& name, bool next) {
  mlMenuItem* i = item(name);
  auto* icon = i ? dynamic_cast<engine::Sprite*>(i->getChildByPath("conteiner/main/icon")) : nullptr;
  if (!icon) return;
  // Pictures start at 1, unlike the statistics: level 0 shows picture 1, and so does its preview,
  // since 0 + 1 is also 1.
  const int level = std::clamp(labLevel(name) + (next ? 1 : 0), 1, kMaxLabLevel);
  const std::string folder = getParamCollection().get("laboratory_images_path", "images/laboratory/");
  // The sprite is loaded just for its frame, which the existing icon takes over while keeping its
  // place in the card. If the picture cannot be loaded, the old one stays.
  if (auto picture = ImageManager::sprite(folder + "icons/" + name + toStr(level) + ".pvr.ccz"))
    icon->setSpriteFrame(picture->getSpriteFrame());
}

void Laboratory::setPlayable(const std::string& name) {
  mlMenuItem* i = item(name);
  if (!i) return;
  const bool on = mlTowersInfo::shared().get_playable(name, true);
  show(i, "conteiner/main/menu_playable/turn_on", on);
  show(i, "conteiner/main/menu_playable/turn_off", !on);
  refreshPlayableCount();
}

void Laboratory::refreshPlayableCount() {
  auto& towers = mlTowersInfo::shared();
  // Two ints of up to 11 characters, the slash and the end mark need 24 bytes, so the text fits.
  char text[32];
  std::snprintf(text, sizeof text, "%d/%d", towers.get_playable_count(), towers.get_playable_count_max());
  setText(this, "menu_select/playable_count_text", text);
}

// ---- buttons ---------------------------------------------------------------------------------

void Laboratory::showConfirm(const std::string& name, bool on) {
  mlMenuItem* i = item(name);
  if (!i) return;
  // In the select mode both menus stay hidden, whichever state is asked for, because the card then
  // shows menu_playable in their place.
  show(i, "conteiner/main/menu", !on && mode_ != "select");
  show(i, "conteiner/main/menu_confirm", on && mode_ != "select");
}

// Puts the other cards back to their current level and closes their confirmations, so that a
// preview is open on one card at a time. The chosen card itself is left for the caller to set.
void Laboratory::selectTower(const std::string& name) {
  selected_ = name;
  std::vector<std::string> towers;
  mlTowersInfo::shared().fetch(towers);
  for (const auto& other : towers) {
    if (other == name) continue;
    showConfirm(other, false);
    refresh(other, false);
  }
}

// Buys nothing yet. A level 2 card shows the figures and picture of level 3 until cb_confirm or
// cb_cancel refreshes it without the next flag.
void Laboratory::cb_upgrade(engine::Ref*, const std::string& name) {
  selectTower(name);
  showConfirm(name, true);
  setParam(name, true);
  setIcon(name, true);
}

void Laboratory::cb_confirm(engine::Ref*, const std::string& name) {
  // upgradeTower may take the screen off its parent, which could release the last reference; this
  // one keeps the object alive for the calls that follow.
  IntrusivePtr<Laboratory> keep(this);
  upgradeTower(name);
  showConfirm(name, false);
  refresh(name, false);
  dispatchTutorialEvent("lab_clickconfirm");
}

void Laboratory::cb_cancel(engine::Ref*, const std::string& name) {
  showConfirm(name, false);
  refresh(name, false);
}

// False covers two cases: the tower is at its last level, where nothing happens, or the gold is
// short, where the screen is already removed on return. Callers that go on using the screen must
// therefore hold a reference.
bool Laboratory::upgradeTower(const std::string& name) {
  if (labLevel(name) >= mlTowersInfo::shared().getLabMaxLevel(name)) return false;
  if (laboratoryUpgrade(name)) {
    runEvent("upgraded");
    return true;
  }
  // Gold is short: the laboratory makes way for the shop (removed at once so that the window
  // stack pops it before the shop is pushed).
  IntrusivePtr<Laboratory> keep(this);
  // Set before the removal so that a later close() returns at once and does not start the
  // disappearance event on a screen that has left.
  closing_ = true;
  removeFromParent();
  if (MapLayer* map = MapLayer::running()) map->openShopFromLaboratory();
  return false;
}

void Laboratory::cb_info(engine::Ref*, const std::string& name) {
  IntrusivePtr<Laboratory> keep(this);
  mlMenuItem* shown = item(name);
  engine::Node* face = shown ? shown->getChildByPath("conteiner/info") : nullptr;
  // The back button of the description face uses this same callback, so an open face is turned
  // back before a card is considered.
  if (face && face->isVisible()) {
    face->setVisible(false);
    if (engine::Node* main = shown->getChildByPath("conteiner/main")) main->setVisible(true);
    return;
  }
  // The callback may run after the laboratory has been removed, so it holds a counted reference
  // and not a bare pointer. The refresh follows the purchase so that the list shows the new level.
  auto card = TowerDescriptionLayer::create(name, [keep, name] {
    const bool bought = keep->upgradeTower(name);
    keep->refresh(name, false);
    return bought;
  });
  if (card) {
    if (auto* scene = dynamic_cast<SmartScene*>(getScene())) scene->pushLayer(card.ptr(), true);
    return;
  }
  // Without the card the item turns to its description face.
  mlMenuItem* i = item(name);
  engine::Node* info = i ? i->getChildByPath("conteiner/info") : nullptr;
  engine::Node* main = i ? i->getChildByPath("conteiner/main") : nullptr;
  if (!info || !main) return;
  // The main face is set from the state info has just taken, so exactly one of the two faces is
  // visible afterwards.
  info->setVisible(!info->isVisible());
  main->setVisible(!info->isVisible());
}

void Laboratory::cb_playable(engine::Ref*, const std::string& name, bool on) {
  mlTowersInfo::shared().set_playable(name, on);
  UserData::shared().save();
  std::vector<std::string> towers;
  mlTowersInfo::shared().fetch(towers);
  // All cards are read again, not just the switched one, and each setPlayable also renews the
  // count text.
  for (const auto& t : towers) setPlayable(t);
}

void Laboratory::setMode(const std::string& mode) {
  // Any word other than "select" counts as "main", so mode_ holds one of two values and the event
  // run below is mode_select or mode_main.
  mode_ = mode == "select" ? "select" : "main";
  const bool select = mode_ == "select";
  std::vector<std::string> towers;
  mlTowersInfo::shared().fetch(towers);
  for (const auto& name : towers) {
    mlMenuItem* i = item(name);
    if (!i) continue;
    show(i, "conteiner/main/menu_playable", select);
    show(i, "conteiner/main/menu", !select);
    show(i, "conteiner/main/menu_confirm", false);
    // Dropping the confirmation is not enough: without this refresh a card caught in a preview
    // would keep the next level's figures after the mode changes.
    refresh(name, false);
  }
  show(this, "menu_select", select);
  runEvent("mode_" + mode_);
}

MenuCallback Laboratory::get_callback_by_description(const std::string& d) {
  if (d == "close") return [this](engine::Ref* s) { cb_close(s); };
  // The part after the five characters of the prefix is the mode, so "mode_select" leads to
  // setMode("select").
  if (d.compare(0, 5, "mode_") == 0) {
    const std::string mode = d.substr(5);
    return [this, mode](engine::Ref*) { setMode(mode); };
  }
  return ScrollMenu::get_callback_by_description(d);
}

void Laboratory::cb_close(engine::Ref*) { close(); }

// The flag makes a second press of close or the back key do nothing while the disappearance event
// is running. If the layout has no such event the screen is removed directly.
void Laboratory::close() {
  if (closing_) return;
  closing_ = true;
  if (!runEvent("disappearance")) removeFromParent();
}

void Laboratory::onEnter() {
  // The appearance event belongs to the first entry; coming back to the scene later must not play
  // it again.
  const bool first = !entered_;
  entered_ = true;
  ScrollMenu::onEnter();
  if (first) runEvent("appearance");
}

void Laboratory::visit(engine::Renderer& renderer, const engine::AffineTransform& parent, uint32_t flags) {
  // Drawing is routed through the blur helper; visitContent below supplies the plain drawing of
  // the list.
  visitWithBlur(renderer, parent, flags);
}

void Laboratory::visitContent(engine::Renderer& renderer, const engine::AffineTransform& transform, uint32_t flags) {
  // The base class is named outright: a virtual call to visit would lead back into visitWithBlur.
  ScrollMenu::visit(renderer, transform, flags);
}
