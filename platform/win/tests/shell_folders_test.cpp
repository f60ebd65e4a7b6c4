// Special folders read from a user-dirs file and the XDG variables in the
// private test HOME, private temporary folders, the program's own path and
// the atomic file write, also where a mode is refused.
#include "platform/win/shell_folders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <vector>

#include "platform/win/tests/mode_refusal.h"
#include "testing/test_env.h"

namespace {

// Builds a std::string straight from getenv, so the variable must be set.
std::string Env(const char* name) { return std::getenv(name); }

TEST(ShellFolders, UserDirsFileNamesDocumentsDesktopAndDownloads) {
  std::string home = Env("HOME");
  // The file sits in XDG_CONFIG_HOME. $HOME is expanded, trailing slashes are dropped, spaces
  // inside the quotes are kept and the comment line is skipped.
  testenv::WriteFile(Env("XDG_CONFIG_HOME") + "/user-dirs.dirs",
                     "# written by the desktop\n"
                     "XDG_DESKTOP_DIR=\"/srv/desk top/\"\n"
                     "XDG_DOCUMENTS_DIR=\"$HOME/文档\"\n"
                     "XDG_DOWNLOAD_DIR=\"$HOME/下载/\"\n");
  EXPECT_EQ(win::DocumentsFolder(), home + "/文档");
  EXPECT_EQ(win::DesktopFolder(), "/srv/desk top");
  EXPECT_EQ(win::DownloadFolder(), home + "/下载");
}

// No user-dirs file is written here, so each folder falls back to its default under HOME.
TEST(ShellFolders, DefaultsWithoutAUserDirsFile) {
  std::string home = Env("HOME");
  EXPECT_EQ(win::DocumentsFolder(), home + "/Documents");
  EXPECT_EQ(win::DesktopFolder(), home + "/Desktop");
  EXPECT_EQ(win::DownloadFolder(), home + "/Downloads");
}

TEST(ShellFolders, UserDirsEntries) {
  const std::string home = "/home/ann";
  struct Case {
    const char* text;
    std::optional<std::string> documents;
  };
  // Rules shown by the table: the value must be quoted and absolute, or start with $HOME as a
  // whole word. Escaped quotes are unescaped. A later valid line wins, but a later invalid line
  // leaves the earlier value. Spaces around the name and =, and a trailing comment, are allowed.
  // The name must match exactly.
  const Case cases[] = {
      {"XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", "/home/ann/Docs"},
      {"XDG_DOCUMENTS_DIR=\"$HOME\"", "/home/ann"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/\"", "/home/ann"},
      {"  XDG_DOCUMENTS_DIR = \"/data/docs\"  # note\n", "/data/docs"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/say \\\"hi\\\"\"", "/home/ann/say \"hi\""},
      {"XDG_DOCUMENTS_DIR=\"/a\"\nXDG_DOCUMENTS_DIR=\"/b\"\n", "/b"},
      {"XDG_DOCUMENTS_DIR=\"/a\"\nXDG_DOCUMENTS_DIR=\"relative\"\n", "/a"},
      {"XDG_DOCUMENTS_DIR=\"relative/docs\"", std::nullopt},
      {"XDG_DOCUMENTS_DIR=\"$HOMEWORK/x\"", std::nullopt},
      {"XDG_DOCUMENTS_DIR=\"/unterminated", std::nullopt},
      {"XDG_DOCUMENTS_DIR=/unquoted", std::nullopt},
      {"# XDG_DOCUMENTS_DIR=\"/commented\"", std::nullopt},
      {"XDG_DOCUMENTS_DIRS=\"/other\"", std::nullopt},
      {"XDG_DESKTOP_DIR=\"/desk\"", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Home is passed in, so these cases don't depend on the environment.
    EXPECT_EQ(win::ParseUserDirsEntry(c.text, "DOCUMENTS", home), c.documents);
  }
}

TEST(ShellFolders, XdgHomesFollowTheEnvironment) {
  std::string home = Env("HOME");
  EXPECT_EQ(win::HomeFolder(), home);
  EXPECT_EQ(win::DataHome(), Env("XDG_DATA_HOME"));
  EXPECT_EQ(win::ConfigHome(), Env("XDG_CONFIG_HOME"));
  EXPECT_EQ(win::CacheHome(), Env("XDG_CACHE_HOME"));
  // An unset, a relative and an empty value each fall back to the default under HOME.
  unsetenv("XDG_DATA_HOME");
  setenv("XDG_CONFIG_HOME", "relative/config", 1);
  setenv("XDG_CACHE_HOME", "", 1);
  EXPECT_EQ(win::DataHome(), home + "/.local/share");
  EXPECT_EQ(win::ConfigHome(), home + "/.config");
  EXPECT_EQ(win::CacheHome(), home + "/.cache");
}

TEST(ShellFolders, PrivateTempFoldersAreNewAndClosedToOthers) {
  // TMPDIR points into the test root so that created folders can be listed and compared.
  setenv("TMPDIR", testenv::Root().c_str(), 1);
  std::string first = win::MakePrivateTempFolder("brelo");
  std::string second = win::MakePrivateTempFolder("brelo");
  ASSERT_FALSE(first.empty());
  EXPECT_NE(first, second);
  EXPECT_EQ(first.rfind(testenv::Root() + "/brelo-", 0), 0u);
  struct stat st {};
  // lstat, so a symlink can't pass as the folder.
  ASSERT_EQ(lstat(first.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  auto before = testenv::FolderEntries(testenv::Root());
  for (const char* prefix : {"../escape", "a/b", "", "..", "tab\t"}) {
    EXPECT_EQ(win::MakePrivateTempFolder(prefix), "") << prefix;
  }
  EXPECT_EQ(testenv::FolderEntries(testenv::Root()), before);
}

TEST(ShellFolders, ProgramPathIsTheRunningExecutable) {
  char resolved[PATH_MAX];
  // realpath resolves the /proc/self/exe link, so ProgramPath must give the resolved path.
  ASSERT_NE(realpath("/proc/self/exe", resolved), nullptr);
  EXPECT_EQ(win::ProgramPath(), resolved);
  EXPECT_TRUE(win::ProgramPath().ends_with("/win_shell_folders_test"));
  EXPECT_EQ(win::ProgramFolder(), testenv::ExecutableDir());
}

TEST(ShellFolders, MakeFoldersCreatesMissingParents) {
  std::string deep = testenv::Root() + "/a/b/c";
  EXPECT_TRUE(win::MakeFolders(deep));
  EXPECT_TRUE(win::MakeFolders(deep));  // already there
  struct stat st {};
  ASSERT_EQ(stat(deep.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  std::string file = testenv::Root() + "/plain";
  testenv::WriteFile(file, "x");
  // Fails when a path component is a regular file.
  EXPECT_FALSE(win::MakeFolders(file + "/sub"));
}

TEST(ShellFolders, AtomicWriteReplacesWholeAndLeavesNoTemporary) {
  std::string folder = testenv::MakeTempDir();
  std::string path = folder + "/settings";
  testenv::WriteFile(path, "old content that is longer");
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  ASSERT_TRUE(win::WriteFileAtomically(path, "new", 0640));
  EXPECT_EQ(testenv::ReadFile(path), "new");
  struct stat after {};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  // The inode changes because the new file is renamed over the old one.
  EXPECT_NE(before.st_ino, after.st_ino);  // renamed into place, not rewritten
  EXPECT_EQ(after.st_mode & 0777, 0640u);
  EXPECT_EQ(testenv::FolderEntries(folder), std::vector<std::string>{"settings"});

  // A missing parent folder fails the write and leaves no temporary file.
  EXPECT_FALSE(win::WriteFileAtomically(folder + "/missing/settings", "x"));
  EXPECT_EQ(testenv::FolderEntries(folder), std::vector<std::string>{"settings"});
}

// A drive that keeps no modes (FAT mounted for another owner) takes the file
// with the mode it gives; a file system with modes that refuses one fails the
// write as a whole, as any other failure does.
TEST(ShellFolders, AtomicWriteGoesOnOnlyWhereTheDriveKeepsNoModes) {
  for (const testmodes::Place& place : testmodes::kPlaces) {
    SCOPED_TRACE(place.name);
    const std::string folder = testenv::MakeTempDir();
    const std::string path = folder + "/signin.json";
    testenv::WriteFile(path, "old record");
    testmodes::RefusedModes refused(place.refusal);
    // Cleared first so that the EPERM check sees the value set by this write and not a leftover.
    errno = 0;
    const bool written = win::WriteFileAtomically(path, "new record", 0600);
    // Captured at once, before the EXPECT macros can change errno.
    const int error = errno;
    EXPECT_EQ(written, !place.keepsModes);
    EXPECT_EQ(testenv::ReadFile(path), place.keepsModes ? "old record" : "new record");
    if (place.keepsModes) {
      EXPECT_EQ(error, EPERM);
    }
    EXPECT_EQ(testenv::FolderEntries(folder), std::vector<std::string>{"signin.json"}) << "no temporary left";
  }
}

}  // namespace
