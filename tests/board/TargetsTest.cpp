/*
 * Checks how the board hands out targets, first by comparison with a slow reference and then with
 * a few hand-placed units. Units are built from short XML strings, so each case states just the
 * attributes it needs. The reference asks the board's own checkAvailableTarget, so the random test
 * covers which targets are kept, added and in what order, while the second test pins the sector
 * and edge checks themselves.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "board/GameBoard.h"
#include "tests/board/BoardTestEnv.h"
#include "units/UnitDesant.h"

namespace {

using battle_test::Env;

// The rule in its plain form: keep the still available targets, then fill up from every live
// unit in order.
std::vector<IntrusivePtr<Unit>> plainTargets(const GameBoard& board, Unit* a) {
  std::vector<IntrusivePtr<Unit>> list;
  for (auto& t : a->targets())
    if (board.checkAvailableTarget(t, a)) list.push_back(t);
  // A negative limit becomes 0 here, as the cast would otherwise turn it into a huge count. The
  // limit stops only the filling below; kept targets are not cut to it.
  std::size_t max = static_cast<std::size_t>(std::max(0, a->getMaxTargets()));
  for (auto& u : board.getUnits()) {
    if (list.size() >= max) break;
    // A kept target comes up again in this walk and would otherwise take a second slot.
    if (std::find(list.begin(), list.end(), u) != list.end()) continue;
    if (board.checkAvailableTarget(u, a)) list.push_back(u);
  }
  return list;
}

IntrusivePtr<Unit> unitFrom(const std::string& xml) {
  auto u = make_intrusive<Unit>();
  u->init("", "");
  pugi::xml_document doc;
  doc.load_string(xml.c_str());
  u->load(doc.first_child());
  return u;
}

TEST(TargetsTest, TargetChoiceMatchesThePlainRuleOnAMixedBoard) {
  Env env;
  GameBoard board;
  // A fixed seed repeats the same board on each run with the same build.
  std::srand(7);
  const char* kinds[] = {"creep", "tower", "desant", "hero", "other"};
  const char* layers[] = {"earth", "sky", "sea"};
  for (int i = 0; i < 80; ++i) {
    std::string xml = std::string("<u unittype=\"") + kinds[std::rand() % 5] + "\" unitlayer=\"" + layers[std::rand() % 3] +
                      "\" radius=\"" + std::to_string(50 + std::rand() % 200) + "\" maxtargets=\"" +
                      std::to_string(1 + std::rand() % 3) + "\"" + (std::rand() % 2 ? " allowtargets=\"earth,sea\"" : "") + "/>";
    IntrusivePtr<Unit> u = unitFrom(xml);
    Point p(static_cast<float>(std::rand() % 1024), static_cast<float>(std::rand() % 768));
    u->setPosition(p);
    board.addUnit(u);
  }
  for (int round = 0; round < 5; ++round) {
    // Move some units and kill some, then compare every unit's choice.
    for (auto& u : board.getUnits()) {
      if (std::rand() % 4 == 0) u->setPosition(Point(static_cast<float>(std::rand() % 1024), static_cast<float>(std::rand() % 768)));
      if (std::rand() % 20 == 0) u->setCurrentHealth(0);
    }
    // The expected lists must be complete before the refresh, because plainTargets starts from the
    // targets each unit still holds.
    std::map<Unit*, std::vector<IntrusivePtr<Unit>>> expected;
    // Targets are handed out in order and no choice depends on another, so the plain rule
    // can be evaluated for everybody first.
    for (auto& a : board.getUnits()) expected[a] = plainTargets(board, a);
    board.refreshTargetsForTowers();
    for (auto& a : board.getUnits()) EXPECT_EQ(a->targets(), expected[a]) << "round " << round;
  }
}

TEST(TargetsTest, SectorTestDoesNotWrapAndAreaKeepsAMargin) {
  Env env;
  GameBoard board;
  IntrusivePtr<Unit> gun = unitFrom(R"(<g unittype="tower" radius="500" damagebysector="yes" sectorangle="30"/>)");
  gun->getMover().setAllowAngles({350});
  gun->getMover().setAngleThresold(20);
  gun->getMover().setDirection(Point(1, 0.1f));  // about 354: inside the window of 350
  ASSERT_EQ(gun->getSectorDirection(), 350);
  gun->setPosition(Point(500, 400));
  IntrusivePtr<Unit> above = unitFrom(R"(<c/>)"), level = unitFrom(R"(<c/>)");
  above->setPosition(Point(600, 400 - 17.6f));  // direction 10 degrees
  level->setPosition(Point(600, 400 + 17.6f));  // direction 350
  // Round the circle 10 and 350 are 20 degrees apart, but plain subtraction gives 340, so this
  // unit is out of the sector.
  EXPECT_FALSE(board.checkTargetBySector(above, gun));
  EXPECT_TRUE(board.checkTargetBySector(level, gun));

  IntrusivePtr<Unit> edge = unitFrom(R"(<c health="10"/>)");
  edge->setPosition(Point(25, 400));
  board.addUnit(edge);
  IntrusivePtr<Unit> tower = unitFrom(R"(<t unittype="tower" radius="200"/>)");
  tower->setPosition(Point(100, 400));
  // The distance is 75, well inside the radius of 200, so the refusal comes from the map edge: x
  // 25 is too close, x 35 is accepted.
  EXPECT_FALSE(board.checkAvailableTarget(edge, tower));
  edge->setPosition(Point(35, 400));
  EXPECT_TRUE(board.checkAvailableTarget(edge, tower));
}

}  // namespace
