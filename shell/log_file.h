// CLogFile: the program's text logs. Each line is "<stamp>:<text>\r\n" with
// the stamp in UTC+8 ("%d-%02d-%02d-%02d-%02d-%02d"), UTF-8, written and
// flushed as a whole under the log's lock, so any thread may write and lines
// never interleave. Logs named after their stamp are pruned when one opens.
//
// Also here: the three process-wide logs (start-up, sign-in, per-user), all
// closed until the application opens them, and the paths they open at.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

class CLogFile {
 public:
  using TimePoint = std::chrono::system_clock::time_point;
  using TimeSource = std::function<TimePoint()>;

  // How many stamp-named logs a folder keeps besides the one being opened.
  static constexpr std::size_t kKeptLogs = 20;

  // The time source stamps lines and default names; tests pass a fixed one.
  explicit CLogFile(TimeSource now = [] { return std::chrono::system_clock::now(); });
  ~CLogFile();
  CLogFile(const CLogFile&) = delete;
  CLogFile& operator=(const CLogFile&) = delete;

  // Creates the missing folders, prunes old logs of the same series, then
  // creates or empties the file. With useDefaultName the path is ignored and
  // the log goes to "<program folder>/Log/<program name><stamp>.txt". A log
  // that is already open stays as it is (true). A link in place of the file
  // is refused.
  bool Open(const std::string& path, bool useDefaultName = false);
  bool IsOpen() const;
  // The program never closes its logs; a test program that gives each case
  // a folder of its own closes them so the next case's Open takes effect.
  void CloseForTesting();

  // Both write one line and return false only when the log is closed; a
  // failing disk is ignored. WriteLog keeps the file UTF-8 by writing
  // invalid bytes as U+FFFD; WriteLogA writes the bytes unchanged.
  bool WriteLog(const std::string& text);
  bool WriteLogA(const std::string& bytes);

  // In folder, deletes the oldest files named "<prefix><stamp>.txt" until
  // kKeptLogs remain. Every other file, ".txt" or not, stays.
  static void DeleteOldLogs(const std::string& folder, const std::string& prefix);

  // "%d-%02d-%02d-%02d-%02d-%02d" of the time moved to UTC+8.
  static std::string TimeStamp(TimePoint time);
  static std::string DefaultLogPath(const std::string& programFolder,
                                    const std::string& programName, TimePoint time);

 private:
  bool WriteLine(const std::string& body);

  TimeSource now_;
  mutable std::mutex lock_;
  int fd_ = -1;
};

// The process-wide logs; never destroyed, so code running at exit may still
// write to them.
CLogFile& StartupLog();
CLogFile& SignInLog();
CLogFile& UserLog();

// Paths where the application opens the process-wide logs; empty for an
// empty data path.
// "<Documents>/<project>InitLog.text", Documents as the XDG user dirs name it.
std::string StartupLogPath(const std::string& projectName);
// "<data path>/Log/loginlog.txt".
std::string SignInLogPath(const std::string& dataPath);
// "<data path>/Log/<user id>/<stamp>.txt".
std::string MakeUserLogPath(const std::string& dataPath, long userId,
                            CLogFile::TimePoint now = std::chrono::system_clock::now());
