// Folder and file helpers on real folders in the test's private tree:
// lexical resolution, renaming, creation, existence tests, tree deletion with
// progress (never through links), moves within and across file systems (onto
// a drive that refuses modes too), and the version text of a program file.
#include "shell/helpers_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/shell_folders.h"
#include "platform/win/tests/mode_refusal.h"
#include "testing/test_env.h"

namespace {

// lstat does not follow links, so a dangling link still counts as present when the tests check
// what was deleted or moved.
bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// Runs the test in a current folder of its own and puts the old one back.
class InCurrentFolder : public testing::Test {
 protected:
  void SetUp() override {
    // getcwd with a null buffer allocates its result, which must be released with free.
    char* old = getcwd(nullptr, 0);
    ASSERT_TRUE(old);
    oldFolder_ = old;
    std::free(old);
    // The folder sits one level below the temporary folder, so the "../" cases have a known parent
    // and grandparent.
    folder_ = testenv::MakeTempDir("cwd") + "/work";
    ASSERT_TRUE(win::MakeFolders(folder_));
    ASSERT_EQ(chdir(folder_.c_str()), 0);
  }
  // TearDown runs even after a failed test, so later tests start in the original folder.
  void TearDown() override { ASSERT_EQ(chdir(oldFolder_.c_str()), 0); }

  std::string CurrentFolder() {
    char* now = getcwd(nullptr, 0);
    // Returns "" when getcwd fails.
    std::string folder = now ? now : "";
    std::free(now);
    return folder;
  }

  std::string oldFolder_, folder_;
};

TEST_F(InCurrentFolder, MakeFullPathResolvesLexically) {
  const std::string cwd = folder_;
  const std::string parent = cwd.substr(0, cwd.rfind('/'));
  struct Case {
    std::string path, resolved;
    bool valid;
  };
  // Each case gives the input, the text the call leaves in the string and the validity it reports.
  // The string is rewritten even when the path is invalid. Resolution works on the text alone.
  // ".", ".." and doubled slashes are folded, ".." stops at the root ("/../../etc/passwd" becomes
  // "/etc/passwd"), backslashes become slashes and a trailing slash is kept. Wildcards anywhere,
  // and a colon in the last name, make the path invalid. A colon in an earlier name ("/x:y/b")
  // passes.
  const Case cases[] = {
      {"a/b.txt", cwd + "/a/b.txt", true},
      {"./a/../b", cwd + "/b", true},
      {"../x.txt", parent + "/x.txt", true},
      {"../../x/y/z.txt", parent.substr(0, parent.rfind('/')) + "/x/y/z.txt", true},
      {"a\\b\\c.txt", cwd + "/a/b/c.txt", true},
      {"/abs/./p/../q", "/abs/q", true},
      {"/x//y/", "/x/y/", true},
      {"/..", "/", true},
      {"/../../etc/passwd", "/etc/passwd", true},
      {"/x:y/b", "/x:y/b", true},
      {"dir*/x", cwd + "/dir*/x", false},
      {"/x/na?me", "/x/na?me", false},
      {"/x/a:b", "/x/a:b", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string path = c.path;
    EXPECT_EQ(MakeFullPath(path), c.valid);
    EXPECT_EQ(path, c.resolved);
    // Resolving a relative path must not change the process's current folder.
    EXPECT_EQ(CurrentFolder(), cwd);
  }
  // The length 4 keeps the NUL inside withNul. An empty path and a path with a NUL both report
  // failure.
  std::string empty, withNul("/a\0b", 4);
  EXPECT_FALSE(MakeFullPath(empty));
  EXPECT_FALSE(MakeFullPath(withNul));
}

TEST_F(InCurrentFolder, MakeFullFolderPathEndsWithASeparator) {
  // MakeFullFolderPath resolves like MakeFullPath and then ends the result with a slash; a
  // Windows-style path comes out with forward slashes.
  std::string relative = "a/b", absolute = "/x", windows = "\\x\\y";
  EXPECT_TRUE(MakeFullFolderPath(relative));
  EXPECT_EQ(relative, folder_ + "/a/b/");
  EXPECT_TRUE(MakeFullFolderPath(absolute));
  EXPECT_EQ(absolute, "/x/");
  EXPECT_TRUE(MakeFullFolderPath(windows));
  EXPECT_EQ(windows, "/x/y/");
}

TEST_F(InCurrentFolder, RenameFileRenamesInPlace) {
  // RenameFile takes the new name first and the folder second. The folder may be absolute, may end
  // with a slash, or may be relative to the current folder. The result stays in the same parent.
  for (const std::string& given : {folder_ + "/pkg", folder_ + "/pkg/", std::string("pkg")}) {
    SCOPED_TRACE(given);
    // Each round recreates pkg and removes Res, so all three forms start from the same state.
    ASSERT_TRUE(win::MakeFolders(folder_ + "/pkg"));
    testenv::WriteFile(folder_ + "/pkg/page.html", "x");
    EXPECT_TRUE(RenameFile("Res", given));
    EXPECT_EQ(testenv::ReadFile(folder_ + "/Res/page.html"), "x");
    EXPECT_FALSE(Exists(folder_ + "/pkg"));
    ASSERT_TRUE(DeleteFolder(folder_ + "/Res"));
  }
}

TEST_F(InCurrentFolder, RenameFileRefusesNamesAndTakenPlaces) {
  ASSERT_TRUE(win::MakeFolders(folder_ + "/pkg"));
  ASSERT_TRUE(win::MakeFolders(folder_ + "/Res"));
  testenv::WriteFile(folder_ + "/pkg/page.html", "x");
  // The listing taken before the calls shows that each refused call leaves the folder and the file
  // contents unchanged.
  const std::vector<std::string> before = testenv::FolderEntries(folder_);
  // Refused names are those with separators, empty and dot names, a NUL, and a sibling that
  // already exists ("Res").
  for (const std::string& name : {std::string("a/b"), std::string("a\\b"), std::string(""), std::string("."),
                                  std::string(".."), std::string("x\0y", 3), std::string("Res")}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(RenameFile(name, folder_ + "/pkg"));
    EXPECT_EQ(testenv::FolderEntries(folder_), before);
    EXPECT_EQ(testenv::ReadFile(folder_ + "/pkg/page.html"), "x");
  }
  // A wildcard in the source path and the root itself are refused as well.
  EXPECT_FALSE(RenameFile("Other", folder_ + "/pkg*"));
  EXPECT_FALSE(RenameFile("Other", "/"));
}

TEST(HelpersFolders, CreateDirectories) {
  const std::string root = testenv::MakeTempDir("create");
  testenv::WriteFile(root + "/file", "x");
  const std::vector<std::string> before = testenv::FolderEntries(root);

  // An existing folder counts as success and is left as it was.
  EXPECT_TRUE(CreateDirectories(root));
  EXPECT_EQ(testenv::FolderEntries(root), before);

  EXPECT_TRUE(CreateDirectories(root + "/a/b/c/"));
  EXPECT_TRUE(IsDirectoryExist(root + "/a/b/c"));
  // Creation fails when the path runs through a regular file, and it fails for an empty path.
  EXPECT_FALSE(CreateDirectories(root + "/file/sub"));
  EXPECT_FALSE(CreateDirectories(""));

  // Only the folders above the file are created, not the file. A bare name has no folder to create
  // and still succeeds.
  EXPECT_TRUE(EnsureParentFolder(root + "/x/y/log.txt"));
  EXPECT_TRUE(IsDirectoryExist(root + "/x/y"));
  EXPECT_FALSE(Exists(root + "/x/y/log.txt"));
  EXPECT_TRUE(EnsureParentFolder("log.txt"));
}

TEST(HelpersFolders, NamesAndParents) {
  struct Case {
    std::string path, name, parent;
  };
  // GetFileNameFromPath splits at the last '/' or '\\' and gives "" when there is no separator
  // ("c.txt") or when the path ends in one. GetParentFolder cuts only at the last '/', and gives
  // "" when that slash is the first character or is absent. So "a\\b\\c.txt" has no parent, and
  // "/a\\b/c" has the parent "/a\\b".
  const Case cases[] = {
      {"/a/b/c.txt", "c.txt", "/a/b"},
      {"/a/b/", "", "/a/b"},
      {"a\\b\\c.txt", "c.txt", ""},
      {"/a\\b/c", "c", "/a\\b"},
      {"c.txt", "", ""},
      {"/c", "c", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetFileNameFromPath(c.path), c.name) << c.path;
    EXPECT_EQ(GetParentFolder(c.path), c.parent) << c.path;
  }
}

TEST(HelpersFolders, ExistenceTests) {
  const std::string root = testenv::MakeTempDir("exist");
  testenv::WriteFile(root + "/file", "x");
  // The dangling link points at a name that is never created; the second link points at root
  // itself.
  ASSERT_EQ(symlink((root + "/nowhere").c_str(), (root + "/dangling").c_str()), 0);
  ASSERT_EQ(symlink(root.c_str(), (root + "/folderlink").c_str()), 0);
  struct Case {
    std::string path;
    bool exists, folder, file;
  };
  // The columns are PathFileExist, the two folder tests and HasArchiveAttribute. A dangling link
  // exists but is neither a folder nor a file. A link to a folder counts as a folder. A path
  // through a regular file does not exist.
  const Case cases[] = {
      {"", false, false, false},
      {root + "/missing", false, false, false},
      {root + "/file/under", false, false, false},
      {root + "/file", true, false, true},
      {root, true, true, false},
      {root + "/dangling", true, false, false},
      {root + "/folderlink", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(PathFileExist(c.path), c.exists);
    EXPECT_EQ(IsDirectoryExist(c.path), c.folder);
    EXPECT_EQ(IsFolderExist(c.path), c.folder);
    EXPECT_EQ(HasArchiveAttribute(c.path), c.file);
  }
  // GetShortPath turns backslashes into slashes and gives "" for a missing path.
  EXPECT_EQ(GetShortPath(root + "\\file"), root + "/file");
  EXPECT_EQ(GetShortPath(root + "/missing"), "");
}

// Records each progress call as a (deleted, total) pair and each path reported as failed.
class DeleteRecorder : public ZDirNotify {
 public:
  void OnDeleteProgress(long deleted, long total) override { progress.emplace_back(deleted, total); }
  void OnDeleteFail(const std::string& path) override { failed.push_back(path); }
  std::vector<std::pair<long, long>> progress;
  std::vector<std::string> failed;
};

// root/tree: a, b, sub/c, sub/deeper/d, and a link to a folder outside.
struct Tree {
  std::string root, tree, outside;
};

// EXPECT is used rather than ASSERT because gtest allows ASSERT only in functions that return
// void. The link under sub points at outside, whose keep file the tests check afterwards.
Tree MakeTree() {
  Tree t;
  t.root = testenv::MakeTempDir("tree");
  t.tree = t.root + "/tree";
  t.outside = t.root + "/outside";
  EXPECT_TRUE(win::MakeFolders(t.tree + "/sub/deeper"));
  EXPECT_TRUE(win::MakeFolders(t.outside));
  for (const char* file : {"/a", "/b", "/sub/c", "/sub/deeper/d"}) testenv::WriteFile(t.tree + file, "x");
  testenv::WriteFile(t.outside + "/keep", "x");
  EXPECT_EQ(symlink(t.outside.c_str(), (t.tree + "/sub/link").c_str()), 0);
  return t;
}

TEST(HelpersDelete, DeleteFolderReportsEveryFileAndNeverFollowsLinks) {
  Tree t = MakeTree();
  EXPECT_EQ(GetFolderFileCount(t.tree), 5);  // the link counts as a file

  DeleteRecorder recorder;
  // The trailing slash is accepted. Progress arrives once per entry as (1, 5) through (5, 5), with
  // the total fixed at the count taken before deletion.
  EXPECT_TRUE(DeleteFolder(t.tree + "/", &recorder));
  std::vector<std::pair<long, long>> expected;
  for (long i = 1; i <= 5; ++i) expected.emplace_back(i, 5);
  EXPECT_EQ(recorder.progress, expected);
  EXPECT_TRUE(recorder.failed.empty());
  EXPECT_FALSE(Exists(t.tree));
  // Deleting the link leaves the folder it points to untouched.
  EXPECT_EQ(testenv::ReadFile(t.outside + "/keep"), "x");
}

TEST(HelpersDelete, RunningCountGoesOnAndNotifyMayBeNull) {
  Tree t = MakeTree();
  long count = 3;
  // The count carries on from the caller's value: it starts at 3 and gains 5 entries to reach 8,
  // the total passed in. A null notify is allowed.
  EXPECT_TRUE(DeleteFolderFiles(t.tree, count, 8, nullptr));
  EXPECT_EQ(count, 8);
  EXPECT_FALSE(Exists(t.tree));
}

TEST(HelpersDelete, WhatIsNotAFolderIsRefused) {
  Tree t = MakeTree();
  const std::string link = t.root + "/link-to-outside";
  ASSERT_EQ(symlink(t.outside.c_str(), link.c_str()), 0);
  long count = 0;
  // The refused paths are empty, missing, a link to a folder (with or without a trailing slash), a
  // regular file and the root. None of them moves the count or touches the link's target.
  for (const std::string& path : {std::string(""), t.root + "/missing", link, link + "/", t.tree + "/a",
                                  std::string("/")}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(DeleteFolderFiles(path, count, 0, nullptr));
  }
  EXPECT_EQ(count, 0);
  EXPECT_EQ(testenv::ReadFile(t.outside + "/keep"), "x");
  // A link to a folder counts 0 files, so the link is not followed.
  EXPECT_EQ(GetFolderFileCount(link), 0);
}

TEST(HelpersDelete, DeleteDirectoryFilesLeavesSubFolders) {
  Tree t = MakeTree();
  // Only a and b, the files directly in tree, are removed, and the folder is kept because sub
  // remains. The count of 3 is sub/c, sub/deeper/d and sub/link.
  EXPECT_TRUE(DeleteDirectoryFiles(t.tree));
  EXPECT_EQ(testenv::FolderEntries(t.tree), std::vector<std::string>{"sub"});
  EXPECT_EQ(GetFolderFileCount(t.tree), 3);

  // Once its only file is gone, deeper is removed as well. A missing folder counts as success.
  EXPECT_TRUE(DeleteDirectoryFiles(t.tree + "/sub/deeper"));
  EXPECT_FALSE(Exists(t.tree + "/sub/deeper"));
  EXPECT_TRUE(DeleteDirectoryFiles(t.root + "/missing"));
  EXPECT_EQ(testenv::ReadFile(t.outside + "/keep"), "x");
}

TEST(HelpersMove, MoveFileOverwriteReplacesTheTarget) {
  const std::string root = testenv::MakeTempDir("move");
  testenv::WriteFile(root + "/new", "new");
  testenv::WriteFile(root + "/target", "old");
  // An existing target is replaced and the source name is gone.
  EXPECT_TRUE(MoveFileOverwrite(root + "/new", root + "/target"));
  EXPECT_EQ(testenv::ReadFile(root + "/target"), "new");
  EXPECT_FALSE(Exists(root + "/new"));

  // A failed move leaves the target's content as it was.
  EXPECT_FALSE(MoveFileOverwrite(root + "/missing", root + "/target"));
  EXPECT_EQ(testenv::ReadFile(root + "/target"), "new");
  EXPECT_FALSE(MoveFileOverwrite("", root + "/target"));
}

// Compares device numbers; the cross-file-system tests are skipped unless /dev/shm lies on a
// device other than root's.
bool ShmIsAnotherFileSystem(const std::string& root) {
  struct stat here {}, shm {};
  return stat("/dev/shm", &shm) == 0 && stat(root.c_str(), &here) == 0 && shm.st_dev != here.st_dev;
}

TEST(HelpersMove, MoveAcrossFileSystemsCopiesThenRenames) {
  const std::string root = testenv::MakeTempDir("move");
  if (!ShmIsAnotherFileSystem(root)) GTEST_SKIP() << "no second file system at /dev/shm";
  std::string other = "/dev/shm/brelo-move-XXXXXX";
  // mkdtemp replaces the XXXXXX in place, which is why the string's own buffer is passed.
  ASSERT_TRUE(mkdtemp(other.data()));

  const std::string content(200000, 'z');
  testenv::WriteFile(other + "/source", content);
  // The mode 0640 is set so the check below shows the mode is carried over to the target.
  ASSERT_EQ(chmod((other + "/source").c_str(), 0640), 0);
  testenv::WriteFile(root + "/target", "old");
  bool moved = MoveFileOverwrite(other + "/source", root + "/target");
  struct stat st {};
  stat((root + "/target").c_str(), &st);
  // Both listings are taken before rmdir, which removes the folder only when it is empty.
  std::vector<std::string> leftInTarget = testenv::FolderEntries(root), leftInSource = testenv::FolderEntries(other);
  rmdir(other.c_str());

  EXPECT_TRUE(moved);
  EXPECT_EQ(testenv::ReadFile(root + "/target"), content);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(leftInTarget, std::vector<std::string>{"target"});  // no temporary file left
  EXPECT_TRUE(leftInSource.empty());
}

// A crop moved onto a FAT drive of another owner, which refuses any mode,
// arrives with the drive's mode; where a file system with modes refuses the
// source's, the source stays and the target is untouched.
TEST(HelpersMove, AMoveAcrossFileSystemsGoesOnOnlyWhereTheTargetKeepsNoModes) {
  const std::string root = testenv::MakeTempDir("move");
  if (!ShmIsAnotherFileSystem(root)) GTEST_SKIP() << "no second file system at /dev/shm";
  std::string other = "/dev/shm/brelo-move-XXXXXX";
  ASSERT_TRUE(mkdtemp(other.data()));
  // Each place applies its refusal only while refused is alive, so only the move runs under it.
  for (const testmodes::Place& place : testmodes::kPlaces) {
    SCOPED_TRACE(place.name);
    testenv::WriteFile(other + "/source", "crop");
    testenv::WriteFile(root + "/target", "old");
    bool moved = false;
    {
      testmodes::RefusedModes refused(place.refusal);
      moved = MoveFileOverwrite(other + "/source", root + "/target");
    }
    // Where the target keeps modes, the refused mode makes the move fail: the source stays and the
    // target keeps "old". Elsewhere the move succeeds. In both cases no temporary file is left.
    EXPECT_EQ(moved, !place.keepsModes);
    EXPECT_EQ(testenv::ReadFile(root + "/target"), place.keepsModes ? "old" : "crop");
    EXPECT_EQ(Exists(other + "/source"), place.keepsModes);
    EXPECT_EQ(testenv::FolderEntries(root), std::vector<std::string>{"target"}) << "no temporary left";
  }
  // The source may survive the loop, so it is removed before the folder.
  unlink((other + "/source").c_str());
  rmdir(other.c_str());
}

TEST(HelpersModule, ProgramFoldersAndVersion) {
  // The module folder is the test executable's folder, and GetAppDirectory gives the same folder.
  EXPECT_EQ(GetModuleDirectory(), testenv::ExecutableDir());
  EXPECT_EQ(GetAppDirectory(), GetModuleDirectory());
  EXPECT_EQ(GetParentFolder(GetModuleFilePath()), GetModuleDirectory());
  EXPECT_EQ(GetMyDocumentsPath(), win::HomeFolder() + "/Documents");

  // The stamped helper gives the same version text for either flag value. The test executable
  // itself and a missing file both give "".
  EXPECT_EQ(GetFileVersion(testenv::ExecutableDir() + "/helpers_version_stamped", true), "1.00.00.01");
  EXPECT_EQ(GetFileVersion(testenv::ExecutableDir() + "/helpers_version_stamped", false), "1.00.00.01");
  EXPECT_EQ(GetFileVersion(GetModuleFilePath(), true), "");
  EXPECT_EQ(GetFileVersion(testenv::ExecutableDir() + "/missing", true), "");
}

}  // namespace
