// Tests of the wait queue: 0 refused, order across threads with a long
// backlog of pointer-sized values, and the stop that ends every wait.
#include <gtest/gtest.h>

#include <cstdint>
#include <future>
#include <thread>
#include <vector>

#include "shell/wait_queue.h"

namespace {

TEST(ZWaitQueue, RefusesZeroWithoutWakingAWaiter) {
  ZWaitQueue queue;
  auto popped = std::async(std::launch::async, [&] {
    ZWaitQueue::Value value = 0;
    int result = queue.WaitPop(value);
    return std::pair{result, value};
  });
  EXPECT_FALSE(queue.Push(0));
  EXPECT_EQ(queue.Size(), 0u);
  ASSERT_TRUE(queue.Push(7));
  auto [result, value] = popped.get();
  EXPECT_EQ(result, ZWaitQueue::kPopped);
  EXPECT_EQ(value, 7u);
}

// Values the size of a pointer, beyond 32 bits, more than ten thousand of
// them queued before anyone waits, all arrive in order.
TEST(ZWaitQueue, DeliversAPointerSizedBacklogInOrderToAnotherThread) {
  constexpr ZWaitQueue::Value kCount = 10'050;
  constexpr ZWaitQueue::Value kBase = ZWaitQueue::Value{1} << 40;
  ZWaitQueue queue;
  for (ZWaitQueue::Value i = 1; i <= kCount; ++i) ASSERT_TRUE(queue.Push(kBase + i));
  std::vector<ZWaitQueue::Value> received;
  std::thread consumer([&] {
    for (ZWaitQueue::Value i = 1; i <= kCount; ++i) {
      ZWaitQueue::Value value = 0;
      if (queue.WaitPop(value) != ZWaitQueue::kPopped) return;
      received.push_back(value);
    }
  });
  consumer.join();
  ASSERT_EQ(received.size(), kCount);
  for (ZWaitQueue::Value i = 0; i < kCount; ++i) ASSERT_EQ(received[i], kBase + i + 1);
}

TEST(ZWaitQueue, StopEndsEveryWaitAtOnceAlsoWithValuesQueued) {
  ZWaitQueue queue;
  std::vector<std::future<int>> waiters;
  for (int i = 0; i < 3; ++i)
    waiters.push_back(std::async(std::launch::async, [&] {
      ZWaitQueue::Value value = 0;
      return queue.WaitPop(value);
    }));
  queue.Stop();
  for (auto& waiter : waiters) EXPECT_EQ(waiter.get(), ZWaitQueue::kStopped);
  EXPECT_TRUE(queue.IsStopped());
  ASSERT_TRUE(queue.Push(5));
  ZWaitQueue::Value value = 0;
  EXPECT_EQ(queue.WaitPop(value), ZWaitQueue::kStopped);
  EXPECT_EQ(value, 0u);
  EXPECT_EQ(queue.Size(), 1u);
  queue.Clear();
  EXPECT_EQ(queue.Size(), 0u);
}

}  // namespace
