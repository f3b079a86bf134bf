#pragma once
// Reference counting for every engine object. An object starts with one reference
// owned by whoever created it; autorelease() hands that reference to the pool, which
// gives it back once per frame (AutoreleasePool::drain, called by the director).
#include <cassert>
#include <cstdint>
#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

class Ref {
 public:
  Ref();
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  virtual ~Ref();

  void retain() { ++refCount_; }
  void release() {
    assert(refCount_ > 0 && "released more often than retained");
    if (--refCount_ == 0) destroy();
  }
  Ref* autorelease();
  unsigned getReferenceCount() const { return refCount_; }
  // Unique for the life of the process; used as a key for timers, tags and observers.
  uint64_t getId() const { return id_; }

  static uint64_t liveObjects();

 private:
  void destroy();
  // the id before the count: the 4 bytes after the count are then free for a derived class's
  // first small field instead of being padding
  uint64_t id_;
  unsigned refCount_ = 1;
};

class AutoreleasePool {
 public:
  static AutoreleasePool& instance();
  void add(Ref* r) { objects_.push_back(r); }
  // Releases every object added so far; objects added during the drain wait for the next one.
  void drain();
  std::size_t size() const { return objects_.size(); }
  bool contains(const Ref* r) const;

 private:
  std::vector<Ref*> objects_;
};

// Shared tail of the static create() functions: autorelease on success, delete on failure.
template <class T>
T* finishCreate(T* obj, bool ok) {
  if (!ok) {
    delete obj;
    return nullptr;
  }
  obj->autorelease();
  return obj;
}

// Owning handle used inside the engine (the game has its own IntrusivePtr on top of Ref).
template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(std::nullptr_t) {}
  RefPtr(T* p) : p_(p) { if (p_) p_->retain(); }
  RefPtr(const RefPtr& o) : p_(o.p_) { if (p_) p_->retain(); }
  RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  template <class U>
  RefPtr(const RefPtr<U>& o) : p_(o.get()) { if (p_) p_->retain(); }
  ~RefPtr() { if (p_) p_->release(); }
  RefPtr& operator=(const RefPtr& o) { reset(o.p_); return *this; }
  RefPtr& operator=(RefPtr&& o) noexcept { if (this != &o) { T* old = p_; p_ = o.p_; o.p_ = nullptr; if (old) old->release(); } return *this; }
  RefPtr& operator=(T* p) { reset(p); return *this; }
  void reset(T* p = nullptr) { if (p == p_) return; if (p) p->retain(); T* old = p_; p_ = p; if (old) old->release(); }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  bool operator==(const RefPtr& o) const { return p_ == o.p_; }
  bool operator==(const T* p) const { return p_ == p; }

 private:
  T* p_ = nullptr;
};

}  // namespace engine
