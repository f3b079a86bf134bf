/*
 * Implements the scene tree: each node keeps a cached transform, a sorted list of retained
 * children, and colour and opacity passed down from its parent. Adding a child to a running node
 * enters it at once, and removal exits it, optionally cleans it up and then releases it. Timers,
 * actions and event listeners live in the Director's services, keyed by the node, and are paused
 * or resumed as it leaves or enters. Visiting walks the tree, combining transforms and drawing in
 * z order. Changes to structure or global z raise a shared version counter.
 */
#include "engine/Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Action.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/SlabAllocator.h"

namespace engine {

// Raised when a child is inserted or detached, a global z changes or a node is destroyed; moving a
// node does not touch it.
uint64_t Node::s_graphVersion = 1;

uint64_t Node::nextArrival() {
  static uint64_t counter = 0;
  return ++counter;
}

Node::Node() = default;

// Derived classes inherit these operators, so sizes vary and the byte count has to go back to the
// allocator with the block.
void* Node::operator new(std::size_t bytes) { return SlabAllocator::nodes().allocate(bytes); }
void Node::operator delete(void* p, std::size_t bytes) noexcept { SlabAllocator::nodes().deallocate(p, bytes); }

Node* Node::create() {
  auto* n = new Node();
  return finishCreate(n, n->init());
}

bool Node::init() { return true; }

Node::~Node() {
  for (Node* c : children_) {
    // A child may outlive this node if someone else retains it, so its parent pointer is cleared
    // before the release.
    c->parent_ = nullptr;
    c->release();
  }
  children_.clear();
  Director* d = Director::getInstance();
  // The services know this node by its address, so their entries must go before the memory does.
  d->getActionManager()->removeAllActionsFromTarget(this);
  d->getScheduler()->unscheduleAllForTarget(this);
  d->getEventDispatcher()->removeEventListenersForTarget(this);
  ++s_graphVersion;
}

// ---- transform --------------------------------------------------------------

void Node::setPosition(const Point& p) {
  // An unchanged position keeps the cached matrix.
  if (p == position_) return;
  position_ = p;
  transformDirty_ = true;
}

void Node::setScale(float sx, float sy) {
  if (sx == scaleX_ && sy == scaleY_) return;
  scaleX_ = sx;
  scaleY_ = sy;
  transformDirty_ = true;
}

void Node::setRotation(float degrees) {
  rotation_ = degrees;
  transformDirty_ = true;
}

void Node::setSkewX(float d) {
  skewX_ = d;
  transformDirty_ = true;
}
void Node::setSkewY(float d) {
  skewY_ = d;
  transformDirty_ = true;
}

void Node::setAnchorPoint(const Point& a) {
  anchor_ = a;
  // The anchor in points depends on both anchor and size, so setContentSize() recomputes it as
  // well.
  anchorInPoints_ = Point(contentSize_.width * a.x, contentSize_.height * a.y);
  transformDirty_ = true;
}

void Node::setContentSize(const Size& s) {
  contentSize_ = s;
  anchorInPoints_ = Point(s.width * anchor_.x, s.height * anchor_.y);
  transformDirty_ = true;
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
  ignoreAnchor_ = ignore;
  transformDirty_ = true;
}

const AffineTransform& Node::getNodeToParentTransform() const {
  // The setters only mark the matrix dirty; it is rebuilt here, on the first read after a change.
  if (!transformDirty_) return transform_;
  constexpr float kDeg = std::numbers::pi_v<float> / 180.0f;
  // translate(-anchor) -> scale -> skew -> rotate (clockwise) -> translate(position)
  AffineTransform m;
  m.a = scaleX_;
  m.d = scaleY_;
  // The anchor offset is scaled, as the shift comes before the scale. With width 100, anchor 0.5
  // and scale 2 it is -100, so position 200 gives tx 100.
  m.tx = -anchorInPoints_.x * scaleX_;
  m.ty = -anchorInPoints_.y * scaleY_;
  if (skewX_ != 0 || skewY_ != 0) {
    AffineTransform k;
    k.b = std::tan(skewY_ * kDeg);
    k.c = std::tan(skewX_ * kDeg);
    m = m.then(k);
  }
  if (rotation_ != 0) {
    float r = rotation_ * kDeg, c = std::cos(r), s = std::sin(r);
    AffineTransform rot;
    rot.a = c;
    // The negative sine here makes positive degrees turn clockwise.
    rot.b = -s;
    rot.c = s;
    rot.d = c;
    m = m.then(rot);
  }
  m.tx += position_.x;
  m.ty += position_.y;
  // Adding back the unscaled anchor makes position refer to the unscaled corner; in the example
  // above tx becomes 150.
  if (ignoreAnchor_) {
    m.tx += anchorInPoints_.x;
    m.ty += anchorInPoints_.y;
  }
  transform_ = m;
  transformDirty_ = false;
  return transform_;
}

AffineTransform Node::getNodeToWorldTransform() const {
  AffineTransform t = getNodeToParentTransform();
  // Goes upwards from the node, applying each ancestor's matrix after those below it.
  for (const Node* p = parent_; p; p = p->parent_) t = t.then(p->getNodeToParentTransform());
  return t;
}

Point Node::convertToNodeSpace(const Point& world) const { return getWorldToNodeTransform().apply(world); }
Point Node::convertToWorldSpace(const Point& local) const { return getNodeToWorldTransform().apply(local); }
// The AR variants measure from the anchor point instead of the lower left corner.
Point Node::convertToNodeSpaceAR(const Point& world) const { return convertToNodeSpace(world) - anchorInPoints_; }
Point Node::convertToWorldSpaceAR(const Point& local) const { return convertToWorldSpace(local + anchorInPoints_); }
Point Node::convertTouchToNodeSpace(const Touch* t) const { return convertToNodeSpace(t->getLocation()); }
Point Node::convertTouchToNodeSpaceAR(const Touch* t) const { return convertToNodeSpaceAR(t->getLocation()); }

Rect Node::getBoundingBox() const {
  // The result is in the parent's space and covers this node's own content size, not its children.
  return getNodeToParentTransform().applyRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

// ---- z-order ----------------------------------------------------------------

void Node::setLocalZOrder(int z) {
  // Returning early for an attached node keeps its place among siblings of equal z, since sorting
  // it again would move it behind them in the list.
  if (z == localZ_ && parent_) return;
  localZ_ = z;
  if (parent_) parent_->sortChild(this);
}

void Node::setGlobalZOrder(float z) {
  if (z == globalZ_) return;
  globalZ_ = z;
  ++s_graphVersion;
}

void Node::insertChild(Node* child, int z) {
  child->localZ_ = z;
  child->orderOfArrival_ = nextArrival();
  // upper_bound finds the slot after the last child of equal z, so ties keep arrival order.
  // Inserting z 0 into -1, 0, 0, 2 gives index 3.
  auto pos = std::upper_bound(children_.begin(), children_.end(), z,
                              [](int zz, const Node* n) { return zz < n->localZ_; });
  children_.insert(pos, child);
  ++s_graphVersion;
}

void Node::sortChild(Node* child) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return;
  // Has to leave the list first: its z has already changed, and the binary search needs the
  // remaining children in order.
  children_.erase(it);
  insertChild(child, child->localZ_);
}

// ---- colour -----------------------------------------------------------------

void Node::setColor(const Color3B& c) {
  color_ = c;
  // White leaves the colour unchanged and stands in when there is no parent or the parent does not
  // cascade.
  Color3B parentColor = Color3B::WHITE;
  if (parent_ && parent_->cascadeColor_) parentColor = parent_->displayedColor_;
  updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& pc) {
  // Each channel is scaled by the parent's, rounding down: 128 under a parent's 128 gives 16384 /
  // 255 = 64.
  displayedColor_ = Color3B(static_cast<uint8_t>(color_.r * pc.r / 255), static_cast<uint8_t>(color_.g * pc.g / 255),
                            static_cast<uint8_t>(color_.b * pc.b / 255));
  if (cascadeColor_)
    for (Node* c : children_) c->updateDisplayedColor(displayedColor_);
}

void Node::setOpacity(uint8_t o) {
  opacity_ = o;
  uint8_t parentOpacity = 255;
  if (parent_ && parent_->cascadeOpacity_) parentOpacity = parent_->displayedOpacity_;
  updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t po) {
  displayedOpacity_ = static_cast<uint8_t>(opacity_ * po / 255);
  if (cascadeOpacity_)
    for (Node* c : children_) c->updateDisplayedOpacity(displayedOpacity_);
}

void Node::setCascadeColorEnabled(bool on) {
  if (cascadeColor_ == on) return;
  cascadeColor_ = on;
  // Switching off passes white down, so the children return to their own colours.
  for (Node* c : children_) c->updateDisplayedColor(on ? displayedColor_ : Color3B::WHITE);
}

void Node::setCascadeOpacityEnabled(bool on) {
  if (cascadeOpacity_ == on) return;
  cascadeOpacity_ = on;
  for (Node* c : children_) c->updateDisplayedOpacity(on ? displayedOpacity_ : 255);
}

// ---- children ---------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->localZ_ : 0); }

void Node::addChild(Node* child, int z, int tag) {
  if (!child) return;
  // Set before the child is added, because adding to a running node calls onEnter(), which may
  // look at the tag.
  child->tag_ = tag;
  addChild(child, z);
}

void Node::addChild(Node* child, int z, const std::string& name) {
  if (!child) return;
  child->name_ = name;
  addChild(child, z);
}

void Node::addChild(Node* child, int z) {
  if (!child) return;
  // A node has at most one parent; it must be removed from the old one before it can be added
  // here.
  if (child->parent_) {
    log("addChild: the node already has a parent");
    return;
  }
  if (child == this) return;
  // The list holds one reference per child, given back in detachChild() or the destructor.
  child->retain();
  insertChild(child, z);
  child->parent_ = this;
  // Needs the child's own colour and opacity combined with what this node passes down before it is
  // first drawn.
  child->updateDisplayedColor(cascadeColor_ ? displayedColor_ : Color3B::WHITE);
  child->updateDisplayedOpacity(cascadeOpacity_ ? displayedOpacity_ : 255);
  // Under a node that is not running, the child waits and is entered by the parent's onEnter().
  if (running_) {
    child->onEnter();
    child->onEnterTransitionDidFinish();
  }
}

void Node::detachChild(size_t index, bool cleanup) {
  Node* child = children_[index];
  // Only a child that was entered gets exit calls, and they come while it still has its parent.
  if (running_ && child->running_) {
    child->onExitTransitionDidStart();
    child->onExit();
  }
  // Without cleanup the child keeps its actions and timers, paused by onExit(), and can be added
  // again later.
  if (cleanup) child->cleanup();
  // the exit notification may have changed the list
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return;
  child->parent_ = nullptr;
  children_.erase(it);
  ++s_graphVersion;
  // Comes last because it may destroy the child.
  child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
  if (!child) return;
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return;
  detachChild(static_cast<size_t>(it - children_.begin()), cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
  // Goes through the parent's removeChild(), so an override there, such as Menu's, also sees the
  // removal.
  if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
  while (!children_.empty()) detachChild(children_.size() - 1, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
  if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
  if (Node* c = getChildByName(name)) removeChild(c, cleanup);
}

Node* Node::getChildByTag(int tag) const {
  // Looks at direct children only and returns the first match in z order.
  for (Node* c : children_)
    if (c->tag_ == tag) return c;
  return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
  for (Node* c : children_)
    if (c->name_ == name) return c;
  return nullptr;
}

Scene* Node::getScene() const {
  const Node* n = this;
  while (n->parent_) n = n->parent_;
  // The topmost ancestor, or the node itself, counts only if it is a Scene; a detached tree gives
  // null.
  return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

// ---- running state ----------------------------------------------------------

namespace {
// Copies the list with a reference to each child, so callbacks may add or remove children during
// the loop without breaking the iteration or freeing a node still to be visited.
std::vector<RefPtr<Node>> snapshot(const std::vector<Node*>& v) {
  return std::vector<RefPtr<Node>>(v.begin(), v.end());
}
}  // namespace

void Node::onEnter() {
  // Runs before the snapshot, so children it adds are entered by the loop below.
  if (onEnterCallback_) onEnterCallback_();
  for (auto& c : snapshot(children_))
    if (c->parent_ == this && !c->running_) c->onEnter();
  resume();
  // Set last: timers and actions started during the enter callback are added paused, and resume()
  // has just released them.
  running_ = true;
}

void Node::onEnterTransitionDidFinish() {
  for (auto& c : snapshot(children_))
    if (c->parent_ == this) c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
  for (auto& c : snapshot(children_))
    if (c->parent_ == this) c->onExitTransitionDidStart();
}

void Node::onExit() {
  if (onExitCallback_) onExitCallback_();
  pause();
  // Cleared before the children exit, so a child added from their callbacks is not entered into a
  // node that is leaving.
  running_ = false;
  for (auto& c : snapshot(children_))
    if (c->parent_ == this && c->running_) c->onExit();
}

void Node::cleanup() {
  stopAllActions();
  unscheduleAllCallbacks();
  // Works down the whole subtree, whether or not the nodes are running.
  for (auto& c : snapshot(children_)) c->cleanup();
}

void Node::pause() {
  Director* d = Director::getInstance();
  d->getScheduler()->pauseTarget(this);
  d->getActionManager()->pauseTarget(this);
  d->getEventDispatcher()->pauseEventListenersForTarget(this);
}

void Node::resume() {
  Director* d = Director::getInstance();
  d->getScheduler()->resumeTarget(this);
  d->getActionManager()->resumeTarget(this);
  d->getEventDispatcher()->resumeEventListenersForTarget(this);
}

// ---- update and timers ------------------------------------------------------

void Node::update(float) {}

void Node::scheduleUpdate() { scheduleUpdateWithPriority(0); }

void Node::scheduleUpdateWithPriority(int priority) {
  // A node that is not running registers its update paused; onEnter() resumes it.
  Director::getInstance()->getScheduler()->scheduleUpdate(this, priority, !running_);
  updateScheduled_ = true;
}

void Node::unscheduleUpdate() {
  Director::getInstance()->getScheduler()->unscheduleUpdate(this);
  updateScheduled_ = false;
}

void Node::schedule(std::function<void(float)> fn, float interval, const std::string& key) {
  schedule(std::move(fn), interval, Scheduler::kRepeatForever, 0, key);
}

void Node::schedule(std::function<void(float)> fn, float interval, unsigned repeat, float delay,
                    const std::string& key) {
  Director::getInstance()->getScheduler()->schedule(std::move(fn), this, interval, repeat, delay, !running_, key);
}

void Node::scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key) {
  // Zero repeats after the delay means a single call.
  schedule(std::move(fn), 0, 0, delay, key);
}

void Node::unschedule(const std::string& key) { Director::getInstance()->getScheduler()->unschedule(key, this); }

bool Node::isScheduled(const std::string& key) const {
  return Director::getInstance()->getScheduler()->isScheduled(key, this);
}

void Node::unscheduleAllCallbacks() {
  Scheduler* s = Director::getInstance()->getScheduler();
  // The pause is read before the removal and put back after it, so clearing the timers of a paused
  // node leaves it paused in the scheduler.
  bool paused = s->isTargetPaused(this);
  s->unscheduleAllForTarget(this);
  if (paused) s->pauseTarget(this);
  updateScheduled_ = false;
}

// ---- actions ----------------------------------------------------------------

Action* Node::runAction(Action* action) {
  if (!action) return nullptr;
  // Starts paused when the node is off stage, so the action waits for onEnter().
  Director::getInstance()->getActionManager()->addAction(action, this, !running_);
  return action;
}

void Node::stopAction(Action* action) { Director::getInstance()->getActionManager()->removeAction(action); }
void Node::stopActionByTag(int tag) { Director::getInstance()->getActionManager()->removeActionByTag(tag, this); }
void Node::stopAllActionsByTag(int tag) {
  Director::getInstance()->getActionManager()->removeAllActionsByTag(tag, this);
}
void Node::stopAllActions() { Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this); }
Action* Node::getActionByTag(int tag) const {
  return Director::getInstance()->getActionManager()->getActionByTag(tag, this);
}
size_t Node::getNumberOfRunningActions() const {
  return Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(this);
}

// ---- drawing ----------------------------------------------------------------

void Node::visit(Renderer& renderer, const AffineTransform& parentTransform, uint32_t flags) {
  // A hidden node skips its whole subtree.
  if (!visible_) return;
  // Own transform first, then the parent's, giving the matrix that takes local points to world
  // space.
  const AffineTransform world = getNodeToParentTransform().then(parentTransform);
  const size_t n = children_.size();
  size_t i = 0;
  // Children with negative z are drawn behind this node and the rest over it. A single pass is
  // enough because the list is sorted by z.
  for (; i < n && children_[i]->localZ_ < 0; ++i) children_[i]->visit(renderer, world, flags);
  draw(renderer, world, flags);
  for (; i < n; ++i) children_[i]->visit(renderer, world, flags);
}

// A plain node paints nothing; subclasses override this and receive the world matrix from visit().
void Node::draw(Renderer&, const AffineTransform&, uint32_t) {}

}  // namespace engine
