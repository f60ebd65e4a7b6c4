#include "userdata/work_synchroniz_mng.h"

#include <algorithm>
#include <ctime>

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

void ZWorkSynchronizMng::AddPulledWork(const sWorkSyncInfo& task) {
  AddPulledWork(task, static_cast<std::int64_t>(std::time(nullptr)));
}

void ZWorkSynchronizMng::AddPulledWork(const sWorkSyncInfo& task, std::int64_t now) {
  if (task.strFolder.empty()) return;
  std::lock_guard guard(lock_);
  if (tasks_.count(task.strFolder)) return;
  sWorkSyncInfo added = task;
  added.tAdded = now;
  tasks_.emplace(added.strFolder, added);
}

std::int32_t ZWorkSynchronizMng::GetWorkCopyState(const std::string& workId, sWorkSyncInfo& out) const {
  std::lock_guard guard(lock_);
  for (const auto& [folder, task] : tasks_) {
    if (task.strWorkId == workId) {
      out = task;
      return 1;
    }
  }
  return 0;
}

std::int32_t ZWorkSynchronizMng::GetUnitTestCopyState(std::int32_t classId, std::int32_t codeId,
                                                      sWorkSyncInfo& out) const {
  std::lock_guard guard(lock_);
  for (const auto& [folder, task] : tasks_) {
    if (task.nClassID == classId && task.nCodeID == codeId) {
      out = task;
      return 1;
    }
  }
  return 0;
}

void ZWorkSynchronizMng::RemovePulledWork(const std::string& workId) {
  std::lock_guard guard(lock_);
  auto found = std::find_if(tasks_.begin(), tasks_.end(), [&](const auto& entry) {
    return entry.second.strWorkId == workId;
  });
  if (found != tasks_.end()) tasks_.erase(found);
}

void ZWorkSynchronizMng::RemovePulledUnitTest(std::int32_t classId, std::int32_t codeId) {
  std::lock_guard guard(lock_);
  auto found = std::find_if(tasks_.begin(), tasks_.end(), [&](const auto& entry) {
    return entry.second.nClassID == classId && entry.second.nCodeID == codeId;
  });
  if (found != tasks_.end()) tasks_.erase(found);
}

bool ZWorkSynchronizMng::FindCopyTask(const std::string& folder, sWorkSyncInfo& out) const {
  std::lock_guard guard(lock_);
  auto found = tasks_.find(folder);
  if (found == tasks_.end()) return false;
  out = found->second;
  return true;
}

void ZWorkSynchronizMng::GetCopyTasks(std::vector<sWorkSyncInfo>& out) const {
  out.clear();
  {
    std::lock_guard guard(lock_);
    for (const auto& [folder, task] : tasks_) out.push_back(task);
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const sWorkSyncInfo& a, const sWorkSyncInfo& b) { return a.tAdded > b.tAdded; });
}

bool ZWorkSynchronizMng::SetTaskState(const std::string& folder, std::int32_t state) {
  std::lock_guard guard(lock_);
  auto found = tasks_.find(folder);
  if (found == tasks_.end()) return false;
  found->second.nState = state;
  return true;
}

namespace {
bool IsFinished(std::int32_t state) {
  return state == ZWorkSynchronizMng::kTaskDone || state == ZWorkSynchronizMng::kTaskFailed;
}
}  // namespace

std::int32_t ZWorkSynchronizMng::CancelCopy(const std::string& folder) {
  std::lock_guard guard(lock_);
  auto found = tasks_.find(folder);
  if (found == tasks_.end()) return 0;
  if (!IsFinished(found->second.nState)) found->second.nState = kTaskWaiting;
  return 1;
}

std::int32_t ZWorkSynchronizMng::CancelAllCopies() {
  std::lock_guard guard(lock_);
  for (auto& [folder, task] : tasks_) {
    if (!IsFinished(task.nState)) task.nState = kTaskWaiting;
  }
  return 1;
}

std::int32_t ZWorkSynchronizMng::GetTaskCount() const {
  std::lock_guard guard(lock_);
  return static_cast<std::int32_t>(tasks_.size());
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
