#pragma once
// The few engine services the progress code needs, in one place: the console log, the
// writable folder and the main-thread queue.
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>

#if __has_include("engine/Log.h")
#include "engine/Log.h"
#define KELVARO_PROGRESS_ENGINE_LOG 1
#endif
#if __has_include("engine/FileUtils.h")
#include "engine/FileUtils.h"
#define KELVARO_PROGRESS_ENGINE_FILES 1
#endif
#if __has_include("engine/Director.h") && __has_include("engine/Scheduler.h")
#include "engine/Director.h"
#include "engine/Scheduler.h"
#define KELVARO_PROGRESS_ENGINE_SCHEDULER 1
#endif

namespace progress_engine {

inline void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
inline void log(const char* fmt, ...) {
  char buf[16384];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
#ifdef KELVARO_PROGRESS_ENGINE_LOG
  engine::log("%s", buf);
#else
  std::fprintf(stderr, "%s\n", buf);
#endif
}

inline std::string writablePath() {
#ifdef KELVARO_PROGRESS_ENGINE_FILES
  return engine::FileUtils::getInstance()->getWritablePath();
#else
  return "./";
#endif
}

inline void performInMainThread(std::function<void()> fn) {
#ifdef KELVARO_PROGRESS_ENGINE_SCHEDULER
  engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(std::move(fn));
#else
  fn();
#endif
}

}  // namespace progress_engine

namespace progress_engine {

// Calls fn every interval seconds of game time under key, for target.
inline void scheduleRepeating(std::function<void(float)> fn, void* target, float interval, const std::string& key) {
#ifdef KELVARO_PROGRESS_ENGINE_SCHEDULER
  engine::Director::getInstance()->getScheduler()->schedule(std::move(fn), target, interval, engine::Scheduler::kRepeatForever,
                                                            0.f, false, key);
#else
  (void)fn, (void)target, (void)interval, (void)key;
#endif
}

}  // namespace progress_engine

#if __has_include("engine/Application.h")
#include "engine/Application.h"
#define KELVARO_PROGRESS_ENGINE_APP 1
#endif

namespace progress_engine {

inline void messageBox(const std::string& text, const std::string& title) {
#ifdef KELVARO_PROGRESS_ENGINE_APP
  if (auto* app = engine::Application::getInstance()) {
    app->messageBox(text, title);
    return;
  }
#endif
  log("%s: %s", title.c_str(), text.c_str());
}

}  // namespace progress_engine
