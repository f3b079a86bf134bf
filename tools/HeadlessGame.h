#pragma once
// Brings the game up without a window for the tool commands: data folder, language,
// search paths, configuration and its macros, sound macros, factory names and a view of the
// requested design resolution.
#include <string>
#include <vector>

#include "app/GameTypes.h"

namespace tool {

struct HeadlessOptions {
  std::string dataDir;       // empty: the current folder
  std::string language;      // empty: the environment's
  Size design;               // zero: the game's own choice for a 1366x768 frame
  // Atlases a screen loads before its layout: "images/ui.plist" or "images/ui.plist=ui".
  std::vector<std::string> atlases;
};

// Runs the start-up steps that need no progress or first scene. Returns false with a
// message on stderr when the data folder does not exist.
bool startHeadless(const HeadlessOptions& options);

// Reads --macro NAME=VALUE options into the loader's macro table; false on a malformed one.
bool applyMacroOptions(const std::vector<std::string>& defs, const char* command);

}  // namespace tool
