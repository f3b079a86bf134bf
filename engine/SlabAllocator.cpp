#include "engine/SlabAllocator.h"

#include <algorithm>
#include <bit>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace engine {

SlabAllocator& SlabAllocator::actions() {
  // Never destroyed: actions still waiting in the autorelease pool at exit are freed into it.
  static SlabAllocator* arena = new SlabAllocator();
  return *arena;
}

SlabAllocator& SlabAllocator::nodes() {
  // Whole cache lines: a node's reference count, position, scale and dirty flag then always
  // share one line.
  static SlabAllocator* arena = new SlabAllocator(64);
  return *arena;
}

SlabAllocator::SlabAllocator(size_t granule, bool passThrough)
    : granule_(std::clamp<size_t>(std::bit_ceil(granule), kGranule, 256)), passThrough_(passThrough) {}

SlabAllocator::~SlabAllocator() {
  for (void* c : chunks_) ::operator delete(c, std::align_val_t(kChunkBytes));
}

void* SlabAllocator::allocate(size_t bytes) {
  if (bytes == 0) bytes = 1;
  if (passThrough_ || bytes > kMaxBlock) {
    void* p = ::operator new(bytes, std::align_val_t(granule_));
    std::lock_guard<std::mutex> lock(mutex_);
    ++live_;
    return p;
  }
  const size_t size = (bytes + granule_ - 1) / granule_ * granule_;
  const size_t cls = size / granule_ - 1;
  std::lock_guard<std::mutex> lock(mutex_);
  ++live_;
  if (FreeBlock* b = free_[cls]) {
    free_[cls] = b->next;
    return b;
  }
  if (static_cast<size_t>(end_ - bump_) < size) {
    // the tail of the old chunk (less than one block) is left unused
    bump_ = static_cast<char*>(::operator new(kChunkBytes, std::align_val_t(kChunkBytes)));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    madvise(bump_, kChunkBytes, MADV_HUGEPAGE);  // only a hint: failure leaves normal pages
#endif
    end_ = bump_ + kChunkBytes;
    chunks_.push_back(bump_);
  }
  void* p = bump_;
  bump_ += size;
  return p;
}

void SlabAllocator::deallocate(void* p, size_t bytes) noexcept {
  if (!p) return;
  if (bytes == 0) bytes = 1;
  if (passThrough_ || bytes > kMaxBlock) {
    ::operator delete(p, std::align_val_t(granule_));
    std::lock_guard<std::mutex> lock(mutex_);
    --live_;
    return;
  }
  const size_t cls = (bytes + granule_ - 1) / granule_ - 1;
  std::lock_guard<std::mutex> lock(mutex_);
  --live_;
  auto* b = static_cast<FreeBlock*>(p);
  b->next = free_[cls];
  free_[cls] = b;
}

size_t SlabAllocator::liveBlocks() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return live_;
}

}  // namespace engine
