// kelvaro-tool text: what the game shows for a language key.
#include <cstdio>
#include <nlohmann/json.hpp>

#include "framework/Language.h"
#include "tools/HeadlessGame.h"
#include "tools/Tool.h"

namespace {

int run(const tool::Args& args) {
  auto o = tool::Options::parse(args);
  // Exactly one positional argument is accepted, so a key containing spaces, such as '#level# 5',
  // has to be quoted in the shell to arrive in one piece.
  if (!o.error.empty() || o.positional.size() != 1) {
    std::fprintf(stderr, "text: %s\n", o.error.empty() ? "expected KEY" : o.error.c_str());
    return 2;
  }
  tool::HeadlessOptions h;
  h.dataDir = o.get("data");
  h.language = o.get("lang");
  if (!tool::startHeadless(h)) return 1;
  Language& lang = Language::shared();
  // Can only be checked after startHeadless, which receives the requested language. An unknown
  // language is a warning and not a failure: it goes to stderr, so stdout still carries plain
  // JSON, and the exit status stays 0.
  if (!h.language.empty() && lang.getCurrentLanguage() != h.language) {
    std::fprintf(stderr, "text: no language pack '%s' (using '%s')\n", h.language.c_str(),
                 lang.getCurrentLanguage().c_str());
  }
  // "language" is the one in use, which differs from --lang when the warning above was printed.
  // "key" repeats the argument unchanged, references included.
  nlohmann::json out = {{"key", o.positional[0]},
                        {"language", lang.getCurrentLanguage()},
                        {"text", lang.string(o.positional[0])},
                        {"onlySystemFont", lang.useOnlySystemFont()}};
  std::printf("%s\n", out.dump().c_str());
  return 0;
}

}  // namespace

KELVARO_TOOL_COMMAND("text", "print what the game shows for a language key",
                     "usage: kelvaro-tool text KEY [--data DIR] [--lang L]\n"
                     "Reads lang/lang.xml and its packs from the data folder, chooses the language\n"
                     "(--lang L, else the environment's, else the list's default) and prints JSON:\n"
                     "{key, language, text, onlySystemFont}. KEY may hold references between '#'\n"
                     "signs, e.g. '#level# 5'.\n"
                     "  --data DIR  the game's data folder (default: the current folder)\n"
                     "  --lang L    language identifier\n",
                     run);
