// Reference-answer media; see ref_media.h.
#include "correct/ref_media.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "records/do_work_record.h"
#include "platform/transferd/syn_down_obj.h"
#include "platform/win/shell_folders.h"
#include "shell/helpers_data_paths.h"
#include "shell/helpers_digest.h"
#include "shell/helpers_path.h"
#include "shell/helpers_text.h"

namespace {

// The mark includes the opening quote, so FindBetween with an end of a double quote takes exactly
// the value up to its closing quote.
constexpr std::string_view kFileUrlMark = "\"file_url\":\"";
constexpr std::string_view kHttpMark = "http://";
// With a backslash among the stops, an address written with JSON-escaped slashes ends at its first
// backslash.
constexpr std::string_view kAddressStops = "\\,'\"";
constexpr std::string_view kOutsideVideoMark = "letv://";

// Characters that may continue an address: an occurrence followed or
// preceded by one of them is part of a longer address, not a whole one.
bool IsAddressChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  // Bytes of 0x80 and above count as address characters, so UTF-8 encoded letters continue an
  // address.
  if (static_cast<unsigned char>(c) >= 0x80) return true;
  // strchr would match the string's own terminator for '\0', hence the extra test.
  return std::strchr("-._~:/?#[]@!$&()*+;=%", c) != nullptr && c != '\0';
}

bool IsWholeAt(std::string_view text, std::size_t at, std::size_t length) {
  bool startsClean = at == 0 || !IsAddressChar(text[at - 1]);
  bool endsClean = at + length == text.size() || !IsAddressChar(text[at + length]);
  return startsClean && endsClean;
}

// Replaces every whole occurrence of from in text.
void ReplaceWhole(std::string& text, const std::string& from, const std::string& to) {
  std::size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    if (IsWholeAt(text, at, from.size())) {
      text.replace(at, from.size(), to);
      // Searching resumes after the inserted text, so the replacement is never matched again.
      at += to.size();
    } else {
      // A partial match moves on by one byte, so overlapping occurrences are still tried.
      ++at;
    }
  }
}

std::optional<std::string> ReadJsonBytes(const std::string& path) {
  std::optional<std::string> bytes = ReadWholeFile(path);
  if (!bytes) return std::nullopt;
  // Without the BOM, a mark at the very start of the file can match, and a rewritten file is saved
  // without it.
  return StripUtf8Bom(*bytes);
}

std::string MediaFileNameOf(const std::string& url) {
  std::string name = GetUrlFileName(url);
  // A name that could leave the media folder or is empty gives an empty result, which callers
  // skip.
  return IsPlainMediaFileName(name) ? name : std::string();
}

}  // namespace

std::int64_t FindBetween(std::int64_t pos, std::string_view start, std::string_view end, std::string_view text,
                         std::string& out) {
  // A pos at or past the end returns -1, which ends the callers' scanning loops.
  if (pos < 0 || static_cast<std::uint64_t>(pos) >= text.size() || start.empty() || end.empty()) return -1;
  std::size_t mark = text.find(start, static_cast<std::size_t>(pos));
  if (mark == std::string_view::npos) return -1;
  std::size_t from = mark + start.size();
  if (from >= text.size()) return -1;
  std::size_t to = text.find(end, from);
  if (to == std::string_view::npos) return -1;
  // out holds neither mark; for "file_url":"x.png" it is x.png.
  out.assign(text.substr(from, to - from));
  // The next search starts after the closing mark.
  return static_cast<std::int64_t>(to + end.size());
}

std::int64_t FindUntilAnyOf(std::int64_t pos, std::string_view start, std::string_view stops, std::string_view text,
                            std::string& out) {
  if (pos < 0 || static_cast<std::uint64_t>(pos) >= text.size() || start.empty() || stops.empty()) return -1;
  std::size_t mark = text.find(start, static_cast<std::size_t>(pos));
  if (mark == std::string_view::npos) return -1;
  std::size_t from = mark + start.size();
  if (from >= text.size()) return -1;
  std::size_t stop = text.find_first_of(stops, from);
  if (stop == std::string_view::npos) return -1;
  out.assign(text.substr(mark, stop - mark));
  // The stop character itself is skipped, so the next search starts after it.
  return static_cast<std::int64_t>(stop + 1);
}

int CollectMediaUrls(std::string_view text, MediaUrlSet& urls) {
  std::string found;
  for (std::int64_t pos = 0; (pos = FindBetween(pos, kFileUrlMark, "\"", text, found)) != -1;) {
    // An empty file_url value is not added.
    if (!found.empty()) urls.insert(found);
  }
  for (std::int64_t pos = 0; (pos = FindUntilAnyOf(pos, kHttpMark, kAddressStops, text, found)) != -1;) {
    urls.insert(found);
  }
  return 1;
}

std::string GetUrlFileName(std::string_view url) {
  std::size_t slash = url.rfind('/');
  // A trailing slash also gives an empty name.
  return slash == std::string_view::npos ? std::string() : std::string(url.substr(slash + 1));
}

bool IsPlainMediaFileName(std::string_view name) {
  // The set is built with an explicit length, because a plain literal would end at its NUL and
  // lose that character.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string LocalMediaUrl(const std::string& mediaFolder, const std::string& fileName) {
  std::string path = mediaFolder + "/" + fileName;
  std::replace(path.begin(), path.end(), '\\', '/');
  return path.starts_with('/') ? "file://" + path : "file:///" + path;
}

void DownloadJsonMedia(const std::string& jsonPath, const std::string& mediaFolder) {
  std::optional<std::string> bytes = ReadJsonBytes(jsonPath);
  // The media folder is created before any download, and nothing is fetched if it cannot be.
  if (!bytes || mediaFolder.empty() || !CreateDirectories(mediaFolder)) return;
  MediaUrlSet urls;
  CollectMediaUrls(*bytes, urls);
  for (const std::string& url : urls) {
    if (url.find(kOutsideVideoMark) != std::string::npos) continue;
    std::string name = MediaFileNameOf(url);
    if (name.empty()) continue;
    std::string target = mediaFolder + "/" + name;
    // A target for which HasArchiveAttribute holds is not fetched again, so repeated calls only
    // get what is still missing.
    if (HasArchiveAttribute(target)) continue;
    // The downloader writes beside the target under a name of its own and
    // renames only a whole file into place, so no name of ours can collide
    // with another address's target and nothing partial stays behind.
    ISynDownObj download;
    (void)download.DownUrl(url, target, 0);
  }
}

bool RewriteMediaUrlsToLocal(const std::string& jsonPath, const std::string& mediaFolder) {
  std::optional<std::string> bytes = ReadJsonBytes(jsonPath);
  // An empty file returns false and nothing is written.
  if (!bytes || bytes->empty()) return false;
  MediaUrlSet urls;
  CollectMediaUrls(*bytes, urls);
  // stable_sort keeps the set's ascending byte order among addresses of equal length, so the order
  // of replacement is the same on every run.
  std::vector<std::string> longestFirst(urls.begin(), urls.end());
  // A shorter address can be the start of a longer one: replacing the longer
  // first keeps the shorter from cutting into it.
  std::stable_sort(longestFirst.begin(), longestFirst.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  std::string text = *bytes;
  for (const std::string& url : longestFirst) {
    std::string name = MediaFileNameOf(url);
    // Only addresses whose file is in the media folder are rewritten; the rest keep their web
    // form.
    if (name.empty() || !HasArchiveAttribute(mediaFolder + "/" + name)) continue;
    std::string local = LocalMediaUrl(mediaFolder, name);
    if (local != url) ReplaceWhole(text, url, local);
  }
  // The whole text is written back even when nothing was replaced.
  return win::WriteFileAtomically(jsonPath, text);
}

std::string GetWorkVersionFolder(std::int32_t teacherId, const DoWorkRecord& record) {
  // The version id becomes a path component, so it must be a plain name.
  if (!IsPlainMediaFileName(record.strVersionId)) return {};
  std::string folder = GetHomeworkFolder(teacherId, record.eWorkType, record.strWorkId);
  // An empty homework folder stays empty rather than becoming "/<version>".
  return folder.empty() ? folder : folder + "/" + record.strVersionId;
}

std::string GetWorkVersionMediaFolder(std::int32_t teacherId, const DoWorkRecord& record) {
  std::string folder = GetWorkVersionFolder(teacherId, record);
  return folder.empty() ? folder : folder + "/Res";
}

void DownloadListenSpeakRefMedia(std::int32_t teacherId, const DoWorkRecord& record) {
  const std::string& refFile = record.AnswersContentOfTingShuoMoKao.strRefAnswerJsonFile;
  std::string mediaFolder = GetWorkVersionMediaFolder(teacherId, record);
  // Nothing is downloaded without a reference file or a media folder.
  if (refFile.empty() || mediaFolder.empty()) return;
  DownloadJsonMedia(refFile, mediaFolder);
}

void LocalizeRefAnswerMedia(std::int32_t teacherId, const DoWorkRecord& record) {
  std::string refFile;
  // The module id selects which reference file of the record applies.
  switch (record.nModuleId) {
    case kModuleListenSpeak: refFile = record.AnswersContentOfTingShuoMoKao.strRefAnswerJsonFile; break;
    case kModuleVideoExplain: refFile = record.AnswersContentOfVideoExplan.strRefAnswerJsonFile; break;
    case kModuleOnlineAnswer: refFile = record.AnswersContentOfOnlineAnswer.strRefAnswerJsonFile; break;
    default: return;
  }
  std::string mediaFolder = GetWorkVersionMediaFolder(teacherId, record);
  if (refFile.empty() || mediaFolder.empty()) return;
  (void)RewriteMediaUrlsToLocal(refFile, mediaFolder);
}
