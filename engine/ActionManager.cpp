#include "engine/ActionManager.h"

#include <algorithm>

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
    if (!e.first && (!e.more || e.more->empty())) {
      e.first = action;  // reuse the inline slot of a removed action only when nothing follows it
    } else {
      if (!e.more) e.more = std::make_unique<std::vector<Action*>>();
      e.more->push_back(action);
    }
  }
  action->startWithTarget(target);
}

void ActionManager::removeAt(size_t ei, size_t si) {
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
    if (!e.dead() && e.more) {
      // close the gaps, keeping the order; the first live action moves inline
      std::vector<Action*>& more = *e.more;
      more.erase(std::remove(more.begin(), more.end(), nullptr), more.end());
      if (!e.first && !more.empty()) {
        e.first = more.front();
        more.erase(more.begin());
      }
      if (more.empty()) e.more.reset();
    }
    if (e.dead() || !e.first) {
      if (!e.dead()) byTarget_.erase(e.target);
      continue;
    }
    if (w != r) {
      elements_[w] = std::move(e);
      byTarget_[elements_[w].target] = w;
    }
    ++w;
  }
  elements_.resize(w);
}

void ActionManager::update(float dt) {
  updating_ = true;
  const size_t count = elements_.size();
  for (size_t ei = 0; ei < count; ++ei) {
    // elements_ may grow while actions run: index it afresh after every step
    const Element& e = elements_[ei];
    if (e.state) continue;  // paused or gone
    Node* target = e.target;
    if (!e.more) {
      // the common case of one action on the node: no walk over the list
      Action* a = e.first;
      if (!a) continue;
      target->retain();  // an action may remove the node from its parent
      a->advance(dt);
      if (!a->isEndless() && elements_[ei].first == a && a->isDone()) {
        a->stop();
        removeAt(ei, 0);
      }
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

}  // namespace engine
