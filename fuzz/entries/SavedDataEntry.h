#pragma once
// The saved-data document, from the two places it comes from outside the program: a saved
// game fetched from the cloud and the file on disk. Each accepted document has every key read
// through every typed accessor, gets the writes a session makes, is saved and must load again.
#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/Config.h"
#include "fuzz/entries/FuzzCommon.h"
#include "progress/ScoreByTime.h"
#include "progress/ScoreCounter.h"
#include "progress/UserData.h"

namespace fuzzentry {

namespace detail {

inline void emptyFolder(const std::string& folder) {
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
      unlink((folder + "/" + e->d_name).c_str());
    }
    closedir(d);
  }
}

// A private folder on a memory file system when there is one: every input is saved with fsync.
// Kept in a plain array so that the clean-up at exit does not outlive it.
inline const char* savedDataFolder() {
  static char folder[256] = {0};
  if (!folder[0]) {
    std::snprintf(folder, sizeof folder, "%s/kelvaro-fuzz-save-XXXXXX",
                  access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    if (!mkdtemp(folder)) fail("saveddata", "cannot create a temporary folder");
    std::atexit([] {
      emptyFolder(savedDataFolder());
      rmdir(savedDataFolder());
    });
  }
  return folder;
}

// What the game does with a loaded document: read keys through each typed accessor and the
// structured helpers, then make the writes a session makes.
inline void useDocument() {
  UserData& ud = UserData::shared();
  std::vector<std::string> keys;
  for (pugi::xml_node n : UD::Doc.child("root").children()) keys.emplace_back(n.name());
  for (const std::string& k : keys) {
    (void)ud.get<int>(k, 0);
    (void)ud.get<float>(k, 1.f);
    (void)ud.get<bool>(k, true);
    (void)ud.get<std::string>(k, "");
    (void)ud.get<unsigned>(k, 0u);
    if (k.rfind("tower_upgrade_level", 0) == 0) {
      const std::string tower = k.substr(std::strlen("tower_upgrade_level"));
      (void)ud.tower_damage(tower);
      const int level = ud.tower_upgradeLevel(tower);
      ud.tower_upgradeLevel(tower, level >= 0 && level < 5 ? level + 1 : 0);
    }
  }
  const int passed = ud.level_getCountPassed();
  (void)ud.level_getScoresByIndex(passed);
  ud.level_setScoresByIndex(passed, 3);
  ud.level_complite(passed);
  for (int item = 1; item <= 3; ++item) {
    ud.bonusitem_add(item, 1);
    ud.bonusitem_sub(item, 2);
  }
  (void)ud.hero_getSelected();
  ud.hero_select(2);
  ud.hero_unselect(0);

  // Balances as the counters restore them at start, then a reward and a purchase.
  ScoreCounter& score = ScoreCounter::shared();
  for (int kind = 0; kind <= currency::kTickets; ++kind) {
    score.setMoney(kind, ud.get<int>("scores_" + toStr<int>(kind), 0), false);
    score.addMoney(kind, 10, true);
    score.subMoney(kind, 3, true, "fuzz");
  }
  // The fuel timer catches up from the saved local-time stamp.
  ScoreByTime& fuel = ScoreByTime::shared();
  fuel.checkMaxValue();
  fuel.checktime();
}

// A saved document must read back, or every later save would be refused.
inline void saveAndReload(const std::string& folder) {
  UD::save();
  pugi::xml_document check;
  std::string error;
  FUZZ_CHECK(parseSavedDocument(UD::text(), check, &error, true), "saveddata", "a used document does not read back");
  UD::open(folder);
  FUZZ_CHECK(UD::lastLoad().source == SaveFile::Source::file, "saveddata", "the saved file does not load");
}

}  // namespace detail

inline int saveddata(const uint8_t* data, size_t size) {
  const std::string folder = detail::savedDataFolder();
  static bool once = [] {
    Config::setDefaultValue("heroesCountSelectMin", "1");
    Config::setDefaultValue("heroesCountSelectMax", "2");
    ScoreByTime::setClock([] { return static_cast<std::time_t>(1766470000); });
    UD::open(detail::savedDataFolder());
    (void)UserData::shared();
    return true;
  }();
  (void)once;
  const std::string input = text(data, size);

  // 1. A saved game fetched from the cloud replaces the document only when it is a good one.
  detail::emptyFolder(folder);
  UD::open(folder);
  if (UD::replaceWithFetched(input)) {
    detail::useDocument();
    detail::saveAndReload(folder);
  }

  // 2. The same bytes as the file on disk (recovery keeps a bad file aside and starts empty).
  detail::emptyFolder(folder);
  {
    std::ofstream out(folder + "/" + UD::kFileName, std::ios::binary);
    out.write(input.data(), static_cast<std::streamsize>(input.size()));
  }
  UD::open(folder);
  detail::useDocument();
  detail::saveAndReload(folder);
  detail::emptyFolder(folder);
  return 0;
}

}  // namespace fuzzentry
