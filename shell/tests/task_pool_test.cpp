// Tests of the task pool: starting, queuing once, removal of waiting and
// running tasks, owners that delete finished tasks, stopping (also while a
// task sends to the stopping thread) and a long backlog.
#include "shell/task_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <latch>
#include <memory>
#include <mutex>
#include <semaphore>
#include <set>
#include <thread>
#include <vector>

#include "platform/win/message.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kPatience = 20s;  // only reached when something hangs

// Counts events and lets the test wait for a number of them.
class Counter {
 public:
  void Add() {
    std::lock_guard lock(mutex_);
    ++count_;
    changed_.notify_all();
  }
  bool WaitFor(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kPatience, [&] { return count_ >= count; });
  }
  int Value() {
    std::lock_guard lock(mutex_);
    return count_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

// A task whose run is a function; it counts its runs and cancels, and Run
// may wait until the test lets it go or until it is cancelled.
class FnTask : public ZTask {
 public:
  explicit FnTask(std::function<void(FnTask&)> body = {}) : body_(std::move(body)) {}

  void Run() override {
    int running = ++concurrent;
    if (running > 1) ranConcurrently = true;
    if (body_) body_(*this);
    --concurrent;
    runs.Add();
  }
  void Cancel() override {
    cancelled = true;
    cancels.fetch_add(1);
    cancelSeen.release();
  }

  // For bodies: wait until Cancel was called.
  bool WaitForCancel() { return cancelSeen.try_acquire_for(kPatience); }

  Counter runs;
  std::atomic<int> cancels{0};
  std::atomic<bool> cancelled{false};
  std::atomic<int> concurrent{0};
  std::atomic<bool> ranConcurrently{false};
  std::binary_semaphore entered{0};
  std::binary_semaphore proceed{0};

 private:
  std::binary_semaphore cancelSeen{0};
  std::function<void(FnTask&)> body_;
};

void EnterAndWait(FnTask& task) {
  task.entered.release();
  EXPECT_TRUE(task.proceed.try_acquire_for(kPatience));
}

TEST(ZTaskPool, StartsMaxOfCountAndOneThreadsOnlyOnce) {
  struct Case {
    std::size_t asked;
    std::size_t threads;
  };
  for (Case c : {Case{0, 1}, Case{3, 3}}) {
    ZTaskPool pool;
    pool.StartThreads(c.asked);
    pool.StartThreads(c.asked + 4);  // already started: none more
    // All of these must run at once, which needs c.threads threads.
    std::latch together(static_cast<std::ptrdiff_t>(c.threads));
    std::vector<std::unique_ptr<FnTask>> meeting;
    for (std::size_t i = 0; i < c.threads; ++i) {
      meeting.push_back(std::make_unique<FnTask>([&](FnTask&) { together.arrive_and_wait(); }));
      ASSERT_TRUE(pool.AddTask(meeting.back().get()));
    }
    for (auto& task : meeting) ASSERT_TRUE(task->runs.WaitFor(1)) << c.asked;
    // And no more threads than that take part in later work.
    std::mutex mutex;
    std::set<std::thread::id> seen;
    std::vector<std::unique_ptr<FnTask>> later;
    for (int i = 0; i < 64; ++i) {
      later.push_back(std::make_unique<FnTask>([&](FnTask&) {
        std::lock_guard lock(mutex);
        seen.insert(std::this_thread::get_id());
      }));
      ASSERT_TRUE(pool.AddTask(later.back().get()));
    }
    for (auto& task : later) ASSERT_TRUE(task->runs.WaitFor(1));
    EXPECT_LE(seen.size(), c.threads) << c.asked;
    pool.StopThreads();
  }
}

TEST(ZTaskPool, QueuesATaskOnceWhileItWaitsAndAgainWhileItRunsNeverTwoRunsAtOnce) {
  ZTaskPool pool;
  FnTask task(EnterAndWait);
  EXPECT_FALSE(pool.AddTask(nullptr));
  ASSERT_TRUE(pool.AddTask(&task));
  EXPECT_FALSE(pool.AddTask(&task));
  EXPECT_TRUE(pool.HasTask(&task));
  pool.StartThreads(4);
  ASSERT_TRUE(task.entered.try_acquire_for(kPatience));
  EXPECT_FALSE(pool.HasTask(&task));  // running is not waiting
  ASSERT_TRUE(pool.AddTask(&task));   // so it may be queued again
  EXPECT_FALSE(pool.AddTask(&task));
  task.proceed.release();
  ASSERT_TRUE(task.entered.try_acquire_for(kPatience));
  task.proceed.release();
  ASSERT_TRUE(task.runs.WaitFor(2));
  pool.StopThreads();
  EXPECT_EQ(task.runs.Value(), 2);
  EXPECT_FALSE(task.ranConcurrently);
}

// One pool thread is held by a blocker, so the removed task is still waiting
// when it is removed; it is cancelled and never runs, while a task queued
// after it does.
TEST(ZTaskPool, RemovingAWaitingTaskCancelsItAndItNeverRuns) {
  ZTaskPool pool;
  pool.StartThreads(1);
  FnTask blocker(EnterAndWait);
  FnTask removed;
  FnTask after;
  ASSERT_TRUE(pool.AddTask(&blocker));
  ASSERT_TRUE(blocker.entered.try_acquire_for(kPatience));
  ASSERT_TRUE(pool.AddTask(&removed));
  ASSERT_TRUE(pool.AddTask(&after));
  pool.RemoveTask(&removed);
  pool.RemoveTask(nullptr);
  EXPECT_EQ(removed.cancels.load(), 1);
  EXPECT_FALSE(pool.HasTask(&removed));
  blocker.proceed.release();
  ASSERT_TRUE(after.runs.WaitFor(1));
  pool.StopThreads();
  EXPECT_EQ(removed.runs.Value(), 0);
}

// The run goes on for a while after it saw the cancel; RemoveTask must not
// return before the run has ended.
TEST(ZTaskPool, RemovingARunningTaskCancelsItAndReturnsAfterItsRun) {
  ZTaskPool pool;
  pool.StartThreads(2);
  std::atomic<bool> runEnded{false};
  FnTask task([&](FnTask& self) {
    self.entered.release();
    EXPECT_TRUE(self.WaitForCancel());
    for (int i = 0; i < 2000; ++i) std::this_thread::yield();
    runEnded = true;
  });
  ASSERT_TRUE(pool.AddTask(&task));
  ASSERT_TRUE(task.entered.try_acquire_for(kPatience));
  pool.RemoveTask(&task);
  EXPECT_TRUE(runEnded);
  EXPECT_EQ(task.cancels.load(), 1);
  pool.StopThreads();
}

// RemoveTask on the thread that a running task sends to answers the send
// while it waits, as a join does.
TEST(ZTaskPool, RemovingARunningTaskThatSendsToTheRemovingThreadCompletes) {
  constexpr UINT kAsk = WM_USER + 9;
  std::atomic<bool> removing{false};
  std::atomic<bool> answeredDuringRemove{false};
  HWND window = win::CreateMessageWindow({"TaskPoolTest", "", nullptr, 0, 0}, [&](HWND, UINT msg, WPARAM, LPARAM) {
    if (msg == kAsk) answeredDuringRemove = removing.load();
    return LRESULT{0};
  });
  ASSERT_NE(window, nullptr);
  ZTaskPool pool;
  pool.StartThreads(1);
  FnTask task([&](FnTask& self) {
    EnterAndWait(self);
    win::SendMessage(window, kAsk, 0, 0);
  });
  ASSERT_TRUE(pool.AddTask(&task));
  ASSERT_TRUE(task.entered.try_acquire_for(kPatience));
  removing = true;
  task.proceed.release();
  pool.RemoveTask(&task);
  EXPECT_TRUE(answeredDuringRemove);
  EXPECT_EQ(task.runs.Value(), 1);
  pool.StopThreads();
  win::DestroyWindow(window);
}

// Reports its end to its owner as the last act of Run; the owner may delete
// it right there.
class ReportingTask : public ZTask {
 public:
  explicit ReportingTask(std::function<void(ReportingTask*)> done) : done_(std::move(done)) {}
  void Run() override {
    auto done = done_;  // a copy, as the call may delete this
    done(this);
  }

 private:
  std::function<void(ReportingTask*)> done_;
};

// Owners delete each task as soon as it reports completion: on the pool
// thread from inside Run, or on another thread while Run is still returning.
// A stop afterwards must touch none of them (the sanitizer builds see any
// access).
TEST(ZTaskPool, OwnersMayDeleteFinishedTasksFromTheirCompletionPath) {
  constexpr int kTasks = 200;
  ZTaskPool pool;
  pool.StartThreads(4);
  Counter deleted;
  std::mutex mutex;
  std::condition_variable ready;
  std::vector<ZTask*> toDelete;
  std::thread deleter([&] {
    for (int n = 0; n < kTasks / 2; ++n) {
      std::unique_lock lock(mutex);
      if (!ready.wait_for(lock, kPatience, [&] { return !toDelete.empty(); })) return;
      ZTask* task = toDelete.back();
      toDelete.pop_back();
      lock.unlock();
      delete task;
      deleted.Add();
    }
  });
  auto deleteHere = [&](ReportingTask* task) {
    delete task;
    deleted.Add();
  };
  auto handToDeleter = [&](ReportingTask* task) {
    std::lock_guard lock(mutex);
    toDelete.push_back(task);
    ready.notify_one();
  };
  for (int i = 0; i < kTasks; ++i) {
    auto* task = i % 2 == 0 ? new ReportingTask(deleteHere) : new ReportingTask(handToDeleter);
    ASSERT_TRUE(pool.AddTask(task));
  }
  ASSERT_TRUE(deleted.WaitFor(kTasks));
  deleter.join();
  pool.StopThreads();
}

TEST(ZTaskPool, StopCancelsRunningTasksKeepsWaitingOnesAndAnswersSendsToTheStopper) {
  constexpr UINT kAsk = WM_USER + 10;
  std::atomic<bool> stopping{false};
  std::atomic<bool> answeredDuringStop{false};
  HWND window = win::CreateMessageWindow({"TaskPoolTest", "", nullptr, 0, 0}, [&](HWND, UINT msg, WPARAM, LPARAM) {
    if (msg == kAsk) answeredDuringStop = stopping.load();
    return LRESULT{0};
  });
  ASSERT_NE(window, nullptr);
  ZTaskPool pool;
  pool.StartThreads(2);
  FnTask untilCancelled([](FnTask& self) {
    self.entered.release();
    EXPECT_TRUE(self.WaitForCancel());
  });
  FnTask sending([&](FnTask& self) {
    self.entered.release();
    EXPECT_TRUE(self.WaitForCancel());
    win::SendMessage(window, kAsk, 0, 0);  // only the stopping thread's join can answer
  });
  FnTask waiting;
  ASSERT_TRUE(pool.AddTask(&untilCancelled));
  ASSERT_TRUE(pool.AddTask(&sending));
  ASSERT_TRUE(untilCancelled.entered.try_acquire_for(kPatience));
  ASSERT_TRUE(sending.entered.try_acquire_for(kPatience));
  ASSERT_TRUE(pool.AddTask(&waiting));
  stopping = true;
  pool.StopThreads();
  EXPECT_TRUE(answeredDuringStop);
  EXPECT_EQ(untilCancelled.cancels.load(), 1);
  EXPECT_EQ(sending.cancels.load(), 1);
  EXPECT_EQ(waiting.runs.Value(), 0);
  EXPECT_TRUE(pool.HasTask(&waiting));
  pool.StartThreads(1);  // a stopped pool starts again
  ASSERT_TRUE(waiting.runs.WaitFor(1));
  pool.StopThreads();
  win::DestroyWindow(window);
}

TEST(ZTaskPool, CancelAllTasksDropsWaitingTasksAndLetsTheRunningOneFinish) {
  ZTaskPool pool;
  pool.StartThreads(1);
  FnTask running(EnterAndWait);
  FnTask waitingA;
  FnTask waitingB;
  ASSERT_TRUE(pool.AddTask(&running));
  ASSERT_TRUE(running.entered.try_acquire_for(kPatience));
  ASSERT_TRUE(pool.AddTask(&waitingA));
  ASSERT_TRUE(pool.AddTask(&waitingB));
  pool.CancelAllTasks();
  EXPECT_EQ(waitingA.cancels.load(), 1);
  EXPECT_EQ(waitingB.cancels.load(), 1);
  EXPECT_EQ(running.cancels.load(), 0);
  EXPECT_FALSE(pool.HasTask(&waitingA));
  running.proceed.release();
  ASSERT_TRUE(running.runs.WaitFor(1));
  pool.StopThreads();
  EXPECT_EQ(waitingA.runs.Value() + waitingB.runs.Value(), 0);
}

TEST(ZTaskPool, MoreThanTenThousandQueuedTasksAllRun) {
  constexpr int kTasks = 10'050;
  ZTaskPool pool;
  Counter ran;
  std::vector<std::unique_ptr<FnTask>> tasks;
  for (int i = 0; i < kTasks; ++i) {
    tasks.push_back(std::make_unique<FnTask>([&](FnTask&) { ran.Add(); }));
    ASSERT_TRUE(pool.AddTask(tasks.back().get()));
  }
  pool.StartThreads(2);
  ASSERT_TRUE(ran.WaitFor(kTasks));
  pool.StopThreads();
  for (auto& task : tasks) ASSERT_EQ(task->runs.Value(), 1);
}

// A task outlives its pool: the pool lets go of it, so deleting it later
// touches nothing of the pool.
TEST(ZTaskPool, ATaskMayOutliveThePoolItWasQueuedIn) {
  auto finished = std::make_unique<FnTask>();
  auto waiting = std::make_unique<FnTask>();
  {
    ZTaskPool pool;
    pool.StartThreads(1);
    ASSERT_TRUE(pool.AddTask(finished.get()));
    ASSERT_TRUE(finished->runs.WaitFor(1));
    pool.StopThreads();
    ASSERT_TRUE(pool.AddTask(waiting.get()));
  }
  EXPECT_EQ(waiting->cancels.load(), 1);
  ZTaskPool other;
  EXPECT_TRUE(other.AddTask(waiting.get()));
  other.RemoveTask(waiting.get());
  finished.reset();
  waiting.reset();
}

}  // namespace
