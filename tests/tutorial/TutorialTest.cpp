// The tutorial manager on the small table under tests/fixtures/tutorial: events open and
// close tutorials, the use counters in the saved data keep a finished tutorial from showing
// again, and bad or missing data opens nothing or an empty layer that still counts.
#include "../screens/ScreensFixture.h"

#include <cmath>
#include <filesystem>

#include "engine/EventDispatcher.h"
#include "framework/LayerExt.h"
#include "framework/SmartScene.h"
#include "framework/mlMenuItem.h"
#include "gamescene/Tutorial.h"
#include "gamescene/TutorialManager.h"
#include "progress/ScoreCounter.h"
#include "units/Hero.h"

namespace {

// Runs the shared manager on the fixture's table, over a scene whose layer "main" holds one anchor
// at (100, 50) for layouts to be placed against.
struct TutorialTest : ScreensTest {
  IntrusivePtr<SmartScene> scene;
  IntrusivePtr<LayerExt> main;
  TutorialManager& tm = TutorialManager::shared();

  void SetUp() override {
    ScreensTest::SetUp();
    auto* files = engine::FileUtils::getInstance();
    std::vector<std::string> paths = files->getSearchPaths();
    // Goes in front so that the fixture's table is found ahead of the game's own.
    paths.insert(paths.begin(), std::string(KELVARO_FIXTURES) + "/tutorial/");
    files->setSearchPaths(paths);
    // Has to be set before load(), which expands the macro while reading the table and drops the
    // element it switches off.
    xmlLoader::macros::set("tutorial_test_switch", "no");
    tm.load();
    main = LayerExt::create();
    main->setName("main");
    auto anchor = engine::Node::create();
    anchor->setName("anchor");
    anchor->setPosition(Point(100, 50));
    main->addChild(anchor);
    scene = SmartScene::create(main);
    director->runWithScene(scene.ptr());
    frames(1);
  }
  void TearDown() override {
    // The manager outlives the test, so it is loaded afresh while the scene still exists; only
    // then are the scene and its layer released.
    tm.load();
    scene.reset();
    main.reset();
    ScreensTest::TearDown();
  }
  static int used(const std::string& name) { return TutorialManager::usedCount(name); }
  std::string shown() const { return tm.getCurrent() ? tm.getCurrent()->getName() : std::string(); }
};

TEST_F(TutorialTest, TheFileGivesTheListAndBothTablesInFileOrder) {
  const auto& list = tm.getList();
  ASSERT_TRUE(list.count("once"));
  // Counters go up once on opening and once on closing, so the limit is twice the number of
  // showings: 2 for one, 4 for two.
  EXPECT_EQ(list.at("once").limit, 2);
  EXPECT_EQ(list.at("twice").limit, 4);
  EXPECT_FLOAT_EQ(list.at("delayed").predelay, 3);
  EXPECT_EQ(list.at("needsnever").after, "neveropened");
  EXPECT_TRUE(list.at("forced").forced);
  EXPECT_FALSE(list.at("once").forced);
  // A later element of the same name replaces the earlier one.
  EXPECT_EQ(list.at("replaced").filename, "ini/tutorial/inmain.xml");
  EXPECT_EQ(list.at("replaced").limit, 6);
  EXPECT_TRUE(list.at("replaced").forced);
  // "dispatch" is expanded and read as a flag; "no" drops the element.
  EXPECT_FALSE(list.count("offbymacro"));
  EXPECT_TRUE(list.count("onbymacro"));
  // Numbers out of range stay usable.
  EXPECT_GT(list.at("badnumbers").limit, 0);
  // An infinite or NaN delay would give a wait that never ends properly, so a bad number must come
  // out finite.
  EXPECT_TRUE(std::isfinite(list.at("badnumbers").predelay));

  std::vector<std::string> rows;
  // The order of an event's rows matters, because dispatch takes the first one that may open:
  // "once" is tried before "forced".
  auto r = tm.getOpeningTable().equal_range("go_forced");
  for (auto it = r.first; it != r.second; ++it) rows.push_back(it->second);
  EXPECT_EQ(rows, (std::vector<std::string>{"once", "forced"}));
  EXPECT_EQ(tm.getClosingTable().count("done"), 7u);
}

// Follows one tutorial through its life: the counter goes from 0 to 1 on opening and to 2 on
// closing, which meets the limit of 2, so the same event is refused afterwards.
TEST_F(TutorialTest, ShownOnceCountedTwiceAndNeverAgain) {
  EXPECT_TRUE(tm.dispatch("go_once"));
  Tutorial* t = tm.getCurrent();
  ASSERT_TRUE(t);
  EXPECT_EQ(t->getName(), "once");
  EXPECT_EQ(used("once"), 1);
  // Placed inside "main" beside its anchor, "pos" as an offset; "onenter" ran.
  EXPECT_EQ(t->getParent(), main.ptr());
  // The anchor's (100, 50) plus an offset of (0, 10).
  EXPECT_EQ(t->getPosition(), Point(100, 60));
  EXPECT_EQ(t->getChildByName("text")->getTag(), 1);

  // While it is shown, events without a closing row open nothing and are not taken.
  EXPECT_FALSE(tm.dispatch("go_twice"));
  EXPECT_FALSE(tm.dispatch("unknown_event"));
  EXPECT_EQ(shown(), "once");
  EXPECT_EQ(used("twice"), 0);

  // Closing takes the layer out of the scene and the manager lets go of it; this reference keeps
  // it alive for the checks that follow.
  IntrusivePtr<Tutorial> keep(t);
  EXPECT_TRUE(tm.dispatch("done"));
  EXPECT_FALSE(tm.getCurrent());
  EXPECT_FALSE(keep->getParent());
  EXPECT_EQ(keep->getChildByName("text")->getTag(), 2) << "onexit did not run";
  EXPECT_EQ(used("once"), 2);
  EXPECT_EQ(afterRestart("tutorialonce"), "2") << "the counter was not saved";

  EXPECT_FALSE(tm.dispatch("go_once"));
  EXPECT_FALSE(tm.getCurrent());
  EXPECT_EQ(used("once"), 2);
}

TEST_F(TutorialTest, CountTwoShowsTwice) {
  for (int i = 1; i <= 2; ++i) {
    ASSERT_TRUE(tm.dispatch("go_twice")) << i;
    EXPECT_TRUE(tm.dispatch("done"));
    // Gives 2 after the first round and 4 after the second, where the limit of 4 stops a third.
    EXPECT_EQ(used("twice"), 2 * i);
  }
  EXPECT_FALSE(tm.dispatch("go_twice"));
}

// With a delay the counter moves three times: to 1 on the event, though nothing is shown yet, to 2
// when the layer opens and to 3 when it closes. The event still counts as taken.
TEST_F(TutorialTest, PredelayCountsOnTheEventAndAgainWhenTheLayerOpens) {
  EXPECT_TRUE(tm.dispatch("go_delayed"));
  EXPECT_EQ(used("delayed"), 1);
  EXPECT_FALSE(tm.getCurrent());
  frames(150);  // 2.5 s
  EXPECT_FALSE(tm.getCurrent());
  // Brings the total to 190 frames, about 3.2 s, just past the delay of 3 s.
  frames(40);
  ASSERT_EQ(shown(), "delayed");
  EXPECT_EQ(used("delayed"), 2);
  // Another 4 s, longer than the delay, so a repeating timer would have counted again.
  frames(240);  // the timer ran once only
  EXPECT_EQ(used("delayed"), 2);
  EXPECT_TRUE(tm.dispatch("done"));
  EXPECT_EQ(used("delayed"), 3);
  EXPECT_FALSE(tm.dispatch("go_delayed"));
}

TEST_F(TutorialTest, AfterATutorialNeverOpenedStaysClosedWhateverItsOwnCounter) {
  EXPECT_FALSE(tm.dispatch("go_needsnever"));
  // Far below any limit, yet the tutorial stays shut, since the one it depends on has a counter of
  // 0.
  UserData::shared().write<int>("tutorialneedsnever", -5);
  EXPECT_FALSE(tm.checkOpening("needsnever"));
  // One count is enough: the required tutorial must have been opened, not finished.
  UserData::shared().write<int>("tutorialneveropened", 1);
  EXPECT_TRUE(tm.checkOpening("needsnever"));
}

TEST_F(TutorialTest, SwitchedOffOnlyForcedTutorialsOpen) {
  UserData::shared().write<bool>("usetutorial", false);
  // "once" comes first in the rows but is not forced: the next row opens.
  EXPECT_TRUE(tm.dispatch("go_forced"));
  EXPECT_EQ(shown(), "forced");
  // A row that is passed over leaves its tutorial's counter alone.
  EXPECT_EQ(used("once"), 0);
}

TEST_F(TutorialTest, ConfirmNoSwitchesTutorialsOffAndClosesTheAsker) {
  ASSERT_TRUE(tm.dispatch("go_asker"));
  Tutorial* t = tm.getCurrent();
  auto* no = dynamic_cast<mlMenuItem*>(t->getChildByPath("menu/no"));
  // Stops the test if the button or its callback is missing, since the callback is called directly
  // next.
  ASSERT_TRUE(no && no->getCallback());
  no->getCallback()(no);
  EXPECT_FALSE(tm.getCurrent()) << "the asker's next tutorial is not forced and must not open";
  EXPECT_EQ(used("asker"), 2);
  EXPECT_EQ(used("once"), 0);
  EXPECT_EQ(afterRestart("usetutorial"), "no");

  // The first half left the switch off and the asker's counter at 2; both are put back so that the
  // asker can open again.
  UserData::shared().write<bool>("usetutorial", true);
  UserData::shared().write<int>("tutorialasker", 0);
  ASSERT_TRUE(tm.dispatch("go_asker"));
  auto* yes = dynamic_cast<mlMenuItem*>(tm.getCurrent()->getChildByPath("menu/yes"));
  ASSERT_TRUE(yes && yes->getCallback());
  yes->getCallback()(yes);
  EXPECT_EQ(UserData::shared().get_string("usetutorial"), "yes");
  EXPECT_EQ(shown(), "once") << "closing opens the next tutorial";
}

// The shown tutorial is closed first, which frees the place for the new one within the same
// dispatch. Afterwards the closed one stands at 2 and the new one at 1.
TEST_F(TutorialTest, OneEventClosesTheShownTutorialAndOpensAnother) {
  ASSERT_TRUE(tm.dispatch("go_once"));
  EXPECT_TRUE(tm.dispatch("swap"));
  EXPECT_EQ(shown(), "second");
  EXPECT_EQ(used("once"), 2);
  EXPECT_EQ(used("second"), 1);
}

// Here the second tutorial comes from the chain set on the first, which is followed as part of
// closing.
TEST_F(TutorialTest, NextTutorialOpensWhenTheFirstCloses) {
  ASSERT_TRUE(tm.dispatch("go_first"));
  EXPECT_TRUE(tm.dispatch("done"));
  EXPECT_EQ(shown(), "second");
  EXPECT_EQ(used("first"), 2);
}

TEST_F(TutorialTest, ThirdTouchEndCloses) {
  ASSERT_TRUE(tm.dispatch("go_taps"));
  Tutorial* t = tm.getCurrent();
  EXPECT_TRUE(t->isListeningTouches());
  EXPECT_EQ(t->getTapsLeft(), 3);
  director->getEventDispatcher()->tap(Point(500, 300));
  // Where the tap lands makes no difference; a corner counts as much as the middle.
  director->getEventDispatcher()->tap(Point(10, 10));
  EXPECT_EQ(shown(), "taps");
  director->getEventDispatcher()->tap(Point(500, 300));
  EXPECT_FALSE(tm.getCurrent());
  EXPECT_EQ(used("taps"), 2);
}

// A blocking tutorial becomes the scene's top layer instead of a child of "main", which stops
// running until the tutorial closes and then resumes.
TEST_F(TutorialTest, BlockingTutorialCoversTheSceneUntilClosed) {
  ASSERT_TRUE(tm.dispatch("go_blocking"));
  Tutorial* t = tm.getCurrent();
  EXPECT_EQ(scene->getTopLayer(), t);
  EXPECT_FALSE(main->isRunning()) << "the layer below still takes touches and updates";
  Size design = director->getWinSize();
  // Centred on the screen, not placed against the anchor.
  EXPECT_EQ(t->getPosition(), Point(design.width / 2, design.height / 2));
  EXPECT_TRUE(tm.dispatch("done"));
  EXPECT_EQ(scene->getTopLayer(), main.ptr());
  EXPECT_TRUE(main->isRunning());
}

TEST_F(TutorialTest, LayerRemovedByOtherCodeIsClosedOnTheNextEvent) {
  ASSERT_TRUE(tm.dispatch("go_once"));
  // Goes around the manager, which finds out on the next event that its layer has no parent.
  tm.getCurrent()->removeFromParent();
  // Counted as closed, then the event is free to open another tutorial.
  EXPECT_TRUE(tm.dispatch("go_twice"));
  // The late close is counted too, from 1 to 2; without it the tutorial could show again.
  EXPECT_EQ(used("once"), 2);
  EXPECT_EQ(shown(), "twice");
}

// Moving a layer under one of its own children would make it its own ancestor and cut it off from
// the scene, so it has to stay under "main".
TEST_F(TutorialTest, ALayerNeverMovesIntoItsOwnChild) {
  ASSERT_TRUE(tm.dispatch("go_selfparent"));
  ASSERT_TRUE(tm.getCurrent());
  EXPECT_EQ(tm.getCurrent()->getParent(), main.ptr());
}

TEST_F(TutorialTest, UnreadableLayoutStillOpensCountsAndCloses) {
  ASSERT_TRUE(tm.dispatch("go_nofile"));
  ASSERT_TRUE(tm.getCurrent());
  EXPECT_EQ(tm.getCurrent()->getChildrenCount(), 0u);
  EXPECT_EQ(used("nofile"), 1);
  // Nothing placed it in the scene, so the next event closes it (and counts it) first.
  tm.dispatch("done");
  EXPECT_FALSE(tm.getCurrent());
  EXPECT_EQ(used("nofile"), 2);
}

TEST_F(TutorialTest, NamesMissingFromTheListNeverOpen) {
  // The first row names no tutorial; the second still opens.
  EXPECT_TRUE(tm.dispatch("go_missing"));
  EXPECT_EQ(shown(), "once");
  // Opening by name fails as well, and the unknown name gets no counter in the saved data.
  EXPECT_FALSE(tm.open("notinthelist", true));
  EXPECT_FALSE(tm.checkOpening("notinthelist"));
  EXPECT_EQ(used("notinthelist"), 0);
  EXPECT_FALSE(tm.checkOpening("zero")) << "count 0 never shows";
}

TEST_F(TutorialTest, MissingTutorialFileOpensNothing) {
  const auto empty = saveDir / "nodata";
  std::filesystem::create_directories(empty);
  // Replaces the whole list of paths, so neither the fixture's table nor the game's can be found
  // and load() ends with an empty list.
  engine::FileUtils::getInstance()->setSearchPaths({empty.string() + "/"});
  tm.load();
  EXPECT_TRUE(tm.getList().empty());
  EXPECT_FALSE(tm.dispatch("go_once"));
  EXPECT_FALSE(tm.getCurrent());
}

TEST_F(TutorialTest, StepPropertiesChangeThePlayersState) {
  // Starts with five skills at 2, so that the reset to 0 checked at the end is visible.
  HeroExp::shared().setSkills("hero2", std::vector<unsigned>(5, 2));
  ASSERT_TRUE(tm.dispatch("go_state"));
  EXPECT_EQ(afterRestart("shopgift"), "gift_gold");
  EXPECT_EQ(ScoreCounter::shared().getMoney(currency::kGears), 345);
  std::vector<unsigned> selected = UserData::shared().hero_getSelected();
  ASSERT_FALSE(selected.empty());
  // Selected heroes are stored counting from 0, so 1 stands for "hero2".
  EXPECT_NE(std::find(selected.begin(), selected.end(), 1u), selected.end());
  HeroExp& exp = HeroExp::shared();
  // Adds 1 to turn the stored index into the name's number: 0 gives "hero1".
  const std::string first = "hero" + std::to_string(selected.front() + 1);
  EXPECT_GE(exp.getEXP(first), exp.getHeroLevelExtValue(2) + 1);
  std::vector<unsigned> skills;
  exp.skills("hero2", skills);
  EXPECT_EQ(skills, std::vector<unsigned>(5, 0));
}

// The campaign's own table: every row names a listed tutorial whose layout exists, and every
// chained or required tutorial is listed too.
TEST_F(ScreensTest, ShippedTutorialsAreConsistent) {
  // Uses the plain screens fixture, without the test table's path in front, so load() reads the
  // shipped table.
  TutorialManager& tm = TutorialManager::shared();
  tm.load();
  const auto& list = tm.getList();
  ASSERT_FALSE(list.empty());
  ASSERT_TRUE(list.count("level1_place")) << "the first level has no tutorial";
  auto* files = engine::FileUtils::getInstance();
  // Pointers let one loop walk both tables without copying them.
  for (const auto* table : {&tm.getOpeningTable(), &tm.getClosingTable()})
    for (const auto& [event, name] : *table) EXPECT_TRUE(list.count(name)) << event << " names " << name;
  for (const auto& [name, info] : list) {
    EXPECT_TRUE(files->isFileExist(info.filename)) << name << ": " << info.filename;
    if (!info.after.empty()) EXPECT_TRUE(list.count(info.after)) << name << " after " << info.after;
    pugi::xml_document doc;
    // The chained name is an attribute of the layout's root, not of the table, so each layout has
    // to be parsed. If a file cannot be read the document stays empty, the attribute reads as ""
    // and just the check for the file fails.
    xmlLoader::loadDocument(doc, info.filename);
    const std::string next = doc.document_element().attribute("nexttutorial").as_string();
    if (!next.empty()) EXPECT_TRUE(list.count(next)) << name << " chains to " << next;
  }
  tm.load();
}

}  // namespace
