// Helper's folders and environment record. A cached folder is computed once
// per process, so every case about a first answer runs in a fresh copy of
// this executable (the HelperChild cases), told what to expect through its
// environment.
#include "browser/components/public/helper.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "browser/components/tests/held_peer.h"
#include "platform/win/registry.h"
#include "platform/win/shell_folders.h"
#include "testing/test_env.h"

namespace {

using heldpeer::StartChildCase;
using Environment = std::vector<std::pair<std::string, std::string>>;

// A child case gets the answer it must give through this variable. Without it the HelperChild
// cases skip, so they pass without effect in the normal run.
constexpr const char* kExpectedVariable = "HELPER_TEST_EXPECTED";
// The temp folder under which HelperChild.AppDataDirectory builds its paths; unset or empty, that
// case skips.
constexpr const char* kFolderVariable = "HELPER_TEST_FOLDER";

// Runs a child case; its gtest output when it failed, else empty.
std::string ChildCaseFailure(const std::string& caseName, const Environment& environment) {
  // Runs this executable again, filtered to the one case, with the given variables plus
  // BRELO_TEST_CHILD.
  auto child = StartChildCase(caseName, environment);
  // All output is read before waiting. A child that writes more than the pipe holds would
  // otherwise block while this process waits for it to end.
  std::string output = child.ReadToEnd();
  // A nonzero exit, or -1 when no exit code could be had, counts as failure.
  if (child.StopAndWait() != 0) return output;
  // A case that skipped because it was not told what to expect proves nothing.
  if (output.find("[  PASSED  ] 1 test") == std::string::npos) return output;
  // Success is the empty string, so callers compare against "" and get the child's output as the
  // failure message.
  return "";
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  // stat follows links, so a link to a folder counts; a missing path is false.
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  // Unset and empty both give "". Child cases whose expected answer may be empty therefore test
  // presence with getenv.
  return value ? value : "";
}

// ---------------------------------------------------------------- strip

TEST(HelperStripTrailingBackslash, RemovesOneSlashFromTextsLongerThanOneCharacter) {
  struct Case {
    std::string text;
    std::string after;
    bool result;
  };
  // One character is judged by characters, not bytes: "中" is three bytes but is left alone. Only
  // one final '/' goes, so "//" becomes "/". True also comes back for longer texts with no slash,
  // such as "/home/ann", and a backslash is not removed.
  const Case cases[] = {
      {"", "", false},
      {"/", "/", false},
      {"a", "a", false},
      {"中", "中", false},  // one character of three bytes
      {"ab", "ab", true},
      {"中/", "中", true},
      {"//", "/", true},
      {"/home/ann/", "/home/ann", true},
      {"/home/ann//", "/home/ann/", true},
      {"/home/ann", "/home/ann", true},
      {"C:\\x\\", "C:\\x\\", true},  // our paths use '/' only
  };
  for (const Case& c : cases) {
    // A copy is made because the call edits its argument in place.
    std::string text = c.text;
    EXPECT_EQ(Helper::StripTrailingBackslash(text), c.result) << "'" << c.text << "'";
    EXPECT_EQ(text, c.after) << "'" << c.text << "'";
  }
}

// ---------------------------------------------------------------- temp folder

TEST(HelperChild, TempDirectory) {
  if (!std::getenv(kExpectedVariable)) GTEST_SKIP() << "run by HelperTempDirectory";
  EXPECT_EQ(Helper::GetTempDirectory(), Variable(kExpectedVariable));
  // Changing the variable after the first call must not change the answer, which shows it is read
  // once per process.
  setenv("XDG_CACHE_HOME", (Variable("HOME") + "/elsewhere").c_str(), 1);
  EXPECT_EQ(Helper::GetTempDirectory(), Variable(kExpectedVariable)) << "a changed variable changed the answer";
}

TEST(HelperTempDirectory, IsThePrivateCacheFolderReadOnceAndNeverASharedOne) {
  // The test's root serves both as TMPDIR and as the parent of a cache folder that does not exist
  // yet.
  const std::string root = testenv::Root();
  const std::string home = Variable("HOME");
  const std::string open = testenv::MakeTempDir("open");
  // Made writable by everyone so that folder must be refused.
  ASSERT_EQ(chmod(open.c_str(), 0777), 0);
  const std::string ours = testenv::MakeTempDir("cache");
  // Sits in /tmp under a per-pid folder. The assertion makes sure it is really absent, so the case
  // is about a folder someone else could create first.
  const std::string notThere = "/tmp/brelo-helper-test-" + std::to_string(getpid()) + "/cache";
  ASSERT_FALSE(IsFolder(notThere));
  struct Case {
    std::string cacheHome;
    std::string expected;
  };
  // Our own folder comes back without its trailing slash. /tmp, a missing folder outside ours, a
  // world-writable folder, and empty or relative values all fall back to $HOME/.cache.
  const Case cases[] = {
      {ours + "/", ours},
      {root + "/not/yet/cache", root + "/not/yet/cache"},  // made later, in a folder of ours
      {"/tmp", home + "/.cache"},
      {"/tmp/", home + "/.cache"},
      {notThere, home + "/.cache"},  // anybody could make it first
      {open, home + "/.cache"},
      {"", home + "/.cache"},
      {"relative/cache", home + "/.cache"},
  };
  // Each case needs its own child because the first answer is cached for the life of a process.
  for (const Case& c : cases) {
    // The system's temporary folder is no answer either.
    EXPECT_EQ(ChildCaseFailure("HelperChild.TempDirectory", {{"XDG_CACHE_HOME", c.cacheHome},
                                                            {"TMPDIR", root},
                                                            {kExpectedVariable, c.expected}}),
              "")
        << "XDG_CACHE_HOME=" << c.cacheHome;
  }
}

// ---------------------------------------------------------------- Program Files

constexpr const char* kCurrentVersion = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

TEST(HelperChild, ProgramFilesDirectory) {
  // getenv, not Variable, because the "neither" case expects an empty answer and must still run.
  if (!std::getenv(kExpectedVariable)) GTEST_SKIP() << "run by HelperProgramFilesDirectory";
  const std::string expected = Variable(kExpectedVariable);
  EXPECT_EQ(Helper::GetProgramFilesDirectory(), expected);

  // Once there is an answer it stays; while there is none, it is sought again.
  setenv("ProgramFiles", "/changed/env", 1);
  // The change goes through the registry file that the child's XDG_CONFIG_HOME points at.
  ASSERT_EQ(win::RegSetText(kCurrentVersion, "ProgramFilesDir", "/changed/registry/"), win::RegStatus::kOk);
  // An empty first answer is sought again and now finds the registry value without its trailing
  // slash. A non-empty one stays even though both sources changed.
  EXPECT_EQ(Helper::GetProgramFilesDirectory(), expected.empty() ? "/changed/registry" : expected);
}

TEST(HelperProgramFilesDirectory, ComesFromTheRegistryFileElseTheEnvironment) {
  struct Case {
    const char* label;
    std::string registryFile;  // empty: none
    const char* environment;   // nullptr: unset
    std::string expected;
  };
  // Builds the text of a registry file holding one value under kCurrentVersion.
  auto registryWith = [](const win::RegValue& value) {
    win::RegistryData data;
    EXPECT_EQ(data.SetValue(kCurrentVersion, value), win::RegStatus::kOk);
    return data.Serialize();
  };
  auto text = [](const char* value) { return win::RegValue{"ProgramFilesDir", win::RegType::kText, value, 0}; };
  // The registry wins over the environment, and the value name is matched in any case. With no
  // file, or with an empty value, a number, only another name or a file that does not parse, the
  // environment is used. "/" is kept whole, and with neither source the answer is "".
  const Case cases[] = {
      {"registry", registryWith(text("/opt/programs/")), "/env/programs", "/opt/programs"},
      {"name in another case", registryWith(win::RegValue{"programfilesdir", win::RegType::kText, "/opt/p", 0}),
       nullptr, "/opt/p"},
      {"no registry file", "", "/env/programs/", "/env/programs"},
      {"empty value", registryWith(text("")), "/env/p", "/env/p"},
      {"a number", registryWith(win::RegValue{"ProgramFilesDir", win::RegType::kNumber, "", 7}), "/env/p", "/env/p"},
      {"another key only", registryWith(win::RegValue{"Other", win::RegType::kText, "/x", 0}), "/env/p", "/env/p"},
      {"broken registry file", "BRELO-REGISTRY 1\n[HKEY_LOCAL_MACHINE\\SOFTWARE\n", "/env/p", "/env/p"},
      {"root only", registryWith(text("/")), "/env/p", "/"},
      {"neither", "", nullptr, ""},
  };
  // Unset here so cases that leave it out do not inherit one from this process.
  unsetenv("ProgramFiles");
  for (const Case& c : cases) {
    // Each case gets a fresh config folder so an earlier case's registry file is never seen.
    const std::string config = testenv::MakeTempDir("config");
    if (!c.registryFile.empty()) {
      ASSERT_TRUE(win::MakeFolders(config + "/brelo"));
      testenv::WriteFile(config + "/brelo/registry", c.registryFile);
    }
    Environment environment = {{"XDG_CONFIG_HOME", config}, {kExpectedVariable, c.expected}};
    if (c.environment) environment.emplace_back("ProgramFiles", c.environment);
    EXPECT_EQ(ChildCaseFailure("HelperChild.ProgramFilesDirectory", environment), "") << c.label;
  }
}

// ---------------------------------------------------------------- data folders

TEST(HelperChild, CommonAppDataDirectory) {
  if (!std::getenv(kExpectedVariable)) GTEST_SKIP() << "run by HelperCommonAppDataDirectory";
  EXPECT_EQ(Helper::GetCommonAppDataDirectory(), Variable(kExpectedVariable));
  setenv("XDG_DATA_DIRS", "/changed", 1);
  // As above, a changed list must not change the cached answer.
  EXPECT_EQ(Helper::GetCommonAppDataDirectory(), Variable(kExpectedVariable));
}

TEST(HelperCommonAppDataDirectory, IsTheFirstAbsoluteSharedDataFolder) {
  struct Case {
    const char* dataDirs;  // nullptr: unset
    const char* expected;
  };
  // The first absolute entry wins and loses a trailing slash; empty and relative entries are
  // skipped. With none, "/usr/local/share" is used, and "/" stays "/".
  const Case cases[] = {
      {nullptr, "/usr/local/share"},
      {"", "/usr/local/share"},
      {"/srv/shared/:/usr/share", "/srv/shared"},
      {"relative/x::/opt/data:/usr/share", "/opt/data"},
      {"relative", "/usr/local/share"},
      {"/", "/"},
  };
  unsetenv("XDG_DATA_DIRS");
  for (const Case& c : cases) {
    Environment environment = {{kExpectedVariable, c.expected}};
    if (c.dataDirs) environment.emplace_back("XDG_DATA_DIRS", c.dataDirs);
    EXPECT_EQ(ChildCaseFailure("HelperChild.CommonAppDataDirectory", environment), "")
        << (c.dataDirs ? c.dataDirs : "(unset)");
  }
}

TEST(HelperChild, AppDataDirectory) {
  const std::string folder = Variable(kFolderVariable);
  if (folder.empty()) GTEST_SKIP() << "run by HelperAppDataDirectory";
  const std::string first = folder + "/first/data";
  const std::string second = folder + "/second/data";
  // Given with a trailing slash, which the answer must not keep.
  setenv("XDG_DATA_HOME", (first + "/").c_str(), 1);
  EXPECT_EQ(Helper::GetAppDataDirectory(), first);
  // The plain getter only answers and never creates the folder.
  EXPECT_FALSE(IsFolder(first)) << "asking made the folder";

  // The creating getter returns the same path and makes it, including the missing "first" level
  // above "data".
  EXPECT_EQ(Helper::GetAppDataDirectoryCreate(), first);
  EXPECT_TRUE(IsFolder(first));

  // After the change the plain getter keeps its cached first answer, while the creating one reads
  // the variable again.
  setenv("XDG_DATA_HOME", second.c_str(), 1);
  EXPECT_EQ(Helper::GetAppDataDirectory(), first) << "the cached answer changed";
  EXPECT_EQ(Helper::GetAppDataDirectoryCreate(), second) << "the creating one is read afresh";
  EXPECT_TRUE(IsFolder(second));
}

TEST(HelperAppDataDirectory, IsTheUsersDataFolderKeptOnceAndMadeOnlyWhenAsked) {
  // A non-empty folder variable is what lets the child case run.
  EXPECT_EQ(ChildCaseFailure("HelperChild.AppDataDirectory", {{kFolderVariable, testenv::MakeTempDir("data")}}), "");
}

// ---------------------------------------------------------------- first calls on many threads

TEST(HelperChild, FirstCallsOnManyThreads) {
  if (!std::getenv(kExpectedVariable)) GTEST_SKIP() << "run by HelperFolders";
  constexpr int kThreads = 8;
  std::atomic<int> ready{0};
  std::vector<std::string> answers(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      // A spin barrier: no thread starts its calls until all eight have arrived, so the first
      // calls overlap as much as possible.
      ++ready;
      while (ready < kThreads) std::this_thread::yield();  // all start their first call together
      // All five answers are joined with '|' so one comparison checks every folder and the
      // environment record.
      answers[i] = Helper::GetTempDirectory() + "|" + Helper::GetAppDataDirectory() + "|" +
                   Helper::GetCommonAppDataDirectory() + "|" + Helper::GetProgramFilesDirectory() + "|" +
                   Helper::GetEnvironment().appDataFolder;
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Every thread must see the single expected answer; a thread that raced a half-built value would
  // differ.
  for (const std::string& answer : answers) EXPECT_EQ(answer, Variable(kExpectedVariable));
}

TEST(HelperFolders, FirstCallsOnManyThreadsAllGetTheOneAnswer) {
  const std::string cache = testenv::MakeTempDir("cache");
  const std::string data = testenv::MakeTempDir("data");
  // Expected: the cache and data folders as given, the first data dir, the ProgramFiles value
  // without its trailing slash, then the data folder again as the record's appDataFolder.
  EXPECT_EQ(ChildCaseFailure("HelperChild.FirstCallsOnManyThreads",
                             {{"XDG_CACHE_HOME", cache},
                              {"XDG_DATA_HOME", data},
                              {"XDG_DATA_DIRS", "/srv/shared"},
                              {"ProgramFiles", "/env/programs/"},
                              {kExpectedVariable, cache + "|" + data + "|/srv/shared|/env/programs|" + data}}),
            "");
}

// ---------------------------------------------------------------- environment record

TEST(HelperEnvironment, GathersTheProgramsPlaceAndTheFolders) {
  const Helper::Environment& environment = Helper::GetEnvironment();
  // A second call must return the same object, so the record is built only once.
  EXPECT_EQ(&environment, &Helper::GetEnvironment()) << "built more than once";
  EXPECT_EQ(environment.programPath, testenv::ExecutableDir() + "/component_helper_test");
  EXPECT_EQ(environment.programFolder, testenv::ExecutableDir());
  EXPECT_FALSE(environment.wow64);
  EXPECT_FALSE(Helper::IsWow64());
  EXPECT_EQ(environment.programFilesFolder, Helper::GetProgramFilesDirectory());
  EXPECT_EQ(environment.commonAppDataFolder, Helper::GetCommonAppDataDirectory());
  EXPECT_EQ(environment.appDataFolder, Helper::GetAppDataDirectory());
  // Runs in this process, so it compares against the runner's own XDG_DATA_HOME as given.
  EXPECT_EQ(environment.appDataFolder, Variable("XDG_DATA_HOME"));

  std::string release = testenv::ReadFile("/proc/sys/kernel/osrelease");
  std::size_t dot = release.find('.');
  ASSERT_NE(dot, std::string::npos) << release;
  EXPECT_EQ(environment.majorVersion, std::stoi(release.substr(0, dot)));
  // stoi stops at the first non-digit, so the minor version is only the digits between the first
  // and second dots.
  EXPECT_EQ(environment.minorVersion, std::stoi(release.substr(dot + 1)));
}

// ---------------------------------------------------------------- events

TEST(HelperCreateNamedEvent, MakesAnAutoResetEventThatStartsUnsignalled) {
  Sync::EventObject event = Helper::CreateNamedEvent("helper_test_event");
  ASSERT_TRUE(event.IsValid()) << event.Error();
  EXPECT_FALSE(event.Handle().AlreadyExisted());
  EXPECT_FALSE(event.Handle().IsManualReset());
  // A wait of 0 that times out shows the new event starts unsignalled.
  EXPECT_EQ(event.Handle().Wait(0), static_cast<DWORD>(WAIT_TIMEOUT)) << "signalled at birth";

  // The same name is the same event.
  Sync::EventObject again = Helper::CreateNamedEvent("helper_test_event");
  ASSERT_TRUE(again.IsValid());
  EXPECT_TRUE(again.Handle().AlreadyExisted());
  ASSERT_TRUE(again.Handle().Set());
  EXPECT_EQ(event.Handle().Wait(0), static_cast<DWORD>(WAIT_OBJECT_0));
  // Auto-reset: the wait that saw the signal also cleared it, so the next zero wait times out.
  EXPECT_EQ(event.Handle().Wait(0), static_cast<DWORD>(WAIT_TIMEOUT)) << "not reset by the wait that got it";
}

TEST(HelperCreateNamedEvent, AnEmptyNameMakesAnUnnamedEventAndABadNameNone) {
  Sync::EventObject unnamed = Helper::CreateNamedEvent("");
  ASSERT_TRUE(unnamed.IsValid()) << unnamed.Error();
  EXPECT_FALSE(unnamed.Handle().IsManualReset());
  // An empty name still gives a working auto-reset event that starts unsignalled.
  EXPECT_EQ(unnamed.Handle().Wait(0), static_cast<DWORD>(WAIT_TIMEOUT));

  Sync::EventObject bad = Helper::CreateNamedEvent("a/../b");
  EXPECT_FALSE(bad.IsValid());
  EXPECT_EQ(bad.Error(), EINVAL);
  // A name with a path part is refused with EINVAL, and waiting on the invalid handle fails rather
  // than timing out.
  EXPECT_EQ(bad.Handle().Wait(0), static_cast<DWORD>(WAIT_FAILED));
}

}  // namespace
