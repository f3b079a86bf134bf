#pragma once
// Developer aid: plays the campaign unattended, one step a second. On the campaign map it
// starts the current level (normal mode); in a level it calls each wave once its icon has
// run 1/2.5 of its countdown, spends the gears on towers (build, upgrade, dig), optionally
// keeps the lives at 99999, and once the level is over closes the result window, which
// leads back to the map and on to the next level. Started from the map by developer keys.
#include <string>

#include "app/Singlton.h"

class GameGS;

class AutoPlayer : public Singlton<AutoPlayer> {
 public:
  static constexpr int kKeptLives = 99999;

  void onCreate() override {}
  void start(bool keepLives);
  void stop();
  bool isRunning() const { return running_; }
  bool keepsLives() const { return keepLives_; }

  // One step (the timer's; tests call it directly).
  void step();
  // What the step does in a level, and on the map.
  void playLevel(GameGS* scene);
  void startCurrentLevel();
  // Spends gears once: the cheapest affordable upgrade, else a tower on a free place, else a
  // dug-out place. False when nothing was affordable.
  bool spendGears(GameGS* scene);

  // The level's steps so far (the tower kinds are taken in turn from it).
  unsigned getSteps() const { return steps_; }

 private:
  bool running_ = false;
  bool keepLives_ = false;
  unsigned steps_ = 0;
};
