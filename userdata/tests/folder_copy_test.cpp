// The folder functions of the copy to a removable drive, on real folders:
// which files a listing holds, which ones a copy must move, and that a copy
// moves only those, keeps what only the destination has, keeps executable
// bits and refuses arguments that would copy a tree into itself.
#include "userdata/folder_copy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shell/helpers_digest.h"
#include "shell/helpers_path.h"
#include "testing/test_env.h"

namespace {

// Makes the parent folders before writing; a failed ASSERT stops only this helper.
void PutFile(const std::string& path, const std::string& bytes) {
  ASSERT_TRUE(EnsureParentFolder(path));
  testenv::WriteFile(path, bytes);
}

// Returns 0 when stat fails, so a missing file never matches a saved inode.
ino_t InodeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Sorted relative paths, so checks ignore listing order.
std::vector<std::string> Paths(const FolderFileList& files) {
  std::vector<std::string> paths;
  for (const FolderFileEntry& entry : files) paths.push_back(entry.strRelPath);
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Keeps every (done, total) pair in order.
class Progress : public ZFolderNotify {
 public:
  void OnFolderProgress(std::int32_t done, std::int32_t total) override { seen.emplace_back(done, total); }
  std::vector<std::pair<std::int32_t, std::int32_t>> seen;
};

TEST(FolderListing, HoldsEveryFileWithItsDigestSkipsDotFoldersAndFolderLinks) {
  const std::string root = testenv::MakeTempDir("tree");
  PutFile(root + "/a.txt", "alpha");
  PutFile(root + "/.hidden-file", "kept");
  PutFile(root + "/sub/deeper/b.bin", std::string(5000, '\x01'));
  PutFile(root + "/.svn/entries", "skipped");
  PutFile(root + "/sub/.cache/c", "skipped");
  // A link to a folder is skipped; following this one would loop back to root.
  ASSERT_EQ(::symlink("..", (root + "/sub/up").c_str()), 0);      // a loop if followed
  ASSERT_EQ(::symlink("a.txt", (root + "/alias.txt").c_str()), 0);  // a file link counts as the file

  // A trailing slash must give the same relative paths.
  for (const std::string& given : {root, root + "/"}) {
    FolderFileList files;
    ASSERT_EQ(ListFolderFiles(given, files), 1);
    EXPECT_EQ(Paths(files), (std::vector<std::string>{".hidden-file", "a.txt", "alias.txt", "sub/deeper/b.bin"}));
    FolderFileEntry entry;
    ASSERT_EQ(FindFileEntry(files, "sub/deeper/b.bin", entry), 1);
    EXPECT_EQ(entry.strMd5, GetFileMd5(root + "/sub/deeper/b.bin"));
    // The lookup is case-sensitive.
    EXPECT_EQ(FindFileEntry(files, "SUB/deeper/b.bin", entry), 0);
  }
  FolderFileList none;
  // An empty path is refused with 0. A missing folder succeeds with 1 and lists nothing.
  EXPECT_EQ(ListFolderFiles("", none), 0);
  EXPECT_EQ(ListFolderFiles(root + "/missing", none), 1);
  EXPECT_TRUE(none.empty());
}

TEST(FolderListing, ChangedFilesAreTheNewTheDifferentAndTheUnreadableInSourceOrder) {
  // Changed files are those absent from the destination, those with a different digest, and those
  // with an empty digest on either side; "empty-here" is empty on both sides and is still copied.
  // Destination-only entries are ignored, and the result keeps source order.
  const FolderFileList source = {{"same", "m1"}, {"new", "m2"}, {"differs", "m3"}, {"empty-there", "m4"},
                                 {"empty-here", ""}};
  const FolderFileList destination = {{"same", "m1"}, {"differs", "zz"}, {"empty-there", ""}, {"empty-here", ""},
                                      {"only-there", "m9"}};
  FolderFileList changed;
  CollectChangedFiles(source, destination, changed);
  EXPECT_EQ(changed, (FolderFileList{{"new", "m2"}, {"differs", "m3"}, {"empty-there", "m4"}, {"empty-here", ""}}));
}

TEST(FolderCopy, MovesOnlyChangedFilesKeepsDestinationOnlyFilesAndExecutableBits) {
  const std::string source = testenv::MakeTempDir("src");
  // Two missing levels below the temporary folder; the copy must create them.
  const std::string destination = testenv::MakeTempDir("dst") + "/deep/copy";
  PutFile(source + "/run.sh", "#!/bin/sh\n");
  ASSERT_EQ(::chmod((source + "/run.sh").c_str(), 0755), 0);
  PutFile(source + "/data/one.txt", "one");
  PutFile(source + "/data/two.txt", "two");

  Progress first;
  ASSERT_EQ(CopyFolder(destination, source, &first), 0);
  // Three files, so totals of 3; the second copy below moves only the changed file and reports (1,
  // 1).
  EXPECT_EQ(first.seen, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 3}, {2, 3}, {3, 3}}));
  EXPECT_EQ(testenv::ReadFile(destination + "/data/two.txt"), "two");
  struct stat info {};
  ASSERT_EQ(::stat((destination + "/run.sh").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  PutFile(destination + "/only-there.txt", "stays");
  const ino_t untouched = InodeOf(destination + "/data/one.txt");

  PutFile(source + "/data/two.txt", "TWO");
  Progress second;
  ASSERT_EQ(CopyFolder(destination, source, &second), 0);
  EXPECT_EQ(second.seen, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 1}}));
  EXPECT_EQ(testenv::ReadFile(destination + "/data/two.txt"), "TWO");
  EXPECT_EQ(InodeOf(destination + "/data/one.txt"), untouched) << "an unchanged file is not written again";
  EXPECT_EQ(testenv::ReadFile(destination + "/only-there.txt"), "stays");
  // Every file went through a temporary name that is gone now.
  EXPECT_EQ(testenv::FolderEntries(destination + "/data"), (std::vector<std::string>{"one.txt", "two.txt"}));
}

TEST(FolderCopy, RefusesArgumentsThatCannotMirrorAndCreatesNothing) {
  const std::string source = testenv::MakeTempDir("src");
  PutFile(source + "/f", "x");
  const std::string elsewhere = testenv::MakeTempDir("dst") + "/new";
  struct Case {
    std::string destination;
    std::string source;
  };
  // Refused: either path empty, the same folder, a destination inside the source, and the same
  // folder written with a trailing slash.
  const Case cases[] = {{"", source}, {elsewhere, ""}, {source, source}, {source + "/inside", source},
                        {source + "/", source}};
  for (const Case& c : cases) {
    EXPECT_EQ(CopyFolder(c.destination, c.source, nullptr), -1) << c.destination << " <- " << c.source;
  }
  EXPECT_FALSE(PathFileExist(elsewhere));
  EXPECT_EQ(testenv::FolderEntries(source), std::vector<std::string>{"f"});
}

TEST(FolderCopy, AMissingSourceCopiesNothingAndAFileInTheWayIsAnError) {
  const std::string base = testenv::MakeTempDir("dst");
  // A missing source is not an error and leaves nothing in the destination.
  EXPECT_EQ(CopyFolder(base + "/copy", base + "/missing", nullptr), 0);
  EXPECT_TRUE(testenv::FolderEntries(base + "/copy").empty());

  const std::string source = testenv::MakeTempDir("src");
  PutFile(source + "/sub/f", "x");
  PutFile(source + "/g", "y");
  PutFile(base + "/blocked/sub", "a file where a folder belongs");
  // A file stands where the destination's sub folder must go, so sub/f fails with
  // kCopyErrorPathNotFound while g still arrives.
  EXPECT_EQ(CopyFolder(base + "/blocked", source, nullptr), kCopyErrorPathNotFound);
  EXPECT_EQ(testenv::ReadFile(base + "/blocked/g"), "y") << "one failing file does not stop the others";
}

}  // namespace
