#pragma once
// The engine console log: one line per call on stderr. Tests may install a sink to see
// what was written (the sink replaces stderr while installed).
#include <functional>
#include <string>

namespace engine {

void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logText(const std::string& line);

using LogSink = std::function<void(const std::string& line)>;
// Installs a sink (empty function restores stderr); returns the previous one.
LogSink setLogSink(LogSink sink);

}  // namespace engine
