/*
 * Checks reference counting in the intrusive handle and the building of objects by name. The small
 * classes count their living objects, so an object that is kept too long or freed too early shows
 * up as a wrong number.
 */
#include <gtest/gtest.h>

#include "framework/Factory.h"
#include "framework/IntrusivePtr.h"

namespace {

struct Thing : engine::Ref {
  static inline int alive = 0;
  Thing() { ++alive; }
  ~Thing() override { --alive; }
  bool ok = true;
  static IntrusivePtr<Thing> create() {
    auto p = make_intrusive<Thing>();
    return p;
  }
};

// Declares an init where Thing declares a static create; both can be booked, so the factory
// accepts either form.
struct Other : engine::Ref {
  static inline int alive = 0;
  Other() { ++alive; }
  ~Other() override { --alive; }
  bool init() { return true; }
};

struct Failing : engine::Ref {
  static inline int alive = 0;
  Failing() { ++alive; }
  ~Failing() override { --alive; }
  // A false result must give an empty handle and still free the object.
  bool init() { return false; }
};

TEST(IntrusivePtr, CountsReferences) {
  {
    auto a = make_intrusive<Thing>();
    EXPECT_EQ(a->getReferenceCount(), 1u);
    IntrusivePtr<Thing> b = a;
    EXPECT_EQ(a->getReferenceCount(), 2u);
    b = a;  // same object: nothing changes
    EXPECT_EQ(a->getReferenceCount(), 2u);
    IntrusivePtr<engine::Ref> base = a;
    EXPECT_EQ(a->getReferenceCount(), 3u);
    b.reset();
    base = nullptr;
    EXPECT_EQ(a->getReferenceCount(), 1u);
    IntrusivePtr<Thing> moved = std::move(a);
    EXPECT_FALSE(a);
    EXPECT_EQ(moved->getReferenceCount(), 1u);
    auto c = make_intrusive<Thing>();
    // The object c was made with loses its last handle and is destroyed; moved and c now share the
    // one that is left.
    c = moved;  // takes the new one, gives back the old
    EXPECT_EQ(Thing::alive, 1);
  }
  EXPECT_EQ(Thing::alive, 0);
}

TEST(Factory, BuildsBookedNamesOnly) {
  Factory& f = Factory::shared();
  f.book<Thing>("test_thing");
  f.book<Other>("test_other");
  f.book<Failing>("test_failing");

  auto t = f.build<Thing>("test_thing");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->getReferenceCount(), 1u);
  EXPECT_FALSE(f.build("TEST_THING"));  // case-sensitive
  EXPECT_FALSE(f.build("nothing_booked"));

  // A build of the wrong type gives an empty handle and releases what was built.
  EXPECT_FALSE(f.build<Thing>("test_other"));
  EXPECT_EQ(Other::alive, 0);

  EXPECT_FALSE(f.build("test_failing"));
  EXPECT_EQ(Failing::alive, 0);

  // Bookings stay in the shared factory and the latest one wins, so test_thing now builds an
  // Other.
  f.book<Other>("test_thing");  // re-booking replaces
  EXPECT_FALSE(f.build<Thing>("test_thing"));
  EXPECT_TRUE(f.build<Other>("test_thing"));
}

}  // namespace
