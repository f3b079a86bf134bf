/*
 * Each update() runs the queued functions, then the per-target updates, then the timers.
 * Cancelling only marks an entry; compact() erases marked ones, at once outside the two passes and
 * otherwise after them, so callbacks may cancel entries without shifting those still to be
 * visited. Pausing is kept per target and covers both its update and its timers. The mutex guards
 * only the function queue; everything else must stay on the thread that calls update().
 */
#include "engine/Scheduler.h"

#include <algorithm>

namespace engine {

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

void Scheduler::schedule(Callback fn, void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key) {
  unschedule(key, target);
  auto t = std::make_shared<Timer>();
  t->fn = std::move(fn);
  t->target = target;
  t->key = key;
  t->interval = std::max(0.0f, interval);
  t->delay = std::max(0.0f, delay);
  t->repeat = repeat;
  t->useDelay = delay > 0;
  timers_.push_back(std::move(t));
  // This holds back everything scheduled on the target, not just this timer; passing false does
  // not lift an earlier pause.
  if (paused) paused_.insert(target);
}

void Scheduler::unschedule(const std::string& key, void* target) {
  for (auto& t : timers_)
    if (!t->cancelled && t->target == target && t->key == key) {
      t->cancelled = true;
      dirty_ = true;
    }
  if (!updating_) compact();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
  for (auto& t : timers_)
    if (!t->cancelled && t->target == target && t->key == key) return true;
  return false;
}

void Scheduler::unscheduleAllForTarget(void* target) {
  for (auto& t : timers_)
    if (t->target == target) t->cancelled = true;
  for (auto& u : updates_)
    if (u->target == target) u->cancelled = true;
  // The pause goes too, so a later object at the same address does not start out paused.
  paused_.erase(target);
  dirty_ = true;
  if (!updating_) compact();
}

void Scheduler::unscheduleAll() {
  for (auto& t : timers_) t->cancelled = true;
  for (auto& u : updates_) u->cancelled = true;
  paused_.clear();
  dirty_ = true;
  if (!updating_) compact();
}

void Scheduler::scheduleUpdate(Callback fn, void* target, int priority, bool paused) {
  // A target has at most one active update, so scheduling again replaces the old one.
  unscheduleUpdate(target);
  auto u = std::make_shared<UpdateEntry>();
  u->fn = std::move(fn);
  u->target = target;
  u->priority = priority;
  u->order = updateOrder_++;
  // keep sorted by priority, stable by order of scheduling
  auto pos = std::upper_bound(updates_.begin(), updates_.end(), priority,
                              [](int p, const std::shared_ptr<UpdateEntry>& e) { return p < e->priority; });
  updates_.insert(pos, std::move(u));
  if (paused) paused_.insert(target);
}

void Scheduler::unscheduleUpdate(void* target) {
  for (auto& u : updates_)
    if (u->target == target) u->cancelled = true;
  dirty_ = true;
  if (!updating_) compact();
}

void Scheduler::pauseTarget(void* target) { paused_.insert(target); }
void Scheduler::resumeTarget(void* target) { paused_.erase(target); }
bool Scheduler::isTargetPaused(void* target) const { return paused_.count(target) != 0; }

void Scheduler::performFunctionInMainThread(std::function<void()> fn) {
  std::lock_guard<std::mutex> lock(queueMutex_);
  queue_.push_back(std::move(fn));
}

void Scheduler::runFunctionsFromMainThreadQueue() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    // Taking the whole queue lets the functions run without the lock; they may queue more, which
    // waits for the next call.
    batch.swap(queue_);
  }
  for (auto& f : batch) f();
}

void Scheduler::compact() {
  if (!dirty_) return;
  dirty_ = false;
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](auto& t) { return t->cancelled; }),
                timers_.end());
  updates_.erase(std::remove_if(updates_.begin(), updates_.end(), [](auto& u) { return u->cancelled; }),
                 updates_.end());
}

void Scheduler::update(float rawDt) {
  const float dt = rawDt * timeScale_;
  runFunctionsFromMainThreadQueue();
  updating_ = true;
  {
    // Entries added during this pass wait for the next frame.
    const size_t n = updates_.size();
    for (size_t i = 0; i < n && i < updates_.size(); ++i) {
      // A copy, because a callback that schedules something can make the vector grow and leave a
      // reference into it dangling.
      std::shared_ptr<UpdateEntry> u = updates_[i];
      if (u->cancelled || paused_.count(u->target)) continue;
      u->fn(dt);
    }
  }
  {
    const size_t n = timers_.size();
    for (size_t i = 0; i < n && i < timers_.size(); ++i) {
      std::shared_ptr<Timer> t = timers_[i];
      // A paused timer gathers no time and later goes on from where it stopped.
      if (t->cancelled || paused_.count(t->target)) continue;
      t->elapsed += dt;
      if (t->useDelay) {
        if (t->elapsed < t->delay) continue;
        // The rest counts towards the first interval: delay 1, interval 0.5 and dt 1.75 give the
        // delayed call, one interval call, and 0.25 left over.
        t->elapsed -= t->delay;
        t->useDelay = false;
        t->fn(t->delay > 0 ? t->delay : dt);
        ++t->fired;
        // fired includes the first call: repeat 0 ends after one call, repeat 2 after three.
        if (t->repeat != kRepeatForever && t->fired > t->repeat) {
          t->cancelled = true;
          dirty_ = true;
          continue;
        }
        // An every-frame timer has had its call for this frame; falling through would call it
        // twice.
        if (t->interval <= 0) { t->elapsed = 0; continue; }
      }
      if (t->interval <= 0) {
        // every frame
        t->fn(t->elapsed);
        t->elapsed = 0;
        ++t->fired;
      } else {
        // An overshoot carries over, so a long frame fires a timer several times.
        while (!t->cancelled && t->elapsed >= t->interval) {
          // Interval 0.25 with 0.625 elapsed fires twice and keeps 0.125. The loop rechecks
          // cancelled because the callback may unschedule its own timer.
          t->elapsed -= t->interval;
          t->fn(t->interval);
          ++t->fired;
          if (t->repeat != kRepeatForever && t->fired > t->repeat) break;
        }
      }
      if (t->repeat != kRepeatForever && t->fired > t->repeat) {
        t->cancelled = true;
        dirty_ = true;
      }
    }
  }
  updating_ = false;
  compact();
}

}  // namespace engine
