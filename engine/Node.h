#pragma once
// The scene-graph node: transform, z-order, colour and opacity, children, running state,
// timers, actions and the per-frame update hook. Drawing happens through visit(), which
// turns the tree into draw commands for the renderer; a plain node draws nothing itself.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Action;
class Renderer;
class Scene;
class Touch;

class Node : public Ref {
 public:
  static constexpr int kInvalidTag = -1;

  static Node* create();
  virtual bool init();
  ~Node() override;

  // Nodes live in the engine's node arena (see SlabAllocator.h): nodes made one after another
  // lie one after another, which is the order the action manager and the renderer visit them.
  static void* operator new(std::size_t bytes);
  static void operator delete(void* p, std::size_t bytes) noexcept;

  // Identity
  void setName(const std::string& name) { name_ = name; }
  const std::string& getName() const { return name_; }
  void setTag(int tag) { tag_ = tag; }
  int getTag() const { return tag_; }
  void setUserObject(Ref* obj) { userObject_ = obj; }
  Ref* getUserObject() const { return userObject_.get(); }
  void setUserData(void* data) { userData_ = data; }
  void* getUserData() const { return userData_; }

  // Transform
  virtual void setPosition(const Point& p);
  void setPosition(float x, float y) { setPosition(Point(x, y)); }
  const Point& getPosition() const { return position_; }
  void setPositionX(float x) { setPosition(Point(x, position_.y)); }
  void setPositionY(float y) { setPosition(Point(position_.x, y)); }
  float getPositionX() const { return position_.x; }
  float getPositionY() const { return position_.y; }
  virtual void setScale(float s) { setScale(s, s); }
  virtual void setScale(float sx, float sy);
  void setScaleX(float sx) { setScale(sx, scaleY_); }
  void setScaleY(float sy) { setScale(scaleX_, sy); }
  float getScale() const { return scaleX_; }  // meaningful when both scales are equal
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }
  virtual void setRotation(float degrees);  // clockwise
  float getRotation() const { return rotation_; }
  void setSkewX(float degrees);
  void setSkewY(float degrees);
  float getSkewX() const { return skewX_; }
  float getSkewY() const { return skewY_; }
  virtual void setAnchorPoint(const Point& anchor);
  const Point& getAnchorPoint() const { return anchor_; }
  Point getAnchorPointInPoints() const { return anchorInPoints_; }
  virtual void setContentSize(const Size& size);
  const Size& getContentSize() const { return contentSize_; }
  void setIgnoreAnchorPointForPosition(bool ignore);
  bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

  virtual void setVisible(bool v) { visible_ = v; }
  bool isVisible() const { return visible_; }

  // Z-order: children are kept sorted by local z, stable in order of arrival among equals.
  virtual void setLocalZOrder(int z);
  int getLocalZOrder() const { return localZ_; }
  void setGlobalZOrder(float z);
  float getGlobalZOrder() const { return globalZ_; }
  uint64_t getOrderOfArrival() const { return orderOfArrival_; }

  // Colour and opacity; "displayed" values include what cascading parents pass down.
  virtual void setColor(const Color3B& c);
  const Color3B& getColor() const { return color_; }
  const Color3B& getDisplayedColor() const { return displayedColor_; }
  virtual void setOpacity(uint8_t o);
  uint8_t getOpacity() const { return opacity_; }
  uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
  void setCascadeColorEnabled(bool on);
  void setCascadeOpacityEnabled(bool on);
  bool isCascadeColorEnabled() const { return cascadeColor_; }
  bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
  virtual void updateDisplayedColor(const Color3B& parentColor);
  virtual void updateDisplayedOpacity(uint8_t parentOpacity);

  // Children
  virtual void addChild(Node* child);
  virtual void addChild(Node* child, int localZOrder);
  virtual void addChild(Node* child, int localZOrder, int tag);
  virtual void addChild(Node* child, int localZOrder, const std::string& name);
  virtual void removeChild(Node* child, bool cleanup = true);
  void removeFromParent() { removeFromParentAndCleanup(true); }
  virtual void removeFromParentAndCleanup(bool cleanup);
  virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
  virtual void removeAllChildrenWithCleanup(bool cleanup);
  void removeChildByTag(int tag, bool cleanup = true);
  void removeChildByName(const std::string& name, bool cleanup = true);
  Node* getChildByTag(int tag) const;
  Node* getChildByName(const std::string& name) const;
  template <class T>
  T getChildByName(const std::string& name) const { return dynamic_cast<T>(getChildByName(name)); }
  const std::vector<Node*>& getChildren() const { return children_; }
  size_t getChildrenCount() const { return children_.size(); }
  Node* getParent() const { return parent_; }
  virtual void setParent(Node* p) { parent_ = p; }
  Scene* getScene() const;

  // Transforms and conversions (world = the running scene's space, in design units)
  const AffineTransform& getNodeToParentTransform() const;
  AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }
  AffineTransform getNodeToWorldTransform() const;
  AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
  Point convertToNodeSpace(const Point& world) const;
  Point convertToWorldSpace(const Point& local) const;
  Point convertToNodeSpaceAR(const Point& world) const;
  Point convertToWorldSpaceAR(const Point& local) const;
  Point convertTouchToNodeSpace(const Touch* touch) const;
  Point convertTouchToNodeSpaceAR(const Touch* touch) const;
  Rect getBoundingBox() const;

  // Running state
  bool isRunning() const { return running_; }
  virtual void onEnter();
  virtual void onEnterTransitionDidFinish();
  virtual void onExitTransitionDidStart();
  virtual void onExit();
  // Stops actions and timers and drops event listeners, recursively.
  virtual void cleanup();
  void setOnEnterCallback(std::function<void()> cb) { onEnterCallback_ = std::move(cb); }
  void setOnExitCallback(std::function<void()> cb) { onExitCallback_ = std::move(cb); }
  const std::function<void()>& getOnExitCallback() const { return onExitCallback_; }

  // Per-frame update and timers (all paused while the node is not running)
  virtual void update(float dt);
  void scheduleUpdate();
  void scheduleUpdateWithPriority(int priority);
  void unscheduleUpdate();
  void schedule(std::function<void(float)> fn, float interval, const std::string& key);
  void schedule(std::function<void(float)> fn, float interval, unsigned repeat, float delay,
                const std::string& key);
  void scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key);
  void unschedule(const std::string& key);
  bool isScheduled(const std::string& key) const;
  void unscheduleAllCallbacks();

  // Actions
  Action* runAction(Action* action);
  void stopAction(Action* action);
  void stopActionByTag(int tag);
  void stopAllActionsByTag(int tag);
  void stopAllActions();
  Action* getActionByTag(int tag) const;
  size_t getNumberOfRunningActions() const;

  // Pauses / resumes actions, timers and event listeners of this node.
  virtual void pause();
  virtual void resume();

  // Drawing
  virtual void visit(Renderer& renderer, const AffineTransform& parentTransform, uint32_t parentFlags);
  virtual void draw(Renderer& renderer, const AffineTransform& transform, uint32_t flags);

  // Incremented whenever any node changes the drawing order (children added, removed or re-ordered);
  // the event dispatcher uses it to know when scene-graph priorities must be recomputed.
  static uint64_t graphVersion() { return s_graphVersion; }

 protected:
  Node();
  void insertChild(Node* child, int z);
  void sortChild(Node* child);
  void detachChild(size_t index, bool cleanup);
  void markTransformDirty() { transformDirty_ = true; }
  static uint64_t nextArrival();
  static uint64_t s_graphVersion;

  // the fields every frame touches come first, next to the reference count
  Point position_;
  float scaleX_ = 1, scaleY_ = 1;
  float rotation_ = 0;
  mutable bool transformDirty_ = true;
  bool visible_ = true;
  bool ignoreAnchor_ = false;
  bool running_ = false;
  float skewX_ = 0, skewY_ = 0;
  Point anchor_;
  Point anchorInPoints_;
  Size contentSize_;
  std::string name_;
  int tag_ = kInvalidTag;
  int localZ_ = 0;
  float globalZ_ = 0;
  uint64_t orderOfArrival_ = 0;
  Color3B color_, displayedColor_;
  uint8_t opacity_ = 255, displayedOpacity_ = 255;
  bool cascadeColor_ = false, cascadeOpacity_ = false;
  std::vector<Node*> children_;
  Node* parent_ = nullptr;
  bool updateScheduled_ = false;
  mutable AffineTransform transform_;
  RefPtr<Ref> userObject_;
  void* userData_ = nullptr;
  std::function<void()> onEnterCallback_, onExitCallback_;
};

}  // namespace engine
