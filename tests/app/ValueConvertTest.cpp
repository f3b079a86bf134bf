/*
 * Checks the conversions between configuration text and typed values, along with the string
 * splitting, geometry and one-time logging helpers that sit beside them. Most tests are tables of
 * input and expected result, with odd input such as empty text, missing parts or unknown names
 * next to the normal forms. Point texts with a prefix depend on the engine's current view, so
 * those tests install a view of known size or remove it. The last test compares number reading
 * with the C library over fixed and generated texts.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/ValueConvert.h"
#include "engine/Director.h"
#include "engine/GLView.h"

namespace {

// Values read the design resolution of the engine's view.
struct DesignSize {
  // Screen and design size are made equal, so the expected coordinates need no scaling.
  explicit DesignSize(Size s) {
    auto* view = engine::GLView::createWithRect("values", Rect(0, 0, s.width, s.height), 1.0f);
    engine::Director::getInstance()->setOpenGLView(view);
    view->setDesignResolutionSize(s.width, s.height, engine::ResolutionPolicy::SHOW_ALL);
  }
  // The director is shared, so the view is taken away again and later tests do not inherit its
  // size.
  ~DesignSize() { engine::Director::getInstance()->setOpenGLView(nullptr); }
};

TEST(ValueConvert, Booleans) {
  for (const char* t : {"yes", "Yes", "true", "True"}) EXPECT_TRUE(strToBool(t)) << t;
  // Matching is exact: other capitals, a leading space and the digit 1 all count as false.
  for (const char* t : {"1", "YES", "", "no", "TRUE", " yes"}) EXPECT_FALSE(strToBool(t)) << t;
  EXPECT_EQ(boolToStr(true), "yes");
  EXPECT_EQ(boolToStr(false), "no");
}

TEST(ValueConvert, NumbersAndTheirText) {
  EXPECT_EQ(strToInt(""), 0);
  EXPECT_EQ(strToInt("-42abc"), -42);
  EXPECT_FLOAT_EQ(strToFloat("2.5"), 2.5f);
  // floatToStr rounds to two decimals, while floatToStr2 keeps six.
  EXPECT_EQ(floatToStr(1.0f / 3), "0.33");
  EXPECT_EQ(floatToStr2(0.5f), "0.500000");
  // A negative text read as an unsigned type wraps round to the largest value instead of being
  // refused.
  EXPECT_EQ(strTo<unsigned long>("-1"), static_cast<unsigned long>(-1L));
  EXPECT_EQ(toStr<float>(2.f), "2.00");
}

TEST(ValueConvert, PointGrammar) {
  DesignSize d(Size(1136, 640));
  // With "frame:" the numbers are fractions of the design size, so 0.5x0.5 is (568, 320). The
  // other prefixes name an anchor to which the numbers are added: "righttop:-10x-10" is 1136 - 10
  // and 640 - 10, and "halfbottom:1x2" is 568 + 1 and 0 + 2. Without an "x" the result is (0, 0),
  // and a missing number beside the "x" counts as 0.
  struct Case { const char* text; float x, y; } cases[] = {
      {"frame:0.5x0.5", 568, 320}, {"righttop:-10x-10", 1126, 630}, {"right:-5x7", 1131, 7},
      {"top:3x-4", 3, 636},        {"halfbottom:1x2", 569, 2},      {"halftop:0x0", 568, 640},
      {"lefthalf:1x1", 1, 321},    {"righthalf:0x0", 1136, 320},    {"12", 0, 0},
      {"x5", 0, 5},                {"", 0, 0},                     {"-12.5x40", -12.5f, 40},
      {"frame:1x1", 1136, 640},    {"3x", 3, 0},
  };
  for (auto& c : cases) {
    Point p = strToPoint(c.text);
    EXPECT_FLOAT_EQ(p.x, c.x) << c.text;
    EXPECT_FLOAT_EQ(p.y, c.y) << c.text;
  }
  EXPECT_EQ(pointToStr(Point(10, 20)), "10.00x20.00");
}

TEST(ValueConvert, PrefixesWithoutViewUseZeroSize) {
  engine::Director::getInstance()->setOpenGLView(nullptr);
  // The right top corner of a zero-sized screen is (0, 0), so the offsets are all that remains.
  Point p = strToPoint("righttop:-10x-10");
  EXPECT_FLOAT_EQ(p.x, -10);
  EXPECT_FLOAT_EQ(p.y, -10);
}

TEST(ValueConvert, RectsAndSizes) {
  Rect r = strToRect("10x20,30x40");
  EXPECT_EQ(r, Rect(10, 20, 30, 40));
  // Without the second pair the rectangle keeps its origin and has no size.
  EXPECT_EQ(strToRect("5x6"), Rect(5, 6, 0, 0));
  EXPECT_EQ(strToRect(""), Rect());
  EXPECT_EQ(rectToStr(Rect(1, 2, 3, 4)), "1.00x2.00,3.00x4.00");
  EXPECT_EQ(strToSize("1024x768"), Size(1024, 768));
}

TEST(ValueConvert, Colours) {
  EXPECT_EQ(strToColorRGB("FF8000"), ColorRGB(255, 128, 0));
  EXPECT_EQ(strToColorRGB(""), ColorRGB(255, 255, 255));
  // Each pair of hex digits is read on its own: "zz" is unreadable and gives 0, "10" gives 16 and
  // "ff" gives 255.
  EXPECT_EQ(strToColorRGB("zz10ff"), ColorRGB(0, 16, 255));
  EXPECT_EQ(strToColorRGBA("00000080"), ColorRGBA(0, 0, 0, 128));
  EXPECT_EQ(strToColorRGBA(""), ColorRGBA(255, 255, 255, 255));
}

TEST(ValueConvert, BlendModesRoundTrip) {
  for (const char* name : {"additive", "disable", "alphapremultiplied", "alphanonpremultiplied"})
    EXPECT_EQ(blendModeToStr(strToBlendMode(name)), name);
  EXPECT_EQ(strToBlendMode("whatever"), BlendMode::DISABLE);
  EXPECT_EQ(strToBlendMode("additive"), BlendMode(engine::blend::SRC_ALPHA, engine::blend::ONE));
  // A combination without a name is written as empty text. Reading that text back would not
  // restore it.
  EXPECT_EQ(blendModeToStr(BlendMode{engine::blend::DST_COLOR, engine::blend::ZERO}), "");
}

TEST(ValueConvert, StretchGrammar) {
  Strech a = strToStrech("100x50:xy");
  EXPECT_EQ(a.mode, Strech::Mode::xy);
  EXPECT_EQ(a.size, Size(100, 50));
  // A scale limit that the text does not mention is -1.
  EXPECT_EQ(a.maxScaleX, -1);
  EXPECT_EQ(a.minScaleY, -1);

  Strech b = strToStrech("100x50:min[maxu:2,max:1]");
  EXPECT_EQ(b.mode, Strech::Mode::min);
  EXPECT_FLOAT_EQ(b.maxScaleX, 1);
  EXPECT_FLOAT_EQ(b.maxScaleY, 1);  // "max" applies after "maxu"

  Strech c = strToStrech("200x100:max[minx:0.5,miny:0.25");  // no closing bracket
  EXPECT_EQ(c.mode, Strech::Mode::max);
  EXPECT_FLOAT_EQ(c.minScaleX, 0.5f);
  EXPECT_FLOAT_EQ(c.minScaleY, 0.25f);

  // Without a mode after a colon the whole text is ignored, including its size.
  Strech d = strToStrech("200x100");
  EXPECT_EQ(d.mode, Strech::Mode::none);
  EXPECT_EQ(d.size, Size());
  EXPECT_EQ(strToStrechMode("other"), Strech::Mode::none);
}

TEST(ValueConvert, UnitEnumerations) {
  EXPECT_EQ(strToUnitLayer("sea"), UnitLayer::sea);
  // An unknown name falls back to a fixed value of its enumeration, and that value differs from
  // one enumeration to the next.
  EXPECT_EQ(strToUnitLayer("lava"), UnitLayer::earth);
  EXPECT_EQ(strToUnitType("airbomb"), UnitType::airbomb);
  EXPECT_EQ(strToUnitType("boss"), UnitType::other);
  EXPECT_EQ(strToRouteSubType("right"), RouteSubType::right);
  EXPECT_EQ(strToRouteSubType("-1"), RouteSubType::random);
  EXPECT_EQ(strToBodyType("meat"), BodyType::meat);
  EXPECT_EQ(strToBodyType("x"), BodyType::equipment);
  // Writing does not mirror reading here: "airbomb" is read as a type, but that type is written as
  // empty text.
  EXPECT_EQ(unitTypeToStr(UnitType::airbomb), "");
  EXPECT_EQ(unitTypeToStr(UnitType::other), "other");
  EXPECT_EQ(unitLayerToStr(UnitLayer::any), "any");
  EXPECT_EQ(unitTypeToStr(static_cast<UnitType>(9)), "");
}

TEST(ValueConvert, Split) {
  // Empty pieces are kept at the start and in the middle, but nothing is added after a final
  // separator. So "a,,b," gives three pieces and "," gives one empty piece.
  struct Case { const char* text; std::vector<std::string> pieces; } cases[] = {
      {",a", {"", "a"}}, {"a,", {"a"}}, {"", {}}, {"a,,b,", {"a", "", "b"}}, {"abc", {"abc"}}, {",", {""}},
  };
  for (auto& c : cases) {
    // The value already in the container shows that split appends and does not clear.
    std::vector<std::string> v{"keep"};
    split(v, c.text, ',');
    std::vector<std::string> want{"keep"};
    want.insert(want.end(), c.pieces.begin(), c.pieces.end());
    EXPECT_EQ(v, want) << c.text;
  }
  std::list<std::string> l;
  split(l, "a/b", '/');
  EXPECT_EQ(l, (std::list<std::string>{"a", "b"}));
}

TEST(ValueConvert, Geometry) {
  // Angles are negative in the counter-clockwise direction, so a vector along positive y is at -90
  // degrees.
  EXPECT_NEAR(getDirectionByVector(Point(0, 1)), -90, 1e-4);
  EXPECT_NEAR(getAngle(Point(1, 0), Point(0, 1)), -90, 1e-4);
  EXPECT_NEAR(getDistance(Point(0, 5), Point(-1, 0), Point(1, 0)), 5, 1e-5);
  // Here the segment comes first and the point last, while getDistance takes the point first.
  EXPECT_NEAR(distanse_pointToLineSegment(Point(0, 0), Point(10, 0), Point(5, 3)), 3, 1e-5);
  // When the foot of the perpendicular lies outside the segment, the result is the huge value
  // 1e37, not the distance to the nearer end.
  EXPECT_EQ(distanse_pointToLineSegment(Point(0, 0), Point(10, 0), Point(11, 0)), 1e37f);
  EXPECT_EQ(distanse_pointToLineSegment(Point(0, 0), Point(10, 0), Point(-1, 0)), 1e37f);
  // A line or segment of zero length is its point (not a division by zero).
  EXPECT_FLOAT_EQ(distanse_pointToLineSegment(Point(1, 1), Point(1, 1), Point(4, 5)), 5);
  EXPECT_FLOAT_EQ(getDistance(Point(4, 5), Point(1, 1), Point(1, 1)), 5);

  std::vector<Point> pts;
  // Four points on a circle of radius 2, starting at 90 degrees and going counter-clockwise: (0,
  // 2), then (-2, 0).
  computePointsByRadius(pts, 2, 4, 90);
  ASSERT_EQ(pts.size(), 4u);
  EXPECT_NEAR(pts[0].x, 0, 1e-5);
  EXPECT_NEAR(pts[0].y, 2, 1e-5);
  EXPECT_NEAR(pts[1].x, -2, 1e-5);

  for (int i = 0; i < 20; ++i) {
    Point p = getRandPointInPlace(Point(10, 10), 3);
    EXPECT_NEAR((p - Point(10, 10)).length(), 3, 1e-4);  // on the circle, not inside it
  }
}

TEST(ValueConvert, LogOnceWritesEachTextOnce) {
  // The message list belongs to the whole process, so only the growth is checked. Texts are
  // compared after formatting: 7 twice and 8 once make two new entries.
  size_t before = log_once_messages().size();
  log_once("value %d of [%s]", 7, "test");
  log_once("value %d of [%s]", 7, "test");
  log_once("value %d of [%s]", 8, "test");
  EXPECT_EQ(log_once_messages().size(), before + 2);
  EXPECT_TRUE(log_once_was_logged("value 7 of [test]"));
}

}  // namespace

namespace {
// The fast number reading must give exactly what atof gives.
TEST(ValueConvert, FloatsReadLikeAtof) {
  // A fixed seed makes the generated numbers the same on each run, so a failure can be repeated.
  std::srand(7);
  const char* fixed[] = {"0", "-0", "1.5", "-12.25", "0.1", "3.14159265358979", ".5", "5.", "1e3", " 2", "+4",
                         "0x10", "12abc", "-", ".", "999999999999999.9", "1234567890123456789", "inf"};
  for (const char* t : fixed) EXPECT_EQ(strToFloat(t), static_cast<float>(std::atof(t))) << t;
  for (int i = 0; i < 2000; ++i) {
    // The whole part runs from -50000 to 49999 and the fraction has one to six digits.
    std::string t = std::to_string(std::rand() % 100000 - 50000) + "." + std::to_string(std::rand() % 1000000);
    EXPECT_EQ(strToFloat(t), static_cast<float>(std::atof(t.c_str()))) << t;
  }
  for (const char* t : {"12", "-7", "+3", " 4", "5x", "", "99999999999"})
    EXPECT_EQ(strToInt(t), *t ? std::atoi(t) : 0) << t;
}
}  // namespace
