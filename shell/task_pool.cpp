// The task pool: one lock guards the waiting list and what every pool thread
// runs. A pool thread takes a task and marks it as its current one in the
// same step, so removal either finds the task waiting or sees it running.
#include "shell/task_pool.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <system_error>

#include "platform/win/message.h"
#include "platform/win/thread.h"

ZTask::~ZTask() {
  if (ZTaskPool* pool = pPool.load()) pool->ForgetTask(this);
}

ZTaskPool::ZTaskPool() = default;

ZTaskPool::~ZTaskPool() {
  StopThreads();
  CancelAllTasks();
}

void ZTaskPool::StartThreads(std::size_t count) {
  std::lock_guard lock(mutex_);
  if (!threads_.empty()) return;
  count = std::max<std::size_t>(count, 1);
  for (std::size_t i = 0; i < count; ++i) {
    auto entry = std::make_unique<ZTaskThread>();
    entry->pPool = this;
    ZTaskThread& started = *entry;
    try {
      entry->pThread = std::make_unique<win::Thread>([this, &started] { ThreadLoop(started); });
    } catch (const std::system_error&) {
      break;  // run with the threads we have
    }
    threads_.push_back(std::move(entry));
  }
}

bool ZTaskPool::AddTask(ZTask* task) {
  if (!task) return false;
  {
    std::lock_guard lock(mutex_);
    ZTaskPool* pool = task->pPool.load();
    if ((pool && pool != this) || queued_.count(task)) return false;
    tasks_.push_back(task);
    queued_.insert(task);
    task->pPool = this;
  }
  wake_.notify_one();
  return true;
}

bool ZTaskPool::HasTask(ZTask* task) {
  std::lock_guard lock(mutex_);
  return queued_.count(task) > 0;
}

void ZTaskPool::RemoveTask(ZTask* task) {
  if (!task) return;
  {
    std::lock_guard lock(mutex_);
    // Out of the list first, so that no pool thread starts it from here on.
    Unqueue(task);
    task->Cancel();
  }
  WaitForRunElsewhere(task);
  std::lock_guard lock(mutex_);
  DetachIfIdle(task);
}

void ZTaskPool::CancelAllTasks() {
  std::lock_guard lock(mutex_);
  std::deque<ZTask*> dropped;
  dropped.swap(tasks_);
  queued_.clear();
  for (ZTask* task : dropped) {
    task->Cancel();
    DetachIfIdle(task);
  }
}

void ZTaskPool::StopThreads() {
  std::vector<win::Thread*> joining;
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    for (auto& entry : threads_) {
      entry->bStop = true;
      if (entry->pCurrent) entry->pCurrent->Cancel();
      joining.push_back(entry->pThread.get());
    }
  }
  wake_.notify_all();
  // Each join answers messages sent to this thread, so a task blocked in
  // SendMessage to it finishes.
  for (win::Thread* thread : joining) thread->Join();
  std::lock_guard lock(mutex_);
  threads_.clear();
  stop_ = false;
}

void ZTaskPool::ThreadLoop(ZTaskThread& entry) {
  {
    std::lock_guard lock(mutex_);
    entry.threadId = std::this_thread::get_id();
  }
  ZTask* task = nullptr;
  while (GetTask(entry, task) == kTaken) {
    task->Run();
    FinishRun(entry);  // touches the task only if it still exists
  }
}

int ZTaskPool::GetTask(ZTaskThread& entry, ZTask*& out) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (stop_ || entry.bStop) return kStopped;
    auto next = FirstRunnable();
    if (next != tasks_.end()) {
      out = *next;
      tasks_.erase(next);
      queued_.erase(out);
      entry.pCurrent = out;
      return kTaken;
    }
    wake_.wait(lock);
  }
}

void ZTaskPool::FinishRun(ZTaskThread& entry) {
  {
    std::lock_guard lock(mutex_);
    // Null when the task was deleted during its run.
    ZTask* task = entry.pCurrent;
    entry.pCurrent = nullptr;
    if (task) DetachIfIdle(task);
    for (int fd : runEndFds_) {
      std::uint64_t one = 1;
      [[maybe_unused]] ssize_t n = write(fd, &one, sizeof one);
    }
  }
  runEnded_.notify_all();
}

void ZTaskPool::ForgetTask(ZTask* task) {
  {
    std::lock_guard lock(mutex_);
    Unqueue(task);
  }
  WaitForRunElsewhere(task);
  std::lock_guard lock(mutex_);
  for (auto& entry : threads_)
    if (entry->pCurrent == task) entry->pCurrent = nullptr;  // a task deleting itself in Run
  task->pPool = nullptr;
}

void ZTaskPool::WaitForRunElsewhere(const ZTask* task) {
  int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd < 0) {
    std::unique_lock lock(mutex_);
    runEnded_.wait(lock, [&] { return !IsRunningElsewhere(task); });
    return;
  }
  {
    std::lock_guard lock(mutex_);
    runEndFds_.push_back(fd);
  }
  win::WaitProcessingSends(
      [&] {
        std::uint64_t count;
        [[maybe_unused]] ssize_t n = read(fd, &count, sizeof count);  // drained before the check: no lost wake
        std::lock_guard lock(mutex_);
        return !IsRunningElsewhere(task);
      },
      INFINITE, &fd, 1);
  {
    std::lock_guard lock(mutex_);
    std::erase(runEndFds_, fd);
  }
  close(fd);
}

void ZTaskPool::Unqueue(ZTask* task) {
  if (queued_.erase(task) == 0) return;
  tasks_.erase(std::find(tasks_.begin(), tasks_.end(), task));
}

bool ZTaskPool::IsRunning(const ZTask* task) const {
  return std::any_of(threads_.begin(), threads_.end(), [&](const auto& entry) { return entry->pCurrent == task; });
}

bool ZTaskPool::IsRunningElsewhere(const ZTask* task) const {
  auto self = std::this_thread::get_id();
  return std::any_of(threads_.begin(), threads_.end(),
                     [&](const auto& entry) { return entry->pCurrent == task && entry->threadId != self; });
}

std::deque<ZTask*>::iterator ZTaskPool::FirstRunnable() {
  // A task queued again while it runs waits for that run to end.
  return std::find_if(tasks_.begin(), tasks_.end(), [this](const ZTask* task) { return !IsRunning(task); });
}

void ZTaskPool::DetachIfIdle(ZTask* task) {
  if (!queued_.count(task) && !IsRunning(task)) task->pPool = nullptr;
}
