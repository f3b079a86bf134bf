// kelvaro-tool config: the configuration the game has after start-up, and its search paths.
#include <cstdio>
#include <nlohmann/json.hpp>

#include "app/Config.h"
#include "engine/FileUtils.h"
#include "framework/Language.h"
#include "tools/HeadlessGame.h"
#include "tools/Tool.h"

namespace {

// Lets startHeadless do the work and then only reads the shared objects it filled. Options left
// out arrive as empty strings, which start-up takes as the current folder and the environment's
// language. No design size or atlas is passed on.
int run(const tool::Args& args) {
  auto o = tool::Options::parse(args);
  if (!o.error.empty() || !o.positional.empty()) {
    std::fprintf(stderr, "config: %s\n", o.error.empty() ? "takes no positional arguments" : o.error.c_str());
    return 2;
  }
  tool::HeadlessOptions h;
  h.dataDir = o.get("data");
  h.language = o.get("lang");
  // startHeadless has already printed its message, so only the exit code is added; a missing data
  // folder counts as an input failure, not a usage error.
  if (!tool::startHeadless(h)) return 1;

  auto* files = engine::FileUtils::getInstance();
  nlohmann::json out;
  // Looked up after start-up, once the search paths are in place.
  out["file"] = files->fullPathForFilename("ini/config.xml");
  out["platform"] = Config::shared().platform();
  out["language"] = Language::shared().getCurrentLanguage();
  out["searchPaths"] = files->getSearchPaths();
  // Created as an object because a default JSON value is null; an empty collection then prints as
  // {}.
  nlohmann::json values = nlohmann::json::object();
  for (auto& [k, v] : Config::shared().getParamCollection()) values[k] = v;
  out["values"] = values;
  std::printf("%s\n", out.dump(2).c_str());
  return 0;
}

}  // namespace

KELVARO_TOOL_COMMAND("config", "print the configuration after start-up and the search paths",
                     "usage: kelvaro-tool config [--data DIR] [--lang L]\n"
                     "Runs the start-up steps that choose the language, install the search paths and\n"
                     "read ini/config.xml (platform section and defaults applied), then prints JSON:\n"
                     "{file, platform, language, searchPaths, values}.\n"
                     "  --data DIR  the game's data folder (default: the current folder)\n"
                     "  --lang L    language identifier instead of the environment's\n",
                     run);
