#pragma once
// Reader of XML property lists (the sprite-sheet atlases use them; so can any other data).
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct PlistValue {
  enum class Type { NONE, DICT, ARRAY, STRING, INTEGER, REAL, BOOL, DATE, DATA };
  // Defined where PlistValue is complete: clang cannot build the default constructor of a
  // vector of pairs holding this type inside its own definition.
  PlistValue();

  Type type = Type::NONE;
  std::string text;  // scalar values as written ("true"/"false" for booleans)
  std::vector<std::pair<std::string, PlistValue>> dict;  // in document order
  std::vector<PlistValue> array;

  const PlistValue* find(const std::string& key) const;
  std::string str(const std::string& key, const std::string& def = "") const;
  float number(const std::string& key, float def = 0) const;
  bool flag(const std::string& key, bool def = false) const;
  bool isNone() const { return type == Type::NONE; }
};

// The root value (usually a dictionary); NONE when the text is not a property list.
PlistValue parsePlist(const std::string& xml);
PlistValue parsePlistFile(const std::string& path);

}  // namespace engine
