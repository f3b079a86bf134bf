#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/SlabAllocator.h"

using engine::SlabAllocator;

namespace {
bool aligned(void* p) { return reinterpret_cast<uintptr_t>(p) % SlabAllocator::kGranule == 0; }
}  // namespace

// The arena itself (not passed through, even under the sanitizer): blocks of one size follow
// each other in the order asked for, never overlap blocks of other sizes, a freed block is
// the next one of its size, and requests too large for the arena still work.
TEST(SlabAllocator, BlocksFollowInOrderAndAreReusedBySize) {
  SlabAllocator arena(SlabAllocator::kGranule, false);
  const size_t sizes[] = {1, 16, 17, 80, 144, SlabAllocator::kMaxBlock};
  std::vector<std::pair<char*, size_t>> blocks;
  for (int round = 0; round < 3; ++round)
    for (size_t s : sizes) {
      auto* p = static_cast<char*>(arena.allocate(s));
      ASSERT_TRUE(aligned(p)) << s;
      std::memset(p, static_cast<int>(blocks.size()), s);
      blocks.emplace_back(p, s);
    }
  // filled one after another from one chunk: each block starts where the one before ended
  for (size_t i = 1; i < blocks.size(); ++i) {
    const size_t prevSize = (blocks[i - 1].second + 15) / 16 * 16;
    EXPECT_EQ(blocks[i].first, blocks[i - 1].first + prevSize) << i;
  }
  for (size_t i = 0; i < blocks.size(); ++i)
    for (size_t b = 0; b < blocks[i].second; ++b)
      ASSERT_EQ(blocks[i].first[b], static_cast<char>(i)) << "block " << i << " was overwritten";
  EXPECT_EQ(arena.liveBlocks(), blocks.size());

  // 80 and 96 bytes are different classes; 65..80 bytes share one
  char* freed = blocks[3].first;  // 80 bytes
  arena.deallocate(freed, 80);
  EXPECT_NE(arena.allocate(96), freed);
  void* again = arena.allocate(72);
  EXPECT_EQ(again, freed);

  void* big = arena.allocate(SlabAllocator::kMaxBlock + 1);
  ASSERT_TRUE(aligned(big));
  std::memset(big, 0x5a, SlabAllocator::kMaxBlock + 1);
  arena.deallocate(big, SlabAllocator::kMaxBlock + 1);

  // a chunk's worth of blocks moves on to a new chunk
  std::vector<void*> many;
  for (size_t i = 0; i < SlabAllocator::kChunkBytes / 256 + 8; ++i) many.push_back(arena.allocate(256));
  std::sort(many.begin(), many.end());
  EXPECT_EQ(std::adjacent_find(many.begin(), many.end()), many.end());
  for (void* p : many) arena.deallocate(p, 256);
  EXPECT_EQ(arena.liveBlocks(), blocks.size() + 1);  // the 96-byte block and the reused one
}

// An arena of whole cache lines (what nodes use): blocks start on a line and step by lines.
TEST(SlabAllocator, CacheLineGranule) {
  SlabAllocator arena(64, false);
  auto* a = static_cast<char*>(arena.allocate(296));
  auto* b = static_cast<char*>(arena.allocate(360));
  auto* c = static_cast<char*>(arena.allocate(1));
  for (char* p : {a, b, c}) EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
  EXPECT_EQ(b, a + 320);
  EXPECT_EQ(c, b + 384);
  arena.deallocate(b, 360);
  EXPECT_EQ(arena.allocate(330), b);  // 321..384 bytes share a class
}
