/*
 * Draws part of a sprite as triangles cut from its quad, and supplies two interval actions that
 * animate the percentage. The actions write through setPercentage; nothing is cached, so the next
 * draw has buildGeometry cut the shape afresh from the current settings. draw then transforms the
 * vertices and submits them with the sprite's own texture and blend function.
 */
#include "engine/ProgressTimer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Sprite.h"

namespace engine {

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
  auto* p = new ProgressTimer();
  return finishCreate(p, p->initWithSprite(sprite));
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
  setAnchorPoint(Point(0.5f, 0.5f));
  setSprite(sprite);
  return true;
}

ProgressTimer::~ProgressTimer() {
  if (sprite_) sprite_->release();
}

void ProgressTimer::setSprite(Sprite* s) {
  if (s == sprite_) return;
  // Retain comes before release in case the old sprite holds the last other reference to the new
  // one.
  if (s) s->retain();
  if (sprite_) sprite_->release();
  sprite_ = s;
  // The size is taken when the sprite is set; setting the same sprite again returns early and does
  // not refresh it.
  setContentSize(s ? s->getContentSize() : Size());
}

// buildGeometry relies on this clamp to get a fraction no greater than 1.
void ProgressTimer::setPercentage(float p) { percentage_ = std::clamp(p, 0.0f, 100.0f); }

void ProgressTimer::setMidpoint(const Point& m) {
  midpoint_ = Point(std::clamp(m.x, 0.0f, 1.0f), std::clamp(m.y, 0.0f, 1.0f));
}

namespace {
// A point of the sprite's quad by normalised coordinates (s across, t up).
Vertex at(const Vertex q[4], float s, float t) {
  auto lerp = [](float a, float b, float k) { return a + (b - a) * k; };
  Vertex v;
  // The corners run bottom-left, bottom-right, top-left, top-right. Blend along the bottom and top
  // edges by s, then between the two by t. Texture coordinates use the same weights as positions,
  // so a cut part shows the texels it has in the whole sprite.
  float bx = lerp(q[0].x, q[1].x, s), tx = lerp(q[2].x, q[3].x, s);
  float by = lerp(q[0].y, q[1].y, s), ty = lerp(q[2].y, q[3].y, s);
  v.x = lerp(bx, tx, t);
  v.y = lerp(by, ty, t);
  float bu = lerp(q[0].u, q[1].u, s), tu = lerp(q[2].u, q[3].u, s);
  float bv = lerp(q[0].v, q[1].v, s), tv = lerp(q[2].v, q[3].v, s);
  v.u = lerp(bu, tu, t);
  v.v = lerp(bv, tv, t);
  v.color = q[0].color;
  return v;
}
}  // namespace

void ProgressTimer::buildGeometry(std::vector<Vertex>& verts, std::vector<uint32_t>& idx) const {
  verts.clear();
  idx.clear();
  if (!sprite_ || percentage_ <= 0) return;
  Vertex q[4];
  sprite_->getQuad(q);
  // The shown part keeps the sprite's own tint and opacity, under the timer's.
  const Color3B& own = sprite_->getColor();
  // Multiplies two channels on the 0 to 255 scale, rounding down: 255 leaves the other unchanged,
  // 128 with 128 gives 64.
  auto mix = [](unsigned a, unsigned b) { return static_cast<uint8_t>(a * b / 255); };
  const Color4B c(Color3B(mix(displayedColor_.r, own.r), mix(displayedColor_.g, own.g), mix(displayedColor_.b, own.b)),
                  mix(displayedOpacity_, sprite_->getOpacity()));
  for (auto& v : q) v.color = c;
  const float alpha = percentage_ / 100.0f;
  if (type_ == Type::BAR) {
    // Reversing a bar mirrors the midpoint, so one that grew from the left grows from the right; a
    // centred midpoint looks the same.
    Point m = reverse_ ? Point(1 - midpoint_.x, 1 - midpoint_.y) : midpoint_;
    auto range = [alpha](float mid, float rate, float& lo, float& hi) {
      // Rate 1 makes the extent follow the percentage and rate 0 keeps the axis full. At 25% with
      // rate 1 and mid 0.5, the extent is 0.25 and the range 0.375 to 0.625; mid 0 would give 0 to
      // 0.25.
      float extent = alpha * rate + (1 - rate);
      lo = mid * (1 - extent);
      hi = lo + extent;
    };
    float s0, s1, t0, t1;
    range(m.x, std::clamp(rate_.x, 0.0f, 1.0f), s0, s1);
    range(m.y, std::clamp(rate_.y, 0.0f, 1.0f), t0, t1);
    verts = {at(q, s0, t0), at(q, s1, t0), at(q, s0, t1), at(q, s1, t1)};
    idx = {0, 1, 2, 2, 1, 3};
    return;
  }
  // radial: fan around the midpoint from twelve o'clock, clockwise (counter-clockwise reversed)
  const Point c0 = midpoint_;
  const float dir = reverse_ ? -1.0f : 1.0f;
  constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;
  const float sweep = alpha * kTwoPi;
  // Passing x first to atan2 measures from straight up, growing towards the right, or towards the
  // left when dir is -1. Negative results are shifted to keep rising angles through the whole
  // turn.
  auto angleOf = [&](Point p) {
    float a = std::atan2(dir * (p.x - c0.x), p.y - c0.y);
    if (a < 0) a += kTwoPi;
    return a;
  };
  auto edgePoint = [&](float a) {
    Point d(dir * std::sin(a), std::cos(a));
    // Distance along the ray to the vertical and horizontal borders; the nearer one is where it
    // leaves the quad. An almost zero component gets a huge distance so that border cannot win.
    // From the centre at a quarter turn, tx is 0.5 and the point is (1, 0.5).
    float tx = d.x > 1e-6f ? (1 - c0.x) / d.x : d.x < -1e-6f ? -c0.x / d.x : 1e9f;
    float ty = d.y > 1e-6f ? (1 - c0.y) / d.y : d.y < -1e-6f ? -c0.y / d.y : 1e9f;
    float t = std::min(tx, ty);
    return Point(std::clamp(c0.x + d.x * t, 0.0f, 1.0f), std::clamp(c0.y + d.y * t, 0.0f, 1.0f));
  };
  std::vector<std::pair<float, Point>> ring;
  ring.push_back({0, Point(c0.x, 1)});
  const Point corners[4] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};
  for (const Point& k : corners) {
    float a = angleOf(k);
    // Only corners strictly inside the sweep are needed; the start and end points are added
    // separately.
    if (a > 0 && a < sweep) ring.push_back({a, k});
  }
  // Corners are listed clockwise, so a reversed sweep meets them in the opposite order, while the
  // fan needs rising angles.
  std::sort(ring.begin(), ring.end(), [](auto& a, auto& b) { return a.first < b.first; });
  // A full turn ends on exactly the starting point, so rounding in sin and cos cannot leave a gap.
  ring.push_back({sweep, alpha >= 1 ? Point(c0.x, 1) : edgePoint(sweep)});
  verts.push_back(at(q, c0.x, c0.y));
  for (auto& [a, p] : ring) verts.push_back(at(q, p.x, p.y));
  // Each triangle joins the midpoint to two neighbouring ring points. At 50% around the centre the
  // ring has four points, giving three triangles.
  for (uint32_t i = 1; i + 1 < verts.size(); ++i) {
    idx.push_back(0);
    idx.push_back(i);
    idx.push_back(i + 1);
  }
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& t, uint32_t) {
  if (!sprite_ || !sprite_->getTexture()) return;
  std::vector<Vertex> v;
  std::vector<uint32_t> idx;
  buildGeometry(v, idx);
  if (idx.empty()) return;
  for (auto& q : v) {
    Point p = t.apply(Point(q.x, q.y));
    q.x = p.x;
    q.y = p.y;
  }
  renderer.addTriangles(sprite_->getTexture(), sprite_->getBlendFunc(), v.data(), v.size(), idx.data(), idx.size(),
                        globalZ_);
}

ProgressTo* ProgressTo::create(float d, float percent) {
  auto* a = new ProgressTo();
  a->initWithDuration(d);
  a->to_ = percent;
  // The action is autoreleased, so a caller keeping it beyond the current pool must retain it.
  a->autorelease();
  return a;
}
// from_ is not copied because startWithTarget reads it afresh from the target.
ProgressTo* ProgressTo::clone() const { return create(duration_, to_); }
void ProgressTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  auto* p = dynamic_cast<ProgressTimer*>(target);
  // A target of another type is tolerated: the start is 0 and update does nothing.
  from_ = p ? p->getPercentage() : 0;
}
void ProgressTo::update(float t) {
  // From 20 to 80 at t 0.5 this sets 50; values outside 0 to 100 are clamped by setPercentage.
  if (auto* p = dynamic_cast<ProgressTimer*>(target_)) p->setPercentage(from_ + (to_ - from_) * t);
}

ProgressFromTo* ProgressFromTo::create(float d, float from, float to) {
  auto* a = new ProgressFromTo();
  a->initWithDuration(d);
  a->from_ = from;
  a->to_ = to;
  a->autorelease();
  return a;
}
ProgressFromTo* ProgressFromTo::clone() const { return create(duration_, from_, to_); }
ProgressFromTo* ProgressFromTo::reverse() const { return create(duration_, to_, from_); }
void ProgressFromTo::update(float t) {
  // The start is the fixed from_, so the first update jumps there whatever the timer showed
  // before.
  if (auto* p = dynamic_cast<ProgressTimer*>(target_)) p->setPercentage(from_ + (to_ - from_) * t);
}

}  // namespace engine
