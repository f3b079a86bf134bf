#pragma once
// Helpers shared by the progress tests: running what was posted to the main thread, reading
// data files from a fixture folder, and catching the engine log.
#include <string>
#include <vector>

#include <unistd.h>

#include "progress/EngineSeams.h"

namespace progress_test {

inline void drainMainThread() { engine::Director::getInstance()->getScheduler()->update(0.f); }

// Data files ("ini/...") are found in folder from now on.
inline void useDataFolder(const std::string& folder) {
  [[maybe_unused]] int rc = ::chdir(folder.c_str());
  engine::FileUtils::getInstance()->setSearchPaths({folder + "/"});
}

inline std::string fixture(const std::string& name) { return std::string(KELVARO_FIXTURES) + "/progress/" + name; }

// Collects the engine log while it lives.
struct LogCatcher {
  std::vector<std::string> lines;
  engine::LogSink previous;
  LogCatcher() {
    previous = engine::setLogSink([this](const std::string& l) { lines.push_back(l); });
  }
  ~LogCatcher() { engine::setLogSink(previous); }
  bool has(const std::string& line) const {
    for (auto& l : lines)
      if (l == line) return true;
    return false;
  }
  size_t indexOf(const std::string& line) const {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == line) return i;
    return lines.size();
  }
};

}  // namespace progress_test
