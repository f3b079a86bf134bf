#pragma once
// The saved-data store: one XML document for all player progress, written to
// "xmlfile_pugi.xml" in the writable folder. A key is the name of a child of "root"; its value
// is the text of that element's "value" attribute. Writes change memory only; save() persists
// (atomically, with one backup generation, see SaveFile) and pushes the text to the cloud save.
#include <functional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "app/ObServer.h"
#include "app/Singlton.h"
#include "app/ValueConvert.h"
#include "progress/SaveFile.h"

// Static holder of the document and its file.
struct UD {
  static pugi::xml_document Doc;

  static constexpr const char* kFileName = "xmlfile_pugi.xml";
  // The local document as it was before the last fetched saved game replaced it.
  static constexpr const char* kBeforeFetchSuffix = ".before-fetch";

  // Forms the path in the engine's writable folder and loads the file (recovering from a bad
  // one, see SaveFile::load).
  static void open();
  // The same in a given folder (tests, kelvaro-tool, the --save-dir option).
  static void open(const std::string& folder);
  static bool isOpen();
  static void save();

  static const SaveFile& file();
  static const SaveFile::LoadResult& lastLoad();

  // A saved game fetched from the cloud. The local document is replaced only when the text
  // parses and holds an element "root"; otherwise it is rejected, logged and false returned.
  // The replaced local document is written beside the file (kFileName + kBeforeFetchSuffix).
  static bool replaceWithFetched(const std::string& text);

  // Document text as written to the file (tab indentation).
  static std::string text(const char* indent = "\t");
};

class UserData : public Singlton<UserData> {
  friend class Singlton<UserData>;

 public:
  ObServer<UserData, std::function<void()>> heroesChanged;
  ObServer<UserData, std::function<void(const std::string&)>> towerUpgraded;

  // Generic access.
  void write_string(const std::string& key, const std::string& value);
  std::string get_string(const std::string& key, const std::string& defaultValue = "") const;
  template <class T>
  T get(const std::string& key, const T& defaultValue = T()) const {
    return strTo<T>(get_string(key, toStr<T>(defaultValue)));
  }
  template <class T>
  void write(const std::string& key, const T& value) {
    write_string(key, toStr<T>(value));
  }
  void save();
  void clear();

  // Levels (0-based campaign index).
  void level_complite(int index);
  int level_getCountPassed() const;
  int level_incrementPassed();
  void level_setCountPassed(int count);
  int level_getScoresByIndex(int index) const;
  void level_setScoresByIndex(int index, int scores);

  // Towers (unit names).
  int tower_upgradeLevel(const std::string& name) const;
  void tower_upgradeLevel(const std::string& name, int level);
  float tower_damage(const std::string& name) const;
  float tower_radius(const std::string& name) const;
  float tower_rateshoot(const std::string& name) const;
  void tower_damage(const std::string& name, float value);
  void tower_radius(const std::string& name, float value);
  void tower_rateshoot(const std::string& name, float value);

  // Bonus items (1-based index of the item list).
  int bonusitem_count(int index) const;
  int bonusitem_add(int index, int count);
  void bonusitem_sub(int index, int count);

  // Hero selection, in squad slot order.
  std::vector<unsigned> hero_getSelected() const;
  void hero_select(unsigned hero);
  void hero_unselect(unsigned hero);
  void hero_writeArray(std::vector<unsigned> list);
  void hero_setActiveSlot(int slot);
  int hero_getActiveSlot() const { return activeSlot_; }

 protected:
  UserData();
  void onCreate() override {}

 private:
  int activeSlot_ = -1;
};
