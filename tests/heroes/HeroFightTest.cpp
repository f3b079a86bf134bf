// The shipped machines fight back: a creep that a hero or soldier holds hits it with its own
// damage against the defender's armour, a lone hero in front of heavy machines falls, lies dead
// while its portrait refills, and the gold resurrection on the portrait brings it back.
#include "../screens/ScreensFixture.h"

#include "board/WaveGenerator.h"
#include "gamescene/GameGS.h"
#include "gamescene/HeroIcon.h"
#include "progress/ScoreCounter.h"
#include "units/Hero.h"
#include "units/UnitDesant.h"
#include "units/mlTowersInfo.h"

namespace {

struct HeroFightTest : ScreensTest {
  void SetUp() override {
    ScreensTest::SetUp();
    mlUnitInfo::shared().clear();
    mlTowersInfo::shared().load();
    HeroExp::shared().onCreate();
    director->runWithScene(engine::Scene::create());
    frames(1);
  }
  GameGS* enterLevel(const std::vector<unsigned>& squad) {
    UserData::shared().hero_writeArray(squad);
    IntrusivePtr<engine::Scene> scene = GameGS::createScene();
    EXPECT_TRUE(scene);
    GameGS::getInstance()->getGameBoard().loadLevel(0, GameMode::normal);
    director->pushScene(scene);
    frames(2);
    EXPECT_TRUE(framesUntil([] { return GameGS::getInstance()->getTouchMode() == TouchMode::normal; }));
    // Only the creeps a test makes walk the road.
    WaveGenerator::shared().pause();
    return GameGS::getInstance();
  }
  static Hero* firstHero(GameGS* gs) {
    auto& heroes = gs->getGameBoard().getHeroes();
    return heroes.empty() ? nullptr : heroes.front().ptr();
  }
  // A creep walking the first road from a point just before where the hero stands, so that it
  // runs into him.
  static Unit* creepBefore(GameGS* gs, const std::string& name, const Point& hero) {
    const auto& main = gs->getGameBoard().getCreepsRoutes().front().main;
    std::size_t nearest = 0;
    for (std::size_t i = 0; i < main.size(); ++i) {
      Point a = main[i] - hero, b = main[nearest] - hero;
      if (a.x * a.x + a.y * a.y < b.x * b.x + b.y * b.y) nearest = i;
    }
    std::size_t from = nearest > 0 ? nearest - 1 : 0;
    std::vector<Point> route(main.begin() + static_cast<std::ptrdiff_t>(from), main.end());
    IntrusivePtr<Unit> c = gs->getGameBoard().createCreep(name, route, route.front());
    return c.ptr();
  }
};

TEST_F(HeroFightTest, HeldCreepHitsItsBlockerWithItsDamageLessArmour) {
  // Each shipped walker against a fresh hero: what one blow takes is the creep's damage less the
  // hero's armour.
  GameGS* gs = enterLevel({0});
  Hero* rook = firstHero(gs);
  ASSERT_TRUE(rook);
  for (const char* name : {"scrapper", "runner", "crusher", "juggernaut"}) {
    SCOPED_TRACE(name);
    rook->setCurrentHealth(rook->getDefaultHealth() * rook->getRate());
    Unit* creep = creepBefore(gs, name, rook->getPosition());
    ASSERT_TRUE(creep);
    const float blow = std::max(0.f, creep->getEffect().damage - rook->getEffect().armor);
    EXPECT_GT(blow, 0.f) << "every walker hurts a hero";
    const float full = rook->getCurrentHealth();
    bool hit = false;
    for (int i = 0; i < 60 * 30 && !hit; ++i) {
      frames(1);
      hit = rook->getCurrentHealth() < full - 0.5f;
    }
    ASSERT_TRUE(hit) << "the hero was never hit";
    EXPECT_NE(creep->currentStateId(), MachineUnit::state_move) << "the creep stands to fight";
    EXPECT_EQ(rook->getCurrentDamager(), creep);
    // The first blow (the juggernaut's fire comes on top of it later).
    EXPECT_NEAR(full - rook->getCurrentHealth(), blow, 0.5f);
    // Clear the road for the next one.
    creep->setCurrentHealth(0);
    frames(60);
    rook->setCurrentHealth(rook->getDefaultHealth() * rook->getRate());
  }
}

TEST_F(HeroFightTest, LoneHeroFallsToAJuggernautAndTheGoldResurrectionRaisesHim) {
  GameGS* gs = enterLevel({0});
  Hero* rook = firstHero(gs);
  ASSERT_TRUE(rook);
  HeroIcon* icon = gs->getHeroIcon(rook);
  ASSERT_TRUE(icon);
  const float full = rook->getDefaultHealth() * rook->getRate();
  Unit* boss = creepBefore(gs, "juggernaut", rook->getPosition());
  ASSERT_TRUE(boss);
  IntrusivePtr<Unit> keep(boss);

  bool dead = false;
  float lowest = full;
  for (int i = 0; i < 60 * 120 && !dead; ++i) {
    frames(1);
    lowest = std::min(lowest, rook->getCurrentHealth());
    dead = rook->currentStateId() == MachineUnit::state_death;
  }
  ASSERT_TRUE(dead) << "lowest health " << lowest << " of " << full;
  EXPECT_FLOAT_EQ(rook->getCurrentHealth(), 0.f);
  EXPECT_GT(boss->getCurrentHealth(), 0.f) << "the boss outlasts a lone hero";
  EXPECT_EQ(boss->currentStateId(), MachineUnit::state_move) << "the hero's fall lets the boss walk on";
  EXPECT_FALSE(icon->isEnabled()) << "the portrait of a dead hero takes no taps";
  EXPECT_TRUE(icon->getResurrectionMenu() && icon->getResurrectionMenu()->isVisible());

  // The portrait refills while the hero lies dead, but he stays dead for his whole death.
  frames(60 * 3);
  EXPECT_EQ(rook->currentStateId(), MachineUnit::state_death);
  EXPECT_GT(icon->getHealthBar()->getPercentage(), 10.f);
  EXPECT_LT(icon->getHealthBar()->getPercentage(), 50.f);

  // Not enough gold: nothing is taken and he stays dead.
  ScoreCounter& money = ScoreCounter::shared();
  const int price = HeroExp::shared().getCostResurrection();
  ASSERT_GT(price, 0);
  money.setMoney(currency::kGold, price - 1, false);
  EXPECT_FALSE(icon->resurrect(false));
  frames(2);
  EXPECT_EQ(rook->currentStateId(), MachineUnit::state_death);
  EXPECT_EQ(money.getMoney(currency::kGold), price - 1);

  // Paid: he stands again at once with full health, back among the live units and fighting.
  money.setMoney(currency::kGold, price + 5, false);
  EXPECT_TRUE(icon->resurrect(true));
  frames(2);
  EXPECT_NE(rook->currentStateId(), MachineUnit::state_death);
  EXPECT_FLOAT_EQ(rook->getCurrentHealth(), full);
  EXPECT_EQ(money.getMoney(currency::kGold), 5);
  EXPECT_TRUE(icon->isEnabled());
  const auto& live = gs->getGameBoard().getUnits();
  EXPECT_TRUE(std::any_of(live.begin(), live.end(), [rook](auto& u) { return u.ptr() == rook; }));
}

TEST_F(HeroFightTest, HeroRisesByHimselfAfterHisDeath) {
  GameGS* gs = enterLevel({0});
  Hero* rook = firstHero(gs);
  ASSERT_TRUE(rook);
  const float full = rook->getDefaultHealth() * rook->getRate();
  rook->applyDamage(creepBefore(gs, "crusher", rook->getPosition() + Point(0, 400)), 1000);
  frames(2);
  ASSERT_EQ(rook->currentStateId(), MachineUnit::state_death);
  const float duration = rook->getDeathDuration();
  ASSERT_GT(duration, 1.f);
  frames(static_cast<int>((duration - 1) * 60));
  EXPECT_EQ(rook->currentStateId(), MachineUnit::state_death);
  frames(2 * 60);
  EXPECT_NE(rook->currentStateId(), MachineUnit::state_death);
  EXPECT_FLOAT_EQ(rook->getCurrentHealth(), full);
}

// A hero's guard that falls to the machine it holds lets it go; the machine does not stand about.
TEST_F(HeroFightTest, GuardFallsToTheMachineItHoldsAndTheMachineWalksOn) {
  GameGS* gs = enterLevel({});
  const auto& main = gs->getGameBoard().getCreepsRoutes().front().main;
  const Point spot = main[main.size() / 3];
  IntrusivePtr<Unit> soldier = gs->getGameBoard().createActiveSkillUnit("rook_guard", spot, 60, 1);
  ASSERT_TRUE(soldier);
  std::vector<Point> route(main.begin() + static_cast<std::ptrdiff_t>(main.size() / 3 - 1), main.end());
  IntrusivePtr<Unit> crusher = gs->getGameBoard().createCreep("crusher", route, route.front());
  ASSERT_TRUE(crusher);
  bool fell = false;
  for (int i = 0; i < 60 * 60 && !fell; ++i) {
    frames(1);
    fell = soldier->getCurrentHealth() <= 0;
  }
  ASSERT_TRUE(fell) << "a lone guard does not outlast a steam tank";
  EXPECT_GT(crusher->getCurrentHealth(), 0.f);
  EXPECT_LT(crusher->getCurrentHealth(), crusher->getHealth()) << "he fought it";
  frames(30);
  EXPECT_EQ(crusher->currentStateId(), MachineUnit::state_move);
}

}  // namespace
