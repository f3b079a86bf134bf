/*
 * Carries out the instant actions: each does its whole work in update and ignores the progress
 * value passed in. The factories fill in a new object and hand it to made(), so callers get an
 * autoreleased pointer. Actions that change the node do nothing when there is no target.
 */
#include "engine/ActionInstant.h"

#include "engine/Node.h"

namespace engine {

namespace {
// Returns the pointer it was given, now autoreleased; a caller that wants to keep the action must
// retain it.
template <class T>
T* made(T* a) {
  a->autorelease();
  return a;
}
}  // namespace

Show* Show::create() { return made(new Show()); }
void Show::update(float) {
  if (target_) target_->setVisible(true);
}
ActionInstant* Show::reverse() const { return Hide::create(); }

Hide* Hide::create() { return made(new Hide()); }
void Hide::update(float) {
  if (target_) target_->setVisible(false);
}
ActionInstant* Hide::reverse() const { return Show::create(); }

ToggleVisibility* ToggleVisibility::create() { return made(new ToggleVisibility()); }
void ToggleVisibility::update(float) {
  if (target_) target_->setVisible(!target_->isVisible());
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
  auto* a = new RemoveSelf();
  a->cleanup_ = cleanup;
  return made(a);
}
void RemoveSelf::update(float) {
  if (target_) target_->removeFromParentAndCleanup(cleanup_);
}

Place* Place::create(const Point& pos) {
  auto* a = new Place();
  a->pos_ = pos;
  return made(a);
}
void Place::update(float) {
  if (target_) target_->setPosition(pos_);
}

CallFunc* CallFunc::create(std::function<void()> fn) {
  auto* a = new CallFunc();
  a->fn_ = std::move(fn);
  return made(a);
}
void CallFunc::update(float) {
  if (fn_) fn_();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
  auto* a = new CallFuncN();
  a->fn_ = std::move(fn);
  return made(a);
}
void CallFuncN::update(float) {
  // The callback receives target_ as it is, null included.
  if (fn_) fn_(target_);
}

}  // namespace engine
