// The loader's macro table.
#include <unordered_map>

#include "app/ValueConvert.h"
#include "framework/xmlLoader.h"

namespace engine {

namespace {

// Holds the process-wide macro table and expands "##name##" markers against it. The table is a
// function-local static, so it exists by the time any caller first touches it. The parse overloads
// return unmarked text at once and otherwise meet in the const reference one, which starts a fresh
// ExpandContext and lets expand recurse.
std::unordered_map<std::string, std::string>& table() {
  static std::unordered_map<std::string, std::string> t;
  return t;
}

// Shared by all recursion levels of one parse, so the expansion limit bounds the total work and a
// stop at any level ends them all.
struct ExpandContext {
  int expansions = 0;
  bool stopped = false;
};

std::string expand(const std::string& text, int depth, ExpandContext& ctx) {
  if (depth > xmlLoader::macros::kMaxDepth) {
    ctx.stopped = true;
    return text;
  }
  std::string s = text;
  // The search restarts at the beginning after each replacement, so a marker formed by joined
  // pieces is expanded too. An opening "##" without a partner stays as it is.
  while (!ctx.stopped) {
    size_t open = s.find("##");
    if (open == std::string::npos) break;
    size_t close = s.find("##", open + 2);
    if (close == std::string::npos) break;
    if (++ctx.expansions > xmlLoader::macros::kMaxExpansions) {
      ctx.stopped = true;
      break;
    }
    std::string name = s.substr(open + 2, close - open - 2);
    auto& t = table();
    auto it = t.find(name);
    std::string replacement = expand(it == t.end() ? name : it->second, depth + 1, ctx);
    // With a = "##a##", depth 33 sets stopped and every level breaks here before replacing, so the
    // result is "##a##" again.
    if (ctx.stopped) {
      // Keep this level's marker text in place when the expansion below gave up.
      break;
    }
    s.replace(open, close + 2 - open, replacement);
  }
  return s;
}

}  // namespace

const std::map<std::string, std::string> xmlLoader::macros::none;

void xmlLoader::macros::set(const std::string& name, const std::string& value) { table()[name] = value; }

// Returns the stored text as it is; markers inside it are expanded only by parse.
std::string xmlLoader::macros::get(const std::string& name) {
  auto& t = table();
  auto it = t.find(name);
  return it == t.end() ? name : it->second;
}

bool xmlLoader::macros::isExist(const std::string& name) { return table().count(name) != 0; }
void xmlLoader::macros::erase(const std::string& name) { table().erase(name); }
void xmlLoader::macros::clear() { table().clear(); }

std::string xmlLoader::macros::parse(std::string&& text) {
  if (text.find("##") == std::string::npos) return std::move(text);
  // The cast picks the copying overload explicitly.
  return parse(static_cast<const std::string&>(text));
}

std::string xmlLoader::macros::parse(const char* text) { return parse(std::string(text ? text : "")); }

std::string xmlLoader::macros::parse(const std::string& text) {
  if (text.find("##") == std::string::npos) return text;
  ExpandContext ctx;
  std::string out = expand(text, 0, ctx);
  if (ctx.stopped) log_once("macro expansion stopped (self-referring macro?) in text [%s]", text.c_str());
  return out;
}

}  // namespace engine
