/*
 * Converts between the text used in the game's data files and typed values, and adds small
 * geometry, splitting and logging helpers. Composite values are built from simpler ones: a rect is
 * split into a point and a size, a size is read as a point, and a point ends in two floats. Point
 * texts may carry a prefix that ties them to the design resolution, so their result depends on the
 * current view or, without one, on the size set for that purpose. Unknown words fall back to a
 * default value instead of reporting an error.
 */
#include "app/ValueConvert.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <unordered_set>

#include "app/Config.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "framework/ParamCollection.h"

namespace {

constexpr float kPi = 3.1415927f;

struct PrefixRule {
  const char* prefix;
  // result = (ax * D.w + mx * x, ay * D.h + my * y), where mx/my multiply x/y by D for "frame:"
  float ax, ay;
  // With a design size of 1024x768, "frame:0.5x0.5" gives (512, 384), while "right:-100x50" adds
  // to the anchor and gives (924, 50).
  bool fraction;
};

// Tested in this order; a prefix counts only at the very start of the text.
const PrefixRule kPrefixes[] = {
    {"frame:", 0, 0, true},        {"right:", 1, 0, false},     {"top:", 0, 1, false},
    {"righttop:", 1, 1, false},    {"halfbottom:", 0.5f, 0, false}, {"halftop:", 0.5f, 1, false},
    {"lefthalf:", 0, 0.5f, false}, {"righthalf:", 1, 0.5f, false},
};

// A text shorter than the prefix compares as different, so no length check is needed.
bool startsWith(const std::string& s, const char* p) { return s.compare(0, std::strlen(p), p) == 0; }

// One hexadecimal pair read the way "%x" reads it: digits from the start, stopping at the
// first character that is not one; no digit gives 0.
uint8_t hexPair(const std::string& s, size_t pos) {
  // "ff" gives 255, a lone "f" gives 15 and "1g" gives 1. A position past the end gives 0, so
  // callers need not check the length.
  unsigned v = 0;
  for (size_t i = pos; i < pos + 2 && i < s.size(); ++i) {
    char c = s[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else break;
    v = v * 16 + d;
  }
  return static_cast<uint8_t>(v);
}

// Appends to out without clearing it. "a,,b," gives "a", "" and "b": empty pieces in the middle
// are kept, since callers may count positions, and an empty text adds nothing.
template <class Container>
void splitInto(Container& out, const std::string& text, char ch) {
  if (text.empty()) return;
  size_t start = 0;
  while (true) {
    size_t k = text.find(ch, start);
    if (k == std::string::npos) {
      if (start < text.size()) out.push_back(text.substr(start));
      return;
    }
    out.push_back(text.substr(start, k - start));
    start = k + 1;
    if (start >= text.size()) return;  // a trailing separator adds no empty piece
  }
}

}  // namespace

// ---- text to value -------------------------------------------------------------------

bool strToBool(const std::string& s) { return s == "yes" || s == "Yes" || s == "true" || s == "True"; }
int strToInt(const std::string& s) {
  if (s.empty()) return 0;
  int v = 0;
  // The quick result counts only if the whole text was consumed; "12px" stops early and is left to
  // atoi, which also gives 12.
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec == std::errc() && r.ptr == s.data() + s.size()) return v;
  return std::atoi(s.c_str());  // spaces, '+', trailing text, out of range: as atoi reads them
}


namespace {

// Plain decimal "[-]digits[.digits]" read exactly as atof would (the integer mantissa and the
// power of ten are exact doubles, so their quotient is the correctly rounded value).
bool plainDecimal(const char* p, const char* e, double& out) {
  if (p == e) return false;
  bool neg = *p == '-';
  if (neg) ++p;
  uint64_t m = 0;
  int digits = 0, frac = 0;
  bool dot = false;
  for (; p != e; ++p) {
    char c = *p;
    if (c >= '0' && c <= '9') {
      // Fifteen digits stay below 2^53, so the mantissa is exact as a double. Raising the limit
      // would break the exact rounding and run past the table of powers.
      if (++digits > 15) return false;
      m = m * 10 + static_cast<uint64_t>(c - '0');
      if (dot) ++frac;
    } else if (c == '.' && !dot) {
      dot = true;
    } else {
      return false;
    }
  }
  // A lone "-" or "." is not a number here; the caller hands it to atof, which gives 0.
  if (digits == 0) return false;
  static const double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  // For "-12.50" m is 1250 and frac is 2, so v is 12.5 and the sign is put back afterwards.
  double v = static_cast<double>(m) / kPow10[frac];
  out = neg ? -v : v;
  return true;
}

// atof of s[b, e) without copying in the common case; anything unusual (spaces, '+',
// exponents, hexadecimal, inf/nan, trailing text) goes through atof of a copy.
float floatOfRange(const std::string& s, size_t b, size_t e) {
  // A missing side, as in "x20", reads as 0.
  if (b >= e) return 0.f;
  double v;
  if (plainDecimal(s.data() + b, s.data() + e, v)) return static_cast<float>(v);
  // The copy makes the text end at e. Without it "+0x10" would be read on past the separator as
  // hexadecimal 16 instead of 0.
  return static_cast<float>(std::atof(s.substr(b, e - b).c_str()));
}

}  // namespace

float strToFloat(const std::string& s) { return floatOfRange(s, 0, s.size()); }

namespace {

// Cheap test on the first letter that spares plain numbers the prefix loop. A new entry in
// kPrefixes that starts with another letter has to be added here as well, or it will never be
// found.
bool mayHavePrefix(const std::string& s) {
  if (s.empty()) return false;
  char c = s[0];
  return c == 'f' || c == 'r' || c == 't' || c == 'h' || c == 'l';
}
}  // namespace

Point strToPoint(const std::string& s) {
  if (mayHavePrefix(s)) for (const auto& rule : kPrefixes) {
    if (!startsWith(s, rule.prefix)) continue;
    // The rest is parsed by the same function, so prefixes can be chained. With 1024x768,
    // "right:top:-10x-20" first gives (-10, 748) for the inner part and then (1014, 748).
    Point p = strToPoint(s.substr(std::strlen(rule.prefix)));
    Size d = designResolutionForValues();
    if (rule.fraction) return {p.x * d.width, p.y * d.height};
    return {rule.ax * d.width + p.x, rule.ay * d.height + p.y};
  }
  size_t k = s.find('x');
  // Without an 'x' there are no two coordinates, and even a single number is dropped in favour of
  // a default point.
  if (k == std::string::npos) return {};
  return {floatOfRange(s, 0, k), floatOfRange(s, k + 1, s.size())};
}

Size strToSize(const std::string& s) {
  Point p = strToPoint(s);
  return {p.x, p.y};
}

Rect strToRect(const std::string& s) {
  std::vector<std::string> parts;
  split(parts, s, ',');
  Rect r;
  r.origin = strToPoint(parts.empty() ? std::string() : parts[0]);
  // The size takes prefixes too: "0x0,frame:1x1" covers the whole design area. Without a second
  // part the size keeps its default.
  if (parts.size() > 1) r.size = strToSize(parts[1]);
  return r;
}

ColorRGB strToColorRGB(const std::string& s) {
  // No text means white, so a missing colour attribute leaves a tint neutral; a short text such as
  // "ff" instead gets 0 for the missing pairs and is pure red.
  if (s.empty()) return {255, 255, 255};
  return {hexPair(s, 0), hexPair(s, 2), hexPair(s, 4)};
}

ColorRGBA strToColorRGBA(const std::string& s) {
  if (s.empty()) return {255, 255, 255, 255};
  // Six digits (no alpha pair) read as opaque.
  uint8_t a = s.size() <= 6 ? 255 : hexPair(s, 6);
  // "ff000080" is red with alpha 128.
  return {hexPair(s, 0), hexPair(s, 2), hexPair(s, 4), a};
}

BlendMode strToBlendMode(const std::string& s) {
  if (s == "additive") return BlendMode::ADDITIVE;
  if (s == "disable") return BlendMode::DISABLE;
  if (s == "alphapremultiplied") return BlendMode::ALPHA_PREMULTIPLIED;
  if (s == "alphanonpremultiplied") return BlendMode::ALPHA_NON_PREMULTIPLIED;
  return BlendMode::DISABLE;
}

Strech::Mode strToStrechMode(const std::string& s) {
  if (s == "min") return Strech::Mode::min;
  if (s == "max") return Strech::Mode::max;
  if (s == "x") return Strech::Mode::x;
  if (s == "y") return Strech::Mode::y;
  if (s == "xy") return Strech::Mode::xy;
  return Strech::Mode::none;
}

// Reads "size:mode" with optional limits in square brackets. The limits are cut off first so that
// a colon inside them is not taken for the one before the mode.
Strech strToStrech(const std::string& s) {
  Strech r;
  size_t bracket = s.rfind('[');
  std::string head = bracket == std::string::npos ? s : s.substr(0, bracket);
  // The last colon is used because the size may have a prefix of its own: "frame:1x1:max" splits
  // into "frame:1x1" and "max".
  size_t colon = head.rfind(':');
  if (colon != std::string::npos) {
    r.size = strToSize(head.substr(0, colon));
    r.mode = strToStrechMode(head.substr(colon + 1));
  }
  if (bracket == std::string::npos) return r;
  size_t close = s.rfind(']');
  // Without a closing bracket after the opening one, the limits run to the end of the text.
  std::string limits = close == std::string::npos || close < bracket ? s.substr(bracket + 1)
                                                                      : s.substr(bracket + 1, close - bracket - 1);
  ParamCollection pc(limits);
  if (pc.isExist("maxx")) r.maxScaleX = strToFloat(pc.get("maxx"));
  if (pc.isExist("maxu")) r.maxScaleY = strToFloat(pc.get("maxu"));
  if (pc.isExist("minx")) r.minScaleX = strToFloat(pc.get("minx"));
  if (pc.isExist("miny")) r.minScaleY = strToFloat(pc.get("miny"));
  // The common limits are read after those for a single axis, so "max" and "min" replace them.
  if (pc.isExist("max")) r.maxScaleX = r.maxScaleY = strToFloat(pc.get("max"));
  if (pc.isExist("min")) r.minScaleX = r.minScaleY = strToFloat(pc.get("min"));
  return r;
}

UnitLayer strToUnitLayer(const std::string& s) {
  if (s == "earth") return UnitLayer::earth;
  if (s == "sky") return UnitLayer::sky;
  if (s == "sea") return UnitLayer::sea;
  if (s == "any") return UnitLayer::any;
  return UnitLayer::earth;
}

UnitType strToUnitType(const std::string& s) {
  if (s == "creep") return UnitType::creep;
  if (s == "tower") return UnitType::tower;
  if (s == "desant") return UnitType::desant;
  if (s == "hero") return UnitType::hero;
  if (s == "airbomb") return UnitType::airbomb;
  if (s == "unstoppable") return UnitType::unstoppable;
  return UnitType::other;
}

RouteSubType strToRouteSubType(const std::string& s) {
  if (s == "main") return RouteSubType::main;
  if (s == "left") return RouteSubType::left;
  if (s == "right") return RouteSubType::right;
  // Unmatched text, the empty one included, ends up here.
  return RouteSubType::random;
}

BodyType strToBodyType(const std::string& s) { return s == "meat" ? BodyType::meat : BodyType::equipment; }

// ---- value to text -------------------------------------------------------------------

std::string boolToStr(bool v) { return v ? "yes" : "no"; }

// The longest int, "-2147483648", needs 12 characters with its terminator, so the buffer is large
// enough.
std::string intToStr(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", v);
  return buf;
}

// Rounds to two decimals: 1.5 becomes "1.50" and 0.004 becomes "0.00". Use floatToStr2() where six
// decimals are needed.
std::string floatToStr(float v) {
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%.2f", v);
  if (n >= static_cast<int>(sizeof buf)) {  // huge values
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), "%.2f", v);
    big.resize(static_cast<size_t>(n));
    return big;
  }
  return buf;
}

std::string floatToStr2(float v) {
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%f", v);
  if (n >= static_cast<int>(sizeof buf)) {
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), "%f", v);
    big.resize(static_cast<size_t>(n));
    return big;
  }
  return buf;
}

// Writes the form strToPoint() reads, such as "10.00x20.50", so values survive a round trip to two
// decimals.
std::string pointToStr(const Point& p) { return floatToStr(p.x) + "x" + floatToStr(p.y); }
std::string sizeToStr(const Size& s) { return floatToStr(s.width) + "x" + floatToStr(s.height); }
std::string rectToStr(const Rect& r) {
  return pointToStr(r.origin) + "," + pointToStr(Point(r.size.width, r.size.height));
}

std::string blendModeToStr(const BlendMode& b) {
  if (b == BlendMode::ADDITIVE) return "additive";
  if (b == BlendMode::DISABLE) return "disable";
  if (b == BlendMode::ALPHA_PREMULTIPLIED) return "alphapremultiplied";
  if (b == BlendMode::ALPHA_NON_PREMULTIPLIED) return "alphanonpremultiplied";
  // A blend pair outside the four named ones has no text, and reading "" back gives DISABLE.
  return "";
}

std::string unitLayerToStr(UnitLayer v) {
  switch (v) {
    case UnitLayer::earth: return "earth";
    case UnitLayer::sky: return "sky";
    case UnitLayer::sea: return "sea";
    case UnitLayer::any: return "any";
  }
  return "";
}

std::string unitTypeToStr(UnitType v) {
  switch (v) {
    case UnitType::creep: return "creep";
    case UnitType::tower: return "tower";
    case UnitType::desant: return "desant";
    case UnitType::hero: return "hero";
    case UnitType::unstoppable: return "unstoppable";
    case UnitType::other: return "other";
    case UnitType::airbomb: return "";  // has no text form
  }
  return "";
}

// ---- splitting -----------------------------------------------------------------------

void split(std::list<std::string>& out, const std::string& text, char ch) { splitInto(out, text, ch); }
void split(std::vector<std::string>& out, const std::string& text, char ch) { splitInto(out, text, ch); }

// ---- geometry ------------------------------------------------------------------------

float getDirectionByVector(const Point& v) { return -std::atan2(v.y, v.x) * 180.f / kPi; }

// Signed angle in degrees from a to b, taken from their cross and dot products, so neither vector
// needs unit length. The minus sign makes the turn from (1,0) to (0,1) come out as -90.
float getAngle(const Point& a, const Point& b) {
  return -std::atan2(a.x * b.y - b.x * a.y, a.x * b.x + a.y * b.y) * 180.f / kPi;
}

// Measures to the endless line through a and b, not to the segment: the cross product is the area
// of a parallelogram, and dividing by its base leaves the height.
float getDistance(const Point& p, const Point& a, const Point& b) {
  float len = (b - a).length();
  if (len == 0) return (p - a).length();  // a degenerate line is the point a
  return std::fabs((p.x - a.x) * (b.y - a.y) - (p.y - a.y) * (b.x - a.x)) / len;
}

float distanse_pointToLineSegment(const Point& a, const Point& b, const Point& p) {
  Point ab = b - a;
  float len2 = ab.lengthSquared();
  if (len2 == 0) return (p - a).length();  // a zero-length segment is the point a
  // t is the position of the foot of the perpendicular along the segment, 0 at a and 1 at b. For a
  // (0,0), b (10,0) and p (5,3) it is 0.5 and the distance is 3.
  float t = (p - a).dot(ab) / len2;
  // Beyond either end the result is a huge number and not the distance to the end point, so a
  // "closer than" test fails there.
  if (t < 0 || t > 1) return 1e37f;
  return (a + ab * t - p).length();
}

// Replaces the contents of points. Radius 10, count 4 and start angle 0 give about (10,0), (0,10),
// (-10,0) and (0,-10).
void computePointsByRadius(std::vector<Point>& points, float radius, unsigned count, float startAngle) {
  points.resize(count);
  if (count == 0) return;
  float step = 6.2831855f / static_cast<float>(count);
  float start = startAngle * 3.1415927f / 180.f;
  for (unsigned i = 0; i < count; ++i) {
    float t = start + step * static_cast<float>(i);
    points[i] = Point(radius * std::cos(t), radius * std::sin(t));
  }
}

Point getRandPointInPlace(const Point& center, float radius) {
  float t = 2.f * kPi * static_cast<float>(std::rand()) / 2147483648.f;
  // Only the direction is random; the distance from the centre is radius itself, so the points lie
  // on the circle.
  return center + Point(std::cos(t), std::sin(t)) * radius;
}

// The vertical difference is stretched by the configured factor before measuring, which turns the
// circle into an ellipse. With a factor of 2, an offset of (3,2) counts as (3,4) and lies at
// distance 5. A factor of 0 ignores the vertical difference altogether.
bool checkRadiusByEllipse(const Point& a, const Point& b, float radius) {
  float iso = engine::Config::shared().isometricValue();
  float dx = a.x - b.x;
  float dy = (a.y - b.y) * iso;
  return std::sqrt(dx * dx + dy * dy) <= radius;
}

// ---- logging -------------------------------------------------------------------------

namespace {
// The set answers whether a text is new, and the vector keeps the order of first appearance, which
// the set does not. Both must change together under the mutex.
struct LogOnceState {
  std::mutex mutex;
  std::unordered_set<std::string> seen;
  std::vector<std::string> ordered;
};
LogOnceState& logOnceState() {
  // Built on first use, so logging also works from constructors of other global objects.
  static LogOnceState s;
  return s;
}
}  // namespace

void log_once(const char* format, ...) {
  char buf[16382];
  va_list ap;
  va_start(ap, format);
  // Longer messages are cut to fit the buffer, and two that differ only after the cut count as the
  // same one.
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  auto& st = logOnceState();
  {
    std::lock_guard<std::mutex> lock(st.mutex);
    // insert() reports whether the text was new, so checking and recording are one step under the
    // lock; printing happens after the lock is released.
    if (!st.seen.insert(buf).second) return;
    st.ordered.emplace_back(buf);
  }
  std::fprintf(stderr, "%s\n", buf);
}

// Compares with the formatted message, not with the format string given to log_once().
bool log_once_was_logged(const std::string& text) {
  auto& st = logOnceState();
  std::lock_guard<std::mutex> lock(st.mutex);
  return st.seen.count(text) != 0;
}

const std::vector<std::string>& log_once_messages() { return logOnceState().ordered; }

void log_once_reset() {
  auto& st = logOnceState();
  std::lock_guard<std::mutex> lock(st.mutex);
  st.seen.clear();
  st.ordered.clear();
}

// Appends the text as it is, without a line break. If the file cannot be opened the text is
// dropped silently.
void fileLog(const std::string& text) {
  std::ofstream out("log.txt", std::ios::app);
  if (out) out << text;
}

// ---- design resolution ---------------------------------------------------------------

namespace {
// Stands in for the design size while the director has no view; once there is one, this value is
// ignored.
Size g_valuesDesignSize;
}

void setDesignResolutionForValues(const Size& s) { g_valuesDesignSize = s; }

Size designResolutionForValues() {
  if (engine::GLView* view = engine::Director::getInstance()->getOpenGLView())
    return view->getDesignResolutionSize();
  return g_valuesDesignSize;
}
