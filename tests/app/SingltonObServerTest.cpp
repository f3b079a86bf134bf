/*
 * Checks two building blocks of the program: a singleton that is set up on first use, and a
 * subscriber list keyed by number. The singleton test counts set-ups from inside its own type. The
 * list tests record calls in a vector, so both who was called and in which order can be compared.
 */
#include <gtest/gtest.h>

#include <functional>

#include "app/ObServer.h"
#include "app/Singlton.h"

namespace {

struct Counted : Singlton<Counted> {
  int creates = 0;
  int reentered = 0;
  void onCreate() override {
    ++creates;
    // Reaching the singleton from its own set-up must not run the set-up again.
    if (&Counted::shared() == this) ++reentered;
  }
};

TEST(Singlton, OnCreateRunsOnceAndInstanceIsShared) {
  Counted& a = Counted::shared();
  Counted& b = Counted::shared();
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(a.creates, 1);
  EXPECT_EQ(a.reentered, 1);
}

struct Owner {};

TEST(ObServer, NotifiesInIdOrderUnlessLocked) {
  ObServer<Owner, std::function<void(int)>> list;
  std::vector<int> calls;
  list.add(30, [&](int v) { calls.push_back(300 + v); });
  list.add(10, [&](int v) { calls.push_back(100 + v); });
  list.add(20, [&](int v) { calls.push_back(200 + v); });
  list.remove(20);
  list.notify(1);
  EXPECT_EQ(calls, (std::vector<int>{101, 301}));

  calls.clear();
  list.lock();
  list.lock();
  // Locks are counted: after two lock calls and one unlock the list is still silent, so neither 2
  // nor 3 arrives.
  list.notify(2);
  list.unlock();
  list.notify(3);
  EXPECT_TRUE(calls.empty());
  list.unlock();
  list.notify(4);
  EXPECT_EQ(calls, (std::vector<int>{104, 304}));
}

TEST(ObServer, CallbackMayRemoveSubscribers) {
  ObServer<Owner, std::function<void()>> list;
  std::vector<int> calls;
  // Subscriber 1 removes itself and 2 while notify is still running. Subscriber 2 is therefore
  // skipped in that same pass, while 3 is still reached.
  list.add(1, [&] { calls.push_back(1); list.remove(1); list.remove(2); });
  list.add(2, [&] { calls.push_back(2); });
  list.add(3, [&] { calls.push_back(3); });
  list.notify();
  EXPECT_EQ(calls, (std::vector<int>{1, 3}));
  EXPECT_EQ(list.size(), 1u);
}

}  // namespace
