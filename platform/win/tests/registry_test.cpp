// The registry file: values of every shape surviving a round trip, keys and
// names without regard to case, concurrent writers in threads and in other
// processes, and a broken file that is reported and kept.
#include "platform/win/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "testing/test_env.h"

// environ is passed to posix_spawn below, so each writer gets this process's environment as it
// stands, including BRELO_TEST_CHILD and the XDG_CONFIG_HOME that picks the registry file.
extern char** environ;

namespace {

using win::RegStatus;

// Key shared by most tests; its root is written in full, while other tests reach the same tree
// through the short HKCU form.
constexpr const char* kKey = "HKEY_CURRENT_USER\\Software\\Brelo\\Settings";

// Builds a std::string from getenv directly, so XDG_CONFIG_HOME must be set; the registry file and
// its lock file both sit in this folder.
std::string RegistryFolder() { return std::string(std::getenv("XDG_CONFIG_HOME")) + "/brelo"; }

TEST(Registry, TextsWithAnyBytesSurviveARoundTrip) {
  // Covers an empty text, LF and CR, the file's own syntax characters (=, brackets, quotes,
  // percent), non-ASCII text, and a NUL among control and high bytes; the explicit length 13 keeps
  // the bytes after the NUL, which the literal alone would cut off.
  const std::string odd[] = {
      "plain",
      "",
      "line one\nline two\r\n",
      "a=b [section] \"quoted\" %41 100%",
      "中文 Chinese 测试",
      std::string("nul\0inside\x7f\x01\xff", 13),
      "C:\\Program Files\\Brelo\\brelo.exe",
  };
  for (std::size_t i = 0; i < std::size(odd); ++i) {
    // The first 8 bytes of the text become a key segment, so key paths carry odd bytes too; the
    // index keeps keys apart. For example, the empty text gives segment "1", and the Windows path
    // gives "C:\Progr6", which adds a nested key.
    std::string key = std::string(kKey) + "\\" + odd[i].substr(0, 8) + std::to_string(i);
    // The text is both value name and value, so names pass through the same encoding, and the
    // empty text writes the unnamed value.
    ASSERT_EQ(win::RegSetText(key, odd[i], odd[i]), RegStatus::kOk) << i;
  }
  // Reads start only after all writes, so each later write must leave the earlier values intact.
  for (std::size_t i = 0; i < std::size(odd); ++i) {
    SCOPED_TRACE(i);
    std::string key = std::string(kKey) + "\\" + odd[i].substr(0, 8) + std::to_string(i);
    std::string value;
    ASSERT_EQ(win::RegGetText(key, odd[i], value), RegStatus::kOk);
    EXPECT_EQ(value, odd[i]);
  }
  // Readable by a person: one line per key and value, text left as it is.
  std::string file = testenv::ReadFile(win::RegistryFilePath());
  // rfind with position 0 is a starts-with check: the header must be the file's first line.
  EXPECT_EQ(file.rfind("BRELO-REGISTRY 1\n", 0), 0u);
  // Non-ASCII bytes are written raw, in both the name and the value.
  EXPECT_NE(file.find("\"中文 Chinese 测试\"=sz:\"中文 Chinese 测试\"\n"), std::string::npos) << file;
  // CR and LF become upper-case %0D and %0A escapes, so each value stays on one line.
  EXPECT_NE(file.find("=sz:\"line one%0Aline two%0D%0A\"\n"), std::string::npos) << file;
}

TEST(Registry, NumbersAndTypes) {
  // 0xFFFFFFFF is the largest uint32, so any loss of sign or width would show.
  ASSERT_EQ(win::RegSetNumber(kKey, "Count", 0xFFFFFFFFu), RegStatus::kOk);
  ASSERT_EQ(win::RegSetNumber(kKey, "Zero", 0), RegStatus::kOk);
  // Starts at 1 so the later read of Zero proves a 0 was actually stored.
  std::uint32_t number = 1;
  EXPECT_EQ(win::RegGetNumber(kKey, "Count", number), RegStatus::kOk);
  EXPECT_EQ(number, 0xFFFFFFFFu);
  EXPECT_EQ(win::RegGetNumber(kKey, "Zero", number), RegStatus::kOk);
  EXPECT_EQ(number, 0u);

  std::string text;
  // A read of the wrong type returns kWrongType and does not convert the value.
  EXPECT_EQ(win::RegGetText(kKey, "Count", text), RegStatus::kWrongType);
  // Writing a text over a number replaces the value's type as well.
  ASSERT_EQ(win::RegSetText(kKey, "Count", "now a text"), RegStatus::kOk);
  EXPECT_EQ(win::RegGetNumber(kKey, "Count", number), RegStatus::kWrongType);
  EXPECT_EQ(win::RegGetText(kKey, "Count", text), RegStatus::kOk);
  EXPECT_EQ(text, "now a text");
}

TEST(Registry, KeysAndNamesIgnoreCaseAndRootsHaveShortNames) {
  ASSERT_EQ(win::RegSetText("HKCU\\Software\\Brelo\\\\Run\\", "Brelo", "/opt/brelo"), RegStatus::kOk);
  std::string value;
  EXPECT_EQ(win::RegGetText("hkey_current_user\\SOFTWARE\\brelo\\run", "BRELO", value), RegStatus::kOk);
  EXPECT_EQ(value, "/opt/brelo");
  // Each root is its own tree: the same path under the machine root is not found.
  EXPECT_EQ(win::RegGetText("HKEY_LOCAL_MACHINE\\Software\\Brelo\\Run", "Brelo", value),
            RegStatus::kNotFound);
  ASSERT_EQ(win::RegSetText("HKLM\\Software\\Brelo", "InstallDir", "/opt"), RegStatus::kOk);
  EXPECT_EQ(win::RegGetText("HKEY_LOCAL_MACHINE\\Software\\Brelo", "installdir", value),
            RegStatus::kOk);

  // The root is expanded, empty segments collapse and the trailing backslash is dropped.
  EXPECT_EQ(win::CanonicalKeyPath("HKCU\\\\A\\B\\"), "HKEY_CURRENT_USER\\A\\B");
  EXPECT_EQ(win::CanonicalKeyPath("HKEY_NOWHERE\\A"), std::nullopt);
  EXPECT_EQ(win::CanonicalKeyPath(""), std::nullopt);
  // A 5000-byte path is refused; the exact limit is not tested here.
  EXPECT_EQ(win::CanonicalKeyPath(std::string(5000, 'a')), std::nullopt);
}

TEST(Registry, InvalidNamesTouchNoFile) {
  // A path without a root is invalid.
  EXPECT_EQ(win::RegSetText("Software\\Brelo", "x", "y"), RegStatus::kInvalidName);
  EXPECT_EQ(win::RegSetNumber("HKEY_BOGUS\\x", "x", 1), RegStatus::kInvalidName);
  // A 20000-byte value name is refused.
  EXPECT_EQ(win::RegSetText(kKey, std::string(20000, 'n'), "y"), RegStatus::kInvalidName);
  // A bare root can't be deleted.
  EXPECT_EQ(win::RegDeleteKey("HKEY_CURRENT_USER"), RegStatus::kInvalidName);
  // None of the refused calls may create the registry file.
  EXPECT_NE(access(win::RegistryFilePath().c_str(), F_OK), 0);
}

TEST(Registry, DeleteValueAndKeyWithSubKeys) {
  const std::string sibling = std::string(kKey) + "Sibling";  // shares the key's prefix
  ASSERT_EQ(win::RegSetText(kKey, "a", "1"), RegStatus::kOk);
  ASSERT_EQ(win::RegSetText(kKey, "b", "2"), RegStatus::kOk);
  ASSERT_EQ(win::RegSetText(std::string(kKey) + "\\Sub", "c", "3"), RegStatus::kOk);
  ASSERT_EQ(win::RegSetNumber(std::string(kKey) + "\\Sub\\Deeper", "d", 4), RegStatus::kOk);
  ASSERT_EQ(win::RegSetText(sibling, "e", "5"), RegStatus::kOk);

  // Deleting "A" removes "a" because names ignore case; the second delete then finds nothing.
  EXPECT_EQ(win::RegDeleteValue(kKey, "A"), RegStatus::kOk);
  EXPECT_EQ(win::RegDeleteValue(kKey, "a"), RegStatus::kNotFound);
  std::vector<win::RegValue> values;
  ASSERT_EQ(win::RegListValues(kKey, values), RegStatus::kOk);
  ASSERT_EQ(values.size(), 1u);
  // Fields as used here are name, type, text and number; a text value has number 0.
  EXPECT_EQ(values[0], (win::RegValue{"b", win::RegType::kText, "2", 0}));

  // Deleting Sub in another case removes its Deeper subkey too (138) but leaves the parent (139).
  EXPECT_EQ(win::RegDeleteKey(std::string(kKey) + "\\SUB"), RegStatus::kOk);
  EXPECT_EQ(win::RegListValues(std::string(kKey) + "\\Sub\\Deeper", values), RegStatus::kNotFound);
  EXPECT_EQ(win::RegListValues(kKey, values), RegStatus::kOk);
  EXPECT_EQ(win::RegDeleteKey(kKey), RegStatus::kOk);
  EXPECT_EQ(win::RegListValues(kKey, values), RegStatus::kNotFound);
  EXPECT_EQ(win::RegDeleteKey(kKey), RegStatus::kNotFound);
  std::string value;
  EXPECT_EQ(win::RegGetText(sibling, "e", value), RegStatus::kOk);
}

// Expected order: the empty name first, then alpha, then Zeta. Plain byte order would put "Zeta"
// (0x5A) before "alpha" (0x61), so the sort ignores case.
TEST(Registry, ListsValuesInNameOrder) {
  ASSERT_EQ(win::RegSetNumber(kKey, "Zeta", 26), RegStatus::kOk);
  ASSERT_EQ(win::RegSetText(kKey, "alpha", "first"), RegStatus::kOk);
  ASSERT_EQ(win::RegSetText(kKey, "", "default value"), RegStatus::kOk);
  std::vector<win::RegValue> values;
  ASSERT_EQ(win::RegListValues(kKey, values), RegStatus::kOk);
  const std::vector<win::RegValue> expected = {
      {"", win::RegType::kText, "default value", 0},
      {"alpha", win::RegType::kText, "first", 0},
      {"Zeta", win::RegType::kNumber, "", 26},
  };
  EXPECT_EQ(values, expected);
  // A missing key gives kNotFound and clears the vector, which still held three values from the
  // previous call.
  EXPECT_EQ(win::RegListValues("HKCU\\Nothing", values), RegStatus::kNotFound);
  EXPECT_TRUE(values.empty());
}

TEST(Registry, WritesAtomicallyAndLeavesNoTemporaryFile) {
  ASSERT_EQ(win::RegSetText(kKey, "a", "1"), RegStatus::kOk);
  struct stat before {};
  ASSERT_EQ(stat(win::RegistryFilePath().c_str(), &before), 0);
  ASSERT_EQ(win::RegSetText(kKey, "b", "2"), RegStatus::kOk);
  struct stat after {};
  ASSERT_EQ(stat(win::RegistryFilePath().c_str(), &after), 0);
  // A changed inode shows that the file was replaced by a rename and not rewritten in place.
  EXPECT_NE(before.st_ino, after.st_ino);  // a new file renamed into place
  EXPECT_EQ(after.st_mode & 0777, 0600u);
  // Only the registry and its persistent lock file remain; no temporary file is left behind.
  EXPECT_EQ(testenv::FolderEntries(RegistryFolder()), (std::vector<std::string>{"registry", "registry.lock"}));
}

// RegistryFilePath reads XDG_CONFIG_HOME again on each call, so after setenv the registry is a
// new, empty file.
TEST(Registry, FollowsTheConfigFolderOfTheMoment) {
  ASSERT_EQ(win::RegSetText(kKey, "where", "first"), RegStatus::kOk);
  std::string other = testenv::MakeTempDir("config");
  setenv("XDG_CONFIG_HOME", other.c_str(), 1);
  EXPECT_EQ(win::RegistryFilePath(), other + "/brelo/registry");
  std::string value;
  EXPECT_EQ(win::RegGetText(kKey, "where", value), RegStatus::kNotFound);
}

// Four threads write 25 distinct names each into one key. If writes were not serialized around
// read-modify-write, concurrent updates could overwrite each other, and the final count would fall
// short of 100.
TEST(Registry, ConcurrentWritersInThreadsLoseNothing) {
  constexpr int kThreads = 4;
  constexpr int kValuesEach = 25;
  std::vector<std::thread> writers;
  // Each thread writes only its own slot, so no locking is needed; a slot keeps the last failing
  // status.
  std::vector<RegStatus> failures(kThreads, RegStatus::kOk);
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([t, &failures] {
      for (int i = 0; i < kValuesEach; ++i) {
        RegStatus s = win::RegSetNumber(kKey, "t" + std::to_string(t) + "_" + std::to_string(i),
                                        static_cast<std::uint32_t>(i));
        if (s != RegStatus::kOk) failures[t] = s;
      }
    });
  }
  for (auto& w : writers) w.join();
  EXPECT_EQ(failures, std::vector<RegStatus>(kThreads, RegStatus::kOk));
  std::vector<win::RegValue> values;
  ASSERT_EQ(win::RegListValues(kKey, values), RegStatus::kOk);
  EXPECT_EQ(values.size(), static_cast<std::size_t>(kThreads * kValuesEach));
}

// argv follows the writer's usage: start-fd, key, prefix, count. The child inherits both pipe
// ends. closeFd (the write end) is closed in the child, because the child's own copy would
// otherwise keep the pipe open and its read would never see end of file. Returns -1 when spawning
// fails.
pid_t StartWriter(int startFd, int closeFd, const std::string& prefix, int count) {
  std::string program = testenv::ExecutableDir() + "/win_registry_test_writer";
  std::string fd = std::to_string(startFd);
  std::string n = std::to_string(count);
  std::vector<char*> argv = {program.data(), fd.data(), const_cast<char*>(kKey),
                             const_cast<char*>(prefix.c_str()), n.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, closeFd);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// Returns the exit code, 128 plus the signal number for a child killed by a signal, or -1 if
// waitpid fails.
int WaitForExit(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(Registry, TwoProcessesWritingAtOnceBothSurvive) {
  // Set before spawning so that it is in the environment both children receive.
  setenv("BRELO_TEST_CHILD", "1", 1);  // the writers share this test's folders
  int start[2];
  ASSERT_EQ(pipe(start), 0);  // closing the write end starts both at once
  constexpr int kValuesEach = 40;
  pid_t first = StartWriter(start[0], start[1], "first", kValuesEach);
  pid_t second = StartWriter(start[0], start[1], "second", kValuesEach);
  close(start[0]);
  close(start[1]);
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  EXPECT_EQ(WaitForExit(first), 0);
  EXPECT_EQ(WaitForExit(second), 0);

  // Names are the prefix followed directly by the index, as the writer builds them.
  for (const char* prefix : {"first", "second"}) {
    for (int i = 0; i < kValuesEach; ++i) {
      std::uint32_t number = 0;
      std::string name = prefix + std::to_string(i);
      ASSERT_EQ(win::RegGetNumber(kKey, name, number), RegStatus::kOk) << name;
      EXPECT_EQ(number, static_cast<std::uint32_t>(i));
    }
  }
}

TEST(Registry, AFileCutInHalfIsReportedAndKept) {
  // Twenty values make the file long enough that cutting it in half removes the END line and part
  // of the values.
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(win::RegSetText(kKey, "value" + std::to_string(i), "some text"), RegStatus::kOk);
  }
  std::string whole = testenv::ReadFile(win::RegistryFilePath());
  std::string half = whole.substr(0, whole.size() / 2);
  testenv::WriteFile(win::RegistryFilePath(), half);

  std::string value;
  std::vector<win::RegValue> values;
  // A broken file is reported as kCorrupt and is not read as empty.
  EXPECT_EQ(win::RegGetText(kKey, "value0", value), RegStatus::kCorrupt);
  EXPECT_EQ(win::RegListValues(kKey, values), RegStatus::kCorrupt);

  // The next write keeps the broken file aside and starts afresh.
  ASSERT_EQ(win::RegSetText(kKey, "after", "new"), RegStatus::kOk);
  // The broken bytes are moved to the registry path plus ".bad", unchanged.
  EXPECT_EQ(testenv::ReadFile(win::RegistryFilePath() + ".bad"), half);
  EXPECT_EQ(win::RegGetText(kKey, "after", value), RegStatus::kOk);
  // Nothing is salvaged from the broken file.
  EXPECT_EQ(win::RegGetText(kKey, "value0", value), RegStatus::kNotFound);
}

TEST(Registry, MalformedFilesAreRefused) {
  // Minimal valid file: header, one key, a text with an escape, a number as 8 lower-case hex
  // digits, and END 3 for the three lines between the header and END.
  const std::string good =
      "BRELO-REGISTRY 1\n"
      "[HKEY_CURRENT_USER\\Software\\Brelo]\n"
      "\"Name\"=sz:\"a%0Ab\"\n"
      "\"Count\"=dword:0000002a\n"
      "END 3\n";
  win::RegistryData data;
  ASSERT_EQ(win::RegistryData::Parse(good, data), RegStatus::kOk);
  win::RegValue value;
  // Found through the short root and a lower-case name; 0x2a is 42.
  ASSERT_EQ(data.GetValue("HKCU\\Software\\Brelo", "count", value), RegStatus::kOk);
  EXPECT_EQ(value.number, 42u);

  // Replaces the first occurrence of from, so each case changes exactly one thing in good.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case {
    const char* what;
    std::string text;
  };
  // The format is strict: escapes are two upper-case hex digits, numbers are exactly 8 lower-case
  // hex digits, and the END count has no leading zero. Duplicates are compared ignoring case and
  // after the short root is expanded, so "NAME" and "hkcu\software" both clash.
  const Case cases[] = {
      {"empty", ""},
      {"no final newline", good.substr(0, good.size() - 1)},
      {"cut before the end line", good.substr(0, good.find("END"))},
      {"wrong header", replaced("BRELO-REGISTRY 1", "BRELO-REGISTRY 2")},
      {"wrong count", replaced("END 3", "END 4")},
      {"count with a leading zero", replaced("END 3", "END 03")},
      {"text after the end", good + "extra\n"},
      {"bad escape", replaced("%0A", "%0")},
      {"lower-case escape", replaced("%0A", "%0a")},
      {"raw quote in a value", replaced("a%0Ab", "a\"b")},
      {"raw bracket in a value", replaced("a%0Ab", "a[b")},
      {"short number", replaced("0000002a", "2a")},
      {"upper-case number", replaced("0000002a", "0000002A")},
      {"unknown type", replaced("dword:", "qword:")},
      {"unknown root", replaced("HKEY_CURRENT_USER", "HKEY_NOWHERE")},
      {"unclosed key", replaced("Brelo]", "Brelo")},
      {"duplicate value", replaced("\"Count\"", "\"NAME\"")},
      {"value before any key", replaced("[HKEY_CURRENT_USER\\Software\\Brelo]", "\"x\"=dword:00000001")},
      {"duplicate key", replaced("\"Count\"=dword:0000002a", "[hkcu\\software\\brelo]")},
      {"carriage return", replaced("\"Name\"", "\r\"Name\"")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    // The same data object is reused across cases; each refusal must also fill the optional error
    // text.
    EXPECT_EQ(win::RegistryData::Parse(c.text, data, &error), RegStatus::kCorrupt);
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
