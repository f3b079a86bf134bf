/*
 * Parses the language index and its dictionaries into shared packs, picks one as current and
 * answers text lookups from it. load() starts from an empty state and hands the chosen identifier
 * to set(), which does the falling back. Lookups read only the current pack, so switching language
 * needs no file access.
 */
#include "framework/Language.h"

#include <pugixml.hpp>

#include "app/ValueConvert.h"
#include "engine/Application.h"
#include "framework/xmlLoader.h"

std::string Language::idForDeviceLanguage(const std::string& code) {
  static const char* const kKnown[][2] = {{"en", "en"}, {"zh", "zh"}, {"de", "de"}, {"ru", "ru"},
                                          {"ko", "kr"}, {"kr", "kr"}, {"ja", "ja"}, {"ar", "ar"},
                                          {"pl", "pl"}};
  // The match is exact and case-sensitive: "ko" gives "kr", while a code with a region such as
  // "en-US" gives "".
  for (auto& k : kKnown)
    if (code == k[0]) return k[1];
  return {};
}

std::shared_ptr<Language::Pack> Language::loadPack(const std::string& file) {
  auto pack = std::make_shared<Pack>();
  pugi::xml_document doc;
  if (!xmlLoader::loadDocument(doc, file)) return pack;
  pugi::xml_node dict = doc.child("plist").child("dict");
  // Accepts a root element of another name as long as it holds a dict.
  if (!dict) dict = doc.first_child().child("dict");
  for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key")) {
    pugi::xml_node v = k.next_sibling();
    while (v && v.type() != pugi::node_element) v = v.next_sibling();
    if (!v) break;
    std::string name = v.name();
    // The true and false elements carry their value in their name, so their text cannot be used.
    std::string text = name == "true" ? "yes" : name == "false" ? "no" : v.text().get();
    pack->texts[k.text().get()] = text;
  }
  return pack;
}

void Language::load() {
  packs_.clear();
  current_.reset();
  currentId_.clear();
  pugi::xml_document doc;
  xmlLoader::loadDocument(doc, "lang/lang.xml");
  pugi::xml_node languages = doc.first_child().child("languages");
  for (pugi::xml_node lang = languages.first_child(); lang; lang = lang.next_sibling()) {
    if (lang.type() != pugi::node_element) continue;
    // Attribute order matters: en="lang/en.plist" must come first in its entry, because its name
    // becomes the key and its value the file.
    pugi::xml_attribute first = lang.first_attribute();
    if (!first) continue;
    auto pack = loadPack(first.value());
    pack->onlySystemFont = strToBool(lang.attribute("onlysystemfont").as_string());
    pack->systemFont = lang.attribute("systemfont").as_string();
    packs_[first.name()] = pack;
  }
  std::string id = languages.attribute("forced").as_string();
  // A forced language wins over the device language, which wins over the default attribute.
  if (id.empty()) {
    std::string device;
    if (auto* app = engine::Application::getInstance()) device = app->getCurrentLanguageCode();
    id = idForDeviceLanguage(device);
    if (id.empty()) id = languages.attribute("default").as_string();
  }
  set(id);
}

void Language::set(const std::string& id) {
  auto it = packs_.find(id);
  if (it != packs_.end()) {
    current_ = it->second;
    currentId_ = id;
    return;
  }
  if (id != "en") {
    set("en");
    return;
  }
  current_.reset();
  currentId_.clear();
}

// With a pack that lacks the whole key, "#a#: #b#" becomes the text of a, then ": ", then the text
// of b. An unknown key without references comes back unchanged, and an unpaired '#' stays as it
// is. Found texts are returned as stored, without expanding references inside them.
std::string Language::string(const std::string& key) const {
  std::string result;
  std::string rest = key;
  while (true) {
    size_t a = rest.find('#');
    if (a == std::string::npos) break;
    size_t b = rest.find('#', a + 1);
    if (b == std::string::npos) break;
    result += rest.substr(0, a) + string(rest.substr(a + 1, b - a - 1));
    rest = rest.substr(b + 1);
  }
  if (current_) {
    auto it = current_->texts.find(key);
    if (it != current_->texts.end()) return it->second;
    result += rest;
  }
  return result;
}
