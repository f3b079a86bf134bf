/*
 * Declares three menus used in the same order: init once, then a target through setClickPoint or
 * setUnit, then appearance, and disappearance to close. The activate and confirm methods are the
 * button callbacks, and their bool tells which twin was pressed, the affordable or the
 * unaffordable one. The button members hold references, while description and preview are plain
 * pointers to children.
 */
#pragma once
// The three radial menus over the map: build on an active place, upgrade/sell on a tower,
// dig out an inactive place. Every action takes two presses: the first shows a confirm
// button in its place, the second carries it out through the board.
#include <map>
#include <set>
#include <string>

#include "app/GameTypes.h"
#include "framework/ScrollMenu.h"
#include "framework/mlMenuItem.h"
#include "units/Unit.h"

class MenuCreateTower : public ScrollMenu {
 public:
  static IntrusivePtr<MenuCreateTower> create();
  ~MenuCreateTower() override;
  bool init() override;
  void appearance();
  void disappearance();
  void setClickPoint(const Point& p);
  void onActivate(engine::Ref* button, bool affordable);
  void confirmSelect(engine::Ref* button, bool affordable);
  void onBlocked(engine::Ref* button);
  void setBlockButton(mlMenuItem* button);
  void addExludedTower(const std::string& name);
  void buildDescription();
  void changeCost();
  void onChangeMoney(int gears);
  void hideConfirmButton();
  void update(float dt) override;

  bool isOpen() const { return !closed_; }
  // Keeps the last tower pressed, even after the menu closes.
  const std::string& getSelectedTower() const { return selected_; }
  mlMenuItem* getConfirm() const { return confirm_; }
  mlMenuItem* getConfirmUn() const { return confirmUn_; }
  mlMenuItem* getTowerButton(const std::string& name, bool affordable) const;
  // Not buildable here: locked in the laboratory or excluded by the level.
  bool isTowerBlocked(const std::string& name) const { return blocked_.count(name) != 0; }

 private:
  bool closed_ = true;
  std::string selected_;
  IntrusivePtr<mlMenuItem> confirm_;
  IntrusivePtr<mlMenuItem> confirmUn_;
  // The tower button pressed first, hidden while a confirm button stands in for it; null when
  // nothing is chosen.
  IntrusivePtr<mlMenuItem> activated_;
  engine::Node* preview_ = nullptr;
  engine::Node* desc_ = nullptr;
  // Both maps use the plain tower name as key, without the "_un" suffix.
  std::map<std::string, IntrusivePtr<mlMenuItem>> buttons_;
  std::map<std::string, IntrusivePtr<mlMenuItem>> buttonsUn_;
  // In map coordinates, not window ones.
  Point clickPoint_;
  Point descPos_;
  bool observing_ = false;
  // Filled from towers at upgrade level 0 and from addExludedTower.
  std::set<std::string> blocked_;
};

// Offers upgrade and sale for one tower, which it holds from setUnit until disappearance.
class MenuTower : public ScrollMenu {
 public:
  static IntrusivePtr<MenuTower> create();
  ~MenuTower() override;
  bool init() override;
  void setUnit(IntrusivePtr<Unit> tower);
  void appearance();
  void disappearance();
  void activateUpgrade(engine::Ref* button, bool affordable);
  void activateSell(engine::Ref* button, bool);
  void confirmUpgrade(engine::Ref* button, bool affordable);
  void confirmSell(engine::Ref* button, bool);
  void lockClick(engine::Ref* button);
  void onChangeMoney(int gears);
  void checkLockedUpgrade();
  void buildDescription(unsigned level);
  void update(float dt) override;

  bool isOpen() const { return !closed_; }
  Unit* getUnit() const { return tower_; }
  mlMenuItem* button(const std::string& name) const;

 private:
  IntrusivePtr<Unit> tower_;
  bool closed_ = true;
  IntrusivePtr<mlMenuItem> upgrade_, upgradeUn_, sell_, confirm_, confirmUn_, lock_;
  // The confirm button that fits the balance; refreshed by onChangeMoney except during a pending
  // sale.
  mlMenuItem* currentConfirm_ = nullptr;
  // At most one of the two pending flags is true: each first press sets its own and clears the
  // other.
  bool sellPending_ = false;
  bool upgradePending_ = false;
  engine::Node* desc_ = nullptr;
  Point descPos_;
  bool observing_ = false;
};

// Uses the enabled state to tell open from closed, and unlike the other two does not shift itself
// to stay inside the window.
class MenuDig : public ScrollMenu {
 public:
  static IntrusivePtr<MenuDig> create();
  ~MenuDig() override;
  bool init() override;
  void appearance();
  void disappearance();
  void setClickPoint(const Point& p);
  void activate(engine::Ref* button, bool affordable);
  void confirmSelect(engine::Ref* button, bool affordable);
  void onChangeMoney(int gears);
  void update(float dt) override;
  mlMenuItem* button(const std::string& name) const;

 private:
  IntrusivePtr<mlMenuItem> dig_, digUn_, confirm_, confirmUn_;
  // Map point used both to position the menu and to find the place to dig.
  Point clickPoint_;
  bool observing_ = false;
};
