#pragma once
// User-visible texts by key from language packs. "lang/lang.xml" lists the languages:
//   <lang><languages default="en" forced="">
//     <language en="lang/en.plist" onlysystemfont="no" systemfont="..."/> ...
//   </languages></lang>
// The first attribute of each entry names the language and its pack file. A pack is a
// key/value dictionary in property-list form:
//   <plist version="1.0"><dict><key>window_title</key><string>Kelvaro</string>...</dict></plist>
// Any value element is taken as text ("true"/"false" elements as "yes"/"no").
#include <map>
#include <memory>
#include <string>

#include "app/Singlton.h"

class Language : public Singlton<Language> {
 public:
  struct Pack {
    std::map<std::string, std::string> texts;
    bool onlySystemFont = false;
    std::string systemFont;
  };

  Language() = default;
  void onCreate() override { load(); }

  // Reads "lang/lang.xml" and every pack it names, then chooses the language.
  void load();
  // The pack of that id becomes current; otherwise "en"; otherwise none.
  void set(const std::string& id);
  // The text of key in the current pack; references between '#' signs are translated
  // one by one when the whole key has no text of its own.
  std::string string(const std::string& key) const;
  bool useOnlySystemFont() const { return current_ && current_->onlySystemFont; }
  std::string getUsingSystemFontDefault() const { return current_ ? current_->systemFont : std::string(); }
  // Reads one pack file (a dictionary); an unreadable file gives an empty pack.
  static std::shared_ptr<Pack> loadPack(const std::string& file);

  const std::string& getCurrentLanguage() const { return currentId_; }
  const std::map<std::string, std::shared_ptr<Pack>>& packs() const { return packs_; }
  // Language identifier for a device language code ("en", "zh", ...), or "" when the
  // game has no translation chosen for that device language.
  static std::string idForDeviceLanguage(const std::string& code);

 private:
  std::map<std::string, std::shared_ptr<Pack>> packs_;
  std::shared_ptr<Pack> current_;
  std::string currentId_;
};
