// The new-enemy icon: shown the first time a kind of creep with a page enters a level (once
// per installation), and pressing it opens the page over the paused battle.
#include "LevelFixture.h"

#include "engine/EventDispatcher.h"
#include "framework/SmartScene.h"
#include "gamescene/GameGS.h"
#include "gamescene/Tutorial.h"
#include "gamescene/UnitInfo.h"
#include "units/mlTowersInfo.h"

namespace {

struct UnitInfoTest : FixtureLevelTest {
  static std::vector<UnitInfo*> icons(GameGS* gs) {
    std::vector<UnitInfo*> out;
    for (engine::Node* c : gs->getInterface()->getChildren())
      if (auto* i = dynamic_cast<UnitInfo*>(c)) out.push_back(i);
    return out;
  }
  static void spawn(GameGS* gs, const std::string& name) {
    gs->getGameBoard().createCreep(name, {Point(0, 300), Point(1000, 300)}, Point(0, 300));
  }
};

TEST_F(UnitInfoTest, ANewKindOfCreepBringsItsIconOnce) {
  GameGS* gs = enterLevel();
  EXPECT_TRUE(icons(gs).empty());
  spawn(gs, "scrapper");
  ASSERT_EQ(icons(gs).size(), 1u);
  EXPECT_EQ(icons(gs)[0]->getFile(), "ini/tutorial/units/scrapper.xml");
  EXPECT_TRUE(UserData::shared().get<bool>("showunitinfo_scrapper", false));
  spawn(gs, "scrapper");
  EXPECT_EQ(icons(gs).size(), 1u);
  // A second new kind stands under the first; a creep without a page brings none.
  spawn(gs, "runner");
  ASSERT_EQ(icons(gs).size(), 2u);
  EXPECT_LT(icons(gs)[1]->getPosition().y, icons(gs)[0]->getPosition().y);
  spawn(gs, "shell");
  EXPECT_EQ(icons(gs).size(), 2u);
}

TEST_F(UnitInfoTest, ThePageOpensOverThePausedBattleAndATapClosesIt) {
  GameGS* gs = enterLevel();
  spawn(gs, "drone");
  ASSERT_EQ(icons(gs).size(), 1u);
  UnitInfo* icon = icons(gs)[0];
  auto* button = dynamic_cast<engine::MenuItem*>(icon->getChildByName("info"));
  ASSERT_TRUE(button);
  button->activate();
  frames(2);
  EXPECT_TRUE(icons(gs).empty());
  auto* page = dynamic_cast<Tutorial*>(gs->getSmartScene()->getTopLayer());
  ASSERT_TRUE(page);
  auto* caption = dynamic_cast<engine::Label*>(page->getChildByPath("window/caption"));
  ASSERT_TRUE(caption);
  EXPECT_EQ(caption->getString(), Language::shared().string("unitinfo_drone_name"));
  EXPECT_FALSE(caption->getString().empty());
  const double t = gs->getGameBoard().getTime();
  frames(30);
  EXPECT_EQ(gs->getGameBoard().getTime(), t);  // the battle waits
  director->getEventDispatcher()->tap(Point(500, 300), 6);
  frames(30);
  EXPECT_NE(gs->getSmartScene()->getTopLayer(), page);
  EXPECT_GT(gs->getGameBoard().getTime(), t);
}

}  // namespace
