#pragma once
// Removed actions and emptied nodes are swept out at the end of the next update.
// Runs every action of every node, in the order the nodes first received an action and,
// per node, in the order the actions were started. Safe against actions that stop
// actions, remove nodes or start new actions while they run (new ones run from the next frame).
#include <cstddef>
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
  struct Element {
    Node* target;
    std::vector<Action*> actions;  // retained; nullptr marks a removed slot
    bool paused = false;
    bool dead = false;
  };
  // Actions removed while they may be running are released after the update.
  std::vector<Action*> pendingRelease_;
  Element* find(const Node* target) const;
  void removeAt(Element* e, size_t index);
  void compact();

  std::vector<Element*> elements_;
  std::unordered_map<const Node*, Element*> byTarget_;
  bool updating_ = false;
  bool dirty_ = false;
};

}  // namespace engine
