// Tests of the crash dump handler: the name formatting against the C
// library, and real children that crash (crash_dump_test_child).
#include "platform/win/crash_dump.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>
#include <sstream>

#include "platform/win/process.h"
#include "testing/test_env.h"

namespace {

namespace fs = std::filesystem;

// The child binary is expected beside the test binary.
std::string ChildPath() { return testenv::ExecutableDir() + "/win_crash_dump_test_child"; }

// The name as strftime makes it from the C library's own calendar.
std::string NameByLibrary(const std::string& prefix, std::time_t utc, long offset) {
  // Adding the offset and reading the sum with gmtime_r gives the wall-clock fields for that
  // offset without consulting TZ. For example, 1457158869 + 28800 reads the same as 1457187669 at
  // offset 0.
  std::time_t shifted = utc + offset;
  std::tm fields{};
  gmtime_r(&shifted, &fields);
  char text[64];
  // Four-digit year, then two digits each for month, day, hour, minute and second, with an
  // underscore between date and time. This is the layout CrashDumpFileName must match.
  std::snprintf(text, sizeof text, "%4d%02d%02d_%02d%02d%02d.dmp", fields.tm_year + 1900,
                fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec);
  return prefix + text;
}

// The rows probe calendar edges: a leap day, a century year that is leap and one that is not, a
// new year crossed only by the offset, and a negative time.
TEST(CrashDumpFileName, TableOfMoments) {
  struct Case {
    std::time_t utc;
    long offset;
    const char* name;
  } cases[] = {
      {1457187669, 0, "Brelo20160305_142109.dmp"},           // 2016-03-05 14:21:09
      {1457158869, 8 * 3600, "Brelo20160305_142109.dmp"},    // the same moment seen from UTC+8
      {1456790399, 0, "Brelo20160229_235959.dmp"},           // leap day
      {951868799, 0, "Brelo20000229_235959.dmp"},            // leap day of a 400th year
      {946684799, 3600, "Brelo20000101_005959.dmp"},         // across a new year
      {0, -1, "Brelo19691231_235959.dmp"},                   // before the epoch
      {4102444800, 0, "Brelo21000101_000000.dmp"},           // 2100 is no leap year
  };
  for (const auto& c : cases) EXPECT_EQ(win::CrashDumpFileName("Brelo", c.utc, c.offset), c.name) << c.utc;
}

TEST(CrashDumpFileName, AgreesWithTheCLibraryOverTwoCenturies) {
  const std::time_t from = -2208988800;  // 1900-01-01
  const std::time_t to = 4102444800;     // 2100-01-01
  // A step of three days plus 3671 seconds shifts the time of day by just over an hour each step,
  // so successive names differ in every field. The range includes negative times, and the offsets
  // include a negative half-hour one.
  for (std::time_t t = from; t < to; t += 86400 * 3 + 3671) {
    for (long offset : {0L, 8 * 3600L, -(5 * 3600L + 1800)}) {
      ASSERT_EQ(win::CrashDumpFileName("P", t, offset), NameByLibrary("P", t, offset)) << t << " " << offset;
    }
  }
}

TEST(InstallCrashDumpHandler, RefusesAPrefixWithASlashOrAFolderItCannotMake) {
  std::string root = testenv::MakeTempDir("refuse");
  testenv::WriteFile(root + "/file", "x");
  // The three refusals are a prefix holding a slash, a folder below a regular file, and an empty
  // folder.
  EXPECT_FALSE(win::InstallCrashDumpHandler(root, "../Brelo"));
  EXPECT_FALSE(win::InstallCrashDumpHandler(root + "/file/dump", "Brelo"));
  EXPECT_FALSE(win::InstallCrashDumpHandler("", "Brelo"));
  // A single entry left in root shows that no refused install created a folder or a dump.
  EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1) << "only the file we made";
}

// Dump names that local time could give while the child ran.
std::set<std::string> NamesBetween(const std::string& prefix, std::time_t before, std::time_t after) {
  std::set<std::string> names;
  // The dump's second is known only to lie between the two readings, so every second in between is
  // turned into a name. localtime_r here follows the TZ the case set.
  for (std::time_t t = before; t <= after; ++t) {
    std::tm local{};
    localtime_r(&t, &local);
    char text[64];
    std::strftime(text, sizeof text, "%Y%m%d_%H%M%S.dmp", &local);
    names.insert(prefix + text);
  }
  return names;
}

// A /proc/<pid>/maps line "start-end r-xp offset dev inode   path" for path.
bool HasCodeMapping(const std::string& dump, const std::string& path) {
  // A line matches when its range is lowercase hex with a dash, its permissions are exactly r-xp
  // and its path equals path. A match shows the child's code appears in the dump's map.
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string range, permissions, offset, device, inode, mapped;
    fields >> range >> permissions >> offset >> device >> inode >> mapped;
    bool isRange = range.find('-') != std::string::npos &&
                   range.find_first_not_of("0123456789abcdef-") == std::string::npos;
    if (isRange && permissions == "r-xp" && fs::path(mapped) == fs::path(path)) return true;
  }
  return false;
}

// mode is passed to the child as argv[3]; signal and name are what the dump's first line must
// report.
struct Crash {
  const char* mode;
  int signal;
  const char* name;
};

class CrashingChild : public testing::TestWithParam<Crash> {};

TEST_P(CrashingChild, WritesADumpAndStillDiesOfTheSignal) {
  const Crash& crash = GetParam();
  // A half-hour zone shows that the handler's own clock follows the zone.
  const char* zone = "XST-05:30";
  // Setting TZ in this process as well makes NamesBetween compute names in the same zone the child
  // gets through options.environment.
  setenv("TZ", zone, 1);
  tzset();
  std::string folder = testenv::MakeTempDir("crash") + "/data/dump";  // parents made by install
  win::StartOptions options;
  options.environment = {{"TZ", zone}};

  std::time_t before = std::time(nullptr);
  win::Process child = win::Process::Start({ChildPath(), folder, "Brelo", crash.mode}, options);
  ASSERT_TRUE(child.IsValid()) << child.Error();
  ASSERT_EQ(child.Wait(), WAIT_OBJECT_0);
  std::time_t after = std::time(nullptr);
  // The child must still die of the crash's own signal after the handler writes the dump. The exit
  // code is printed only to explain a mismatch.
  EXPECT_EQ(child.ExitSignal(), crash.signal) << "exit code " << child.ExitCode().value_or(-1);

  std::vector<fs::path> dumps(fs::directory_iterator(folder), fs::directory_iterator{});
  ASSERT_EQ(dumps.size(), 1u);
  std::string name = dumps[0].filename().string();
  EXPECT_TRUE(NamesBetween("Brelo", before, after).count(name)) << name;

  std::string dump = testenv::ReadFile(dumps[0].string());
  std::string signalLine = "signal: " + std::to_string(crash.signal) + " " + crash.name + "\n";
  // rfind at position 0 checks that the dump starts with the signal line.
  EXPECT_EQ(dump.rfind(signalLine, 0), 0u) << dump.substr(0, 200);
  EXPECT_NE(dump.find("\nstack:\n"), std::string::npos);
  EXPECT_TRUE(HasCodeMapping(dump, ChildPath())) << "no code mapping of the child in the memory map";
  if (std::string(crash.mode) == "segv") {
    // The segv child writes to address 16, so the dump must report 0x10.
    EXPECT_NE(dump.find("\nfault address: 0x10\n"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, CrashingChild,
                         testing::Values(Crash{"segv", SIGSEGV, "SIGSEGV"},
                                         Crash{"stack-overflow", SIGSEGV, "SIGSEGV"},
                                         Crash{"bus", SIGBUS, "SIGBUS"},
                                         Crash{"fpe", SIGFPE, "SIGFPE"},
                                         Crash{"ill", SIGILL, "SIGILL"},
                                         Crash{"abort", SIGABRT, "SIGABRT"}),
                         [](const auto& info) {
                           // Parameter names may not contain '-', so stack-overflow becomes
                           // stack_overflow.
                           std::string name = info.param.mode;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// The child removes its dump folder after installing the handler and then faults. It still dies of
// SIGSEGV, and nothing is written under parent.
TEST(CrashDump, AFileThatCannotBeCreatedIsSkippedSilently) {
  std::string parent = testenv::MakeTempDir("gone");
  win::Process child = win::Process::Start({ChildPath(), parent + "/dump", "Brelo", "folder-gone"});
  ASSERT_TRUE(child.IsValid()) << child.Error();
  ASSERT_EQ(child.Wait(), WAIT_OBJECT_0);
  EXPECT_EQ(child.ExitSignal(), SIGSEGV);
  EXPECT_TRUE(fs::is_empty(parent));
}

}  // namespace
