/*
 * Declares actions that have no course over time and act in a single update. Their settings are
 * fixed in create, and clone builds a fresh object from those settings. Show and Hide reverse into
 * each other, while some others reverse into a copy of themselves.
 */
#pragma once
// Instant actions: run once, on the step that reaches them.
#include <functional>

#include "engine/Action.h"
#include "engine/Types.h"

namespace engine {

class Show : public ActionInstant {
 public:
  static Show* create();
  void update(float t) override;
  Show* clone() const override { return create(); }
  ActionInstant* reverse() const override;
};

class Hide : public ActionInstant {
 public:
  static Hide* create();
  void update(float t) override;
  Hide* clone() const override { return create(); }
  ActionInstant* reverse() const override;
};

class ToggleVisibility : public ActionInstant {
 public:
  static ToggleVisibility* create();
  void update(float t) override;
  ToggleVisibility* clone() const override { return create(); }
  // Toggling twice restores the visibility, so the opposite of a toggle is another toggle.
  ToggleVisibility* reverse() const override { return create(); }
};

// Removes the target from its parent (with clean-up by default).
class RemoveSelf : public ActionInstant {
 public:
  static RemoveSelf* create(bool cleanup = true);
  void update(float t) override;
  RemoveSelf* clone() const override { return create(cleanup_); }
  // The reverse removes the node as well; it does not put it back under its parent.
  RemoveSelf* reverse() const override { return create(cleanup_); }

 private:
  bool cleanup_ = true;
};

// Keeps the new position but not the old one, so it has no reverse of its own.
class Place : public ActionInstant {
 public:
  static Place* create(const Point& pos);
  void update(float t) override;
  Place* clone() const override { return create(pos_); }

 private:
  Point pos_;
};

class CallFunc : public ActionInstant {
 public:
  static CallFunc* create(std::function<void()> fn);
  void update(float t) override;
  CallFunc* clone() const override { return create(fn_); }
  CallFunc* reverse() const override { return create(fn_); }

 private:
  // clone and reverse copy this function object: values captured by copy are duplicated, while
  // captured pointers and references still lead to the same objects.
  std::function<void()> fn_;
};

// Like CallFunc, with the target node as argument.
class CallFuncN : public ActionInstant {
 public:
  static CallFuncN* create(std::function<void(Node*)> fn);
  void update(float t) override;
  CallFuncN* clone() const override { return create(fn_); }

 private:
  std::function<void(Node*)> fn_;
};

}  // namespace engine
