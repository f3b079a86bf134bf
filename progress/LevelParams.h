#pragma once
// The catalogue of campaign levels: what starting a level costs and what winning it pays, in
// normal and hard mode, and how it is built (start gears, lives, waves, excluded towers), read
// from "ini/levels.xml" and every level file. It also charges level starts, pays level ends
// and credits the starting gold of "ini/realgold.xml" once.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "app/Singlton.h"

class LevelParams : public Singlton<LevelParams> {
  friend class Singlton<LevelParams>;

 public:
  struct Mode {
    int fuel = 1;
    int gold = 0;
    int waves = 0;
    int lives = 0;
    int startGear = 0;
    int tickets = 0;
    std::string exclude;
  };
  struct Level {
    std::vector<int> stars;  // gold for a normal victory with 1, 2, 3 stars
    int hardStars = 0;       // stars of hard mode
    int hardAward = 0;       // gold for a hard victory
    Mode normal;
    Mode hard;
  };

  int getMaxStars(int index, bool hard) const;
  int getAwardGold(int index, int stars, bool hard) const;
  int getFuel(int index, bool hard) const;
  int getGold(int index, bool hard) const;
  int getTickets(int index, bool hard) const;
  int getStartGear(int index, bool hard) const;
  int getWaveCount(int index, bool hard) const;
  int getLives(int index, bool hard) const;
  std::string getExclude(int index, bool hard) const;
  int getStartingGold() const { return startingGold_; }
  size_t getLevelCount() const { return levels_.size(); }

  // Economy hooks. The mode is the running board's game mode (1 normal, 2 hard, 3 survival);
  // the one-argument forms ask the source set by setGameModeSource (normal without one).
  void onLevelStarted(int index);
  void onLevelStarted(int index, int gameMode);
  void onLevelFinished(int index, int stars);
  void onLevelFinished(int index, int stars, int gameMode);
  void onLevelFinishedSurvival(int index, int waves);
  void setGameModeSource(std::function<int()> source) { gameMode_ = std::move(source); }

  // Reads the three kinds of files (exposed so tests and tools can feed documents).
  using LevelFileReader = std::function<void(int index, pugi::xml_document& doc)>;
  void loadLevels(const pugi::xml_node& levelsRoot, const LevelFileReader& readLevelFile);
  void loadRealGold(const pugi::xml_node& realGoldRoot);
  // Pays the starting gold once (saved key "award_was_obtained_for_real_default").
  void creditStartingGold();

  // Reads "ini/realgold.xml", "ini/levels.xml" and the level files, then credits the gold.
  void onCreate() override;

 protected:
  LevelParams() = default;

 private:
  const Level* find(int index) const;
  const Level* findOrComplain(int index, const char* what) const;
  int currentMode() const { return gameMode_ ? gameMode_() : 1; }

  int startingGold_ = 0;
  std::map<int, Level> levels_;
  std::function<int()> gameMode_;
};
