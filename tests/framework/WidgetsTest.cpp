/*
 * Puts the buttons, scroll menus, labels, cooldowns, animations and the resource loader into a
 * running scene and checks the state they end up in. Tests advance time with frames(n), where 30
 * frames come to about half a second, and send touches through the director's event dispatcher, as
 * the engine would see them. Widgets are made directly, from XML or by factory name. The image
 * manager is shared by the tests, so those that load an atlas unload it at the end; otherwise its
 * frames would still be there for the next one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "FrameworkFixture.h"
#include "app/Config.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/EventDispatcher.h"
#include "engine/Sprite.h"
#include "framework/AudioEngine.h"
#include "framework/Factory.h"
#include "framework/ImageManager.h"
#include "framework/MenuItemCooldown.h"
#include "framework/ScrollMenu.h"
#include "framework/Text.h"
#include "framework/mlMenuItem.h"

namespace {

using engine::Node;

// Starts each test with no recorded sound effects, so they can be counted from zero, and defines
// the macro that the buttons' sound refers to.
struct Widgets : FrameworkTest {
  void SetUp() override {
    FrameworkTest::SetUp();
    engine::Audio::getInstance()->reset();
    xmlLoader::macros::set("sound_button", "audio/click.wav");
  }
  engine::EventDispatcher* input() { return director->getEventDispatcher(); }
};

// A 3x1 row of 100x100 cells holding 40x20 buttons, in a 300x100 window.
struct Scrolling : Widgets {
  IntrusivePtr<ScrollMenu> menu;
  // Names of the pressed items in the order of their callbacks; tests clear it between gestures.
  std::vector<std::string> pressed;
  void SetUp() override {
    Widgets::SetUp();
    menu = ScrollMenu::create();
    for (int i = 0; i < 6; ++i) {
      std::string name = "item" + std::to_string(i);
      // The name is captured by value because the loop variable is gone by the time a press calls
      // this.
      auto item = menu->push("images/button.png", [this, name](engine::Ref*) { pressed.push_back(name); });
      item->setName(name);
    }
    menu->setGridSize(Size(100, 100));
    menu->setScissorRect(Rect(0, 0, 300, 100));
    menu->setScissorEnabled(true);
    menu->setScrollEnabled(true);
    menu->setAllowScrollByY(false);
    // Six columns put all six items in one row. Each sits at the centre of its cell, so item i has
    // x = 100 * i + 50: item1 is at 150 and item5 at 550.
    menu->align(6);
    scene->addChild(menu);
    frames(1);
  }
  // Plays one whole gesture with a single touch id, running a frame after every event so the menu
  // can react. The end point is separate from the path: with an empty path the touch is released
  // at a place that no move reported.
  void drag(Point from, std::vector<Point> path, Point end) {
    input()->handleTouchBegan(1, from);
    frames(1);
    for (auto& p : path) {
      input()->handleTouchMoved(1, p);
      frames(1);
    }
    input()->handleTouchEnded(1, end);
    frames(1);
  }
};

TEST_F(Scrolling, SmallDragPressesLargeDragScrolls) {
  // item1's cell is x 100..200, its button 130..170 x 40..60
  drag(Point(150, 50), {Point(152, 50), Point(154, 50)}, Point(154, 50));  // 4 units
  EXPECT_EQ(pressed, std::vector<std::string>{"item1"});

  // The limit between a press and a scroll lies between the 4 units above and the 6 here. Once it
  // is passed, releasing over the same button no longer presses it.
  pressed.clear();
  drag(Point(150, 50), {Point(153, 50), Point(156, 50)}, Point(156, 50));  // 6 units
  EXPECT_TRUE(pressed.empty());
  EXPECT_EQ(menu->getScrollOffset(), Point(0, 0));  // snapped back to the grid

  pressed.clear();
  // No move is reported, so only the release point can tell that the finger left item1. Neither
  // button may fire, and item1 must not stay selected.
  drag(Point(150, 50), {}, Point(250, 50));  // released over item2
  EXPECT_TRUE(pressed.empty());
  EXPECT_FALSE(menu->getItem(1)->isSelected());

  // a hidden ancestor takes no touch
  menu->setVisible(false);
  drag(Point(150, 50), {}, Point(150, 50));
  EXPECT_TRUE(pressed.empty());
}

TEST_F(Scrolling, DragScrollsOnAllowedAxisAndSnaps) {
  // The finger also moves 30 units up, which must have no effect because scrolling by y is off.
  drag(Point(250, 50), {Point(200, 60), Point(120, 80)}, Point(120, 80));  // 130 units left
  // Gives the snap time to finish: the released offset of -130 settles on the nearest cell edge,
  // -100.
  frames(20);
  EXPECT_FLOAT_EQ(menu->getScrollOffset().x, -100);
  EXPECT_FLOAT_EQ(menu->getScrollOffset().y, 0);
  // Scrolling shows in the items' own positions: item0 moves from 50 to 50 - 100 = -50.
  EXPECT_NEAR(menu->getItem(0)->getPositionX(), -50, 1e-3);
  EXPECT_NEAR(menu->getItem(0)->getPositionY(), 50, 1e-3);
}

TEST_F(Scrolling, FitAndSnapRules) {
  // the buttons span 570 units (the last one ends at 550 + 20) in a 300 window: the offset
  // runs from 0 down to -270
  EXPECT_EQ(menu->getContentSize().width, 570);
  // The offset is held inside its range at both ends: 50 is cut to 0, and -400 to 300 - 570 =
  // -270.
  EXPECT_EQ(menu->fitPosition(Point(50, 0)), Point(0, 0));
  EXPECT_EQ(menu->fitPosition(Point(-400, 0)), Point(-270, 0));
  // the far end stays where it is, so the last partial page remains reachable
  struct Case { float released, snapped; } cases[] = {{-130, -100}, {-160, -200}, {-270, -270}, {-260, -270}, {-40, 0}};
  // -130 is nearer to -100 than to -200, while -160 is nearer to -200. -260 is nearer to the end
  // at -270 than to -200, so it goes to the end although that is no multiple of the cell width.
  for (auto& c : cases) {
    input()->handleTouchBegan(1, Point(250, 50));
    input()->handleTouchMoved(1, Point(250 + c.released, 50));
    input()->handleTouchEnded(1, Point(250 + c.released, 50));
    frames(20);
    EXPECT_FLOAT_EQ(menu->getScrollOffset().x, c.snapped) << c.released;
    // back to the start
    input()->handleTouchBegan(1, Point(10, 50));
    // A pull of 390 to the right is more than the whole range of 270, so the menu is back at
    // offset 0 from wherever the case left it. Each case relies on this start.
    input()->handleTouchMoved(1, Point(400, 50));
    input()->handleTouchEnded(1, Point(400, 50));
    frames(20);
  }
}

TEST_F(Widgets, AlignLaysRowsDownwardWithNegativeGrid) {
  auto menu = ScrollMenu::create();
  for (int i = 0; i < 7; ++i) menu->push("images/button.png", nullptr);
  menu->setGridSize(Size(100, -50));
  menu->align(3);
  // Item 4 is in column 1 of row 1, so x = 100 + 50 and y = -(50 + 25). The negative cell height
  // is what makes the rows go down.
  EXPECT_EQ(menu->getItem(4)->getPosition(), Point(150, -75));
  EXPECT_EQ(menu->getItem(6)->getPosition(), Point(50, -125));
  // The size reaches to the outer edge of the last buttons, not of their cells: 250 + 20 = 270
  // wide and 125 + 10 = 135 high, for 40x20 buttons.
  EXPECT_EQ(menu->getContentSize(), Size(270, 135));
}

TEST_F(Widgets, PressCycleScalesPlaysSoundAndRunsEvents) {
  auto plain = mlMenuItem::create("images/button.png", nullptr);
  scene->addChild(plain);
  plain->selected();
  // With no "selected" event list, a press runs the built-in scale action on the normal image, not
  // on the item itself. The tag is how it can be found.
  EXPECT_TRUE(plain->getNormalImage()->getActionByTag(mlMenuItem::kScaleActionTag));
  frames(30);
  EXPECT_NEAR(plain->getNormalImage()->getScaleX(), 0.8f, 1e-3);
  plain->unselected();
  frames(30);
  EXPECT_NEAR(plain->getNormalImage()->getScaleX(), 1.0f, 1e-3);

  int clicks = 0;
  auto listed = build(R"(<b type="menuitem" imageN="images/button.png" callback="nothing">
      <events>
        <list name="selected"><setproperty property="x" value="7"/></list>
        <list name="activated"><setproperty property="y" value="9"/></list>
      </events></b>)");
  auto* item = dynamic_cast<mlMenuItem*>(listed.ptr());
  ASSERT_TRUE(item);
  // Takes the place of the callback named in the XML, so that the clicks can be counted here.
  item->setCallback([&](engine::Ref* sender) { ++clicks; EXPECT_EQ(sender, item); });
  scene->addChild(item);
  int observed = 0;
  item->observerSelected.add(1, [&](mlMenuItem*) { ++observed; });
  item->selected();
  EXPECT_FALSE(item->getNormalImage()->getActionByTag(mlMenuItem::kScaleActionTag));  // the list instead
  EXPECT_FLOAT_EQ(item->getPositionX(), 7);
  EXPECT_EQ(observed, 1);
  item->activate();
  EXPECT_EQ(clicks, 1);
  EXPECT_FLOAT_EQ(item->getPositionY(), 9);
  EXPECT_EQ(engine::Audio::getInstance()->getEffects().size(), 1u);  // "##sound_button##"

  // With a delay set, activate() only starts the wait: the count stays at 1 at first, and 40
  // frames, about 0.67 seconds, take it past the 0.5.
  item->setDelayOnActivate(0.5f);
  item->activate();
  EXPECT_EQ(clicks, 1);
  frames(40);
  EXPECT_EQ(clicks, 2);
}

TEST_F(Widgets, ImageManagerKeysAndAnimations) {
  auto& im = ImageManager::shared();
  EXPECT_EQ(ImageManager::pictureForAtlas("images/units.plist"), "images/units.pvr.ccz");
  // With an empty second argument the frames are filed under the path of the atlas itself;
  // otherwise that argument is the prefix before "::".
  im.load_plist("images/units.plist", "");
  EXPECT_TRUE(im.spriteFrame("images/units.plist::tower.png"));
  im.load_plist("images/units.plist", "units");  // already loaded: not read again
  EXPECT_FALSE(im.spriteFrame("units::tower.png"));
  // Unloading takes the path, not the prefix, and is needed before the same atlas can be loaded
  // under another prefix.
  im.unload_plist("images/units.plist");
  EXPECT_FALSE(im.spriteFrame("images/units.plist::tower.png"));
  im.load_plist("images/units.plist", "units");
  EXPECT_TRUE(im.spriteFrame("units::tower.png"));
  EXPECT_TRUE(ImageManager::sprite("units::creep.png"));
  EXPECT_TRUE(ImageManager::sprite("images/button.png"));  // a plain file
  EXPECT_FALSE(ImageManager::sprite("images/none.png"));
  im.load_plist("images/nothing.plist", "");  // a missing atlas gives no frames
  EXPECT_FALSE(im.isAtlasLoaded("images/nothing.plist"));

  // Numbers are padded to the width of the longest one, so 1 to 15 starts with "01". A range whose
  // first number is the larger counts down.
  EXPECT_EQ(indexNames(1, 15).front(), "01");
  EXPECT_EQ(indexNames(3, 1), (std::vector<std::string>{"3", "2", "1"}));
  auto anim = createAnimation({"units::tower.png", "missing.png", "images/button.png"}, 1.0f);
  ASSERT_TRUE(anim);
  // The missing picture is skipped, and the given second is the length of the whole animation,
  // shared by the two frames that were found.
  EXPECT_EQ(anim->getFrames().size(), 2u);
  EXPECT_FLOAT_EQ(anim->getDuration(), 1.0f);
  im.unload_plist("images/units.plist");
}

TEST_F(Widgets, AnimateFramesAndCache) {
  ImageManager::shared().load_plist("images/skills.plist", "skills");
  // Animations are cached by their specification without the delay, so one left from earlier could
  // bring its own delay into the durations checked below.
  xmlLoader::clearAnimationCache();
  auto a = xmlLoader::load_action("Animate[0.1,[folder:skills::,indexes:hero_.png,12:10,7]]");
  ASSERT_TRUE(a);
  auto* animate = dynamic_cast<engine::Animate*>(a.ptr());
  ASSERT_TRUE(animate);
  // "12:10" is a range that counts down, so the indexes are 12, 11, 10 and 7: four frames of 0.1
  // seconds, 0.4 in all.
  EXPECT_EQ(animate->getAnimation()->getFrames().size(), 4u);
  EXPECT_FLOAT_EQ(animate->getDuration(), 0.4f);
  // the same specification with another delay plays at the first one's
  auto b = xmlLoader::load_action("Animate[0.5,[folder:skills::,indexes:hero_.png,12:10,7]]");
  EXPECT_FLOAT_EQ(dynamic_cast<engine::Animate*>(b.ptr())->getDuration(), 0.4f);
  // In the "frames" form each entry is a full name, either an atlas frame or a picture file.
  // Entries that are not found are dropped, and if none is left there is no action at all.
  auto c = xmlLoader::load_action("Animate[0.1,[frames:skills::hero_01.png,images/button.png,nothing.png]]");
  ASSERT_TRUE(c);
  EXPECT_EQ(dynamic_cast<engine::Animate*>(c.ptr())->getAnimation()->getFrames().size(), 2u);
  EXPECT_FALSE(xmlLoader::load_action("Animate[0.1,[frames:nothing.png]]"));
  ImageManager::shared().unload_plist("images/skills.plist");
}

TEST_F(Widgets, CooldownChargesAndPlaysFullAnimation) {
  ImageManager::shared().load_plist("images/skills.plist", "buttoln_skills");
  // The desertBuild setting decides which "air" animation plays when the button is full: 7 frames
  // with "yes", 17 with "no". It is set before the button is created, and each round uses a new
  // button and a new counter.
  for (const char* desert : {"yes", "no"}) {
    Config::set("desertBuild", desert);
    int full = 0;
    auto b = MenuItemCooldown::create("images/button.png", "images/button.png", 1.0f, nullptr, "images/button.png");
    ASSERT_TRUE(b);
    b->setAnimationOnFull("air");
    b->setCallbackOnFull([&] { ++full; });
    scene->addChild(b);
    b->run();
    EXPECT_TRUE(b->isRunning());
    // While charging, the normal image is hidden; it comes back when the charge is full.
    EXPECT_FALSE(b->getNormalImage()->isVisible());
    frames(30);
    EXPECT_NEAR(b->getPercentage(), 50, 3);
    // 30 + 35 frames go a little past the one second charge, so the callback must have run, and
    // only once.
    frames(35);
    EXPECT_EQ(full, 1);
    EXPECT_FALSE(b->isRunning());
    EXPECT_TRUE(b->getNormalImage()->isVisible());
    EXPECT_EQ(b->getFullAnimationFrames(), std::string(desert) == "yes" ? 7u : 17u) << desert;
    b->showCancel(true);
    EXPECT_TRUE(b->getCancelMark()->isVisible());
    // Stopping also hides the cancel mark shown just before and sets the charge back to zero.
    b->stop();
    EXPECT_FALSE(b->getCancelMark()->isVisible());
    EXPECT_EQ(b->getPercentage(), 0);
    EXPECT_TRUE(b->setProperty("radialtype", "radial"));
    EXPECT_EQ(b->getTimer()->getType(), engine::ProgressTimer::Type::RADIAL);
  }
  ImageManager::shared().unload_plist("images/skills.plist");
}

TEST_F(Widgets, ActionTextCountsFromTheLabelsNumber) {
  auto t = Text::create();
  t->setShownString("10", "10");
  scene->addChild(t);
  // The count starts from the label's own 10, so halfway it shows 10 + (20 - 10) / 2 = 15 between
  // the prefix and suffix. The later frames run past the end, where it must stay at 20.
  t->runAction(ActionText::create(1.0f, 20, true, "<", ">"));
  frames(30);
  EXPECT_EQ(t->getString(), "<15>");
  frames(40);
  EXPECT_EQ(t->getString(), "<20>");
  auto a = xmlLoader::load_action("Text[1,30,a,b]");
  ASSERT_TRUE(a);
  auto two = xmlLoader::load_action("Text[1,30]");  // prefix and suffix may be left out
  EXPECT_TRUE(two);
}

TEST_F(Widgets, LoaderBuildsWidgetsByFactoryName) {
  for (const char* n : {"sprite", "bmlabel", "label", "menu", "scrollmenu", "menuitem", "progresstimer"})
    EXPECT_TRUE(Factory::shared().build<engine::Node>(n)) << n;
  // Factory names are case-sensitive.
  EXPECT_FALSE(Factory::shared().build("SPRITE"));
  // Both names build the same class; typeid on the dereferenced pointer compares the real types of
  // the objects, not the pointer type.
  EXPECT_EQ(typeid(*Factory::shared().build("bmlabel")), typeid(*Factory::shared().build("label")));

  auto root = build(R"(<r type="nodeext"><children>
      <node type="label" name="t" text="#a# and more" font="Sans" fontsize="20" textalign="center" textwidth="100"
            enableshadow="color:FF0000FF,offset:3x-3" enableoutline="width:2"/>
      <node type="sprite" name="s" image="images/button.png" blending="additive"/>
      <node type="progresstimer" name="p" image="images/button.png" progresstype="radial" percent="40" midpoint="0.5x0.5"/>
      <node type="scrollmenu" name="m" cols="2" gridsize="50x50" scrollenabled="yes" scissorrect="0x0,100x50">
        <items>
          <b name="one" imageN="images/button.png" text="x"/>
          <b name="two" imageN="images/button.png" scale_effect="no" enabled="no"/>
          <b name="one" sound=""/>
        </items>
        <children_nonscissor><node type="node" name="frame"/></children_nonscissor>
      </node>
    </children></r>)");
  ASSERT_TRUE(root);
  auto* t = dynamic_cast<Text*>(root->getChildByName("t"));
  ASSERT_TRUE(t);
  // The label keeps the text as it was written, markers included, apart from the string it shows.
  EXPECT_EQ(t->getSourceString(), "#a# and more");
  EXPECT_TRUE(t->isShadowEnabled());
  EXPECT_TRUE(t->isOutlineEnabled());
  EXPECT_EQ(t->getHorizontalAlignment(), engine::TextHAlignment::CENTER);
  auto* s = dynamic_cast<engine::Sprite*>(root->getChildByName("s"));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->getBlendFunc(), BlendMode::ADDITIVE);
  EXPECT_EQ(s->getContentSize(), Size(40, 20));
  auto* p = dynamic_cast<engine::ProgressTimer*>(root->getChildByName("p"));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->getType(), engine::ProgressTimer::Type::RADIAL);
  EXPECT_FLOAT_EQ(p->getPercentage(), 40);
  auto* m = dynamic_cast<ScrollMenu*>(root->getChildByName("m"));
  ASSERT_TRUE(m);
  // The third <b> repeats the name "one", so it changes the first item instead of adding another:
  // there are two items, and the first has lost its sound.
  EXPECT_EQ(m->getItemsCount(), 2u);
  EXPECT_EQ(m->getItemByName("one")->getSound(), "");
  EXPECT_FALSE(m->getItemByName("two")->isEnabled());
  EXPECT_FALSE(m->getItemByName("two")->getScaleEffect());
  EXPECT_EQ(m->getScissorRect().size, Size(100, 50));
  EXPECT_TRUE(m->getChildByName("frame"));  // outside the clipping node
  // "enabled" on a node that is no button is not handled
  EXPECT_FALSE(xmlLoader::setProperty(root, "enabled", "no"));
}

}  // namespace

#include "framework/LayerLoader.h"

namespace {

TEST_F(Widgets, LoaderLoadsAsynchronouslyAndReportsEveryFrame) {
  int finished = 0;
  auto loader = LayerLoader::create({"images/button.png", "images/none.png"}, [&] { ++finished; });
  ASSERT_TRUE(loader);
  loader->addPlists({{"images/units.plist", "units"}});
  EXPECT_EQ(loader->getResourcesCount(), 3u);
  scene->addChild(loader);
  loader->start();
  EXPECT_NEAR(loader->getLoadingPercent(), 100.f / 3, 1e-3);  // (0 + 1) / 3
  // Loading needs real time as well as frames, hence the short sleep in each round. The limit of
  // 300 rounds makes a loader that never finishes fail the check below instead of hanging the
  // test.
  for (int i = 0; i < 300 && !loader->isFinished(); ++i) {
    frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(loader->isFinished());
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(loader->getLoadedCount(), 3u);  // a missing picture still counts
  // The atlas is filed under the prefix passed to addPlists, so its frames can be used as soon as
  // the loader is finished.
  EXPECT_TRUE(ImageManager::shared().spriteFrame("units::tower.png"));
  frames(3);
  EXPECT_EQ(finished, 1);  // once
  ImageManager::shared().unload_plist("images/units.plist");
}

}  // namespace
