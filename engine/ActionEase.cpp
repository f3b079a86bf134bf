/*
 * Wraps a timed action and bends its progress over time. The wrapper runs its own clock over the
 * inner action's duration, passes each time fraction through a curve and hands the result to the
 * inner action's update, so the inner clock is not stepped. The curves are plain functions; macros
 * generate the classes that tie each one to its creation, cloning and reversal. The wrapper holds
 * a reference to the inner action, which must be set before the wrapper is started, stopped or
 * updated.
 */
#include "engine/ActionEase.h"

#include <cmath>
#include <numbers>

#include "engine/ActionInterval.h"

namespace engine {

namespace ease {
constexpr float kPi = std::numbers::pi_v<float>;

float quadIn(float t) { return t * t; }
float rateIn(float t, float rate) { return std::pow(t, rate); }
// The inverse function of rateIn: with rate 2, rateIn turns 0.5 into 0.25 and this turns 0.25 back
// into 0.5.
float rateOut(float t, float rate) { return std::pow(t, 1.0f / rate); }
// Two mirrored halves that meet at 0.5. With rate 2, t = 0.25 gives 0.125 and t = 0.75 gives
// 0.875.
float rateInOut(float t, float rate) {
  t *= 2;
  if (t < 1) return 0.5f * std::pow(t, rate);
  return 1.0f - 0.5f * std::pow(2.0f - t, rate);
}
// Four parabolas of the same steepness that touch 1 where they join. As 7.5625 is 2.75 squared,
// the first reaches 1 at t = 1/2.75. The next ones dip to 0.75, 0.9375 and 0.984375 at their
// middles, so changing one constant alone would make the motion jump.
float bounceOut(float t) {
  if (t < 1 / 2.75f) return 7.5625f * t * t;
  if (t < 2 / 2.75f) {
    t -= 1.5f / 2.75f;
    return 7.5625f * t * t + 0.75f;
  }
  if (t < 2.5f / 2.75f) {
    t -= 2.25f / 2.75f;
    return 7.5625f * t * t + 0.9375f;
  }
  t -= 2.625f / 2.75f;
  return 7.5625f * t * t + 0.984375f;
}
// bounceOut turned by half a circle: the small bounces come first.
float bounceIn(float t) { return 1.0f - bounceOut(1.0f - t); }
float bounceInOut(float t) {
  if (t < 0.5f) return (1.0f - bounceOut(1.0f - 2 * t)) * 0.5f;
  return bounceOut(2 * t - 1) * 0.5f + 0.5f;
}
constexpr float kOvershoot = 1.70158f;
// Negative until t reaches about 0.63, so the motion first backs away from its goal: t = 0.5 gives
// about -0.088. The lowest point is near -0.1.
float backIn(float t) { return t * t * ((kOvershoot + 1) * t - kOvershoot); }
float backOut(float t) {
  t -= 1;
  return t * t * ((kOvershoot + 1) * t + kOvershoot) + 1;
}
float backInOut(float t) {
  // Each half is scaled to half its height, which would also halve the overshoot; the larger
  // constant keeps it near 0.1.
  const float o = kOvershoot * 1.525f;
  t *= 2;
  if (t < 1) return (t * t * ((o + 1) * t - o)) / 2;
  t -= 2;
  return (t * t * ((o + 1) * t + o)) / 2 + 1;
}
float sineIn(float t) { return -std::cos(t * kPi / 2) + 1; }
float sineOut(float t) { return std::sin(t * kPi / 2); }
float sineInOut(float t) { return -0.5f * (std::cos(kPi * t) - 1); }
float exponentialIn(float t) { return t == 0 ? 0 : std::pow(2.0f, 10 * (t - 1)) - 0.001f; }
// The end is returned exactly, since the formula would stop at 1 - 1/1024.
float exponentialOut(float t) { return t == 1 ? 1 : -std::pow(2.0f, -10 * t) + 1; }
float exponentialInOut(float t) {
  if (t == 0 || t == 1) return t;
  t *= 2;
  if (t < 1) return 0.5f * std::pow(2.0f, 10 * (t - 1));
  return 0.5f * (-std::pow(2.0f, -10 * (t - 1)) + 2);
}
// A sine wave that grows towards the end. The shift s is a quarter period, so at t = 1 the sine is
// -1 and the result meets 1. At t = 0 a small rest of the wave would remain, hence the early
// return.
float elasticIn(float t, float period) {
  if (t == 0 || t == 1) return t;
  float s = period / 4;
  t -= 1;
  return -std::pow(2.0f, 10 * t) * std::sin((t - s) * kPi * 2 / period);
}
float elasticOut(float t, float period) {
  if (t == 0 || t == 1) return t;
  float s = period / 4;
  return std::pow(2.0f, -10 * t) * std::sin((t - s) * kPi * 2 / period) + 1;
}
float elasticInOut(float t, float period) {
  if (t == 0 || t == 1) return t;
  t *= 2;
  // A period of 0 would divide by zero below, so 0.45 is used instead.
  if (period == 0) period = 0.3f * 1.5f;
  float s = period / 4;
  t -= 1;
  if (t < 0) return -0.5f * std::pow(2.0f, 10 * t) * std::sin((t - s) * kPi * 2 / period);
  return std::pow(2.0f, -10 * t) * std::sin((t - s) * kPi * 2 / period) * 0.5f + 1;
}
// The four weights add up to 1, and the curve runs from p0 at t = 0 to p3 at t = 1. At t = 0.5 the
// weights are 0.125, 0.375, 0.375 and 0.125.
float bezier(float t, float p0, float p1, float p2, float p3) {
  float u = 1 - t;
  return u * u * u * p0 + 3 * t * u * u * p1 + 3 * t * t * u * p2 + t * t * t * p3;
}
}  // namespace ease

ActionEase::~ActionEase() {
  if (inner_) inner_->release();
}

bool ActionEase::initWithAction(ActionInterval* inner) {
  if (!inner) return false;
  // The duration is copied here, so a later change to the inner action's duration does not reach
  // the wrapper.
  initWithDuration(inner->getDuration());
  // Retained before the old one is released, so passing the action already held does not destroy
  // it.
  inner->retain();
  if (inner_) inner_->release();
  inner_ = inner;
  return true;
}

void ActionEase::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // The inner action needs the target as well, because its update does the actual work on the
  // node.
  inner_->startWithTarget(target);
}

void ActionEase::stop() {
  inner_->stop();
  ActionInterval::stop();
}

// The back and elastic curves leave the range 0..1, so the inner action must cope with fractions
// such as -0.1 or 1.1.
void ActionEase::update(float t) { updateTimed(inner_, curve(t)); }

namespace {
template <class T>
T* makeEase(ActionInterval* inner) {
  auto* e = new T();
  return finishCreate(e, e->initWithAction(inner));
}
}  // namespace

// Generates the members of an ease without parameters. A clone gets its own copy of the inner
// action, as the target and running state live in the action. Reversing needs both a reversed
// inner action and the partner curve, and gives null if the inner action cannot be reversed.
#define KELVARO_EASE_IMPL(Name, Reverse, expr)                                                        \
  Name* Name::create(ActionInterval* inner) { return makeEase<Name>(inner); }                        \
  Name* Name::clone() const { return Name::create(inner_->clone()); }                                \
  ActionEase* Name::reverse() const {                                                                 \
    auto* r = inner_->reverse();                                                                      \
    return r ? static_cast<ActionEase*>(Reverse::create(r)) : nullptr;                                \
  }                                                                                                   \
  float Name::curve(float t) const { return expr; }
// The same with one number, which clones and reversed actions carry over. It is set after
// creation, and only if creation gave an object.
#define KELVARO_EASE_RATE_IMPL(Name, Reverse, expr)                                                   \
  Name* Name::create(ActionInterval* inner, float rate) {                                             \
    auto* e = makeEase<Name>(inner);                                                                  \
    if (e) e->rate_ = rate;                                                                           \
    return e;                                                                                         \
  }                                                                                                   \
  Name* Name::clone() const { return Name::create(inner_->clone(), rate_); }                         \
  ActionEase* Name::reverse() const {                                                                 \
    auto* r = inner_->reverse();                                                                      \
    return r ? static_cast<ActionEase*>(Reverse::create(r, rate_)) : nullptr;                         \
  }                                                                                                   \
  float Name::curve(float t) const { return expr; }

// In and Out name each other as partners, and InOut names itself. For the bounce, back and sine
// pairs the partner equals 1 - curve(1 - t), so the reversed action retraces the same path. The
// elastic classes pass rate_ as their period.
KELVARO_EASE_RATE_IMPL(EaseIn, EaseOut, ease::rateIn(t, rate_))
KELVARO_EASE_RATE_IMPL(EaseOut, EaseIn, ease::rateOut(t, rate_))
KELVARO_EASE_RATE_IMPL(EaseInOut, EaseInOut, ease::rateInOut(t, rate_))
KELVARO_EASE_IMPL(EaseBounceIn, EaseBounceOut, ease::bounceIn(t))
KELVARO_EASE_IMPL(EaseBounceOut, EaseBounceIn, ease::bounceOut(t))
KELVARO_EASE_IMPL(EaseBounceInOut, EaseBounceInOut, ease::bounceInOut(t))
KELVARO_EASE_IMPL(EaseBackIn, EaseBackOut, ease::backIn(t))
KELVARO_EASE_IMPL(EaseBackOut, EaseBackIn, ease::backOut(t))
KELVARO_EASE_IMPL(EaseBackInOut, EaseBackInOut, ease::backInOut(t))
KELVARO_EASE_IMPL(EaseSineIn, EaseSineOut, ease::sineIn(t))
KELVARO_EASE_IMPL(EaseSineOut, EaseSineIn, ease::sineOut(t))
KELVARO_EASE_IMPL(EaseSineInOut, EaseSineInOut, ease::sineInOut(t))
KELVARO_EASE_IMPL(EaseExponentialIn, EaseExponentialOut, ease::exponentialIn(t))
KELVARO_EASE_IMPL(EaseExponentialOut, EaseExponentialIn, ease::exponentialOut(t))
KELVARO_EASE_IMPL(EaseExponentialInOut, EaseExponentialInOut, ease::exponentialInOut(t))
KELVARO_EASE_RATE_IMPL(EaseElasticIn, EaseElasticOut, ease::elasticIn(t, rate_))
KELVARO_EASE_RATE_IMPL(EaseElasticOut, EaseElasticIn, ease::elasticOut(t, rate_))
KELVARO_EASE_RATE_IMPL(EaseElasticInOut, EaseElasticInOut, ease::elasticInOut(t, rate_))

EaseBezierAction* EaseBezierAction::create(ActionInterval* inner) { return makeEase<EaseBezierAction>(inner); }
void EaseBezierAction::setBezierParamer(float p0, float p1, float p2, float p3) {
  p0_ = p0;
  p1_ = p1;
  p2_ = p2;
  p3_ = p3;
}
EaseBezierAction* EaseBezierAction::clone() const {
  auto* e = EaseBezierAction::create(inner_->clone());
  e->setBezierParamer(p0_, p1_, p2_, p3_);
  return e;
}
EaseBezierAction* EaseBezierAction::reverse() const {
  auto* r = inner_->reverse();
  if (!r) return nullptr;
  auto* e = EaseBezierAction::create(r);
  e->setBezierParamer(p3_, p2_, p1_, p0_);
  return e;
}
float EaseBezierAction::curve(float t) const { return ease::bezier(t, p0_, p1_, p2_, p3_); }

}  // namespace engine
