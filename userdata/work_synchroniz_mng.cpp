/*
 * Copies the program folder, the user's databases and pulled homework to a USB drive on a
 * background queue, and tells registered listeners of progress and results. Each pulled homework
 * or unit test is a task keyed by its folder: StartCopy marks it queued and posts a request, and
 * OnPackFinish passes the request to HandlePack. HandlePack copies the program folder (once per
 * run), then the databases, then the task's folder and its workrecords rows, and reports the final
 * state. lock_ guards the drive, the folder, the user id, the tasks and the started flag;
 * listenerLock_ guards the listeners. pendingRequests_ counts posted requests not yet handled.
 */
#include "userdata/work_synchroniz_mng.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>

#include "platform/win/shell_folders.h"
#include "shell/helpers_path.h"
#include "shell/log_file.h"
#include "shell/project_module_controller.h"
#include "shell/usb_storage.h"
#include "store/answer_item_db.h"
#include "store/auto_lock.h"
#include "store/setting_db.h"
#include "store/sign_in_record.h"
#include "userdata/user_obj.h"
#include "store/user_relation_db.h"
#include "store/work_records_db.h"

namespace {

// Set once the program folder was copied in this run; never reset.
std::atomic<std::int32_t> g_programCopied{0};

// A lone "/" is kept: "/media/u//" becomes "/media/u", and "/" stays "/".
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string ProjectName() { return CProjectModuleController::GetInstance()->projectname; }

// A drive is known when its text is set and its folder is there: a drive
// pulled out must not turn into a folder of the fixed disk.
bool IsDriveReady(const std::string& drive) { return !drive.empty() && IsDirectoryExist(drive); }

// Returns 0 on success. errno is cleared first, and a failure that maps to no error code returns
// path-not-found, so a failure never reads as 0.
std::int32_t MakeFolder(const std::string& folder) {
  errno = 0;
  if (CreateDirectories(folder)) return 0;
  const std::int32_t error = CopyErrorFromErrno(errno);
  return error ? error : kCopyErrorPathNotFound;
}

// A whole, consistent copy of one database into target, through a
// temporary name. The user object's connection serves under its lock when
// it is open; otherwise the file is read through a connection of our own,
// whose reads SQLite keeps apart from other writers.
std::int32_t CopyDatabase(ZLockedDbObj* shared, const std::string& source, const std::string& target) {
  // The shared connection is used only while it is open; without it the source file must exist or
  // nothing is tried.
  const bool useShared = shared && shared->db.IsOpen();
  if (!useShared && !PathFileExist(source)) return kCopyErrorFileNotFound;
  const std::string temporary = MakeTemporaryBeside(target);
  if (temporary.empty()) return CopyErrorFromErrno(errno);
  std::string status;
  if (useShared) {
    // The shared connection's section is held for the whole backup, so the user object's own use
    // of that connection waits.
    ZAutoLock lock(&shared->section);
    status = shared->db.BackupTo(temporary);
  } else {
    ZDbObj own;
    const int opened = own.Open(source);
    // A failed open puts the connection's last error into status, and the check below logs it.
    status = opened == 0 ? own.BackupTo(temporary) : "ERROR: " + own.LastError();
  }
  if (!ZDbObj::IsOk(status)) {
    ::unlink(temporary.c_str());
    UserLog().WriteLog("拷贝数据库失败:" + source + " " + status);
    // Any backup failure, shared or own, comes back as EIO after the temporary is removed.
    return EIO;
  }
  // The target is touched only after a full backup sits in the temporary.
  return ReplaceWithTemporary(temporary, target);
}

}  // namespace

ZWorkSynchronizMng::ZWorkSynchronizMng() { copyQueue_.SetOwner(this); }

ZWorkSynchronizMng::~ZWorkSynchronizMng() {
  copyQueue_.StopWorkThread();
  std::lock_guard guard(listenerLock_);
  listeners_.clear();
}

std::string ZWorkSynchronizMng::GetTargetDrive() const {
  std::lock_guard guard(lock_);
  return targetDrive_;
}

void ZWorkSynchronizMng::SetTargetDrive(const std::string& drive) {
  std::lock_guard guard(lock_);
  targetDrive_ = drive;
}

void ZWorkSynchronizMng::SetProgramFolder(const std::string& folder) {
  std::lock_guard guard(lock_);
  programFolder_ = folder;
}

void ZWorkSynchronizMng::SetUserId(std::int32_t userId) {
  std::lock_guard guard(lock_);
  userId_ = userId;
}

std::string ZWorkSynchronizMng::ProgramFolder() const {
  std::lock_guard guard(lock_);
  // An unset folder falls back to the module directory.
  return programFolder_.empty() ? GetModuleDirectory() : programFolder_;
}

std::int32_t ZWorkSynchronizMng::UserId() const {
  {
    std::lock_guard guard(lock_);
    // An id set with SetUserId wins; 0 means the user object's id, read after lock_ is released.
    if (userId_ != 0) return userId_;
  }
  return GetUserObj().GetUserId();
}

std::int32_t ZWorkSynchronizMng::GetProgramCopied() { return g_programCopied.load(); }
void ZWorkSynchronizMng::ResetProgramCopiedForTest() { g_programCopied.store(0); }

std::string ZWorkSynchronizMng::DriveAppFolder(const std::string& drive) {
  // For drive "/media/u/" and project "P" this gives "/media/u/P/App".
  return WithoutTrailingSlash(drive) + "/" + ProjectName() + "/App";
}

std::string ZWorkSynchronizMng::DriveDataFolder(const std::string& drive, std::int32_t userId) {
  // For drive "/media/u" and user 42 this gives "/media/u/P/Data/42".
  return WithoutTrailingSlash(drive) + "/" + ProjectName() + "/Data/" + std::to_string(userId);
}

bool ZWorkSynchronizMng::IsOnDrive(const std::string& path, const std::string& drive) {
  const std::string root = WithoutTrailingSlash(drive);
  if (root.empty() || path.empty()) return false;
  if (root == "/") return path[0] == '/';
  // The drive must end at a separator in path: drive "/media/u" matches "/media/u" and
  // "/media/u/x" but not "/media/u2/x". A root drive "/" matches any absolute path.
  return path.compare(0, root.size(), root) == 0 && (path.size() == root.size() || path[root.size()] == '/');
}

// ---- Copy requests ---------------------------------------------------------

std::int32_t ZWorkSynchronizMng::StartCopy(const std::string& folder) {
  // The thread is started before any task changes, so a failed start leaves the task as it was and
  // returns 0.
  if (!copyQueue_.StartWorkThread()) {
    UserLog().WriteLog("拷贝线程无法启动");
    return 0;
  }
  std::lock_guard guard(lock_);
  auto found = tasks_.find(folder);
  if (found == tasks_.end()) return 0;
  // A task already queued is not posted twice; the call still answers 1.
  if (found->second.nState == kTaskQueued) return 1;
  const std::int32_t before = found->second.nState;
  found->second.nState = kTaskQueued;
  // The counter is raised before the post so HasWaitingRequests is already true if the request
  // finishes at once. A refused post puts back both the counter and the old state.
  ++pendingRequests_;
  if (!copyQueue_.PostReqPack(CReqPack(kReqCopy, 0, 0, folder))) {
    --pendingRequests_;
    found->second.nState = before;
    return 0;
  }
  // The flag is set only when a request was actually posted.
  copyStarted_ = 1;
  return 1;
}

bool ZWorkSynchronizMng::HasWaitingRequests() const { return pendingRequests_.load() > 0; }

void ZWorkSynchronizMng::StopWorkThread() { copyQueue_.StopWorkThread(); }

void ZWorkSynchronizMng::OnPackFinish(CReqPack* pack) {
  // Packs of any other type return before the counter changes, so it is lowered only for copy
  // requests.
  if (!pack || pack->nType != kReqCopy) return;
  const std::optional<std::int32_t> state = HandlePack(*pack);
  // Done before the page hears of it: a page that acts on the notice finds
  // no copy waiting.
  --pendingRequests_;
  // No result means the task was removed, and nothing is told.
  if (state) NotifyWorkState(pack->strText1, *state, 0);
}

std::optional<std::int32_t> ZWorkSynchronizMng::HandlePack(const CReqPack& pack) {
  const std::string folder = pack.strText1;
  // The stage is set before the program copy so its progress goes out through NotifyProgress.
  stageText_ = kStageApplication;
  CopyApplication();
  // The program folder and databases are copied for each request, even one cancelled while it
  // waited. The databases' result is used only in that cancelled case.
  const std::int32_t databases = CopyUserDatabases();

  sWorkSyncInfo task;
  bool queued = false;
  {
    std::lock_guard guard(lock_);
    auto found = tasks_.find(folder);
    if (found == tasks_.end()) return std::nullopt;  // removed meanwhile: nothing to tell
    // Only a task still queued moves to copying. A task that CancelCopy set back to waiting skips
    // the folder copy.
    if (found->second.nState == kTaskQueued) {
      found->second.nState = kTaskCopying;
      // A copy of the task is taken so the folder copy runs without lock_.
      task = found->second;
      queued = true;
    }
  }
  currentFolder_ = folder;
  stageText_ = kStageWorkData;
  if (queued) {
    const std::int32_t result = CopyWorkFolders(task.strFolder);
    // The rows follow only a homework whose files went to the drive.
    bool present = false;
    {
      std::lock_guard guard(lock_);
      present = tasks_.count(folder) != 0;
    }
    // The rows are skipped when the task was removed during the copy. They are also skipped when
    // CopyWorkFolders returned waiting: no folder, no drive, or a folder already on the drive.
    if (present && result != kTaskWaiting) CopyWorkRecordsDb(task);
    {
      std::lock_guard guard(lock_);
      auto found = tasks_.find(folder);
      // The state is written only if the task is still there; a cancel made during the copy is
      // overwritten by the result.
      if (found != tasks_.end()) found->second.nState = result;
    }
    currentFolder_.clear();
    return result;
  }
  // Cancelled while it waited: the state stays as it is, and the page
  // hears "not copied", or "failed" when the databases were missing.
  currentFolder_.clear();
  // -1 (no drive, or the program runs from it) and other errors give waiting; only a missing file
  // or folder gives failed.
  const bool missing = databases == kCopyErrorFileNotFound || databases == kCopyErrorPathNotFound;
  return missing ? kTaskFailed : kTaskWaiting;
}

// ---- The copy's steps ----------------------------------------------------------

void ZWorkSynchronizMng::CopyApplication() {
  // Runs once per run. The flag is set even after a failed copy, so that copy is not retried; it
  // is not set when there was no drive or the program already runs from it.
  if (g_programCopied.load() == 1) return;
  const std::string drive = GetTargetDrive();
  if (!IsDriveReady(drive)) return;
  const std::string program = ProgramFolder();
  // A program running from the drive is not copied onto itself.
  if (IsOnDrive(program, drive)) return;
  const std::int32_t result = CopyFolder(DriveAppFolder(drive), program, this);
  if (result != 0) {
    UserLog().WriteLog("拷贝应用程序出错:" + std::to_string(result));
    // Listeners close their progress and free the main window at 100; a
    // copy cut short would otherwise leave both in place.
    NotifyProgress(100);
  }
  g_programCopied.store(1);
}

std::int32_t ZWorkSynchronizMng::CopyUserDatabases() {
  const std::string drive = GetTargetDrive();
  if (!IsDriveReady(drive) || IsOnDrive(ProgramFolder(), drive)) return -1;
  const std::int32_t userId = UserId();
  const std::string source = CProjectModuleController::GetInstance()->GetDataPath() + "/" + std::to_string(userId);
  const std::string target = DriveDataFolder(drive, userId);
  // A target folder that cannot be made stops the method before any database is copied.
  if (const std::int32_t error = MakeFolder(target)) return error;
  struct Database {
    const char* name;
    ZLockedDbObj* shared;
  };
  // The answer-card and relation databases go through the user object's connections; Upload.db
  // always goes through a connection of its own.
  const Database databases[] = {{kAnswerItemDbFileName, &GetUserObj().GetAnswerItemDb()},
                                {"userrelation.db", &UserRelationDb()},
                                {"Upload.db", nullptr}};
  std::int32_t result = 0;
  for (const Database& database : databases) {
    const std::string name = std::string("/") + database.name;
    // Every database is tried, and the last failure's code is returned. If the answer-card copy
    // gives EIO and Upload.db is missing, the result is file-not-found.
    if (const std::int32_t error = CopyDatabase(database.shared, source + name, target + name)) result = error;
  }
  // The drive's sign-ins, always offline, check the password against the
  // record: it is read as a sign-in reads it (no link followed, nothing
  // past its size limit) and only a usable one is carried; without one
  // here the drive's record stays as it was.
  const signin_record::RecordFile record =
      signin_record::ReadRecord(CProjectModuleController::GetInstance()->GetDataPath(), userId);
  const std::string recordTarget = target + "/" + signin_record::kFileName;
  if (record.fault == signin_record::Fault::kNone) {
    // The record is written atomically with mode 0600; a failed write replaces any earlier
    // database error.
    if (!win::WriteFileAtomically(recordTarget, record.text, 0600)) result = CopyErrorFromErrno(errno);
  } else if (record.fault != signin_record::Fault::kMissing) {
    UserLog().WriteLog("登录记录未拷贝到U盘:" + source + "/" + signin_record::kFileName + " " +
                       signin_record::Describe(record.fault));
  }
  return result;
}

std::int32_t ZWorkSynchronizMng::CopyWorkFolders(const std::string& folder) {
  const std::string drive = GetTargetDrive();
  if (folder.empty() || !IsDriveReady(drive) || IsOnDrive(folder, drive)) return kTaskWaiting;
  // The destination is the drive root followed by StripWorkRoot of the folder.
  const std::string destination = WithoutTrailingSlash(drive) + StripWorkRoot(folder);
  const std::int32_t result = CopyFolder(destination, folder, this);
  // A missing source gives failed; any other error is logged and still reported as done.
  if (result == kCopyErrorFileNotFound || result == kCopyErrorPathNotFound) return kTaskFailed;
  if (result != 0) UserLog().WriteLog("拷贝作业数据出错:" + folder + " " + std::to_string(result));
  return kTaskDone;
}

std::int32_t ZWorkSynchronizMng::CopyWorkRecordsDb(const sWorkSyncInfo& task) {
  // Returns 0 only for an empty folder and 1 in every other case, failures included; HandlePack
  // does not use the result.
  if (task.strFolder.empty()) return 0;
  const std::string drive = GetTargetDrive();
  if (!IsDriveReady(drive) || IsOnDrive(ProgramFolder(), drive)) return 1;
  const std::string folder = DriveDataFolder(drive, UserId());
  if (MakeFolder(folder) != 0) return 1;
  const std::string path = folder + "/workrecords.db";
  const std::string temporary = MakeTemporaryBeside(path);
  if (temporary.empty()) return 1;
  auto discard = [&temporary](const std::string& why) {
    ::unlink(temporary.c_str());
    UserLog().WriteLog("U盘作业记录未更新:" + why);
    return 1;
  };
  // The drive's file is changed on a copy and put back whole, so a drive
  // pulled out midway keeps the file of the last copy.
  if (PathFileExist(path)) {
    // The drive's earlier file is copied into the temporary first, so rows from earlier copies are
    // kept beside the new ones.
    ZDbObj current;
    if (current.Open(path) != 0) return discard(path + " " + current.LastError());
    const std::string status = current.BackupTo(temporary);
    if (!ZDbObj::IsOk(status)) return discard(status);
  }
  {
    // This connection is opened on the temporary, not on the drive's file, and its name hides the
    // drive text above.
    ZLockedDbObj drive;
    if (!OpenWorkRecordsDbAt(drive, temporary)) return discard(drive.db.LastError());
    const auto now = static_cast<std::int32_t>(std::time(nullptr));
    if (task.nKind == kKindPublished) {
      const std::string& workId = task.strWorkId;
      JobCacheRecord work = LoadMyFixUpJob(workId);
      // The job row is written only when it has some text, with its time set to now.
      if (!work.json.empty() || !work.workInfo.empty()) {
        work.createTime = now;
        SaveMyFixUpJob(drive, {{workId, work}});
      }
      SaveWorkMembers(drive, workId, LoadWorkMembers(workId));
      SaveStudentSubmitWorks(drive, workId, LoadStudentSubmitWorks(workId));
      for (const CorrectResultRow& row : LoadMyFixUpJobCorrectResults(workId))
        SaveMyFixUpJobCorrectResult(drive, row.doWorkId, workId, row.versionKey, row.json, row.validate);
    } else if (task.nKind == kKindUnitTest) {
      const std::string key = MakeCodeClassKey(task.nCodeID, task.nClassID);
      const std::string json = LoadUnitTestJob(key);
      if (!json.empty()) {
        JobCacheRecord test;
        test.json = json;
        test.createTime = now;
        SaveUnitTestJob(drive, {{key, test}});
      }
      SaveUnitTestSubmitWorks(drive, task.nClassID, task.nCodeID,
                              LoadUnitTestSubmitWorks(task.nClassID, task.nCodeID));
      SaveUnitTestReferAnswers(drive, task.nCodeID, LoadUnitTestReferAnswers(task.nCodeID));
      for (const CorrectResultRow& row : LoadUnitTestCorrectResults(task.nCodeID, task.nClassID))
        SaveUnitTestCorrectResult(drive, row.doWorkId, task.nCodeID, task.nClassID, row.json, row.validate);
    }
    // The connection is closed inside the block, before the temporary is moved over the drive's
    // file.
    drive.db.Close();
  }
  // A failed replace is logged, and 1 is still returned.
  if (ReplaceWithTemporary(temporary, path) != 0) UserLog().WriteLog("U盘作业记录未更新:" + path);
  return 1;
}

std::int32_t ZWorkSynchronizMng::ProgressPercent(std::int32_t done, std::int32_t total) {
  if (total <= 0) return 100;
  // The product is taken in 64 bits: 30,000,000 done of 40,000,000 gives 3,000,000,000, which
  // overflows 32 bits, while 64 bits give 75. A total of 0 or less reads as 100.
  return static_cast<std::int32_t>(static_cast<std::int64_t>(done) * 100 / total);
}

void ZWorkSynchronizMng::OnFolderProgress(std::int32_t done, std::int32_t total) {
  const std::int32_t percent = ProgressPercent(done, total);
  // stageText_ decides which notice goes out; a folder copy's progress carries the copying state.
  if (stageText_ == kStageApplication)
    NotifyProgress(percent);
  else
    NotifyWorkState(currentFolder_, kTaskCopying, percent);
}

// ---- Listeners ----------------------------------------------------------------

void ZWorkSynchronizMng::RegisterNotify(WorkSynchronizNotify* listener) {
  if (!listener) return;
  std::lock_guard guard(listenerLock_);
  // Listeners are keyed by the pointer's value, so registering the same listener twice keeps one
  // entry.
  listeners_.emplace(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(listener)), listener);
}

void ZWorkSynchronizMng::UnRegisterNotify(WorkSynchronizNotify* listener) {
  if (!listener) return;
  std::lock_guard guard(listenerLock_);
  listeners_.erase(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(listener)));
}

void ZWorkSynchronizMng::NotifyProgress(std::int32_t percent) {
  std::lock_guard guard(listenerLock_);
  for (const auto& [key, listener] : listeners_) listener->OnSyncProgress(percent);
}

void ZWorkSynchronizMng::NotifyWorkState(const std::string& folder, std::int32_t state, std::int32_t percent) {
  std::lock_guard guard(listenerLock_);
  for (const auto& [key, listener] : listeners_) listener->OnWorkCopyState(std::string(folder), state, percent);
}

void ZWorkSynchronizMng::AddPulledWork(const sWorkSyncInfo& task) {
  AddPulledWork(task, static_cast<std::int64_t>(std::time(nullptr)));
}

void ZWorkSynchronizMng::AddPulledWork(const sWorkSyncInfo& task, std::int64_t now) {
  // An empty folder is ignored, and a folder already listed keeps its first entry and time.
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
    // The first task in folder order with that work id answers.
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
  // Only the first matching task is removed.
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
  // Newest first; the stable sort keeps folder order among equal times.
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
// Done and failed are the states a cancel leaves alone.
bool IsFinished(std::int32_t state) {
  return state == ZWorkSynchronizMng::kTaskDone || state == ZWorkSynchronizMng::kTaskFailed;
}
}  // namespace

std::int32_t ZWorkSynchronizMng::CancelCopy(const std::string& folder) {
  std::lock_guard guard(lock_);
  auto found = tasks_.find(folder);
  if (found == tasks_.end()) return 0;
  // Unfinished tasks, including one being copied, go back to waiting. A known folder answers 1
  // even when its task is finished.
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

std::int32_t ZUserObj::OnUDiskArrived(std::string& drive) {
  std::string found;
  if (!FindUsbDrive(found)) return 0;
  // The drive text is written only when a drive was found.
  drive = found;
  UserLog().WriteLog("检测到U盘插入:" + found);
  return 1;
}

ZWorkSynchronizMng& GetWorkSynchronizMng() {
  static ZWorkSynchronizMng manager;
  return manager;
}
