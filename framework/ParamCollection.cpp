/*
 * Converts between a key-sorted map and its one-line text. parse() passes each item to set(),
 * which expands macros on storing, so get() and string() give expanded text.
 */
#include "framework/ParamCollection.h"

#include "framework/xmlLoader.h"

void ParamCollection::parse(const std::string& text) {
  if (text.empty()) return;
  size_t start = 0;
  // A trailing comma leaves start equal to the size; the last item is then empty and skipped.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    size_t colon = item.find(':');
    std::string key = item.substr(0, colon);
    // Only the first colon separates: "a:b:c" gives key "a" and value "b:c".
    std::string value = colon == std::string::npos ? std::string() : item.substr(colon + 1);
    // Commas are restored only after the split, or they would cut the value apart.
    for (char& c : value)
      if (c == '\x01') c = ',';
    if (!key.empty()) set(key, value, true);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
}

void ParamCollection::set(const std::string& key, const std::string& value, bool replace) {
  auto it = map_.find(key);
  if (it != map_.end() && !replace) return;
  std::string expanded = xmlLoader::macros::parse(value);
  if (it == map_.end()) map_.emplace(key, std::move(expanded));
  else it->second = std::move(expanded);
}

std::string ParamCollection::get(const std::string& key, const std::string& def) const {
  auto it = map_.find(key);
  return it == map_.end() ? def : it->second;
}

std::string ParamCollection::string() const {
  std::string out;
  bool first = true;
  for (auto& [k, v] : map_) {
    if (!first) out += ',';
    first = false;
    out += k;
    if (!v.empty()) {
      out += ':';
      for (char c : v) out += c == ',' ? '\x01' : c;
    }
  }
  return out;
}
