/*
 * Builds the tower catalogue and answers queries on it by name and by level counted from 1. load()
 * reads the tower list, gathers raw statistics from each level's unit file while tracking the
 * largest of each kind, and then rescales them all against those maxima. The playable flag lives
 * both in the catalogue and in the saved data, and set_playable() updates the two together.
 * Upgrade levels are held in the saved data alone.
 */
#include "units/mlTowersInfo.h"

#include <algorithm>
#include <cmath>

#include "app/Config.h"
#include "app/ValueConvert.h"
#include "framework/xmlLoader.h"
#include "framework/Language.h"
#include "progress/Saturate.h"
#include "progress/UserData.h"

namespace {

void loadDocument(pugi::xml_document& doc, const std::string& name) { xmlLoader::loadDocument(doc, name); }

std::string translate(const std::string& key) { return Singlton<Language>::shared().string(key); }

template <class T>
std::vector<T> numberList(const std::string& text) {
  std::vector<std::string> pieces;
  split(pieces, text, ',');
  std::vector<T> out;
  for (auto& p : pieces) out.push_back(strTo<T>(p));
  return out;
}

// Integer part of a normalised statistic; 0 for a level the tower does not have.
int statAt(const std::vector<float>& list, unsigned level) {
  // Level 0 must be refused first, because level - 1 would wrap round on an unsigned value.
  if (level == 0 || level > list.size()) return 0;
  return saturatedInt(list[level - 1]);
}

}  // namespace

// The catalogue has to be loaded first, since the check walks its entries and their minlevel.
mlTowersInfo::mlTowersInfo() {
  load();
  checkAvailabledTowers();
}

void mlTowersInfo::load() {
  towers_.clear();
  defaultPlayable_.clear();
  labUpgrade_.clear();
  // The maxima are only ever raised while reading, so a reload must reset them or old peaks would
  // squeeze the new values.
  maxDmg_ = maxRng_ = maxSpd_ = 0.f;
  parameterMax_ = strTo<float>(Config::get("towerparameter_maxvalue"));

  pugi::xml_document doc;
  loadDocument(doc, "ini/towers.xml");
  pugi::xml_node root = doc.document_element();
  digcost_ = root.attribute("digcost").as_int(0);
  std::vector<std::string> defaults;
  split(defaults, root.attribute("default_playable").as_string(""), ',');
  labUpgrade_ = numberList<float>(root.child("laboratory_upgrade").attribute("value").as_string(""));

  int order = 0;
  for (auto e = root.first_child(); e; e = e.next_sibling()) {
    if (e.type() != pugi::node_element) continue;
    towerInfo info;
    const std::string name = e.attribute("name").as_string("");
    // The map sorts by name, so the position in the file is kept here for fetch() to restore.
    info.order = order++;
    info.cost = numberList<unsigned>(e.child("cost").attribute("value").as_string(""));
    info.costlab = numberList<unsigned>(e.child("costlab").attribute("value").as_string(""));
    info.sellRate = strTo<float>(e.child("sell").attribute("value").as_string(""));
    info.minlevel = e.child("minlevel").attribute("value").as_int(0);
    info.desc = translate(e.child("desc").attribute("value").as_string(""));
    pugi::xml_node lab = e.child("laboratories_params");
    info.lab_dmg = static_cast<float>(lab.attribute("dmg").as_int(0));
    info.lab_rng = static_cast<float>(lab.attribute("rng").as_int(0));
    info.lab_spd = static_cast<float>(lab.attribute("spd").as_int(0));
    if (!name.empty()) readStatistics(name, info);
    // An element without a name attribute lands under the empty key with no statistics, which is
    // why later loops test for an empty name.
    towers_[name] = std::move(info);
  }

  for (auto& d : defaults)
    if (!d.empty()) defaultPlayable_.insert(d);
  // Without a default list every named tower is playable by default. The size of this set is also
  // the limit that get_playable_count_max() reports.
  if (defaultPlayable_.empty())
    for (auto& [name, info] : towers_)
      if (!name.empty()) defaultPlayable_.insert(name);

  // A maximum of 0 (no tower with that statistic) puts every value at the bottom of the bar.
  auto normalise = [this](std::vector<float>& list, float max) {
    // Maps 0..max onto 1..parameterMax_: with a maximum of 200 and parameterMax_ 10, a raw 100
    // becomes 0.5 * 9 + 1 = 5.5.
    for (float& v : list) v = max > 0.f ? (v / max) * (parameterMax_ - 1.f) + 1.f : 1.f;
  };
  // A second pass is needed because the maxima are known only after every tower has been read.
  for (auto& [name, info] : towers_) {
    info.playable = get_playable(name, true);
    normalise(info.dmg, maxDmg_);
    normalise(info.rng, maxRng_);
    normalise(info.spd, maxSpd_);
  }
}

// Reads one unit file per level, name1, name2 and so on, up to the maxlevel found at level 1. The
// test sits at the end, so a tower with no maxlevel still gets one entry.
void mlTowersInfo::readStatistics(const std::string& name, towerInfo& info) {
  unsigned maxLevel = 0;
  for (unsigned level = 1;; ++level) {
    // Both documents live for the whole pass because the nodes taken from them are only handles;
    // effects and machine may point into the template.
    pugi::xml_document unitDoc, templateDoc;
    loadDocument(unitDoc, "ini/units/" + name + toStr<unsigned>(level) + ".xml");
    pugi::xml_node unit = unitDoc.document_element();
    if (level == 1) maxLevel = unit.attribute("maxlevel").as_uint(0);
    pugi::xml_node effects = unit.child("effects");
    pugi::xml_node machine = unit.child("machine_unit");
    if (const char* tmpl = unit.attribute("template").value(); *tmpl) {
      loadDocument(templateDoc, tmpl);
      pugi::xml_node t = templateDoc.document_element();
      // The unit's own node replaces the template's as a whole; single attributes are not merged.
      if (!effects) effects = t.child("effects");
      if (!machine) machine = t.child("machine_unit");
      if (maxLevel == 0) maxLevel = t.attribute("maxlevel").as_uint(0);
    }
    pugi::xml_node params = machine.child("params");
    const float delay = params.child("state_readyfire").attribute("delay").as_float(0.f);
    const float charge = params.child("state_charging").attribute("duration").as_float(0.f);
    const float volume = params.child("state_readyfire").attribute("charge_volume").as_float(0.f);

    const float radius = unit.attribute("radius").as_float(0.f);
    pugi::xml_node pos = effects.child("positive");
    auto f = [&](const char* a) { return pos.attribute(a).as_float(0.f); };
    // Damage over time counts in full: 20 direct plus fire rate 5 for time 4 gives 40.
    const float damage =
        f("damage") + f("fireRate") * f("fireTime") + f("iceRate") * f("iceTime") + f("electroRate") * f("electroTime");
    // Charges per second; a level without any firing cadence (or without a file) counts 0.
    const float cycle = charge + delay * volume;
    // With duration 1, delay 0.5 and charge_volume 4 the cycle is 3, so the speed is 1/3.
    const float speed = cycle > 0.f ? 1.f / cycle : 0.f;

    // The three lists grow together, so index level - 1 fits them all.
    info.dmg.push_back(damage);
    info.rng.push_back(radius);
    info.spd.push_back(speed);
    maxDmg_ = std::max(maxDmg_, damage);
    maxRng_ = std::max(maxRng_, radius);
    maxSpd_ = std::max(maxSpd_, speed);
    if (level >= maxLevel) break;
  }
}

// The pointer leads into the map and is invalid once load() clears it.
const mlTowersInfo::towerInfo* mlTowersInfo::find(const std::string& name) const {
  auto it = towers_.find(name);
  return it == towers_.end() ? nullptr : &it->second;
}

unsigned mlTowersInfo::getCost(const std::string& name, unsigned level) const {
  const towerInfo* t = find(name);
  if (!t) return 0;
  // A known tower without this level costs 999, while an unknown name costs 0, so 0 does not prove
  // that a tower is free.
  if (level == 0 || level > t->cost.size()) return 999;
  return t->cost[level - 1];
}

unsigned mlTowersInfo::getCostLab(const std::string& name, unsigned level) const {
  const towerInfo* t = find(name);
  if (!t) return 0;
  if (level == 0 || level > t->costlab.size()) return 999;
  return t->costlab[level - 1];
}

int mlTowersInfo::getLabMaxLevel(const std::string& name) const {
  constexpr std::size_t kTop = 5;
  const towerInfo* t = find(name);
  if (!t) return static_cast<int>(kTop);
  // The lower bound covers an entry whose lists are empty; sizes 3 and 7 give 3 and 5.
  return static_cast<int>(std::clamp<std::size_t>(t->dmg.size(), 1, kTop));
}

unsigned mlTowersInfo::getSellCost(const std::string& name, unsigned level) const {
  const towerInfo* t = find(name);
  if (!t || level == 0 || level > t->cost.size()) return 0;
  // Only this level's own price counts, not the sum paid for earlier levels: price 100 at rate 0.5
  // sells for 50.
  return saturatedUnsigned(static_cast<double>(t->cost[level - 1]) * t->sellRate);
}

int mlTowersInfo::get_dmg(const std::string& name, unsigned level) const {
  const towerInfo* t = find(name);
  return t ? statAt(t->dmg, level) : 0;
}

int mlTowersInfo::get_rng(const std::string& name, unsigned level) const {
  const towerInfo* t = find(name);
  return t ? statAt(t->rng, level) : 0;
}

int mlTowersInfo::get_spd(const std::string& name, unsigned level) const {
  const towerInfo* t = find(name);
  return t ? statAt(t->spd, level) : 0;
}

// Undoes the scaling done in load(): 5.5 with maximum 200 and parameterMax_ 10 gives 4.5 * 200 / 9
// = 100. A parameterMax_ of 1 is refused because it would divide by zero.
float mlTowersInfo::radiusInPixels(const std::string& name, unsigned level) const {
  const towerInfo* t = find(name);
  if (!t || level == 0 || level > t->rng.size() || parameterMax_ == 1.f) return 0.f;
  return (t->rng[level - 1] - 1.f) * maxRng_ / (parameterMax_ - 1.f);
}

std::string mlTowersInfo::get_desc(const std::string& name, unsigned level) const {
  (void)level;
  const towerInfo* t = find(name);
  return t ? t->desc : std::string();
}

// load() passes true to seed the flag from the saved data, with the default set as fallback.
// Passing false reads the flag in memory.
bool mlTowersInfo::get_playable(const std::string& name, bool fromSavedData) const {
  if (!fromSavedData) {
    const towerInfo* t = find(name);
    return t && t->playable;
  }
  return Singlton<UserData>::shared().get<bool>("tower_playable_" + name, defaultPlayable_.count(name) != 0);
}

bool mlTowersInfo::set_playable(const std::string& name, bool value) {
  // Only switching on is restricted: the tower needs an upgrade level other than 0 and a free
  // place. Switching off skips both tests.
  if (value) {
    if (Singlton<UserData>::shared().tower_upgradeLevel(name) == 0) return false;
    if (get_playable_count() == get_playable_count_max()) return false;
  }
  auto it = towers_.find(name);
  if (it == towers_.end()) return false;
  // Flag and saved value change together, so the next load() restores the same choice.
  it->second.playable = value;
  Singlton<UserData>::shared().write<bool>("tower_playable_" + name, value);
  return true;
}

int mlTowersInfo::get_playable_count() const {
  int n = 0;
  for (auto& [name, info] : towers_)
    if (info.playable) ++n;
  return n;
}

std::string mlTowersInfo::get_playable_tower_name(unsigned index) const {
  // The index drops only on playable towers, because && skips the decrement for the others. An
  // index past the last one yields an empty string.
  for (auto& [name, info] : towers_)
    if (info.playable && index-- == 0) return name;
  return {};
}

void mlTowersInfo::fetch_playable_tower_names(std::list<std::string>& names) const {
  for (auto& [name, info] : towers_)
    if (info.playable) names.push_back(name);
}

void mlTowersInfo::fetch(std::vector<std::string>& names) const {
  std::vector<std::string> mine;
  for (auto& [name, info] : towers_)
    if (!name.empty()) mine.push_back(name);
  // Turns name order back into file order. find() cannot return null here, as the names come from
  // the same map.
  std::stable_sort(mine.begin(), mine.end(),
                   [this](const std::string& a, const std::string& b) { return find(a)->order < find(b)->order; });
  names.insert(names.end(), mine.begin(), mine.end());
}

void mlTowersInfo::fetch(std::list<std::string>& names) const {
  std::vector<std::string> v;
  // Goes through a vector because std::stable_sort needs random access, which a list lacks.
  fetch(v);
  names.insert(names.end(), v.begin(), v.end());
}

// Raises a tower to upgrade level 1 once enough levels are passed: minlevel 3 is skipped at 2
// passed and granted at 3. Higher levels are left alone, so repeated calls do no harm. Until then
// set_playable() refuses a tower at level 0.
void mlTowersInfo::checkAvailabledTowers() {
  auto& ud = Singlton<UserData>::shared();
  const int passed = ud.level_getCountPassed();
  for (auto& [name, info] : towers_) {
    if (name.empty() || info.minlevel > passed) continue;
    const int level = ud.tower_upgradeLevel(name);
    if (level < 1) ud.tower_upgradeLevel(name, 1);
  }
}
