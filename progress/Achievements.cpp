/*
 * Fills a map keyed by name from the XML catalogue, takes the saved counts from UserData, and
 * writes a count back when a matching event raises it. A load has to come before process, since an
 * empty map matches no event.
 */
#include "progress/Achievements.h"

#include "framework/xmlLoader.h"
#include "progress/Saturate.h"
#include "progress/UserData.h"

void Achievements::load() {
  pugi::xml_document doc;
  xmlLoader::loadDocument(doc, "ini/achievements.xml");
  load(doc.document_element());
}

void Achievements::load(const pugi::xml_node& root) {
  list_.clear();
  auto& ud = Singlton<UserData>::shared();
  for (auto e = root.first_child(); e; e = e.next_sibling()) {
    if (e.type() != pugi::node_element) continue;
    const std::string name = e.attribute("name").as_string("");
    Info& info = list_[name];
    info.event = e.attribute("event").as_string("");
    info.goal = e.attribute("value").as_int(0);
    info.progress = ud.get<int>(name, 0);
  }
}

void Achievements::process(const std::string& event, int count) {
  auto& ud = Singlton<UserData>::shared();
  for (auto& [name, info] : list_) {
    if (info.event != event || info.progress >= info.goal) continue;
    // The sum is taken in long long so it cannot wrap before clamping. It may pass the goal: 9 of
    // 10 plus 5 stores 14, and later events then skip this entry.
    info.progress = saturated(static_cast<long long>(info.progress) + count);
    ud.write<int>(name, info.progress);
  }
}

void Achievements::fetch(std::set<std::string>& names) const {
  for (auto& [name, info] : list_) names.insert(name);
}

Achievements::Info Achievements::info(const std::string& name) const {
  auto it = list_.find(name);
  return it == list_.end() ? Info{} : it->second;
}
