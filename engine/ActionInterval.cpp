/*
 * Implements the timed actions: containers that run other actions in order, together or
 * repeatedly, and leaf actions that animate a property of a node. A leaf reads its starting value
 * from the target in startWithTarget and then works out each frame from that start and a progress
 * t, so startWithTarget must come before update. Containers hold a reference on their children,
 * turn their own t into a local t for each child, and start and stop the children themselves.
 * Clones are made from the configured values, not from a run in progress.
 */
#include "engine/ActionInterval.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"

namespace engine {

namespace {
void retainAll(const std::vector<FiniteTimeAction*>& v) {
  for (auto* a : v) a->retain();
}
// Clearing the list along with the references keeps stale pointers from being released a second
// time.
void releaseAll(std::vector<FiniteTimeAction*>& v) {
  for (auto* a : v) a->release();
  v.clear();
}
// The list holds no references of its own, so its user has to retain the clones before the
// autorelease pool drains.
std::vector<FiniteTimeAction*> cloneAll(const std::vector<FiniteTimeAction*>& v) {
  std::vector<FiniteTimeAction*> out;
  out.reserve(v.size());
  for (auto* a : v) out.push_back(a->clone());
  return out;
}
// Keeps the order of the remaining actions. The result may be empty, which the callers treat as a
// failed init.
std::vector<FiniteTimeAction*> filterNull(const std::vector<FiniteTimeAction*>& v) {
  std::vector<FiniteTimeAction*> out;
  for (auto* a : v)
    if (a) out.push_back(a);
  return out;
}
uint8_t lerpByte(uint8_t a, uint8_t b, float t) {
  float v = a + (static_cast<float>(b) - a) * t;
  return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
}
// Drops whole turns but keeps the sign: 450 becomes 90 and -450 becomes -90.
float reduceAngle(float a) { return a > 0 ? std::fmod(a, 360.0f) : std::fmod(a, -360.0f); }
// Going from 350 to 10 gives -340, which is corrected to +20. Just one turn is added or taken
// away, so the result lies within -180..180 only if the raw difference is within -540..540.
float shortestTurn(float from, float to) {
  float d = to - from;
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}
// The four weights add up to 1, so the curve begins at a for t = 0 and ends at d for t = 1.
// Halfway they are 1/8, 3/8, 3/8 and 1/8.
float bezierAt(float a, float b, float c, float d, float t) {
  float u = 1 - t;
  return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}
}  // namespace

// ---- Sequence ---------------------------------------------------------------

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
  auto* s = new Sequence();
  return finishCreate(s, s->init(actions));
}

bool Sequence::init(const std::vector<FiniteTimeAction*>& in) {
  settle();
  auto actions = filterNull(in);
  // Leaves before the old children are released, so a failed init keeps the previous list.
  if (actions.empty()) return false;
  releaseAll(steps_->actions);
  steps_->actions = actions;
  retainAll(steps_->actions);
  float total = 0;
  for (auto* a : steps_->actions) total += a->getDuration();
  initWithDuration(total);
  steps_->ends.clear();
  float acc = 0;
  for (auto* a : steps_->actions) {
    acc += a->getDuration();
    // Each end is the fraction of the total at which that child finishes: durations 1, 0 and 3
    // give 0.25, 0.25 and 1. If all durations are zero, every end is 1, which avoids dividing by
    // zero.
    steps_->ends.push_back(total > 0 ? acc / total : 1.0f);
  }
  // Rounding in the running sum could leave the last end slightly off 1, so it is set exactly.
  steps_->ends.back() = 1.0f;
  return true;
}

Sequence::~Sequence() { releaseAll(steps_->actions); }

Sequence* Sequence::clone() const {
  auto c = cloneAll(steps_->actions);
  auto* s = new Sequence();
  s->init(c);  // the clones are autoreleased; init takes its own references
  s->autorelease();
  s->setTag(tag_);
  return s;
}

// Reverses each child and lines them up from last to first. One child without a reverse makes the
// whole result null, after the references taken so far are given back.
Sequence* Sequence::reverse() const {
  std::vector<FiniteTimeAction*> r;
  for (auto it = steps_->actions.rbegin(); it != steps_->actions.rend(); ++it) {
    FiniteTimeAction* a = (*it)->reverse();
    if (!a) {
      for (auto* x : r) x->release();
      return nullptr;
    }
    a->retain();  // keep it across the autorelease pool until init takes its own reference
    r.push_back(a);
  }
  auto* s = Sequence::create(r);
  for (auto* x : r) x->release();
  return s;
}

void Sequence::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // No child is started here. The value -1 means none has run yet, and the first changeSegment
  // call starts the one that is due. Clearing segStart_ drops the segment cached by an earlier
  // run.
  last_ = -1;
  lastDone_ = false;
  segStart_ = kNoSegment;
}

void Sequence::stop() {
  settle();
  // Only a child still running needs stopping; an instant one was stopped by changeSegment right
  // after it ran, which lastDone_ records.
  if (last_ >= 0 && !lastDone_) steps_->actions[static_cast<size_t>(last_)]->stop();
  last_ = -1;
  segStart_ = kNoSegment;
  ActionInterval::stop();
}

// Finds the child that owns t, finishes the ones passed over and updates the found one. With ends
// 0.25, 0.25 and 1, the first child running and t = 0.3, child 0 is brought to 1 and stopped,
// child 1 is started, run and stopped, and child 2 starts at (0.3 - 0.25) / 0.75, about 0.067.
void Sequence::changeSegment(float t) {
  const int n = static_cast<int>(steps_->actions.size());
  int found = n - 1;
  for (int i = 0; i < n; ++i)
    if (t < steps_->ends[static_cast<size_t>(i)]) {
      found = i;
      break;
    }
  // The found child is an instant action that has already run; going on would run it again.
  if (found == last_ && lastDone_) return;
  // Everything between the last running action and the found one ends now, so an
  // overshoot of one step carries into the next action.
  for (int i = std::max(last_, 0); i < found; ++i) {
    FiniteTimeAction* a = steps_->actions[static_cast<size_t>(i)];
    if (i == last_ && lastDone_) continue;
    // A child that was skipped completely still gets its full start, update and stop, so its
    // effect is not lost.
    if (i != last_) a->startWithTarget(target_);
    a->update(1);
    a->stop();
  }
  FiniteTimeAction* cur = steps_->actions[static_cast<size_t>(found)];
  if (found != last_) {
    cur->startWithTarget(target_);
    lastDone_ = false;
  }
  last_ = found;
  float start = found == 0 ? 0.0f : steps_->ends[static_cast<size_t>(found - 1)];
  float len = steps_->ends[static_cast<size_t>(found)] - start;
  cur_ = cur;
  segStart_ = start;
  segEnd_ = found + 1 == n ? kNoSegment : steps_->ends[static_cast<size_t>(found)];
  // With this inverse width, (t - segStart_) * segScale_ equals the local progress worked out
  // below. A child of zero width gets 0 instead of a division by zero.
  segScale_ = len > 0 ? 1.0f / len : 0.0f;
  // A zero-width child goes straight to its end state.
  float lt = len > 0 ? (t - start) / len : 1.0f;
  lt = std::clamp(lt, 0.0f, 1.0f);
  cur->update(lt);
  if (cur->getDuration() <= 0) {
    // an instant action runs once; it is over as soon as it has run
    cur->stop();
    lastDone_ = true;
    segStart_ = kNoSegment;
  }
}

// ---- Spawn ------------------------------------------------------------------

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
  auto* s = new Spawn();
  return finishCreate(s, s->init(actions));
}

bool Spawn::init(const std::vector<FiniteTimeAction*>& in) {
  auto actions = filterNull(in);
  if (actions.empty()) return false;
  releaseAll(actions_);
  actions_ = actions;
  retainAll(actions_);
  float d = 0;
  // The spawn lasts as long as its longest child; shorter ones finish early.
  for (auto* a : actions_) d = std::max(d, a->getDuration());
  initWithDuration(d);
  finished_.assign(actions_.size(), false);
  return true;
}

Spawn::~Spawn() { releaseAll(actions_); }

Spawn* Spawn::clone() const {
  auto c = cloneAll(actions_);
  auto* s = new Spawn();
  s->init(c);  // the clones are autoreleased; init takes its own references
  s->autorelease();
  s->setTag(tag_);
  return s;
}

Spawn* Spawn::reverse() const {
  std::vector<FiniteTimeAction*> r;
  for (auto* a : actions_) {
    FiniteTimeAction* x = a->reverse();
    if (!x) {
      for (auto* y : r) y->release();
      return nullptr;
    }
    x->retain();
    r.push_back(x);
  }
  auto* s = Spawn::create(r);
  for (auto* x : r) x->release();
  return s;
}

void Spawn::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  finished_.assign(actions_.size(), false);
  // All children start together, before any of them is updated, so each reads its start values
  // from the node as it is now.
  for (auto* a : actions_) a->startWithTarget(target);
}

void Spawn::stop() {
  // update does not stop children that end early, so every child is stopped here, finished or not.
  for (size_t i = 0; i < actions_.size(); ++i) actions_[i]->stop();
  ActionInterval::stop();
}

void Spawn::update(float t) {
  for (size_t i = 0; i < actions_.size(); ++i) {
    if (finished_[i]) continue;
    float d = actions_[i]->getDuration();
    // Rescales the shared progress to the child's own length: in a spawn of 4 seconds, a child of
    // 1 second is at 0.4 when t = 0.1 and done when t = 0.25. A child without duration gets 1 on
    // the first update.
    float lt = d > 0 ? std::min(1.0f, t * duration_ / d) : 1.0f;
    updateTimed(actions_[i], lt);
    // The flag makes the final update the last one, so an instant child fires once per run.
    if (lt >= 1.0f) finished_[i] = true;
  }
}

// ---- Repeat -----------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
  auto* r = new Repeat();
  return finishCreate(r, r->init(action, times));
}

bool Repeat::init(FiniteTimeAction* action, unsigned times) {
  if (!action || times == 0) return false;
  // The new action is retained before the old one is released, so passing the same action again
  // cannot destroy it in between.
  action->retain();
  if (inner_) inner_->release();
  inner_ = action;
  times_ = times;
  initWithDuration(action->getDuration() * static_cast<float>(times));
  return true;
}

Repeat::~Repeat() {
  if (inner_) inner_->release();
}

Repeat* Repeat::clone() const {
  auto* c = inner_->clone();
  auto* r = Repeat::create(c, times_);
  r->setTag(tag_);
  return r;
}

Repeat* Repeat::reverse() const {
  auto* c = inner_->reverse();
  return c ? Repeat::create(c, times_) : nullptr;
}

void Repeat::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  done_ = 0;
  inner_->startWithTarget(target);
}

void Repeat::stop() {
  // After the last repetition, update has already stopped the inner action, so it is stopped here
  // only when the repeat is cut short.
  if (done_ < times_) inner_->stop();
  ActionInterval::stop();
}

void Repeat::update(float t) {
  if (done_ >= times_) return;
  // t may come out of a parent as negative or not a number (zero durations); such a value
  // has no repetition count. One step runs at most kMaxRepeatsPerStep repetitions: a huge
  // count of instant (or nearly instant) actions would otherwise hold the frame for minutes.
  constexpr unsigned kMaxRepeatsPerStep = 10000;
  // The argument order matters: std::max returns its first argument when the comparison fails, so
  // a t that is not a number becomes 0.
  const float progress = std::max(0.0f, t) * static_cast<float>(times_);
  // Comparing with times_ before the cast keeps a progress beyond the count from being converted
  // to unsigned.
  const unsigned whole =
      progress >= static_cast<float>(times_) ? times_ : static_cast<unsigned>(std::floor(progress));
  // The inner min keeps the unsigned subtraction from wrapping when whole is below done_: with
  // done_ 2, whole 5 gives limit 5, and whole 1 gives limit 2.
  const unsigned limit = done_ + std::min(whole - std::min(whole, done_), kMaxRepeatsPerStep);
  while (done_ < limit) {
    inner_->update(1);
    inner_->stop();
    ++done_;
    // Starts the next round only if one is left, so the inner action ends up stopped after the
    // last.
    if (done_ < times_) inner_->startWithTarget(target_);
  }
  // Passes the fraction of the current round: progress 2.4 with two rounds done gives 0.4. The
  // clamp covers a step cut off by the cap, where progress is far ahead of done_.
  if (done_ < times_) updateTimed(inner_, std::clamp(progress - static_cast<float>(done_), 0.0f, 1.0f));
}

// ---- RepeatForever ----------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) {
  auto* r = new RepeatForever();
  return finishCreate(r, r->init(action));
}

bool RepeatForever::init(ActionInterval* action) {
  if (!action) return false;
  settle();
  action->retain();
  if (inner_) inner_->release();
  inner_ = action;
  return true;
}

RepeatForever::~RepeatForever() {
  if (inner_) inner_->release();
}

RepeatForever* RepeatForever::clone() const {
  auto* r = RepeatForever::create(inner_->clone());
  r->setTag(tag_);
  return r;
}

RepeatForever* RepeatForever::reverse() const {
  auto* c = inner_->reverse();
  return c ? RepeatForever::create(c) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  inner_->startWithTarget(target);
}

void RepeatForever::stop() {
  inner_->stop();
  ActionInterval::stop();
}

void RepeatForever::restart() {
  for (int guard = 0; inner_->isDone() && guard < 10000; ++guard) {
    // Time beyond the end is read before the stop and restart, then handed to the new run: 1.3
    // elapsed of 1.0 passes on 0.3. If that finishes the new run too, the loop goes round again,
    // within the guard.
    float over = inner_->getElapsed() - inner_->getDuration();
    inner_->stop();
    inner_->startWithTarget(target_);
    // An inner action of zero length could be done again at once, so it is restarted just once per
    // call.
    if (inner_->getDuration() <= 0) break;
    inner_->step(std::max(0.0f, over));
  }
}

// ---- DelayTime --------------------------------------------------------------

DelayTime* DelayTime::create(float d) {
  auto* a = new DelayTime();
  return finishCreate(a, a->initWithDuration(d));
}
DelayTime* DelayTime::clone() const { return DelayTime::create(duration_); }

// ---- MoveBy / MoveTo --------------------------------------------------------

MoveBy* MoveBy::create(float d, const Point& delta) {
  auto* a = new MoveBy();
  return finishCreate(a, a->init(d, delta));
}
bool MoveBy::init(float d, const Point& delta) {
  settle();
  initWithDuration(d);
  delta_ = delta;
  return true;
}
MoveBy* MoveBy::clone() const { return MoveBy::create(duration_, delta_); }
MoveBy* MoveBy::reverse() const { return MoveBy::create(duration_, -delta_); }
void MoveBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = previous_ = target->getPosition();
}

MoveTo* MoveTo::create(float d, const Point& pos) {
  auto* a = new MoveTo();
  a->initWithDuration(d);
  a->end_ = pos;
  a->autorelease();
  return a;
}
MoveTo* MoveTo::clone() const { return MoveTo::create(duration_, end_); }
void MoveTo::startWithTarget(Node* target) {
  MoveBy::startWithTarget(target);
  // The distance depends on where the node stands, so it is worked out at each start: from x = 10
  // to x = 50 gives 40. This must follow the base call.
  delta_ = end_ - target->getPosition();
}

// ---- ScaleTo / ScaleBy ------------------------------------------------------

ScaleTo* ScaleTo::create(float d, float sx, float sy) {
  auto* a = new ScaleTo();
  return finishCreate(a, a->init(d, sx, sy));
}
bool ScaleTo::init(float d, float sx, float sy) {
  settle();
  initWithDuration(d);
  endX_ = sx;
  endY_ = sy;
  return true;
}
ScaleTo* ScaleTo::clone() const { return ScaleTo::create(duration_, endX_, endY_); }
void ScaleTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  startX_ = target->getScaleX();
  startY_ = target->getScaleY();
  deltaX_ = endX_ - startX_;
  deltaY_ = endY_ - startY_;
}

ScaleBy* ScaleBy::create(float d, float sx, float sy) {
  auto* a = new ScaleBy();
  return finishCreate(a, a->init(d, sx, sy));
}
ScaleBy* ScaleBy::clone() const { return ScaleBy::create(duration_, endX_, endY_); }
ScaleBy* ScaleBy::reverse() const {
  // The reverse of a factor is its inverse, so 2 becomes 0.5. Zero has no inverse and stays 0
  // instead of causing a division.
  return ScaleBy::create(duration_, endX_ != 0 ? 1 / endX_ : 0, endY_ != 0 ? 1 / endY_ : 0);
}
void ScaleBy::startWithTarget(Node* target) {
  ScaleTo::startWithTarget(target);
  // Here endX_ and endY_ are factors, so the deltas the base class just computed are replaced: a
  // start of 2 with factor 3 gives a change of 4, ending at 6.
  deltaX_ = startX_ * endX_ - startX_;
  deltaY_ = startY_ * endY_ - startY_;
}

// ---- RotateTo / RotateBy ----------------------------------------------------

RotateTo* RotateTo::create(float d, float angle) {
  auto* a = new RotateTo();
  a->initWithDuration(d);
  a->dst_ = angle;
  a->autorelease();
  return a;
}
RotateTo* RotateTo::clone() const { return RotateTo::create(duration_, dst_); }
void RotateTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = reduceAngle(target->getRotation());
  // Turns the short way round, so the final rotation may lie outside 0..360: from 350 to 10 the
  // node ends at 370.
  diff_ = shortestTurn(start_, dst_);
}
void RotateTo::update(float t) {
  if (target_) target_->setRotation(start_ + diff_ * t);
}

RotateBy* RotateBy::create(float d, float angle) {
  auto* a = new RotateBy();
  a->initWithDuration(d);
  a->delta_ = angle;
  a->autorelease();
  return a;
}
RotateBy* RotateBy::clone() const { return RotateBy::create(duration_, delta_); }
RotateBy* RotateBy::reverse() const { return RotateBy::create(duration_, -delta_); }
void RotateBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // The angle is not reduced here and delta_ is not shortened, so a delta of 720 makes two full
  // turns.
  start_ = target->getRotation();
}
void RotateBy::update(float t) {
  if (target_) target_->setRotation(start_ + delta_ * t);
}

// ---- SkewTo / SkewBy --------------------------------------------------------

SkewTo* SkewTo::create(float d, float sx, float sy) {
  auto* a = new SkewTo();
  a->initWithDuration(d);
  a->endX_ = sx;
  a->endY_ = sy;
  a->autorelease();
  return a;
}
SkewTo* SkewTo::clone() const { return SkewTo::create(duration_, endX_, endY_); }
void SkewTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  startX_ = reduceAngle(target->getSkewX());
  startY_ = reduceAngle(target->getSkewY());
  deltaX_ = shortestTurn(startX_, endX_);
  deltaY_ = shortestTurn(startY_, endY_);
}
void SkewTo::update(float t) {
  if (!target_) return;
  target_->setSkewX(startX_ + deltaX_ * t);
  target_->setSkewY(startY_ + deltaY_ * t);
}

SkewBy* SkewBy::create(float d, float sx, float sy) {
  auto* a = new SkewBy();
  a->initWithDuration(d);
  a->endX_ = sx;
  a->endY_ = sy;
  a->relative_ = true;
  a->autorelease();
  return a;
}
SkewBy* SkewBy::clone() const { return SkewBy::create(duration_, endX_, endY_); }
SkewBy* SkewBy::reverse() const { return SkewBy::create(duration_, -endX_, -endY_); }
void SkewBy::startWithTarget(Node* target) {
  // Calls ActionInterval directly and passes over SkewTo's version, which would treat the amounts
  // as target angles and shorten them.
  ActionInterval::startWithTarget(target);
  startX_ = target->getSkewX();
  startY_ = target->getSkewY();
  deltaX_ = endX_;
  deltaY_ = endY_;
}

// ---- JumpBy / JumpTo --------------------------------------------------------

JumpBy* JumpBy::create(float d, const Point& delta, float height, int jumps) {
  auto* a = new JumpBy();
  return finishCreate(a, a->init(d, delta, height, jumps));
}
bool JumpBy::init(float d, const Point& delta, float height, int jumps) {
  initWithDuration(d);
  delta_ = delta;
  height_ = height;
  // At least one jump, since with zero the arc in update would vanish.
  jumps_ = std::max(1, jumps);
  return true;
}
JumpBy* JumpBy::clone() const { return JumpBy::create(duration_, delta_, height_, jumps_); }
// The height keeps its sign, so the way back also jumps upwards in the same sense.
JumpBy* JumpBy::reverse() const { return JumpBy::create(duration_, -delta_, height_, jumps_); }
void JumpBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = previous_ = target->getPosition();
}
void JumpBy::update(float t) {
  if (!target_) return;
  // frac runs from 0 to 1 within each jump, and 4 * frac * (1 - frac) peaks at 1 in its middle.
  // With two jumps, t = 0.25 gives frac 0.5 and the full height; at t = 1 frac is 0 and the node
  // is at delta_ exactly.
  float frac = std::fmod(t * static_cast<float>(jumps_), 1.0f);
  float y = height_ * 4 * frac * (1 - frac) + delta_.y * t;
  float x = delta_.x * t;
  Point cur = target_->getPosition();
  // Movement made by others since the last update shifts the start point, so it is kept rather
  // than overwritten, and several position actions can add up.
  start_ += cur - previous_;
  Point p = start_ + Point(x, y);
  target_->setPosition(p);
  previous_ = p;
}

JumpTo* JumpTo::create(float d, const Point& pos, float height, int jumps) {
  auto* a = new JumpTo();
  // init stores pos as delta_ for now; startWithTarget replaces it with the real distance, and
  // end_ keeps the absolute goal for clones.
  a->init(d, pos, height, jumps);
  a->end_ = pos;
  a->autorelease();
  return a;
}
JumpTo* JumpTo::clone() const { return JumpTo::create(duration_, end_, height_, jumps_); }
void JumpTo::startWithTarget(Node* target) {
  JumpBy::startWithTarget(target);
  delta_ = end_ - target->getPosition();
}

// ---- Blink ------------------------------------------------------------------

Blink* Blink::create(float d, int times) {
  auto* a = new Blink();
  a->initWithDuration(d);
  a->times_ = std::max(1, times);
  a->autorelease();
  return a;
}
Blink* Blink::clone() const { return Blink::create(duration_, times_); }
void Blink::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  originalVisible_ = target->isVisible();
}
void Blink::stop() {
  // Puts back the visibility saved at the start, so a blink cut short does not leave the node
  // hidden.
  if (target_) target_->setVisible(originalVisible_);
  ActionInterval::stop();
}
void Blink::update(float t) {
  // Nothing is switched at the very end; the final state is left to stop.
  if (!target_ || t >= 1.0f) return;
  float slice = 1.0f / static_cast<float>(times_);
  float m = std::fmod(t, slice);
  // Each slice is hidden in its first half and shown in its second: with two blinks a slice is
  // 0.5, so t = 0.1 hides the node and t = 0.3 shows it.
  target_->setVisible(m > slice / 2);
}

// ---- FadeTo / FadeIn / FadeOut ----------------------------------------------

FadeTo* FadeTo::create(float d, uint8_t opacity) {
  auto* a = new FadeTo();
  return finishCreate(a, a->init(d, opacity));
}
bool FadeTo::init(float d, uint8_t opacity) {
  initWithDuration(d);
  to_ = opacity;
  return true;
}
FadeTo* FadeTo::clone() const { return FadeTo::create(duration_, to_); }
void FadeTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // The fade begins at the opacity the node has now: from 100 to 255, t = 0.5 gives 177.
  from_ = target->getOpacity();
}
void FadeTo::update(float t) {
  if (target_) target_->setOpacity(lerpByte(from_, to_, t));
}

FadeIn* FadeIn::create(float d) {
  auto* a = new FadeIn();
  return finishCreate(a, a->init(d, 255));
}
FadeIn* FadeIn::clone() const { return FadeIn::create(duration_); }
// The reverse fades to 0, not back to the opacity the node had before.
FadeTo* FadeIn::reverse() const { return FadeOut::create(duration_); }

FadeOut* FadeOut::create(float d) {
  auto* a = new FadeOut();
  return finishCreate(a, a->init(d, 0));
}
FadeOut* FadeOut::clone() const { return FadeOut::create(duration_); }
FadeTo* FadeOut::reverse() const { return FadeIn::create(duration_); }

// ---- TintTo / TintBy --------------------------------------------------------

TintTo* TintTo::create(float d, uint8_t r, uint8_t g, uint8_t b) {
  auto* a = new TintTo();
  a->initWithDuration(d);
  a->to_ = Color3B(r, g, b);
  a->autorelease();
  return a;
}
TintTo* TintTo::clone() const { return TintTo::create(duration_, to_.r, to_.g, to_.b); }
void TintTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  from_ = target->getColor();
}
void TintTo::update(float t) {
  if (target_)
    target_->setColor(Color3B(lerpByte(from_.r, to_.r, t), lerpByte(from_.g, to_.g, t), lerpByte(from_.b, to_.b, t)));
}

TintBy* TintBy::create(float d, int16_t r, int16_t g, int16_t b) {
  auto* a = new TintBy();
  a->initWithDuration(d);
  a->dr_ = r;
  a->dg_ = g;
  a->db_ = b;
  a->autorelease();
  return a;
}
TintBy* TintBy::clone() const { return TintBy::create(duration_, dr_, dg_, db_); }
TintBy* TintBy::reverse() const {
  // Negating an int16_t yields an int, hence the casts back.
  return TintBy::create(duration_, static_cast<int16_t>(-dr_), static_cast<int16_t>(-dg_),
                        static_cast<int16_t>(-db_));
}
void TintBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  Color3B c = target->getColor();
  fr_ = c.r;
  fg_ = c.g;
  fb_ = c.b;
}
void TintBy::update(float t) {
  if (!target_) return;
  // The clamp applies to each result and not to the stored start, so nothing is lost between
  // frames: 200 plus 100 shows as 255 at t = 1, yet is still 250 at t = 0.5.
  auto ch = [t](int16_t from, int16_t d) {
    return static_cast<uint8_t>(std::clamp(static_cast<float>(from) + d * t, 0.0f, 255.0f));
  };
  target_->setColor(Color3B(ch(fr_, dr_), ch(fg_, dg_), ch(fb_, db_)));
}

// ---- BezierBy / BezierTo ----------------------------------------------------

BezierBy* BezierBy::create(float d, const Point& c1, const Point& c2, const Point& end) {
  auto* a = new BezierBy();
  a->initWithDuration(d);
  a->c1_ = c1;
  a->c2_ = c2;
  a->end_ = end;
  a->autorelease();
  return a;
}
BezierBy* BezierBy::clone() const { return BezierBy::create(duration_, c1_, c2_, end_); }
BezierBy* BezierBy::reverse() const {
  // The way back visits the control points in the opposite order, measured from the old end. With
  // c1 (0,10), c2 (10,10) and end (10,0) it gets (0,10), (-10,10) and (-10,0).
  return BezierBy::create(duration_, c2_ - end_, c1_ - end_, -end_);
}
void BezierBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = previous_ = target->getPosition();
}
void BezierBy::update(float t) {
  if (!target_) return;
  // The points are offsets from the start position, so the curve begins at 0.
  Point off(bezierAt(0, c1_.x, c2_.x, end_.x, t), bezierAt(0, c1_.y, c2_.y, end_.y, t));
  Point cur = target_->getPosition();
  // As in JumpBy, outside movement is carried into the start point.
  start_ += cur - previous_;
  Point p = start_ + off;
  target_->setPosition(p);
  previous_ = p;
}

BezierTo* BezierTo::create(float d, const Point& c1, const Point& c2, const Point& end) {
  auto* a = new BezierTo();
  a->initWithDuration(d);
  a->absC1_ = c1;
  a->absC2_ = c2;
  a->absEnd_ = end;
  a->autorelease();
  return a;
}
BezierTo* BezierTo::clone() const { return BezierTo::create(duration_, absC1_, absC2_, absEnd_); }
void BezierTo::startWithTarget(Node* target) {
  BezierBy::startWithTarget(target);
  Point s = target->getPosition();
  // Turns the absolute points into the offsets that BezierBy works with. The absolute ones stay
  // unchanged, so a clone or a second start from another place still aims at the same end.
  c1_ = absC1_ - s;
  c2_ = absC2_ - s;
  end_ = absEnd_ - s;
}

// ---- Speed ------------------------------------------------------------------

Speed* Speed::create(ActionInterval* action, float speed) {
  if (!action) return nullptr;
  auto* s = new Speed();
  action->retain();
  s->inner_ = action;
  s->speed_ = speed;
  s->autorelease();
  return s;
}
Speed::~Speed() {
  if (inner_) inner_->release();
}
Speed* Speed::clone() const { return Speed::create(inner_->clone(), speed_); }
void Speed::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  inner_->startWithTarget(target);
}
void Speed::stop() {
  inner_->stop();
  Action::stop();
}
void Speed::step(float dt) { inner_->step(dt * speed_); }
bool Speed::isDone() const { return inner_->isDone(); }

}  // namespace engine
