/*
 * Declares actions that wrap another timed action and bend its progress through a curve.
 * ActionEase holds the inner action and takes over its start, stop and update, while a subclass
 * supplies the curve and the typed create, clone and reverse. Two macros stamp out the ready-made
 * classes, one of them adding a rate; the Bezier variant is written out because it stores four
 * control values.
 */
#pragma once
// Easing wrappers: an inner timed action driven through a time curve f(t).
#include "engine/Action.h"

namespace engine {

namespace ease {
float quadIn(float t);
float rateIn(float t, float rate);
float rateOut(float t, float rate);
float rateInOut(float t, float rate);
float bounceOut(float t);
float bounceIn(float t);
float bounceInOut(float t);
float backIn(float t);
float backOut(float t);
float backInOut(float t);
float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
float elasticIn(float t, float period);
float elasticOut(float t, float period);
float elasticInOut(float t, float period);
float exponentialIn(float t);
float exponentialOut(float t);
float exponentialInOut(float t);
float bezier(float t, float p0, float p1, float p2, float p3);
}  // namespace ease

class ActionEase : public ActionInterval {
 public:
  ~ActionEase() override;
  bool initWithAction(ActionInterval* inner);
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  ActionInterval* getInnerAction() const { return inner_; }
  // Maps linear progress to eased progress. A concrete ease must define it, and being const it
  // cannot keep state between frames in ordinary members.
  virtual float curve(float t) const = 0;

 protected:
  // Stays null until an inner action is given, so getInnerAction may return null on a bare object.
  ActionInterval* inner_ = nullptr;
};

// Declares the members without bodies: each name listed below needs its own out-of-line create,
// clone, reverse and curve.
#define KELVARO_EASE_CLASS(Name)                            \
  class Name : public ActionEase {                          \
   public:                                                  \
    static Name* create(ActionInterval* inner);             \
    Name* clone() const override;                           \
    ActionEase* reverse() const override;                   \
    float curve(float t) const override;                    \
  };
// Adds a per-object rate that starts at 2; setRate stores a new value without touching the inner
// action.
#define KELVARO_EASE_RATE_CLASS(Name)                       \
  class Name : public ActionEase {                          \
   public:                                                  \
    static Name* create(ActionInterval* inner, float rate); \
    Name* clone() const override;                           \
    ActionEase* reverse() const override;                   \
    float curve(float t) const override;                    \
    float getRate() const { return rate_; }                 \
    void setRate(float r) { rate_ = r; }                    \
                                                            \
   private:                                                 \
    float rate_ = 2;                                        \
  };

KELVARO_EASE_RATE_CLASS(EaseIn)
KELVARO_EASE_RATE_CLASS(EaseOut)
KELVARO_EASE_RATE_CLASS(EaseInOut)
KELVARO_EASE_CLASS(EaseBounceIn)
KELVARO_EASE_CLASS(EaseBounceOut)
KELVARO_EASE_CLASS(EaseBounceInOut)
KELVARO_EASE_CLASS(EaseBackIn)
KELVARO_EASE_CLASS(EaseBackOut)
KELVARO_EASE_CLASS(EaseBackInOut)
KELVARO_EASE_CLASS(EaseSineIn)
KELVARO_EASE_CLASS(EaseSineOut)
KELVARO_EASE_CLASS(EaseSineInOut)
KELVARO_EASE_CLASS(EaseExponentialIn)
KELVARO_EASE_CLASS(EaseExponentialOut)
KELVARO_EASE_CLASS(EaseExponentialInOut)
KELVARO_EASE_RATE_CLASS(EaseElasticIn)
KELVARO_EASE_RATE_CLASS(EaseElasticOut)
KELVARO_EASE_RATE_CLASS(EaseElasticInOut)
#undef KELVARO_EASE_CLASS
#undef KELVARO_EASE_RATE_CLASS

// Time curve given by a cubic Bezier of four control values (p0 at t=0 .. p3 at t=1).
class EaseBezierAction : public ActionEase {
 public:
  static EaseBezierAction* create(ActionInterval* inner);
  // create takes no control values, so this call has to follow it when a curve other than the
  // default is wanted.
  void setBezierParamer(float p0, float p1, float p2, float p3);
  EaseBezierAction* clone() const override;
  EaseBezierAction* reverse() const override;
  float curve(float t) const override;

 private:
  // As a cubic Bezier these defaults give 3*t*t - 2*t*t*t, slow at both ends: t = 0.25 gives about
  // 0.156 and t = 0.5 gives 0.5.
  float p0_ = 0, p1_ = 0, p2_ = 1, p3_ = 1;
};

}  // namespace engine
