#pragma once
// The data loader: the macro table used by every data file, document reading through the
// engine's file search paths, and (below) building node trees from layout files.
#include <map>
#include <string>

#include <pugixml.hpp>

namespace engine {

class xmlLoader {
 public:
  // Process-wide text substitution: "##name##" in any value becomes the macro's text
  // (or the name itself when there is no such macro), expanded again recursively.
  struct macros {
    static const std::map<std::string, std::string> none;
    static void set(const std::string& name, const std::string& value);
    // The value, or name itself when there is no such macro.
    static std::string get(const std::string& name);
    static bool isExist(const std::string& name);
    static void erase(const std::string& name);
    static void clear();
    static std::string parse(const std::string& text);
    // Expansion stops past this nesting depth (a macro that refers to itself, directly or
    // through others) and past kMaxExpansions replacements in one parse; the unexpanded
    // marker text is left in place and the text is reported once through log_once.
    static constexpr int kMaxDepth = 32;
    static constexpr int kMaxExpansions = 4096;
  };

  // Reads a file through the engine's file utilities and search paths into doc.
  // A missing or unreadable file leaves doc empty and returns false.
  static bool loadDocument(pugi::xml_document& doc, const std::string& path);
};

}  // namespace engine

using engine::xmlLoader;
