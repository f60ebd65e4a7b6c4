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
#include "shell/helpers_path.h"
#include "shell/log_file.h"
#include "shell/project_module_controller.h"
#include "shell/unzip.h"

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
  std::vector<std::string> failedShortcuts;
};

ZInstallObj::ZInstallObj() : state_(new State) { queue_.SetOwner(this); }

ZInstallObj::~ZInstallObj() {
  // An installation once queued is finished before the process ends: the
  // queue itself drops what still waits when it stops.
  {
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->finished.wait(lock, [this] { return !state_->pending; });
  }
  queue_.StopWorkThread();
  delete state_;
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

std::vector<std::string> ZInstallObj::FailedShortcuts() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->failedShortcuts;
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
  std::vector<std::string> failedShortcuts;
  std::string failure = Install(pack->strText1, wnd, failedShortcuts);
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->lastFailure = failure;
    state_->failedShortcuts = std::move(failedShortcuts);
  }
  if (wnd) win::PostMessage(wnd, WM_INSTALL_DONE, failure.empty() ? 0 : 1, 0);
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->pending = false;
  state_->finished.notify_all();
}

std::string ZInstallObj::Install(const std::string& folder, HWND wnd, std::vector<std::string>& failedShortcuts) {
  CLogFile log;
  log.Open(GetMyDocumentsPath() + "/" + kInstallLogName);
  log.WriteLog("安装到:" + folder);
  auto failed = [&log](std::string reason) {
    log.WriteLog("安装失败:" + reason);
    return reason;
  };

  std::optional<std::string_view> payload = Payload();
  if (!payload) return failed("安装程序中没有安装包");
  UnzipOptions options;
  options.applyUnixModes = true;
  UnzipProgress progress;
  if (wnd) {
    progress = [wnd](std::int32_t index, std::int32_t count) {
      win::PostMessage(wnd, WM_INSTALL_PROGRESS, static_cast<WPARAM>(index), static_cast<LPARAM>(count));
    };
  }
  UnzipResult unpacked = UnzipFileToFolder(ZipBytes{*payload}, folder, progress, options);
  if (!unpacked) return failed(UnpackFailure(unpacked));
  if (!unpacked.vecSkipped.empty()) return failed(SkippedFailure(folder, unpacked.vecSkipped));
  if (!SyncFolder(folder)) return failed("写入磁盘失败:" + folder);
  std::optional<PayloadContents> contents = ReadPayloadContents(*payload);
  if (!contents) return failed("安装包已损坏，无法打开");

  const CProjectModuleController& brand = *CProjectModuleController::GetInstance();
  std::string registered =
      RegisterInstallation(folder, contents->files, contents->uncompressedSize, LocalTimeStamp(), brand);
  if (!registered.empty()) return failed(registered);

  ShortcutChoice choice;
  choice.desktop = m_nDesktopShortcut != 0;
  choice.quickLaunch = m_nQuickLaunch != 0;
  choice.autoRun = m_nAutoRun != 0;
  failedShortcuts = CreateShortcuts(folder, choice, brand, log);
  log.WriteLog("安装完成");
  return "";
}

ZInstallObj& GetInstallObj() {
  static ZInstallObj object;
  return object;
}

}  // namespace install
