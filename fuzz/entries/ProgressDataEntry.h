#pragma once
// The progress catalogues from one document whose sections stand for the data files:
// <levels> ("ini/levels.xml"), <levelfile> (every level file), <realgold>, <achievements>,
// <fuel> and <awards> (prize elements by factory type name). Each is read by the game's own
// reader, then the economy runs over it: levels started and finished, achievements counted,
// prizes paid.
#include "framework/Factory.h"
#include "fuzz/entries/Headless.h"
#include "fuzz/entries/SavedDataEntry.h"
#include "progress/Achievements.h"
#include "progress/Award.h"
#include "progress/LevelParams.h"
#include "progress/ScoreByTime.h"

namespace fuzzentry {

inline int progressdata(const uint8_t* data, size_t size) {
  pugi::xml_document doc;
  if (!doc.load_buffer(data, size)) return 0;
  Headless engine(fuzzDataFolder("layout"));
  static bool once = [] {
    Config::setDefaultValue("useFuel", "yes");
    UD::open(detail::savedDataFolder());
    ScoreByTime::setClock([] { return static_cast<std::time_t>(1766470000); });
    return true;
  }();
  (void)once;
  UD::Doc.reset();
  const pugi::xml_node root = doc.document_element();
  // Each section as a document of its own, the way the files are read.
  auto part = [&](const char* name) {
    auto d = std::make_unique<pugi::xml_document>();
    for (pugi::xml_node c = root.child(name).first_child(); c; c = c.next_sibling()) d->append_copy(c);
    return d;
  };

  LevelParams& levels = LevelParams::shared();
  auto realgold = part("realgold");
  levels.loadRealGold(realgold->document_element());
  auto levelsDoc = part("levels");
  const pugi::xml_node levelFile = root.child("levelfile");
  levels.loadLevels(levelsDoc->document_element(), [&](int, pugi::xml_document& file) {
    file.reset();
    for (pugi::xml_node c = levelFile.first_child(); c; c = c.next_sibling()) file.append_copy(c);
  });
  levels.creditStartingGold();
  const int count = static_cast<int>(std::min<size_t>(levels.getLevelCount(), 16));
  for (int i = 0; i < count; ++i) {
    for (bool hard : {false, true}) {
      (void)levels.getMaxStars(i, hard);
      (void)levels.getAwardGold(i, 3, hard);
      (void)levels.getFuel(i, hard);
      (void)levels.getGold(i, hard);
      (void)levels.getTickets(i, hard);
      (void)levels.getStartGear(i, hard);
      (void)levels.getWaveCount(i, hard);
      (void)levels.getLives(i, hard);
      (void)levels.getExclude(i, hard);
    }
    levels.onLevelStarted(i, 1);
    levels.onLevelFinished(i, 3, 1);
    levels.onLevelStarted(i, 2);
    levels.onLevelFinished(i, 1, 2);
    levels.onLevelFinishedSurvival(i, 12);
  }

  Achievements& achievements = Achievements::shared();
  auto achievementsDoc = part("achievements");
  achievements.load(achievementsDoc->document_element());
  std::set<std::string> names;
  achievements.fetch(names);
  for (const std::string& name : names) {
    const auto info = achievements.info(name);
    achievements.process(info.event, 1);
    achievements.process(info.event, info.goal);
  }

  ScoreByTime& fuel = ScoreByTime::shared();
  auto fuelDoc = part("fuel");
  fuel.load(fuelDoc->document_element());
  fuel.checkMaxValue();
  fuel.checktime();
  fuel.update(1.5f);

  size_t paid = 0;
  for (pugi::xml_node e = root.child("awards").first_child(); e && paid < 32; e = e.next_sibling()) {
    if (e.type() != pugi::node_element) continue;
    IntrusivePtr<Award> award = Factory::shared().build<Award>(e.name());
    if (!award) continue;
    award->load(e);
    award->get();
    ++paid;
  }
  // The session's writes must still make a document that saves.
  pugi::xml_document check;
  FUZZ_CHECK(UD::Doc.child("root").empty() || parseSavedDocument(UD::text(), check, nullptr, true), "progressdata",
             "the saved data after a session does not read back");
  UD::Doc.reset();
  return 0;
}

}  // namespace fuzzentry
