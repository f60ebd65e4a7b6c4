// Tests of CLogFile: stamps in UTC+8, the exact line bytes, opening rules,
// pruning that touches only the log's own series, writers on many threads,
// and the process-wide logs with their paths.
#include "shell/log_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <latch>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "testing/test_env.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// This builds a UTC instant from calendar fields with chrono civil dates. For example, Utc(2015,
// 12, 31, 17, 30, 0) is 2016-01-01 01:30 in UTC+8.
CLogFile::TimePoint Utc(int y, unsigned mo, unsigned d, int h, int mi, int s) {
  return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s};
}

// Every call returns the same instant, so each stamp a log writes is known in advance.
CLogFile::TimeSource FixedClock(CLogFile::TimePoint at) {
  return [at] { return at; };
}

// Lines are split on CRLF only, so a lone LF stays inside its line. The final check fails the test
// when bytes follow the last CRLF.
std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  EXPECT_EQ(start, bytes.size()) << "the file ends with a whole line";
  return lines;
}

// The set holds bare names sorted, so folders can be compared whole.
std::set<std::string> FolderNames(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

TEST(LogTimeStamp, IsUtcPlusEightAsAWholeDateAndTime) {
  struct Case {
    CLogFile::TimePoint utc;
    const char* stamp;
  };
  // Eight hours are added with carries into day, month and year: 2015-12-31 17:30 becomes
  // 2016-01-01 01:30. Feb 28 16:00 becomes 02-29 in the leap year 2016 but 03-01 in 2015.
  // Milliseconds are cut, not rounded, so 05.999 stays 05.
  const std::vector<Case> cases = {
      {Utc(1970, 1, 1, 0, 0, 0), "1970-01-01-08-00-00"},
      {Utc(2015, 12, 31, 17, 30, 0), "2016-01-01-01-30-00"},
      {Utc(2023, 12, 31, 16, 59, 59), "2024-01-01-00-59-59"},
      {Utc(1999, 12, 31, 15, 59, 59), "1999-12-31-23-59-59"},
      {Utc(2016, 2, 28, 16, 0, 0), "2016-02-29-00-00-00"},
      {Utc(2015, 2, 28, 16, 0, 0), "2015-03-01-00-00-00"},
      {Utc(2020, 6, 1, 3, 4, 5) + milliseconds(999), "2020-06-01-11-04-05"},
  };
  for (const Case& c : cases) EXPECT_EQ(CLogFile::TimeStamp(c.utc), c.stamp);
}

// A line is the stamp, a colon, the text and CRLF. Both writers give it for plain text, and an
// empty text still makes a whole line.
TEST(LogFile, LinesAreStampTextAndCrLf) {
  const std::string path = testenv::MakeTempDir("log") + "/a.txt";
  CLogFile log(FixedClock(Utc(2016, 3, 5, 6, 21, 9)));
  ASSERT_TRUE(log.Open(path));
  EXPECT_TRUE(log.WriteLog("版本号:1.2.3.4"));
  EXPECT_TRUE(log.WriteLogA("JSON:{\"a\":1}"));
  EXPECT_TRUE(log.WriteLogA(""));
  EXPECT_EQ(testenv::ReadFile(path),
            "2016-03-05-14-21-09:版本号:1.2.3.4\r\n"
            "2016-03-05-14-21-09:JSON:{\"a\":1}\r\n"
            "2016-03-05-14-21-09:\r\n");
}

// WriteLog turns each byte of every ill-formed piece into one U+FFFD, so the pieces give 3, 3 and
// 2 replacements, the cut sequence included. WriteLogA copies the same bytes unchanged.
TEST(LogFile, WideWriterKeepsTheFileUtf8AndNarrowWriterKeepsBytes) {
  const std::string path = testenv::MakeTempDir("log") + "/a.txt";
  CLogFile log(FixedClock(Utc(2016, 3, 5, 6, 21, 9)));
  ASSERT_TRUE(log.Open(path));
  const std::string broken = "ok\xFF\xC0\xAF|\xED\xA0\x80|\xE4\xB8";  // stray, overlong, surrogate, cut
  ASSERT_TRUE(log.WriteLog(broken));
  ASSERT_TRUE(log.WriteLogA(broken));
  const std::string bad = "\xEF\xBF\xBD";
  EXPECT_EQ(testenv::ReadFile(path), "2016-03-05-14-21-09:ok" + bad + bad + bad + "|" + bad + bad +
                                         bad + "|" + bad + bad + "\r\n" +
                                         "2016-03-05-14-21-09:" + broken + "\r\n");
}

// A log that was never opened refuses both writers and creates no file.
TEST(LogFile, WritingBeforeOpenIsRefusedAndCreatesNothing) {
  const std::string folder = testenv::MakeTempDir("log");
  CLogFile log;
  EXPECT_FALSE(log.IsOpen());
  EXPECT_FALSE(log.WriteLog("lost"));
  EXPECT_FALSE(log.WriteLogA("lost"));
  EXPECT_TRUE(FolderNames(folder).empty());
}

// Open makes any missing folders and truncates an existing file. A later Open on a log that is
// already open returns true but does nothing: it creates no folder, and writes still go to the
// first file.
TEST(LogFile, OpenCreatesFoldersEmptiesTheFileAndHappensOnce) {
  const std::string folder = testenv::MakeTempDir("log");
  const std::string path = folder + "/Log/12345/now.txt";
  fs::create_directories(folder + "/Log/12345");
  testenv::WriteFile(path, "old run\r\n");
  CLogFile log(FixedClock(Utc(2016, 1, 1, 0, 0, 0)));
  ASSERT_TRUE(log.Open(path));
  EXPECT_EQ(testenv::ReadFile(path), "");
  ASSERT_TRUE(log.WriteLog("first"));
  EXPECT_TRUE(log.Open(folder + "/other/second.txt")) << "an open log stays open";
  EXPECT_FALSE(fs::exists(folder + "/other"));
  EXPECT_EQ(testenv::ReadFile(path), "2016-01-01-08-00-00:first\r\n");

  CLogFile fresh;
  ASSERT_TRUE(fresh.Open(folder + "/new/deeper/log.txt"));
  EXPECT_TRUE(fs::is_regular_file(folder + "/new/deeper/log.txt"));
}

// After CloseForTesting the log stays closed until Open is called, and that Open takes a new path,
// unlike an Open on a log that is open.
TEST(LogFile, ATestClosesALogAndItsNextOpenTakesEffect) {
  const std::string folder = testenv::MakeTempDir("log");
  CLogFile log(FixedClock(Utc(2016, 1, 1, 0, 0, 0)));
  ASSERT_TRUE(log.Open(folder + "/first.txt"));
  ASSERT_TRUE(log.WriteLog("one"));
  log.CloseForTesting();
  EXPECT_FALSE(log.IsOpen());
  EXPECT_FALSE(log.WriteLog("lost"));
  log.CloseForTesting();  // closing a closed log is harmless
  ASSERT_TRUE(log.Open(folder + "/second.txt"));
  ASSERT_TRUE(log.WriteLog("two"));
  EXPECT_EQ(testenv::ReadFile(folder + "/first.txt"), "2016-01-01-08-00-00:one\r\n");
  EXPECT_EQ(testenv::ReadFile(folder + "/second.txt"), "2016-01-01-08-00-00:two\r\n");
}

// A symbolic link at the log's path makes Open fail, so the file it points to keeps its bytes.
TEST(LogFile, OpenRefusesALinkInPlaceOfTheFile) {
  const std::string folder = testenv::MakeTempDir("log");
  const std::string outside = testenv::MakeTempDir("outside") + "/precious";
  testenv::WriteFile(outside, "keep");
  fs::create_symlink(outside, folder + "/log.txt");
  CLogFile log;
  EXPECT_FALSE(log.Open(folder + "/log.txt"));
  EXPECT_FALSE(log.WriteLog("x"));
  EXPECT_EQ(testenv::ReadFile(outside), "keep");
}

// Open fails on an empty path, on a folder, and on a path below a regular file, and every log
// refuses writes afterwards.
TEST(LogFile, OpenFailsWithoutAUsablePath) {
  const std::string folder = testenv::MakeTempDir("log");
  fs::create_directory(folder + "/adir");
  testenv::WriteFile(folder + "/afile", "");
  for (const std::string& path : {std::string(), folder + "/adir", folder + "/afile/log.txt"}) {
    CLogFile log;
    EXPECT_FALSE(log.Open(path)) << path;
    EXPECT_FALSE(log.WriteLog("x")) << path;
  }
}

// The latch releases eight threads together, and each alternates the two writers. Every line must
// come out whole and each thread's numbers 0 to 399 must appear in order, which holds only if each
// write lands as one undivided line.
TEST(LogFile, LinesFromManyThreadsNeverInterleave) {
  const std::string path = testenv::MakeTempDir("log") + "/threads.txt";
  CLogFile log(FixedClock(Utc(2016, 1, 1, 0, 0, 0)));
  ASSERT_TRUE(log.Open(path));
  constexpr int kThreads = 8;
  constexpr int kLines = 400;
  std::latch start(kThreads);
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&, t] {
      // Each thread's filler differs in length and letter; thread 7, for example, writes 650 'h'
      // characters.
      const std::string filler(300 + t * 50, static_cast<char>('a' + t));
      start.arrive_and_wait();
      for (int i = 0; i < kLines; ++i) {
        const std::string text = std::to_string(t) + "/" + std::to_string(i) + "/" + filler;
        if (i % 2) {
          log.WriteLogA(text);
        } else {
          log.WriteLog(text);
        }
      }
    });
  }
  for (std::thread& w : writers) w.join();

  const std::vector<std::string> lines = SplitLines(testenv::ReadFile(path));
  ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
  std::vector<int> next(kThreads, 0);
  for (const std::string& line : lines) {
    const std::string prefix = "2016-01-01-08-00-00:";
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    // stoi reads the digits before the first '/', which are the writing thread's number.
    const int t = std::stoi(line.substr(prefix.size()));
    ASSERT_TRUE(t >= 0 && t < kThreads) << line;
    const std::string expected = prefix + std::to_string(t) + "/" + std::to_string(next[t]) + "/" +
                                 std::string(300 + t * 50, static_cast<char>('a' + t));
    ASSERT_EQ(line, expected) << "each thread's lines whole and in its order";
    ++next[t];
  }
}

// 25 logs of one series, newest last by name.
std::vector<std::string> MakeSeries(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> names;
  for (unsigned day = 1; day <= 25; ++day) {
    // Days 1 to 25 of January 2015 give stamps that sort by date, so days 1 to 5 are the five
    // oldest.
    names.push_back(prefix + CLogFile::TimeStamp(Utc(2015, 1, day, 1, 2, 3)) + ".txt");
    testenv::WriteFile(folder + "/" + names.back(), "old");
  }
  return names;
}

// Opening a stamped log prunes the bare-stamp series it belongs to. Here the 20 newest of the 25
// old logs stay beside the new one.
TEST(LogPruning, KeepsTwentyOfItsSeriesAndEveryForeignFile) {
  const std::string folder = testenv::MakeTempDir("docs");
  const std::vector<std::string> series = MakeSeries(folder, "");
  // Each name breaks the exact pattern of prefix, fixed-width digit fields, '-' separators and
  // lowercase .txt, so none of them may be deleted.
  const std::vector<std::string> foreign = {
      "notes.txt",                     // a user's own text
      "VestraUpdateLog.txt",           // another program's log
      "loginlog.txt",                  // a log without stamp
      "2015-01-01.txt",                // a date, not a stamp
      "2015-1-01-01-02-03.txt",        // fields not of fixed width
      "2015-01-01-01-02-03.TXT",       // other extension case
      "2015-01-01-01-02-03.txt.bak",   // not ending in .txt
      "x2015-01-01-01-02-03.txt",      // another series
      "2015-01-01-01-02-03 (1).txt",   // a copy
      "2015-01-01-01-02-0a.txt",       // letter in the stamp
      "2015:01-01-01-02-03.txt",       // wrong separator
      "report.docx",
  };
  for (const std::string& name : foreign) testenv::WriteFile(folder + "/" + name, "mine");
  fs::create_directory(folder + "/2014-01-01-00-00-00.txt");  // a folder is no log either

  const std::string opened = "2016-01-01-01-30-00.txt";
  CLogFile log;
  ASSERT_TRUE(log.Open(folder + "/" + opened));

  // Skipping five entries drops days 1 to 5, the ones pruning removes.
  std::set<std::string> expected(series.begin() + 5, series.end());
  expected.insert(foreign.begin(), foreign.end());
  expected.insert(opened);
  expected.insert("2014-01-01-00-00-00.txt");
  EXPECT_EQ(FolderNames(folder), expected);
  for (const std::string& name : foreign) EXPECT_EQ(testenv::ReadFile(folder + "/" + name), "mine");
}

// A name with no stamp after its prefix selects no series, so none of the 25 stamped logs is
// deleted.
TEST(LogPruning, ALogWithoutStampPrunesNothing) {
  const std::string folder = testenv::MakeTempDir("docs");
  const std::vector<std::string> series = MakeSeries(folder, "");
  CLogFile log;
  ASSERT_TRUE(log.Open(folder + "/VestraUpdateLog.txt"));
  // This Open is on a log that is already open, so it returns true without creating the file; that
  // is why the file is absent from the expected set.
  ASSERT_TRUE(log.Open(folder + "/BreloInitLog.text"));
  std::set<std::string> expected(series.begin(), series.end());
  expected.insert("VestraUpdateLog.txt");
  EXPECT_EQ(FolderNames(folder), expected);
}

// Only names made of the given prefix, a stamp and .txt count, so the "update" series and the bare
// series keep all 25 each.
TEST(LogPruning, OnlyTheNamedSeriesShrinks) {
  const std::string folder = testenv::MakeTempDir("log");
  const std::vector<std::string> mine = MakeSeries(folder, "brelo");
  const std::vector<std::string> other = MakeSeries(folder, "update");
  const std::vector<std::string> bare = MakeSeries(folder, "");
  CLogFile::DeleteOldLogs(folder, "brelo");
  std::set<std::string> expected(mine.begin() + 5, mine.end());
  expected.insert(other.begin(), other.end());
  expected.insert(bare.begin(), bare.end());
  EXPECT_EQ(FolderNames(folder), expected);

  CLogFile::DeleteOldLogs(folder + "/missing", "brelo");  // no folder, no error
  CLogFile::DeleteOldLogs(folder + "/" + mine.back(), "brelo");  // a file, not a folder
  EXPECT_EQ(FolderNames(folder), expected);
}

// The three process logs are distinct objects, all closed at first, and opening one leaves the
// other two closed.
TEST(ProcessLogs, AreClosedAndSeparateUntilOpened) {
  CLogFile* logs[] = {&StartupLog(), &SignInLog(), &UserLog()};
  EXPECT_EQ(std::set<CLogFile*>(std::begin(logs), std::end(logs)).size(), 3u);
  for (CLogFile* log : logs) {
    EXPECT_FALSE(log->IsOpen());
    EXPECT_FALSE(log->WriteLog("before open"));
  }
  const std::string data = testenv::MakeTempDir("data");
  ASSERT_TRUE(SignInLog().Open(SignInLogPath(data)));
  EXPECT_TRUE(SignInLog().WriteLog("sign-in"));
  EXPECT_FALSE(StartupLog().IsOpen());
  EXPECT_FALSE(UserLog().WriteLog("still closed"));
  // SignInLogPath puts the file at Log/loginlog.txt under the data folder.
  EXPECT_NE(testenv::ReadFile(data + "/Log/loginlog.txt").find(":sign-in\r\n"), std::string::npos);
}

// Each path builder returns an empty string for an empty base, and a base ending in a slash does
// not double it.
TEST(ProcessLogs, PathsWhereTheyOpen) {
  const CLogFile::TimePoint started = Utc(2015, 12, 31, 17, 30, 0);
  EXPECT_EQ(MakeUserLogPath("/data/Brelo", 12345, started),
            "/data/Brelo/Log/12345/2016-01-01-01-30-00.txt");
  EXPECT_EQ(MakeUserLogPath("", 12345, started), "");
  EXPECT_EQ(SignInLogPath("/data/Brelo/"), "/data/Brelo/Log/loginlog.txt");
  EXPECT_EQ(SignInLogPath(""), "");
  EXPECT_EQ(CLogFile::DefaultLogPath("/opt/brelo", "update", started),
            "/opt/brelo/Log/update2016-01-01-01-30-00.txt");

  const std::string home = std::getenv("HOME");
  EXPECT_EQ(StartupLogPath("Brelo"), home + "/Documents/BreloInitLog.text");
  // Writing user-dirs.dirs under XDG_CONFIG_HOME moves the documents folder, with $HOME expanded.
  // The next call already follows it, so the startup path is worked out afresh on each call.
  testenv::WriteFile(std::string(std::getenv("XDG_CONFIG_HOME")) + "/user-dirs.dirs",
                     "XDG_DOCUMENTS_DIR=\"$HOME/文档\"\n");
  EXPECT_EQ(StartupLogPath("Brelo"), home + "/文档/BreloInitLog.text");
}

}  // namespace
