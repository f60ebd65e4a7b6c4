// The task pool of the correction engine: owners queue tasks (ZTask) once
// each, a fixed set of pool threads (ZTaskThread) run them in queue order,
// and a task can be removed or cancelled while it waits or runs. The pool
// never deletes a task.
//
// The pool keeps track of which task each thread runs and never touches a
// task after its Run has returned, so an owner may delete a finished task
// from its completion path, even from inside Run on the pool thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

namespace win {
class Thread;
}

class ZTaskPool;

class ZTask {
 public:
  ZTask() = default;
  // Takes the task out of its pool and waits for a run on another thread to
  // end. A task deletes itself from inside Run only as Run's last act.
  virtual ~ZTask();
  ZTask(const ZTask&) = delete;
  ZTask& operator=(const ZTask&) = delete;

  virtual void Run() = 0;
  // Asks a waiting or running task to give up soon. Called from other
  // threads, under the pool's lock: it only sets a flag or the like.
  virtual void Cancel() {}

 private:
  friend class ZTaskPool;
  std::atomic<ZTaskPool*> pPool{nullptr};  // set while queued or running
};

// One pool thread and what it runs; the pool's lock guards the fields.
struct ZTaskThread {
  ZTaskPool* pPool = nullptr;
  std::unique_ptr<win::Thread> pThread;
  ZTask* pCurrent = nullptr;
  bool bStop = false;
  std::thread::id threadId;
};

class ZTaskPool {
 public:
  ZTaskPool();
  ~ZTaskPool();  // stops the threads, cancels and drops waiting tasks
  ZTaskPool(const ZTaskPool&) = delete;
  ZTaskPool& operator=(const ZTaskPool&) = delete;

  // Starts max(count, 1) threads, unless the pool already has threads.
  void StartThreads(std::size_t count);
  // False for null or a task already waiting; a running task may be queued
  // again (it then runs again, never on two threads at once).
  bool AddTask(ZTask* task);
  bool HasTask(ZTask* task);  // waiting, not running
  // A waiting task is taken out (it never runs) and cancelled; a running
  // one is cancelled and the call returns after its Run has returned.
  void RemoveTask(ZTask* task);
  // Cancels and drops every waiting task; running tasks go on.
  void CancelAllTasks();
  // Cancels the running tasks and joins every thread, answering messages
  // sent to the calling thread meanwhile. Waiting tasks stay queued. Not
  // from a task.
  void StopThreads();

 private:
  friend class ZTask;
  enum GetResult { kTaken = 0, kStopped = 2 };

  void ThreadLoop(ZTaskThread& entry);
  int GetTask(ZTaskThread& entry, ZTask*& out);
  void FinishRun(ZTaskThread& entry);
  // The part of RemoveTask a dying task needs: no Cancel, and a run on the
  // calling thread (the task deleting itself) is forgotten.
  void ForgetTask(ZTask* task);
  // Waits, answering messages sent to this thread, until no other thread
  // runs the task. Called without mutex_.
  void WaitForRunElsewhere(const ZTask* task);
  // The following expect mutex_ held.
  void Unqueue(ZTask* task);
  bool IsRunning(const ZTask* task) const;
  bool IsRunningElsewhere(const ZTask* task) const;
  std::deque<ZTask*>::iterator FirstRunnable();
  void DetachIfIdle(ZTask* task);

  std::mutex mutex_;
  std::condition_variable wake_;      // a task was queued or stop was asked
  std::condition_variable runEnded_;  // for waiters without an event fd
  std::vector<int> runEndFds_;        // event fds of waiters in WaitForRunElsewhere
  std::deque<ZTask*> tasks_;
  std::unordered_set<ZTask*> queued_;  // the same tasks, for quick lookup
  bool stop_ = false;
  std::vector<std::unique_ptr<ZTaskThread>> threads_;
};
