#pragma once
// The tutorial table and a tutorial layout from outside. A document that parses is written,
// with its file paths kept inside fuzz/data/tutorial/, both as the table
// "ini/tutorial/tutorials.xml" and as the layout "ini/tutorial/fuzzed.xml" (so a table can name
// itself as a tutorial's layout); other bytes are written as they are. Every event of both
// tables is then dispatched, delayed tutorials get time to open, touches land, and every layer
// runs all its event lists. Invariants: a shown tutorial is one of the list, and no use counter
// ever goes down.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "engine/EventDispatcher.h"
#include "framework/LayerExt.h"
#include "framework/SmartScene.h"
#include "fuzz/entries/Headless.h"
#include "fuzz/entries/SavedDataEntry.h"
#include "gamescene/TutorialManager.h"
#include "progress/UserData.h"

namespace fuzzentry {

namespace detail {
inline const char* tutorialFolder() {
  static char folder[256] = {0};
  if (!folder[0]) {
    std::snprintf(folder, sizeof folder, "%s/kelvaro-fuzz-tutorial-XXXXXX",
                  access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    if (!mkdtemp(folder)) fail("tutorial", "cannot create a temporary folder");
    std::error_code ec;
    std::filesystem::copy(fuzzDataFolder("tutorial"), folder, std::filesystem::copy_options::recursive, ec);
    std::filesystem::create_directories(std::string(folder) + "/ini/tutorial", ec);
    if (ec) fail("tutorial", "cannot copy the tutorial data");
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(tutorialFolder(), ignored);
    });
  }
  return folder;
}

inline void writeFile(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) fail("tutorial", "cannot write the input");
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}
}  // namespace detail

inline int tutorial(const uint8_t* data, size_t size) {
  const std::string folder = std::string(detail::tutorialFolder()) + "/";
  std::string bytes = text(data, size);
  pugi::xml_document doc;
  if (doc.load_buffer(data, size)) {
    confineToDataFolder(doc);
    std::ostringstream out;
    doc.save(out);
    bytes = out.str();
  }
  detail::writeFile(folder + "ini/tutorial/tutorials.xml", bytes);
  detail::writeFile(folder + "ini/tutorial/fuzzed.xml", bytes);

  Headless engine(folder);
  UD::open(detail::savedDataFolder());
  UD::Doc.reset();
  TutorialManager& tm = TutorialManager::shared();
  {
    // A scene like the game's: a main layer with a named node, windows pushed over it.
    IntrusivePtr<LayerExt> main = LayerExt::create();
    main->setName("main");
    auto anchor = engine::Node::create();
    anchor->setName("anchor");
    main->addChild(anchor);
    IntrusivePtr<SmartScene> scene = SmartScene::create(main);
    Headless::director()->runWithScene(scene.ptr());
    engine.frames(1);
    tm.load();

    std::set<std::string> events;
    for (const auto* table : {&tm.getOpeningTable(), &tm.getClosingTable()})
      for (const auto& row : *table)
        if (events.size() < 48) events.insert(row.first);
    std::map<std::string, int> counters;
    auto check = [&] {
      if (Tutorial* t = tm.getCurrent())
        FUZZ_CHECK(tm.getList().count(t->getName()) == 1, "tutorial", "a tutorial outside the list is shown");
      size_t n = 0;
      for (const auto& item : tm.getList()) {
        if (++n > 48) break;
        const int used = TutorialManager::usedCount(item.first);
        auto it = counters.find(item.first);
        FUZZ_CHECK(it == counters.end() || used >= it->second, "tutorial", "a use counter went down");
        counters[item.first] = used;
      }
    };
    for (int round = 0; round < 2; ++round) {
      for (const std::string& event : events) {
        tm.dispatch(event);
        check();
        if (Tutorial* t = tm.getCurrent()) runAllEvents(t);
        engine.frames(2);
        check();
      }
      Headless::director()->getEventDispatcher()->tap(Point(100, 100));
      engine.frames(40, 0.25f);  // ten seconds: delayed tutorials open
      check();
    }
    tm.load();  // nothing shown, nothing waiting: the next input starts clean
  }
  UD::Doc.reset();
  return 0;
}

}  // namespace fuzzentry
