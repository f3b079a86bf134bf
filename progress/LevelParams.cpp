/*
 * Builds a map of level descriptions from the catalogue and one file per level, then answers
 * queries from it and moves money by those answers. Indices start at 0 in the map, while the
 * catalogue's element names start at 1. Level starts charge through ScoreCounter and level ends
 * pay through it, with the best star result per level kept in UserData. The queries read what
 * loadLevels stored, so loading must come first.
 */
#include "progress/LevelParams.h"

#include <algorithm>

#include "app/Config.h"
#include "framework/xmlLoader.h"
#include "progress/EngineSeams.h"
#include "progress/Saturate.h"
#include "progress/ScoreCounter.h"
#include "progress/UserData.h"

namespace {

const char* const kLevelFilePrefix = "ini/maps/map";

int countChildren(const pugi::xml_node& node) {
  int n = 0;
  for (auto c = node.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) ++n;
  return n;
}

// Steps over comments and other nodes that are not elements. With no element it returns a null
// node, on which pugixml lookups give null nodes and default values, so callers can chain without
// checks.
pugi::xml_node firstElement(const pugi::xml_node& node) {
  for (auto c = node.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) return c;
  return {};
}

}  // namespace

void LevelParams::onCreate() {
  pugi::xml_document realgold, levels;
  xmlLoader::loadDocument(realgold, "ini/realgold.xml");
  loadRealGold(realgold.document_element());
  xmlLoader::loadDocument(levels, "ini/levels.xml");
  // The reader is passed in, so loadLevels itself opens no files. Index 0, described by "level_1",
  // takes its file name from the number 0.
  loadLevels(levels.document_element(), [](int index, pugi::xml_document& doc) {
    xmlLoader::loadDocument(doc, kLevelFilePrefix + toStr<int>(index) + ".xml");
  });
  // Must follow loadRealGold, which sets the amount paid here.
  creditStartingGold();
}

void LevelParams::loadRealGold(const pugi::xml_node& root) {
  startingGold_ = firstElement(root).child("default").attribute("value").as_int(0);
}

void LevelParams::loadLevels(const pugi::xml_node& root, const LevelFileReader& readLevelFile) {
  levels_.clear();
  const bool useFuel = strTo<bool>(Config::get("useFuel"));
  pugi::xml_node list = firstElement(root);
  // The first missing number ends the list: with level_1, level_2 and level_4 present, two levels
  // are loaded and level_4 is never reached.
  for (int index = 0;; ++index) {
    pugi::xml_node e = list.child(("level_" + toStr<int>(index + 1)).c_str());
    if (!e) break;
    Level level;
    level.stars = {e.attribute("star1").as_int(1), e.attribute("star2").as_int(1), e.attribute("star3").as_int(1)};
    // With fuel switched off the cost is stored as 0, and that is what makes onLevelStarted charge
    // gold instead.
    level.normal.fuel = useFuel ? e.attribute("fuel").as_int(1) : 0;
    level.normal.gold = e.attribute("gold").as_int(0);
    level.normal.tickets = e.attribute("tickets").as_int(0);
    level.hardStars = e.attribute("starshard").as_int(0);
    level.hardAward = e.attribute("starhard").as_int(0);
    level.hard.fuel = useFuel ? e.attribute("fuelhard").as_int(1) : 0;
    // Both modes share one gold price; fuel and tickets have their own attributes for hard mode.
    level.hard.gold = level.normal.gold;
    level.hard.tickets = e.attribute("ticketshard").as_int(0);

    pugi::xml_document file;
    readLevelFile(index, file);
    pugi::xml_node lroot = file.document_element();
    pugi::xml_node normal = lroot.child("normal");
    // A file without a "normal" element may carry these attributes on its root. Hard mode has no
    // such fallback: without a "hard" element its lives and start gears read as 0.
    if (!normal) normal = lroot;
    pugi::xml_node hard = lroot.child("hard");
    level.normal.waves = countChildren(lroot.child("waves"));
    level.normal.lives = normal.attribute("healths").as_int(0);
    level.normal.startGear = normal.attribute("startscore").as_int(0);
    level.normal.exclude = normal.attribute("exclude").as_string("");
    level.hard.waves = countChildren(lroot.child("waves_hard"));
    level.hard.lives = hard.attribute("healths").as_int(0);
    level.hard.startGear = hard.attribute("startscore").as_int(0);
    level.hard.exclude = hard.attribute("excludetext").as_string("");
    levels_[index] = std::move(level);
  }
}

void LevelParams::creditStartingGold() {
  auto& ud = Singlton<UserData>::shared();
  // The saved flag makes this a one-time payment, although onCreate calls it on every run.
  if (ud.get<int>("award_was_obtained_for_real_default", 0) != 0) return;
  Singlton<ScoreCounter>::shared().addMoney(currency::kGold, startingGold_, true);
  ud.write<int>("award_was_obtained_for_real_default", 1);
}

// The pointer refers into levels_ and is valid until loadLevels clears the map, so callers use it
// at once and do not store it.
const LevelParams::Level* LevelParams::find(int index) const {
  auto it = levels_.find(index);
  return it == levels_.end() ? nullptr : &it->second;
}

// Returns null after showing the message, so callers still have to handle an unknown level
// themselves.
const LevelParams::Level* LevelParams::findOrComplain(int index, const char* what) const {
  const Level* l = find(index);
  if (!l)
    progress_engine::messageBox("Sorry, I have not " + std::string(what) + " for level [" + toStr<int>(index) + "]",
                                "Error");
  return l;
}

int LevelParams::getMaxStars(int index, bool hard) const {
  const Level* l = findOrComplain(index, "award");
  if (!l) return 0;
  return hard ? l->hardStars : static_cast<int>(l->stars.size());
}

int LevelParams::getAwardGold(int index, int stars, bool hard) const {
  const Level* l = findOrComplain(index, "award");
  // Zero stars means no victory and no gold. This check also keeps the index below from going
  // negative.
  if (!l || stars < 1) return 0;
  if (hard) return l->hardAward;
  // Star counts above the table use its last entry: 5 stars with three entries gives min(5, 3) - 1
  // = 2, the third amount.
  return l->stars[static_cast<size_t>(std::min<int>(stars, static_cast<int>(l->stars.size())) - 1)];
}

int LevelParams::getFuel(int index, bool hard) const {
  const Level* l = findOrComplain(index, "fuel");
  return l ? (hard ? l->hard : l->normal).fuel : 0;
}

int LevelParams::getGold(int index, bool hard) const {
  const Level* l = findOrComplain(index, "gold");
  return l ? (hard ? l->hard : l->normal).gold : 0;
}

// The queries below expect a level of the catalogue; an unknown one reads as zeros.
int LevelParams::getTickets(int index, bool hard) const {
  const Level* l = find(index);
  return l ? (hard ? l->hard : l->normal).tickets : 0;
}

int LevelParams::getStartGear(int index, bool hard) const {
  const Level* l = find(index);
  return l ? (hard ? l->hard : l->normal).startGear : 0;
}

int LevelParams::getWaveCount(int index, bool hard) const {
  const Level* l = find(index);
  return l ? (hard ? l->hard : l->normal).waves : 0;
}

int LevelParams::getLives(int index, bool hard) const {
  const Level* l = find(index);
  return l ? (hard ? l->hard : l->normal).lives : 0;
}

std::string LevelParams::getExclude(int index, bool hard) const {
  const Level* l = find(index);
  return l ? (hard ? l->hard : l->normal).exclude : std::string();
}

void LevelParams::onLevelStarted(int index) { onLevelStarted(index, currentMode()); }

void LevelParams::onLevelStarted(int index, int gameMode) {
  const bool hard = gameMode == 2;  // survival uses the normal column
  auto& score = Singlton<ScoreCounter>::shared();
  const int fuel = getFuel(index, hard);
  // A level is paid for in one currency: fuel when its fuel cost is at least 1, otherwise gold.
  if (fuel >= 1)
    score.subMoney(currency::kFuel, fuel, true, "");
  else
    score.subMoney(currency::kGold, getGold(index, hard), true, "");
  Singlton<UserData>::shared().save();
}

void LevelParams::onLevelFinished(int index, int stars) { onLevelFinished(index, stars, currentMode()); }

void LevelParams::onLevelFinished(int index, int stars, int gameMode) {
  const bool hard = gameMode == 2;
  auto& score = Singlton<ScoreCounter>::shared();
  auto& ud = Singlton<UserData>::shared();
  score.addMoney(currency::kGold, getAwardGold(index, stars, hard), true);
  score.addMoney(currency::kTickets, getTickets(index, hard), true);
  if (stars > 0) {
    // A hard victory counts every star of both modes.
    const long long earned =
        hard ? static_cast<long long>(getMaxStars(index, false)) + getMaxStars(index, true) : stars;
    const std::string key = "levelstars_" + toStr<int>(index);
    const int previous = ud.get<int>(key, 0);
    // Only an improvement on the saved best is paid. With 2 saved, a 3-star normal win gives 1; a
    // later 1-star win gives max(0, 1 - 3) = 0. If hard mode has 2 stars, winning it then counts 3
    // + 2 = 5 and pays 2 more.
    const int gain = saturated(std::max(0LL, earned - previous));
    score.addMoney(currency::kStars, gain, true);
    // Storing previous plus gain, not the latest result, keeps the best from dropping after a
    // weaker win.
    ud.write<int>(key, saturated(static_cast<long long>(previous) + gain));
  }
  ud.save();
}

// Pays the one-star normal gold once per wave: 20 gold and 7 waves give 140. The product is formed
// in long long and clamped, so a large wave count cannot wrap.
void LevelParams::onLevelFinishedSurvival(int index, int waves) {
  Singlton<ScoreCounter>::shared().addMoney(
      currency::kGold, saturated(static_cast<long long>(getAwardGold(index, 1, false)) * waves), true);
}
