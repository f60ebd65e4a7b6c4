// The network-image control and its process-wide cache; see net_img_ui.h.
#include "ui/net_img_ui.h"

#include <sys/stat.h>

#include <map>

#include "platform/toolkit/paint_manager.h"
#include "shell/helpers_digest.h"
#include "shell/helpers_path.h"
#include "shell/project_module_controller.h"
#include "ui/net_img_down_load_center.h"

namespace {

// UI thread only.
struct NetImageCache {
  std::string folder;
  std::map<std::string, std::string> completeFiles;  // address -> file; emptied when the folder changes
};

// A function-local static built on first use; LoadUrl, GetLocalPath, SetCacheFolder and
// MessageHandler all read or change this one instance.
NetImageCache& Cache() {
  static NetImageCache cache;
  return cache;
}

// Fails when stat fails, when the path is not a regular file (a directory, say) or when the file
// has 0 bytes; LoadUrl then starts a download instead of showing it.
bool IsNonEmptyFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

}  // namespace

// Shows only the default picture; the address is loaded later, in DoInit, once a paint manager is
// known.
ZNetImgUI::ZNetImgUI(const std::string& defaultImage, const std::string& url) : m_sUrl(url) {
  SetEllipseDrawImage(false);
  SetBkImage(defaultImage);
}

ZNetImgUI::~ZNetImgUI() {
  if (m_pFilterManager) m_pFilterManager->RemoveMessageFilter(this);
}

std::string ZNetImgUI::GetClass() const { return "ZNetImgUI"; }

void* ZNetImgUI::GetInterface(const std::string& name) {
  return name == "ZNetImg" ? this : ZControlUI::GetInterface(name);
}

void ZNetImgUI::DoInit() {
  ZControlUI::DoInit();
  // Registration is skipped while the manager stays the same, so a second DoInit does not add the
  // filter twice; on a new manager the old one is left first.
  if (m_pManager && m_pFilterManager != m_pManager) {
    if (m_pFilterManager) m_pFilterManager->RemoveMessageFilter(this);
    m_pManager->AddMessageFilter(this);
    m_pFilterManager = m_pManager;
  }
  if (m_pManager) ZNetImgDownLoadCenter::Get().SetNotifyWindow(m_pManager->GetPaintWindow());
  LoadUrl(m_sUrl);
}

void ZNetImgUI::ShowFile(const std::string& path) {
  // The file may have been replaced since a picture of that name was decoded.
  if (m_pManager) m_pManager->RemoveImage(path);
  SetBkImage(path);
  Invalidate();
}

void ZNetImgUI::LoadUrl(const std::string& url) {
  if (url.empty()) return;
  m_sUrl = url;
  NetImageCache& cache = Cache();
  // A hit reuses the remembered file without touching the disk and without ShowFile, so an already
  // decoded picture is not dropped.
  if (auto known = cache.completeFiles.find(url); known != cache.completeFiles.end()) {
    m_sLocalPath = known->second;
    SetBkImage(m_sLocalPath);
    return;
  }
  // Set before the download starts so MessageHandler knows which file to show when it finishes.
  m_sLocalPath = GetLocalPath(url);
  if (IsNonEmptyFile(m_sLocalPath)) {
    cache.completeFiles[url] = m_sLocalPath;
    ShowFile(m_sLocalPath);
    return;
  }
  ZNetImgDownLoadCenter::Get().StartDown(url, m_sLocalPath);
}

std::string ZNetImgUI::GetLocalPath(const std::string& url) {
  return Cache().folder + "/" + GetStringMd5(url);
}

void ZNetImgUI::SetCacheFolder(const std::string& folder) {
  const std::string chosen = !folder.empty() && CreateDirectories(folder)
                                 ? folder
                                 : CProjectModuleController::GetInstance()->GetDocumentsProjectPath() + "/img";
  NetImageCache& cache = Cache();
  // The map names files of the folder it was filled for; another folder
  // has its pictures of its own.
  if (chosen != cache.folder) cache.completeFiles.clear();
  cache.folder = chosen;
}

std::string ZNetImgUI::GetCacheFolder() { return Cache().folder; }

LRESULT ZNetImgUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM, bool&) {
  if (uMsg != ZNetImgDownLoadCenter::kMsgDownFinished || m_sUrl.empty()) return 0;
  // wParam identifies a download; the centre maps it back to its address, and controls showing
  // another address ignore the message.
  std::string url = ZNetImgDownLoadCenter::Get().UrlOfDown(static_cast<std::uint32_t>(wParam));
  if (url != m_sUrl) return 0;
  // Recorded first so later LoadUrl calls for this address skip the disk check.
  Cache().completeFiles[m_sUrl] = m_sLocalPath;
  ShowFile(m_sLocalPath);
  return 0;
}
