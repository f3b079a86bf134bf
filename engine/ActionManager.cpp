#include "engine/ActionManager.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <limits>

#include "engine/ActionInterval.h"
#include "engine/Node.h"

namespace engine {

ActionManager::ActionManager() = default;
ActionManager::~ActionManager() {
  removeAllActions();
  compact();
}

long ActionManager::indexOf(const Node* target) const {
  auto it = byTarget_.find(target);
  return it == byTarget_.end() ? -1 : static_cast<long>(it->second);
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
  if (!action || !target) return;
  ++changes_;
  action->retain();
  long idx = indexOf(target);
  if (idx < 0) {
    Element e;
    e.target = target;
    e.first = action;
    e.setPaused(paused);
    elements_.push_back(std::move(e));
    byTarget_[target] = elements_.size() - 1;
  } else {
    Element& e = elements_[static_cast<size_t>(idx)];
    if (e.lent) recallElement(e);
    if (!e.first && (!e.more || e.more->empty())) {
      e.first = action;  // reuse the inline slot of a removed action only when nothing follows it
    } else {
      if (!e.more) e.more = new std::vector<Action*>();
      e.more->push_back(action);
    }
  }
  action->startWithTarget(target);
}

void ActionManager::removeAt(size_t ei, size_t si) {
  ++changes_;
  if (elements_[ei].lent) recallElement(elements_[ei]);
  Action*& slot = elements_[ei].slot(si);
  Action* a = slot;
  if (!a) return;
  slot = nullptr;
  dirty_ = true;
  if (updating_)
    pendingRelease_.push_back(a);
  else
    a->release();
}

void ActionManager::removeAction(Action* action) {
  if (!action) return;
  long idx = indexOf(action->getOriginalTarget());
  if (idx < 0) return;
  const Element& e = elements_[static_cast<size_t>(idx)];
  for (size_t i = 0; i < e.count(); ++i)
    if (e.at(i) == action) {
      removeAt(static_cast<size_t>(idx), i);
      return;
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
  long idx = indexOf(target);
  if (idx < 0) return;
  const Element& e = elements_[static_cast<size_t>(idx)];
  for (size_t i = 0; i < e.count(); ++i)
    if (e.at(i) && e.at(i)->getTag() == tag) {
      removeAt(static_cast<size_t>(idx), i);
      return;
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
  long idx = indexOf(target);
  if (idx < 0) return;
  const size_t n = elements_[static_cast<size_t>(idx)].count();
  for (size_t i = 0; i < n; ++i) {
    Action* a = elements_[static_cast<size_t>(idx)].at(i);
    if (a && a->getTag() == tag) removeAt(static_cast<size_t>(idx), i);
  }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
  long idx = indexOf(target);
  if (idx < 0) return;
  // The node leaves the look-up table at once: it may be going away and its address may be
  // reused before the next sweep.
  byTarget_.erase(target);
  const size_t ei = static_cast<size_t>(idx);
  elements_[ei].state |= Element::kDead;
  dirty_ = true;
  const size_t n = elements_[ei].count();
  for (size_t i = 0; i < n; ++i) removeAt(ei, i);
}

void ActionManager::removeAllActions() {
  for (size_t ei = 0; ei < elements_.size(); ++ei) {
    elements_[ei].state |= Element::kDead;
    const size_t n = elements_[ei].count();
    for (size_t i = 0; i < n; ++i) removeAt(ei, i);
  }
  byTarget_.clear();
  dirty_ = true;
  if (!updating_) compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
  long idx = indexOf(target);
  if (idx < 0) return nullptr;
  const Element& e = elements_[static_cast<size_t>(idx)];
  for (size_t i = 0; i < e.count(); ++i)
    if (e.at(i) && e.at(i)->getTag() == tag) return e.at(i);
  return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
  long idx = indexOf(target);
  if (idx < 0) return 0;
  const Element& e = elements_[static_cast<size_t>(idx)];
  size_t n = 0;
  for (size_t i = 0; i < e.count(); ++i)
    if (e.at(i)) ++n;
  return n;
}

void ActionManager::pauseTarget(Node* target) {
  if (long idx = indexOf(target); idx >= 0) elements_[static_cast<size_t>(idx)].setPaused(true);
}
void ActionManager::resumeTarget(Node* target) {
  if (long idx = indexOf(target); idx >= 0) elements_[static_cast<size_t>(idx)].setPaused(false);
}
bool ActionManager::isTargetPaused(const Node* target) const {
  long idx = indexOf(target);
  return idx >= 0 && elements_[static_cast<size_t>(idx)].paused();
}

void ActionManager::compact() {
  if (!dirty_) return;
  dirty_ = false;
  size_t w = 0;
  for (size_t r = 0; r < elements_.size(); ++r) {
    Element& e = elements_[r];
    if (!e.dead() && e.extra()) {
      // close the gaps, keeping the order; the first live action moves inline
      std::vector<Action*>& more = *e.more;
      more.erase(std::remove(more.begin(), more.end(), nullptr), more.end());
      if (!e.first && !more.empty()) {
        e.first = more.front();
        more.erase(more.begin());
      }
      if (more.empty()) {
        delete e.more;
        e.more = nullptr;
      }
    }
    if (e.dead() || !e.first) {
      if (!e.dead()) byTarget_.erase(e.target);
      delete e.extra();
      e.more = nullptr;
      continue;
    }
    if (w != r) {
      elements_[w] = e;  // plain values: the owned list moves with the copy
      byTarget_[elements_[w].target] = w;
    }
    ++w;
  }
  elements_.resize(w);
}

void ActionManager::update(float dt) {
  updating_ = true;
  // a frame going back in time (or not a number) is the objects' own to take
  if (!(dt >= 0))
    for (Element& e : elements_)
      if (e.lent) recallElement(e);
  const size_t count = elements_.size();
  for (size_t ei = 0; ei < count; ++ei) {
    // elements_ may grow while actions run: index it afresh after every step
    Element& e = elements_[ei];
    if (e.state) continue;  // paused or gone
    if (e.lent) {
      // One frame of a lent chain: exactly what the objects' own step computes, on the values
      // kept here. A frame at which the running step's slice or the whole action ends goes
      // back to the objects.
      const float clock = e.clock + dt;
      if (clock < e.limit) [[likely]] {
        const float t = std::min(clock / e.duration, 1.0f);  // (never below 0 here)
        const float local = std::min((t - e.sliceStart) * e.sliceScale, 1.0f);
        e.clock = clock;
        Node* target = e.target;
        const unsigned changes = changes_;
        // The node is not touched after its setter, so it needs no reference for the frame.
        if (e.moves) {
          // the same float operations as MoveBy::update, on both coordinates at once; the new
          // position reaches the setter as one 8-byte value (a value stored in two halves
          // and read back whole stalls the processor)
          Pair start = e.move.start, current;
          std::memcpy(&current, &target->getPosition(), sizeof current);
          start += current - e.move.previous;
          const Pair p = start + e.move.delta * local;
          e.move.start = start;
          e.move.previous = p;
          Point position;
          std::memcpy(&position, &p, sizeof position);
          Action* top = e.first;
          target->setPosition(position);
          if (changes_ != changes) finishLent(ei, top);  // the setter started or stopped actions
        } else {
          Action* top = e.first;
          target->setScale(e.scale.startX + e.scale.deltaX * local, e.scale.startY + e.scale.deltaY * local);
          if (changes_ != changes) finishLent(ei, top);
        }
        continue;
      }
      recallElement(e);
    }
    Node* target = e.target;
    if (!e.extra()) {
      // the common case of one action on the node: no walk over the list
      Action* a = e.first;
      if (!a) continue;
      target->retain();  // an action may remove the node from its parent
      a->advance(dt);
      finishStep(ei, a);
      target->release();
      continue;
    }
    target->retain();  // an action may remove the node from its parent
    const size_t n = elements_[ei].count();
    for (size_t i = 0; i < n && !elements_[ei].dead(); ++i) {
      Action* a = elements_[ei].at(i);
      if (!a) continue;
      a->advance(dt);
      if (!a->isEndless() && elements_[ei].at(i) == a && a->isDone()) {
        a->stop();
        removeAt(ei, i);
      }
    }
    target->release();
  }
  updating_ = false;
  std::vector<Action*> done;
  done.swap(pendingRelease_);
  for (Action* a : done) a->release();
  // sweeping renumbers every node after the first gap: with many nodes, sweep now and then
  // (empty slots are skipped meanwhile)
  if (dirty_ && (elements_.size() < 512 || ++updatesSinceSweep_ >= 16)) {
    updatesSinceSweep_ = 0;
    compact();
  }
}

// After a node's only action has been stepped through its objects: remove it when done,
// else lend it when it is one of the common chains.
void ActionManager::finishStep(size_t ei, Action* a) {
  Element& e = elements_[ei];
  if (e.first != a) return;
  if (!a->isEndless() && a->isDone()) {
    a->stop();
    removeAt(ei, 0);
    return;
  }
  if (!e.state && !e.extra()) lend(ei);
}

void ActionManager::lend(size_t ei) {
  Element& e = elements_[ei];
  Action* top = e.first;
  Action* middle = nullptr;  // the repeated action of a repeat
  Sequence* sequence = nullptr;
  ActionInterval* step = nullptr;
  Element::Lent how;
  auto isStep = [](const Action* a) { return a->kind_ == Action::Kind::kMoveBy || a->kind_ == Action::Kind::kScaleTo; };
  if (top->kind_ == Action::Kind::kRepeatForever) {
    ActionInterval* inner = static_cast<RepeatForever*>(top)->inner_;
    middle = inner;
    if (inner->kind_ == Action::Kind::kSequence) {
      sequence = static_cast<Sequence*>(inner);
      how = Element::kRepeatedSequence;
    } else if (isStep(inner)) {
      step = inner;
      how = Element::kRepeated;
    } else {
      return;
    }
  } else if (top->kind_ == Action::Kind::kSequence) {
    sequence = static_cast<Sequence*>(top);
    how = Element::kInSequence;
  } else if (isStep(top)) {
    step = static_cast<ActionInterval*>(top);
    how = Element::kAlone;
  } else {
    return;
  }
  ActionInterval* clock = step;
  if (sequence) {
    // only while a step of the sequence runs (not before the first frame, not after an
    // instant last step)
    if (!(sequence->segStart_ < Sequence::kNoSegment) || sequence->lastDone_ || !sequence->cur_) return;
    if (!isStep(sequence->cur_)) return;
    step = static_cast<ActionInterval*>(sequence->cur_);
    clock = sequence;
  }
  if (!(clock->duration_ > 0) || !e.target || step->target_ != e.target) return;
  if (top->lent_ || step->lent_ || (middle && middle->lent_)) return;  // lent elsewhere
  const float now = clock->elapsed_, duration = clock->duration_;
  const float sliceStart = sequence ? sequence->segStart_ : 0.0f;
  const float sliceEnd = sequence ? sequence->segEnd_ : std::numeric_limits<float>::infinity();
  // the normalised time as the objects compute it
  auto normalised = [duration](float c) { return std::min(std::max(c / duration, 0.0f), 1.0f); };
  const float tNow = normalised(now);
  if (!(now >= 0) || !(tNow >= sliceStart && tNow < sliceEnd)) return;
  // The least clock whose normalised time reaches the end of the slice: the time does not
  // decrease as the clock grows, so start from the product and step float by float to the
  // exact boundary (one or two steps at most in practice).
  float limit = duration;
  if (sliceEnd <= 1) {
    auto next = [](float x, int by) {  // the neighbouring float of a positive x
      uint32_t bits;
      std::memcpy(&bits, &x, sizeof bits);
      bits = static_cast<uint32_t>(static_cast<int64_t>(bits) + by);
      std::memcpy(&x, &bits, sizeof x);
      return x;
    };
    float c = std::min(sliceEnd * duration, duration);
    if (!(c > now)) return;
    int guard = 0;
    if (normalised(c) >= sliceEnd) {
      for (float lower = next(c, -1); lower > now && normalised(lower) >= sliceEnd; lower = next(c, -1)) {
        c = lower;
        if (++guard > 64) return;
      }
    } else {
      do {
        c = next(c, 1);
        if (++guard > 64) return;
      } while (normalised(c) < sliceEnd);
    }
    limit = std::min(limit, c);
  }
  e.sliceStart = sliceStart;
  e.sliceScale = sequence ? sequence->segScale_ : 1.0f;
  e.limit = limit;
  e.clock = now;
  e.duration = duration;
  e.moves = step->kind_ == Action::Kind::kMoveBy;
  if (e.moves) {
    auto* m = static_cast<MoveBy*>(step);
    e.move.delta = Pair{m->delta_.x, m->delta_.y};
    e.move.start = Pair{m->start_.x, m->start_.y};
    e.move.previous = Pair{m->previous_.x, m->previous_.y};
  } else {
    auto* sc = static_cast<ScaleTo*>(step);
    e.scale = {sc->startX_, sc->startY_, sc->deltaX_, sc->deltaY_};
  }
  e.lent = how;
  for (Action* a : {top, middle, static_cast<Action*>(step)})
    if (a) {
      a->lent_ = true;
      a->lender_ = this;
    }
}

void ActionManager::recallElement(Element& e) {
  ++changes_;
  Action* top = e.first;
  Action* middle = nullptr;
  ActionInterval* clock = nullptr;
  Action* step = nullptr;
  switch (e.lent) {
    case Element::kNotLent:
      return;
    case Element::kAlone:
      clock = static_cast<ActionInterval*>(top);
      step = top;
      break;
    case Element::kInSequence:
      clock = static_cast<Sequence*>(top);
      step = static_cast<Sequence*>(top)->cur_;
      break;
    case Element::kRepeated:
      middle = clock = static_cast<RepeatForever*>(top)->inner_;
      step = clock;
      break;
    case Element::kRepeatedSequence: {
      auto* sequence = static_cast<Sequence*>(static_cast<RepeatForever*>(top)->inner_);
      middle = clock = sequence;
      step = sequence->cur_;
      break;
    }
  }
  clock->elapsed_ = e.clock;
  if (e.moves) {
    auto* m = static_cast<MoveBy*>(step);
    m->start_ = Point(e.move.start[0], e.move.start[1]);
    m->previous_ = Point(e.move.previous[0], e.move.previous[1]);
  }
  for (Action* a : {top, middle, step})
    if (a) a->lent_ = false;
  e.lent = Element::kNotLent;
  e.more = nullptr;
}

void ActionManager::recall(const Action* action) {
  long idx = indexOf(action->getOriginalTarget());
  if (idx >= 0 && elements_[static_cast<size_t>(idx)].lent) recallElement(elements_[static_cast<size_t>(idx)]);
}

// The end of a lent chain's frame when its cycle or the action ends, or when the node's
// setter changed the node's actions: the rest of the frame as the objects' own step does it.
void ActionManager::finishLent(size_t ei, Action* top) {
  Element& e = elements_[ei];
  if (e.lent && e.first == top) recallElement(e);
  if (top->kind_ == Action::Kind::kRepeatForever) {
    auto* repeat = static_cast<RepeatForever*>(top);
    // (not once the setter has stopped it: a stopped repeat has no node to start on)
    if (repeat->getTarget() && !(repeat->inner_->getElapsed() < repeat->inner_->getDuration())) repeat->restart();
  }
  finishStep(ei, top);
}

}  // namespace engine
