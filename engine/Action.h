#pragma once
// Base classes of actions. An action is started on a target node, stepped by the action
// manager with the frame's (time-scaled) dt, and stopped when done or removed.
// update(t) takes the normalised time 0..1 of timed actions.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/Ref.h"

namespace engine {

class Node;
class FiniteTimeAction;
class ActionInterval;
class ActionManager;

class Action : public Ref {
 public:
  static constexpr int kInvalidTag = -1;

  // Actions live in the engine's action arena (see SlabAllocator.h).
  static void* operator new(std::size_t bytes);
  static void operator delete(void* p, std::size_t bytes) noexcept;

  virtual Action* clone() const = 0;
  virtual Action* reverse() const { return nullptr; }
  virtual void startWithTarget(Node* target);
  virtual void stop();
  virtual void step(float dt) = 0;
  virtual void update(float t) { (void)t; }
  virtual bool isDone() const { return true; }

  // The same as step(dt). The common timed actions (moves, scales, sequences, endless
  // repeats) are called directly rather than through the virtual table: this is what the
  // action manager and the composites call every frame. Defined in ActionInterval.h.
  inline void advance(float dt);

  Node* getTarget() const { return target_; }
  void setTarget(Node* t) {
    settle();
    target_ = t;
  }
  Node* getOriginalTarget() const { return originalTarget_; }
  void setOriginalTarget(Node* t) {
    settle();
    originalTarget_ = t;
  }
  int getTag() const { return tag_; }
  void setTag(int t) { tag_ = t; }
  // True for actions that never finish (the manager then skips asking every frame).
  bool isEndless() const { return endless_; }
  unsigned getFlags() const { return flags_; }
  void setFlags(unsigned f) { flags_ = f; }

 protected:
  friend class ActionManager;
  Action() = default;

  // While an action manager runs a common chain of actions (a move or scale, alone, in a
  // sequence or repeated for ever) it keeps the few values that change every frame in its own
  // table and steps them there. Every function that reads or writes those values first asks
  // the manager to write them back (settle), so the objects always look up to date.
  void settle() const {
    if (lent_) [[unlikely]]
      recall();
  }
  [[gnu::noinline]] void recall() const;

  // Classes whose per-frame functions are final say so here, so advance() and the composites
  // may call those functions by name.
  enum class Kind : uint8_t { kOther, kMoveBy, kScaleTo, kSequence, kRepeatForever };

  // What a frame reads (the kind, the target, then a timed action's clock and its own fields)
  // comes last, next to the fields of the derived class; the rest fills the space before.
  int tag_ = kInvalidTag;  // fills the tail of the reference-counted base
  Node* originalTarget_ = nullptr;
  unsigned flags_ = 0;
  bool endless_ = false;
  Kind kind_ = Kind::kOther;
  mutable bool lent_ = false;  // the manager holds this action's running values (see settle)
  Node* target_ = nullptr;
  ActionManager* lender_ = nullptr;  // the manager holding them

  // update(t) and step(dt) of an action inside a composite, with the same direct calls as
  // advance(). Defined in ActionInterval.h.
  static inline void updateTimed(FiniteTimeAction* a, float t);
  static inline void stepTimed(ActionInterval* a, float dt);
};

class FiniteTimeAction : public Action {
 public:
  float getDuration() const { return duration_; }
  void setDuration(float d) {
    settle();
    duration_ = d;
  }
  FiniteTimeAction* clone() const override = 0;
  FiniteTimeAction* reverse() const override { return nullptr; }

 protected:
  float duration_ = 0;
};

class ActionInterval : public FiniteTimeAction {
  friend class ActionManager;

 public:
  bool initWithDuration(float d);
  void startWithTarget(Node* target) override;
  void step(float dt) override { stepInterval(dt); }
  bool isDone() const override {
    settle();
    return elapsed_ >= duration_;
  }
  float getElapsed() const {
    settle();
    return elapsed_;
  }
  ActionInterval* clone() const override = 0;
  ActionInterval* reverse() const override { return nullptr; }

 protected:
  // ActionInterval's own step: the clock advances and update() gets the clamped fraction.
  void stepInterval(float dt) {
    settle();
    elapsed_ += dt;
    float t = duration_ > 0 ? elapsed_ / duration_ : 1.0f;
    update(std::min(std::max(t, 0.0f), 1.0f));  // std::clamp's value, without branches
  }
  float elapsed_ = 0;
};

class ActionInstant : public FiniteTimeAction {
 public:
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  bool isDone() const override { return done_; }
  ActionInstant* clone() const override = 0;
  ActionInstant* reverse() const override { return nullptr; }

 protected:
  bool done_ = false;
};

}  // namespace engine
