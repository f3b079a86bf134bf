/*
 * Ties level indexes to leaderboard identifiers read from XML, keeps the best score of each level
 * in the user data and reports bests and their total to the games service. load() has to come
 * first: without identifiers, lookups give an empty string, and scoring, recording and opening
 * then do nothing.
 */
#include "services/Leaderboard.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include <pugixml.hpp>

#include "app/ValueConvert.h"
#include "framework/xmlLoader.h"
#include "progress/UserData.h"
#include "services/PlayServises.h"

void Leaderboard::onCreate() { load(); }

void Leaderboard::load(const std::string& path) {
  global_.clear();
  levels_.clear();
  pugi::xml_document doc;
  xmlLoader::loadDocument(doc, path);
  pugi::xml_node ids = doc.first_child().child("ids");
  global_ = ids.child("global").attribute("id").as_string();
  for (pugi::xml_node level : ids.child("levels").children()) {
    std::string id = level.attribute("id").as_string();
    const char* indexText = level.attribute("index").as_string();
    char* end = nullptr;
    errno = 0;
    long index = std::strtol(indexText, &end, 10);
    // Accepts whole decimal numbers in int range: "12" passes, while "", "3a" and "99999999999"
    // are skipped. The explicit bounds matter where long is wider than int.
    if (id.empty() || !*indexText || *end || errno == ERANGE || index < INT_MIN || index > INT_MAX) {
      log_once("%s: a level without a whole \"index\" or without \"id\" is ignored", path.c_str());
      continue;
    }
    // When an index occurs twice, the later entry wins.
    levels_[static_cast<int>(index)] = id;
  }
}

std::string Leaderboard::getLevelID(int index) const {
  auto it = levels_.find(index);
  return it == levels_.end() ? std::string() : it->second;
}

int Leaderboard::getScoreLevel(int index) const {
  std::string id = getLevelID(index);
  if (id.empty()) return 0;
  // The key uses the identifier, not the index, so a best follows its identifier if the levels are
  // renumbered.
  return UserData::shared().get<int>(kRecordKey + id, 0);
}

int Leaderboard::getScoreGlobal() const {
  // Stored bests may come from a cloud save: add wide and hold at the limits.
  long long sum = 0;
  for (auto& [index, id] : levels_) sum += getScoreLevel(index);
  return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

void Leaderboard::fix(int index, int score) {
  std::string id = getLevelID(index);
  if (id.empty()) return;
  const int stored = getScoreLevel(index);
  const int best = std::max(stored, score);
  // With 500 stored, a score of 300 writes nothing, yet 500 is sent again below.
  if (score > stored) {
    UserData::shared().write<int>(kRecordKey + id, score);
    UserData::shared().save();
  }
  record(id, best);
  // Comes after the write, so the total already includes a new best.
  record(global_, getScoreGlobal());
}

void Leaderboard::openLevel(int index) { open(getLevelID(index)); }
void Leaderboard::openGLobal() { open(global_); }

void Leaderboard::record(const std::string& id, int score) {
  if (id.empty()) return;
  PlayServises::leaderboardRecord(id, score);
}

void Leaderboard::open(const std::string& id) {
  if (id.empty()) return;
  PlayServises::leaderboardOpen(id);
}
