// The machinery behind the downloader and the uploader: a table of tasks
// with 64-bit ids, worker threads that run them, and one notice thread that
// tells the registered listeners how each task ended.
//
// Promises about notices (the reason this is not a plain thread pool):
// - every task that got an id ends with exactly one notice, finished or
//   failed, to each listener, unless the task is forgotten first (Forget);
// - notices come from the notice thread, one at a time, never from the
//   thread that started the task nor from inside Add;
// - a listener registered after a task ended still learns of it, as long
//   as the task has not been forgotten: the outcome stays in the table until
//   the owner forgets the task, so an id is never missed for having come
//   back before the caller stored it or before its listener was added;
// - after Unregister returns the listener gets no further notice (Unregister
//   waits for a notice in progress to that listener, except on the notice
//   thread itself).
// Not for use outside platform/transferd.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace transferd::detail {

enum class TaskState { kQueued, kRunning, kFinished, kFailed };

struct TaskView {
  std::int64_t id = 0;
  std::string url;
  std::string path;
  TaskState state = TaskState::kQueued;
  std::string answer;  // what the far side answered (uploads)
  std::string error;   // why it failed
};

class TransferEngine {
 public:
  // Runs one task on a worker: true when it succeeded. `cancel` turns true
  // when the task is forgotten or the engine ends.
  using Runner = std::function<bool(const TaskView& task, const std::atomic<bool>& cancel, std::string& answer,
                                    std::string& error)>;
  // Hands a notice to a listener; called on the notice thread.
  using Deliver = std::function<void(void* listener, std::int64_t id, bool finished)>;

  TransferEngine(Runner runner, Deliver deliver);
  // Abandons running transfers, drops notices not yet given, joins the threads.
  ~TransferEngine();
  TransferEngine(const TransferEngine&) = delete;
  TransferEngine& operator=(const TransferEngine&) = delete;

  // Queues a task; its id (from a process-wide counter that starts at 1).
  // Tasks wait until StartWork has been called.
  std::int64_t Add(std::string url, std::string path);
  bool IsWorking() const;
  // Starts `parallel` workers (1 to 16) when none run; later calls change nothing.
  void StartWork(int parallel);
  // A copy of the task; false for an unknown id.
  bool Find(std::int64_t id, TaskView& out) const;
  // Forgets the task: a running transfer is abandoned, a notice not yet
  // given is dropped. False for an unknown id.
  bool Forget(std::int64_t id);

  // Adding a listener twice keeps one entry.
  void Register(void* listener);
  void Unregister(void* listener);

 private:
  struct Task {
    TaskView view;
    std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
    bool broadcastTaken = false;  // the notice to all listeners has left the queue
  };
  struct Notice {
    std::int64_t id;
    void* only;  // null: every listener registered when the notice is given
  };

  void WorkerLoop();
  void NoticeLoop();
  bool IsRegistered(void* listener) const;

  Runner runner_;
  Deliver deliver_;

  mutable std::mutex lock_;
  std::condition_variable workAvailable_;
  std::condition_variable noticeAvailable_;
  std::condition_variable deliveryDone_;
  std::map<std::int64_t, Task> tasks_;
  std::deque<std::int64_t> queued_;
  std::deque<Notice> notices_;
  std::vector<void*> listeners_;
  void* inDelivery_ = nullptr;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
  std::thread noticeThread_;
  std::thread::id noticeThreadId_;
};

}  // namespace transferd::detail
