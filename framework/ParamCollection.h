#pragma once
// Ordered text key/value collection with the one-line text form "key:value,key2:value2".
// Values are macro-expanded when stored. In the text form a "," inside a value is written
// as the byte 0x01 so that string() and parse() round-trip.
#include <map>
#include <string>

class ParamCollection {
 public:
  using Map = std::map<std::string, std::string>;
  using const_iterator = Map::const_iterator;

  ParamCollection() = default;
  explicit ParamCollection(const std::string& text) { parse(text); }

  // Adds the pairs of a text; an item without ":" is a key with an empty value, an item
  // with an empty key is skipped, nothing is trimmed.
  void parse(const std::string& text);
  void set(const std::string& key, const std::string& value, bool replace = true);
  // The stored value, or def when the key is absent.
  std::string get(const std::string& key, const std::string& def = std::string()) const;
  bool isExist(const std::string& key) const { return map_.count(key) != 0; }
  void erase(const std::string& key) { map_.erase(key); }
  void clear() { map_.clear(); }
  bool empty() const { return map_.empty(); }
  std::size_t size() const { return map_.size(); }
  std::string string() const;
  void tolog() const {}

  const_iterator begin() const { return map_.begin(); }
  const_iterator end() const { return map_.end(); }
  const Map& map() const { return map_; }

 private:
  Map map_;
};
