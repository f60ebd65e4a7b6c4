// The score upload manager; see upload_socre_synchroniz_mgr.h.
#include "userdata/upload_socre_synchroniz_mgr.h"

#include <utility>
#include <vector>

#include "userdata/user_obj.h"

CUploadSocreSynchronizMgr::CUploadSocreSynchronizMgr(ZUserObj& owner) : owner_(owner) { queue_.SetOwner(this); }

CUploadSocreSynchronizMgr::~CUploadSocreSynchronizMgr() {
  // The worker is stopped first, so no upload or notice is in hand once the listeners are cleared.
  queue_.StopWorkThread();
  ZAutoLock hold(&listenerLock_);
  listeners_.clear();
}

std::int32_t CUploadSocreSynchronizMgr::RequestCodeOf(std::int32_t moduleId) {
  switch (moduleId) {
    case kModuleUnitTest:
      return kReqUnitTest;
    case kModuleListenSpeak:
      return kReqListenSpeak;
    case kModuleVideoExplain:
      return kReqVideoWork;
    case kModuleOnlineAnswer:
      return kReqOnlineAnswer;
    default:
      return 0;
  }
}

// The worker is started on every call, which restarts it after StopWorkThread; the result is 1 on
// every path.
int CUploadSocreSynchronizMgr::AddUploadTask(DoWorkRecord& record) {
  queue_.StartWorkThread();
  ZAutoLock hold(&pendingLock_);
  const std::int32_t code = RequestCodeOf(record.nModuleId);
  auto found = pending_.find(record.strDoWorkId);
  if (found != pending_.end()) {
    const std::int32_t state = found->second.eUploadStatus;
    // A waiting, running or finished entry keeps its record and gets no second request.
    if (state != kUploadNotQueued && state != kUploadFailed) return 1;
  }
  record.eUploadStatus = kUploadQueued;
  // Without an id nothing could find the entry again; a type without a
  // routine waits for ever, as no request is made for it.
  if (record.strDoWorkId.empty()) return 1;
  // A cancelled or failed entry is overwritten, so the upload uses the data of the record given
  // now.
  pending_[record.strDoWorkId] = record;
  // A code of 0 means no pack is posted, so the entry stays at 1 and HasWaitingRequests keeps
  // answering true for it.
  if (code != 0) queue_.PostReqPack(CReqPack(code, 0, 0, record.strDoWorkId));
  return 1;
}

int CUploadSocreSynchronizMgr::CancelUploadTask(const std::string& doWorkId) {
  ZAutoLock hold(&pendingLock_);
  auto found = pending_.find(doWorkId);
  if (found == pending_.end()) return 0;
  std::int32_t& state = found->second.eUploadStatus;
  // The upload cannot be stopped once HandlePack has copied the record and set state 2.
  if (state == kUploadRunning) return 0;
  // Only a waiting entry changes. Its pack stays queued, and HandlePack later reports it as state
  // 0.
  if (state != kUploadDone && state != kUploadFailed) state = kUploadNotQueued;
  return 1;
}

int CUploadSocreSynchronizMgr::GetUploadState(const std::string& doWorkId, int& state) {
  ZAutoLock hold(&pendingLock_);
  auto found = pending_.find(doWorkId);
  if (found == pending_.end()) return 0;
  state = found->second.eUploadStatus;
  return 1;
}

bool CUploadSocreSynchronizMgr::HasWaitingRequests() {
  ZAutoLock hold(&pendingLock_);
  for (const auto& [doWorkId, record] : pending_)
    if (record.eUploadStatus == kUploadQueued || record.eUploadStatus == kUploadRunning) return true;
  return false;
}

void CUploadSocreSynchronizMgr::RegisterNotify(UploadSynchronizNotify* listener) {
  if (!listener) return;
  ZAutoLock hold(&listenerLock_);
  // The key is the pointer's value, and emplace leaves an existing key alone, so a second
  // registration adds nothing.
  listeners_.emplace(reinterpret_cast<std::uint64_t>(listener), listener);
}

void CUploadSocreSynchronizMgr::UnRegisterNotify(UploadSynchronizNotify* listener) {
  if (!listener) return;
  {
    ZAutoLock hold(&listenerLock_);
    listeners_.erase(reinterpret_cast<std::uint64_t>(listener));
  }
  // A walk that copied the map before the erase ends before this returns
  // (from inside a notice the lock is the caller's own already).
  ZAutoLock wait(&deliveryLock_);
}

void CUploadSocreSynchronizMgr::ReportUploadProgress(const std::string& doWorkId, int done, int total) {
  // The percent uses integer division: done 3 of total 4 gives 300 / 4 = 75, and done 1 of total 3
  // gives 33.
  Notify(doWorkId, kUploadRunning, total <= 0 ? 100 : done * 100 / total);
}

void CUploadSocreSynchronizMgr::StopWorkThread() { queue_.StopWorkThread(); }

void CUploadSocreSynchronizMgr::SetUploadRoutineForTesting(UploadRoutine routine) {
  std::lock_guard hold(routineLock_);
  routineForTesting_ = std::move(routine);
}

void CUploadSocreSynchronizMgr::OnPackFinish(CReqPack* pack) {
  if (pack) HandlePack(*pack);
}

void CUploadSocreSynchronizMgr::HandlePack(const CReqPack& pack) {
  // Packs whose type is outside the four request codes are ignored.
  if (pack.nType < kReqUnitTest || pack.nType > kReqOnlineAnswer) return;
  const std::string& doWorkId = pack.strText1;
  DoWorkRecord record;
  bool cancelled = false;
  {
    ZAutoLock hold(&pendingLock_);
    auto found = pending_.find(doWorkId);
    // A second pack for the same id can arise when the entry was cancelled and queued again before
    // its first pack ran. The first pack uploads and erases the entry, so the second finds nothing
    // here and returns.
    if (found == pending_.end()) return;
    // Any state other than 1 counts as cancelled. Otherwise the record is copied, so the upload
    // runs on the copy with no lock held.
    cancelled = found->second.eUploadStatus != kUploadQueued;
    if (!cancelled) {
      found->second.eUploadStatus = kUploadRunning;
      record = found->second;
    }
  }
  if (cancelled) {
    // Cancelled before its turn: the entry stays for a later add.
    Notify(doWorkId, kUploadNotQueued, 0);
    return;
  }
  Notify(doWorkId, kUploadRunning, 0);
  const int result = RunRoutine(pack.nType, &record);
  {
    ZAutoLock hold(&pendingLock_);
    // The entry is dropped whatever the result, so GetUploadState then answers 0. A failure (4) is
    // seen only in the notice, and AddUploadTask may queue the entry afresh.
    pending_.erase(doWorkId);
  }
  Notify(doWorkId, result, 0);
}

int CUploadSocreSynchronizMgr::RunRoutine(std::int32_t code, DoWorkRecord* record) {
  UploadRoutine routine;
  {
    std::lock_guard hold(routineLock_);
    // The routine is copied under its own lock, so a test can swap it while an upload runs.
    routine = routineForTesting_;
  }
  if (routine) return routine(code, record);
  switch (code) {
    case kReqUnitTest:
      return owner_.UploadMyFixUpJobScore(record);
    case kReqListenSpeak:
      return owner_.UploadListenSpeakScore(record);
    case kReqVideoWork:
      return owner_.UploadVideoWorkScore(record);
    case kReqOnlineAnswer:
      return owner_.UploadOnlineAnswerScore(record);
    default:
      return 0;
  }
}

void CUploadSocreSynchronizMgr::Notify(const std::string& doWorkId, int state, int progress) {
  // This lock is held for the whole walk; UnRegisterNotify takes it to wait until a walk ends.
  ZAutoLock delivering(&deliveryLock_);
  std::vector<UploadSynchronizNotify*> snapshot;
  {
    ZAutoLock hold(&listenerLock_);
    snapshot.reserve(listeners_.size());
    for (const auto& [key, listener] : listeners_) snapshot.push_back(listener);
  }
  // Listeners are called in the order of their pointer keys, outside the listener lock, so a
  // notice may register or unregister listeners.
  for (UploadSynchronizNotify* listener : snapshot) listener->OnUploadNotify(doWorkId, state, progress);
}
