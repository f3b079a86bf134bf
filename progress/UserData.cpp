/*
 * Keeps the player's progress in one XML document and moves it between memory, the local file and
 * the cloud save. UserData's accessors build a key, convert the value to text and end in
 * write_string() or get_string(), which work on UD::Doc directly. Those writes reach the disk only
 * when UD::save() runs, so a caller has to save after its changes. A fetched cloud game takes the
 * opposite path: it is parsed apart, replaces the document and is then saved. Level, tower, bonus
 * and hero methods are rules laid over the same key and value store.
 */
#include "progress/UserData.h"

#include <algorithm>
#include <climits>
#include <sstream>

#include "app/Config.h"
#include "progress/EngineSeams.h"
#include "services/PlayServises.h"

pugi::xml_document UD::Doc;

namespace {

struct Store {
  bool open = false;
  SaveFile file;
  SaveFile::LoadResult lastLoad;
};

// The function-local static is built on the first call, so it is ready whatever the start-up order
// of the code that asks for it.
Store& store() {
  static Store s;
  return s;
}

int configInt(const char* key) { return strTo<int>(Config::get(key)); }

}  // namespace

// UD ---------------------------------------------------------------------------

void UD::open() { open(progress_engine::writablePath()); }

// A slash is added only where the folder lacks one, and an empty folder leaves the bare file name.
// The store counts as open whatever the load result was; lastLoad() tells how it went.
void UD::open(const std::string& folder) {
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  path += kFileName;
  store().file.setPath(path);
  store().lastLoad = store().file.load(Doc);
  store().open = true;
}

bool UD::isOpen() { return store().open; }

const SaveFile& UD::file() { return store().file; }

const SaveFile::LoadResult& UD::lastLoad() { return store().lastLoad; }

std::string UD::text(const char* indent) {
  std::ostringstream out;
  Doc.save(out, indent, pugi::format_default, pugi::encoding_auto);
  return std::move(out).str();
}

void UD::save() {
  if (!store().open) open();
  // A document that would not read back is neither written nor sent (SaveFile refuses it).
  if (!store().file.save(text("\t"))) return;
  // Reached only after the local write succeeded, so the cloud does not get a text that the file
  // refused. The cloud copy is indented with one space instead of a tab.
  const std::string data = text(" ");
  progress_engine::log("Data = %s", data.c_str());
  progress_engine::log("[PlayService] SavedGame save: begin");
  PlayServises::iCloud::saveGame(data);
  progress_engine::log("[PlayService] SavedGame save: end");
}

// The text is parsed into a separate document first, so a rejected one leaves Doc as it was.
bool UD::replaceWithFetched(const std::string& text) {
  progress_engine::log("[PlayService] SavedGame Fetched Successfully");
  pugi::xml_document fetched;
  std::string error;
  if (!parseSavedDocument(text, fetched, &error, true)) {
    progress_engine::log("[PlayService] SavedGame rejected: %s; the local saved game is kept", error.c_str());
    return false;
  }
  progress_engine::log("[PlayService] SavedGame load: begin");
  // There is no merge: the fetched copy wins even when it is older than the local progress. The
  // local document is kept beside the file, so what a stale cloud copy overwrote can be restored.
  if (store().open && Doc.child("root") && Doc.child("root").first_child()) {
    // Skipped when the local "root" has no children, so an empty game does not overwrite a copy
    // kept earlier. A failed write is logged and the replacement still goes on.
    SaveFile aside(store().file.path() + kBeforeFetchSuffix);
    if (!aside.save(UD::text("\t"))) progress_engine::log("[PlayService] the local saved game could not be kept aside");
  }
  // Copies the whole tree, because fetched ends with this function. Node handles taken from the
  // old Doc are invalid from here on.
  Doc.reset(fetched);
  save();
  progress_engine::log("[PlayService] SavedGame load: end");
  progress_engine::log("Your saved game has been fetched. Please restart app to apply data.");
  return true;
}

// UserData ---------------------------------------------------------------------

UserData::UserData() {
  // A folder opened before the first use of UserData is kept; otherwise the engine's writable
  // folder is opened.
  if (!UD::isOpen()) UD::open();
  progress_engine::log("UserData::UserData");
  // The callback captures nothing, so it does not depend on the lifetime of this object.
  PlayServises::addCallbackOnFetchedSaveGame([](const std::string& text) { UD::replaceWithFetched(text); });
}

void UserData::write_string(const std::string& key, const std::string& value) {
  // The key becomes an element name; anything else would write a file that never parses.
  if (!isXmlName(key)) {
    log_once("UserData: key \"%s\" is not a valid XML name; the value is not stored", key.c_str());
    return;
  }
  // Root, element and attribute are each created only when missing, so writing a key again
  // replaces its value instead of adding a second element.
  pugi::xml_node root = UD::Doc.child("root");
  if (!root) root = UD::Doc.append_child("root");
  pugi::xml_node node = root.child(key.c_str());
  if (!node) node = root.append_child(key.c_str());
  pugi::xml_attribute attr = node.attribute("value");
  if (!attr) attr = node.append_attribute("value");
  attr.set_value(value.c_str());
}

// Looking up a missing node or attribute in pugixml gives a null handle whose value is an empty
// text, so the chain needs no checks. A key stored with an empty value therefore also reads as the
// default.
std::string UserData::get_string(const std::string& key, const std::string& defaultValue) const {
  const char* v = UD::Doc.child("root").child(key.c_str()).attribute("value").value();
  return *v ? std::string(v) : defaultValue;
}

void UserData::save() { UD::save(); }

// Empties and saves the document only; balances held by ScoreCounter and the active hero slot stay
// as they are in memory.
void UserData::clear() {
  // An empty "root" reads exactly like an empty document, and keeps the file a good one.
  UD::Doc.reset();
  UD::Doc.append_child("root");
  UD::save();
}

// Levels -----------------------------------------------------------------------

void UserData::level_complite(int index) {
  write_string("level_" + toStr<int>(index) + "complite_", "complite_yes");
  // Only a level at or beyond the passed count raises it, and by one: with 3 passed, finishing
  // index 3 gives 4, while replaying index 1 leaves 3.
  if (level_getCountPassed() <= index) level_incrementPassed();
}

int UserData::level_getCountPassed() const { return get<int>("level_passed", 0); }

int UserData::level_incrementPassed() {
  // The count comes from the saved document (or a cloud copy); it stops at the largest int.
  const int passed = level_getCountPassed();
  const int count = passed == INT_MAX ? passed : passed + 1;
  write<int>("level_passed", count);
  return count;
}

void UserData::level_setCountPassed(int count) { write<int>("level_passed", count); }

int UserData::level_getScoresByIndex(int index) const { return get<int>("level_" + toStr<int>(index) + "scores_", 0); }

void UserData::level_setScoresByIndex(int index, int scores) {
  // Keeps the best result: with 2 stored, 3 is written and 1 is ignored.
  if (scores >= level_getScoresByIndex(index)) write<int>("level_" + toStr<int>(index) + "scores_", scores);
}

// Towers -----------------------------------------------------------------------

int UserData::tower_upgradeLevel(const std::string& name) const { return get<int>("tower_upgrade_level" + name, 0); }

void UserData::tower_upgradeLevel(const std::string& name, int level) {
  write<int>("tower_upgrade_level" + name, level);
  // Notified after the write, so a subscriber that reads the level back gets the new one.
  towerUpgraded.notify(name);
}

float UserData::tower_damage(const std::string& name) const { return get<float>("tower_upgrade_dmg" + name, 1.f); }
float UserData::tower_radius(const std::string& name) const { return get<float>("tower_upgrade_rng" + name, 1.f); }
float UserData::tower_rateshoot(const std::string& name) const { return get<float>("tower_upgrade_spd" + name, 1.f); }
void UserData::tower_damage(const std::string& name, float value) { write<float>("tower_upgrade_dmg" + name, value); }
void UserData::tower_radius(const std::string& name, float value) { write<float>("tower_upgrade_rng" + name, value); }
void UserData::tower_rateshoot(const std::string& name, float value) {
  write<float>("tower_upgrade_spd" + name, value);
}

// Bonus items ------------------------------------------------------------------

int UserData::bonusitem_count(int index) const { return get<int>("bonusitem" + toStr<int>(index), 0); }

int UserData::bonusitem_add(int index, int count) {
  // Counted wide: a stored count near the int limit must not wrap.
  const long long sum = static_cast<long long>(bonusitem_count(index)) + count;
  // The count cannot go below zero: with 2 held, adding -5 stores and returns 0.
  const int value = static_cast<int>(std::clamp<long long>(sum, 0, INT_MAX));
  write<int>("bonusitem" + toStr<int>(index), value);
  return value;
}

// Goes through bonusitem_add(), so the same limits hold for removal.
void UserData::bonusitem_sub(int index, int count) { bonusitem_add(index, -count); }

// Heroes -----------------------------------------------------------------------

std::vector<unsigned> UserData::hero_getSelected() const {
  std::vector<unsigned> list;
  std::vector<std::string> pieces;
  split(pieces, get_string("hero_current", ""), ',');
  for (auto& p : pieces) list.push_back(strTo<unsigned>(p));

  const int min = configInt("heroesCountSelectMin");
  const int max = configInt("heroesCountSelectMax");
  unsigned candidate = 0;
  // Fills a short list with 0, 1, 2 and so on, passing over 6: an empty list with a minimum of 7
  // becomes 0,1,2,3,4,5,7. The trim comes afterwards, so the maximum wins if the two limits
  // conflict.
  while (static_cast<int>(list.size()) < min) {
    if (candidate == 6) ++candidate;
    list.push_back(candidate++);
  }
  while (!list.empty() && static_cast<int>(list.size()) > max) list.pop_back();
  return list;
}

void UserData::hero_select(unsigned hero) {
  const int max = configInt("heroesCountSelectMax");
  std::vector<unsigned> list = hero_getSelected();
  auto it = std::find(list.begin(), list.end(), hero);
  // Taken out first, so choosing a hero already in the list moves it instead of listing it twice.
  if (it != list.end()) list.erase(it);
  if (activeSlot_ == -1) {
    // Without an active slot a full list drops its front entry: with a maximum of 3, choosing 4 on
    // 1,2,3 gives 2,3,4.
    if (!list.empty() && static_cast<int>(list.size()) >= max) list.erase(list.begin());
    list.push_back(hero);
  } else {
    // Slots count from 0, and a gap before the active one is filled with hero 0: putting 5 into
    // slot 2 of a list holding just 4 gives 4,0,5.
    if (list.size() < static_cast<size_t>(activeSlot_) + 1) list.resize(static_cast<size_t>(activeSlot_) + 1, 0);
    list[static_cast<size_t>(activeSlot_)] = hero;
  }
  hero_writeArray(std::move(list));
}

// If this leaves fewer heroes than the configured minimum, the next hero_getSelected() fills the
// list up again.
void UserData::hero_unselect(unsigned hero) {
  std::vector<unsigned> list = hero_getSelected();
  auto it = std::find(list.begin(), list.end(), hero);
  if (it != list.end()) list.erase(it);
  hero_writeArray(std::move(list));
}

// The first occurrence of a hero keeps its place, so 3,1,3 is stored as "3,1". Subscribers are
// notified even if the list did not change, and saving is left to the caller.
void UserData::hero_writeArray(std::vector<unsigned> list) {
  std::vector<unsigned> unique;
  for (unsigned h : list)
    if (std::find(unique.begin(), unique.end(), h) == unique.end()) unique.push_back(h);
  std::string text;
  for (size_t i = 0; i < unique.size(); ++i) text += (i ? "," : "") + toStr<unsigned>(unique[i]);
  write_string("hero_current", text);
  heroesChanged.notify();
}

void UserData::hero_setActiveSlot(int slot) { activeSlot_ = slot; }
