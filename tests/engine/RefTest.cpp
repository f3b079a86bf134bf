/*
 * Counts destructor calls through a pointer to a local int, to check that the autorelease pool and
 * RefPtr give back exactly the references they hold.
 */
#include <gtest/gtest.h>

#include "engine/Ref.h"

namespace {
struct Probe : engine::Ref {
  explicit Probe(int* d) : deleted(d) {}
  ~Probe() override { ++*deleted; }
  int* deleted;
};
}  // namespace

TEST(AutoreleasePool, DrainReleasesOnceAndKeepsRetained) {
  int deleted = 0;
  auto* a = new Probe(&deleted);
  auto* b = new Probe(&deleted);
  a->autorelease();
  b->autorelease();
  b->retain();
  // a had only the pool's reference and is deleted; b had two and keeps one.
  engine::AutoreleasePool::instance().drain();
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(b->getReferenceCount(), 1u);
  b->release();
  EXPECT_EQ(deleted, 2);
}

TEST(RefPtr, TakesAndGivesBackReferences) {
  int deleted = 0;
  auto* p = new Probe(&deleted);
  {
    engine::RefPtr<Probe> h(p);
    EXPECT_EQ(p->getReferenceCount(), 2u);
    h = p;  // same object: no change
    EXPECT_EQ(p->getReferenceCount(), 2u);
  }
  EXPECT_EQ(p->getReferenceCount(), 1u);
  EXPECT_NE(p->getId(), 0u);
  p->release();
  EXPECT_EQ(deleted, 1);
}
