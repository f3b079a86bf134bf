// The item shop and the list shop on the shipped layouts, opened from the map: bonus items
// bought for gold (counted in the saved data), too little gold leading to the shop's gold
// page, the list shop's offers by its switches, its gift paying once and its fuel video
// stopping at the capacity.
#include "MapFixture.h"

#include "app/Config.h"
#include "progress/ScoreByTime.h"
#include "screens/ItemShop.h"
#include "screens/ShopLayer.h"
#include "screens/ShopLayer2.h"

namespace {
// Adds the way from the map to the item shop on top of the map fixture. The window is reached
// through the map's own button, so the layout path and the button's callback are tested along with
// the shop itself.
struct ItemShopTest : MapScreenTest {
  // Needs openMap first, because press looks the button up under the map that openMap stores. An
  // assertion that fails inside press leaves press alone, so the result may be null and the
  // calling test has to assert on it.
  ItemShop* openItemShop() {
    press("menu/itemshop");
    return window<ItemShop>();
  }
};
}  // namespace

TEST_F(ItemShopTest, MapButtonOpensTheItemsInSlotOrder) {
  openMap();
  ItemShop* shop = openItemShop();
  ASSERT_TRUE(shop) << "item shop not pushed";
  ASSERT_EQ(shop->getItemsCount(), 2u);
  EXPECT_EQ(shop->getItem(0)->getName(), "bonus_mine") << "slot 1 first";
  EXPECT_EQ(shop->getItem(1)->getName(), "bonus_glue");
  // The y axis points up, so the card with the larger y is the higher one.
  EXPECT_GT(shop->getItem(0)->getPositionY(), shop->getItem(1)->getPositionY()) << "slot 1 on top";
  mlMenuItem* mine = shop->entry("bonus_mine");
  // The price is compared with getCost and not with a literal, so a new shipped price does not
  // break this line, while the name below is tied to the shipped text.
  EXPECT_EQ(textOf(mine->getChildByPath("menu/buy/normal/cost")), toStr(shop->getCost("bonus_mine")));
  EXPECT_EQ(textOf(mine->getChildByPath("conteiner/main/name")), "Road Mine");
  EXPECT_TRUE(scene->getChildByName("scorelayer")) << "no currency bar";

  // The info button turns the card over and back.
  auto* info = dynamic_cast<mlMenuItem*>(mine->getChildByPath("menu_info/info"));
  ASSERT_TRUE(info && info->getCallback());
  // The callback is run directly with the item as its sender, so no touch handling takes part.
  info->getCallback()(info);
  EXPECT_TRUE(mine->getChildByPath("conteiner/info")->isVisible());
  EXPECT_FALSE(mine->getChildByPath("conteiner/main")->isVisible());
  // Its back tells how the item is used, beside the item's picture.
  EXPECT_EQ(textOf(mine->getChildByPath("conteiner/info/info_text")).rfind("In a level, open the briefcase", 0), 0u);
  auto* front = dynamic_cast<engine::Sprite*>(mine->getChildByPath("conteiner/main/icon"));
  auto* back = dynamic_cast<engine::Sprite*>(mine->getChildByPath("conteiner/info/icon"));
  ASSERT_TRUE(front && back);
  // Compares texture pointers: both sides must draw from one loaded texture, not merely from
  // pictures that look alike.
  EXPECT_EQ(back->getTexture(), front->getTexture());
  info->getCallback()(info);
  EXPECT_TRUE(mine->getChildByPath("conteiner/main")->isVisible());
}

TEST_F(ItemShopTest, BuyingTakesTheGoldAndCountsTheItem) {
  openMap();
  ItemShop* shop = openItemShop();
  ASSERT_TRUE(shop);
  const int cost = shop->getCost("bonus_glue");
  ASSERT_GT(cost, 0);
  // The saved count is kept by slot number and not by item name. The slot is the second part of
  // the item's entry and also ends the saved key that is read back below.
  const int slot = shop->items().at("bonus_glue").second;
  const int before = UserData::shared().bonusitem_count(slot);
  // A balance equal to the price is the lowest that still buys, so the purchase must pass and
  // leave exactly 0.
  ScoreCounter::shared().setMoney(currency::kGold, cost, true);  // exactly the price
  auto* buy = dynamic_cast<mlMenuItem*>(shop->entry("bonus_glue")->getChildByPath("menu/buy"));
  ASSERT_TRUE(buy && buy->getCallback());
  buy->getCallback()(buy);
  EXPECT_EQ(ScoreCounter::shared().getMoney(currency::kGold), 0);
  EXPECT_EQ(UserData::shared().bonusitem_count(slot), before + 1);
  EXPECT_EQ(textOf(shop->entry("bonus_glue")->getChildByPath("conteiner/main/count")), "x" + toStr(before + 1));
  // Stored values come back as text, hence the string comparison. Gold is kept under scores_1, so
  // both halves of the purchase, the item and the payment, are checked in the saved data.
  EXPECT_EQ(afterRestart("bonusitem" + toStr(slot)), toStr(before + 1));
  EXPECT_EQ(afterRestart("scores_1"), "0");
}

TEST_F(ItemShopTest, ShortGoldClosesTheItemShopAndOpensTheGoldPage) {
  openMap();
  ItemShop* shop = openItemShop();
  ASSERT_TRUE(shop);
  // One gold below the price is the highest balance that must be refused.
  const int gold = shop->getCost("bonus_mine") - 1;
  ScoreCounter::shared().setMoney(currency::kGold, gold, true);
  const int before = UserData::shared().bonusitem_count(1);
  // False means that nothing was bought. The item is named by the second argument, so the sender
  // may be null here.
  EXPECT_FALSE(shop->cb_buy(nullptr, "bonus_mine"));
  // Frames run before the stack is examined, which leaves time for the item shop to go and the
  // gold page to come up.
  frames(30);
  EXPECT_EQ(ScoreCounter::shared().getMoney(currency::kGold), gold);
  EXPECT_EQ(UserData::shared().bonusitem_count(1), before);
  auto* page = window<ShopLayer2>();
  ASSERT_TRUE(page) << "the shop did not open";
  EXPECT_EQ(page->currentTab(), 1);
  // Walks the whole stack and not just its top, so an item shop left underneath the gold page
  // fails too.
  for (auto& layer : smart()->getLayerStack()) EXPECT_FALSE(dynamic_cast<ItemShop*>(layer.ptr())) << "item shop stays";
}

TEST_F(ItemShopTest, ListShopOffersFollowItsSwitches) {
  // A row holds the stored gift, the two switches and the entries in their expected order. The
  // second row has everything on and expects the gift first, then fuel, then gold. The third turns
  // both switches off and still expects gift_fuel, so a gift does not depend on them.
  const struct {
    const char* gift;
    bool freeFuel, freeGold;
    std::vector<std::string> entries;
  } cases[] = {
      {"", false, true, {"free_gold"}},
      {"gift_gold", true, true, {"gift_gold", "free_fuel", "free_gold"}},
      {"gift_fuel", false, false, {"gift_fuel"}},
  };
  openMap();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gift);
    // Has to be stored before the shop is created, because the entries are read straight after
    // create.
    UserData::shared().write_string("shopgift", c.gift);
    auto shop = ShopLayer::create(c.freeFuel, c.freeGold, false, false);
    ASSERT_TRUE(shop);
    std::vector<std::string> names;
    for (size_t i = 0; i < shop->getItemsCount(); ++i) names.push_back(shop->getItem(i)->getName());
    // Comparing whole vectors checks the order and the number of entries as well as their names.
    EXPECT_EQ(names, c.entries);
  }
}

TEST_F(ItemShopTest, ListShopGiftPaysOnceAndFuelVideoStopsAtTheCapacity) {
  // Must be set before the shop button is pressed, since it decides which form the button opens.
  Config::set("shopversion", "1");
  openMap();
  UserData::shared().write_string("shopgift", "gift_gold");
  // Starting from 0 makes the final balance equal to what was paid out, so a second payment would
  // show as twice the gift's value.
  ScoreCounter::shared().setMoney(currency::kGold, 0, true);
  press("menu/shop");
  auto* shop = window<ShopLayer>();
  ASSERT_TRUE(shop) << "shopversion 1 opens the list shop";
  mlMenuItem* gift = shop->entry("gift_gold");
  ASSERT_TRUE(gift && gift->getCallback());
  gift->getCallback()(gift);
  gift->getCallback()(gift);  // a second tap before the window is gone pays nothing
  EXPECT_EQ(ScoreCounter::shared().getMoney(currency::kGold), shop->product("gift_gold"));
  EXPECT_EQ(afterRestart("shopgift"), "");

  // Fuel video: the balance never passes the capacity.
  const int capacity = ScoreByTime::shared().getMaxValue();
  const int value = shop->product("free_fuel");
  // A payout of 1 would land on the capacity without any limit at work. With a capacity of 20 and
  // a payout of 5, say, 19 + 5 would give 24 and has to be cut to 20.
  ASSERT_GT(value, 1);
  ScoreCounter::shared().setMoney(currency::kFuel, capacity - 1, true);
  shop->show_video_finished(true, true);
  EXPECT_EQ(ScoreCounter::shared().getMoney(currency::kFuel), capacity);
  // The same call from a full balance: the payout adds nothing and takes nothing away.
  shop->show_video_finished(true, true);
  EXPECT_EQ(ScoreCounter::shared().getMoney(currency::kFuel), capacity);
  // Emptied first, so that even the smallest payout of the unfinished video below would be seen.
  ScoreCounter::shared().setMoney(currency::kFuel, 0, true);
  shop->show_video_finished(false, true);
  EXPECT_EQ(ScoreCounter::shared().getMoney(currency::kFuel), 0) << "an unfinished video paid";
}
