/*
 * Hands out object ids, counts live objects, and runs the pool that gives each autoreleased
 * reference back at the next drain.
 */
#include "engine/Ref.h"

#include <algorithm>
#include <atomic>
#include <cassert>

namespace engine {

namespace {
// Starts at 1, so no object gets id 0.
std::atomic<uint64_t> g_nextId{1};
std::atomic<uint64_t> g_live{0};
}  // namespace

Ref::Ref() : id_(g_nextId.fetch_add(1, std::memory_order_relaxed)) { ++g_live; }
Ref::~Ref() { --g_live; }

void Ref::destroy() { delete this; }

Ref* Ref::autorelease() {
  AutoreleasePool::instance().add(this);
  return this;
}

uint64_t Ref::liveObjects() { return g_live.load(); }

AutoreleasePool& AutoreleasePool::instance() {
  // Never destroyed, so objects still waiting at exit stay reachable (no false leak reports).
  static AutoreleasePool* pool = new AutoreleasePool();
  return *pool;
}

void AutoreleasePool::drain() {
  std::vector<Ref*> batch;
  // Emptied first: a destructor run by release() may autorelease more objects, which must not grow
  // the vector being looped over.
  batch.swap(objects_);
  for (Ref* r : batch) r->release();
}

bool AutoreleasePool::contains(const Ref* r) const {
  return std::find(objects_.begin(), objects_.end(), r) != objects_.end();
}

}  // namespace engine
