// The network-image download centre; see net_img_down_load_center.h.
#include "ui/net_img_down_load_center.h"

#include "platform/win/message.h"
#include "shell/helpers_path.h"

namespace {

// StartDown appends this suffix, and OnDownLoadFinish strips it by cutting the path at its last
// dot.
constexpr char kTempSuffix[] = ".temp";

}  // namespace

ZNetImgDownLoadCenter& ZNetImgDownLoadCenter::Get() {
  static ZNetImgDownLoadCenter center;
  return center;
}

void ZNetImgDownLoadCenter::Init() {
  if (downLoader_) return;
  downLoader_ = std::make_unique<IDownLoader>();
  downLoader_->RegisterNotify(this);
}

void ZNetImgDownLoadCenter::Term() {
  if (!downLoader_) return;
  downLoader_->UnRegisterNotify(this);
  downLoader_.reset();
  std::lock_guard guard(lock_);
  tasks_.clear();
}

void ZNetImgDownLoadCenter::StartDown(const std::string& url, const std::string& localPath) {
  Init();
  // Starts with one worker, so downloads run one after another.
  if (!downLoader_->IsWorking()) downLoader_->StartWork(1);
  downLoader_->StartDown(url, localPath + kTempSuffix, 0);
}

std::string ZNetImgDownLoadCenter::UrlOfDown(std::uint32_t lowId) const {
  std::lock_guard guard(lock_);
  // The low id is widened with a zero high half, so ids above 32 bits are never found.
  auto it = tasks_.find(static_cast<std::int64_t>(lowId));
  return it == tasks_.end() ? std::string() : it->second;
}

void ZNetImgDownLoadCenter::OnDownLoadFinish(std::int64_t id) {
  // Term waits for this notice before it ends the downloader, so the
  // downloader outlives the call.
  IDownLoader* loader = downLoader_.get();
  DownFileInfo info;
  if (!loader || !loader->DownInfoByGUID(id, info)) return;
  std::string finalPath = info.filePath;
  // For example, "c/a.png.temp" becomes "c/a.png". A dot that stands only in a directory name is
  // ignored, because it must come after the last slash.
  std::size_t dot = finalPath.rfind('.');
  std::size_t slash = finalPath.rfind('/');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) finalPath.resize(dot);
  // A move that fails leaves a control showing a missing file.
  MoveFileOverwrite(info.filePath, finalPath);
  {
    std::lock_guard guard(lock_);
    // Recorded before the task is deleted, so UrlOfDown still answers for it. A repeated id
    // overwrites the earlier address.
    tasks_[id] = info.url;
  }
  loader->Delete(id);
  if (HWND window = notifyWindow_.load()) {
    // Only the low 32 bits of the id travel in wParam.
    win::PostMessage(window, kMsgDownFinished, static_cast<WPARAM>(static_cast<std::uint32_t>(id)), 0);
  }
}

void ZNetImgDownLoadCenter::OnDownLoadFail(std::int64_t id) {
  // A failed task is not recorded, so UrlOfDown answers empty for it.
  if (HWND window = notifyWindow_.load()) {
    win::PostMessage(window, kMsgDownFailed, static_cast<WPARAM>(static_cast<std::uint32_t>(id)), 0);
  }
  if (IDownLoader* loader = downLoader_.get()) loader->Delete(id);
}
