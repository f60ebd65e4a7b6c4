#include "setup/update/update_obj.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/win/md5.h"
#include "platform/win/message.h"
#include "platform/win/process.h"
#include "platform/win/shell_folders.h"
#include "setup/update/download_task.h"
#include "setup/update/file_swap.h"
#include "setup/update/update_markers.h"
#include "setup/update/update_names.h"
#include "setup/update/update_paths.h"
#include "setup/update/update_plan.h"
#include "shell/helpers_digest.h"
#include "shell/helpers_path.h"
#include "shell/install_manifest.h"
#include "shell/log_file.h"

namespace update {

namespace {

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

std::int64_t FileSize(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

void OpenUpdateLog(CLogFile& log) { log.Open(GetMyDocumentsPath() + "/" + kUpdateLogName); }

std::string FailedDownloadLine(const std::string& url, const std::string& temporary, const char* gap) {
  return "下载失败:" + ShownText(url) + gap + "TempName:" + ShownText(temporary);
}

// Only a part below its bound, left by a transfer that broke off, is worth
// continuing. One cut at its bound or the ceiling, one that reached it, one
// the task emptied and one a failed write left (a full disk stays full)
// would only grow or be fetched anew: they go.
bool IsResumablePart(const std::string& path, std::int64_t bound, int code) {
  if (code == ZDownLoadTask::kTooLong || code == ZDownLoadTask::kFileFailed) return false;
  const std::int64_t size = FileSize(path);
  return size > 0 && size < bound;
}

void DropUnlessResumable(const std::string& path, std::int64_t bound, int code) {
  if (!IsResumablePart(path, bound, code)) unlink(path.c_str());
}

// Whether a package that downloaded to its end is the described one, as far
// as sizes tell: with a digest, the digest decides (checked next) and the
// listed size was only the bound; without one, it must be as long as the
// description and the server say, when the description gives a size.
bool PackageIsWhole(const sUpdateInfo& info, const std::string& path, std::int64_t announced) {
  if (!info.SetupPackMD5.empty() || info.SetupPackSize <= 0) return true;
  return FileSize(path) == info.SetupPackSize && announced == info.SetupPackSize;
}

// A package runs only with the digest its description gives; a
// description without one keeps the size check alone, and the log says so.
enum class PackageDigest { kUnchecked, kMatches, kDiffers };

PackageDigest CheckPackageDigest(const sUpdateInfo& info, const std::string& path) {
  if (info.SetupPackMD5.empty()) return PackageDigest::kUnchecked;
  return SameDigest(win::FileMd5Hex(path), info.SetupPackMD5) ? PackageDigest::kMatches : PackageDigest::kDiffers;
}

void LogPackageDigest(PackageDigest digest, const sUpdateInfo& info, CLogFile* log) {
  if (!log || digest == PackageDigest::kMatches) return;
  log->WriteLog((digest == PackageDigest::kUnchecked ? "安装包未经摘要校验:" : "安装包摘要不符:") +
                ShownText(info.SetupPackURL));
}

// Detached: the program outlives this one.
bool StartProgram(const std::string& path, const std::string& folder) {
  if (path.empty()) return false;
  win::StartOptions options;
  options.workingFolder = folder;
  return win::Process::Start({path}, options).IsValid();
}

}  // namespace

ZUpdateObj::ZUpdateObj() { queue_.SetOwner(this); }

ZUpdateObj::~ZUpdateObj() { queue_.StopWorkThread(); }

void ZUpdateObj::Stop() { queue_.StopWorkThread(); }

ZUpdateObj& GetUpdateObj() {
  // Never destroyed: a static's destructor would join the worker after the
  // main thread's message queue, which the join needs, is gone. The program
  // calls Stop while it still has it.
  static ZUpdateObj* object = new ZUpdateObj;
  return *object;
}

void ZUpdateObj::Start(HWND window) {
  {
    std::lock_guard<std::mutex> lock(windowLock_);
    if (window_ == nullptr) window_ = window;
  }
  if (!queue_.StartWorkThread()) return;
  queue_.PostReqPack(CReqPack(kRequestRunUpdate, 0, 0));
}

void ZUpdateObj::Post(UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND window = nullptr;
  {
    std::lock_guard<std::mutex> lock(windowLock_);
    window = window_;
  }
  if (window != nullptr) win::PostMessage(window, msg, wParam, lParam);
}

void ZUpdateObj::OnPackFinish(CReqPack* pack) {
  if (pack != nullptr && pack->nType == kRequestRunUpdate) RunUpdate();
}

void ZUpdateObj::OnDownLoadProgress(std::int64_t, std::int64_t done, std::int64_t total) {
  Post(kMsgProgress, static_cast<WPARAM>(done), static_cast<LPARAM>(total));
}

std::string ZUpdateObj::FailureText() {
  std::lock_guard<std::mutex> lock(windowLock_);
  return failureText_;
}

bool ZUpdateObj::HasRoomFor(const std::string& folder, std::int64_t bytes, CLogFile* log) {
  const std::optional<RoomShortage> shortage = CheckRoom(folder, bytes);
  if (!shortage) return true;
  if (log) log->WriteLog(RoomLogLine(*shortage, folder));
  std::lock_guard<std::mutex> lock(windowLock_);
  failureText_ = RoomMessage(*shortage);
  return false;
}

std::string ZUpdateObj::GetInstallFolder() {
  std::lock_guard<std::mutex> lock(folderLock_);
  if (installFolder_.empty()) installFolder_ = update::GetInstallFolder();
  return installFolder_;
}

void ZUpdateObj::RunUpdate() {
  // CheckForUpdate's steps, so that a description that could not be
  // fetched is told apart from one that offers nothing.
  {
    std::lock_guard<std::mutex> lock(windowLock_);
    failureText_.clear();
  }
  sUpdateInfo info;
  int result = kNoUpdate;
  int flowResult = 0;
  if (FetchUpdateDescription(info)) {
    result = CompareInstalled(info, FindInstalledProgram());
    flowResult = 1;
  }
  const bool package = info.UpdateType == "0";
  if (result == kForcedUpdate) {
    if (package) {
      flowResult = ForcedFullUpdate(info);
    } else {
      flowResult = ForcedIncrementalUpdate(info);
      // The new `brelo`, or the old one when nothing moved.
      const std::string folder = GetInstallFolder();
      StartProgram(GetMainProgramPath(), folder);
    }
  } else if (result == kOptionalUpdate) {
    // An optional update only prepares; the window closes either way, and
    // says why only when the teacher can do something about it.
    if (package) {
      PrepareFullUpdate(info);
    } else {
      PrepareIncrementalUpdate(info);
    }
    if (!FailureText().empty()) flowResult = 0;
  }
  Post(kMsgFinished, static_cast<WPARAM>(result), flowResult);
}

bool ZUpdateObj::DownloadChecked(const sUpdateFileItem& item, const std::string& temporary) {
  if (IsFetchedAlready(item, temporary)) return true;
  const std::int64_t bound = DownloadBound(item.Size);
  ZDownLoadTask task;
  task.SetSizeLimit(bound);
  const auto start = Exists(temporary) ? ZDownLoadTask::Start::kResume : ZDownLoadTask::Start::kFresh;
  int code = task.Download(item.DownUrl, temporary, false, start);
  if (code != ZDownLoadTask::kOk) {
    DropUnlessResumable(temporary, bound, code);
    return false;
  }
  if (SameDigest(win::FileMd5Hex(temporary), item.MD5)) return true;
  unlink(temporary.c_str());
  // The earlier part may have been the wrong bytes: once more from 0.
  if (!task.resumed()) return false;
  task.Reset();
  code = task.Download(item.DownUrl, temporary, false, ZDownLoadTask::Start::kFresh);
  if (code == ZDownLoadTask::kOk && SameDigest(win::FileMd5Hex(temporary), item.MD5)) return true;
  unlink(temporary.c_str());
  return false;
}

bool ZUpdateObj::DownloadPackage(const sUpdateInfo& info, CLogFile* log, std::string* target) {
  const std::string name = LastSegment(info.SetupPackURL);
  if (!IsPlainFileName(name)) {
    if (log) log->WriteLog("安装包文件名无效:" + ShownText(info.SetupPackURL));
    return false;
  }
  const std::string down = GetDownFolder();
  if (down.empty()) {
    if (log) log->WriteLog("下载目录不可用");
    return false;
  }
  *target = down + "/" + name;
  const std::string temporary = *target + kTemporarySuffix;
  // A part of another version is useless: the note beside it says which.
  const std::string note = temporary + ".version";
  const bool resume = !info.Version.empty() && Exists(temporary) && ReadWholeFile(note) == info.Version;
  // A part of another version is emptied by the download, which frees its
  // room first.
  if (!HasRoomFor(down, BytesStillToFetch(info.SetupPackSize, resume ? temporary : std::string()), log)) {
    return false;
  }
  const std::int64_t bound = DownloadBound(info.SetupPackSize);
  if (!win::WriteFileAtomically(note, info.Version)) {
    if (log) log->WriteLog("下载目录不可用");
    return false;
  }

  ZDownLoadTask task;
  task.SetNotify(this);
  task.SetSizeLimit(bound);
  int code = task.Download(info.SetupPackURL, temporary, false,
                           resume ? ZDownLoadTask::Start::kResume : ZDownLoadTask::Start::kFresh);
  bool whole = code == ZDownLoadTask::kOk && PackageIsWhole(info, temporary, task.total());
  PackageDigest digest = whole ? CheckPackageDigest(info, temporary) : PackageDigest::kDiffers;
  if (digest == PackageDigest::kDiffers && code == ZDownLoadTask::kOk && task.resumed()) {
    // The part continued may have been the wrong bytes: once more from 0.
    task.Reset();
    code = task.Download(info.SetupPackURL, temporary, false, ZDownLoadTask::Start::kFresh);
    whole = code == ZDownLoadTask::kOk && PackageIsWhole(info, temporary, task.total());
    digest = whole ? CheckPackageDigest(info, temporary) : PackageDigest::kDiffers;
  }
  if (!whole) {
    // Complete but of the wrong size, or no part worth continuing.
    if (code == ZDownLoadTask::kOk || !IsResumablePart(temporary, bound, code)) {
      unlink(temporary.c_str());
      unlink(note.c_str());
    }
    if (log) log->WriteLog(FailedDownloadLine(info.SetupPackURL, temporary, "    "));
    return false;
  }
  LogPackageDigest(digest, info, log);
  if (digest == PackageDigest::kDiffers) {
    unlink(temporary.c_str());
    unlink(note.c_str());
    return false;
  }
  if (rename(temporary.c_str(), target->c_str()) != 0) {
    if (log) log->WriteLog("移动失败:" + ShownText(temporary));
    return false;
  }
  unlink(note.c_str());
  return true;
}

bool ZUpdateObj::DownloadPlan(const std::vector<PlannedFile>& plan, CLogFile& log) {
  bool whole = true;
  const std::size_t count = plan.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string temporary = plan[i].target + kTemporarySuffix;
    if (!DownloadChecked(*plan[i].item, temporary)) {
      log.WriteLog(FailedDownloadLine(plan[i].item->DownUrl, temporary, "     "));
      whole = false;
    }
    Post(kMsgProgress, i, static_cast<LPARAM>(count));
  }
  // Each download once more, as it stands now, just before the swap:
  // nothing but its own bytes may be moved in.
  for (std::size_t i = 0; whole && i < count; ++i) {
    const std::string temporary = plan[i].target + kTemporarySuffix;
    if (!SameDigest(win::FileMd5Hex(temporary), plan[i].item->MD5)) {
      log.WriteLog("下载文件已改变:" + ShownText(temporary));
      whole = false;
    }
  }
  return whole;
}

int ZUpdateObj::ForcedIncrementalUpdate(sUpdateInfo info) {
  CLogFile log;
  OpenUpdateLog(log);
  log.WriteLog("强制增量升级: 版本号=" + ShownText(info.Version) + "  DownURL=" + ShownText(info.SetupPackURL));
  std::string folder = GetInstallFolder();
  log.WriteLog("AppFolder:" + folder);
  if (folder.empty()) return 0;
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const std::string base = ParentFolder(folder);
  const std::string folderName = FolderName(folder);

  std::vector<sUpdateFileItem> server;
  std::int64_t total = 0;
  if (!FetchFileList(server, total)) {
    log.WriteLog("文件列表获取失败");
    return 0;
  }
  std::vector<sUpdateFileItem> local;
  std::vector<sUpdateFileItem> changed;
  ScanLocalFiles(folder, local);
  DiffFileLists(local, server, changed);

  // Every name is checked before the first byte is written.
  std::string refused;
  auto planned = PlanFiles(base, folderName, server, changed, &refused);
  if (!planned) {
    log.WriteLog(refused);
    return 0;
  }
  std::vector<PlannedFile>& plan = *planned;
  // The downloads wait beside their targets, in the install folder; with
  // nothing left to fetch, none is written and no room is needed.
  if (AnythingToFetch(plan) && !HasRoomFor(folder, BytesToFetch(plan), &log)) {
    log.WriteLog("未替换任何文件");
    return 0;
  }

  if (!DownloadPlan(plan, log)) {
    log.WriteLog("未替换任何文件");
    return 0;
  }

  // `brelo` last: a run cut short leaves the old one, which asks again.
  const std::string mainProgram = folder + "/" + kMainProgramName;
  std::stable_partition(plan.begin(), plan.end(), [&](const PlannedFile& p) { return p.target != mainProgram; });
  std::vector<SwapItem> swaps;
  for (const PlannedFile& p : plan) swaps.push_back({p.target + kTemporarySuffix, p.target});
  std::string error;
  if (!SwapFilesIn(swaps, &error)) {
    log.WriteLog("替换失败，已恢复原文件:" + error);
    return 0;
  }
  // Backups left by a run that was cut short after its moves.
  for (const sUpdateFileItem& item : server) {
    if (const auto target = JoinBelow(base, item.FullPathName, folderName)) {
      unlink((*target + kBackupSuffix).c_str());
    }
  }
  // `uninstall` removes what the list names, so the files brought here join
  // it. The update itself stands when the list cannot be written.
  std::vector<std::string> added;
  const std::string prefix = folder + "/";
  for (const PlannedFile& p : plan) {
    if (p.target.starts_with(prefix)) added.push_back(p.target.substr(prefix.size()));
  }
  if (!added.empty() && !MergeInstalledFiles(folder, added)) log.WriteLog("安装文件列表未能更新:" + folder);
  return 1;
}

int ZUpdateObj::ForcedFullUpdate(sUpdateInfo info) {
  CLogFile log;
  OpenUpdateLog(log);
  log.WriteLog("强制全量升级: 版本号=" + ShownText(info.Version) + "  DownURL=" + ShownText(info.SetupPackURL));
  std::string target;
  if (!DownloadPackage(info, &log, &target)) return 0;
  if (chmod(target.c_str(), 0700) != 0 || !StartProgram(target, ParentFolder(target))) {
    log.WriteLog("启动失败:" + target);
    return 0;
  }
  return 1;
}

int ZUpdateObj::PrepareIncrementalUpdate(sUpdateInfo) {
  const std::string folder = GetDownFileListFolder();
  if (folder.empty()) return 0;
  std::vector<sUpdateFileItem> server;
  std::int64_t total = 0;
  if (!FetchFileList(server, total)) return 0;
  std::vector<sUpdateFileItem> local;
  std::vector<sUpdateFileItem> changed;
  ScanLocalFiles(GetInstallFolder(), local);
  DiffFileLists(local, server, changed);

  std::string refused;
  const auto plan = PlanFiles(folder, {}, server, changed, &refused);
  if (!plan) return 0;
  if (AnythingToFetch(*plan) && !HasRoomFor(folder, BytesToFetch(*plan), nullptr)) return 0;
  const std::size_t count = plan->size();
  for (std::size_t i = 0; i < count; ++i) {
    const PlannedFile& file = (*plan)[i];
    const std::string temporary = file.target + kTemporarySuffix;
    if (!DownloadChecked(*file.item, temporary)) return 0;
    if (rename(temporary.c_str(), file.target.c_str()) != 0) return 0;
    Post(kMsgProgress, i, static_cast<LPARAM>(count));
  }
  return WriteMarker(GetUpdateWorkFolder(), kIncrementalMarker, kIncrementalMarkerTag, folder) ? 1 : 0;
}

int ZUpdateObj::PrepareFullUpdate(sUpdateInfo info) {
  std::string target;
  if (!DownloadPackage(info, nullptr, &target)) return 0;
  return WriteMarker(GetUpdateWorkFolder(), kFullMarker, kFullMarkerTag, target) ? 1 : 0;
}

}  // namespace update
