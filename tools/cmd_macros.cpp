// kelvaro-tool macros: expand loader macros in a text.
#include <cstdio>

#include "framework/xmlLoader.h"
#include "tools/Tool.h"

namespace {

// Stores all definitions before expanding, so --macro may stand before or after TEXT.
// startHeadless is not called, so the macros that start-up sets are not in the table.
int run(const tool::Args& args) {
  auto o = tool::Options::parse(args);
  if (!o.error.empty() || o.positional.size() != 1) {
    std::fprintf(stderr, "macros: %s\n", o.error.empty() ? "expected TEXT" : o.error.c_str());
    return 2;
  }
  for (const std::string& def : o.all("macro")) {
    auto eq = def.find('=');
    // A position of 0 means an empty name, so "=5" is refused while "X=" is accepted with an empty
    // value. Only the first '=' splits: "X=a=b" gives X the value "a=b".
    if (eq == std::string::npos || eq == 0) {
      std::fprintf(stderr, "macros: --macro needs NAME=VALUE, got '%s'\n", def.c_str());
      return 2;
    }
    xmlLoader::macros::set(def.substr(0, eq), def.substr(eq + 1));
  }
  std::printf("%s\n", xmlLoader::macros::parse(o.positional[0]).c_str());
  return 0;
}

}  // namespace

KELVARO_TOOL_COMMAND("macros", "expand loader macros (##name##) in a text",
                      "usage: kelvaro-tool macros TEXT [--macro NAME=VALUE]...\n"
                      "Prints TEXT with every ##NAME## replaced by its value (a name without a\n"
                      "value stays as the bare name). Expansion of a macro that refers to itself\n"
                      "stops after a fixed depth and leaves the marker in place.\n",
                      run);
