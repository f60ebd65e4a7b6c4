// The answer-card database update; see user_obj_vora_db.h.
#include "userdata/user_obj_vora_db.h"

#include <unistd.h>

#include <cstdio>

#include "platform/http/http_get_text.h"
#include "platform/markup/markup.h"
#include "platform/transferd/syn_down_obj.h"
#include "shell/helpers_digest.h"
#include "shell/log_file.h"
#include "shell/project_module_controller.h"
#include "userdata/user_obj.h"

namespace {

// Spaces, tabs, CRs and LFs are dropped at both ends, and an all-blank text becomes empty. For "
// ab\n", first is 2 and last is 3, so substr(2, 2) gives "ab".
std::string Trimmed(const std::string& text) {
  const char* blanks = " \t\r\n";
  std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

void LogUpdate(const std::string& text) { UserLog().WriteLog("答题卡数据库更新：" + text); }

}  // namespace

bool ReplaceFile(const std::string& source, const std::string& target) {
  return std::rename(source.c_str(), target.c_str()) == 0;
}

bool ReadVoraDbUpdateInfo(const std::string& descriptionUrl, std::string& md5, std::string& downUrl) {
  std::string text = http::HttpGetText(descriptionUrl);
  CMarkup xml;
  // An empty fetch counts as a failure before any parse is tried.
  if (text.empty() || !xml.SetDoc(text)) return false;
  if (!xml.FindElem("VezezeVoraDb")) return false;
  md5 = xml.FindChildElem("MD5") ? Trimmed(xml.GetChildData()) : std::string();
  // The child position is rewound so DownUrl is found whether it comes before or after MD5.
  xml.ResetChildPos();
  downUrl = xml.FindChildElem("DownUrl") ? Trimmed(xml.GetChildData()) : std::string();
  return true;
}

VoraDbUpdate UpdateVoraDbIn(const std::string& programFolder, const std::string& descriptionUrl) {
  // Trailing slashes are dropped but a lone "/" is kept, so "/opt/app//" becomes "/opt/app"; only
  // an empty argument gives kNoFolder.
  std::string folder = programFolder;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.empty()) return VoraDbUpdate::kNoFolder;
  const std::string database = folder + "/" + kVoraDbFileName;
  const std::string download = folder + "/" + kVoraDbDownloadName;

  std::string localMd5 = GetFileMd5(database);
  std::string publishedMd5;
  std::string downUrl;
  if (!ReadVoraDbUpdateInfo(descriptionUrl, publishedMd5, downUrl)) return VoraDbUpdate::kNoDescription;
  // A digest that no file can have would mean a download at every sign-in.
  if (!IsMd5Text(publishedMd5) || downUrl.empty()) {
    LogUpdate("发布的描述不可用（MD5 \"" + publishedMd5 + "\"）");
    return VoraDbUpdate::kNoDescription;
  }
  if (SameDigest(localMd5, publishedMd5)) return VoraDbUpdate::kUpToDate;

  ISynDownObj downloader;
  if (downloader.DownUrl(downUrl, download, 0) != ISynDownObj::kOk) {
    LogUpdate("下载失败：" + downloader.GetErrorDetail());
    // The partial download is removed so no leftover temporary stays in the program folder.
    unlink(download.c_str());
    return VoraDbUpdate::kDownloadFailed;
  }
  std::string downloadedMd5 = GetFileMd5(download);
  // The download is checked against the published digest; the local file plays no part in this
  // check.
  if (!SameDigest(downloadedMd5, publishedMd5)) {
    LogUpdate("下载的文件 MD5 " + downloadedMd5 + " 与发布的 " + publishedMd5 + " 不符，保留原文件");
    unlink(download.c_str());
    return VoraDbUpdate::kDigestMismatch;
  }
  // The rename runs only after the digest matched, putting the download over mksd.db.
  if (!ReplaceFile(download, database)) {
    LogUpdate("无法替换 " + database);
    unlink(download.c_str());
    return VoraDbUpdate::kReplaceFailed;
  }
  return VoraDbUpdate::kReplaced;
}

void ZUserObj::UpdateVezezeVoraDb() {
  // The outcome is not used here; only some failures leave a log line.
  UpdateVoraDbIn(GetModulePath(), CProjectModuleController::GetInstance()->cardDbUpdateUrl);
}

bool ZUserObj::GetVezezeVoraDbUpdateInfo(std::string& md5, std::string& downUrl) {
  return ReadVoraDbUpdateInfo(CProjectModuleController::GetInstance()->cardDbUpdateUrl, md5, downUrl);
}
