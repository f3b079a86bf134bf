// The shipped heroes' command skills in the first campaign level: the buttons the squad brings
// (by the skill levels trained on the hero card), their charge from ini/skills.xml, a tap on
// the button and one on the road, and what the skill then does to the machines there.
#include "../screens/ScreensFixture.h"

#include <cmath>

#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "framework/MenuItemCooldown.h"
#include "gamescene/GameGS.h"
#include "units/Airbomb.h"
#include "units/Hero.h"
#include "units/mlTowersInfo.h"

namespace {

struct HeroSkillsInBattleTest : ScreensTest {
  std::vector<std::string> warnings;
  size_t onceBefore = 0;

  void SetUp() override {
    ScreensTest::SetUp();
    engine::setLogSink([this](const std::string& line) {
      if (isDataWarning(line)) warnings.push_back(line);
    });
    mlUnitInfo::shared().clear();
    mlTowersInfo::shared().load();
    HeroExp::shared().onCreate();
    onceBefore = log_once_messages().size();
    director->runWithScene(engine::Scene::create());
    frames(1);
  }
  void TearDown() override {
    // A skill without its cooldown for a level, or naming a unit that has no file.
    for (size_t i = onceBefore; i < log_once_messages().size(); ++i) {
      const std::string& w = log_once_messages()[i];
      if (w.find("skills.xml") != std::string::npos || w.find("skill unit") != std::string::npos) ADD_FAILURE() << w;
    }
    engine::setLogSink({});
    ScreensTest::TearDown();
  }
  // The squad (hero numbers) with its skill levels, then the first level until the camera
  // has landed and the interface takes touches.
  GameGS* enterLevel(const std::vector<unsigned>& squad) {
    UserData::shared().hero_writeArray(squad);
    IntrusivePtr<engine::Scene> scene = GameGS::createScene();
    EXPECT_TRUE(scene);
    GameGS::getInstance()->getGameBoard().loadLevel(0, GameMode::normal);
    director->pushScene(scene);
    frames(2);
    EXPECT_TRUE(framesUntil([] { return GameGS::getInstance()->getTouchMode() == TouchMode::normal; }));
    return GameGS::getInstance();
  }
  static void train(const std::string& hero, std::vector<unsigned> levels) { HeroExp::shared().setSkills(hero, levels); }
  static Hero* hero(GameGS* gs, const std::string& name) {
    for (auto& h : gs->getGameBoard().getHeroes())
      if (h->getName() == name) return h.ptr();
    return nullptr;
  }
  void tapMap(GameGS* gs, const Point& mapPoint) {
    director->getEventDispatcher()->tap(gs->toScreen(mapPoint), 3);
    frames(1);
  }
  // A point in the middle of the level's first road, away from where the heroes stand.
  static Point roadPoint(GameGS* gs) {
    const auto& main = gs->getGameBoard().getCreepsRoutes().front().main;
    return main[main.size() / 3];
  }
  static int unitsNamed(GameGS* gs, const std::string& name) {
    int n = 0;
    for (auto& u : gs->getGameBoard().getUnits()) n += u->getName() == name;
    return n;
  }
  // A steam tank (armour 6) standing still at the point, on its way to the end of the road.
  static Unit* creepAt(GameGS* gs, const Point& p) {
    const auto& main = gs->getGameBoard().getCreepsRoutes().front().main;
    IntrusivePtr<Unit> c = gs->getGameBoard().createCreep("crusher", std::vector<Point>{p, main.back()}, p);
    if (c) c->getMover().setDefaultVelocity(0);
    return c.ptr();
  }
  // Waits for the button's charge; it may not take a tap before.
  void charge(MenuItemCooldown* button) {
    ASSERT_TRUE(button->isRunning());
    ASSERT_FALSE(button->isEnabled());
    for (int i = 0; i < 60 * 60 && !button->isEnabled(); ++i) frames(1);
    ASSERT_TRUE(button->isEnabled());
  }
};

// Every trained level of a skill names a unit that exists, with the level's own (growing) blast
// for the strikes: the later levels are written as templates over the first one.
TEST_F(HeroSkillsInBattleTest, EachSkillLevelNamesItsOwnUnit) {
  struct Case {
    const char* skill;
    std::vector<const char*> units;  // by skill level, from the first level that has an entry
  };
  const Case cases[] = {
      {"hero1_mortar", {"rook_mortar1", "rook_mortar2", "rook_mortar3"}},
      {"hero2_discharge", {"ilsa_discharge0", "ilsa_discharge1", "ilsa_discharge2", "ilsa_discharge3"}},
  };
  for (const Case& c : cases) {
    float damage = 0, radius = 0;
    for (const char* name : c.units) {
      SCOPED_TRACE(name);
      IntrusivePtr<Airbomb> bomb = Airbomb::create("ini/units", std::string(name) + ".xml", Point(300, 300));
      ASSERT_TRUE(bomb);
      EXPECT_EQ(bomb->getName(), name);
      EXPECT_EQ(mlUnitInfo::shared().info(name).type, UnitType::airbomb);
      for (const char* action : {"1_bomb_move", "2_bomb_move", "3_bomb_move", "3_place"}) EXPECT_TRUE(bomb->getAction(action)) << action;
      EXPECT_GT(bomb->getEffect().damage, damage);
      EXPECT_GE(bomb->getRadius(), radius);
      damage = bomb->getEffect().damage;
      radius = bomb->getRadius();
    }
  }
  for (const char* name : {"rook_guard", "ilsa_drone"}) EXPECT_EQ(mlUnitInfo::shared().info(name).type, UnitType::desant) << name;
  for (const auto& w : warnings) ADD_FAILURE() << w;
}

TEST_F(HeroSkillsInBattleTest, RookCallsGuardsOntoTheTappedRoad) {
  GameGS* gs = enterLevel({0});
  Hero* rook = hero(gs, "hero1");
  ASSERT_TRUE(rook);
  // Untrained, he knows his first command skill only; its button charges for level 0's time.
  const auto& buttons = gs->getHeroSkillButtons(rook);
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(rook->getActiveSkills()[0]->getName(), "hero1_guard");
  EXPECT_FLOAT_EQ(buttons[0]->getDuration(), 30);
  ASSERT_NO_FATAL_FAILURE(charge(buttons[0].ptr()));

  const Point road = roadPoint(gs);
  Unit* creep = creepAt(gs, road);
  ASSERT_TRUE(creep);
  const float health = creep->getCurrentHealth();
  buttons[0]->activate();
  frames(1);
  ASSERT_EQ(gs->getTouchMode(), TouchMode::heroSkill);
  tapMap(gs, road + Point(0, 400));  // far off every road: refused, still aiming
  EXPECT_EQ(gs->getTouchMode(), TouchMode::heroSkill);
  EXPECT_EQ(unitsNamed(gs, "rook_guard"), 0);
  tapMap(gs, road);
  frames(2);
  EXPECT_EQ(unitsNamed(gs, "rook_guard"), 2) << "level 0 calls two guards";
  EXPECT_EQ(gs->getTouchMode(), TouchMode::hero);
  EXPECT_TRUE(buttons[0]->isRunning()) << "the button charges again";
  frames(120);
  EXPECT_LT(creep->getCurrentHealth(), health) << "the guards fight the machine they landed on";
  frames(60 * 16);
  EXPECT_EQ(unitsNamed(gs, "rook_guard"), 0) << "they leave after level 0's 15 s";
  for (const auto& w : warnings) ADD_FAILURE() << w;
}

TEST_F(HeroSkillsInBattleTest, TrainingAddsTheMortarAndRaisesTheCallToArms) {
  train("hero1", {0, 0, 0, 3, 1});
  GameGS* gs = enterLevel({0});
  Hero* rook = hero(gs, "hero1");
  ASSERT_TRUE(rook);
  const auto& buttons = gs->getHeroSkillButtons(rook);
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(rook->getActiveSkills()[1]->getName(), "hero1_mortar");
  EXPECT_FLOAT_EQ(buttons[0]->getDuration(), 22) << "Call to Arms at level 3";
  EXPECT_FLOAT_EQ(buttons[1]->getDuration(), 40) << "Mortar Volley at level 1";
  ASSERT_NO_FATAL_FAILURE(charge(buttons[1].ptr()));

  // The volley: three shells around the tapped point, each hitting the machines in reach.
  const Point road = roadPoint(gs);
  Unit* creep = creepAt(gs, road);
  ASSERT_TRUE(creep);
  const float health = creep->getCurrentHealth();
  buttons[1]->activate();
  frames(1);
  tapMap(gs, road);
  frames(120);
  EXPECT_LE(creep->getCurrentHealth(), health - 64) << "no shell hit the machine under the volley";

  // Trained to level 3 the call brings four guards.
  ASSERT_TRUE(buttons[0]->isEnabled());
  buttons[0]->activate();
  frames(1);
  tapMap(gs, road);
  frames(2);
  EXPECT_EQ(unitsNamed(gs, "rook_guard"), 4);
}

TEST_F(HeroSkillsInBattleTest, IlsaDischargesWhereSheStands) {
  HeroExp::shared().heroBought("hero2");
  train("hero2", {0, 0, 0, 2, 0});
  GameGS* gs = enterLevel({1});
  Hero* ilsa = hero(gs, "hero2");
  ASSERT_TRUE(ilsa);
  const auto& buttons = gs->getHeroSkillButtons(ilsa);
  ASSERT_EQ(buttons.size(), 1u) << "Spark Drones is not learned yet";
  EXPECT_EQ(ilsa->getActiveSkills()[0]->getName(), "hero2_discharge");
  EXPECT_FLOAT_EQ(buttons[0]->getDuration(), 20);
  ASSERT_NO_FATAL_FAILURE(charge(buttons[0].ptr()));

  // A machine beside her and one far away: the discharge needs no target and reaches only hers.
  Unit* near = creepAt(gs, ilsa->getPosition() + Point(20, 0));
  Unit* far = creepAt(gs, roadPoint(gs));
  ASSERT_TRUE(near && far);
  const float nearHealth = near->getCurrentHealth(), farHealth = far->getCurrentHealth();
  buttons[0]->activate();
  frames(1);
  EXPECT_EQ(gs->getTouchMode(), TouchMode::hero) << "it runs at once, without aiming";
  EXPECT_TRUE(buttons[0]->isRunning());
  frames(90);
  EXPECT_LE(near->getCurrentHealth(), nearHealth - 54) << "level 2 arcs deal 60 each, less its armour";
  EXPECT_FLOAT_EQ(far->getCurrentHealth(), farHealth);
  for (const auto& w : warnings) ADD_FAILURE() << w;
}

TEST_F(HeroSkillsInBattleTest, IlsaSendsSparkDronesOnceLearned) {
  HeroExp::shared().heroBought("hero2");
  train("hero2", {0, 0, 0, 0, 3});
  GameGS* gs = enterLevel({0, 1});
  Hero* ilsa = hero(gs, "hero2");
  ASSERT_TRUE(ilsa);
  // Both heroes' buttons, numbered in squad order.
  EXPECT_EQ(gs->getHeroSkillButtons(hero(gs, "hero1")).front()->getName(), "heroskill1");
  const auto& buttons = gs->getHeroSkillButtons(ilsa);
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[0]->getName(), "heroskill2");
  EXPECT_EQ(buttons[1]->getName(), "heroskill3");
  ASSERT_NO_FATAL_FAILURE(charge(buttons[1].ptr()));
  const Point road = roadPoint(gs);
  Unit* creep = creepAt(gs, road);
  const float health = creep->getCurrentHealth();
  buttons[1]->activate();
  frames(1);
  tapMap(gs, road);
  frames(2);
  EXPECT_EQ(unitsNamed(gs, "ilsa_drone"), 3) << "level 3 sends three";
  frames(120);
  EXPECT_LT(creep->getCurrentHealth(), health);
}

}  // namespace
