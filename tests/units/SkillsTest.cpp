/*
 * Skills and short-lived units run here on a small GameBoard with one straight road and fixed time
 * steps, and are judged by unit counts, state names and health. Units on the board advance through
 * board.update, while a test that updates one unit by hand leaves the others standing still. The
 * air strike and the flames need battle_test::engineStep instead, with the board's objects layer
 * inside the running scene. Loops that wait for a state have a step limit, so a failure ends in an
 * assertion and not in a hang.
 */
#include <gtest/gtest.h>

#include "board/GameBoard.h"
#include "engine/Scene.h"
#include "tests/board/BoardTestEnv.h"
#include "units/Airbomb.h"
#include "units/Hero.h"
#include "units/UnitDesant.h"

namespace {

using battle_test::Env;

// Members are built in this order and destroyed in reverse, so env exists before board and
// outlives it. The three lanes share one line at y = 300, which makes a point's distance from the
// road simply its difference in y.
struct SkillsTest : ::testing::Test {
  Env env;
  GameBoard board;
  std::vector<Point> road{Point(100, 300), Point(900, 300)};
  void SetUp() override { board.setCreepsRoutes({TripleRoute{UnitLayer::earth, false, road, road, road}}); }
  int count(const std::string& name) const {
    int n = 0;
    for (auto& u : board.getUnits())
      if (u->getName() == name) ++n;
    return n;
  }
};

TEST_F(SkillsTest, PeriodicEventsRunTheirListsOnTime) {
  IntrusivePtr<Unit> spawner = board.createCreep("spawner", road, Point(400, 300));
  ASSERT_TRUE(spawner);
  std::vector<std::pair<int, int>> seen;  // (tanks, soldiers) at 2.9, 3.1, 6.1, 12.1 s
  float t = 0;
  for (int i = 0; i < 122; ++i) {
    // The board is not updated, so the new units stay where they appear and time passes for the
    // spawner alone.
    spawner->update(0.1f);
    t += 0.1f;
    // The update comes before this check, so i = 28 means 29 steps, or 2.9 s. The first samples
    // lie on both sides of 3 s because summed float steps can miss the exact moment.
    if (i == 28 || i == 30 || i == 60 || i == 120) seen.emplace_back(count("tank"), count("soldier"));
  }
  // Between 6.1 s and 12.1 s the soldiers go from two to four while the tanks stay at two, so one
  // event can go on after another has stopped adding units.
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 2}, {2, 4}}));
}

TEST_F(SkillsTest, LandingPartyHoldsACreepAndGoesHome) {
  // The third argument is the lifetime in seconds. The point is 10 away from the road and is
  // accepted; (400, 500) below is 200 away and is refused with a null pointer.
  IntrusivePtr<Unit> para = board.createActiveSkillUnit("paratrooper", Point(400, 310), 30, 1);
  ASSERT_TRUE(para);
  auto* soldier = dynamic_cast<UnitDesant*>(para.ptr());
  ASSERT_TRUE(soldier);
  EXPECT_EQ(soldier->getBasePosition(), Point(400, 310));
  EXPECT_EQ(board.createActiveSkillUnit("paratrooper", Point(400, 500), 30, 1), nullptr);  // too far from a road
  // Names without a unit file create nothing (a plain unit of the defaults would be a creep).
  EXPECT_EQ(board.createActiveSkillUnit("nosuchunit", Point(400, 310), 30, 1), nullptr);
  EXPECT_EQ(board.createBonusItem(Point(400, 310), "nosuchitem"), nullptr);
  // The refused calls must leave nothing behind: the one unit on the board is the first
  // paratrooper.
  EXPECT_EQ(board.getUnits().size(), 1u);

  IntrusivePtr<Unit> creep = board.createCreep("soldier", road, Point(200, 300));
  ASSERT_TRUE(creep);
  for (int i = 0; i < 120 && creep->currentStateName() != "stop"; ++i) board.update(0.05f);
  EXPECT_EQ(creep->currentStateName(), "stop");  // held by the soldier
  // Two more seconds let the soldier close in on the creep it already holds before their distance
  // is measured.
  for (int i = 0; i < 40; ++i) board.update(0.05f);
  EXPECT_EQ(para->get_target(), creep.ptr());
  EXPECT_LE(std::hypot(para->getPosition().x - creep->getPosition().x, para->getPosition().y - creep->getPosition().y), 31.f);

  creep->setCurrentHealth(0);
  for (int i = 0; i < 100; ++i) board.update(0.05f);
  // With its creep dead the soldier must drop it and walk back to its base point within 5 s (100
  // steps of 0.05 s).
  EXPECT_TRUE(soldier->isNearestBase());
  EXPECT_TRUE(soldier->getEngaged().empty());

  // Its lifetime over, the soldier leaves the board.
  for (int i = 0; i < 30 * 20; ++i) board.update(0.05f);
  // The loop alone covers 600 x 0.05 = 30 s, the full lifetime, so the time spent fighting before
  // it is a margin.
  EXPECT_EQ(count("paratrooper"), 0);
}

TEST_F(SkillsTest, ACreepLeftBehindBySoldiersWalksOn) {
  // A soldier whose time runs out lets its creep go.
  IntrusivePtr<Unit> para = board.createActiveSkillUnit("paratrooper", Point(400, 310), 30, 1);
  ASSERT_TRUE(para);
  IntrusivePtr<Unit> creep = board.createCreep("soldier", road, Point(200, 300));
  ASSERT_TRUE(creep);
  for (int i = 0; i < 200 && creep->currentStateName() != "stop"; ++i) board.update(0.05f);
  ASSERT_EQ(creep->currentStateName(), "stop");
  // Leaving the loop as soon as the soldier has no parent lets the creep's state be read right
  // after the release.
  for (int i = 0; i < 30 * 20 && para->getParent(); ++i) board.update(0.05f);
  EXPECT_EQ(count("paratrooper"), 0);
  EXPECT_EQ(creep->currentStateName(), "move");
  const float x = creep->getPosition().x;
  for (int i = 0; i < 20; ++i) board.update(0.05f);
  EXPECT_GT(creep->getPosition().x, x);

  // Of two soldiers holding one creep, the one that stays keeps it.
  auto* a = dynamic_cast<UnitDesant*>(board.createActiveSkillUnit("paratrooper", Point(700, 310), 30, 1).ptr());
  // Both pointers are raw and come from temporary IntrusivePtrs, so it is the board's hold on the
  // soldiers that keeps them valid here.
  auto* b = dynamic_cast<UnitDesant*>(board.createActiveSkillUnit("paratrooper", Point(700, 290), 30, 1).ptr());
  ASSERT_TRUE(a && b);
  // Both soldiers must have engaged the creep before one lets go; otherwise the first release
  // could be the last one and prove nothing.
  for (int i = 0; i < 200 && !(a->getEngaged().size() == 1 && b->getEngaged().size() == 1 && creep->currentStateName() == "stop"); ++i)
    board.update(0.05f);
  ASSERT_EQ(creep->currentStateName(), "stop");
  // Releasing does not restart the creep while another soldier still holds it. The second release
  // leaves no holder, and then it moves.
  a->releaseEngaged();
  EXPECT_EQ(creep->currentStateName(), "stop");
  b->releaseEngaged();
  EXPECT_EQ(creep->currentStateName(), "move");
}

TEST_F(SkillsTest, ARoadMineBurstsOnceAndLeavesTheBoard) {
  IntrusivePtr<Unit> mine = board.createBonusItem(Point(500, 300), "mine");
  ASSERT_TRUE(mine);
  IntrusivePtr<Unit> creep = board.createCreep("soldier", {Point(900, 300)}, Point(380, 300));
  ASSERT_TRUE(creep);
  for (int i = 0; i < 100 && mine->currentStateName() != "death"; ++i) board.update(0.05f);
  ASSERT_EQ(mine->currentStateName(), "death");
  EXPECT_LE(creep->getCurrentHealth(), 0.f);  // 160 against 100
  // The burst plays out (0.4 s), then the mine is gone from the board and the scene.
  board.update(0.05f);
  EXPECT_TRUE(board.getDyingUnits().count(mine));
  EXPECT_EQ(mine->currentStateName(), "death");
  for (int i = 0; i < 20; ++i) board.update(0.05f);
  EXPECT_FALSE(board.getDyingUnits().count(mine));
  EXPECT_EQ(count("mine"), 0);
  // The test's own IntrusivePtr keeps the mine alive after the board has dropped it, so it can
  // still be asked for its parent.
  EXPECT_EQ(mine->getParent(), nullptr);
}

TEST_F(SkillsTest, AirStrikeDropsThreeBombsAroundItsAim) {
  auto* director = engine::Director::getInstance();
  // The director is shared by the tests, so a scene that is already running is kept.
  if (!director->getRunningScene()) director->runWithScene(engine::Scene::create());
  ASSERT_TRUE(director->getRunningScene());
  // The bomb is not in the board's unit list, so board.update would not reach it. It runs from the
  // engine's step, which needs its layer in the running scene.
  director->getRunningScene()->addChild(board.getObjectsLayer());
  std::vector<IntrusivePtr<Unit>> creeps;
  for (int i = 0; i < 3; ++i) creeps.push_back(board.createCreep("tank", road, Point(490 + 10.f * i, 300)));
  IntrusivePtr<Unit> far = board.createCreep("tank", road, Point(800, 300));
  IntrusivePtr<Unit> bomb = board.createActiveSkillUnit("airstrike", Point(500, 300), 0, 1);
  ASSERT_TRUE(bomb);
  auto* airbomb = dynamic_cast<Airbomb*>(bomb.ptr());
  ASSERT_TRUE(airbomb);
  // The limit holds for x and y separately, so the points lie in a square of 100 x 100 around the
  // aim, not in a circle.
  for (const Point& p : airbomb->getBombPoints()) {
    EXPECT_LE(std::fabs(p.x - 500), 50.f);
    EXPECT_LE(std::fabs(p.y - 300), 50.f);
  }
  EXPECT_EQ(std::count(board.getUnits().begin(), board.getUnits().end(), bomb), 0);  // not a live unit
  for (int i = 0; i < 5; ++i) battle_test::engineStep(0.05f);
  // The tanks stand at x = 490, 500 and 510, close enough for all three bombs to hit each of them:
  // 300 - 15 = 285. The one at 800 shows that the blast has a limit.
  for (auto& c : creeps) EXPECT_FLOAT_EQ(c->getCurrentHealth(), 300.f - 3 * 5.f);  // 10 - armour 5, three times
  EXPECT_FLOAT_EQ(far->getCurrentHealth(), 300.f);
  EXPECT_EQ(bomb->getParent(), nullptr);
  // The scene outlives this test while the board does not, so the layer has to be taken out again.
  board.getObjectsLayer()->removeFromParent();
}

}  // namespace

namespace {

TEST_F(SkillsTest, FlamesFollowTheirTargetUntilTheBurningEnds) {
  auto* director = engine::Director::getInstance();
  if (!director->getRunningScene()) director->runWithScene(engine::Scene::create());
  engine::Node* layer = board.getObjectsLayer();
  director->getRunningScene()->addChild(layer);
  IntrusivePtr<Unit> creep = board.createCreep("tank", road, Point(500, 300));
  auto torch = make_intrusive<Unit>();
  torch->init("", "");
  pugi::xml_document doc;
  doc.load_string(R"(<t unittype="tower" effect_on_shoot="type:fire"><effects><positive damage="1" fireRate="2" fireTime="1"/></effects></t>)");
  torch->load(doc.first_child());
  // The creep was added before this count, so the difference below is made up of the flames alone.
  std::size_t before = layer->getChildrenCount();
  torch->applyDamageToTarget(creep);
  torch->applyDamageToTarget(creep);
  EXPECT_EQ(layer->getChildrenCount(), before + 2);
  creep->setPosition(Point(520, 300));
  battle_test::engineStep(0.1f);
  // The flame takes over the creep's position in the engine step, not at the moment the creep is
  // moved.
  EXPECT_EQ(layer->getChildren().back()->getPosition(), Point(520, 300));
  for (int i = 0; i < 15; ++i) {
    // The creep's update runs down the burning and the engine step runs the flames, so both are
    // needed. The 1.5 s exceed the fireTime of 1 s.
    creep->update(0.1f);
    battle_test::engineStep(0.1f);
  }
  EXPECT_EQ(layer->getChildrenCount(), before);  // both flames went out together
  layer->removeFromParent();
}

}  // namespace

namespace {

TEST_F(SkillsTest, HeroCommandSkillCallsInItsUnitsOnceAndHoldsTheHero) {
  IntrusivePtr<Hero> hero = board.createHero(0, Point(300, 300));
  ASSERT_TRUE(hero);
  ASSERT_EQ(hero->getActiveSkills().size(), 1u);
  IntrusivePtr<UnitActiveSkill> skill = hero->getActiveSkills()[0];
  std::vector<bool> told;
  hero->skillObserver().add(1, [&told](bool executing) { told.push_back(executing); });
  // A refused start does not use up the skill or tell the observer: the next call still brings two
  // soldiers, and told holds a single true.
  EXPECT_FALSE(skill->startExecution(Point(400, 500)));  // too far from a road
  ASSERT_TRUE(skill->startExecution(Point(400, 310)));
  board.update(0.1f);
  EXPECT_EQ(count("paratrooper"), 2);  // the skill table's count for "desant"
  EXPECT_EQ(told, (std::vector<bool>{true}));
  EXPECT_TRUE(skill->execution());
  for (int i = 0; i < 16; ++i) board.update(0.1f);
  // About 1.7 s after the start the hero is free again, and the observer hears of the end once.
  EXPECT_FALSE(skill->execution());
  EXPECT_EQ(told, (std::vector<bool>{true, false}));

  ASSERT_TRUE(skill->startExecution(Point(400, 310)));  // used up: starts, creates nothing
  for (int i = 0; i < 20; ++i) board.update(0.1f);
  EXPECT_EQ(count("paratrooper"), 2);
}

TEST_F(SkillsTest, UpgradedTowerKeepsItsFiringCycle) {
  IntrusivePtr<Unit> gun = board.buildTower("gun", 1, nullptr);
  gun->setTimer(0.3f);
  gun->setShotsLeft(0);
  // The old tower is passed in so that the new one takes over its timer and remaining shots.
  // Damage comes from level 2 instead. Without the handover an upgrade would restart the firing
  // cycle.
  IntrusivePtr<Unit> gun2 = board.buildTower("gun", 2, gun);
  EXPECT_FLOAT_EQ(gun2->getTimer(), 0.3f);
  EXPECT_EQ(gun2->getShotsLeft(), 0);
  EXPECT_FLOAT_EQ(gun2->getEffect().damage, 40.f);
}

}  // namespace

namespace {

TEST_F(SkillsTest, SniperAimsAtTheLastCreepInRangeAndShootsOnce) {
  std::vector<IntrusivePtr<Unit>> creeps;
  for (int i = 0; i < 3; ++i) creeps.push_back(board.createCreep("soldier", road, Point(400 + 50.f * i, 300)));
  auto sniper = make_intrusive<Unit>();
  sniper->init("", "");
  pugi::xml_document doc;
  doc.load_string(R"(<s unittype="tower"><skills><sniper delay="10" prepare="2" colling="0.5" radius="300">
      <effects><positive damage="50"/></effects></sniper></skills></s>)");
  sniper->load(doc.first_child());
  // The creeps are about 71, 50 and 71 away, all within the radius of 300. The nearest is the
  // middle one, so choosing creeps[2] shows that order decides and not distance.
  sniper->setPosition(Point(450, 350));
  auto* skill = dynamic_cast<UnitSniper*>(sniper->getSkills()[0].ptr());
  ASSERT_TRUE(skill);
  // Past the delay of 10 s but short of 10 + 2 = 12 s, the skill has picked its target and has not
  // fired.
  for (int i = 0; i < 110; ++i) sniper->update(0.1f);  // 11 s: aiming
  EXPECT_EQ(skill->getPhase(), 1);
  EXPECT_EQ(skill->getTarget(), creeps[2].ptr());
  EXPECT_TRUE(skill->execution());
  for (int i = 0; i < 12; ++i) sniper->update(0.1f);  // the shot at about 12 s
  EXPECT_FLOAT_EQ(creeps[2]->getCurrentHealth(), 50.f);
  EXPECT_FLOAT_EQ(creeps[0]->getCurrentHealth(), 100.f);
  EXPECT_FLOAT_EQ(sniper->getEffect().damage, 0.f);  // its own record is back
  // These 0.6 s outlast the colling of 0.5 s, after which the skill is back in phase 0 and no
  // longer holds the sniper.
  for (int i = 0; i < 6; ++i) sniper->update(0.1f);
  EXPECT_EQ(skill->getPhase(), 0);
  EXPECT_FALSE(skill->execution());
}

}  // namespace
