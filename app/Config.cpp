/*
 * Fills a parameter collection from the configuration document in two passes, the root's children
 * first and the current platform's section second, so that platform values replace general ones.
 * set() and setDefaultValue() write to the same collection and then call changed(), which keeps
 * the cached float in step with the text.
 */
#include "app/Config.h"

#include <pugixml.hpp>

#include "app/ValueConvert.h"
#include "framework/xmlLoader.h"

namespace engine {

namespace {
constexpr const char* kConfigFile = "ini/config.xml";
constexpr const char* kPlatform = "android";
}  // namespace

void Config::onCreate() { reload(); }

void Config::reload() {
  params_.clear();
  platform_ = "other";
  platform_ = kPlatform;
  read(kConfigFile);
  // read() stores values without calling changed(), so the cached float is refreshed here, after
  // loading; without the key it becomes 0.
  changed("isometricValue");
}

void Config::read(const std::string& path) {
  pugi::xml_document doc;
  xmlLoader::loadDocument(doc, path);
  pugi::xml_node root = doc.first_child();
  for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    params_.set(child.name(), child.text().get(), true);
  }
  pugi::xml_node platform = root.child("platforms").child(platform_.c_str());
  for (pugi::xml_node child = platform.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    params_.set(child.name(), child.text().get(), true);
  }
}

void Config::changed(const std::string& key) {
  if (key == "isometricValue") iso_ = strToFloat(params_.get("isometricValue"));
}

std::string Config::get(const std::string& key) { return shared().params_.get(key); }

void Config::setDefaultValue(const std::string& key, const std::string& value) {
  Config& c = shared();
  c.params_.set(key, value, false);
  c.changed(key);
}

void Config::set(const std::string& key, const std::string& value) {
  Config& c = shared();
  c.params_.set(key, value, true);
  c.changed(key);
}

}  // namespace engine
