/*
 * Checks how labels measure, wrap and draw text, and how a menu turns touches into activations.
 * System font sizes are compared with ranges, because they depend on the face that is found; the
 * bitmap font is written by its own test, so its sizes are exact. The menu test feeds touches to
 * the dispatcher and reads a log to which each activated item adds its name.
 */
#include "EngineFixture.h"
#include "TempFiles.h"

using namespace engine;

TEST_F(EngineTest, SystemFontLabelsHaveRealMetricsAndWrap) {
  Label* one = Label::createWithSystemFont("Hello", "DejaVu Sans", 20);
  ASSERT_NE(one, nullptr);
  Size s = one->getContentSize();
  EXPECT_GT(s.width, 40);
  EXPECT_LT(s.width, 80);
  EXPECT_GT(s.height, 18);
  EXPECT_LT(s.height, 30);
  Label* longer = Label::createWithSystemFont("Hello Hello", "DejaVu Sans", 20);
  // Two words and a space should measure a little over twice one word; the factor 1.8 leaves some
  // slack.
  EXPECT_GT(longer->getContentSize().width, s.width * 1.8f);
  // bigger size, bigger text
  Label* big = Label::createWithSystemFont("Hello", "DejaVu Sans", 40);
  EXPECT_NEAR(big->getContentSize().width, s.width * 2, s.width * 0.2f);

  // wrapping at words; a word longer than the width is cut
  longer->setMaxLineWidth(s.width + 5);
  EXPECT_EQ(longer->getStringNumLines(), 2);
  EXPECT_LE(longer->getContentSize().width, s.width + 5);
  EXPECT_NEAR(longer->getContentSize().height, 2 * longer->getLineHeight(), 1);
  longer->setString("Hellohellohello");
  // Fifteen letters without a space, with room for about five, have to be cut at least twice.
  EXPECT_GE(longer->getStringNumLines(), 3);
  longer->setString("a\nb\n\nc");
  // The empty line between the two newlines counts as well: a, b, nothing, c.
  EXPECT_EQ(longer->getStringNumLines(), 4);
  // dimensions fix the size; unknown font names fall back to a face that still measures
  Label* fixed = Label::createWithSystemFont("x", "No Such Font Family", 16, Size(200, 50), TextHAlignment::CENTER);
  EXPECT_EQ(fixed->getContentSize(), Size(200, 50));
  Label* fallback = Label::createWithSystemFont("Hello", "No Such Font Family", 20);
  EXPECT_GT(fallback->getContentSize().width, 20);
  // Empty text has no height either, not even that of one line.
  EXPECT_EQ(Label::createWithSystemFont("", "DejaVu Sans", 20)->getContentSize(), Size(0, 0));
}

TEST_F(EngineTest, LabelEffectsWidenThePictureNotTheContent) {
  Label* l = Label::createWithSystemFont("Ab", "DejaVu Sans", 24);
  l->setTextColor(Color4B(255, 0, 0, 255));
  // Taken before any effect is enabled, to compare with afterwards.
  Size content = l->getContentSize();
  Texture2D* plain = l->getTextTexture();
  ASSERT_NE(plain, nullptr);
  int plainW = plain->getPixelsWide();
  l->enableOutline(Color4B(0, 0, 255, 255), 3);
  l->enableShadow(Color4B(0, 0, 0, 255), Size(4, -4), 1);
  Texture2D* fx = l->getTextTexture();
  // An outline of 3 needs 3 pixels on both sides, hence 6 more at least. The content size must
  // stay as it was, or enabling an effect would shift the layout.
  EXPECT_GE(fx->getPixelsWide(), plainW + 6);
  EXPECT_EQ(l->getContentSize(), content);
  // the picture holds red fill, blue outline and dark shadow pixels
  auto px = fx->getRGBA();
  bool red = false, blue = false;
  // The limits accept only nearly pure, nearly opaque pixels, so blended edges do not count as red
  // or blue.
  for (size_t i = 0; i < px.size(); i += 4) {
    red = red || (px[i] > 200 && px[i + 2] < 60 && px[i + 3] > 200);
    blue = blue || (px[i + 2] > 200 && px[i] < 60 && px[i + 3] > 200);
  }
  EXPECT_TRUE(red);
  EXPECT_TRUE(blue);
  l->disableEffect(LabelEffect::OUTLINE);
  EXPECT_FALSE(l->isOutlineEnabled());
  EXPECT_TRUE(l->isShadowEnabled());
}

TEST_F(EngineTest, BitmapFontLabels) {
  TempFiles t;
  t.png("f.png", 64, 16, [](int, int) { return Color4B(255, 255, 255, 255); });
  t.write("f.fnt",
          "info face=\"t\" size=16\ncommon lineHeight=18 base=14 scaleW=64 scaleH=16 pages=1\n"
          "page id=0 file=\"f.png\"\nchars count=2\n"
          "char id=65 x=0 y=0 width=10 height=14 xoffset=0 yoffset=0 xadvance=11 page=0\n"
          "char id=66 x=10 y=0 width=9 height=14 xoffset=1 yoffset=0 xadvance=10 page=0\n"
          "kerning first=65 second=66 amount=-2\n");
  Label* l = Label::createWithBMFont(t.path("f.fnt"), "AB");
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->getContentSize(), Size(19, 18));  // 11 - 2 + 10, one line of 18
  l->setString("ABAB");
  // One "AB" takes 19 and a further A would make 30, so at 25 the line breaks after the first
  // pair, although there is no space.
  l->setMaxLineWidth(25);
  EXPECT_EQ(l->getStringNumLines(), 2);
  // The file states size 16, so asking for 32 scales everything by two. The text is kept.
  EXPECT_TRUE(l->setBMFontFilePath(t.path("f.fnt"), Point(), 32));  // twice the size
  l->setMaxLineWidth(0);
  // Width 0 turns wrapping off: one line of 2 * 19 = 38 by 18, doubled to 76 by 36.
  EXPECT_EQ(l->getContentSize(), Size(76, 36));
  auto old = setLogSink([](const std::string&) {});
  EXPECT_EQ(Label::createWithBMFont(t.path("missing.fnt"), "x"), nullptr);
  setLogSink(old);
}

namespace {
// Plain nodes take the place of pictures, so no textures are needed; their size alone makes the
// item touchable. There is no picture for the disabled state. The log is held by reference and
// must outlive the menu's use.
MenuItemSprite* item(const Size& s, std::string& log, const std::string& name) {
  auto* n = Node::create();
  n->setContentSize(s);
  auto* sel = Node::create();
  sel->setContentSize(s);
  return MenuItemSprite::create(n, sel, nullptr, [&log, name](Ref*) { log += name; });
}
}  // namespace

TEST_F(EngineTest, MenuActivatesOnlyWhenReleasedOnThePressedItem) {
  std::string log;
  auto* a = item(Size(100, 50), log, "A");
  auto* b = item(Size(100, 50), log, "B");
  auto* menu = Menu::create(a, b);
  // With the menu at the origin, item positions equal the touch coordinates used below.
  menu->setPosition(0, 0);
  a->setPosition(100, 100);  // covers 50..150 x 75..125
  b->setPosition(300, 100);
  scene->addChild(menu);
  EventDispatcher* d = director->getEventDispatcher();

  d->handleTouchBegan(0, Point(100, 100));
  EXPECT_TRUE(a->isSelected());
  EXPECT_TRUE(a->getSelectedImage()->isVisible());
  EXPECT_FALSE(a->getNormalImage()->isVisible());
  // The release need not hit the pressed point, it only has to be inside the same item.
  d->handleTouchEnded(0, Point(110, 90));
  EXPECT_EQ(log, "A");
  EXPECT_FALSE(a->isSelected());

  d->handleTouchBegan(0, Point(100, 100));
  d->handleTouchMoved(0, Point(300, 100));  // onto B: the selection follows
  EXPECT_FALSE(a->isSelected());
  EXPECT_TRUE(b->isSelected());
  d->handleTouchMoved(0, Point(600, 600));  // off every item
  // Nothing is selected at the release, so no callback runs and the log keeps its single A.
  d->handleTouchEnded(0, Point(600, 600));
  EXPECT_EQ(log, "A");

  // From here one switch at a time is tried: item disabled, menu disabled, menu hidden. Each menu
  // switch is undone before the next, so every silence has one cause.
  b->setEnabled(false);
  d->tap(Point(300, 100));
  EXPECT_EQ(log, "A");
  menu->setEnabled(false);
  d->tap(Point(100, 100));
  EXPECT_EQ(log, "A");
  menu->setEnabled(true);
  menu->setVisible(false);
  d->tap(Point(100, 100));
  EXPECT_EQ(log, "A");
  menu->setVisible(true);
  // The menu answers again, which shows that the switches only muted it.
  d->tap(Point(100, 100));
  EXPECT_EQ(log, "AA");
}
