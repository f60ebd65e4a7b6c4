#include "userdata/work_synchroniz_mng.h"

std::string ZWorkSynchronizMng::GetTargetDrive() const {
  std::lock_guard guard(lock_);
  return targetDrive_;
}

void ZWorkSynchronizMng::SetTargetDrive(const std::string& drive) {
  std::lock_guard guard(lock_);
  targetDrive_ = drive;
}

void ZWorkSynchronizMng::PostRequest(const CReqPack& request) {
  std::lock_guard guard(lock_);
  waiting_.push_back(request);
}

bool ZWorkSynchronizMng::HasWaitingRequests() const {
  std::lock_guard guard(lock_);
  return !waiting_.empty();
}

void ZWorkSynchronizMng::AddTask(std::int32_t state) {
  std::lock_guard guard(lock_);
  taskStates_.push_back(state);
}

std::vector<std::int32_t> ZWorkSynchronizMng::GetTaskStates() const {
  std::lock_guard guard(lock_);
  return taskStates_;
}

std::int32_t ZWorkSynchronizMng::GetTaskCount() const {
  std::lock_guard guard(lock_);
  return static_cast<std::int32_t>(taskStates_.size());
}

int ZWorkSynchronizMng::ResetPendingTasks() {
  std::lock_guard guard(lock_);
  for (std::int32_t& state : taskStates_) {
    if (state != kTaskDone && state != kTaskFailed) state = kTaskWaiting;
  }
  return 1;
}

std::int32_t ZWorkSynchronizMng::GetCopyStarted() const {
  std::lock_guard guard(lock_);
  return copyStarted_;
}

void ZWorkSynchronizMng::SetCopyStarted(std::int32_t started) {
  std::lock_guard guard(lock_);
  copyStarted_ = started;
}

ZWorkSynchronizMng& GetWorkSynchronizMng() {
  static ZWorkSynchronizMng manager;
  return manager;
}
