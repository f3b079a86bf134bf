#pragma once
// Runs every action of every node, in the order the nodes first received an action and,
// per node, in the order the actions were started. Safe against actions that stop
// actions, remove nodes or start new actions while they run (new ones run from the next
// frame). Removed actions and emptied nodes are swept out at the end of the next update.
//
// Nodes are kept in one contiguous array with their first action inline, so a frame walks
// memory in order; that is most of the cost with thousands of animated nodes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionManager {
 public:
  ActionManager();
  ~ActionManager();

  void addAction(Action* action, Node* target, bool paused);
  void removeAction(Action* action);
  void removeActionByTag(int tag, Node* target);
  void removeAllActionsByTag(int tag, Node* target);
  void removeAllActionsFromTarget(Node* target);
  void removeAllActions();
  Action* getActionByTag(int tag, const Node* target) const;
  size_t getNumberOfRunningActionsInTarget(const Node* target) const;
  void pauseTarget(Node* target);
  void resumeTarget(Node* target);
  bool isTargetPaused(const Node* target) const;

  void update(float dt);

 private:
  // 32 bytes: two nodes to a cache line
  struct Element {
    Node* target = nullptr;
    Action* first = nullptr;  // retained; the common case of one action per node
    std::unique_ptr<std::vector<Action*>> more;  // retained; further actions (null while none)
    static constexpr uint8_t kPaused = 1, kDead = 2;
    uint8_t state = 0;  // kPaused | kDead: the update skips the node unless it is 0
    bool paused() const { return state & kPaused; }
    bool dead() const { return state & kDead; }
    void setPaused(bool on) { state = static_cast<uint8_t>(on ? state | kPaused : state & ~kPaused); }
    size_t count() const { return 1 + (more ? more->size() : 0); }
    Action*& slot(size_t i) { return i == 0 ? first : (*more)[i - 1]; }
    Action* at(size_t i) const { return i == 0 ? first : (*more)[i - 1]; }
  };
  long indexOf(const Node* target) const;
  void removeAt(size_t element, size_t slot);
  void compact();

  std::vector<Element> elements_;
  std::unordered_map<const Node*, size_t> byTarget_;
  std::vector<Action*> pendingRelease_;  // removed while an update runs
  bool updating_ = false;
  bool dirty_ = false;
  unsigned updatesSinceSweep_ = 0;
};

}  // namespace engine
