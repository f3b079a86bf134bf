/*
 * Turns property-list XML into a tree of PlistValue and answers typed lookups on its dictionaries.
 * parsePlistFile loads the text and hands it to parsePlist, which lets readValue recurse from the
 * first element under the root. Scalars stay as the text found in the XML; str, number and flag go
 * through find and convert on each call.
 */
#include "engine/Plist.h"

#include <pugixml.hpp>

#include <cstdlib>
#include <cstring>

#include "engine/FileUtils.h"

namespace engine {

PlistValue::PlistValue() = default;

namespace {
PlistValue readValue(const pugi::xml_node& n, int depth) {
  PlistValue v;
  // The root is depth 0; an element below level 64 comes back as NONE, which bounds the recursion.
  if (depth > 64) return v;
  const char* name = n.name();
  if (!std::strcmp(name, "dict")) {
    v.type = PlistValue::Type::DICT;
    std::string key;
    bool haveKey = false;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      if (!std::strcmp(c.name(), "key")) {
        key = c.child_value();
        haveKey = true;
      } else if (haveKey) {
        // A value pairs with the nearest key before it. An element with no key is dropped, and of
        // two keys in a row the later one counts.
        v.dict.emplace_back(key, readValue(c, depth + 1));
        haveKey = false;
      }
    }
  } else if (!std::strcmp(name, "array")) {
    v.type = PlistValue::Type::ARRAY;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
      if (c.type() == pugi::node_element) v.array.push_back(readValue(c, depth + 1));
  } else if (!std::strcmp(name, "string")) {
    v.type = PlistValue::Type::STRING;
    v.text = n.child_value();
  } else if (!std::strcmp(name, "integer")) {
    v.type = PlistValue::Type::INTEGER;
    v.text = n.child_value();
  } else if (!std::strcmp(name, "real")) {
    v.type = PlistValue::Type::REAL;
    v.text = n.child_value();
  } else if (!std::strcmp(name, "true") || !std::strcmp(name, "false")) {
    v.type = PlistValue::Type::BOOL;
    v.text = name;
  } else if (!std::strcmp(name, "date")) {
    v.type = PlistValue::Type::DATE;
    v.text = n.child_value();
  } else if (!std::strcmp(name, "data")) {
    v.type = PlistValue::Type::DATA;
    v.text = n.child_value();
  }
  return v;
}
}  // namespace

const PlistValue* PlistValue::find(const std::string& key) const {
  // A linear scan, so the first of several equal keys wins. The pointer leads into dict and lasts
  // only as long as dict is unchanged.
  for (auto& [k, v] : dict)
    if (k == key) return &v;
  return nullptr;
}

std::string PlistValue::str(const std::string& key, const std::string& def) const {
  const PlistValue* v = find(key);
  // An empty string element gives "", not def; def is for a missing key or a non-string value with
  // no text, such as a dictionary.
  return v && !v->text.empty() ? v->text : (v && v->type == Type::STRING ? "" : def);
}

float PlistValue::number(const std::string& key, float def) const {
  const PlistValue* v = find(key);
  if (!v || v->text.empty()) return def;
  // strtof takes the leading number, so "12px" gives 12; text without one gives 0, not def.
  return std::strtof(v->text.c_str(), nullptr);
}

bool PlistValue::flag(const std::string& key, bool def) const {
  const PlistValue* v = find(key);
  if (!v) return def;
  if (v->type == Type::BOOL) return v->text == "true";
  return v->text == "true" || v->text == "1" || v->text == "yes";
}

PlistValue parsePlist(const std::string& xml) {
  pugi::xml_document doc;
  if (!doc.load_buffer(xml.data(), xml.size())) return {};
  pugi::xml_node root = doc.child("plist");
  // Without a plist wrapper, the first top-level element becomes the value.
  if (!root) root = doc;
  for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) return readValue(c, 0);
  return {};
}

PlistValue parsePlistFile(const std::string& path) {
  std::string text = FileUtils::getInstance()->getStringFromFile(path);
  if (text.empty()) return {};
  return parsePlist(text);
}

}  // namespace engine
