// The hero screens on the shipped data: buying levels (gold, free level-ups, the top level),
// skill points on the card, the squad chosen from the launch window's panel, experience from
// videos, the roster, and saved data that does not make sense.
#include "../screens/ScreensFixture.h"

#include <cmath>

#include "engine/Log.h"
#include "engine/PvrCcz.h"
#include "framework/ImageManager.h"
#include "framework/SmartScene.h"
#include "framework/Text.h"
#include "progress/ScoreCounter.h"
#include "progress/LevelParams.h"
#include "screens/HeroProgress.h"
#include "screens/HeroTestDrive.h"
#include "screens/HeroRoom2.h"
#include "screens/HeroesSquadNode.h"
#include "screens/LaunchLevelLayer.h"
#include "screens/SelectHero.h"
#include "screens/ShopLayer.h"
#include "screens/ShopLayer2.h"
#include "services/ServiceLocator.h"
#include "units/Hero.h"

namespace {

// A rewarded video that ends as the test says, and counts how often it was asked for.
struct ScriptedAds : AdsInterface {
  bool* success;
  int* asked;
  ScriptedAds(bool* s, int* a) : success(s), asked(a) {}
  void showBannerAd() override {}
  void hideBannerAd() override {}
  void showNativeExpressAd(float, float, float, float) override {}
  void hideNativeExpressAd() override {}
  void showInterstitialAd() override {}
  bool hasInterstitialAd() override { return false; }
  void showRewardedVideo(std::function<void(bool)> cb) override {
    ++*asked;
    cb(*success);
  }
  bool hasRewardedVideo() override { return true; }
  Size getBannerAdSize() override { return {}; }
};

struct HeroScreensTest : ScreensTest {
  IntrusivePtr<SmartScene> scene;
  bool videoSucceeds = true;
  int videosAsked = 0;
  std::vector<std::string> warnings;

  void SetUp() override {
    ScreensTest::SetUp();
    ImageManager::shared().load_plist("images/ui.plist", "ui");
    engine::setLogSink([this](const std::string& line) {
      if (isDataWarning(line)) warnings.push_back(line);
    });
    HeroExp::shared().onCreate();  // the fresh saved data
    ServiceLocator::registerAds(std::make_unique<ScriptedAds>(&videoSucceeds, &videosAsked));
    scene = SmartScene::create(engine::Layer::create());
    director->runWithScene(scene.ptr());
    frames(1);
  }
  void TearDown() override {
    engine::setLogSink({});
    for (const auto& line : warnings) ADD_FAILURE() << "data warning: " << line;
    ServiceLocator::deregisterAds();
    scene.reset();
    ScreensTest::TearDown();
  }
  IntrusivePtr<HeroRoom2> openRoom() {
    auto room = HeroRoom2::create();
    EXPECT_TRUE(room);
    if (room) scene->pushLayer(room.ptr(), true);
    frames(2);
    return room;
  }
  // Opens a hero's card the way a tap on the hero's button does.
  HeroCard* openCard(HeroRoom2* room, int number) {
    mlMenuItem* button = room->heroButton(number);
    EXPECT_TRUE(button);
    if (!button) return nullptr;
    button->getCallback()(button);
    frames(20);
    EXPECT_EQ(scene->getTopLayer(), room->openCard());
    return room->openCard();
  }
  // What the saved-data file holds (read beside the store, which stays as it is).
  std::string saved(const std::string& key) const {
    pugi::xml_document doc;
    doc.load_file((saveDir / "xmlfile_pugi.xml").c_str());
    return doc.child("root").child(key.c_str()).attribute("value").as_string();
  }
  static void setExp(int number, float exp) { HeroExp::shared().setEXP(heroName(number), exp, false); }
  static float exp(int number) { return HeroExp::shared().getEXP(heroName(number)); }
  static int gold() { return ScoreCounter::shared().getMoney(currency::kGold); }
  static std::string textAt(NodeExt* root, const std::string& path) {
    auto* t = dynamic_cast<Text*>(root->getChildByPath(path));
    return t ? t->getString() : "<no text>";
  }
  static bool visible(NodeExt* root, const std::string& path) {
    engine::Node* n = root->getChildByPath(path);
    return n && n->isVisible();
  }
};

}  // namespace

// Thresholds 0, 120, 300, 560, 900, 1400, ... 10400 (fifteen levels); level-up costs 80, 120, 170, 230, 300, ...
// from level 1.
TEST_F(HeroScreensTest, BuyingALevelCostsGoldOrAFreeLevelUpAndIsSaved) {
  const struct {
    float exp;
    int gift, gold;
    HeroBuyResult result;
    int price;
    float expAfter;
    int giftAfter, goldAfter;
  } cases[] = {
      {0, 2, 500, HeroBuyResult::bought, 0, 120, 1, 500},        // free level-ups first
      {0, 0, 500, HeroBuyResult::bought, 80, 120, 0, 420},       // level 1 costs entry 1
      {350, 0, 500, HeroBuyResult::bought, 170, 560, 0, 330},    // level 3 -> 4 at threshold 3
      {350, 0, 169, HeroBuyResult::shortOfGold, 170, 350, 0, 169},  // nothing spent
      {9500, 0, 2000, HeroBuyResult::bought, 1380, 10400, 0, 620},  // level 14 -> 15, the last one bought
      {10400, 1, 50, HeroBuyResult::unavailable, 0, 10400, 1, 50},  // the top: no wipe, gift kept
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exp);
    setExp(0, c.exp);
    UserData::shared().write<int>("heropoints_gift", c.gift);
    ScoreCounter::shared().setMoney(currency::kGold, c.gold, false);
    EXPECT_EQ(heroBuyLevelCost(0), c.price);
    EXPECT_EQ(heroBuyLevel(0), c.result);
    EXPECT_FLOAT_EQ(exp(0), c.expAfter);
    EXPECT_EQ(UserData::shared().get<int>("heropoints_gift", 0), c.giftAfter);
    EXPECT_EQ(gold(), c.goldAfter);
    if (c.result == HeroBuyResult::bought) {
      EXPECT_FLOAT_EQ(strTo<float>(saved("hero_exphero1")), c.expAfter) << "not saved";
      EXPECT_EQ(strTo<int>(saved("scores_1")), c.goldAfter);
      EXPECT_EQ(strTo<int>(saved("heropoints_gift")), c.giftAfter);
    }
  }
  // A hero that has not joined yet (hero2 joins after level 4) is not levelled.
  ScoreCounter::shared().setMoney(currency::kGold, 50, true);
  EXPECT_EQ(heroBuyLevel(1), HeroBuyResult::unavailable);
  EXPECT_FLOAT_EQ(exp(1), 0);
}

// Five skills of three steps and one point per level: the last of the fifteen levels trains
// them all, and the test drive's threshold is that level's.
TEST_F(HeroScreensTest, FifteenLevelsGiveAPointForEverySkillStep) {
  HeroExp& he = HeroExp::shared();
  ASSERT_EQ(he.getMaxLevel(), 15u);
  float last = -1;
  for (unsigned i = 0; i < he.getMaxLevel(); ++i) {
    EXPECT_GT(he.getHeroLevelExtValue(i), last) << i;
    last = he.getHeroLevelExtValue(i);
    if (i >= 1) EXPECT_GT(he.getCostLevelup(i), 0.f) << "level " << i << " can be bought";
  }
  const float drive = he.getHeroLevelExtValue(HeroTestDriver::kDriveLevel);
  EXPECT_FLOAT_EQ(drive, last);
  setExp(0, drive);
  HeroExp::shared().setSkills("hero1", std::vector<unsigned>(5, 0));
  EXPECT_EQ(static_cast<int>(he.getLevel(drive)), 15);
  EXPECT_EQ(heroFreePoints(0), 15);
  HeroExp::shared().setSkills("hero1", std::vector<unsigned>(5, 3));
  EXPECT_EQ(heroFreePoints(0), 0);
  EXPECT_EQ(heroBuyLevelCost(0), 0) << "nothing above the top";
  // Every campaign level, the survival grounds included, pays experience for finishing it.
  for (unsigned level = 0; level < LevelParams::shared().getLevelCount(); ++level)
    EXPECT_GT(he.getExpOnLevelFinished(level), 0.f) << level;
}

TEST_F(HeroScreensTest, CardLevelUpButtonBuysOrOpensTheShop) {
  auto room = openRoom();
  HeroCard* card = openCard(room.ptr(), 0);
  ASSERT_TRUE(card);
  EXPECT_EQ(UserData::shared().get_string("newlabelhs0"), "yes");
  ScoreCounter::shared().setMoney(currency::kGold, 100, true);
  EXPECT_EQ(textAt(card, "info/menu/levelup/normal/cost"), "80");
  card->get_callback_by_description("levelup")(nullptr);
  EXPECT_EQ(gold(), 20);
  EXPECT_EQ(textAt(card, "info/head/level/level"), "2") << "card not refreshed";
  EXPECT_EQ(textAt(card, "info/skills/reset/points"), "2");
  EXPECT_EQ(textAt(room->heroButton(0), "head/level/level"), "2") << "room button not refreshed";

  ScoreCounter::shared().setMoney(currency::kGold, 0, true);
  card->get_callback_by_description("levelup")(nullptr);
  frames(2);
  EXPECT_TRUE(dynamic_cast<ShopLayer2*>(scene->getTopLayer())) << "short gold opens the shop";
  EXPECT_FLOAT_EQ(exp(0), 120);
  scene->getTopLayer()->removeFromParent();
  card->disappearance();
  frames(60);  // the card leaves, the room drops it half a second later
  EXPECT_FALSE(visible(room->heroButton(0), "new")) << "the card was seen";
  EXPECT_EQ(room->openCard(), nullptr);
  EXPECT_EQ(scene->getTopLayer(), room.ptr());

  // A hero that has not joined: no level to buy, no squad buttons, and the card says when.
  HeroCard* locked = openCard(room.ptr(), 1);
  ASSERT_TRUE(locked);
  EXPECT_FALSE(visible(locked, "info/menu/levelup"));
  EXPECT_FALSE(visible(locked, "info/menu_squad/button_insquad"));
  EXPECT_TRUE(visible(locked, "info/lock"));
  EXPECT_EQ(textAt(locked, "info/lock/text"), "Joins after level 4");
}

TEST_F(HeroScreensTest, SkillTapSelectsThenSpendsAPointAndResetFreesThemAll) {
  setExp(0, 350);  // level 3: three points
  HeroExp::shared().setSkills("hero1", {2, 0, 0, 0, 0});
  auto room = openRoom();
  HeroCard* card = openCard(room.ptr(), 0);
  ASSERT_TRUE(card);
  mlMenuItem* skill2 = card->skillButton(1);
  ASSERT_TRUE(skill2);
  const std::string normal = skill2->getImageNormal();
  auto tap = [&](int k) { card->get_callback_by_description("skill:" + toStr(k))(nullptr); };

  tap(1);  // selects
  EXPECT_EQ(card->selectedSkill(), 1);
  EXPECT_NE(skill2->getImageNormal(), normal) << "selected look";
  EXPECT_TRUE(visible(card, "info/skills/desc"));
  EXPECT_EQ(textAt(card, "info/skills/desc/name"), "Riveted Plates");
  EXPECT_EQ(heroSkills(0)[1], 0u);
  tap(1);  // spends
  EXPECT_EQ(heroSkills(0)[1], 1u);
  EXPECT_EQ(card->selectedSkill(), -1);
  EXPECT_EQ(skill2->getImageNormal(), normal);
  EXPECT_EQ(textAt(card, "info/skills/skill2/level"), "1/3");
  EXPECT_EQ(textAt(card, "info/skills/reset/points"), "0");
  EXPECT_EQ(saved("hero_pointshero11"), "1");

  // No point left: a tap only selects.
  tap(2);
  tap(2);
  EXPECT_EQ(heroSkills(0)[2], 0u);

  // A skill at 3/3 is selected but never raised, even with points free.
  setExp(0, 1400);
  HeroExp::shared().setSkills("hero1", {3, 2, 0, 1, 0});
  card->fetch();
  tap(0);
  tap(0);
  EXPECT_EQ(heroSkills(0)[0], 3u);
  EXPECT_EQ(card->selectedSkill(), 0);

  card->get_callback_by_description("skill:reset")(nullptr);
  EXPECT_EQ(heroSkills(0), std::vector<unsigned>(5, 0));
  EXPECT_EQ(heroFreePoints(0), 6);
  EXPECT_EQ(textAt(card, "info/skills/reset/points"), "6");
  EXPECT_EQ(saved("hero_pointshero10"), "0");
}

TEST_F(HeroScreensTest, RoomOpenedFromSlotTwoPutsTheChosenHeroInSlotTwo) {
  UserData::shared().write<bool>("hero_boughthero2", true);
  UserData::shared().hero_writeArray({1});
  auto panel = HeroesSquadNode::create();
  ASSERT_TRUE(panel);
  // Slots like the launch window's: icon, change, add and experience per slot.
  for (const char* slot : {"hero1", "hero2"}) {
    auto node = engine::Node::create();
    node->setName(slot);
    for (const char* part : {"hero", "change", "add", "xp"}) {
      auto child = engine::Sprite::create();
      child->setName(part);
      node->addChild(child);
    }
    panel->addChild(node);
  }
  scene->getMainLayer()->addChild(panel.ptr());
  frames(1);
  EXPECT_TRUE(visible(panel.ptr(), "hero1/hero"));
  EXPECT_FALSE(visible(panel.ptr(), "hero2/hero"));
  EXPECT_TRUE(visible(panel.ptr(), "hero2/add"));

  panel->get_callback_by_description("changehero2")(nullptr);
  frames(2);
  auto* room = dynamic_cast<HeroRoom2*>(scene->getTopLayer());
  ASSERT_TRUE(room);
  HeroCard* card = openCard(room, 0);
  ASSERT_TRUE(card);
  EXPECT_TRUE(visible(card, "info/menu_squad/button_insquad"));
  card->get_callback_by_description("squad:in")(nullptr);
  EXPECT_EQ(UserData::shared().get_string("hero_current"), "1,0");
  EXPECT_EQ(saved("hero_current"), "1,0");
  EXPECT_TRUE(visible(card, "info/menu_squad/button_outsquad"));
  EXPECT_TRUE(visible(card, "info/menu_squad/insquad"));
  EXPECT_EQ(UserData::shared().hero_getSelected(), (std::vector<unsigned>{1, 0}));
  card->get_callback_by_description("squad:out")(nullptr);
  EXPECT_EQ(saved("hero_current"), "1");
  card->get_callback_by_description("squad:in")(nullptr);

  // Back on the launch window, the panel shows the new squad.
  card->disappearance();
  frames(30);
  room->disappearance();
  frames(30);
  EXPECT_EQ(scene->getTopLayer(), scene->getMainLayer()) << "room and card closed";
  EXPECT_EQ(UserData::shared().hero_getActiveSlot(), -1) << "later choices append again";
  EXPECT_TRUE(visible(panel.ptr(), "hero2/hero"));
  EXPECT_FALSE(visible(panel.ptr(), "hero2/add"));
  UserData::shared().hero_unselect(0);  // while shown, every change shows at once
  EXPECT_FALSE(visible(panel.ptr(), "hero2/hero"));
}

TEST_F(HeroScreensTest, VideoGivesATenthOfTheLevelsSpanOnlyOnSuccess) {
  auto room = openRoom();
  setExp(0, 150);  // level 2: 120 .. 300
  room->showVideo(room->heroButton(0), -1);
  EXPECT_EQ(videosAsked, 1);
  EXPECT_FLOAT_EQ(exp(0), 168);
  EXPECT_FLOAT_EQ(strTo<float>(saved("hero_exphero1")), 168);
  videoSucceeds = false;
  room->showVideo(room->heroButton(0), -1);
  EXPECT_FLOAT_EQ(exp(0), 168);

  // The squad panel: nothing at the top level, and no video without a hero in the slot.
  videoSucceeds = true;
  auto panel = HeroesSquadNode::create();
  scene->getMainLayer()->addChild(panel.ptr());
  setExp(0, 10500);
  panel->get_callback_by_description("video1")(nullptr);
  EXPECT_FLOAT_EQ(exp(0), 10500);
  const int asked = videosAsked;
  panel->get_callback_by_description("video2")(nullptr);  // slot 2 is empty
  EXPECT_EQ(videosAsked, asked);
  EXPECT_FALSE(panel->get_callback_by_description("close"));
}

TEST_F(HeroScreensTest, RosterSkipsHeroSevenInTheRoomAndTheOlderWindow) {
  EXPECT_EQ(heroRoster(), (std::vector<int>{0, 1}));
  Config::set("heroesCount", "9");
  EXPECT_EQ(heroRoster(), (std::vector<int>{0, 1, 2, 3, 4, 5, 7, 8}));
  Config::set("heroesCount", "2");
  auto room = openRoom();
  EXPECT_TRUE(room->heroButton(0));
  EXPECT_TRUE(room->heroButton(1));
  EXPECT_FALSE(room->heroButton(2));
  EXPECT_EQ(room->computeIndexHeroByButton(room->heroButton(1)->getChildByPath("menu_hp/watchvideo")), 1);
  EXPECT_EQ(UserData::shared().get_string("heroroom_visited"), "yes");
  // hero2 has not joined: its button says so and offers no training.
  EXPECT_TRUE(visible(room->heroButton(1), "lock"));
  EXPECT_FALSE(visible(room->heroButton(1), "menu_train"));
  // Its lock line takes the place of the squad mark (the two were drawn over each other).
  EXPECT_FALSE(visible(room->heroButton(1), "command_in"));
  EXPECT_FALSE(visible(room->heroButton(1), "command_out"));
  EXPECT_TRUE(visible(room->heroButton(0), "command_in"));
  EXPECT_TRUE(visible(room->heroButton(0), "menu_train")) << "hero1 has a point to spend";
  EXPECT_TRUE(visible(room->heroButton(0), "new"));

  auto old = SelectHero::create();
  ASSERT_TRUE(old);
  scene->pushLayer(old.ptr(), true);
  frames(2);
  EXPECT_TRUE(old->getChildByPath("menu/hero/hero2"));
  EXPECT_FALSE(old->getChildByPath("menu/hero/hero3"));
  old->get_callback_by_description("skill")(old->getChildByPath("content/skills/skill2"));
  old->train();
  EXPECT_EQ(heroSkills(0)[1], 1u);
  old->select();
  EXPECT_EQ(UserData::shared().hero_getSelected(), (std::vector<unsigned>{0}));
  ScoreCounter::shared().setMoney(currency::kGold, 0, false);
  old->buylevel();
  frames(2);
  EXPECT_TRUE(dynamic_cast<ShopLayer*>(scene->getTopLayer())) << "short gold opens the list shop";
  EXPECT_FLOAT_EQ(exp(0), 0);
  scene->getTopLayer()->removeFromParent();
  frames(2);
  old->fetch(1);
  EXPECT_TRUE(visible(old.ptr(), "content/locked"));
  EXPECT_EQ(textAt(old.ptr(), "content/locked"), "Pass level 4 to unlock");
}

TEST_F(HeroScreensTest, NonsenseInTheSavedDataIsReadSafely) {
  auto& ud = UserData::shared();
  for (const char* exp : {"nan", "-inf", "1e39", "-50", "banana"}) {
    SCOPED_TRACE(exp);
    ud.write_string("hero_exphero1", exp);
    ud.write_string("hero_pointshero10", "-7");
    ud.write_string("hero_pointshero11", "99999999999");
    ud.write_string("heropoints_gift", "-3");
    ud.write_string("hero_current", "abc,999999,-3,1");
    HeroExp::shared().onCreate();
    const HeroLevelSpan span = heroLevelSpan(0);
    EXPECT_GE(span.level, 0);
    EXPECT_LE(span.level, 6);
    EXPECT_GE(span.fraction(), 0.f);
    EXPECT_LE(span.fraction(), 1.f);
    EXPECT_GE(heroFreePoints(0), 0);
    for (unsigned l : heroSkills(0)) EXPECT_LE(l, 3u);
    EXPECT_GE(heroBuyLevelCost(0), 0);
    auto room = openRoom();
    ASSERT_TRUE(room);
    openCard(room.ptr(), 0);
    auto panel = HeroesSquadNode::create();
    scene->getMainLayer()->addChild(panel.ptr());
    frames(3);
    panel->removeFromParent();
    if (room->openCard()) room->openCard()->disappearance();
    room->disappearance();
    frames(40);
  }
}

TEST_F(HeroScreensTest, LaunchWindowsShowTheSquadPanelAndItsButtonsOpenTheRoom) {
  for (int version : {1, 2}) {
    SCOPED_TRACE(version);
    IntrusivePtr<LayerExt> window;
    if (version == 1) window = IntrusivePtr<LayerExt>(LaunchLevelLayer::create(2).ptr());
    else window = IntrusivePtr<LayerExt>(LaunchLevelLayer2::create(2, false).ptr());
    ASSERT_TRUE(window);
    scene->pushLayer(window.ptr(), true);
    frames(2);
    auto* panel = dynamic_cast<HeroesSquadNode*>(window->getChildByPath("window/squad"));
    ASSERT_TRUE(panel) << "no squad panel";
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(visible(panel, "hero1/hero"));
    EXPECT_TRUE(visible(panel, "hero1/change"));
    EXPECT_TRUE(visible(panel, "hero2/add"));
    EXPECT_FALSE(visible(panel, "hero2/hero"));
    auto* add = dynamic_cast<mlMenuItem*>(panel->getChildByPath("hero2/add"));
    ASSERT_TRUE(add && add->getCallback()) << "the layout's button has no callback";
    add->getCallback()(add);
    frames(2);
    auto* room = dynamic_cast<HeroRoom2*>(scene->getTopLayer());
    ASSERT_TRUE(room);
    EXPECT_EQ(UserData::shared().hero_getActiveSlot(), 1);
    room->disappearance();
    frames(30);
    window->removeFromParent();
    frames(2);
  }
  // Before the first hero level the panel stays hidden.
  Config::set("minLevelHero", "2");
  auto early = LaunchLevelLayer2::create(1, false);
  ASSERT_TRUE(early);
  EXPECT_FALSE(early->getChildByPath("window/squad")->isVisible());
}

namespace {
// A node's box in world space, a little inside its edges (glyph boxes carry some air).
Rect worldBox(engine::Node* n) {
  const Rect b = n->getBoundingBox();
  engine::Node* parent = n->getParent();
  Point lo = parent->convertToWorldSpace(Point(b.getMinX(), b.getMinY()));
  Point hi = parent->convertToWorldSpace(Point(b.getMaxX(), b.getMaxY()));
  const float inset = 2;
  return Rect(std::min(lo.x, hi.x) + inset, std::min(lo.y, hi.y) + inset, std::fabs(hi.x - lo.x) - 2 * inset,
              std::fabs(hi.y - lo.y) - 2 * inset);
}
}  // namespace

TEST_F(HeroScreensTest, RoomButtonsShowTheirPartsSideBySideInsideThePaper) {
  // Both faces of a button: hero1 with a point to spend and hero2 not joined yet, then hero1
  // with nothing to spend (the video row) once its point is spent.
  auto room = openRoom();
  auto check = [&](int number) {
    mlMenuItem* button = room->heroButton(number);
    ASSERT_TRUE(button);
    const Rect plate = worldBox(button);
    // The cream paper of the plate: 20 units inside its 250 x 380 frame.
    const Rect paper(plate.getMinX() + 18, plate.getMinY() + 18, plate.size.width - 36, plate.size.height - 36);
    std::vector<std::pair<std::string, Rect>> shown;
    for (const char* path : {"portrait", "command_in/text", "command_out", "head/name", "head/desc", "fightparams/attack",
                             "fightparams/armor", "fightparams/health", "fightparams/i_speed", "fightparams/speed",
                             "fightparams/i_attack", "menu_hp/hp/back", "menu_train/text", "menu_hp/text",
                             "menu_hp/watchvideo", "lock/text"}) {
      engine::Node* n = button->getChildByPath(path);
      bool visibleHere = n != nullptr;
      for (engine::Node* p = n; visibleHere && p && p != button; p = p->getParent()) visibleHere = p->isVisible();
      if (!visibleHere) continue;
      const Rect box = worldBox(n);
      if (box.size.width <= 0 || box.size.height <= 0) continue;  // an empty text
      EXPECT_TRUE(paper.containsPoint(Point(box.getMinX(), box.getMinY())) &&
                  paper.containsPoint(Point(box.getMaxX(), box.getMaxY())))
          << heroName(number) << ": " << path << " leaves the paper";
      for (const auto& [other, otherBox] : shown)
        EXPECT_FALSE(box.intersectsRect(otherBox)) << heroName(number) << ": " << path << " covers " << other;
      shown.emplace_back(path, box);
    }
  };
  check(0);
  check(1);
  HeroExp::shared().setSkills(heroName(0), {1, 0, 0, 0, 0});
  room->fetchList();
  ASSERT_TRUE(visible(room->heroButton(0), "menu_hp/watchvideo"));
  check(0);
}
