#pragma once
// Per-frame updates and keyed timers on any object, a global time scale, and a queue of
// functions that other threads hand to the main thread (drained at the start of every frame).
#include <climits>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

class Scheduler {
 public:
  static constexpr unsigned kRepeatForever = UINT_MAX - 1;
  static constexpr int kPrioritySystem = INT_MIN;

  using Callback = std::function<void(float)>;

  Scheduler();
  ~Scheduler();

  // A timer fires every `interval` seconds (0: every frame) after `delay`; `repeat` extra times
  // after the first (kRepeatForever for ever). Scheduling an existing key on the same target
  // replaces that timer.
  void schedule(Callback fn, void* target, float interval, unsigned repeat, float delay, bool paused,
                const std::string& key);
  void schedule(Callback fn, void* target, float interval, bool paused, const std::string& key) {
    schedule(std::move(fn), target, interval, kRepeatForever, 0, paused, key);
  }
  void unschedule(const std::string& key, void* target);
  bool isScheduled(const std::string& key, const void* target) const;
  void unscheduleAllForTarget(void* target);
  void unscheduleAll();

  // Per-frame update of a target, lower priority first, every frame.
  void scheduleUpdate(Callback fn, void* target, int priority, bool paused);
  template <class T>
  void scheduleUpdate(T* target, int priority, bool paused) {
    scheduleUpdate([target](float dt) { target->update(dt); }, target, priority, paused);
  }
  void unscheduleUpdate(void* target);

  void pauseTarget(void* target);
  void resumeTarget(void* target);
  bool isTargetPaused(void* target) const;

  void setTimeScale(float s) { timeScale_ = s; }
  float getTimeScale() const { return timeScale_; }

  // Thread-safe; runs at the start of the next update on the main thread.
  void performFunctionInMainThread(std::function<void()> fn);
  void runFunctionsFromMainThreadQueue();

  // One frame: queued functions, updates, then timers, all with dt * time scale.
  void update(float dt);

 private:
  struct Timer {
    Callback fn;
    void* target;
    std::string key;
    float interval, delay, elapsed = 0;
    unsigned repeat, fired = 0;
    bool useDelay;
    bool cancelled = false;
  };
  struct UpdateEntry {
    Callback fn;
    void* target;
    int priority;
    uint64_t order;
    bool cancelled = false;
  };
  void compact();

  std::vector<std::shared_ptr<Timer>> timers_;
  std::vector<std::shared_ptr<UpdateEntry>> updates_;
  std::unordered_set<const void*> paused_;
  float timeScale_ = 1.0f;
  bool updating_ = false;
  bool dirty_ = false;
  uint64_t updateOrder_ = 0;
  std::mutex queueMutex_;
  std::vector<std::function<void()>> queue_;
};

}  // namespace engine
