#pragma once
// Base classes of actions. An action is started on a target node, stepped by the action
// manager with the frame's (time-scaled) dt, and stopped when done or removed.
// update(t) takes the normalised time 0..1 of timed actions.
#include "engine/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
 public:
  static constexpr int kInvalidTag = -1;

  virtual Action* clone() const = 0;
  virtual Action* reverse() const { return nullptr; }
  virtual void startWithTarget(Node* target);
  virtual void stop();
  virtual void step(float dt) = 0;
  virtual void update(float t) { (void)t; }
  virtual bool isDone() const { return true; }

  Node* getTarget() const { return target_; }
  void setTarget(Node* t) { target_ = t; }
  Node* getOriginalTarget() const { return originalTarget_; }
  void setOriginalTarget(Node* t) { originalTarget_ = t; }
  int getTag() const { return tag_; }
  void setTag(int t) { tag_ = t; }
  // True for actions that never finish (the manager then skips asking every frame).
  bool isEndless() const { return endless_; }
  unsigned getFlags() const { return flags_; }
  void setFlags(unsigned f) { flags_ = f; }

 protected:
  Action() = default;
  Node* target_ = nullptr;
  Node* originalTarget_ = nullptr;
  int tag_ = kInvalidTag;
  unsigned flags_ = 0;
  bool endless_ = false;
};

class FiniteTimeAction : public Action {
 public:
  float getDuration() const { return duration_; }
  void setDuration(float d) { duration_ = d; }
  FiniteTimeAction* clone() const override = 0;
  FiniteTimeAction* reverse() const override { return nullptr; }

 protected:
  float duration_ = 0;
};

class ActionInterval : public FiniteTimeAction {
 public:
  bool initWithDuration(float d);
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  bool isDone() const override { return elapsed_ >= duration_; }
  float getElapsed() const { return elapsed_; }
  ActionInterval* clone() const override = 0;
  ActionInterval* reverse() const override { return nullptr; }

 protected:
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
