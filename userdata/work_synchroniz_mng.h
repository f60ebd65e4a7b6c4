// ZWorkSynchronizMng: the copy manager, which copies the program and the
// collected homework to a USB disk. It keeps one copy task per collected
// homework folder (registered when a collection finished with details,
// removed when the homework is deleted locally) and the target drive, the
// mount point of the USB disk in use. StartCopy queues a folder's copy; one
// worker of its own runs the copies in order: the program folder (once a
// run), the teacher's three databases with the offline sign-in's record
// of the password, the homework folder and its rows of
// the work records, each written to a temporary name and renamed. Listeners
// hear the progress on that worker.
//
// Drive layout: <drive>/<project>/App (the program folder),
// <drive>/<project>/Data/<user id>/ (the databases, "workrecords.db" with
// only the copied homework), and each homework folder at <drive> followed by
// its path below the local work root. Without a known drive, or while the
// drive's folder is gone, nothing is written anywhere.
//
// Locks: the task lock guards tasks, states and the drive; the listener lock
// is held while listeners are called, and is never taken before the task
// lock. No lock is held while files are copied.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/req_pack_queue.h"
#include "userdata/folder_copy.h"

// One copy task: a collected homework folder and its copy state.
struct sWorkSyncInfo {
  std::string strTitle;   // the work's name, or a unit test's resource name
  std::string strTarget;  // the class name
  std::string strFolder;  // the local homework folder, also the task's key
  std::string strWorkId;  // published homework; empty for a unit test
  std::int32_t nClassID = 0;  // unit test
  std::int32_t nCodeID = 0;   // unit test
  std::int32_t nKind = 0;     // 1 published homework, 2 unit test
  std::int64_t tAdded = 0;    // seconds since 1970 when registered
  std::int32_t nState = 0;    // see the copy states below

  bool operator==(const sWorkSyncInfo&) const = default;
};

// A listener of the copies; called on the copy worker with the listener
// lock held, so it must not register or unregister from inside a call.
class WorkSynchronizNotify {
 public:
  virtual ~WorkSynchronizNotify() = default;
  // The program folder's copy: percent of its changed files done.
  virtual void OnSyncProgress(std::int32_t percent) = 0;
  // A homework folder's copy: state 2 with the percent after each file, then
  // once the request ends the final state with percent 0.
  virtual void OnWorkCopyState(const std::string& folder, std::int32_t state, std::int32_t percent) = 0;
};

class ZWorkSynchronizMng : public CPackHandle, public ZFolderNotify {
 public:
  static constexpr std::int32_t kReqCopy = 100;
  static constexpr char kStageApplication[] = "拷贝应用程序";
  static constexpr char kStageWorkData[] = "拷贝作业数据";

  // Copy states: not copied (also after a cancel), waiting in the queue,
  // copying, copied, failed. 3 and 4 are the finished ones.
  static constexpr std::int32_t kTaskWaiting = 0;
  static constexpr std::int32_t kTaskQueued = 1;
  static constexpr std::int32_t kTaskCopying = 2;
  static constexpr std::int32_t kTaskDone = 3;
  static constexpr std::int32_t kTaskFailed = 4;

  static constexpr std::int32_t kKindPublished = 1;
  static constexpr std::int32_t kKindUnitTest = 2;

  ZWorkSynchronizMng();
  // Stops and joins the worker (a running copy ends first).
  ~ZWorkSynchronizMng() override;
  ZWorkSynchronizMng(const ZWorkSynchronizMng&) = delete;
  ZWorkSynchronizMng& operator=(const ZWorkSynchronizMng&) = delete;

  // The drive the copy goes to (a mount point); empty while no USB disk is
  // known. Each copy step reads it as it starts.
  std::string GetTargetDrive() const;
  void SetTargetDrive(const std::string& drive);

  // ---- Copy requests ----------------------------------------------------
  // Queues the folder's copy, starting the worker first: 0 for a folder
  // without a task; 1 otherwise (a task already waiting is not queued twice).
  std::int32_t StartCopy(const std::string& folder);
  // Whether copy requests wait or one runs.
  bool HasWaitingRequests() const;
  // Ends the worker after the copy in progress; waiting requests stay for
  // the next start. The program calls it before it ends.
  void StopWorkThread();
  void OnPackFinish(CReqPack* pack) override;
  // The copy of one request; the state to tell its page, if any.
  std::optional<std::int32_t> HandlePack(const CReqPack& pack);

  // ---- The copy's steps (on the worker) -----------------------------------
  // The program folder, once a run, unless it runs from the drive itself.
  void CopyApplication();
  // The three databases and the sign-in record: 0, -1 without a drive (or from the drive), else the
  // error of the last failed one.
  std::int32_t CopyUserDatabases();
  // The homework folder: the task's new state (0 nothing copied, 3 copied,
  // 4 the folder or a file vanished).
  std::int32_t CopyWorkFolders(const std::string& folder);
  // The homework's rows into the drive's "workrecords.db"; 1 (0 only for a
  // task without a folder).
  std::int32_t CopyWorkRecordsDb(const sWorkSyncInfo& task);
  void OnFolderProgress(std::int32_t done, std::int32_t total) override;
  // done * 100 / total, or 100 when total is 0.
  static std::int32_t ProgressPercent(std::int32_t done, std::int32_t total);

  // Where the copies go on a drive.
  static std::string DriveAppFolder(const std::string& drive);
  static std::string DriveDataFolder(const std::string& drive, std::int32_t userId);
  // Whether path is the drive's folder or lies below it.
  static bool IsOnDrive(const std::string& path, const std::string& drive);

  // The program folder copied by CopyApplication (the running program's by
  // default) and the user whose data is copied (the signed-in teacher by
  // default, when 0); tests point them elsewhere.
  void SetProgramFolder(const std::string& folder);
  void SetUserId(std::int32_t userId);
  // 1 once the program folder was copied in this run.
  static std::int32_t GetProgramCopied();
  static void ResetProgramCopiedForTest();

  // ---- Listeners ----------------------------------------------------------
  void RegisterNotify(WorkSynchronizNotify* listener);
  void UnRegisterNotify(WorkSynchronizNotify* listener);
  void NotifyProgress(std::int32_t percent);
  void NotifyWorkState(const std::string& folder, std::int32_t state, std::int32_t percent);

  // ---- Copy tasks -------------------------------------------------------
  // Registers a collected folder (stamped with the current time, or with
  // now in seconds since 1970); a folder that has a task already keeps it
  // unchanged, and an empty folder is refused.
  void AddPulledWork(const sWorkSyncInfo& task);
  void AddPulledWork(const sWorkSyncInfo& task, std::int64_t now);
  // The first task in folder order with that work id / class and code;
  // 1 with a copy, else 0.
  std::int32_t GetWorkCopyState(const std::string& workId, sWorkSyncInfo& out) const;
  std::int32_t GetUnitTestCopyState(std::int32_t classId, std::int32_t codeId, sWorkSyncInfo& out) const;
  // Forget the first task of that homework (its local copy was deleted).
  void RemovePulledWork(const std::string& workId);
  void RemovePulledUnitTest(std::int32_t classId, std::int32_t codeId);
  // A copy of the folder's task; false when there is none.
  bool FindCopyTask(const std::string& folder, sWorkSyncInfo& out) const;
  // Every task, newest first; tasks of one second keep their folder order.
  void GetCopyTasks(std::vector<sWorkSyncInfo>& out) const;
  // Sets the state of the folder's task; false when there is none.
  bool SetTaskState(const std::string& folder, std::int32_t state);
  // An unfinished task goes back to "not copied"; 1 when the folder has a
  // task, whatever its state, else 0.
  std::int32_t CancelCopy(const std::string& folder);
  // Every unfinished task goes back to "not copied"; 1.
  std::int32_t CancelAllCopies();
  std::int32_t GetTaskCount() const;

  // 1 once a copy was started (or nothing is left to ask about at exit).
  std::int32_t GetCopyStarted() const;
  void SetCopyStarted(std::int32_t started);

 private:
  std::string ProgramFolder() const;
  std::int32_t UserId() const;

  mutable std::mutex lock_;  // the task lock
  std::map<std::string, sWorkSyncInfo> tasks_;
  std::string targetDrive_;
  std::string programFolder_;
  std::int32_t userId_ = 0;
  std::int32_t copyStarted_ = 0;
  CReqPackQueue copyQueue_;
  // Requests posted and not yet handled to their end.
  std::atomic<std::int32_t> pendingRequests_{0};
  // Touched by the worker only.
  std::string currentFolder_;
  std::string stageText_;
  std::mutex listenerLock_;
  std::map<std::int64_t, WorkSynchronizNotify*> listeners_;
};

// The process-wide copy manager.
ZWorkSynchronizMng& GetWorkSynchronizMng();
