// The updater's download task on http::HttpTransfer; see download_task.h.
//
// Sections: names and folders, the size query, Content-Range, the task.
#include "setup/update/download_task.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <memory>

#include "platform/http/http_transfer.h"
#include "platform/http/http_url.h"

namespace update {
// A namespace of its own: the folder's sources are compiled as one unit.
namespace dltask {
namespace {

constexpr std::size_t kBlockBytes = 0x100000;
constexpr long kConnectMs = 10000;
constexpr long kSizeQueryConnectMs = 2000;
// Addresses of the server tried, one attempt each, before a connection
// fails: a few for the transfer, only the first for the quick size query.
constexpr int kConnectAttempts = 3;
constexpr int kSizeQueryConnectAttempts = 1;
constexpr char kOverwriteQuestion[] = "当前目录下存在同名文件:%s 是否覆盖?";

std::atomic<std::int64_t> g_lastTaskId{0};
std::atomic<ZDownLoadTask::OverwriteQuestion> g_overwriteQuestion{nullptr};

// ---- names and folders ------------------------------------------------------

std::string NameOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool MakeFolders(const std::string& folder) {
  if (folder.empty() || IsDirectory(folder)) return true;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return IsDirectory(folder);
}

bool Exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

std::string OverwriteQuestion(const std::string& path) {
  std::string text = kOverwriteQuestion;
  text.replace(text.find("%s"), 2, path);
  return text;
}

// Every byte or false: a short write (a full disk, the file size limit)
// goes on from where it stopped until the system refuses.
bool WriteWhole(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Decimal digits only, without sign or blanks, and no larger than max.
std::optional<std::int64_t> ParseCount(std::string_view text, std::int64_t max) {
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    int digit = c - '0';
    if (value > (max - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

bool IsSuccess(long status) { return status >= 200 && status <= 299; }

}  // namespace
}  // namespace dltask

// ---- the size query -----------------------------------------------------------

std::optional<std::int64_t> GetRemoteFileLength(const std::string& url) {
  std::optional<http::HttpUrl> parsed = http::SplitHttpUrl(url);
  if (!parsed) return std::nullopt;
  http::HttpTransfer transfer(*parsed);
  http::HttpTimeouts timeouts;
  timeouts.connectMs = dltask::kSizeQueryConnectMs;
  transfer.SetTimeouts(timeouts);
  transfer.SetConnectAttempts(dltask::kSizeQueryConnectAttempts);
  transfer.SetFollowRedirects(true);
  // The headers are all that is wanted: the body is abandoned at its first byte.
  http::HttpResult result = transfer.Perform([](std::string_view, long) { return false; });
  if (result.status != 200) return std::nullopt;
  std::optional<std::string> length = http::FindHeader(result.headers, "Content-Length");
  if (!length) return std::nullopt;
  return dltask::ParseCount(*length, std::numeric_limits<std::int64_t>::max());
}

std::uint32_t GetRemoteFileSize(const std::string& url) {
  const std::optional<std::int64_t> length = GetRemoteFileLength(url);
  if (!length || *length > std::numeric_limits<std::uint32_t>::max()) return 0;
  return static_cast<std::uint32_t>(*length);
}

// ---- Content-Range ------------------------------------------------------------

std::optional<ContentRange> ParseContentRange(std::string_view value) {
  constexpr std::string_view kUnit = "bytes";
  if (value.size() <= kUnit.size()) return std::nullopt;
  for (std::size_t i = 0; i < kUnit.size(); ++i) {
    char c = value[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != kUnit[i]) return std::nullopt;
  }
  value.remove_prefix(kUnit.size());
  if (value.front() != ' ') return std::nullopt;
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);

  std::size_t slash = value.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  std::string_view range = value.substr(0, slash);
  std::string_view length = value.substr(slash + 1);
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

  ContentRange parsed;
  if (length != "*") {
    std::optional<std::int64_t> whole = dltask::ParseCount(length, kMax);
    if (!whole) return std::nullopt;
    parsed.length = *whole;
  }
  if (range == "*") {
    // A 416's form: only the length, which must be known.
    if (parsed.length < 0) return std::nullopt;
    parsed.first = parsed.last = -1;
    return parsed;
  }
  std::size_t dash = range.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  std::optional<std::int64_t> first = dltask::ParseCount(range.substr(0, dash), kMax);
  std::optional<std::int64_t> last = dltask::ParseCount(range.substr(dash + 1), kMax);
  if (!first || !last || *last < *first) return std::nullopt;
  if (parsed.length >= 0 && *last >= parsed.length) return std::nullopt;
  parsed.first = *first;
  parsed.last = *last;
  return parsed;
}

// ---- the task -----------------------------------------------------------------

ZDownLoadTask::ZDownLoadTask() : startTime_(static_cast<std::int64_t>(std::time(nullptr))), id_(++dltask::g_lastTaskId) {}

ZDownLoadTask::~ZDownLoadTask() { CloseFile(); }

void ZDownLoadTask::SetOverwriteQuestion(OverwriteQuestion question) { dltask::g_overwriteQuestion = question; }

void ZDownLoadTask::CloseFile() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

void ZDownLoadTask::Reset() {
  fileName_.clear();
  path_.clear();
  url_.clear();
  CloseFile();
}

int ZDownLoadTask::Download(const std::string& url, const std::string& path, bool ask, Start start) {
  if (!url_.empty()) return kBusy;
  // Nothing is made for a path that names no file.
  std::string name = dltask::NameOf(path);
  if (name.empty()) return kRequestFailed;
  if (!dltask::MakeFolders(dltask::FolderOf(path))) return kFolderFailed;

  // A partial file of an earlier try is the task's own: kept without asking.
  bool resume = start == Start::kResume;
  if (!resume && dltask::Exists(path)) {
    if (ask) {
      OverwriteQuestion question = dltask::g_overwriteQuestion.load();
      if (!question || !question(dltask::OverwriteQuestion(path))) return kDeclined;
    }
    unlink(path.c_str());
  }

  fileName_ = name;
  path_ = path;
  CloseFile();
  // A part as long as the whole file may be has nothing left to continue.
  struct stat part {};
  if (resume && limit_ >= 0 && lstat(path.c_str(), &part) == 0 && part.st_size >= limit_) resume = false;
  // A link planted at the path is not followed.
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (resume ? 0 : O_TRUNC), 0644);
  struct stat info {};
  if (fd_ < 0 || fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    CloseFile();
    if (!resume) unlink(path.c_str());
    return kFileFailed;
  }
  done_ = resume ? static_cast<std::int64_t>(info.st_size) : 0;
  total_ = 0;
  resumed_ = false;

  url_ = url;
  {
    // Cleared however Transfer ends, an exception included.
    struct BusyFlag {
      std::atomic<bool>& busy;
      explicit BusyFlag(std::atomic<bool>& flag) : busy(flag) { busy = true; }
      ~BusyFlag() { busy = false; }
    } flag(busy_);
    result_ = Transfer();
  }

  if (done_ == total_ && total_ != 0) {
    state_ = kComplete;
    if (notify_) notify_->OnDownLoadFinish(id_);
  } else if (notify_) {
    notify_->OnDownLoadFail(id_);
  }
  return result_;
}

void ZDownLoadTask::DropPart() {
  if (fd_ >= 0 && ftruncate(fd_, 0) == 0) done_ = 0;
}

int ZDownLoadTask::Transfer() {
  state_ = kIdle;
  const std::optional<std::int64_t> announced = GetRemoteFileLength(url_);
  // The limit is only a bound: a file may be shorter than its listed size,
  // so it never stands in for the total.
  total_ = announced.value_or(0) != 0 ? *announced : kUnknownTotal;
  // The file goes with the transfer whichever way it ends.
  struct FileCloser {
    ZDownLoadTask* task;
    ~FileCloser() { task->CloseFile(); }
  } closer{this};

  if (fd_ < 0) {
    fd_ = open(path_.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    if (fd_ < 0 || fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return kFileFailed;
    done_ = static_cast<std::int64_t>(info.st_size);
  }
  if (announced && OverLimit(*announced)) {
    DropPart();
    return kTooLong;
  }
  std::optional<http::HttpUrl> parsed = http::SplitHttpUrl(url_);
  if (!parsed) return kRequestFailed;

  http::HttpTransfer transfer(*parsed);
  http::HttpTimeouts timeouts;
  timeouts.connectMs = dltask::kConnectMs;
  transfer.SetTimeouts(timeouts);
  transfer.SetConnectAttempts(dltask::kConnectAttempts);
  transfer.SetFollowRedirects(true);
  transfer.SetHeaderText("Range: bytes=" + std::to_string(done_) + "-");

  // What the answer's head decided, once the first byte of the body (or
  // the end of an answer without one) came.
  enum class Verdict { kUndecided, kWrite, kRefused, kStatus, kUnsatisfiable, kFileFailed, kTooLong };
  Verdict verdict = Verdict::kUndecided;
  std::unique_ptr<char[]> block(new char[dltask::kBlockBytes]);
  std::size_t filled = 0;
  std::int64_t written = done_;
  bool cancelled = false;

  auto decide = [&](long status, const http::HttpHeaders& headers) {
    if (status == 416) return Verdict::kUnsatisfiable;
    if (!dltask::IsSuccess(status)) return Verdict::kStatus;
    std::int64_t from = 0;
    if (status == 206) {
      // Appended only where the file stands; bytes meant for another place
      // would corrupt it.
      std::optional<std::string> value = http::FindHeader(headers, "Content-Range");
      std::optional<ContentRange> range = value ? ParseContentRange(*value) : std::nullopt;
      if (!range || range->first != done_) return Verdict::kRefused;
      if (OverLimit(range->length) || OverLimit(range->last + 1)) return Verdict::kTooLong;
      if (total_ == kUnknownTotal && range->length > 0) total_ = range->length;
      from = done_;
      resumed_ = done_ > 0;
    } else {
      const std::optional<std::string> length = http::FindHeader(headers, "Content-Length");
      if (length && OverLimit(dltask::ParseCount(*length, std::numeric_limits<std::int64_t>::max()).value_or(0))) {
        return Verdict::kTooLong;
      }
      if (done_ > 0 && ftruncate(fd_, 0) != 0) return Verdict::kFileFailed;
    }
    if (lseek(fd_, from, SEEK_SET) != from) return Verdict::kFileFailed;
    done_ = written = from;
    state_ = kReceiving;
    cancel_ = false;
    return Verdict::kWrite;
  };
  auto flush = [&] {
    bool whole = dltask::WriteWhole(fd_, block.get(), filled);
    off_t position = lseek(fd_, 0, SEEK_CUR);
    done_ = position >= 0 ? static_cast<std::int64_t>(position) : written;
    written += static_cast<std::int64_t>(filled);
    filled = 0;
    if (!whole || done_ != written) return false;
    if (notify_) notify_->OnDownLoadProgress(id_, done_, total_);
    return true;
  };

  http::HttpResult answer = transfer.Perform([&](std::string_view bytes, long status) {
    if (verdict == Verdict::kUndecided) verdict = decide(status, transfer.AnswerHeaders());
    if (verdict != Verdict::kWrite) return false;
    // Not a byte past the limit reaches the file.
    if (OverLimit(written + static_cast<std::int64_t>(filled + bytes.size()))) {
      verdict = Verdict::kTooLong;
      return false;
    }
    while (!bytes.empty()) {
      std::size_t take = std::min(bytes.size(), dltask::kBlockBytes - filled);
      std::memcpy(block.get() + filled, bytes.data(), take);
      filled += take;
      bytes.remove_prefix(take);
      if (filled < dltask::kBlockBytes) continue;
      if (!flush()) {
        verdict = Verdict::kFileFailed;
        return false;
      }
      // Tested once a whole block is in the file, which then ends at done_.
      if (cancel_) {
        cancelled = true;
        return false;
      }
    }
    return true;
  });
  // An answer without a body still decides (a 200 of an empty file rewrites).
  if (verdict == Verdict::kUndecided && answer.status != 0) verdict = decide(answer.status, answer.headers);
  if (verdict == Verdict::kWrite && filled > 0 && !flush()) verdict = Verdict::kFileFailed;
  state_ = kIdle;

  switch (verdict) {
    case Verdict::kFileFailed:
      return kFileFailed;
    case Verdict::kTooLong:
      DropPart();
      return kTooLong;
    case Verdict::kUndecided:  // no answer at all
    case Verdict::kRefused:
    case Verdict::kStatus:
      return kRequestFailed;
    case Verdict::kUnsatisfiable: {
      // With a limit only a part shorter than the file is continued: the
      // server does not hold the file the list names.
      if (limit_ >= 0 && done_ > 0) {
        DropPart();
        return kRequestFailed;
      }
      // The file may already be whole: left to the caller's digest check.
      std::optional<std::string> value = http::FindHeader(answer.headers, "Content-Range");
      std::optional<ContentRange> range = value ? ParseContentRange(*value) : std::nullopt;
      if (total_ == kUnknownTotal) total_ = range && range->length >= 0 ? range->length : done_;
      resumed_ = done_ > 0;
      return kOk;
    }
    case Verdict::kWrite:
      break;
  }
  // Not a failed transfer, yet no whole file: an unknown total is not taken
  // from done_ as at the end of a body, so Download reports a failure
  // unless the last block written happened to end the file.
  if (cancelled) return kOk;
  if (!answer.complete) return kCut;
  if (total_ == kUnknownTotal) total_ = done_;
  // A clean close before the announced end is no whole file either.
  if (done_ < total_) return kCut;
  return kOk;
}

}  // namespace update
