#pragma once
// Keyed observer list. Subscribers add a callback under an int key (usually their node id)
// and remove it when they leave; notify() calls every callback in ascending key order.
// While the lock counter is above zero notify() does nothing. Owner names the class that
// keeps the list; it documents who notifies and keeps lists of different owners apart.
#include <map>
#include <utility>
#include <vector>

template <class Owner, class Callback>
class ObServer {
 public:
  void add(int id, Callback callback) { callbacks_[id] = std::move(callback); }
  void remove(int id) { callbacks_.erase(id); }
  void clear() { callbacks_.clear(); }
  bool has(int id) const { return callbacks_.count(id) != 0; }
  std::size_t size() const { return callbacks_.size(); }
  bool empty() const { return callbacks_.empty(); }

  void lock() { ++lock_; }
  void unlock() { if (lock_ > 0) --lock_; }
  bool isLocked() const { return lock_ != 0; }
  int lockCounter() const { return lock_; }

  // Callbacks may add or remove subscribers while being notified: the list is copied first,
  // and a subscriber removed by an earlier callback of the same round is skipped.
  template <class... Args>
  void notify(Args&&... args) const {
    if (lock_ != 0 || callbacks_.empty()) return;
    std::vector<std::pair<int, Callback>> round(callbacks_.begin(), callbacks_.end());
    for (auto& [id, cb] : round) {
      if (!callbacks_.count(id)) continue;
      if (cb) cb(args...);
    }
  }
  template <class... Args>
  void operator()(Args&&... args) const { notify(std::forward<Args>(args)...); }

 private:
  std::map<int, Callback> callbacks_;
  int lock_ = 0;
};
