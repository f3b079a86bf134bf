// Heroes in a level: their portraits, selecting one by a tap or its portrait, ordering it
// along the roads, its death and the paid resurrection, and its skill buttons. Driven through
// the engine's real touch listeners on a small level with two crossing roads.
#include "LevelFixture.h"

#include "engine/EventDispatcher.h"
#include "framework/SmartScene.h"
#include "gamescene/GameGS.h"
#include "gamescene/HeroIcon.h"
#include "progress/ScoreCounter.h"
#include "screens/DialogLayer.h"
#include "units/Hero.h"
#include "units/mlTowersInfo.h"

namespace {

const Point kBase(200, 300);  // where the hero stands at the start
const Point kPlace(300, 380);

struct HeroControlTest : FixtureLevelTest {
  void configure() override {
    Config::set("useHero", "yes");
    Config::set("minLevelHero", "0");
    Config::set("blockHeroesBeforeFirstWave", "no");
  }
  GameGS* enterLevel() {
    FixtureLevelTest::enterLevel();
    // The first wave icon flies the camera over the map; the interface opens when it lands.
    framesUntil([] { return GameGS::getInstance()->getTouchMode() == TouchMode::normal; });
    return GameGS::getInstance();
  }
  void tapMap(GameGS* gs, const Point& mapPoint) {
    director->getEventDispatcher()->tap(gs->toScreen(mapPoint), 3);
    frames(1);
  }
  static Hero* hero(GameGS* gs) {
    const auto& heroes = gs->getGameBoard().getHeroes();
    return heroes.empty() ? nullptr : heroes.front().ptr();
  }
  static int parties(GameGS* gs) {
    int n = 0;
    for (auto& u : gs->getGameBoard().getUnits()) n += u->getType() == UnitType::desant && !dynamic_cast<Hero*>(u.ptr());
    return n;
  }
  static float distance(const Point& a, const Point& b) {
    Point d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y);
  }
};

TEST_F(HeroControlTest, TheLevelShowsAPortraitPerHeroAtItsPlace) {
  GameGS* gs = enterLevel();
  Hero* h = hero(gs);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->getName(), "hero1");
  HeroIcon* icon = gs->getHeroIcon(h);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->getParent(), gs->getMenu());
  EXPECT_EQ(icon->getName(), "hero1");
  EXPECT_EQ(icon->getPosition(), strTo<Point>(gs->getParamCollection().get("button_hero1", "")));
  EXPECT_TRUE(icon->isEnabled());
  ASSERT_TRUE(icon->getHealthBar());
  EXPECT_FLOAT_EQ(icon->getHealthBar()->getPercentage(), 100);
  EXPECT_FALSE(icon->isCancelShown());
  // The layout's "usedialog" is the icon's own property (taken, and no data warning).
  EXPECT_TRUE(icon->getUseDialog());
  for (const std::string& m : log_once_messages()) EXPECT_EQ(m.find("name[hero1]"), std::string::npos) << m;
  // The icon follows the hero's health.
  h->setCurrentHealth(h->getDefaultHealth() / 4);
  EXPECT_FLOAT_EQ(icon->getHealthBar()->getPercentage(), 25);
}

TEST_F(HeroControlTest, ARestartGivesTheNewLevelItsOwnPortraits) {
  GameGS* gs = enterLevel();
  tapMap(gs, hero(gs)->getPosition());
  ASSERT_EQ(gs->getTouchMode(), TouchMode::hero);
  gs->restartLevel();
  frames(2);
  GameGS* fresh = GameGS::getInstance();
  ASSERT_TRUE(fresh && fresh != gs);
  framesUntil([&] { return fresh->getTouchMode() == TouchMode::normal; });  // the new level's camera flight
  Hero* h = hero(fresh);
  ASSERT_TRUE(h);
  ASSERT_TRUE(fresh->getHeroIcon(h));
  EXPECT_EQ(fresh->getHeroIcon(h)->getParent(), fresh->getMenu());
  EXPECT_EQ(fresh->getHeroSkillButtons(h).size(), 2u);
  EXPECT_EQ(fresh->getSelectedHero(), nullptr);
  tapMap(fresh, h->getPosition());
  EXPECT_EQ(fresh->getSelectedHero(), h);
}

TEST_F(HeroControlTest, TapSelectsTheHeroAndATapOnARoadSendsIt) {
  GameGS* gs = enterLevel();
  Hero* h = hero(gs);
  ASSERT_TRUE(h);
  tapMap(gs, h->getPosition() + Point(5, 5));
  EXPECT_EQ(gs->getTouchMode(), TouchMode::hero);
  EXPECT_EQ(gs->getSelectedHero(), h);
  EXPECT_TRUE(gs->getHeroIcon(h)->isCancelShown());
  EXPECT_EQ(h->getTag(), 7);  // its "onselect" ran

  // A road point far along the other road: the hero walks there by the crossing.
  const Point target(500, 600);
  tapMap(gs, target + Point(20, 0));
  EXPECT_EQ(h->getBasePosition(), target + Point(20, 0));
  EXPECT_EQ(gs->getTouchMode(), TouchMode::hero);  // it stays selected for further orders
  const float before = distance(h->getPosition(), target);
  frames(60);
  EXPECT_LT(distance(h->getPosition(), target), before - 100);
  // Off every road: no order, the hero keeps its goal.
  tapMap(gs, Point(800, 650));
  EXPECT_EQ(h->getBasePosition(), target + Point(20, 0));
  // A tap on a tower place ends the hero mode and deselects.
  tapMap(gs, kPlace);
  EXPECT_EQ(gs->getTouchMode(), TouchMode::normal);
  EXPECT_EQ(gs->getSelectedHero(), nullptr);
  EXPECT_FALSE(gs->getHeroIcon(h)->isCancelShown());
  EXPECT_EQ(h->getTag(), 0);
}

TEST_F(HeroControlTest, ADragOfFiftyScrollsInsteadOfSelecting) {
  GameGS* gs = enterLevel();
  Hero* h = hero(gs);
  // The first wave's icon waits at the road entry, just beside the hero: call the wave first.
  gs->startWave(nullptr, 0, 0);
  auto* touches = director->getEventDispatcher();
  struct Case {
    float drag;
    bool selects;
  } cases[] = {{49, true}, {50, false}, {80, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drag);
    gs->setTouchNormal();
    frames(1);
    ASSERT_EQ(gs->getTouchMode(), TouchMode::normal);
    // Sideways: the map is as wide as the window, so it does not move under the finger.
    const Point start = gs->toScreen(h->getPosition()) + Point(-c.drag / 2, 0);
    touches->handleTouchBegan(8, start);
    touches->handleTouchMoved(8, start + Point(c.drag, 0));
    touches->handleTouchEnded(8, start + Point(c.drag, 0));
    frames(1);
    EXPECT_EQ(gs->getSelectedHero() == h, c.selects);
    EXPECT_EQ(gs->getTouchMode() == TouchMode::hero, c.selects);
  }
}

TEST_F(HeroControlTest, ThePortraitTogglesTheHeroMode) {
  GameGS* gs = enterLevel();
  Hero* h = hero(gs);
  HeroIcon* icon = gs->getHeroIcon(h);
  ASSERT_TRUE(icon);
  icon->activate();
  frames(1);
  EXPECT_EQ(gs->getTouchMode(), TouchMode::hero);
  EXPECT_EQ(gs->getSelectedHero(), h);
  EXPECT_EQ(icon->getImageNormal(), Config::get("resourceGameSceneFolder") + "hero1_1.png");
  icon->activate();
  frames(1);
  EXPECT_EQ(gs->getTouchMode(), TouchMode::normal);
  EXPECT_EQ(gs->getSelectedHero(), nullptr);
  EXPECT_EQ(icon->getImageNormal(), Config::get("resourceGameSceneFolder") + "hero1_2.png");
}

TEST_F(HeroControlTest, BeforeTheFirstWaveABlockedHeroIsNotSelected) {
  Config::set("blockHeroesBeforeFirstWave", "yes");
  GameGS* gs = enterLevel();
  Hero* h = hero(gs);
  tapMap(gs, h->getPosition());
  EXPECT_EQ(gs->getTouchMode(), TouchMode::hero);
  EXPECT_EQ(gs->getSelectedHero(), nullptr);
  // No hero, no order.
  const Point base = h->getBasePosition();
  tapMap(gs, Point(750, 300));
  EXPECT_EQ(h->getBasePosition(), base);
}

TEST_F(HeroControlTest, DeathDisablesThePortraitAndGoldRaisesTheHero) {
  GameGS* gs = enterLevel();
  Hero* h = hero(gs);
  HeroIcon* icon = gs->getHeroIcon(h);
  tapMap(gs, h->getPosition());
  ASSERT_EQ(gs->getSelectedHero(), h);
  h->setCurrentHealth(0);
  frames(3);
  ASSERT_EQ(h->currentStateId(), MachineUnit::state_death);
  EXPECT_EQ(gs->getSelectedHero(), nullptr);
  EXPECT_EQ(gs->getTouchMode(), TouchMode::normal);
  EXPECT_FALSE(icon->isEnabled());
  EXPECT_EQ(icon->getOpacity(), 128);
  ASSERT_TRUE(icon->getResurrectionMenu());
  EXPECT_TRUE(icon->getResurrectionMenu()->isVisible());  // dialogs are on in the shipped config
  auto* cost = dynamic_cast<engine::Label*>(icon->getResurrectionCost());
  ASSERT_TRUE(cost);
  EXPECT_EQ(cost->getString(), toStr(HeroExp::shared().getCostResurrection()));
  // The portrait refills while the hero lies dead.
  const float early = icon->getHealthBar()->getPercentage();
  frames(120);
  EXPECT_GT(icon->getHealthBar()->getPercentage(), early);
  // A dead hero is not selected by a tap.
  tapMap(gs, h->getPosition());
  EXPECT_EQ(gs->getSelectedHero(), nullptr);

  // Short of gold: nothing is charged, the shop is offered and the payment waits.
  const int price = HeroExp::shared().getCostResurrection();
  ASSERT_GT(price, 0);
  ScoreCounter::shared().setMoney(currency::kGold, price - 1, false);
  engine::Node* button = icon->getResurrectionMenu()->getChildByName("resurrect");
  ASSERT_TRUE(button);
  const Size bs = button->getContentSize();
  director->getEventDispatcher()->tap(button->convertToWorldSpace(Point(bs.width / 2, bs.height / 2)), 5);
  frames(2);
  EXPECT_TRUE(icon->isResurrectionPending());
  EXPECT_EQ(ScoreCounter::shared().getMoney(currency::kGold), price - 1);
  EXPECT_TRUE(dynamic_cast<DialogLayer*>(gs->getSmartScene()->getTopLayer()));
  EXPECT_EQ(h->currentStateId(), MachineUnit::state_death);
  // Gold bought meanwhile: back in the level the payment goes through.
  ScoreCounter::shared().setMoney(currency::kGold, price + 3, false);
  gs->getSmartScene()->getTopLayer()->removeFromParent();
  frames(3);
  EXPECT_FALSE(icon->isResurrectionPending());
  EXPECT_EQ(ScoreCounter::shared().getMoney(currency::kGold), 3);
  EXPECT_NE(h->currentStateId(), MachineUnit::state_death);
  EXPECT_FLOAT_EQ(h->getCurrentHealth(), h->getDefaultHealth() * h->getRate());
  frames(2);
  EXPECT_TRUE(icon->isEnabled());
  EXPECT_EQ(icon->getOpacity(), 255);
  EXPECT_FALSE(icon->getResurrectionMenu()->isVisible());
}

TEST_F(HeroControlTest, HeroSkillButtonsChargeAndTargetTheRoads) {
  GameGS* gs = enterLevel();
  Hero* h = hero(gs);
  const auto& buttons = gs->getHeroSkillButtons(h);
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[0]->getName(), "heroskill1");
  EXPECT_EQ(buttons[1]->getName(), "heroskill2");
  EXPECT_EQ(buttons[0]->getPosition(), strTo<Point>(gs->getParamCollection().get("button_heroskill1", "")));
  EXPECT_FLOAT_EQ(buttons[0]->getDuration(), 2);  // skill 0 at level 0
  // Charging: the button cannot be pressed until full.
  EXPECT_TRUE(buttons[0]->isRunning());
  EXPECT_FALSE(buttons[0]->isEnabled());
  frames(150);
  ASSERT_TRUE(buttons[0]->isEnabled());

  // The ranged skill aims: a point off the roads is refused, a road point runs it.
  buttons[0]->activate();
  frames(1);
  EXPECT_EQ(gs->getTouchMode(), TouchMode::heroSkill);
  EXPECT_EQ(gs->getArmedSkillButton(), buttons[0].ptr());
  tapMap(gs, Point(800, 650));
  EXPECT_EQ(gs->getTouchMode(), TouchMode::heroSkill);
  EXPECT_FALSE(h->getActiveSkills()[0]->execution());
  tapMap(gs, Point(750, 300));
  const int landed = parties(gs);
  EXPECT_GT(landed, 0);
  EXPECT_EQ(gs->getTouchMode(), TouchMode::hero);
  EXPECT_EQ(gs->getArmedSkillButton(), nullptr);
  EXPECT_TRUE(buttons[0]->isRunning());
  EXPECT_FALSE(buttons[0]->isEnabled());

  // The melee skill needs no target: it runs at once where the hero stands.
  ASSERT_TRUE(buttons[1]->isEnabled());
  buttons[1]->activate();
  frames(1);
  EXPECT_GT(parties(gs), landed);
  EXPECT_EQ(gs->getTouchMode(), TouchMode::hero);
  EXPECT_TRUE(buttons[1]->isRunning());
}

TEST_F(HeroControlTest, SkillButtonsTakeATapOnlyWhenCharged) {
  GameGS* gs = enterLevel();
  MenuItemCooldown* desant = gs->getSkillButton(GameGS::Skill::desant);
  ASSERT_TRUE(desant);
  const Size size = desant->getContentSize();
  const Point centre = desant->convertToWorldSpace(Point(size.width / 2, size.height / 2));
  EXPECT_TRUE(desant->isRunning());
  director->getEventDispatcher()->tap(centre, 9);
  frames(1);
  EXPECT_EQ(gs->getTouchMode(), TouchMode::normal);  // still charging: the tap went past it
  frames(130);                                        // its 2 s charge
  EXPECT_FALSE(desant->isRunning());
  director->getEventDispatcher()->tap(centre, 9);
  frames(1);
  EXPECT_EQ(gs->getTouchMode(), TouchMode::desant);
  EXPECT_EQ(gs->getArmedSkillButton(), desant);
}

TEST_F(HeroControlTest, TheSelectedHerosDeathStopsItsSkillButtons) {
  GameGS* gs = enterLevel();
  Hero* h = hero(gs);
  const auto& buttons = gs->getHeroSkillButtons(h);
  frames(150);
  buttons[0]->activate();
  frames(1);
  ASSERT_EQ(gs->getTouchMode(), TouchMode::heroSkill);
  h->setCurrentHealth(0);
  frames(3);
  EXPECT_EQ(gs->getTouchMode(), TouchMode::normal);
  EXPECT_EQ(gs->getArmedSkillButton(), nullptr);
  EXPECT_FALSE(buttons[0]->isRunning());
  EXPECT_FLOAT_EQ(buttons[0]->getPercentage(), 0);
}

}  // namespace
