// CUploadSocreSynchronizMgr: uploads the teacher's corrections of single
// submissions, one at a time, on its own worker. A member of the user
// object; the checking pages queue a submission, ask for its state, cancel
// a waiting one and listen for every change of state.
//
// States (DoWorkRecord::eUploadStatus of the manager's copy, and notices):
// 0 not queued or cancelled, 1 waiting, 2 being uploaded, 3 uploaded (or
// already held by the service), 4 failed. An entry leaves the manager
// when its upload ends; a cancelled one stays at 0 until queued again.
//
// The upload itself runs with no lock held: the worker sets state 2 under
// the pending lock, uploads, and takes the lock again to drop the entry.
// Meanwhile a page's calls answer at once: a cancel of the running entry
// answers 0 (it cannot be stopped any more), its state reads 2. Listeners
// are called on the worker in the order of the listener map, from a copy
// taken under the listener lock and with no lock of the manager's held,
// so they may call back into it; they hand notices to their own UI thread
// by posting. After UnRegisterNotify returns no notice reaches the
// listener (it waits for a walk in progress, unless called from a notice).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "records/do_work_record.h"
#include "shell/req_pack_queue.h"
#include "store/auto_lock.h"

class ZUserObj;

class UploadSynchronizNotify {
 public:
  virtual ~UploadSynchronizNotify() = default;
  virtual void OnUploadNotify(const std::string& doWorkId, int state, int progress) = 0;
};

class CUploadSocreSynchronizMgr : public CPackHandle {
 public:
  // Request codes, one per work type that has an upload routine.
  static constexpr std::int32_t kReqUnitTest = 3228;
  static constexpr std::int32_t kReqListenSpeak = 3229;
  static constexpr std::int32_t kReqVideoWork = 3230;
  static constexpr std::int32_t kReqOnlineAnswer = 3231;

  // The routine's result for a record: 0 wrong type, 3 uploaded, 4 failed.
  using UploadRoutine = std::function<int(std::int32_t requestCode, DoWorkRecord* record)>;

  // The owner's routines run the uploads.
  explicit CUploadSocreSynchronizMgr(ZUserObj& owner);
  // Stops the worker after the upload in hand and forgets the listeners.
  ~CUploadSocreSynchronizMgr() override;
  CUploadSocreSynchronizMgr(const CUploadSocreSynchronizMgr&) = delete;
  CUploadSocreSynchronizMgr& operator=(const CUploadSocreSynchronizMgr&) = delete;

  // The request code of a work type; 0 for a type without a routine.
  static std::int32_t RequestCodeOf(std::int32_t moduleId);

  // Queues the submission (its eUploadStatus becomes 1) unless it waits,
  // is being uploaded or was uploaded; a cancelled or failed one is queued
  // again with the record given. A record without a do-work id is not
  // kept; one of a type without a routine stays waiting. Always 1.
  int AddUploadTask(DoWorkRecord& record);
  // 1 when the submission waits (it is set to 0) or was cancelled, failed
  // or uploaded already (unchanged); 0 when the manager has no entry or
  // its upload is running.
  int CancelUploadTask(const std::string& doWorkId);
  // 1 and the state when the manager has an entry, else 0 (state untouched).
  int GetUploadState(const std::string& doWorkId, int& state);
  // Whether a submission waits or is being uploaded (read under the
  // pending lock). The pages ask before they delete or recall.
  bool HasWaitingRequests();

  // A null listener is ignored; registering twice keeps one entry.
  void RegisterNotify(UploadSynchronizNotify* listener);
  void UnRegisterNotify(UploadSynchronizNotify* listener);

  // Tells every listener state 2 with done * 100 / total (100 when total
  // is 0 or less).
  virtual void ReportUploadProgress(const std::string& doWorkId, int done, int total);

  // Ends the worker after the upload in hand (the program calls it before
  // it ends); a later AddUploadTask starts it again.
  void StopWorkThread();

  // Tests only: the routine each request runs instead of the owner's
  // (empty restores them).
  void SetUploadRoutineForTesting(UploadRoutine routine);

  // On the worker.
  void OnPackFinish(CReqPack* pack) override;
  void HandlePack(const CReqPack& pack);

 private:
  int RunRoutine(std::int32_t code, DoWorkRecord* record);
  void Notify(const std::string& doWorkId, int state, int progress);

  ZUserObj& owner_;
  ZCriticalSection pendingLock_;
  std::map<std::string, DoWorkRecord> pending_;
  ZCriticalSection listenerLock_;
  std::map<std::uint64_t, UploadSynchronizNotify*> listeners_;
  // Held for a whole walk of the listeners; UnRegisterNotify waits on it.
  ZCriticalSection deliveryLock_;
  std::mutex routineLock_;
  UploadRoutine routineForTesting_;
  CReqPackQueue queue_;
};
