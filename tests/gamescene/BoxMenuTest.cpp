// The bonus item box in a level: the first-run grant, the counts it shows, choosing an item
// and dropping it on a road through the real touch listeners, the shop offer for an empty
// slot and the description shown while a slot is held.
#include "LevelFixture.h"

#include "engine/EventDispatcher.h"
#include "engine/Label.h"
#include "framework/SmartScene.h"
#include "framework/mlMenuItem.h"
#include "gamescene/BoxMenu.h"
#include "gamescene/GameGS.h"
#include "gamescene/TowerMenus.h"
#include "gamescene/TowerRadius.h"
#include "screens/DialogLayer.h"
#include "screens/ItemShop.h"
#include "units/mlTowersInfo.h"

namespace {

struct BoxMenuTest : FixtureLevelTest {
  void tapScreen(const Point& p) {
    director->getEventDispatcher()->tap(p, 4);
    frames(1);
  }
  void tapButton(engine::Node* button) {
    ASSERT_TRUE(button);
    const Size s = button->getContentSize();
    tapScreen(button->convertToWorldSpace(Point(s.width / 2, s.height / 2)));
  }
  static std::string countText(BoxMenu* box, unsigned slot) {
    auto* label = dynamic_cast<engine::Label*>(box->getItem(slot)->getChildByName("count"));
    return label ? label->getString() : "(no label)";
  }
  static int mines(GameGS* gs) {
    int n = 0;
    for (auto& u : gs->getGameBoard().getUnits()) n += u->getName() == "bonus_mine";
    return n;
  }
};

TEST_F(BoxMenuTest, TheFirstRunGrantsTheItemsOnce) {
  checkDefaultBonusesItems();
  UserData& ud = UserData::shared();
  // "initcount" when given, otherwise the slot number itself.
  EXPECT_EQ(ud.bonusitem_count(1), 2);
  EXPECT_EQ(ud.bonusitem_count(2), 0);
  EXPECT_EQ(ud.bonusitem_count(3), 3);
  EXPECT_FALSE(ud.get<bool>("bonusitemdefaultgetted", true));
  ud.bonusitem_sub(1, 1);
  checkDefaultBonusesItems();  // and again with every level: nothing more
  EXPECT_EQ(ud.bonusitem_count(1), 1);
  EXPECT_EQ(ud.bonusitem_count(3), 3);
}

TEST_F(BoxMenuTest, TheBoxShowsTheSavedCounts) {
  GameGS* gs = enterLevel();  // the level's board makes the first-run grant
  BoxMenu* box = gs->getBoxMenu();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->getState(), BoxMenu::kClose);
  ASSERT_EQ(box->getItemNames().size(), 3u);
  EXPECT_EQ(box->getItemNames()[0], "bonus_mine");
  EXPECT_EQ(box->getItemNames()[1], "bonus_glue");
  ASSERT_TRUE(box->getItem(1) && box->getItem(2));
  EXPECT_EQ(box->getItem(3), nullptr);  // the layout has two slots
  // Dialogs on (the shipped layout and configuration): an empty slot offers to buy.
  ASSERT_TRUE(box->getUseDialog());
  // The layout's "usedialog" is the box's own property, no data warning.
  for (const std::string& m : log_once_messages()) EXPECT_EQ(m.find("name[boxmenu]"), std::string::npos) << m;
  EXPECT_EQ(countText(box, 1), "2");
  EXPECT_EQ(countText(box, 2), "+");
  EXPECT_TRUE(box->getItem(2)->isEnabled());
  // Without dialogs the empty slot is shut and shows 0.
  box->setProperty("usedialog", "no");
  box->displayCountItems();
  EXPECT_EQ(countText(box, 2), "0");
  EXPECT_FALSE(box->getItem(2)->isEnabled());
  EXPECT_TRUE(box->getItem(1)->isEnabled());
}

TEST_F(BoxMenuTest, AChosenItemDropsOnARoadAndIsCounted) {
  GameGS* gs = enterLevel();
  BoxMenu* box = gs->getBoxMenu();
  tapButton(box->getChildByName("open"));
  ASSERT_EQ(box->getState(), BoxMenu::kOpen);
  EXPECT_TRUE(box->getItem(1)->isVisible());
  tapButton(box->getItem(1));
  ASSERT_EQ(box->getState(), BoxMenu::kWait);
  EXPECT_EQ(box->getSelectedItem(), 1u);
  EXPECT_TRUE(box->isItemSelected());

  // Away from the roads: nothing is placed, the item stays chosen.
  tapScreen(gs->toScreen(Point(800, 650)));
  EXPECT_EQ(mines(gs), 0);
  EXPECT_EQ(box->getState(), BoxMenu::kWait);
  EXPECT_EQ(UserData::shared().bonusitem_count(1), 2);
  // A tower place tapped meanwhile opens no build menu.
  tapScreen(gs->toScreen(Point(300, 380)));
  EXPECT_FALSE(gs->getMenuCreateTower()->isOpen());
  EXPECT_EQ(box->getState(), BoxMenu::kWait);

  // On the road: the mine lies there, one fewer is saved and the box closes (autoclose).
  tapScreen(gs->toScreen(Point(750, 300)));
  ASSERT_EQ(mines(gs), 1);
  EXPECT_EQ(UserData::shared().bonusitem_count(1), 1);
  EXPECT_EQ(countText(box, 1), "1");
  EXPECT_EQ(box->getState(), BoxMenu::kClose);
  // A mine is no tower: a tap on it opens no tower menu.
  tapScreen(gs->toScreen(Point(750, 300)));
  EXPECT_FALSE(gs->getMenuTower()->isOpen());
  // It bursts under the first machine that rolls over it, and is gone.
  IntrusivePtr<Unit> creep = gs->getGameBoard().createCreep("scrapper", {Point(690, 300), Point(1000, 300)}, Point(690, 300));
  ASSERT_TRUE(creep);
  const float full = creep->getCurrentHealth();
  for (int i = 0; i < 300 && creep->getCurrentHealth() >= full; ++i) frames(1);
  EXPECT_LT(creep->getCurrentHealth(), full);
  for (int i = 0; i < 120 && mines(gs) > 0; ++i) frames(1);
  EXPECT_EQ(mines(gs), 0);
  // The drop was no tap on the map: no empty-touch mark, no menu.
  EXPECT_FALSE(gs->getMenuCreateTower()->isOpen());
  // Once closed, the next touch frees the map again.
  tapScreen(gs->toScreen(Point(300, 380)));
  EXPECT_FALSE(box->isItemSelected());
  EXPECT_TRUE(gs->getMenuCreateTower()->isOpen());
}

// Opening the box closes a build or tower menu left open on the map; the place is no longer
// selected, so the next tap on it opens its menu again rather than closing it.
TEST_F(BoxMenuTest, OpeningTheBoxClosesAnOpenTowerMenu) {
  UserData::shared().tower_upgradeLevel("gun", 2);
  GameGS* gs = enterLevel();
  ASSERT_TRUE(framesUntil([gs] { return gs->getTouchMode() == TouchMode::normal; }));  // the camera flight
  BoxMenu* box = gs->getBoxMenu();
  const Point place(300, 380);
  tapScreen(gs->toScreen(place));
  MenuCreateTower* build = gs->getMenuCreateTower();
  ASSERT_TRUE(build->isOpen());
  build->getTowerButton("gun", true)->activate();
  ASSERT_FALSE(radiusTowerIsHidden());
  tapButton(box->getChildByName("open"));
  ASSERT_EQ(box->getState(), BoxMenu::kOpen);
  EXPECT_FALSE(build->isOpen());
  EXPECT_TRUE(radiusTowerIsHidden());
  tapButton(box->getChildByName("close"));
  ASSERT_EQ(box->getState(), BoxMenu::kClose);
  tapScreen(gs->toScreen(place));
  ASSERT_TRUE(build->isOpen());

  // A built tower's menu likewise.
  build->getTowerButton("gun", true)->activate();
  build->getConfirm()->activate();
  Unit* tower = gs->getObjectInLocation(place);
  ASSERT_TRUE(tower && tower->getType() == UnitType::tower);
  tapScreen(gs->toScreen(place));
  MenuTower* menu = gs->getMenuTower();
  ASSERT_TRUE(menu->isOpen());
  tapButton(box->getChildByName("open"));
  ASSERT_EQ(box->getState(), BoxMenu::kOpen);
  EXPECT_FALSE(menu->isOpen());
  EXPECT_TRUE(radiusTowerIsHidden());
  box->send(1);
  tapScreen(gs->toScreen(place));
  EXPECT_TRUE(menu->isOpen());
}

TEST_F(BoxMenuTest, PressingTheChosenItemAgainPutsItAway) {
  GameGS* gs = enterLevel();
  BoxMenu* box = gs->getBoxMenu();
  box->send(0);
  box->pressItem(1);
  ASSERT_EQ(box->getState(), BoxMenu::kWait);
  box->pressItem(1);
  EXPECT_EQ(box->getState(), BoxMenu::kOpen);
  EXPECT_EQ(box->getSelectedItem(), 0u);
  tapScreen(gs->toScreen(Point(750, 300)));
  EXPECT_EQ(mines(gs), 0);
  EXPECT_EQ(UserData::shared().bonusitem_count(1), 2);
}

TEST_F(BoxMenuTest, AnEmptySlotOffersTheShop) {
  GameGS* gs = enterLevel();
  BoxMenu* box = gs->getBoxMenu();
  box->send(0);
  box->get_callback_by_description("item2")(nullptr);
  frames(2);
  EXPECT_EQ(box->getState(), BoxMenu::kOpen);
  auto* dialog = dynamic_cast<DialogLayer*>(gs->getSmartScene()->getTopLayer());
  ASSERT_TRUE(dialog);
  // Its yes opens the level's shop on the bonus items.
  dialog->get_callback_by_description("yes")(nullptr);
  frames(2);
  engine::Node* tab = gs->getSmartScene()->getTopLayer()->getChildByName("tab3");
  ASSERT_TRUE(tab);
  EXPECT_TRUE(tab->isVisible());
}

TEST_F(BoxMenuTest, TheCoinButtonOpensTheItemShop) {
  GameGS* gs = enterLevel();
  BoxMenu* box = gs->getBoxMenu();
  EXPECT_FALSE(box->getChildByName("shop")->isVisible());
  tapButton(box->getChildByName("open"));
  tapButton(box->getChildByName("shop"));
  frames(2);
  EXPECT_TRUE(dynamic_cast<ItemShop*>(gs->getSmartScene()->getTopLayer()));
}

TEST_F(BoxMenuTest, HoldingASlotShowsItsDescriptionAfterHalfASecond) {
  GameGS* gs = enterLevel();
  BoxMenu* box = gs->getBoxMenu();
  box->send(0);
  engine::Node* desc = box->getChildByName("desc");
  ASSERT_TRUE(desc);
  auto* name = dynamic_cast<engine::Label*>(desc->getChildByName("name"));
  ASSERT_TRUE(name);
  mlMenuItem* item = box->getItem(1);
  item->selected();
  EXPECT_EQ(name->getString(), Language::shared().string("bonus_mine_name"));
  EXPECT_FALSE(name->getString().empty());
  frames(24);  // 0.4 s
  EXPECT_FALSE(desc->isVisible());
  frames(12);  // 0.6 s
  EXPECT_TRUE(desc->isVisible());
  item->unselected();
  EXPECT_FALSE(desc->isVisible());
}

}  // namespace
