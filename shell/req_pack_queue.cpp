// The request queue: a list guarded by one lock, a condition variable that
// wakes the worker, and the copy of the request being handled, so that the
// duplicate test sees a request from its post until its handler returns.
#include "shell/req_pack_queue.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/win/thread.h"

CReqPack::CReqPack(std::int32_t type, std::int64_t id, std::int64_t value1, std::string text1)
    : nType(type), nId(id), nValue1(value1), strText1(std::move(text1)) {}

bool CReqPack::IsSame(const CReqPack& other) const {
  return nType == other.nType && nId == other.nId && nValue1 == other.nValue1 && nValue2 == other.nValue2 &&
         strText1 == other.strText1 && strText2 == other.strText2 && strText3 == other.strText3 &&
         strText4 == other.strText4;
}

CReqPackQueue::CReqPackQueue() = default;

CReqPackQueue::~CReqPackQueue() {
  StopWorkThread();
  ClearReqPacks();
}

void CReqPackQueue::SetOwner(CPackHandle* owner) {
  CPackHandle* none = nullptr;
  owner_.compare_exchange_strong(none, owner);
}

bool CReqPackQueue::StartWorkThread() {
  {
    std::lock_guard lock(mutex_);
    if (worker_ && !stopRequested_) return true;
    // The worker cannot wait for its own end.
    if (worker_ && OnWorkerThread()) return false;
  }
  std::lock_guard life(lifecycle_);
  {
    std::lock_guard lock(mutex_);
    if (worker_ && !stopRequested_) return true;  // started by another thread meanwhile
  }
  JoinWorker();  // one that a handler asked to end
  try {
    auto thread = std::make_unique<win::Thread>([this] { WorkerLoop(); });
    std::lock_guard lock(mutex_);
    worker_ = std::move(thread);
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

bool CReqPackQueue::PostReqPack(const CReqPack& pack) {
  {
    std::lock_guard lock(mutex_);
    if (!worker_) return false;
    requests_.push_back(pack);
  }
  wake_.notify_one();
  return true;
}

bool CReqPackQueue::IsReqPackExist(const CReqPack& pack) {
  std::lock_guard lock(mutex_);
  if (handling_ && current_.IsSame(pack)) return true;
  return std::any_of(requests_.begin(), requests_.end(), [&](const CReqPack& waiting) { return waiting.IsSame(pack); });
}

void CReqPackQueue::StopWorkThread() {
  {
    std::lock_guard lock(mutex_);
    if (!worker_) return;
    if (OnWorkerThread()) {
      stopRequested_ = true;
      return;
    }
  }
  std::lock_guard life(lifecycle_);
  JoinWorker();
}

std::size_t CReqPackQueue::ClearReqPacks() {
  std::lock_guard lock(mutex_);
  const std::size_t dropped = requests_.size();
  requests_.clear();
  return dropped;
}

void CReqPackQueue::WorkerLoop() {
  {
    std::lock_guard lock(mutex_);
    workerId_ = std::this_thread::get_id();
  }
  CReqPack pack;
  while (GetReqPack(pack) == kTaken) {
    if (CPackHandle* owner = owner_.load()) owner->OnPackFinish(&pack);
    EndCurrent();
  }
}

int CReqPackQueue::GetReqPack(CReqPack& out) {
  std::unique_lock lock(mutex_);
  wake_.wait(lock, [this] { return stopRequested_ || !requests_.empty(); });
  // A stop wins over waiting requests, which stay for the next start.
  if (stopRequested_) return kStopped;
  out = std::move(requests_.front());
  requests_.pop_front();
  current_ = out;
  handling_ = true;
  return kTaken;
}

void CReqPackQueue::EndCurrent() {
  std::lock_guard lock(mutex_);
  handling_ = false;
}

bool CReqPackQueue::OnWorkerThread() const { return worker_ && workerId_ == std::this_thread::get_id(); }

void CReqPackQueue::JoinWorker() {
  {
    std::lock_guard lock(mutex_);
    if (!worker_) return;
    stopRequested_ = true;
  }
  wake_.notify_all();
  // Answers messages sent to this thread meanwhile, so a handler blocked in
  // SendMessage to it finishes.
  worker_->Join();
  std::lock_guard lock(mutex_);
  worker_.reset();
  workerId_ = {};
  stopRequested_ = false;
}
