#pragma once
// Helpers shared by the progress tests: running what was posted to the main thread, and
// reading data files from a fixture folder.
#include <string>

#include <unistd.h>

#include "progress/EngineSeams.h"

namespace progress_test {

inline void drainMainThread() {
#ifdef KELVARO_PROGRESS_ENGINE_SCHEDULER
  engine::Director::getInstance()->getScheduler()->update(0.f);
#endif
}

// Data files ("ini/...") are found in folder from now on.
inline void useDataFolder(const std::string& folder) {
  [[maybe_unused]] int rc = ::chdir(folder.c_str());
#ifdef KELVARO_PROGRESS_ENGINE_FILES
  engine::FileUtils::getInstance()->setSearchPaths({folder + "/"});
#endif
}

inline std::string fixture(const std::string& name) { return std::string(KELVARO_FIXTURES) + "/progress/" + name; }

}  // namespace progress_test
