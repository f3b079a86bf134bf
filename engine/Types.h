/*
 * Supplies the arithmetic that drawing and layout code build on, as small structs passed by value.
 * Rect is made of a Point and a Size, and AffineTransform maps points and, through them,
 * rectangles. Default values are usable as they are: colours start white, Color4B is also opaque,
 * and a transform starts as the identity. Comparisons are exact, with no tolerance for float
 * rounding.
 */
#pragma once
// Plain value types shared by the engine and the game: points, sizes, rectangles,
// colours, blend functions and 2D affine transforms.
#include <cmath>
#include <cstdint>

namespace engine {

struct Point {
  float x = 0, y = 0;
  constexpr Point() = default;
  constexpr Point(float x_, float y_) : x(x_), y(y_) {}
  constexpr Point operator+(const Point& o) const { return {x + o.x, y + o.y}; }
  constexpr Point operator-(const Point& o) const { return {x - o.x, y - o.y}; }
  constexpr Point operator-() const { return {-x, -y}; }
  constexpr Point operator*(float s) const { return {x * s, y * s}; }
  constexpr Point operator/(float s) const { return {x / s, y / s}; }
  Point& operator+=(const Point& o) { x += o.x; y += o.y; return *this; }
  Point& operator-=(const Point& o) { x -= o.x; y -= o.y; return *this; }
  Point& operator*=(float s) { x *= s; y *= s; return *this; }
  constexpr bool operator==(const Point& o) const { return x == o.x && y == o.y; }
  constexpr bool operator!=(const Point& o) const { return !(*this == o); }
  float length() const { return std::sqrt(x * x + y * y); }
  // Avoids the square root when comparing distances; compare it with a squared limit, such as 25
  // for a distance of 5.
  constexpr float lengthSquared() const { return x * x + y * y; }
  float distance(const Point& o) const { return (*this - o).length(); }
  constexpr float dot(const Point& o) const { return x * o.x + y * o.y; }
  // The sign tells the turn from this vector to o: (1,0) with (0,1) gives 1, and swapping them
  // gives -1. Parallel vectors give 0.
  constexpr float cross(const Point& o) const { return x * o.y - y * o.x; }
  // (3,4) becomes (0.6,0.8). A zero vector returns (0,0) instead of dividing by zero, so the
  // result does not always have length 1.
  Point normalized() const { float l = length(); return l > 0 ? Point(x / l, y / l) : Point(); }
};
using Vec2 = Point;

struct Size {
  float width = 0, height = 0;
  constexpr Size() = default;
  constexpr Size(float w, float h) : width(w), height(h) {}
  constexpr bool operator==(const Size& o) const { return width == o.width && height == o.height; }
  constexpr bool operator!=(const Size& o) const { return !(*this == o); }
  constexpr Size operator*(float s) const { return {width * s, height * s}; }
};

// The origin is the corner with the smallest x and y as long as width and height are not negative;
// the tests below rely on that.
struct Rect {
  Point origin;
  Size size;
  constexpr Rect() = default;
  constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
  constexpr Rect(Point o, Size s) : origin(o), size(s) {}
  constexpr float getMinX() const { return origin.x; }
  constexpr float getMaxX() const { return origin.x + size.width; }
  constexpr float getMidX() const { return origin.x + size.width * 0.5f; }
  constexpr float getMinY() const { return origin.y; }
  constexpr float getMaxY() const { return origin.y + size.height; }
  constexpr float getMidY() const { return origin.y + size.height * 0.5f; }
  // All four edges count as inside: a 10 by 10 rectangle at (0,0) contains (10,10). Rectangles
  // laid side by side therefore both contain a point on their common edge.
  constexpr bool containsPoint(const Point& p) const {
    return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
  }
  // Looks for a gap on either axis. Touching is enough: x ranges 0 to 10 and 10 to 15 intersect if
  // the y ranges also meet.
  constexpr bool intersectsRect(const Rect& r) const {
    return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
             r.getMaxY() < getMinY());
  }
  constexpr bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
};

struct Color3B {
  uint8_t r = 255, g = 255, b = 255;
  constexpr Color3B() = default;
  constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
  constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
  constexpr bool operator!=(const Color3B& o) const { return !(*this == o); }
  static const Color3B WHITE, BLACK;
};
// The constants are defined after the struct because a type is incomplete inside its own body.
// inline lets many source files include the definition.
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};

struct Color4B {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  constexpr Color4B() = default;
  constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr Color4B(Color3B c, uint8_t a_) : r(c.r), g(c.g), b(c.b), a(a_) {}
  constexpr bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  constexpr bool operator!=(const Color4B& o) const { return !(*this == o); }
};

// Blend factors use the GL numeric constants so that text forms and data stay portable.
namespace blend {
inline constexpr uint32_t ZERO = 0;
inline constexpr uint32_t ONE = 1;
inline constexpr uint32_t SRC_COLOR = 0x0300;
inline constexpr uint32_t ONE_MINUS_SRC_COLOR = 0x0301;
inline constexpr uint32_t SRC_ALPHA = 0x0302;
inline constexpr uint32_t ONE_MINUS_SRC_ALPHA = 0x0303;
inline constexpr uint32_t DST_ALPHA = 0x0304;
inline constexpr uint32_t ONE_MINUS_DST_ALPHA = 0x0305;
inline constexpr uint32_t DST_COLOR = 0x0306;
inline constexpr uint32_t ONE_MINUS_DST_COLOR = 0x0307;
}  // namespace blend

// The default pair equals ALPHA_PREMULTIPLIED, so straight alpha colours need
// ALPHA_NON_PREMULTIPLIED set explicitly.
struct BlendFunc {
  uint32_t src = blend::ONE;
  uint32_t dst = blend::ONE_MINUS_SRC_ALPHA;
  constexpr bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
  constexpr bool operator!=(const BlendFunc& o) const { return !(*this == o); }
  static const BlendFunc DISABLE, ALPHA_PREMULTIPLIED, ALPHA_NON_PREMULTIPLIED, ADDITIVE;
};
// The result is source * src + destination * dst, so this pair overwrites what was there.
inline constexpr BlendFunc BlendFunc::DISABLE{blend::ONE, blend::ZERO};
inline constexpr BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{blend::ONE, blend::ONE_MINUS_SRC_ALPHA};
inline constexpr BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{blend::SRC_ALPHA, blend::ONE_MINUS_SRC_ALPHA};
// The destination is kept in full and the source is added in proportion to its alpha, so colours
// can only get brighter.
inline constexpr BlendFunc BlendFunc::ADDITIVE{blend::SRC_ALPHA, blend::ONE};

// Row-vector affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  constexpr Point apply(const Point& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // this * o: first apply this, then o.
  constexpr AffineTransform then(const AffineTransform& o) const {
    return {a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c,
            c * o.b + d * o.d, tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty};
  }
  // Undoes apply: for a scale of 2 and a move of 10 it gives a scale of 0.5 and a move of -5,
  // taking 16 back to 3. A transform that flattens the plane has no inverse and yields the
  // identity, which callers cannot tell from a real result.
  AffineTransform inverse() const {
    float det = a * d - b * c;
    if (det == 0) return {};
    float id = 1.0f / det;
    return {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
  }
  Rect applyRect(const Rect& r) const;
  static constexpr AffineTransform identity() { return {}; }
};

// Returns the upright box around the four transformed corners, since rotation can make any of them
// the extreme one. The box can be larger than the shape: a unit square turned by 45 degrees gives
// a box about 1.41 wide. Applying the inverse to that box does not bring back the original
// rectangle.
inline Rect AffineTransform::applyRect(const Rect& r) const {
  Point p[4] = {apply({r.getMinX(), r.getMinY()}), apply({r.getMaxX(), r.getMinY()}),
                apply({r.getMinX(), r.getMaxY()}), apply({r.getMaxX(), r.getMaxY()})};
  float minx = p[0].x, maxx = p[0].x, miny = p[0].y, maxy = p[0].y;
  for (auto& q : p) {
    minx = std::fmin(minx, q.x); maxx = std::fmax(maxx, q.x);
    miny = std::fmin(miny, q.y); maxy = std::fmax(maxy, q.y);
  }
  return {minx, miny, maxx - minx, maxy - miny};
}

}  // namespace engine
