#pragma once
// The catalogue of tower kinds from "ini/towers.xml": build prices per level (gears),
// laboratory prices (gold), selling rate, the campaign level a tower needs, a translated
// description, and display statistics (damage, range, speed) derived from each level's unit
// file and normalised for the menus' bars. It also keeps which towers the player takes into
// battle ("playable") in the saved data.
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "app/Singlton.h"

class mlTowersInfo : public Singlton<mlTowersInfo> {
  friend class Singlton<mlTowersInfo>;

 public:
  struct towerInfo {
    bool playable = false;
    float sellRate = 0.f;
    int minlevel = 0;
    std::vector<unsigned> cost;
    std::vector<unsigned> costlab;
    std::vector<float> dmg, rng, spd;  // normalised, one per tower level
    std::string desc;
    int order = 0;
    float lab_dmg = 0.f, lab_rng = 0.f, lab_spd = 0.f;
  };

  // Reads "ini/towers.xml" and the towers' unit files (again, replacing what was read).
  void load();

  unsigned getCost(const std::string& name, unsigned level) const;
  unsigned getCostLab(const std::string& name, unsigned level) const;
  // The last laboratory level worth buying: one per level the tower has in battle (a
  // laboratory level opens that in-level upgrade), never above 5; 5 for an unknown tower.
  int getLabMaxLevel(const std::string& name) const;
  unsigned getSellCost(const std::string& name, unsigned level) const;
  int get_dmg(const std::string& name, unsigned level) const;
  int get_rng(const std::string& name, unsigned level) const;
  int get_spd(const std::string& name, unsigned level) const;
  float radiusInPixels(const std::string& name, unsigned level) const;
  std::string get_desc(const std::string& name, unsigned level) const;

  bool get_playable(const std::string& name, bool fromSavedData) const;
  bool set_playable(const std::string& name, bool value);
  int get_playable_count() const;
  int get_playable_count_max() const { return static_cast<int>(defaultPlayable_.size()); }
  std::string get_playable_tower_name(unsigned index) const;
  // Names of the towers whose playable flag is set, in name order.
  void fetch_playable_tower_names(std::list<std::string>& names) const;

  // Appends every non-empty tower name, in the order of the file.
  void fetch(std::vector<std::string>& names) const;
  void fetch(std::list<std::string>& names) const;

  void checkAvailabledTowers();

  int getDigCost() const { return digcost_; }
  const std::vector<float>& getLaboratoryUpgrade() const { return labUpgrade_; }
  bool hasTower(const std::string& name) const { return towers_.count(name) != 0; }

 protected:
  mlTowersInfo();

 private:
  const towerInfo* find(const std::string& name) const;
  void readStatistics(const std::string& name, towerInfo& info);

  std::map<std::string, towerInfo> towers_;
  std::set<std::string> defaultPlayable_;
  int digcost_ = 0;
  std::vector<float> labUpgrade_;
  float maxDmg_ = 0.f, maxRng_ = 0.f, maxSpd_ = 0.f;
  float parameterMax_ = 10.f;
};
