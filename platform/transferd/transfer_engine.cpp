// Tasks, workers and notices of the transfer library; see transfer_engine.h.
#include "platform/transferd/transfer_engine.h"

#include <algorithm>

namespace transferd::detail {
namespace {

// Upper bound for StartWork. For example, 40 becomes 16 and 0 becomes 1.
constexpr int kMaxParallel = 16;

// Shared by every engine in the process. fetch_add returns the old value, so ids start at 1 and 0
// is never handed out.
std::atomic<std::int64_t> nextTaskId{1};

}  // namespace

// The notice thread starts at once. Its id is stored under lock_ because Unregister reads it under
// the same lock to tell whether it is running on that thread.
TransferEngine::TransferEngine(Runner runner, Deliver deliver)
    : runner_(std::move(runner)), deliver_(std::move(deliver)) {
  noticeThread_ = std::thread([this] { NoticeLoop(); });
  std::lock_guard guard(lock_);
  noticeThreadId_ = noticeThread_.get_id();
}

// stopping_ and every cancel flag are set under the lock. The workers are then moved out so they
// can be joined after unlocking, since each worker needs lock_ to see stopping_. Both loops return
// on stopping_, so queued notices are dropped.
TransferEngine::~TransferEngine() {
  std::vector<std::thread> workers;
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
    for (auto& [id, task] : tasks_) task.cancel->store(true);
    workers.swap(workers_);
  }
  workAvailable_.notify_all();
  noticeAvailable_.notify_all();
  for (std::thread& worker : workers) worker.join();
  noticeThread_.join();
}

// The id is taken outside the lock. notify_one wakes a single worker. If none has started, the
// task stays queued until StartWork.
std::int64_t TransferEngine::Add(std::string url, std::string path) {
  std::int64_t id = nextTaskId.fetch_add(1);
  {
    std::lock_guard guard(lock_);
    Task task;
    task.view.id = id;
    task.view.url = std::move(url);
    task.view.path = std::move(path);
    tasks_.emplace(id, std::move(task));
    queued_.push_back(id);
  }
  workAvailable_.notify_one();
  return id;
}

bool TransferEngine::IsWorking() const {
  std::lock_guard guard(lock_);
  return !workers_.empty();
}

// Does nothing while stopping or once workers exist, so repeated calls cannot add threads.
void TransferEngine::StartWork(int parallel) {
  std::lock_guard guard(lock_);
  if (stopping_ || !workers_.empty()) return;
  parallel = std::clamp(parallel, 1, kMaxParallel);
  for (int i = 0; i < parallel; ++i) workers_.emplace_back([this] { WorkerLoop(); });
}

bool TransferEngine::Find(std::int64_t id, TaskView& out) const {
  std::lock_guard guard(lock_);
  auto it = tasks_.find(id);
  if (it == tasks_.end()) return false;
  out = it->second.view;
  return true;
}

// The cancel flag is raised so a runner in progress can give up. The id is removed from the queue
// and from pending notices. A worker still running the task will not find it afterwards and sends
// no notice.
bool TransferEngine::Forget(std::int64_t id) {
  std::lock_guard guard(lock_);
  auto it = tasks_.find(id);
  if (it == tasks_.end()) return false;
  it->second.cancel->store(true);
  tasks_.erase(it);
  std::erase(queued_, id);
  std::erase_if(notices_, [id](const Notice& notice) { return notice.id == id; });
  return true;
}

// A null listener is ignored, and so is a duplicate.
void TransferEngine::Register(void* listener) {
  if (!listener) return;
  {
    std::lock_guard guard(lock_);
    if (IsRegistered(listener)) return;
    listeners_.push_back(listener);
    // Tasks whose notice to everyone has already gone out are told to the
    // newcomer on its own; those still waiting will include it anyway.
    for (const auto& [id, task] : tasks_) {
      // A broadcast still in the queue reads listeners_ when it is delivered, so the newcomer is
      // included anyway. Replaying only tasks whose broadcast was already taken keeps the newcomer
      // from getting a notice twice.
      if (task.broadcastTaken) notices_.push_back({id, listener});
    }
  }
  noticeAvailable_.notify_one();
}

// The listener and its own queued notices are removed first. Then Unregister waits while a
// delivery to it is in progress. On the notice thread that wait would never end, because only that
// thread clears inDelivery_.
void TransferEngine::Unregister(void* listener) {
  std::unique_lock guard(lock_);
  std::erase(listeners_, listener);
  std::erase_if(notices_, [listener](const Notice& notice) { return notice.only == listener; });
  if (std::this_thread::get_id() == noticeThreadId_) return;
  deliveryDone_.wait(guard, [&] { return inDelivery_ != listener; });
}

bool TransferEngine::IsRegistered(void* listener) const {
  return std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end();
}

void TransferEngine::WorkerLoop() {
  std::unique_lock guard(lock_);
  for (;;) {
    workAvailable_.wait(guard, [&] { return stopping_ || !queued_.empty(); });
    if (stopping_) return;
    std::int64_t id = queued_.front();
    queued_.pop_front();
    auto it = tasks_.find(id);
    if (it == tasks_.end()) continue;
    it->second.view.state = TaskState::kRunning;
    TaskView view = it->second.view;
    // The shared_ptr keeps the flag alive while the runner uses it, even if Forget erases the task
    // meanwhile.
    std::shared_ptr<std::atomic<bool>> cancel = it->second.cancel;

    // The lock is released while the transfer runs, so Add, Find, Forget and notices are not
    // blocked.
    guard.unlock();
    std::string answer;
    std::string error;
    bool succeeded = runner_(view, *cancel, answer, error);
    guard.lock();

    // The task is looked up again because Forget may have erased it, which would leave the old
    // iterator dangling.
    it = tasks_.find(id);
    if (it == tasks_.end()) continue;  // forgotten meanwhile: nobody waits for it
    it->second.view.state = succeeded ? TaskState::kFinished : TaskState::kFailed;
    it->second.view.answer = std::move(answer);
    it->second.view.error = std::move(error);
    // A null target means every listener registered when the notice is delivered.
    notices_.push_back({id, nullptr});
    noticeAvailable_.notify_one();
  }
}

void TransferEngine::NoticeLoop() {
  std::unique_lock guard(lock_);
  for (;;) {
    noticeAvailable_.wait(guard, [&] { return stopping_ || !notices_.empty(); });
    if (stopping_) return;
    Notice notice = notices_.front();
    notices_.pop_front();
    auto it = tasks_.find(notice.id);
    if (it == tasks_.end()) continue;
    // The outcome is read from the task's state at delivery time. Replays use the same state.
    bool finished = it->second.view.state == TaskState::kFinished;
    std::vector<void*> targets;
    if (notice.only) {
      targets.push_back(notice.only);
    } else {
      // The copy lets listeners change while the lock is released. Each listener is rechecked
      // before its turn.
      targets = listeners_;
      it->second.broadcastTaken = true;
    }
    // A notice that has begun reaches every listener it was meant for, even
    // when one of them forgets the task on the way.
    for (void* listener : targets) {
      if (stopping_) return;
      if (!IsRegistered(listener)) continue;
      // Unregister waits on this value to know whether a delivery to its listener is in progress.
      inDelivery_ = listener;
      guard.unlock();
      try {
        // Called without the lock, so a listener can call back into the engine, for example to
        // Find or Forget the task.
        deliver_(listener, notice.id, finished);
      } catch (...) {
        // A listener's failure must not end the notices of the others.
      }
      guard.lock();
      inDelivery_ = nullptr;
      // Wakes any Unregister call that is waiting for this delivery to end.
      deliveryDone_.notify_all();
    }
  }
}

}  // namespace transferd::detail
