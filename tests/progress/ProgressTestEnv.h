#pragma once
// Runs what other threads (and the games service) posted to the main thread.
#include "progress/EngineSeams.h"

namespace progress_test {

inline void drainMainThread() {
#ifdef KELVARO_PROGRESS_ENGINE_SCHEDULER
  engine::Director::getInstance()->getScheduler()->update(0.f);
#endif
}

}  // namespace progress_test
