#include "framework/util/critsec.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using Qvpf::CCriticalSection2;
using Qvpf::CCriticalSection2Guard;

TEST(CriticalSection2, SerialisesThreads) {
  CCriticalSection2 lock;
  long counter = 0;  // unsynchronised except by the lock
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        EnterCriticalSection(&lock.m_cs);
        const long seen = counter;
        counter = seen + 1;
        LeaveCriticalSection(&lock.m_cs);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 80000);
}

TEST(CriticalSection2, OwnerMayEnterAgainAndOthersWait) {
  CCriticalSection2 lock;
  {
    CCriticalSection2Guard outer(lock);
    CCriticalSection2Guard inner(lock);  // the same thread enters again
    bool other = true;
    std::thread([&] {
      other = TryEnterCriticalSection(lock.Get()) != FALSE;
      if (other) LeaveCriticalSection(lock.Get());
    }).join();
    EXPECT_FALSE(other);
  }
  bool other = false;
  std::thread([&] {
    other = TryEnterCriticalSection(lock.Get()) != FALSE;
    if (other) LeaveCriticalSection(lock.Get());
  }).join();
  EXPECT_TRUE(other);
}

TEST(CriticalSection2, DeletesThroughTheVirtualDestructor) {
  struct Derived : CCriticalSection2 {
    bool* gone;
    explicit Derived(bool* g) : gone(g) {}
    ~Derived() override { *gone = true; }
  };
  bool gone = false;
  CCriticalSection2* lock = new Derived(&gone);
  EnterCriticalSection(&lock->m_cs);
  LeaveCriticalSection(&lock->m_cs);
  delete lock;
  EXPECT_TRUE(gone);
}

}  // namespace
