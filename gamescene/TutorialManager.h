#pragma once
// Opens and closes the tutorials. Code all over the game reports moments as named tutorial
// events ("level0_enter", "map_haventfuel", ...); the table in "ini/tutorial/tutorials.xml"
// decides which tutorial an event opens and which event closes the one shown. At most one
// tutorial is shown at a time. How often each tutorial was used is kept in the saved data
// ("tutorial" + name), so a finished tutorial never shows again.
#include <map>
#include <string>

#include "app/Singlton.h"
#include "framework/IntrusivePtr.h"
#include "framework/ParamCollection.h"
#include "gamescene/Tutorial.h"

class TutorialManager : public Singlton<TutorialManager> {
  friend class Singlton<TutorialManager>;

 public:
  static constexpr const char* kFile = "ini/tutorial/tutorials.xml";
  static constexpr const char* kDelayedOpenKey = "TutorialManagerDelayedOpen";

  struct TutorialInfo {
    std::string filename;
    std::string after;  // a tutorial that must have been opened before this one
    int limit = 2;      // twice "count": opening and closing each use one count
    bool forced = false;  // shown even with tutorials switched off
    float predelay = 0;
  };

  void onCreate() override { load(); }
  // Reads the tutorial file, replacing what was read before and forgetting the tutorial
  // shown (the game reads it once).
  void load();

  // Reports a tutorial event; true when a tutorial took it (opened one, or closed the one shown).
  // params is accepted for the senders' sake and has no effect.
  bool dispatch(const std::string& event, const ParamCollection* params = nullptr);
  bool open(const std::string& name, bool immediately);
  bool checkOpening(const std::string& name) const;
  // Closes the layer; for the current tutorial also counts, and opens its next tutorial.
  // Returns whether a next tutorial was named.
  bool close(Tutorial* tutorial);
  void delayedOpen(float delay, const std::string& name);
  void delayedOpenTimer(float dt, const std::string& name);

  Tutorial* getCurrent() const { return current_.ptr(); }
  const std::map<std::string, TutorialInfo>& getList() const { return list_; }
  const std::multimap<std::string, std::string>& getOpeningTable() const { return opening_; }
  const std::multimap<std::string, std::string>& getClosingTable() const { return closing_; }

  // The saved use counter of a tutorial.
  static int usedCount(const std::string& name);

 protected:
  TutorialManager() = default;

 private:
  IntrusivePtr<Tutorial> current_;
  std::map<std::string, TutorialInfo> list_;
  std::multimap<std::string, std::string> opening_;
  std::multimap<std::string, std::string> closing_;
};
