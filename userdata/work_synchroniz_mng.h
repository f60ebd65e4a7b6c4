// ZWorkSynchronizMng: the copy manager, which copies the program and the
// collected homework to a USB disk. It keeps one copy task per collected
// homework folder (registered when a collection finished with details,
// removed when the homework is deleted locally), the target drive, the
// waiting copy requests and whether a copy started. The copying itself
// runs on a worker of its own once it is built; the task map below is what
// the collection, the local delete, the checking pages and the main frame
// use of it. Safe from any thread: one lock guards tasks and states.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "shell/req_pack_queue.h"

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

class ZWorkSynchronizMng {
 public:
  // Copy states: not copied (also after a cancel), waiting in the queue,
  // copying, copied, failed. 3 and 4 are the finished ones.
  static constexpr std::int32_t kTaskWaiting = 0;
  static constexpr std::int32_t kTaskQueued = 1;
  static constexpr std::int32_t kTaskCopying = 2;
  static constexpr std::int32_t kTaskDone = 3;
  static constexpr std::int32_t kTaskFailed = 4;

  static constexpr std::int32_t kKindPublished = 1;
  static constexpr std::int32_t kKindUnitTest = 2;

  // The drive the copy goes to; empty while no USB disk is known.
  std::string GetTargetDrive() const;
  void SetTargetDrive(const std::string& drive);

  // Copy requests wait here until the copy worker takes them.
  void PostRequest(const CReqPack& request);
  bool HasWaitingRequests() const;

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
  mutable std::mutex lock_;
  std::string targetDrive_;
  std::vector<CReqPack> waiting_;
  std::map<std::string, sWorkSyncInfo> tasks_;
  std::int32_t copyStarted_ = 0;
};

// The process-wide copy manager.
ZWorkSynchronizMng& GetWorkSynchronizMng();
