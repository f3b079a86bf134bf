/*
 * Runs the build, tower and dig menus through one common cycle. Each init loads buttons from a
 * layout file, binds their callbacks and leaves the menu hidden; appearance subscribes to the
 * gears counter and starts per-frame updates, and disappearance undoes both. Most choices exist as
 * twin buttons, a normal one and an "_un" one for when gears are short, and onChangeMoney switches
 * between them as the balance moves. A confirmed choice is handed to the board; the menus
 * themselves take no gears.
 */
#include "gamescene/TowerMenus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <list>

#include "app/Config.h"
#include "app/ValueConvert.h"
#include "engine/Director.h"
#include "framework/Language.h"
#include "framework/xmlLoader.h"
#include "gamescene/GameGS.h"
#include "gamescene/LabelText.h"
#include "gamescene/TowerRadius.h"
#include "progress/ScoreCounter.h"
#include "progress/UserData.h"
#include "units/mlTowersInfo.h"

namespace {

int gears() { return ScoreCounter::shared().getMoney(currency::kGears); }

// Prefers the board of the running game scene and falls back to the current board when there is no
// scene.
GameBoard* board() { return GameGS::getInstance() ? &GameGS::getInstance()->getGameBoard() : GameBoard::current(); }

// Without a game scene the map point is used unchanged as the window point.
Point mapToWindow(const Point& p) {
  GameGS* gs = GameGS::getInstance();
  return gs ? gs->toScreen(p) : p;
}

void setCost(mlMenuItem* button, unsigned value) {
  if (button) setLabelText(button->getChildByName("cost"), std::to_string(value));
}

// Accepts null, so callers need no check for buttons the layout leaves out.
void show(mlMenuItem* item, bool on) {
  if (item) item->setVisible(on);
}

// The vertical shift that brings the button's window-space box inside [10, H - 10].
float verticalShift(engine::Node* button) {
  // Hidden buttons ask for no shift, so only what the player sees moves the menu.
  if (!button || !button->isVisible()) return 0;
  const float H = engine::Director::getInstance()->getVisibleSize().height;
  Rect box = button->getBoundingBox();
  engine::Node* parent = button->getParent();
  Point bottom = parent ? parent->convertToWorldSpace(box.origin) : box.origin;
  Point top = parent ? parent->convertToWorldSpace(Point(box.origin.x, box.origin.y + box.size.height)) : bottom;
  // With H = 640, a bottom edge at -5 gives +15 and a top edge at 650 gives -20. A box too tall
  // for the band is aligned by its bottom edge, since that test comes first.
  if (bottom.y < 10) return 10 - bottom.y;
  if (top.y > H - 10) return H - 10 - top.y;
  return 0;
}

// Puts the description on the side facing the middle of the window. A layout x of 120 or -120
// gives the same result: -120 with a right-edge anchor when the menu is in the right half,
// otherwise 120 with a left-edge anchor. Repeating it each frame therefore changes nothing.
void placeDescription(engine::Node* menu, engine::Node* desc, const Point& layoutPos) {
  if (!desc) return;
  const float W = engine::Director::getInstance()->getVisibleSize().width;
  if (menu->getPosition().x > W / 2) {
    desc->setPosition(Point(-std::fabs(layoutPos.x), layoutPos.y));
    desc->setAnchorPoint(Point(1, 0.5f));
  } else {
    desc->setPosition(Point(std::fabs(layoutPos.x), layoutPos.y));
    desc->setAnchorPoint(Point(0, 0.5f));
  }
}

// level selects the numbers and textLevel the wording. Labels the layout lacks are skipped, and
// the numbers are cast to int, so a fraction would be cut off.
void fillDescription(engine::Node* desc, const std::string& name, unsigned level, unsigned textLevel) {
  if (!desc) return;
  mlTowersInfo& info = mlTowersInfo::shared();
  auto put = [&](const char* label, const std::string& text) {
    if (engine::Node* n = desc->getChildByName(label)) setLabelText(n, text);
  };
  put("name", Language::shared().string(name + "_name"));
  put("dmg", std::to_string(static_cast<int>(info.get_dmg(name, level))));
  put("rng", std::to_string(static_cast<int>(info.get_rng(name, level))));
  put("spd", std::to_string(static_cast<int>(info.get_spd(name, level))));
  put("text", info.get_desc(name, textLevel));
}

}  // namespace

// ---- build menu -------------------------------------------------------------------------

IntrusivePtr<MenuCreateTower> MenuCreateTower::create() {
  auto m = make_intrusive<MenuCreateTower>();
  if (!m->init()) return {};
  return m;
}

MenuCreateTower::~MenuCreateTower() {
  // Covers a menu destroyed while still open, as the observer captures a bare this.
  if (observing_) ScoreCounter::shared().observer(currency::kGears).remove(static_cast<int>(getId()));
}

bool MenuCreateTower::init() {
  if (!ScrollMenu::init()) return false;
  std::list<std::string> towers;
  mlTowersInfo::shared().fetch_playable_tower_names(towers);
  std::vector<std::string> macros;
  // Each playable tower name is published as tower_name_1, tower_name_2 and so on while the layout
  // loads, then erased so that the macros do not linger for other files.
  int k = 1;
  for (auto& t : towers) {
    char name[32];
    std::snprintf(name, sizeof name, "tower_name_%d", k++);
    xmlLoader::macros::set(name, t);
    macros.push_back(name);
  }
  NodeExt::load("ini/gamescene", "menucreatetower.xml");
  for (auto& m : macros) xmlLoader::macros::erase(m);

  for (std::size_t i = 0; i < getItemsCount(); ++i) {
    auto* item = dynamic_cast<mlMenuItem*>(getItem(i));
    if (!item) continue;
    const std::string name = item->getName();
    std::size_t un = name.find("_un");
    std::string tower;
    // The two confirm buttons have to be picked out before the general case, which would otherwise
    // file them as towers named "confirm".
    if (name == "confirm") {
      confirm_ = item;
      item->setVisible(false);
      item->setCallback([this](engine::Ref* b) { confirmSelect(b, true); });
      continue;
    }
    if (name == "confirm_un") {
      confirmUn_ = item;
      item->setVisible(false);
      item->setCallback([this](engine::Ref* b) { confirmSelect(b, false); });
      continue;
    }
    // The "_un" twin is stored under the plain tower name: "frost_un" goes into buttonsUn_ as
    // "frost", so one key finds both twins.
    if (un != std::string::npos && name.size() >= 3 && un <= name.size() - 3) {
      tower = name.substr(0, name.size() - 3);
      buttonsUn_[tower] = item;
      item->setCallback([this](engine::Ref* b) { onActivate(b, false); });
    } else {
      tower = name;
      buttons_[tower] = item;
      item->setCallback([this](engine::Ref* b) { onActivate(b, true); });
    }
    // Has to follow the callback assignment above, because setBlockButton replaces that callback.
    if (UserData::shared().tower_upgradeLevel(tower) == 0) {
      setBlockButton(item);
      blocked_.insert(tower);
    }
  }
  preview_ = getChildByName("preview");
  desc_ = getChildByName("desc");
  // Remembers the layout position, as placeDescription moves the node from then on.
  if (desc_) descPos_ = desc_->getPosition();
  setVisible(false);
  return true;
}

mlMenuItem* MenuCreateTower::getTowerButton(const std::string& name, bool affordable) const {
  auto& map = affordable ? buttons_ : buttonsUn_;
  auto it = map.find(name);
  return it == map.end() ? nullptr : it->second.ptr();
}

// Swaps the picture and the click action only; callers record the tower in blocked_ themselves.
// Pressing a blocked button closes the menu.
void MenuCreateTower::setBlockButton(mlMenuItem* button) {
  if (!button) return;
  button->setCallback([this](engine::Ref* b) { onBlocked(b); });
  std::string lock = Config::get("resourceGameSceneFolder") + "menucreatetower/menu_lock2.png";
  button->setImageNormal(lock);
  button->setImageSelected(lock);
}

void MenuCreateTower::onBlocked(engine::Ref*) { disappearance(); }

// Both twins are blocked because either may be on view, depending on the balance. Nothing in this
// class removes a name from blocked_ again.
void MenuCreateTower::addExludedTower(const std::string& name) {
  blocked_.insert(name);
  setBlockButton(getTowerButton(name, true));
  setBlockButton(getTowerButton(name, false));
}

// Also brings back the tower button that the confirm button had replaced. activated_ stays set, so
// callers that end the selection reset it afterwards.
void MenuCreateTower::hideConfirmButton() {
  show(confirm_, false);
  show(confirmUn_, false);
  if (activated_) activated_->setVisible(true);
}

void MenuCreateTower::appearance() {
  setVisible(true);
  // Needs activated_ to restore the replaced button, so the reset comes after it.
  hideConfirmButton();
  activated_.reset();
  runEvent("appearance");
  closed_ = false;
  setEnabled(true);
  hideRadius();
  // Guards against a second subscription when the menu is opened again without being closed.
  if (!observing_) {
    ScoreCounter::shared().observer(currency::kGears).add(static_cast<int>(getId()), [this](int g) { onChangeMoney(g); });
    observing_ = true;
  }
  changeCost();
  onChangeMoney(gears());
  scheduleUpdate();
}

// Keeps the point in map coordinates; update converts it anew each frame, so the menu follows the
// map when it moves.
void MenuCreateTower::setClickPoint(const Point& p) {
  clickPoint_ = p;
  setPosition(mapToWindow(p));
}

// Only the label is capped: a tower costing 1200 shows 999 but still needs 1200 gears in
// onChangeMoney.
void MenuCreateTower::changeCost() {
  for (auto* map : {&buttons_, &buttonsUn_})
    for (auto& [name, button] : *map) setCost(button, std::min(mlTowersInfo::shared().getCost(name, 1), 999u));
}

// A balance equal to the price counts as enough: at cost 70, 69 gears show the "_un" twin and 70
// the normal one. The pressed button is left out because the confirm button stands in its place.
void MenuCreateTower::onChangeMoney(int g) {
  for (auto& [name, button] : buttons_) {
    const bool can = static_cast<int>(mlTowersInfo::shared().getCost(name, 1)) <= g;
    if (button.ptr() != activated_.ptr()) button->setVisible(can);
    if (auto* un = getTowerButton(name, false); un && un != activated_.ptr()) un->setVisible(!can);
  }
  if (confirmUn_ && confirmUn_->isVisible()) {
    // onActivate gave this button the plain tower name, which serves here as the price key. When
    // enough gears arrive, the usable confirm button takes over at the same spot.
    const std::string tower = confirmUn_->getName();
    if (static_cast<int>(mlTowersInfo::shared().getCost(tower, 1)) <= g && confirm_) {
      confirmUn_->setVisible(false);
      confirm_->setPosition(confirmUn_->getPosition());
      confirm_->setVisible(true);
    }
  }
}

void MenuCreateTower::update(float) {
  if (closed_) return;
  // Starting from the unshifted point each frame keeps the correction below from adding up.
  setPosition(mapToWindow(clickPoint_));
  if (preview_) preview_->setPosition(Point());
  for (auto& [name, button] : buttons_) {
    float shift = verticalShift(button);
    // Only one twin is normally visible and a hidden one reports 0, so both are asked. The first
    // tower that needs a shift decides it for the whole menu.
    if (shift == 0) shift = verticalShift(getTowerButton(name, false));
    if (shift != 0) {
      setPosition(getPosition() + Point(0, shift));
      // Moves the preview back by the same amount, so it stays on the clicked point while the
      // buttons shift.
      if (preview_) preview_->setPosition(Point(0, -shift));
      break;
    }
  }
  placeDescription(this, desc_, descPos_);
}

void MenuCreateTower::onActivate(engine::Ref* sender, bool affordable) {
  if (closed_) return;
  auto* button = dynamic_cast<mlMenuItem*>(sender);
  if (!button) return;
  // Has to run before activated_ changes, so that the previously pressed button becomes visible
  // again.
  hideConfirmButton();
  activated_ = button;
  std::string tower = button->getName();
  if (affordable) {
    if (confirm_) {
      confirm_->setPosition(button->getPosition());
      confirm_->setVisible(true);
    }
  } else {
    tower = tower.size() >= 3 ? tower.substr(0, tower.size() - 3) : tower;
    if (confirmUn_) {
      // The name set here is read by onChangeMoney to look up the price while this button is
      // showing.
      confirmUn_->setName(tower);
      confirmUn_->setPosition(button->getPosition());
      confirmUn_->setVisible(true);
    }
  }
  button->setVisible(false);
  // Set before buildDescription, which reads it.
  selected_ = tower;
  runEvent("onclick");
  runEvent("onclickby_" + tower);
  buildDescription();
  showRadius(clickPoint_, mlTowersInfo::shared().radiusInPixels(tower, 1));
}

void MenuCreateTower::buildDescription() { fillDescription(desc_, selected_, 1, 1); }

// A press on the unaffordable confirm button does nothing and leaves the menu open.
void MenuCreateTower::confirmSelect(engine::Ref*, bool affordable) {
  if (closed_ || !affordable || !activated_) return;
  std::string name = activated_->getName();
  // The pressed button can still be the "_un" twin if the gears arrived after the first press, so
  // the suffix is removed before the board gets the name.
  std::size_t un = name.find("_un");
  if (un != std::string::npos) name = name.substr(0, un);
  hideConfirmButton();
  runEvent("onconfirm");
  if (GameBoard* b = board()) b->createTower(name);
  disappearance();
}

// Does nothing on a menu already closed. The pressed button is made visible again before it is
// forgotten, so the next opening does not start with a gap.
void MenuCreateTower::disappearance() {
  if (closed_) return;
  hideConfirmButton();
  activated_.reset();
  runEvent("disappearance");
  closed_ = true;
  setVisible(false);
  hideRadius();
  if (observing_) {
    ScoreCounter::shared().observer(currency::kGears).remove(static_cast<int>(getId()));
    observing_ = false;
  }
  unscheduleUpdate();
}

// ---- tower menu -------------------------------------------------------------------------

IntrusivePtr<MenuTower> MenuTower::create() {
  auto m = make_intrusive<MenuTower>();
  if (!m->init()) return {};
  return m;
}

MenuTower::~MenuTower() {
  if (observing_) ScoreCounter::shared().observer(currency::kGears).remove(static_cast<int>(getId()));
}

mlMenuItem* MenuTower::button(const std::string& name) const { return getItemByName(name); }

bool MenuTower::init() {
  if (!ScrollMenu::init()) return false;
  NodeExt::load("ini/gamescene", "menutower.xml");
  upgrade_ = button("upgrade");
  upgradeUn_ = button("upgrade_un");
  sell_ = button("sell");
  confirm_ = button("confirm");
  confirmUn_ = button("confirm_un");
  lock_ = button("lock");
  // The confirm buttons get no callback here: confirm_ serves both upgrade and sale, and the first
  // press binds the one that applies.
  if (upgrade_) upgrade_->setCallback([this](engine::Ref* b) { activateUpgrade(b, true); });
  if (upgradeUn_) upgradeUn_->setCallback([this](engine::Ref* b) { activateUpgrade(b, false); });
  if (sell_) sell_->setCallback([this](engine::Ref* b) { activateSell(b, true); });
  if (lock_) lock_->setCallback([this](engine::Ref* b) { lockClick(b); });
  desc_ = getChildByName("desc");
  if (desc_) descPos_ = desc_->getPosition();
  setVisible(false);
  return true;
}

// Has to be called before each appearance, because disappearance drops the tower. Upgrade prices
// are for the next level and the sale price for the current one: a level 2 tower shows the cost of
// level 3. Null only clears the target.
void MenuTower::setUnit(IntrusivePtr<Unit> tower) {
  tower_ = tower;
  if (!tower_) return;
  const std::string& name = tower_->getName();
  const unsigned level = tower_->getLevel();
  setCost(upgrade_, mlTowersInfo::shared().getCost(name, level + 1));
  setCost(upgradeUn_, mlTowersInfo::shared().getCost(name, level + 1));
  setCost(sell_, mlTowersInfo::shared().getSellCost(name, level));
  setPosition(mapToWindow(tower_->getPosition()));
  buildDescription(level);
}

void MenuTower::appearance() {
  closed_ = false;
  setEnabled(true);
  setVisible(true);
  runEvent("appearance");
  if (!observing_) {
    ScoreCounter::shared().observer(currency::kGears).add(static_cast<int>(getId()), [this](int g) { onChangeMoney(g); });
    observing_ = true;
  }
  onChangeMoney(gears());
  // Hidden after onChangeMoney, which can show a confirm button while an upgrade is pending.
  show(confirm_, false);
  show(confirmUn_, false);
  scheduleUpdate();
  if (tower_) showRadius(tower_->getPosition(), tower_->getRadius());
}

// Picks the upgrade twin for the balance and, while an upgrade awaits confirmation, swaps the
// confirm buttons to match.
void MenuTower::onChangeMoney(int g) {
  if (!tower_) return;
  const int price = static_cast<int>(mlTowersInfo::shared().getCost(tower_->getName(), tower_->getLevel() + 1));
  const bool can = price <= g;
  show(upgrade_, can);
  show(upgradeUn_, !can);
  // During a pending sale confirm_ belongs to the sell button, so the balance must not move or
  // swap it.
  if (!sellPending_) {
    currentConfirm_ = can ? confirm_.ptr() : confirmUn_.ptr();
    if (upgradePending_) {
      mlMenuItem* other = can ? confirmUn_.ptr() : confirm_.ptr();
      show(currentConfirm_, true);
      show(other, false);
      if (currentConfirm_ && upgrade_) currentConfirm_->setPosition(upgrade_->getPosition());
    }
  }
  // Comes last because it overrides the visibility just set for the upgrade buttons.
  checkLockedUpgrade();
}

// Own maximum first, then the level's limit. At level 3 of 3 the lock and both upgrade buttons are
// hidden; at level 2 of 3 with a limit of 2 the lock replaces them; at level 1 the upgrade choice
// made by onChangeMoney stands.
void MenuTower::checkLockedUpgrade() {
  if (!tower_) return;
  const unsigned L = tower_->getLevel(), M = tower_->getMaxLevel(), K = tower_->getMaxLevelForLevel();
  if (L >= M) {
    show(lock_, false);
    show(upgrade_, false);
    show(upgradeUn_, false);
  } else if (L >= K) {
    show(lock_, true);
    show(upgrade_, false);
    show(upgradeUn_, false);
  } else {
    show(lock_, false);
  }
}

// The flag from the pressed button is not used: affordability is worked out again from the current
// balance. The description and radius preview the next level.
void MenuTower::activateUpgrade(engine::Ref*, bool) {
  if (!tower_ || closed_) return;
  buildDescription(tower_->getLevel() + 1);
  if (confirm_) confirm_->setCallback([this](engine::Ref* b) { confirmUpgrade(b, true); });
  if (confirmUn_) confirmUn_->setCallback([this](engine::Ref* b) { confirmUpgrade(b, false); });
  // Both flags have to be set before onChangeMoney, which reads them to decide whether to show a
  // confirm button.
  upgradePending_ = true;
  sellPending_ = false;
  onChangeMoney(gears());
  showRadius(tower_->getPosition(), mlTowersInfo::shared().radiusInPixels(tower_->getName(), tower_->getLevel() + 1));
  runEvent("onclick");
}

void MenuTower::activateSell(engine::Ref*, bool) {
  if (!tower_ || closed_) return;
  if (confirm_) {
    // Replaces any upgrade callback left from an earlier press, so the shared button now sells.
    confirm_->setCallback([this](engine::Ref* b) { confirmSell(b, true); });
    if (sell_) confirm_->setPosition(sell_->getPosition());
    confirm_->setVisible(true);
  }
  show(confirmUn_, false);
  sellPending_ = true;
  upgradePending_ = false;
  hideRadius();
}

void MenuTower::confirmUpgrade(engine::Ref*, bool) {
  if (!tower_ || closed_) return;
  IntrusivePtr<Unit> tower = tower_;
  if (GameBoard* b = board()) b->upgradeTower(tower);
  show(confirm_, false);
  show(confirmUn_, false);
  disappearance();
}

void MenuTower::confirmSell(engine::Ref*, bool) {
  if (!tower_ || closed_) return;
  // disappearance releases tower_, so this local reference is what still holds the tower for the
  // board call.
  IntrusivePtr<Unit> tower = tower_;
  disappearance();
  if (GameBoard* b = board()) b->removeTower(tower);
}

void MenuTower::lockClick(engine::Ref*) { disappearance(); }

// Clamped to the top level: a level 3 tower with a maximum of 3 shows level 3 numbers even when
// level 4 is asked for.
void MenuTower::buildDescription(unsigned level) {
  if (!tower_) return;
  fillDescription(desc_, tower_->getName(), std::min(level, tower_->getMaxLevel()), 1);
}

void MenuTower::update(float) {
  if (closed_ || !tower_) return;
  if (radiusTowerIsHidden()) showRadius(tower_->getPosition(), tower_->getRadius());
  // Resets to the tower's own position first, so the shift is measured afresh each frame.
  setPosition(mapToWindow(tower_->getPosition()));
  float best = 0;
  for (engine::Node* b : {upgrade_.ptr(), upgradeUn_.ptr(), confirm_.ptr(), confirmUn_.ptr(), sell_.ptr(), lock_.ptr()}) {
    float s = verticalShift(b);
    // Keeps the shift of largest size, whatever its sign: 5, -12 and 8 give -12.
    if (std::fabs(s) > std::fabs(best)) best = s;
  }
  setPosition(getPosition() + Point(0, best));
  placeDescription(this, desc_, descPos_);
}

// Releases the tower and clears both pending flags, so the next opening starts with no half-made
// choice.
void MenuTower::disappearance() {
  if (closed_) return;
  setEnabled(false);
  runEvent("disappearance");
  tower_.reset();
  if (observing_) {
    ScoreCounter::shared().observer(currency::kGears).remove(static_cast<int>(getId()));
    observing_ = false;
  }
  show(confirm_, false);
  show(confirmUn_, false);
  sellPending_ = upgradePending_ = false;
  hideRadius();
  unscheduleUpdate();
  closed_ = true;
  setVisible(false);
}

// ---- dig menu ---------------------------------------------------------------------------

IntrusivePtr<MenuDig> MenuDig::create() {
  auto m = make_intrusive<MenuDig>();
  if (!m->init()) return {};
  return m;
}

MenuDig::~MenuDig() {
  if (observing_) ScoreCounter::shared().observer(currency::kGears).remove(static_cast<int>(getId()));
}

mlMenuItem* MenuDig::button(const std::string& name) const { return getItemByName(name); }

bool MenuDig::init() {
  if (!ScrollMenu::init()) return false;
  NodeExt::load("ini/gamescene", "menudig.xml");
  dig_ = button("dig");
  digUn_ = button("dig_un");
  confirm_ = button("confirm");
  confirmUn_ = button("confirm_un");
  if (dig_) dig_->setCallback([this](engine::Ref* b) { activate(b, true); });
  if (digUn_) digUn_->setCallback([this](engine::Ref* b) { activate(b, false); });
  if (confirm_) confirm_->setCallback([this](engine::Ref* b) { confirmSelect(b, true); });
  if (confirmUn_) confirmUn_->setCallback([this](engine::Ref* b) { confirmSelect(b, false); });
  // setCost takes an unsigned value, so a negative cost is raised to 0 here instead of wrapping to
  // a huge number. The label is written once; affordability reads the cost anew each time.
  const unsigned price = static_cast<unsigned>(std::max(0, mlTowersInfo::shared().getDigCost()));
  setCost(dig_, price);
  setCost(digUn_, price);
  setVisible(false);
  setEnabled(false);
  return true;
}

// Hides all four buttons first, which clears a confirm button from an earlier press, then shows
// the one dig twin that fits the balance.
void MenuDig::appearance() {
  setVisible(true);
  setEnabled(true);
  runEvent("appearance");
  if (!observing_) {
    ScoreCounter::shared().observer(currency::kGears).add(static_cast<int>(getId()), [this](int g) { onChangeMoney(g); });
    observing_ = true;
  }
  for (auto* b : {dig_.ptr(), digUn_.ptr(), confirm_.ptr(), confirmUn_.ptr()}) show(b, false);
  const bool can = mlTowersInfo::shared().getDigCost() <= gears();
  show(dig_, can);
  show(digUn_, !can);
  scheduleUpdate();
}

void MenuDig::setClickPoint(const Point& p) {
  clickPoint_ = p;
  // Places the menu at once, without waiting for the next frame.
  update(0);
}

void MenuDig::update(float) { setPosition(mapToWindow(clickPoint_)); }

void MenuDig::onChangeMoney(int g) {
  const bool can = mlTowersInfo::shared().getDigCost() <= g;
  // Confirm buttons switch only if one is already showing; a balance change alone must not open
  // the second step.
  if ((confirm_ && confirm_->isVisible()) || (confirmUn_ && confirmUn_->isVisible())) {
    show(confirm_, can);
    show(confirmUn_, !can);
  }
  show(dig_, can);
  show(digUn_, !can);
}

void MenuDig::activate(engine::Ref*, bool affordable) {
  // This menu has no closed flag: being enabled means open, and disappearance disables it.
  if (!isEnabled()) return;
  show(affordable ? confirm_.ptr() : confirmUn_.ptr(), true);
  runEvent("onclick");
}

// Either confirm button closes the menu, but only the affordable one digs.
void MenuDig::confirmSelect(engine::Ref*, bool affordable) {
  if (!isEnabled()) return;
  disappearance();
  if (affordable) {
    if (GameGS* gs = GameGS::getInstance()) {
      // The place is found again from the clicked map point, which disappearance leaves untouched.
      IntrusivePtr<TowerPlace> place = gs->getTowerPlaceInLocation(clickPoint_);
      gs->getGameBoard().activateTowerPlace(place);
      gs->resetSelectedPlace();
    }
  }
  runEvent("onconfirm");
}

// Has no early return for a closed menu, so the event runs on every call; the observer is still
// removed only once.
void MenuDig::disappearance() {
  setEnabled(false);
  if (observing_) {
    ScoreCounter::shared().observer(currency::kGears).remove(static_cast<int>(getId()));
    observing_ = false;
  }
  runEvent("disappearance");
  for (auto* b : {dig_.ptr(), digUn_.ptr(), confirm_.ptr(), confirmUn_.ptr()}) show(b, false);
  unscheduleUpdate();
  setVisible(false);
}
