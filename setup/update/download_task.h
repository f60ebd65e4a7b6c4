// ZDownLoadTask: one address downloaded into one local file on the calling
// thread, asking the server for the size first and then for the bytes from
// where the file stands, written in blocks of 1 MiB, with progress to an
// optional ZDownLoadNotify. The update worker is its only user.
//
// A download is whole only when the bytes reach a known total: a body cut
// short fails (7) even when the server closed the answer cleanly. Without
// a length from the server, the bytes received up to a clean end are the
// file. A task started with Start::kResume keeps a partial file and asks
// for the rest; the caller checks the digest afterwards and, when it does
// not match, starts once more from 0.
//
// Progress and the end reach the caller through ZDownLoadNotify alone: no
// window here receives the task's progress, finished and failed messages
// (4124, 4125, 4126), so the task keeps no window and posts none.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/transferd/down_loader.h"

namespace update {

class ZDownLoadTask {
 public:
  // Result codes of Download and Transfer.
  static constexpr int kOk = 0;
  static constexpr int kRequestFailed = 1;  // no name, bad address, no connection, status not 2xx
  static constexpr int kFolderFailed = 2;
  static constexpr int kFileFailed = 3;     // the file could not be opened, written or positioned
  static constexpr int kBusy = 4;           // the task holds a download; Reset first
  static constexpr int kDeclined = 5;       // the user kept an existing file
  static constexpr int kCut = 7;            // the connection failed, or the body ended short
  static constexpr int kTooLong = 8;        // the answer is longer than the size limit

  static constexpr std::int64_t kUnknownTotal = 0xFFFFFFFF;

  enum State { kReceiving = 0, kIdle = 1, kComplete = 2 };
  enum class Start {
    kFresh,   // an existing file at the path is deleted first
    kResume,  // a file at the path is kept and continued from its size
  };

  ZDownLoadTask();
  ~ZDownLoadTask();
  ZDownLoadTask(const ZDownLoadTask&) = delete;
  ZDownLoadTask& operator=(const ZDownLoadTask&) = delete;

  // How the user is asked whether an existing file may be replaced: shown
  // the question, answers yes (true) or no. The window program installs its
  // Yes/No box; until one is installed nobody can agree, so the file stays.
  using OverwriteQuestion = bool (*)(const std::string& text);
  static void SetOverwriteQuestion(OverwriteQuestion question);

  void SetNotify(ZDownLoadNotify* notify) { notify_ = notify; }
  // The most bytes the file may hold (the size its list gives, or the
  // updater's ceiling), kept across Reset; -1, the default, sets none. It
  // bounds the file and is no total: a shorter body that ends cleanly is
  // whole. With a limit, an answer that
  // announces more is refused and one that runs past it is cut there
  // (both 8), a kept part not shorter than it is started again rather than
  // continued, and a 416 to a continued part drops it (1): either way the
  // file is left empty, so the next try fetches it whole.
  void SetSizeLimit(std::int64_t limit) { limit_ = limit; }
  // Forgets the last download (name, path, address), closing the file.
  void Reset();

  // ask: an existing file is only replaced after the user agreed
  // ("当前目录下存在同名文件:%s 是否覆盖?", Yes/No); a resumed file is the
  // task's own and nobody is asked. Finished (the bytes reached a known
  // total) or failed is told to the notify receiver at the end.
  //
  // Resuming asks for "bytes=<size of the file>-": a 206 from exactly there
  // is appended, a 206 from elsewhere fails (1) and changes nothing, a 200
  // rewrites the file from 0, and a 416 leaves the file to the caller's
  // check (0, total the length the server names, else the file's size)
  // unless a size limit is set.
  int Download(const std::string& url, const std::string& path, bool ask, Start start = Start::kFresh);
  // The HTTP exchange for the address and path the task holds.
  int Transfer();

  // From any thread: the running transfer stops once the block being
  // written is in the file, which then holds done() bytes; Transfer gives 0
  // and Download tells the notify it failed, unless that block ended the
  // file. Forgotten when the next body starts to arrive, so a cancel made
  // before that does nothing. Nothing in the program cancels yet.
  void Cancel() { cancel_ = true; }
  // From any thread: whether Download is running its transfer.
  bool busy() const { return busy_; }

  std::int64_t id() const { return id_; }
  std::int64_t total() const { return total_; }
  std::int64_t done() const { return done_; }
  int state() const { return state_; }
  // Seconds since 1970 when the task was set up.
  std::int64_t startTime() const { return startTime_; }
  int result() const { return result_; }
  const std::string& path() const { return path_; }
  const std::string& url() const { return url_; }
  // Whether the last transfer kept bytes that an earlier one had written.
  bool resumed() const { return resumed_; }

 private:
  void CloseFile();

  // Empties the file: its bytes are not the listed file's.
  void DropPart();
  bool OverLimit(std::int64_t length) const { return limit_ >= 0 && length > limit_; }

  std::int64_t total_ = 0;
  std::int64_t done_ = 0;
  std::int64_t limit_ = -1;
  std::int64_t startTime_ = 0;
  int state_ = kIdle;
  std::string fileName_;
  std::string path_;
  std::string url_;
  std::int64_t id_ = 0;
  int result_ = 0;
  int fd_ = -1;
  bool resumed_ = false;
  ZDownLoadNotify* notify_ = nullptr;
  std::atomic<bool> cancel_{false};
  std::atomic<bool> busy_{false};
};

// The length the server declares for a GET of the address (status 200);
// nothing when it gives none or cannot be asked.
std::optional<std::int64_t> GetRemoteFileLength(const std::string& url);
// The same in 32 bits: 0 also for a length that does not fit.
std::uint32_t GetRemoteFileSize(const std::string& url);

// "bytes first-last/length" (length may be "*": -1), or a 416's
// "bytes */length" (first and last -1).
struct ContentRange {
  std::int64_t first = 0;
  std::int64_t last = 0;
  std::int64_t length = -1;
};
// Nothing for anything else: other units, last < first, numbers that do
// not fit, blanks where none belong.
std::optional<ContentRange> ParseContentRange(std::string_view value);

}  // namespace update
