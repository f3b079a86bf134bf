#pragma once
// A process-wide arena for small, short-lived engine objects (actions). Blocks come from
// large chunks in the order they are asked for, so the actions built together for one node
// lie side by side in memory, and nodes animated together lie in the order they were set up;
// a freed block goes on the free list of its size class and is the next one handed out for
// that size. Memory is kept for the life of the process.
//
// Under AddressSanitizer the engine's arenas hand every request to the global allocator
// instead, so use after free is still caught.
#include <cstddef>
#include <mutex>
#include <vector>

namespace engine {

class SlabAllocator {
 public:
  static constexpr size_t kGranule = 16;     // the least alignment and size step of blocks
  static constexpr size_t kMaxBlock = 1024;  // larger requests go to the global allocator
  // Chunks are as large as a huge page and aligned to one, and the system is asked to back
  // them with huge pages: thousands of animated nodes then cost a few address-translation
  // entries instead of thousands.
  static constexpr size_t kChunkBytes = 2 * 1024 * 1024;

  // The arenas the engine's actions and nodes are allocated from.
  static SlabAllocator& actions();
  static SlabAllocator& nodes();

  void* allocate(size_t bytes);
  void deallocate(void* p, size_t bytes) noexcept;

  // Blocks handed out and not yet given back (requests served by the global allocator
  // included).
  size_t liveBlocks() const;

  // granule: alignment and size step of the blocks, a power of two from kGranule up to 256.
  // passThrough: every request goes to the global allocator (what the engine's arenas do
  // under AddressSanitizer).
  explicit SlabAllocator(size_t granule = kGranule, bool passThrough = kSanitized);
  SlabAllocator(const SlabAllocator&) = delete;
  SlabAllocator& operator=(const SlabAllocator&) = delete;
  ~SlabAllocator();

 private:
  struct FreeBlock {
    FreeBlock* next;
  };
  static constexpr size_t kClasses = kMaxBlock / kGranule;

#if defined(__SANITIZE_ADDRESS__)
  static constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  static constexpr bool kSanitized = true;
#else
  static constexpr bool kSanitized = false;
#endif
#else
  static constexpr bool kSanitized = false;
#endif

  const size_t granule_;
  const bool passThrough_;
  mutable std::mutex mutex_;
  FreeBlock* free_[kClasses] = {};
  char* bump_ = nullptr;  // next unused byte of the current chunk
  char* end_ = nullptr;
  std::vector<void*> chunks_;
  size_t live_ = 0;
};

}  // namespace engine
