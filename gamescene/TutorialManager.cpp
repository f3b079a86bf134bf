/*
 * Matches named game events against two tables read from the tutorial file and keeps at most one
 * layer as current_. dispatch() first looks for a row that closes the current tutorial and, with
 * none shown, for one that opens a tutorial. open() and close() raise a saved use counter, which
 * checkOpening() compares with the tutorial's limit. A tutorial with a pre-delay goes through the
 * scheduler and comes back into open() with immediately set.
 */
#include "gamescene/TutorialManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <pugixml.hpp>

#include "app/ValueConvert.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "framework/xmlLoader.h"
#include "progress/UserData.h"

namespace {

engine::Director* director() { return engine::Director::getInstance(); }

std::string counterKey(const std::string& name) { return "tutorial" + name; }

void readTable(std::multimap<std::string, std::string>& table, const pugi::xml_node& section) {
  for (pugi::xml_node row = section.first_child(); row; row = row.next_sibling()) {
    if (row.type() != pugi::node_element) continue;
    table.emplace(row.name(), row.attribute("value").as_string());  // equal keys keep file order
  }
}

}  // namespace

int TutorialManager::usedCount(const std::string& name) { return UserData::shared().get<int>(counterKey(name), 0); }

void TutorialManager::load() {
  // A fresh start: nothing shown, nothing waiting.
  current_.reset();
  director()->getScheduler()->unschedule(kDelayedOpenKey, this);
  list_.clear();
  opening_.clear();
  closing_.clear();
  pugi::xml_document doc;
  xmlLoader::loadDocument(doc, kFile);
  pugi::xml_node root = doc.document_element();
  for (pugi::xml_node item = root.child("list").first_child(); item; item = item.next_sibling()) {
    if (item.type() != pugi::node_element) continue;
    // A row without this attribute is kept. With it, macros are expanded first and the row is
    // dropped when the result reads as false.
    if (pugi::xml_attribute dispatch = item.attribute("dispatch"))
      if (!strTo<bool>(xmlLoader::macros::parse(dispatch.as_string()))) continue;
    TutorialInfo info;
    info.filename = item.attribute("filename").as_string();
    info.after = item.attribute("after").as_string();
    // Twice the count, kept inside int whatever the file says.
    const int64_t count = strTo<int>(item.attribute("count").as_string("1"));
    // A count of 1 gives 2, and 2,000,000,000 would double to 4,000,000,000 but is cut to
    // 2,147,483,647. Zero or less gives a limit that an unused tutorial has already reached, so it
    // does not open.
    info.limit = static_cast<int>(std::clamp<int64_t>(2 * count, INT32_MIN, INT32_MAX));
    info.forced = strTo<bool>(item.attribute("forced").as_string("no"));
    const float predelay = strTo<float>(item.attribute("predelay").as_string("0"));
    info.predelay = std::isfinite(predelay) ? predelay : 0.f;
    // A name listed twice keeps its last row, unlike the event tables, where equal keys are all
    // kept.
    list_[item.name()] = info;
  }
  pugi::xml_node events = root.child("events");
  readTable(opening_, events.child("run"));
  readTable(closing_, events.child("close"));
}

bool TutorialManager::checkOpening(const std::string& name) const {
  auto it = list_.find(name);
  if (it == list_.end()) return false;
  const TutorialInfo& info = it->second;
  const int used = usedCount(name);
  // A count of 1 is reached as soon as the earlier tutorial opens; it need not have been closed.
  if (!info.after.empty() && usedCount(info.after) < 1) return false;
  if (used >= info.limit) return false;
  // "forced" overrides just the player's switch. The "after" and limit checks above still apply.
  if (!UserData::shared().get<bool>("usetutorial", true)) return info.forced;
  return true;
}

bool TutorialManager::open(const std::string& name, bool immediately) {
  auto it = list_.find(name);
  if (it == list_.end()) return false;
  const int used = usedCount(name);
  if (!checkOpening(name)) return false;
  UserData& ud = UserData::shared();
  // The use is saved before any layer exists, so it counts even if the game ends during the
  // pre-delay.
  ud.write<int>(counterKey(name), used + 1);
  ud.save();
  const TutorialInfo& info = it->second;
  if (immediately || info.predelay <= 0.001f) {
    IntrusivePtr<Tutorial> tutorial = Tutorial::create(info.filename);
    // A tutorial that replaces a shown one (a delayed one arriving) takes its place on the
    // screen too: the old layer would otherwise stay up with nothing left to close it.
    if (current_) {
      // Emptying current_ first sends the old layer through the short branch of close(): it exits
      // and is detached, but adds no count and does not open its own next tutorial.
      IntrusivePtr<Tutorial> previous = current_;
      current_.reset();
      close(previous);
    }
    current_ = tutorial;
    if (current_) {
      current_->setName(name);
      current_->enter();
    }
  } else {
    delayedOpen(info.predelay, name);
  }
  return true;
}

void TutorialManager::delayedOpen(float delay, const std::string& name) {
  // The name is captured by copy because the caller's string may be gone when the timer fires. The
  // shared key is what load() uses to cancel a waiting tutorial.
  director()->getScheduler()->schedule([this, name](float dt) { delayedOpenTimer(dt, name); }, this, delay, false,
                                       kDelayedOpenKey);
}

void TutorialManager::delayedOpenTimer(float, const std::string& name) {
  director()->getScheduler()->unschedule(kDelayedOpenKey, this);
  open(name, true);
}

bool TutorialManager::close(Tutorial* tutorial) {
  if (!tutorial) return false;
  // Callers pass current_ itself, and both removeFromParent() and the reset below drop references,
  // so this one keeps the layer valid to the end.
  IntrusivePtr<Tutorial> keep(tutorial);
  if (tutorial != current_.ptr()) {
    tutorial->exit();
    tutorial->removeFromParent();
    return true;
  }
  const std::string name = tutorial->getName();
  UserData& ud = UserData::shared();
  ud.write<int>(counterKey(name), usedCount(name) + 1);
  ud.save();
  tutorial->exit();
  tutorial->removeFromParent();
  const std::string next = tutorial->next();
  // Must be empty before open(), which would otherwise treat the closed layer as one still to be
  // replaced.
  current_.reset();
  if (!next.empty()) open(next, false);
  return !next.empty();
}

bool TutorialManager::dispatch(const std::string& event, const ParamCollection*) {
  // Other code may have taken the layer away (a scene left, a window closed under it).
  if (current_ && current_->getScene() != director()->getRunningScene()) close(current_);
  if (current_) {
    auto rows = closing_.equal_range(event);
    for (auto row = rows.first; row != rows.second; ++row) {
      if (row->second != current_->getName()) continue;
      // close() is true when a next tutorial was named, which ends the event here. Otherwise the
      // event is sent again with nothing shown, so one event can close tutorial A and open B.
      if (close(current_)) return true;
      // Nothing is shown now: the same event may open a tutorial of its own.
      dispatch(event);
      return true;
    }
    return false;
  }
  // Rows are tried in file order; one refused by its limit or "after" is passed over, and the
  // first that opens takes the event.
  auto rows = opening_.equal_range(event);
  for (auto row = rows.first; row != rows.second; ++row)
    if (open(row->second, false)) return true;
  return false;
}
