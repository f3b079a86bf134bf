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
  friend class Action;  // an action asks for its running values back (Action::settle)

  // One cache line per node. A node whose only action is a move or a scale, alone, in a
  // sequence, or repeated for ever (the common animations) has that action "lent": the
  // values that change from frame to frame (the clock of the sequence or of the action, the
  // running step's start and last position) live here, beside copies of the constants the
  // step needs, and a frame reads only this line and the node's own. The action objects get
  // their values back (recall) whenever anything else looks at them, when the sequence moves
  // on to its next step, and when a cycle ends; they are lent again afterwards.
  using Pair = float __attribute__((vector_size(8)));  // x and y
  struct alignas(64) Element {
    Node* target = nullptr;
    Action* first = nullptr;  // retained; the common case of one action per node
    static constexpr uint8_t kPaused = 1, kDead = 2;
    uint8_t state = 0;  // kPaused | kDead: the update skips the node unless it is 0
    // how `first` is lent (kNotLent: the objects hold every value and `more` is valid)
    enum Lent : uint8_t { kNotLent, kAlone, kInSequence, kRepeated, kRepeatedSequence };
    Lent lent = kNotLent;
    bool moves = false;  // the lent step is a move (else a scale)
    // The clock that advances (the sequence's or the action's, >= 0), its duration (> 0),
    // the running step's slice of the normalised time (an action alone is a slice from 0 with
    // scale 1) and `limit`: the least clock at which the step's slice or the whole action
    // ends. A frame whose clock stays below it only moves the running step.
    float clock = 0, duration = 0, sliceStart = 0, sliceScale = 0, limit = 0;
    union {
      std::vector<Action*>* more = nullptr;  // owned; further actions (kNotLent only; null while none)
      struct {
        Pair delta, start, previous;
      } move;
      struct {
        float startX, startY, deltaX, deltaY;
      } scale;
    };
    bool paused() const { return state & kPaused; }
    bool dead() const { return state & kDead; }
    void setPaused(bool on) { state = static_cast<uint8_t>(on ? state | kPaused : state & ~kPaused); }
    std::vector<Action*>* extra() const { return lent ? nullptr : more; }
    size_t count() const { return 1 + (extra() ? more->size() : 0); }
    Action*& slot(size_t i) { return i == 0 ? first : (*more)[i - 1]; }
    Action* at(size_t i) const { return i == 0 ? first : (*more)[i - 1]; }
  };
  static_assert(sizeof(Element) == 64);

  void lend(size_t element);
  [[gnu::noinline]] void recallElement(Element& e);
  void recall(const Action* action);
  [[gnu::noinline]] void finishLent(size_t element, Action* top);
  void finishStep(size_t element, Action* a);
  long indexOf(const Node* target) const;
  void removeAt(size_t element, size_t slot);
  void compact();

  std::vector<Element> elements_;
  std::unordered_map<const Node*, size_t> byTarget_;
  std::vector<Action*> pendingRelease_;  // removed while an update runs
  unsigned changes_ = 0;  // counts changes to the table that a node's setter may make
  bool updating_ = false;
  bool dirty_ = false;
  unsigned updatesSinceSweep_ = 0;
};

}  // namespace engine
