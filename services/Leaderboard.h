#pragma once
// The game's leaderboards: one per level (by level index) and a global one holding the sum
// of the level bests. Identifiers come from "ini/leaderboards.xml"; the best score of each
// level is kept in the saved data and sent to the games service.
#include <map>
#include <string>

#include "app/Singlton.h"

class Leaderboard : public Singlton<Leaderboard> {
  friend class Singlton<Leaderboard>;

 public:
  static constexpr const char* kFile = "ini/leaderboards.xml";
  static constexpr const char* kRecordKey = "PlayServises_Leaderboard_record";

  void onCreate() override;
  // Reads the identifiers (again), replacing the ones held.
  void load(const std::string& path = kFile);

  std::string getLevelID(int index) const;
  const std::string& getGlobalID() const { return global_; }
  int getScoreLevel(int index) const;
  // Sum of the level bests of every level with an identifier (held at the int limits).
  int getScoreGlobal() const;

  // A finished level's score: kept when it beats the stored best, then the level's best and
  // the new total are recorded. A level without an identifier changes nothing.
  void fix(int index, int score);
  void openLevel(int index);
  void openGLobal();

  // The games service's leaderboards.
  static void record(const std::string& id, int score);
  static void open(const std::string& id);

 private:
  Leaderboard() = default;
  std::string global_;
  std::map<int, std::string> levels_;
};
