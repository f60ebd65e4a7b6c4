// CLogFile on a plain file descriptor: each line goes out in one write()
// straight to the kernel, so a crash loses at most the line being written.
#include "shell/log_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/win/shell_folders.h"

namespace {

namespace fs = std::filesystem;

constexpr char kLogExtension[] = ".txt";
constexpr size_t kStampLength = 19;  // "2016-01-01-01-30-00"

// Empty without a folder: a log must never land in the file system's root
// because a data path was unknown.
std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return {};
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

bool IsStamp(const std::string& text) {
  // 'D' marks a position that must hold a digit; every other position must be '-'.
  static constexpr char kShape[] = "DDDD-DD-DD-DD-DD-DD";
  if (text.size() != kStampLength) return false;
  for (size_t i = 0; i < kStampLength; ++i) {
    bool digit = text[i] >= '0' && text[i] <= '9';
    if (kShape[i] == 'D' ? !digit : text[i] != '-') return false;
  }
  return true;
}

// "<prefix><stamp>.txt" gives prefix; any other name is not of a log series.
bool SplitStampedName(const std::string& name, std::string& prefix) {
  // sizeof counts the terminating NUL, so this is 4. For "app2016-01-01-01-30-00.txt" (26 bytes),
  // stampStart is 3 and prefix is "app"; a name that is only stamp and extension gives an empty
  // prefix.
  const size_t extension = sizeof kLogExtension - 1;
  if (name.size() < kStampLength + extension) return false;
  if (name.compare(name.size() - extension, extension, kLogExtension) != 0) return false;
  const size_t stampStart = name.size() - extension - kStampLength;
  if (!IsStamp(name.substr(stampStart, kStampLength))) return false;
  prefix = name.substr(0, stampStart);
  return true;
}

// Length of the well-formed UTF-8 sequence at text[i], 0 when there is none.
size_t Utf8SequenceLength(const std::string& text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  // Bytes 0x80 to 0xC1 get length 0: they are continuation bytes or would start an overlong
  // two-byte form.
  size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  }
  // Checks that depend on the lead byte: they narrow the allowed range of the second byte.
  const unsigned char second = byte(i + 1);
  if (lead == 0xE0 && second < 0xA0) return 0;  // overlong
  if (lead == 0xED && second >= 0xA0) return 0;  // surrogate
  if (lead == 0xF0 && second < 0x90) return 0;  // overlong
  if (lead == 0xF4 && second >= 0x90) return 0;  // above U+10FFFF
  return length;
}

std::string ValidUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t length = Utf8SequenceLength(text, i);
    if (length == 0) {
      // Each bad byte is replaced separately. For example, a truncated "E4 B8" at the end becomes
      // two U+FFFD: E4 needs 3 bytes and fails, then B8 is a continuation byte on its own.
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(text, i, length);
      i += length;
    }
  }
  return out;
}

void WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // write may accept only part of the bytes, so the loop goes on from `done` until the whole
    // line is out.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // disk full or file gone: the line is lost, the program goes on
    done += n;
  }
}

int OpenLogFile(const std::string& path) {
  // O_NOFOLLOW: a link planted under the log's name must not redirect it.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY,
                  0600);
  if (fd < 0) return -1;
  struct stat st {};
  // Refuses a FIFO, a device or a folder under the log's name, so lines only go to a regular file.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

CLogFile::CLogFile(TimeSource now) : now_(std::move(now)) {}

CLogFile::~CLogFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool CLogFile::Open(const std::string& path, bool useDefaultName) {
  std::lock_guard<std::mutex> guard(lock_);
  // A second Open ignores its path and does not prune again.
  if (fd_ >= 0) return true;
  std::string target = path;
  if (useDefaultName) {
    fs::path program(win::ProgramPath());
    target = DefaultLogPath(program.parent_path(), program.stem(), now_());
  }
  if (target.empty()) return false;
  fs::path file(target);
  // A bare file name is treated as being in the current directory.
  std::string folder = file.has_parent_path() ? file.parent_path().string() : ".";
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  std::string prefix;
  // Pruning runs before the new file exists, so kKeptLogs older logs stay next to the new one.
  // Names that do not end in a stamp are never pruned.
  if (SplitStampedName(file.filename(), prefix)) DeleteOldLogs(folder, prefix);
  fd_ = OpenLogFile(target);
  return fd_ >= 0;
}

bool CLogFile::IsOpen() const {
  std::lock_guard<std::mutex> guard(lock_);
  return fd_ >= 0;
}

void CLogFile::CloseForTesting() {
  std::lock_guard<std::mutex> guard(lock_);
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool CLogFile::WriteLog(const std::string& text) { return WriteLine(ValidUtf8(text)); }

bool CLogFile::WriteLogA(const std::string& bytes) { return WriteLine(bytes); }

bool CLogFile::WriteLine(const std::string& body) {
  // Formatted before the lock, so writers wait only for the write itself.
  const std::string line = TimeStamp(now_()) + ":" + body + "\r\n";
  std::lock_guard<std::mutex> guard(lock_);
  if (fd_ < 0) return false;
  WriteAll(fd_, line);
  return true;
}

void CLogFile::DeleteOldLogs(const std::string& folder, const std::string& prefix) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return;
  std::vector<std::string> series;
  // The first error ends the scan. Entries already collected are still pruned.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename();
    std::string namePrefix;
    // symlink_status is used so that a link, even one pointing at a log, is neither counted nor
    // removed.
    if (it->symlink_status(ec).type() == fs::file_type::regular &&
        SplitStampedName(name, namePrefix) && namePrefix == prefix) {
      series.push_back(name);
    }
  }
  if (series.size() <= kKeptLogs) return;
  // Stamps have fixed-width fields, so name order is age order.
  std::sort(series.begin(), series.end());
  // For example, with 23 logs in the series the first three after sorting are removed, which
  // leaves 20.
  for (size_t i = 0; i + kKeptLogs < series.size(); ++i) {
    fs::remove(JoinPath(folder, series[i]), ec);  // a file that stays is no error
  }
}

std::string CLogFile::TimeStamp(TimePoint time) {
  using namespace std::chrono;
  // The offset is a fixed +8 hours, with no time-zone lookup and no daylight saving.
  // 2016-01-01T00:00:00Z becomes "2016-01-01-08-00-00".
  const auto local = floor<seconds>(time) + hours(8);
  const auto day = floor<days>(local);
  const year_month_day date{day};
  const hh_mm_ss clock{local - day};
  char text[64];
  std::snprintf(text, sizeof text, "%d-%02u-%02u-%02ld-%02ld-%02ld", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<long>(clock.hours().count()), static_cast<long>(clock.minutes().count()),
                static_cast<long>(clock.seconds().count()));
  return text;
}

std::string CLogFile::DefaultLogPath(const std::string& programFolder,
                                     const std::string& programName, TimePoint time) {
  // An empty program folder gives an empty path, and Open then returns false.
  return JoinPath(programFolder, "Log/" + programName + TimeStamp(time) + kLogExtension);
}

CLogFile& StartupLog() {
  // Allocated and never deleted, so no destructor closes it during static teardown.
  static CLogFile* const log = new CLogFile();
  return *log;
}

CLogFile& SignInLog() {
  static CLogFile* const log = new CLogFile();
  return *log;
}

CLogFile& UserLog() {
  static CLogFile* const log = new CLogFile();
  return *log;
}

std::string StartupLogPath(const std::string& projectName) {
  // An empty Documents folder gives an empty path, and opening the log fails instead of writing it
  // to the root.
  return JoinPath(win::DocumentsFolder(), projectName + "InitLog.text");
}

std::string SignInLogPath(const std::string& dataPath) {
  return JoinPath(dataPath, "Log/loginlog.txt");
}

std::string MakeUserLogPath(const std::string& dataPath, long userId, CLogFile::TimePoint now) {
  // The user id becomes a folder of its own; Open creates that folder, and each user's logs are
  // pruned only among themselves.
  return JoinPath(dataPath, "Log/" + std::to_string(userId) + "/" + CLogFile::TimeStamp(now) +
                                kLogExtension);
}
