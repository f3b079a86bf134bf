/*
 * Single units, movers, bullets and heroes are built from short XML texts or by a GameBoard,
 * driven by fixed time steps and compared with hand-worked numbers. Units made by unitFrom belong
 * to no board, so the test must call update or updateMachine on them itself; board.update drives
 * what was added to or created by a board. Changes such as slowdown, burning and the start of a
 * death show up in an update, not in the call that causes them, so tests step once before they
 * look. Step counts are chosen to end just past a duration, since summed floats may fall short of
 * it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "board/GameBoard.h"
#include "tests/board/BoardTestEnv.h"
#include "units/Bullet.h"
#include "units/Hero.h"
#include "units/UnitSkill.h"

namespace {

using battle_test::Env;

// A unit read from an XML text, that notes the times of its shots.
class ProbeUnit : public Unit {
 public:
  std::vector<float> shots;
  float clock = 0;
  // The time is noted before the base class acts, and the call is passed on so that the unit fires
  // as usual. The test advances clock after each machine step, so a shot carries the time at which
  // its step began.
  void on_shoot(unsigned i) override {
    shots.push_back(clock);
    Unit::on_shoot(i);
  }
};

// Builds a unit from the first element of the text. The name of that element is free, as the tests
// use several; attributes and child elements carry the data. T must be a Unit type with the same
// init and load, such as ProbeUnit.
template <class T = Unit>
IntrusivePtr<T> unitFrom(const char* xml) {
  auto u = make_intrusive<T>();
  u->init("", "");
  pugi::xml_document doc;
  doc.load_string(xml);
  u->load(doc.first_child());
  return u;
}

struct UnitsTest : ::testing::Test {
  Env env;
};

TEST_F(UnitsTest, FiringCycleOfAChargedTower) {
  // The attribute havetarget="no" lets the tower fire with nothing to aim at. Counted from the
  // first shot, a volume of 3 and a delay of 0.5 s give shots at 0, 0.5 and 1.0 s, then 3.5 s
  // after the recharge.
  auto u = unitFrom<ProbeUnit>(R"(<t>
    <machine_unit start_state="readyfire">
      <transitions><readyfire charge="charging"/><charging ready="readyfire"/></transitions>
      <params><state_readyfire charge_volume="3" delay="0.5" havetarget="no"/><state_charging duration="2"/></params>
    </machine_unit></t>)");
  const float dt = 0.01f;
  for (int i = 0; i < 500; ++i) {
    u->updateMachine(dt);
    u->clock += dt;
  }
  ASSERT_GE(u->shots.size(), 6u);
  // The tolerance is two steps of 0.01 s, as a shot can only fall on a step.
  EXPECT_NEAR(u->shots[1] - u->shots[0], 0.5f, 0.02f);
  EXPECT_NEAR(u->shots[2] - u->shots[1], 0.5f, 0.02f);
  // "charge" after the last interval (1.5 s), then two seconds of charging.
  EXPECT_NEAR(u->shots[3] - u->shots[0], 3.5f, 0.04f);
  EXPECT_NEAR(u->shots[4] - u->shots[3], 0.5f, 0.02f);
}

TEST_F(UnitsTest, UnitWithoutChargingFiresItsVolumeOnce) {
  auto u = unitFrom<ProbeUnit>(R"(<t><machine_unit start_state="readyfire">
      <params><state_readyfire charge_volume="2" delay="0.1" havetarget="no"/></params></machine_unit></t>)");
  for (int i = 0; i < 100; ++i) u->updateMachine(0.05f);
  // There is no transition to a charging state here, so the volume is not refilled, although 5 s
  // would be enough for many more shots.
  EXPECT_EQ(u->shots.size(), 2u);
}

TEST_F(UnitsTest, HitsThroughArmourElementsAndShield) {
  auto victim = unitFrom(R"(<v health="100"><effects><positive armor="15" fireResist="2"/></effects>
      <skills><skillcounter skilltype="shield" skillvalue="0.5" damage="1" timeactive="4"/></skills></v>)");
  auto weak = unitFrom(R"(<a><effects><positive damage="10" fireRate="4" fireTime="3"/></effects></a>)");
  victim->applyDamage(weak, 1.0f);
  EXPECT_FLOAT_EQ(victim->getCurrentHealth(), 100.f);  // 10 against armour 15
  // Resistance is taken off the burn rate, 4 - 2 = 2, and the amount is that rate times the burn's
  // duration: 2 x 3 s = 6. Armour that stops the hit does not stop the burn.
  EXPECT_FLOAT_EQ(victim->getEffect().fireRate, 2.f);
  EXPECT_FLOAT_EQ(victim->getEffect().fireAmount, 6.f);
  // The shield opens after damage="1" hits, and from then on the victim takes half the damage for
  // 4 s. The second hit below relies on this.
  EXPECT_FLOAT_EQ(victim->getDamageTakenRate(), 0.5f);  // the zero hit still counted

  auto strong = unitFrom(R"(<a><effects><positive damage="55" fireRate="1" fireTime="5"/></effects></a>)");
  victim->applyDamage(strong, 1.0f);
  EXPECT_FLOAT_EQ(victim->getCurrentHealth(), 80.f);  // (55 - 15) x 0.5
  // Rate and time are judged separately: the second hit's rate of 1 is below the resistance of 2
  // and cannot replace the burn, yet its longer time of 5 s is taken.
  EXPECT_FLOAT_EQ(victim->getEffect().fireTimeLeft, 5.f);
  EXPECT_FLOAT_EQ(victim->getEffect().fireRate, 2.f);  // the stronger burn stays

  // Burning: 2 per second through the shield (0.5) while the shield lasts 4 s.
  for (int i = 0; i < 10; ++i) victim->update(0.1f);
  // One second of burning costs 2 x 0.5 = 1 health, so 80 becomes 79.
  EXPECT_NEAR(victim->getCurrentHealth(), 79.f, 0.06f);
  for (int i = 0; i < 40; ++i) victim->update(0.1f);
  // Five seconds have passed, so the shield of 4 s is over and damage counts in full again.
  EXPECT_FLOAT_EQ(victim->getDamageTakenRate(), 1.f);
  for (int i = 0; i < 20; ++i) victim->update(0.1f);
  EXPECT_FLOAT_EQ(victim->getEffect().fireAmount, 0.f);  // burnt out after 5 s
  float after = victim->getCurrentHealth();
  victim->update(0.1f);
  // One more step without loss shows that the burn has really ended and is not merely reported as
  // zero.
  EXPECT_FLOAT_EQ(victim->getCurrentHealth(), after);
}

TEST_F(UnitsTest, SlowdownKeepsTheStrongestWhileItLasts) {
  auto creep = unitFrom(R"(<c velocity="40"/>)");
  auto slow = unitFrom(R"(<a velocityRate="0.5" velocityTime="2"/>)");
  auto mild = unitFrom(R"(<a velocityRate="0.8" velocityTime="1"/>)");
  creep->applyDamage(slow, 1);
  creep->update(0.1f);
  EXPECT_FLOAT_EQ(creep->getMover().getVelocity(), 20.f);
  creep->applyDamage(mild, 1);
  creep->update(0.1f);
  // The milder hit would give 40 x 0.8 = 32, but the stronger slowdown is still running and keeps
  // the speed at 20.
  EXPECT_FLOAT_EQ(creep->getMover().getVelocity(), 20.f);
  for (int i = 0; i < 20; ++i) creep->update(0.1f);
  // By now 2.2 s have passed since the strong hit, more than its 2 s, so the full speed returns.
  EXPECT_FLOAT_EQ(creep->getMover().getVelocity(), 40.f);
}

TEST_F(UnitsTest, MoverSpeedsAnglesAndJoiningARoute) {
  Mover m;
  m.setVelocity(40);
  m.setRoute({Point(0, 0), Point(0, -1000)});
  m.update(1.0f);
  EXPECT_NEAR(m.getPosition().y, -20.f, 1e-3);  // vertical motion at half speed
  m.setRoute({Point(0, 0), Point(1000, 0)});
  m.update(1.0f);
  EXPECT_NEAR(m.getPosition().x, 40.f, 1e-3);

  bool finished = false;
  Mover one;
  one.setVelocity(10);
  one.setOnFinish([&finished] { finished = true; });
  one.setRoute({Point(5, 5)});
  // A route of one point puts the mover there at once. The next update must report the finish and
  // leave the position alone, with no second point to head for.
  EXPECT_EQ(one.getPosition(), Point(5, 5));
  one.update(0.1f);
  EXPECT_TRUE(finished);
  EXPECT_EQ(one.getPosition(), Point(5, 5));

  Mover facing;
  facing.setAllowAngles({0, 90, 180, 270});
  // A direction snaps to an allowed angle less than 45 degrees away. Angles grow clockwise with y
  // pointing up, so straight down is 90.
  facing.setAngleThresold(45);
  facing.setDirection(Point(0, -1));
  EXPECT_EQ(facing.getCurrentAngle(), 90u);  // down
  facing.setDirection(Point(1, -1));         // 45: on the open edge of two windows
  // At exactly 45 neither 0 nor 90 matches, so the angle from the previous direction stays.
  EXPECT_EQ(facing.getCurrentAngle(), 90u);
  facing.setDirection(Point(-1, 0.1f));
  // This direction is about 186 degrees, within the window around 180.
  EXPECT_EQ(facing.getCurrentAngle(), 180u);

  auto u = unitFrom(R"(<c velocity="10"/>)");
  u->setPosition(Point(20, 0));
  u->moveByRoute({Point(0, 0), Point(10, 0), Point(20, 0), Point(30, 0), Point(40, 0)});
  // The unit already stands on the third point, so the two before it are dropped; otherwise it
  // would walk back to the start first.
  EXPECT_EQ(u->getMover().getRoute(), (std::vector<Point>{Point(20, 0), Point(30, 0), Point(40, 0)}));
}

TEST_F(UnitsTest, FilePropertiesAndHealthRate) {
  auto any = unitFrom(R"(<u unitlayer="" allowtargets="sky,earth,sky" bullet_params="90,45,10x5|0,0,1x2|90,30,0x0"/>)");
  EXPECT_EQ(any->getUnitLayer(), UnitLayer::any);
  // The list keeps its order and its duplicates.
  EXPECT_EQ(any->getAllowTargets(), (std::vector<UnitLayer>{UnitLayer::sky, UnitLayer::earth, UnitLayer::sky}));
  // Entries are separated by bars and keyed by their first number. The key 90 occurs twice, so 45
  // is replaced by 30.
  EXPECT_FLOAT_EQ(any->getBulletParams()[90].startAngle, 30.f);  // the later entry wins
  EXPECT_EQ(any->getBulletParams()[0].offset, Point(1, 2));
  EXPECT_FLOAT_EQ(any->getHealth(), 1.f);
  EXPECT_FLOAT_EQ(any->getCurrentHealth(), 1.f);

  auto plain = unitFrom(R"(<u health="100"/>)");
  // A unit without the unitlayer attribute belongs to the earth layer.
  EXPECT_EQ(plain->getUnitLayer(), UnitLayer::earth);
  plain->setRate(2);
  // The rate multiplies both maximum and current health, 100 x 2 = 200, so the unit stays at full
  // health and its bar stays hidden. At 50 of 200 the bar appears and shows 0.25.
  EXPECT_FLOAT_EQ(plain->getCurrentHealth(), 200.f);
  EXPECT_FLOAT_EQ(plain->getHealth(), 200.f);
  EXPECT_FALSE(plain->getHealthIndicator()->isVisible());
  plain->setCurrentHealth(50);
  EXPECT_TRUE(plain->getHealthIndicator()->isVisible());
  EXPECT_FLOAT_EQ(plain->getHealthIndicator()->getProgress(), 0.25f);
}

TEST_F(UnitsTest, BulletsHitOnArrivalAndMissAMovedTarget) {
  GameBoard board;
  auto shooter = unitFrom(R"(<s unittype="tower"><effects><positive damage="30"/></effects></s>)");
  auto target = unitFrom(R"(<c health="100"/>)");
  shooter->setPosition(Point(100, 100));
  target->setPosition(Point(200, 100));
  IntrusivePtr<Bullet> b = Bullet::create("ini/units/arrow.xml", shooter, target, 0, shooter->getPosition());
  ASSERT_TRUE(b);
  board.addUnit(b);
  int frames = 0;
  // Losing its parent is the sign that the bullet has left the board; the limit of 100 frames
  // stops a bullet that does not arrive.
  while (b->getParent() && frames < 100) {
    board.update(0.05f);
    ++frames;
  }
  EXPECT_FLOAT_EQ(target->getCurrentHealth(), 70.f);
  EXPECT_EQ(frames, 8);  // 300 x 0.35 s reaches 100 on the 7th frame; the 8th ends the flight
  // Shooter and target were not added to the board, so an empty list means that the bullet is
  // gone.
  EXPECT_TRUE(board.getUnits().empty());

  IntrusivePtr<Bullet> miss = Bullet::create("ini/units/arrow.xml", shooter, target, 0, shooter->getPosition());
  board.addUnit(miss);
  target->setPosition(Point(200, 150));  // it walked away; the arrow flies to the old point
  for (int i = 0; i < 20; ++i) board.update(0.05f);
  // The arrow reaches its old aim in 8 frames, well within these 20, and the target 50 away keeps
  // the 70 left by the first arrow.
  EXPECT_FLOAT_EQ(target->getCurrentHealth(), 70.f);
  EXPECT_TRUE(board.getUnits().empty());  // the missed arrow is gone too
}

TEST_F(UnitsTest, ParabolaPeaksAboveTheLine) {
  auto shooter = unitFrom(R"(<s/>)");
  auto target = unitFrom(R"(<c/>)");
  target->setPosition(Point(400, 0));
  IntrusivePtr<Bullet> b = Bullet::create("ini/units/shell.xml", shooter, target, 0, Point(0, 0));
  ASSERT_TRUE(b);
  EXPECT_FLOAT_EQ(b->getParabolicHeight(), 200.f);
  // The duration is checked as a range and then used as it is, so the midpoint below holds for
  // whichever value the bullet has.
  float d = b->getFlightDuration();
  EXPECT_GE(d, 0.8f);
  EXPECT_LT(d, 1.2f);
  Point mid = b->computePositionParabolic(d / 2);
  // Halfway along the 400 of the flight, x is 200 and the arc adds its full height of 200 to the
  // line at y = 0.
  EXPECT_NEAR(mid.x, 200.f, 1e-3);
  EXPECT_NEAR(mid.y, 200.f, 1e-3);
}

TEST_F(UnitsTest, MedicHealsTheFirstWoundedCreepsAndHoldsStill) {
  GameBoard board;
  board.setCreepsRoutes({TripleRoute{UnitLayer::earth, false, {Point(100, 100), Point(900, 100)}, {}, {}}});
  std::vector<IntrusivePtr<Unit>> creeps;
  for (int i = 0; i < 3; ++i) {
    IntrusivePtr<Unit> c = board.createCreep("soldier", {Point(100, 100), Point(900, 100)}, Point(100 + 10.f * i, 100));
    ASSERT_TRUE(c);
    c->setCurrentHealth(50);
    creeps.push_back(c);
  }
  auto medic = unitFrom(R"(<m unittype="creep" health="10">
      <machine_unit><transitions><sleep stop="stop"/><stop move="move"/></transitions></machine_unit>
      <skills><medic frequence="5" duration="2" health="30" maxtargets="2" radius="100"/></skills></m>)");
  medic->setPosition(Point(110, 100));
  for (int i = 0; i < 51; ++i) medic->update(0.1f);
  // The creeps are 10, 0 and 10 away from the medic, all in range. With maxtargets at 2 the first
  // two in order gain 30 each, and the third goes without although it is as near as the first.
  EXPECT_FLOAT_EQ(creeps[0]->getCurrentHealth(), 80.f);
  EXPECT_FLOAT_EQ(creeps[1]->getCurrentHealth(), 80.f);
  EXPECT_FLOAT_EQ(creeps[2]->getCurrentHealth(), 50.f);
  // The transition from sleep to stop in the XML is what lets the skill hold the medic while it
  // heals.
  EXPECT_EQ(medic->currentStateName(), "stop");
  EXPECT_TRUE(medic->getSkills()[0]->execution());
  for (int i = 0; i < 21; ++i) medic->update(0.1f);
  // The healing lasts 2 s, and 21 more steps pass its end.
  EXPECT_FALSE(medic->getSkills()[0]->execution());
}

TEST_F(UnitsTest, HeroLevelsSkillsAndWalkingAlongRoads) {
  HeroExp& exp = HeroExp::shared();
  EXPECT_FLOAT_EQ(exp.getLevel(0), 1.f);
  // The whole part is the level, counted from 1, and the fraction is the progress to the next one:
  // 150 lies a quarter of the way from level 2 to level 3.
  EXPECT_FLOAT_EQ(exp.getLevel(150), 2.25f);
  EXPECT_FLOAT_EQ(exp.getLevel(700), 4.f);
  EXPECT_EQ(exp.getMaxLevel(), 4u);
  EXPECT_EQ(exp.getLevelForUnlockHero("hero2"), 3u);
  EXPECT_FALSE(exp.isHeroAvailabled("hero2"));
  exp.setEXP("hero1", 650, true);
  EXPECT_FLOAT_EQ(exp.getEXP("hero1"), 650.f);

  GameBoard board;
  board.setCreepsRoutes({TripleRoute{UnitLayer::earth, false, {Point(0, 300), Point(200, 300), Point(400, 300), Point(600, 300)}, {}, {}}});
  IntrusivePtr<Hero> hero = board.createHero(0, Point(200, 300));
  ASSERT_TRUE(hero);
  EXPECT_FLOAT_EQ(hero->getHealth(), 240.f);  // skill 0 at level 0: health x 1.2
  EXPECT_FLOAT_EQ(hero->getEffect().damage, 15.f);

  hero->moveTo(Point(560, 340));  // 40 from the road
  // The base point moves as soon as the order is accepted, before the hero has walked. The route
  // ends at the ordered point itself, not at the nearest point of the road.
  EXPECT_EQ(hero->getBasePosition(), Point(560, 340));
  EXPECT_EQ(hero->currentStateName(), "move");
  EXPECT_EQ(hero->getMover().getRoute().back(), Point(560, 340));
  for (int i = 0; i < 200; ++i) board.update(0.05f);
  EXPECT_NEAR(hero->getPosition().x, 560.f, 5.f);  // within one step
  EXPECT_NEAR(hero->getPosition().y, 340.f, 5.f);

  hero->moveTo(Point(300, 400));  // 100 from every road: no route
  // A refused order leaves the old base point in place, so the hero still has a valid place to
  // stand.
  EXPECT_EQ(hero->getBasePosition(), Point(560, 340));
}

TEST_F(UnitsTest, HeroComesBackAfterItsDeath) {
  GameBoard board;
  board.setCreepsRoutes({TripleRoute{UnitLayer::earth, false, {Point(0, 300), Point(600, 300)}, {}, {}}});
  IntrusivePtr<Hero> hero = board.createHero(0, Point(200, 300));
  ASSERT_TRUE(hero);
  std::vector<float> seen;
  hero->healthObserver().add(1, [&seen](float current, float) { seen.push_back(current); });
  hero->setCurrentHealth(0);
  board.update(0.1f);  // the board sees it without health and starts its death
  EXPECT_EQ(hero->currentStateName(), "death");
  // Earlier reports, such as the drop to zero, are discarded so that the last value seen comes
  // from the time of lying dead.
  seen.clear();
  for (int i = 0; i < 50; ++i) board.update(0.1f);
  ASSERT_FALSE(seen.empty());
  EXPECT_NEAR(seen.back(), 240.f * 0.5f, 3.f);  // the portrait refills while it lies dead
  // The observer is told a rising value for display while the hero's real health stays at zero
  // until it comes back.
  EXPECT_FLOAT_EQ(hero->getCurrentHealth(), 0.f);
  for (int i = 0; i < 60; ++i) board.update(0.1f);
  // About 11 s after the death the hero is back at full health; half was reached after 5 s, so the
  // return takes about 10 s.
  EXPECT_FLOAT_EQ(hero->getCurrentHealth(), 240.f);
  EXPECT_EQ(board.getHeroes().size(), 1u);
  // The return must put the same hero back into the unit list once, neither leaving it out nor
  // adding it twice.
  EXPECT_EQ(std::count(board.getUnits().begin(), board.getUnits().end(), hero), 1);
}

}  // namespace
