/*
 * Holds the shared start, stop and clock handling of actions, which recalls values lent to an
 * action manager before it changes them.
 */
#include "engine/Action.h"

#include <algorithm>

#include "engine/ActionManager.h"
#include "engine/SlabAllocator.h"

namespace engine {

void* Action::operator new(std::size_t bytes) { return SlabAllocator::actions().allocate(bytes); }
void Action::operator delete(void* p, std::size_t bytes) noexcept { SlabAllocator::actions().deallocate(p, bytes); }

void Action::recall() const {
  if (lender_) lender_->recall(this);
  lent_ = false;
}

void Action::startWithTarget(Node* target) {
  settle();
  target_ = target;
  originalTarget_ = target;
}

void Action::stop() {
  settle();
  target_ = nullptr;
}

bool ActionInterval::initWithDuration(float d) {
  settle();
  // A negative duration becomes 0, which stepInterval() treats as complete on the first step.
  duration_ = std::max(0.0f, d);
  elapsed_ = 0;
  return true;
}

void ActionInterval::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  elapsed_ = 0;
}

void ActionInstant::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  done_ = false;
}

// Ignores dt: one step applies the end state, and startWithTarget() clears done_ for another run.
void ActionInstant::step(float) {
  done_ = true;
  update(1);
}

}  // namespace engine
