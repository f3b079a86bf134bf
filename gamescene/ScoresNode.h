/*
 * Couples a node with layout loading and caches plain pointers to its label children; gears and
 * lives follow their counters after init, waves and the survival score change on request.
 */
#pragma once
// The score panel of a level: lives, gears, waves and the survival score.
#include <map>

#include "engine/Node.h"
#include "engine/Sprite.h"
#include "framework/NodeExt.h"

class ScoresNode : public engine::Node, public NodeExt {
 public:
  static IntrusivePtr<ScoresNode> create();
  ~ScoresNode() override;
  bool init() override;
  void load();
  void on_change_money(int gears);
  void on_change_lifes(int lives);
  void updateWaves();
  void updateSurvivalScore(int score);
  void setVisibleSurvivalScore(bool on);

  engine::Node* getHealth() const { return health_; }
  engine::Node* getGold() const { return gold_; }
  engine::Node* getWaves() const { return waves_; }
  int shownGears() const { auto it = shown_.find(0); return it == shown_.end() ? 0 : it->second; }

 private:
  // Key 0 holds the last gears value reported; no entry means none has arrived yet.
  std::map<int, int> shown_;
  engine::Node* health_ = nullptr;
  engine::Node* gold_ = nullptr;
  engine::Node* waves_ = nullptr;
  engine::Node* survival_ = nullptr;
  engine::Node* healthIcon_ = nullptr;
  // Cleared when the layout supplies its own endless-mode text.
  bool infinityIcon_ = true;
  bool subscribed_ = false;
};
