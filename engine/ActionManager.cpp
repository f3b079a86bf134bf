#include "engine/ActionManager.h"

#include <algorithm>

#include "engine/Action.h"
#include "engine/Node.h"

namespace engine {

ActionManager::ActionManager() = default;
ActionManager::~ActionManager() {
  removeAllActions();
  compact();
}

ActionManager::Element* ActionManager::find(const Node* target) const {
  auto it = byTarget_.find(target);
  return it == byTarget_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
  if (!action || !target) return;
  Element* e = find(target);
  if (!e) {
    e = new Element{target, {}, paused, false};
    elements_.push_back(e);
    byTarget_[target] = e;
  }
  action->retain();
  e->actions.push_back(action);
  action->startWithTarget(target);
}

void ActionManager::removeAt(Element* e, size_t i) {
  Action* a = e->actions[i];
  if (!a) return;
  e->actions[i] = nullptr;
  dirty_ = true;
  if (updating_)
    pendingRelease_.push_back(a);
  else
    a->release();
}

void ActionManager::removeAction(Action* action) {
  if (!action) return;
  Element* e = find(action->getOriginalTarget());
  if (!e) return;
  for (size_t i = 0; i < e->actions.size(); ++i)
    if (e->actions[i] == action) {
      removeAt(e, i);
      break;
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
  Element* e = find(target);
  if (!e) return;
  for (size_t i = 0; i < e->actions.size(); ++i)
    if (e->actions[i] && e->actions[i]->getTag() == tag) {
      removeAt(e, i);
      break;
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
  Element* e = find(target);
  if (!e) return;
  for (size_t i = 0; i < e->actions.size(); ++i)
    if (e->actions[i] && e->actions[i]->getTag() == tag) removeAt(e, i);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
  Element* e = find(target);
  if (!e) return;
  // The element leaves the look-up table at once: the node may be going away and its
  // address may be reused before the next compaction.
  byTarget_.erase(target);
  e->dead = true;
  dirty_ = true;
  for (size_t i = 0; i < e->actions.size(); ++i) removeAt(e, i);
}

void ActionManager::removeAllActions() {
  for (Element* e : elements_) {
    e->dead = true;
    for (size_t i = 0; i < e->actions.size(); ++i) removeAt(e, i);
  }
  byTarget_.clear();
  dirty_ = true;
  if (!updating_) compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
  Element* e = find(target);
  if (!e) return nullptr;
  for (Action* a : e->actions)
    if (a && a->getTag() == tag) return a;
  return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
  Element* e = find(target);
  if (!e) return 0;
  size_t n = 0;
  for (Action* a : e->actions)
    if (a) ++n;
  return n;
}

void ActionManager::pauseTarget(Node* target) {
  if (Element* e = find(target)) e->paused = true;
}
void ActionManager::resumeTarget(Node* target) {
  if (Element* e = find(target)) e->paused = false;
}
bool ActionManager::isTargetPaused(const Node* target) const {
  Element* e = find(target);
  return e && e->paused;
}

void ActionManager::compact() {
  if (!dirty_) return;
  dirty_ = false;
  size_t w = 0;
  for (size_t r = 0; r < elements_.size(); ++r) {
    Element* e = elements_[r];
    auto& v = e->actions;
    v.erase(std::remove(v.begin(), v.end(), nullptr), v.end());
    if (e->dead || v.empty()) {
      if (!e->dead) byTarget_.erase(e->target);
      delete e;
      continue;
    }
    elements_[w++] = e;
  }
  elements_.resize(w);
}

void ActionManager::update(float dt) {
  updating_ = true;
  const size_t count = elements_.size();
  for (size_t ei = 0; ei < count; ++ei) {
    Element* e = elements_[ei];
    if (e->dead || e->paused) continue;
    Node* target = e->target;
    target->retain();  // an action may remove the node from its parent
    const size_t n = e->actions.size();
    for (size_t i = 0; i < n && !e->dead; ++i) {
      Action* a = e->actions[i];
      if (!a) continue;
      a->step(dt);
      if (e->actions[i] == a && a->isDone()) {
        a->stop();
        removeAt(e, i);
      }
    }
    target->release();
  }
  updating_ = false;
  std::vector<Action*> done;
  done.swap(pendingRelease_);
  for (Action* a : done) a->release();
  compact();
}

}  // namespace engine
