// The first visits of the shops, the hero room and a hero card, opened from the real map
// with the shipped hints: a window over the screen that one tap closes, shown on the first
// visit only.
#include "../meta/MapFixture.h"

#include "engine/EventDispatcher.h"
#include "gamescene/TutorialManager.h"
#include "screens/HeroRoom2.h"
#include "screens/ItemShop.h"
#include "screens/ShopLayer2.h"

namespace {

struct VisitHintsTest : MapScreenTest {
  TutorialManager& tm = TutorialManager::shared();
  void SetUp() override {
    MapScreenTest::SetUp();
    // A player who has started a level from the launch window.
    UserData::shared().write<int>("tutorialmap_firstflag", 2);
    UserData::shared().write<int>("tutorialmap_launch", 2);
    tm.load();
    openMap();
  }
  void TearDown() override {
    tm.load();
    MapScreenTest::TearDown();
  }
  std::string shown() const { return tm.getCurrent() ? tm.getCurrent()->getName() : std::string(); }
  static int used(const std::string& name) { return TutorialManager::usedCount(name); }
  void tap() {
    director->getEventDispatcher()->tap(Point(560, 300), 1);
    frames(2);
  }
  // The hint is the window on top, over the screen it explains.
  template <class Under>
  void expectHintOver(const char* name) {
    ASSERT_EQ(shown(), name);
    ASSERT_EQ(smart()->getTopLayer(), tm.getCurrent());
    const auto& stack = smart()->getLayerStack();
    ASSERT_GE(stack.size(), 2u);
    EXPECT_TRUE(dynamic_cast<Under*>(stack[stack.size() - 2].ptr())) << name << " is not over its screen";
    EXPECT_TRUE(tm.getCurrent()->getChildByPath("hint/text"));
  }
};

TEST_F(VisitHintsTest, ShopsExplainThemselvesOnTheFirstVisitOnly) {
  struct Case {
    const char* button;
    const char* hint;
    bool (*isShop)(engine::Node*);
  } cases[] = {
      {"menu/itemshop", "itemshop_intro", [](engine::Node* n) { return dynamic_cast<ItemShop*>(n) != nullptr; }},
      {"menu/shop", "shop_intro", [](engine::Node* n) { return dynamic_cast<ShopLayer2*>(n) != nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hint);
    press(c.button);
    ASSERT_EQ(shown(), c.hint);
    const auto& stack = smart()->getLayerStack();
    ASSERT_GE(stack.size(), 2u);
    EXPECT_EQ(stack.back().ptr(), tm.getCurrent());
    EXPECT_TRUE(c.isShop(stack[stack.size() - 2].ptr())) << "the hint is not over its shop";
    tap();
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(used(c.hint), 2);
    EXPECT_TRUE(c.isShop(smart()->getTopLayer())) << "the tap should close the hint, not the shop";
    // Closed and opened again: no hint.
    smart()->getTopLayer()->removeFromParent();
    frames(2);
    press(c.button);
    EXPECT_EQ(shown(), "");
    smart()->getTopLayer()->removeFromParent();
    frames(2);
  }
  EXPECT_EQ(afterRestart("tutorialshop_intro"), "2");
}

TEST_F(VisitHintsTest, HeroRoomThenTheFirstCardExplainSkillPoints) {
  press("menu/heroes");
  auto* room = dynamic_cast<HeroRoom2*>(smart()->getTopLayer());
  ASSERT_TRUE(room);
  // The room comes in first; the hint follows once it is up.
  EXPECT_EQ(used("heroroom_intro"), 1);
  EXPECT_EQ(shown(), "");
  frames(50);
  expectHintOver<HeroRoom2>("heroroom_intro");
  tap();
  EXPECT_EQ(shown(), "");
  EXPECT_EQ(smart()->getTopLayer(), room);

  mlMenuItem* button = room->heroButton(0);
  ASSERT_TRUE(button && button->getCallback());
  button->getCallback()(button);
  frames(20);
  ASSERT_TRUE(room->openCard());
  frames(50);
  expectHintOver<HeroCard>("herocard_intro");
  tap();
  EXPECT_EQ(smart()->getTopLayer(), room->openCard());
  EXPECT_EQ(used("herocard_intro"), 3);  // a delayed hint counts once more on opening

  // The other hero's card, and the room again: no hints.
  room->openCard()->removeFromParent();
  frames(40);
  button = room->heroButton(1);
  ASSERT_TRUE(button);
  button->getCallback()(button);
  frames(80);
  EXPECT_EQ(shown(), "");
  EXPECT_EQ(used("heroroom_intro"), 3);
}

}  // namespace
