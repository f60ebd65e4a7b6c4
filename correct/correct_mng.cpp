// The correction manager. A record enters the record map when AddWork
// accepts it and leaves it when the pack thread delivers it; its task stays
// in the task map until the manager goes, after the pool has stopped, so no
// pool thread can still hold a freed task.
#include "correct/correct_mng.h"

#include <sys/stat.h>

#include <thread>
#include <utility>

#include "records/do_work_record.h"
#include "correct/work_folders.h"
#include "shell/helpers_path.h"
#include "shell/log_file.h"
#include "shell/project_module_controller.h"

namespace {

// "Exists with a non-zero size": a regular file of at least one byte.
bool IsNonEmptyFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

void LogRefused(const std::string& why, const DoWorkRecord& record) {
  UserLog().WriteLog("作业批阅:" + why + " DoworkID:" + record.strDoWorkId);
}

}  // namespace

ZCorrectMng::ZCorrectMng(std::int32_t teacherId, Correction correct)
    : teacherId_(teacherId), correct_(std::move(correct)) {
  packQueue_.SetOwner(this);
  downloader_.RegisterNotify(this);
}

ZCorrectMng::~ZCorrectMng() {
  // No download notice from here on, so nothing new reaches the pool.
  downloader_.UnRegisterNotify(this);
  pool_.CancelAllTasks();
  packQueue_.StopWorkThread();
  // Running corrections finish first; their reports are refused by the
  // stopped pack thread.
  pool_.StopThreads();
  std::lock_guard lock(taskLock_);
  tasks_.clear();
}

void ZCorrectMng::Start(std::size_t poolThreads) {
  if (poolThreads == 0) poolThreads = std::thread::hardware_concurrency() + 1;
  pool_.StartThreads(poolThreads);
  packQueue_.StartWorkThread();
  downloader_.StartWork(kParallelDownloads);
}

int ZCorrectMng::AddWork(DoWorkRecord* record) {
  if (!record) return 0;
  if (record->strDoWorkPackageUrl.empty()) {
    LogRefused("没有作业包地址", *record);
    return 0;
  }
  if (CProjectModuleController::GetInstance()->GetDataPath().empty()) {
    LogRefused("没有数据目录", *record);
    return 0;
  }
  const std::string folder = GetStudentWorkFolder(teacherId_, *record);
  if (folder.empty()) {
    LogRefused("没有作业目录", *record);
    return 0;
  }
  const std::string key = WorkKeyOf(*record);
  {
    std::lock_guard lock(recordLock_);
    if (stopped_) return 0;
    // A second record under the same key would share the first one's map
    // entries and folder: it is left out of the pass.
    if (!passKeys_.insert(key).second) {
      LogRefused("重复的作业:" + key, *record);
      return 0;
    }
    records_.emplace(key, record);
  }

  if (IsNonEmptyFile(folder + "/Res.zip")) {
    QueueCorrection(key, record);
    return 1;
  }

  CreateDirectories(folder);
  {
    // Held until the id is stored: a notice of a download that ends at once
    // waits here instead of finding no id and being lost.
    std::lock_guard lock(downloadLock_);
    const std::int64_t id = downloader_.StartDown(record->strDoWorkPackageUrl, folder + "/Res.temp", 0);
    if (id != 0) {
      OnDownStarted(id);
      downloads_.emplace(id, key);
      return 1;
    }
  }
  // No download: the correction reports the missing package.
  QueueCorrection(key, record);
  return 1;
}

void ZCorrectMng::Stop() {
  downloader_.UnRegisterNotify(this);
  pool_.CancelAllTasks();
  {
    std::lock_guard lock(recordLock_);
    stopped_ = true;
  }
  results_.Clear();
  results_.Stop();
}

int ZCorrectMng::WaitPop(DoWorkRecord*& out) {
  ZWaitQueue::Value value = 0;
  int result = results_.WaitPop(value);
  if (result == ZWaitQueue::kPopped) out = reinterpret_cast<DoWorkRecord*>(value);
  return result;
}

std::string ZCorrectMng::WorkKeyOf(const DoWorkRecord& record) {
  if (record.nModuleId == kModuleUnitTest) {
    return "ClassID=" + std::to_string(record.nClassID) + "@CodeID=" + std::to_string(record.nCodeId) +
           "@DoworkID=" + record.strDoWorkId;
  }
  return "WorkID=" + record.strWorkId + "@ClassID=" + std::to_string(record.nClassID) +
         "@DoworkID=" + record.strDoWorkId;
}

std::string ZCorrectMng::PackagePathOf(const std::string& downloadedPath) {
  const std::size_t slash = downloadedPath.find_last_of('/');
  const std::size_t dot = downloadedPath.find_last_of('.');
  // A dot in a folder name is not the file's extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return downloadedPath + ".zip";
  return downloadedPath.substr(0, dot) + ".zip";
}

void ZCorrectMng::OnDownLoadFinish(std::int64_t id) {
  DownFileInfo info;
  if (downloader_.DownInfoByGUID(id, info)) {
    downloader_.Delete(id);
    // A failed move leaves the package missing, which the correction reports.
    MoveFileOverwrite(info.filePath, PackagePathOf(info.filePath));
  }
  CorrectDownloaded(id);
}

void ZCorrectMng::OnDownLoadFail(std::int64_t id) {
  downloader_.Delete(id);
  CorrectDownloaded(id);
}

void ZCorrectMng::OnCorrectFinish(DoWorkRecord* record) {
  packQueue_.PostReqPack(CReqPack(kReqCorrectFinished, static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(record)), 0));
}

void ZCorrectMng::OnPackFinish(CReqPack* pack) {
  if (!pack || pack->nType != kReqCorrectFinished || pack->nId == 0) return;
  auto* record = reinterpret_cast<DoWorkRecord*>(static_cast<std::uintptr_t>(pack->nId));
  {
    std::lock_guard lock(recordLock_);
    records_.erase(WorkKeyOf(*record));
  }
  results_.Push(reinterpret_cast<ZWaitQueue::Value>(record));
}

void ZCorrectMng::CorrectDownloaded(std::int64_t id) {
  std::string key;
  {
    std::lock_guard lock(downloadLock_);
    auto found = downloads_.find(id);
    if (found == downloads_.end()) return;
    key = std::move(found->second);
    downloads_.erase(found);
  }
  DoWorkRecord* record = nullptr;
  {
    std::lock_guard lock(recordLock_);
    auto found = records_.find(key);
    if (found == records_.end()) return;
    record = found->second;
  }
  QueueCorrection(key, record);
}

void ZCorrectMng::QueueCorrection(const std::string& key, DoWorkRecord* record) {
  std::lock_guard lock(taskLock_);
  auto [entry, inserted] = tasks_.emplace(key, nullptr);
  if (!inserted) return;  // a key is corrected once in a pass
  entry->second = std::make_unique<ZCorrectObj>(this, record, correct_);
  pool_.AddTask(entry->second.get());
}
