// The installation worker (see install_obj.h).
#include "setup/install/install_obj.h"

#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <optional>

#include "platform/win/message.h"
#include "setup/install/install_payload.h"
#include "setup/install/install_register.h"
#include "platform/win/registry.h"
#include "shell/helpers_path.h"
#include "shell/install_manifest.h"
#include "shell/log_file.h"
#include "shell/project_module_controller.h"
#include "shell/unzip.h"
#include "shell/zip_folder_writer.h"

namespace install {
namespace {

constexpr char kInstallLogName[] = "VestraInstallLog.txt";

// Everything unpacked must be on disk before the entries point at it.
bool SyncFolder(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = syncfs(fd) == 0;
  close(fd);
  return ok;
}

std::string UnpackFailure(const UnzipResult& result) {
  if (!result.strMessage.empty()) return result.strMessage;
  return "安装包已损坏，无法打开";
}

std::string JoinedNames(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : "、") + name;
  return text;
}

std::string SkippedFailure(const std::string& folder, const std::vector<std::string>& skipped) {
  std::string text = "以下文件无法写入:";
  for (const std::string& path : skipped) text += "\n" + folder + "/" + path;
  return text;
}

}  // namespace

struct ZInstallObj::State {
  std::mutex mutex;
  std::string folder;  // set once by Start
  bool pending = false;  // the request is queued or in progress
  std::condition_variable finished;
  std::optional<std::string> payloadForTest;
  std::string lastFailure;
};

ZInstallObj::ZInstallObj() : state_(new State) { queue_.SetOwner(this); }

ZInstallObj::~ZInstallObj() {
  Finish();
  delete state_;
}

void ZInstallObj::Finish() {
  // An installation once queued is finished before the process ends: the
  // queue itself drops what still waits when it stops.
  {
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->finished.wait(lock, [this] { return !state_->pending; });
  }
  queue_.StopWorkThread();
}

bool ZInstallObj::Start(const std::string& folder, HWND wnd) {
  if (!queue_.StartWorkThread()) return false;
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (!state_->folder.empty() || folder.empty()) return false;
  state_->folder = folder;
  CReqPack pack(kInstallRequest, static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(wnd)), 0, folder);
  state_->pending = queue_.PostReqPack(pack);
  if (!state_->pending) state_->folder.clear();
  return state_->pending;
}

std::string ZInstallObj::LastFailure() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->lastFailure;
}

void ZInstallObj::SetPayloadForTest(std::string_view bytes) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->payloadForTest = std::string(bytes);
}

bool ZInstallObj::GetPayloadSize(std::uint32_t& compressed, std::uint32_t& uncompressed) {
  compressed = uncompressed = 0;
  std::optional<PayloadContents> contents = ReadPayloadContents(Payload().value_or(std::string_view()));
  if (!contents) return false;
  compressed = contents->compressedSize;
  uncompressed = contents->uncompressedSize;
  return true;
}

std::uint64_t ZInstallObj::GetPayloadBytesNeeded() {
  std::optional<PayloadContents> contents = ReadPayloadContents(Payload().value_or(std::string_view()));
  return contents ? contents->uncompressedTotal : 0;
}

std::optional<std::string_view> ZInstallObj::Payload() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  // Set before Start and never changed after, so the view stays valid.
  if (state_->payloadForTest) return std::string_view(*state_->payloadForTest);
  return FindPayload();
}

void ZInstallObj::OnPackFinish(CReqPack* pack) {
  if (pack->nType != kInstallRequest) return;
  HWND wnd = reinterpret_cast<HWND>(static_cast<std::intptr_t>(pack->nId));
  std::string failure = Install(pack->strText1, wnd);
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->lastFailure = failure;
  }
  if (wnd) win::PostMessage(wnd, WM_INSTALL_DONE, failure.empty() ? 0 : 1, 0);
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->pending = false;
  state_->finished.notify_all();
}

std::string ZInstallObj::Install(const std::string& folder, HWND wnd) {
  CLogFile log;
  log.Open(GetMyDocumentsPath() + "/" + kInstallLogName);
  log.WriteLog("安装到:" + folder);
  FileJournal journal;
  std::string failure = InstallNoted(folder, wnd, journal, log);
  if (failure.empty()) {
    journal.Keep();
    log.WriteLog("安装完成");
    return "";
  }
  log.WriteLog("安装失败:" + failure);
  // Everything written goes back; what cannot is listed, so `uninstall`
  // finds it.
  std::vector<std::string> stayed;
  for (const std::string& path : journal.Undo()) {
    log.WriteLog("未能撤销:" + path);
    if (path.starts_with(folder + "/")) stayed.push_back(path.substr(folder.size() + 1));
  }
  if (!stayed.empty() && !MergeInstalledFiles(folder, stayed)) log.WriteLog("未能列出留下的文件");
  return failure;
}

std::string ZInstallObj::InstallNoted(const std::string& folder, HWND wnd, FileJournal& journal, CLogFile& log) {
  std::optional<std::string_view> payload = Payload();
  if (!payload) return "安装程序中没有安装包";
  // Unreadable, the unpacking's own check below names what is wrong.
  std::optional<PayloadContents> contents = ReadPayloadContents(*payload);
  if (contents && !contents->refusal.empty()) return contents->refusal;
  if (!journal.MakeFolders(folder)) return "创建文件夹:" + folder + " 失败";
  // A killed install's temporaries; then the list before the files, so an
  // install cut short is listed for `uninstall` and the next install.
  for (const std::string& path : SweepUnzipTemporaries(folder)) log.WriteLog("无法删除临时文件:" + path);
  const std::string list = folder + "/" + kInstalledFilesName;
  if (contents && (!journal.NoteFile(list) || !MergeInstalledFiles(folder, contents->files))) return "写入安装文件列表失败:" + list;

  UnzipOptions options;
  options.applyUnixModes = true;
  options.journal = &journal;
  UnzipProgress progress;
  if (wnd) {
    progress = [wnd](std::int32_t index, std::int32_t count) {
      win::PostMessage(wnd, WM_INSTALL_PROGRESS, static_cast<WPARAM>(index), static_cast<LPARAM>(count));
    };
  }
  UnzipResult unpacked = UnzipFileToFolder(ZipBytes{*payload}, folder, progress, options);
  if (!unpacked) return UnpackFailure(unpacked);
  if (!unpacked.vecSkipped.empty()) return SkippedFailure(folder, unpacked.vecSkipped);
  if (!contents) return "安装包已损坏，无法打开";
  if (!SyncFolder(folder)) return "写入磁盘失败:" + folder;

  // The entries and the uninstall entry change the registry file; one note
  // of it takes back both.
  const std::string registry = win::RegistryFilePath();
  if (!journal.MakeFolders(registry.substr(0, registry.rfind('/'))) || !journal.NoteFile(registry))
    return "写入卸载信息失败:" + registry;
  const CProjectModuleController& brand = *CProjectModuleController::GetInstance();
  ShortcutChoice choice;
  choice.desktop = m_nDesktopShortcut != 0;
  choice.quickLaunch = m_nQuickLaunch != 0;
  choice.autoRun = m_nAutoRun != 0;
  const std::vector<std::string> failedShortcuts = CreateShortcuts(folder, choice, brand, log, journal);
  if (!failedShortcuts.empty()) return "未能创建：" + JoinedNames(failedShortcuts);
  return RegisterInstallation(folder, contents->uncompressedSize, LocalTimeStamp(), brand);
}

ZInstallObj& GetInstallObj() {
  // Never destroyed: a static's destructor would join the worker after the
  // main thread's message queue, which the join needs, is gone. The program
  // calls Finish while it still has it.
  static ZInstallObj* object = new ZInstallObj;
  return *object;
}

}  // namespace install
