#pragma once
// Local achievement counters: each listens for one named game event and counts it up to a
// goal. The list comes from "ini/achievements.xml"; progress is kept in the saved data under
// the achievement's name.
#include <map>
#include <set>
#include <string>

#include <pugixml.hpp>

#include "app/Singlton.h"

class Achievements : public Singlton<Achievements> {
  friend class Singlton<Achievements>;

 public:
  struct Info {
    std::string event;
    int goal = 0;
    int progress = 0;
  };

  void load();
  // The same from a document's element (its children, in order).
  void load(const pugi::xml_node& root);
  void process(const std::string& event, int count);
  void fetch(std::set<std::string>& names) const;
  Info info(const std::string& name) const;
  void update(float dt) { (void)dt; }

  void onCreate() override { load(); }

 protected:
  Achievements() = default;

 private:
  std::map<std::string, Info> list_;
};
