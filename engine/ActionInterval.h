/*
 * Declares the actions that change a node over a span of time and defines inline the calls a frame
 * makes most often. ActionManager calls advance on a node's action; advance picks a concrete step
 * from kind_, an endless repeat steps its inner action, and a sequence maps its time onto the
 * running child, whose update writes to the node. While a common chain is lent, ActionManager
 * holds its changing values, so the inline updates call settle before they read their fields. The
 * manager repeats the slice, move and scale arithmetic on those values, so both places must change
 * together.
 */
#pragma once
// Timed actions: composition (Sequence, Spawn, Repeat, RepeatForever), delay, motion,
// scale, rotation, skew, jumps, blinking, fades and tints. Relative ("By") actions stack:
// several running on one node add up.
#include <initializer_list>
#include <limits>
#include <memory>
#include <vector>

#include "engine/Action.h"
#include "engine/Node.h"
#include "engine/Types.h"

namespace engine {

class Sequence : public ActionInterval {
  // ActionManager::lend copies segStart_ and segScale_ and works out from segEnd_ the clock at
  // which the slice ends, so the meaning of these fields is shared with it.
  friend class ActionManager;

 public:
  // advance and stepTimed cast on this tag without a check, so only a Sequence may carry it.
  Sequence() : steps_(std::make_unique<Steps>()) { kind_ = Kind::kSequence; }
  static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
  static Sequence* create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
  }
  template <class... A>
  static Sequence* create(FiniteTimeAction* first, A*... rest) {
    // A closing nullptr would not compile, because A* cannot be deduced from it; the list needs no
    // end marker.
    return create(std::vector<FiniteTimeAction*>{first, rest...});
  }
  static Sequence* createWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b) { return create({a, b}); }
  bool init(const std::vector<FiniteTimeAction*>& actions);
  ~Sequence() override;
  Sequence* clone() const override;
  Sequence* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void step(float dt) final;
  void update(float t) final;
  const std::vector<FiniteTimeAction*>& getActions() const { return steps_->actions; }

 private:
  // Runs when t lies outside the running slice, which includes the first update, when no slice is
  // set.
  [[gnu::noinline]] void changeSegment(float t);  // kept apart so the common step stays light
  // what every step reads comes first (it shares a cache line with the object's head)
  static constexpr float kNoSegment = std::numeric_limits<float>::infinity();
  FiniteTimeAction* cur_ = nullptr;  // the running action
  // its slice of 0..1: segStart_ is kNoSegment while none runs, segEnd_ for the last action
  float segStart_ = kNoSegment, segEnd_ = kNoSegment, segScale_ = 0;
  int last_ = -1;
  // While this is true, ActionManager::lend refuses the sequence even if a slice is still set.
  bool lastDone_ = false;
  // What only a change of step reads lives apart, so the object a frame reads stays small
  // (thousands of them are read every frame, one after another).
  struct Steps {
    std::vector<FiniteTimeAction*> actions;
    std::vector<float> ends;  // normalised end time of each action
  };
  std::unique_ptr<Steps> steps_;
};

// Has no branch in the kind dispatch, so it runs through virtual calls and is never lent, even
// when its children are moves or scales.
class Spawn : public ActionInterval {
 public:
  static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
  static Spawn* create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
  }
  template <class... A>
  static Spawn* create(FiniteTimeAction* first, A*... rest) {
    return create(std::vector<FiniteTimeAction*>{first, rest...});
  }
  static Spawn* createWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b) { return create({a, b}); }
  bool init(const std::vector<FiniteTimeAction*>& actions);
  ~Spawn() override;
  Spawn* clone() const override;
  Spawn* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

 private:
  std::vector<FiniteTimeAction*> actions_;
  std::vector<bool> finished_;
};

class Repeat : public ActionInterval {
 public:
  static Repeat* create(FiniteTimeAction* action, unsigned times);
  bool init(FiniteTimeAction* action, unsigned times);
  ~Repeat() override;
  Repeat* clone() const override;
  Repeat* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  // The count decides, not the elapsed time. A times_ of 0 is done with done_ still 0.
  bool isDone() const override { return done_ >= times_; }
  FiniteTimeAction* getInnerAction() const { return inner_; }

 private:
  FiniteTimeAction* inner_ = nullptr;
  unsigned times_ = 1;
  unsigned done_ = 0;  // completed repetitions
};

class RepeatForever : public ActionInterval {
  friend class ActionManager;

 public:
  RepeatForever() {
    // Lets ActionManager skip the isDone test after each step.
    endless_ = true;
    kind_ = Kind::kRepeatForever;
  }
  static RepeatForever* create(ActionInterval* action);
  bool init(ActionInterval* action);
  ~RepeatForever() override;
  RepeatForever* clone() const override;
  RepeatForever* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  // Must stay final: advance calls it by its qualified name, which would bypass an override.
  void step(float dt) final;
  bool isDone() const override { return false; }
  ActionInterval* getInnerAction() const { return inner_; }

 private:
  // ActionManager::finishLent also calls this, after checking that the repeat still has a target
  // and that the inner action's duration has been reached.
  [[gnu::noinline]] void restart();  // the cycle ended: start the next one with the overshoot
  // Must be set before the repeat runs: step, lend and recallElement use it without a null check.
  ActionInterval* inner_ = nullptr;
};

class DelayTime : public ActionInterval {
 public:
  static DelayTime* create(float d);
  DelayTime* clone() const override;
  DelayTime* reverse() const override { return clone(); }
  // Takes up time without touching the node. During a delay in a sequence nothing is lent, as lend
  // accepts only a running move or scale.
  void update(float) override {}
};

class MoveBy : public ActionInterval {
  friend class ActionManager;

 public:
  MoveBy() { kind_ = Kind::kMoveBy; }
  static MoveBy* create(float d, const Point& delta);
  bool init(float d, const Point& delta);
  MoveBy* clone() const override;
  MoveBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void step(float dt) final;
  void update(float t) final;

 protected:
  // While the move is lent, start_ and previous_ are out of date here; recallElement writes them
  // back. delta_ stays constant during a run, so it is only copied out.
  Point delta_, start_, previous_;
};

// Inherits MoveBy's tag and its final step and update, so it is dispatched and lent as a MoveBy.
// Only its start can turn end_ into the delta_ that update uses.
class MoveTo : public MoveBy {
 public:
  static MoveTo* create(float d, const Point& pos);
  MoveTo* clone() const override;
  // There is no reverse for an absolute destination, so callers must check for null before they
  // chain the result.
  MoveTo* reverse() const override { return nullptr; }
  void startWithTarget(Node* target) override;

 private:
  Point end_;
};

class ScaleTo : public ActionInterval {
  friend class ActionManager;

 public:
  ScaleTo() { kind_ = Kind::kScaleTo; }
  static ScaleTo* create(float d, float s) { return create(d, s, s); }
  static ScaleTo* create(float d, float sx, float sy);
  bool init(float d, float sx, float sy);
  ScaleTo* clone() const override;
  void startWithTarget(Node* target) override;
  void step(float dt) final;
  void update(float t) final;

 protected:
  // update changes none of these, so lend copies the start and delta values and recallElement has
  // nothing to write back but the clock.
  float startX_ = 1, startY_ = 1, deltaX_ = 0, deltaY_ = 0, endX_ = 1, endY_ = 1;
};

// Runs ScaleTo's final update under the same tag; what differs while running has to be settled in
// startWithTarget.
class ScaleBy : public ScaleTo {
 public:
  static ScaleBy* create(float d, float s) { return create(d, s, s); }
  static ScaleBy* create(float d, float sx, float sy);
  ScaleBy* clone() const override;
  ScaleBy* reverse() const override;
  void startWithTarget(Node* target) override;
};

class RotateTo : public ActionInterval {
 public:
  static RotateTo* create(float d, float angle);
  RotateTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  float dst_ = 0, start_ = 0, diff_ = 0;
};

class RotateBy : public ActionInterval {
 public:
  static RotateBy* create(float d, float angle);
  RotateBy* clone() const override;
  RotateBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  float delta_ = 0, start_ = 0;
};

class SkewTo : public ActionInterval {
 public:
  static SkewTo* create(float d, float sx, float sy);
  SkewTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  float endX_ = 0, endY_ = 0, startX_ = 0, startY_ = 0, deltaX_ = 0, deltaY_ = 0;
  bool relative_ = false;
};

class SkewBy : public SkewTo {
 public:
  static SkewBy* create(float d, float sx, float sy);
  SkewBy* clone() const override;
  SkewBy* reverse() const override;
  void startWithTarget(Node* target) override;
};

class JumpBy : public ActionInterval {
 public:
  static JumpBy* create(float d, const Point& delta, float height, int jumps);
  bool init(float d, const Point& delta, float height, int jumps);
  JumpBy* clone() const override;
  JumpBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  Point delta_, start_, previous_;
  float height_ = 0;
  int jumps_ = 1;
};

class JumpTo : public JumpBy {
 public:
  static JumpTo* create(float d, const Point& pos, float height, int jumps);
  JumpTo* clone() const override;
  JumpTo* reverse() const override { return nullptr; }
  void startWithTarget(Node* target) override;

 private:
  Point end_;
};

class Blink : public ActionInterval {
 public:
  static Blink* create(float d, int times);
  Blink* clone() const override;
  // Blinking looks the same in both directions, so a copy serves as the reverse.
  Blink* reverse() const override { return clone(); }
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

 private:
  int times_ = 1;
  bool originalVisible_ = true;
};

class FadeTo : public ActionInterval {
 public:
  static FadeTo* create(float d, uint8_t opacity);
  bool init(float d, uint8_t opacity);
  FadeTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  uint8_t to_ = 255, from_ = 255;
};

class FadeIn : public FadeTo {
 public:
  static FadeIn* create(float d);
  FadeIn* clone() const override;
  // Returns the shared base type, so the reverse need not itself be a FadeIn.
  FadeTo* reverse() const override;
};

class FadeOut : public FadeTo {
 public:
  static FadeOut* create(float d);
  FadeOut* clone() const override;
  FadeTo* reverse() const override;
};

class TintTo : public ActionInterval {
 public:
  static TintTo* create(float d, uint8_t r, uint8_t g, uint8_t b);
  TintTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  Color3B to_, from_;
};

class TintBy : public ActionInterval {
 public:
  static TintBy* create(float d, int16_t r, int16_t g, int16_t b);
  TintBy* clone() const override;
  TintBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  // Signed and wider than a colour channel, because a change can run from -255 to 255.
  int16_t dr_ = 0, dg_ = 0, db_ = 0;
  int16_t fr_ = 0, fg_ = 0, fb_ = 0;
};

// Moves along a cubic Bezier from the start position (relative control points).
class BezierBy : public ActionInterval {
 public:
  static BezierBy* create(float d, const Point& c1, const Point& c2, const Point& end);
  BezierBy* clone() const override;
  BezierBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  Point c1_, c2_, end_, start_, previous_;
};

class BezierTo : public BezierBy {
 public:
  static BezierTo* create(float d, const Point& c1, const Point& c2, const Point& end);
  BezierTo* clone() const override;
  BezierTo* reverse() const override { return nullptr; }
  void startWithTarget(Node* target) override;

 private:
  // Held beside the inherited relative points, so a start can work those out without losing the
  // absolute ones.
  Point absC1_, absC2_, absEnd_;
};

// Changes the speed of an inner action (not a timed action itself).
class Speed : public Action {
 public:
  // Speed is not a FiniteTimeAction, so it cannot go into a Sequence, Spawn or Repeat. To change
  // the pace of a whole sequence, pass the sequence in here.
  static Speed* create(ActionInterval* action, float speed);
  ~Speed() override;
  Speed* clone() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void step(float dt) override;
  bool isDone() const override;
  // Stores the factor only, so the inner action keeps its progress when the speed changes midway.
  void setSpeed(float s) { speed_ = s; }
  float getSpeed() const { return speed_; }

 private:
  ActionInterval* inner_ = nullptr;
  float speed_ = 1;
};

// ---- the per-frame path of the common timed actions -------------------------
// Inline, so the action manager's loop runs a node's repeat, sequence and move or scale
// without a call between them. Each kind names a class whose step and update are final:
// calling them by name does exactly what the virtual call would.

inline void Action::updateTimed(FiniteTimeAction* a, float t) {
  // The qualified calls can be inlined and also hold for subclasses such as MoveTo and ScaleBy,
  // which cannot override a final update. Other kinds, a nested sequence among them, take the
  // virtual call.
  if (a->kind_ == Kind::kMoveBy)
    static_cast<MoveBy*>(a)->MoveBy::update(t);
  else if (a->kind_ == Kind::kScaleTo)
    static_cast<ScaleTo*>(a)->ScaleTo::update(t);
  else
    a->update(t);
}

inline void Action::stepTimed(ActionInterval* a, float dt) {
  if (a->kind_ == Kind::kSequence)
    static_cast<Sequence*>(a)->Sequence::step(dt);
  else if (a->kind_ == Kind::kMoveBy)
    static_cast<MoveBy*>(a)->MoveBy::step(dt);
  else if (a->kind_ == Kind::kScaleTo)
    static_cast<ScaleTo*>(a)->ScaleTo::step(dt);
  else
    a->step(dt);
}

// kOther must be tested before the cast, since an action such as Speed is not an ActionInterval. A
// new kind falls into the last branch, so its class must be an ActionInterval or get a branch of
// its own.
inline void Action::advance(float dt) {
  if (kind_ == Kind::kRepeatForever)
    static_cast<RepeatForever*>(this)->RepeatForever::step(dt);
  else if (kind_ == Kind::kOther)
    step(dt);
  else
    stepTimed(static_cast<ActionInterval*>(this), dt);
}

inline void Sequence::step(float dt) { stepInterval(dt); }

inline void Sequence::update(float t) {
  // Must come first: ActionManager may hold newer values than the fields read below.
  settle();
  // common case: still inside the running action's slice
  // (segStart_ is +inf while no action runs; segEnd_ is +inf for the last action)
  if (t >= segStart_ && t < segEnd_) {
    // Rescales t to the child's own 0..1: with segStart_ 0.25 and segScale_ 4, a t of 0.375 gives
    // 0.5. The cap stops rounding near the end of a slice from pushing the child past 1.
    updateTimed(cur_, std::min((t - segStart_) * segScale_, 1.0f));
    return;
  }
  changeSegment(t);
}

inline void RepeatForever::step(float dt) {
  stepTimed(inner_, dt);
  // A long frame may finish several cycles; the remainder starts the next one.
  if (inner_->getElapsed() < inner_->getDuration()) return;  // cheap common case (never with no duration)
  // With a duration of 1 and an elapsed time of 1.2, the next cycle has 0.2 to start with. A
  // duration of 0 always gets here, since no elapsed time of 0 or more is below it.
  restart();
}

inline void MoveBy::step(float dt) { stepInterval(dt); }

inline void MoveBy::update(float t) {
  settle();
  if (!target_) return;
  Point cur = target_->getPosition();
  // Takes in whatever else moved the node since the last frame, which is how moves add up. If
  // start_ is 0, previous_ is 5 and the node is now at 7, start_ becomes 2; with a delta_ of 10, a
  // t of 0.6 then gives 8.
  start_ += cur - previous_;
  Point p = start_ + delta_ * t;
  target_->setPosition(p);
  // Remembers exactly what was written, so the next difference holds only the movement made by
  // others.
  previous_ = p;
}

inline void ScaleTo::step(float dt) { stepInterval(dt); }

inline void ScaleTo::update(float t) {
  settle();
  // Writes an absolute scale without reading the current one, so when several scale actions run on
  // one node, the last to run in a frame decides.
  if (target_) target_->setScale(startX_ + deltaX_ * t, startY_ + deltaY_ * t);
}

}  // namespace engine
