#pragma once
// The few engine services the progress code uses, in one place: the console log, the
// writable folder, the main-thread queue, the repeating timer and the message box.
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>

#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"

namespace progress_engine {

inline void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
inline void log(const char* fmt, ...) {
  va_list ap, copy;
  va_start(ap, fmt);
  va_copy(copy, ap);
  const int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string line(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(line.data(), line.size() + 1, fmt, ap);
  va_end(ap);
  engine::logText(line);  // the whole line: a saved document can be long
}

inline std::string writablePath() { return engine::FileUtils::getInstance()->getWritablePath(); }

inline void performInMainThread(std::function<void()> fn) {
  engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(std::move(fn));
}

// Calls fn every interval seconds of game time under key, for target.
inline void scheduleRepeating(std::function<void(float)> fn, void* target, float interval, const std::string& key) {
  engine::Director::getInstance()->getScheduler()->schedule(std::move(fn), target, interval,
                                                            engine::Scheduler::kRepeatForever, 0.f, false, key);
}

inline void messageBox(const std::string& text, const std::string& title) {
  if (auto* app = engine::Application::getInstance()) {
    app->messageBox(text, title);
    return;
  }
  log("%s: %s", title.c_str(), text.c_str());
}

}  // namespace progress_engine
