// The answer-card database update; see user_obj_vora_db.h.
#include "userdata/user_obj_vora_db.h"

#include <unistd.h>

#include <cstdio>

#include "platform/http/http_transfer.h"
#include "platform/http/http_url.h"
#include "platform/markup/markup.h"
#include "platform/transferd/syn_down_obj.h"
#include "shell/helpers_digest.h"
#include "shell/log_file.h"
#include "shell/project_module_controller.h"
#include "userdata/user_obj.h"

namespace {

constexpr std::size_t kMaxDescriptionBytes = 1u << 20;
constexpr long kTimeoutMs = 10000;
constexpr char kServiceHeaders[] = "_appid:1\r\n_userid:1\r\n_username:123";

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsMd5Text(const std::string& text) {
  if (text.size() != 32) return false;
  for (char c : text) {
    char lower = LowerAscii(c);
    if (!((lower >= '0' && lower <= '9') || (lower >= 'a' && lower <= 'f'))) return false;
  }
  return true;
}

// Published digests may come in either case; the local one is lower case.
bool SameDigest(const std::string& a, const std::string& b) {
  if (a.empty() || a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

std::string Trimmed(const std::string& text) {
  const char* blanks = " \t\r\n";
  std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

void LogUpdate(const std::string& text) { UserLog().WriteLog("答题卡数据库更新：" + text); }

}  // namespace

std::string HttpGetString(const std::string& url) {
  std::optional<http::HttpUrl> parsed = http::SplitHttpUrl(url);
  if (url.empty() || !parsed) return {};
  http::HttpTransfer transfer(*parsed);
  transfer.SetHeaderText(kServiceHeaders);
  http::HttpTimeouts timeouts;
  timeouts.connectMs = kTimeoutMs;
  timeouts.lowSpeedSeconds = kTimeoutMs / 1000;
  transfer.SetTimeouts(timeouts);
  transfer.SetFollowRedirects(true);
  std::string body;
  http::HttpResult result = transfer.Perform([&](std::string_view bytes, long) {
    if (body.size() + bytes.size() > kMaxDescriptionBytes) return false;
    body.append(bytes);
    return true;
  });
  bool accepted = result.status == 200 || (result.status >= 300 && result.status <= 309);
  if (!result.complete || !accepted) return {};
  return body;
}

bool ReplaceFile(const std::string& source, const std::string& target) {
  return std::rename(source.c_str(), target.c_str()) == 0;
}

bool ReadVoraDbUpdateInfo(const std::string& descriptionUrl, std::string& md5, std::string& downUrl) {
  std::string text = HttpGetString(descriptionUrl);
  CMarkup xml;
  if (text.empty() || !xml.SetDoc(text)) return false;
  if (!xml.FindElem("VezezeVoraDb")) return false;
  md5 = xml.FindChildElem("MD5") ? Trimmed(xml.GetChildData()) : std::string();
  xml.ResetChildPos();
  downUrl = xml.FindChildElem("DownUrl") ? Trimmed(xml.GetChildData()) : std::string();
  return true;
}

VoraDbUpdate UpdateVoraDbIn(const std::string& programFolder, const std::string& descriptionUrl) {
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
    unlink(download.c_str());
    return VoraDbUpdate::kDownloadFailed;
  }
  std::string downloadedMd5 = GetFileMd5(download);
  if (!SameDigest(downloadedMd5, publishedMd5)) {
    LogUpdate("下载的文件 MD5 " + downloadedMd5 + " 与发布的 " + publishedMd5 + " 不符，保留原文件");
    unlink(download.c_str());
    return VoraDbUpdate::kDigestMismatch;
  }
  if (!ReplaceFile(download, database)) {
    LogUpdate("无法替换 " + database);
    unlink(download.c_str());
    return VoraDbUpdate::kReplaceFailed;
  }
  return VoraDbUpdate::kReplaced;
}

void ZUserObj::UpdateVezezeVoraDb() {
  UpdateVoraDbIn(GetModulePath(), CProjectModuleController::GetInstance()->cardDbUpdateUrl);
}

bool ZUserObj::GetVezezeVoraDbUpdateInfo(std::string& md5, std::string& downUrl) {
  return ReadVoraDbUpdateInfo(CProjectModuleController::GetInstance()->cardDbUpdateUrl, md5, downUrl);
}
