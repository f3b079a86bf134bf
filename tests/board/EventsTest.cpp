/*
 * Tests battle events, the named actions that level and unit data can trigger, by running them
 * against a live board. An event is built by the factory from its type name, gets its parameters
 * as text and is executed with the node that owns it. The fixture puts three soldiers of 100
 * health on one straight road, 20 apart, and the tests then read health, money, delays or
 * positions. The environment is constructed before the board because the board relies on the data
 * folder and the registered types.
 */
#include <gtest/gtest.h>

#include "board/BattleEvents.h"
#include "board/GameBoard.h"
#include "framework/Factory.h"
#include "tests/board/BoardTestEnv.h"
#include "units/Hero.h"

namespace {

using battle_test::Env;

IntrusivePtr<EventBase> event(const std::string& type, std::initializer_list<std::pair<const char*, const char*>> params) {
  // The factory can only build types it knows, so they are registered before the first build.
  registerBattleTypes();
  IntrusivePtr<EventBase> e = Factory::shared().build<EventBase>(type);
  for (auto& [k, v] : params) e->setParam(k, v);
  return e;
}

// Builds a unit from inline XML, so a test can set the few attributes it needs without a unit
// file.
IntrusivePtr<Unit> unitFrom(const char* xml) {
  auto u = make_intrusive<Unit>();
  u->init("", "");
  pugi::xml_document doc;
  doc.load_string(xml);
  u->load(doc.first_child());
  return u;
}

struct EventsTest : ::testing::Test {
  Env env;
  GameBoard board;
  std::vector<IntrusivePtr<Unit>> creeps;
  void SetUp() override {
    std::vector<Point> road{Point(100, 300), Point(900, 300)};
    board.setCreepsRoutes({TripleRoute{UnitLayer::earth, false, road, {}, {}}});
    // The creeps stand at x = 300, 320 and 340; the distances in the tests below follow from this.
    for (int i = 0; i < 3; ++i) creeps.push_back(board.createCreep("soldier", road, Point(300 + 20.f * i, 300)));
  }
};

TEST_F(EventsTest, AreaDamageBorrowsRadiusAndKindOnlyForTheHit) {
  // The bomb carries its own radius, sector angle and type, which differ from what the hit uses.
  // After the event all three must read as before.
  IntrusivePtr<Unit> bomb = unitFrom(R"(<b unittype="other" radius="5" sectorangle="10"><effects><positive damage="30"/></effects></b>)");
  bomb->setPosition(Point(310, 300));
  // From x = 310 the first two creeps are 10 away and lose 30 of their 100 health.
  event("areadamage", {{"radius", "25"}})->execute(bomb);
  EXPECT_FLOAT_EQ(creeps[0]->getCurrentHealth(), 70.f);
  EXPECT_FLOAT_EQ(creeps[1]->getCurrentHealth(), 70.f);
  EXPECT_FLOAT_EQ(creeps[2]->getCurrentHealth(), 100.f);  // 30 away
  EXPECT_FLOAT_EQ(bomb->getRadius(), 5.f);
  EXPECT_FLOAT_EQ(bomb->getDamageBySectorAngle(), 10.f);
  EXPECT_EQ(bomb->getType(), UnitType::other);
}

TEST_F(EventsTest, DestroyTargetTakesTheFirstAllowedAndPays) {
  IntrusivePtr<Unit> owner = unitFrom(R"(<o/>)");
  owner->setPosition(Point(320, 300));
  int gears = ScoreCounter::shared().getMoney(currency::kGears);
  // All three creeps are within 100, and the second stands exactly at the owner. The first two on
  // the board are taken, so it is board order that counts and not distance. Each destroyed creep
  // pays 5 gears, 10 together.
  event("destroytarget", {{"allowunits", "soldier"}, {"count", "2"}, {"radius", "100"}, {"gears", "5"}})->execute(owner);
  EXPECT_FLOAT_EQ(creeps[0]->getCurrentHealth(), 0.f);
  EXPECT_FLOAT_EQ(creeps[1]->getCurrentHealth(), 0.f);
  EXPECT_FLOAT_EQ(creeps[2]->getCurrentHealth(), 100.f);
  EXPECT_EQ(ScoreCounter::shared().getMoney(currency::kGears), gears + 10);
  // Without "allowunits" no unit qualifies, however many are in range.
  event("destroytarget", {{"radius", "100"}, {"count", "5"}})->execute(owner);  // nothing allowed
  EXPECT_FLOAT_EQ(creeps[2]->getCurrentHealth(), 100.f);
  // Not a unit: nothing happens.
  IntrusivePtr<NodeExt_> plain = NodeExt_::create();
  event("destroytarget", {{"allowunits", "soldier"}, {"count", "5"}, {"radius", "9999"}})->execute(plain);
  EXPECT_FLOAT_EQ(creeps[2]->getCurrentHealth(), 100.f);
}

TEST_F(EventsTest, RateTowersChangesOtherTowersDelays) {
  const char* tower = R"(<t unittype="tower"><machine_unit><params><state_readyfire delay="2"/></params></machine_unit></t>)";
  IntrusivePtr<Unit> a = unitFrom(tower), b = unitFrom(tower);
  a->setPosition(Point(500, 400));
  b->setPosition(Point(520, 400));
  board.addUnit(a);
  board.addUnit(b);
  // The towers are 20 apart, within the radius of 50. The delay is multiplied by the rate: 2 x 0.5
  // = 1.
  event("ratetowers", {{"property", "rate"}, {"rate", "0.5"}, {"radius", "50"}})->execute(a);
  EXPECT_FLOAT_EQ(a->getReadyFireDelay(), 2.f);  // not itself
  EXPECT_FLOAT_EQ(b->getReadyFireDelay(), 1.f);
  // "inverted" divides by the same rate, 1 / 0.5 = 2, so a temporary bonus can be undone exactly.
  event("ratetowers", {{"property", "rate"}, {"rate", "0.5"}, {"radius", "50"}, {"inverted", "yes"}})->execute(a);
  EXPECT_FLOAT_EQ(b->getReadyFireDelay(), 2.f);
}

TEST_F(EventsTest, CreateUnitSpawnsOnTheOwnersRoadWithItsCostAndRate) {
  IntrusivePtr<Unit> mother = creeps[0];
  // Cost and rate are changed before the event so that inherited values can be told from those of
  // the unit file: a soldier has 100 health, and rate 2 makes it 200.
  mother->setCost(7);
  mother->setRate(2);
  std::size_t before = board.getUnits().size();
  event("createunit", {{"units", "soldier,soldier"}, {"radius", "10"}})->execute(mother);
  ASSERT_EQ(board.getUnits().size(), before + 2);
  IntrusivePtr<Unit> child = board.getUnits().back();
  EXPECT_EQ(child->getCost(), 7u);
  EXPECT_FLOAT_EQ(child->getHealth(), 200.f);
  // The child stands at the given radius from its mother, in whatever direction, so only the
  // distance is compared.
  EXPECT_NEAR(std::hypot(child->getPosition().x - mother->getPosition().x, child->getPosition().y - mother->getPosition().y),
              10.f, 0.01f);
  event("createunit", {{"units", "soldier"}, {"unittype", "tower"}})->execute(mother);
  EXPECT_EQ(board.getUnits().size(), before + 2);
}

TEST_F(EventsTest, HeroMoveFindsTheHeroByName) {
  IntrusivePtr<Hero> hero = board.createHero(0, Point(200, 300));
  ASSERT_TRUE(hero);
  // No hero has this name, so nothing moves. The hero may be named by "hero" or by "target", and
  // the event needs no owner.
  event("heromove", {{"hero", "hero9"}, {"to", "600x300"}})->execute(nullptr);
  EXPECT_EQ(hero->getBasePosition(), Point(200, 300));
  event("heromove", {{"target", "hero1"}, {"to", "600x300"}})->execute(nullptr);
  EXPECT_EQ(hero->getBasePosition(), Point(600, 300));
}

}  // namespace
