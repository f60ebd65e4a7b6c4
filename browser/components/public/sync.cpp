#include "browser/components/public/sync.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace Sync {

SyncObjectBase::SyncObjectBase(win::NamedEvent handle) : handle_(std::move(handle)) {}
SyncObjectBase::~SyncObjectBase() = default;  // the handle closes itself
bool SyncObjectBase::IsValid() const { return handle_.IsValid(); }
int SyncObjectBase::Error() const { return handle_.Error(); }
win::NamedEvent& SyncObjectBase::Handle() { return handle_; }

AbstractLock::~AbstractLock() = default;

// An unnamed mutex with the named one's rules: owned by a thread, locked
// again by its owner, unlocked only by its owner.
class MutexLock::LocalMutex {
 public:
  void Lock() {
    const auto me = std::this_thread::get_id();
    std::unique_lock lock(mutex_);
    if (owner_ == me) {
      ++depth_;
      return;
    }
    free_.wait(lock, [&] { return depth_ == 0; });
    owner_ = me;
    depth_ = 1;
  }

  bool Unlock() {
    std::lock_guard lock(mutex_);
    if (depth_ == 0 || owner_ != std::this_thread::get_id()) return false;
    if (--depth_ == 0) {
      owner_ = std::thread::id();
      free_.notify_one();
    }
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable free_;
  std::thread::id owner_;
  int depth_ = 0;
};

MutexLock::MutexLock(const std::string& name) {
  if (name.empty()) {
    local_ = std::make_unique<LocalMutex>();
  } else {
    named_ = win::NamedMutex::Create(name, false);
  }
}

// Closing the handle without Unlock: see the header for what that means.
MutexLock::~MutexLock() = default;

bool MutexLock::IsValid() const { return local_ || (named_ && named_->IsValid()); }
int MutexLock::Error() const { return named_ ? named_->Error() : 0; }
bool MutexLock::AlreadyExisted() const { return named_ && named_->AlreadyExisted(); }

bool MutexLock::Lock() {
  if (local_) {
    local_->Lock();
    return true;
  }
  return named_ && named_->Lock(INFINITE) == WAIT_OBJECT_0;
}

bool MutexLock::Unlock() {
  if (local_) return local_->Unlock();
  return named_ && named_->Unlock();
}

}  // namespace Sync
