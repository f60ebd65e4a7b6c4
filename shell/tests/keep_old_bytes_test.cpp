// Keeping a file's old bytes before it is replaced, with hard links and, as
// on FAT, without: what is kept, what a rename back restores, the errors a
// caller goes by; and the unpacking's journal taking an install over an
// install back byte for byte either way; copies on a drive that refuses
// modes.
#include "shell/keep_old_bytes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/win/tests/mode_refusal.h"
#include "shell/tests/no_hard_links.h"
#include "shell/tests/zip_test_archives.h"
#include "shell/unzip.h"
#include "shell/zip_folder_writer.h"
#include "testing/test_env.h"

namespace {

namespace fs = std::filesystem;

struct stat StatOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info;
}

// Every case twice: on this file system as it is, and with links refused.
class KeepOldBytesTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) noLinks_ = std::make_unique<testlinks::NoHardLinks>();
    dir_ = testenv::MakeTempDir("keep");
  }
  bool Copies() const { return GetParam(); }
  std::string P(const std::string& name) const { return dir_ + "/" + name; }
  void Make(const std::string& name, const std::string& bytes, mode_t mode) {
    testenv::WriteFile(P(name), bytes);
    ASSERT_EQ(chmod(P(name).c_str(), mode), 0);
  }

  std::unique_ptr<testlinks::NoHardLinks> noLinks_;
  std::string dir_;
};

INSTANTIATE_TEST_SUITE_P(Links, KeepOldBytesTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Refused" : "Allowed"; });

TEST_P(KeepOldBytesTest, KeepsBytesAndModeThatARenameBackRestores) {
  const std::string old = "old bytes " + ziptest::NoiseBytes(200000, 3);
  Make("program", old, 0751);
  ASSERT_EQ(KeepOldBytes(P("program"), P(".kept")), 0) << std::strerror(errno);

  const struct stat original = StatOf(P("program"));
  const struct stat kept = StatOf(P(".kept"));
  EXPECT_EQ(kept.st_mode, original.st_mode);
  EXPECT_EQ(testenv::ReadFile(P(".kept")), old);
  // A copy where links are refused (by the seam), else a second link.
  EXPECT_EQ(kept.st_ino != original.st_ino, Copies());
  if (Copies()) {
    EXPECT_GT(testlinks::NoHardLinks::Refused(), 0);
  }

  // Replaced as the installer and the updater replace it, then put back.
  Make("new", "new bytes", 0644);
  ASSERT_EQ(rename(P("new").c_str(), P("program").c_str()), 0);
  EXPECT_EQ(testenv::ReadFile(P(".kept")), old) << "the kept bytes outlive the replacement";
  ASSERT_EQ(rename(P(".kept").c_str(), P("program").c_str()), 0);
  EXPECT_EQ(testenv::ReadFile(P("program")), old);
  EXPECT_EQ(StatOf(P("program")).st_mode & 07777, 0751u);
  EXPECT_EQ(testenv::FolderEntries(dir_), std::vector<std::string>{"program"});
}

TEST_P(KeepOldBytesTest, AnEmptyFileAndALinkAreKeptAsTheyAre) {
  Make("empty", "", 0600);
  ASSERT_EQ(symlink("empty", P("link").c_str()), 0);
  ASSERT_EQ(KeepOldBytes(P("empty"), P(".empty")), 0);
  ASSERT_EQ(KeepOldBytes(P("link"), P(".link")), 0);
  EXPECT_EQ(testenv::ReadFile(P(".empty")), "");
  EXPECT_EQ(StatOf(P(".empty")).st_mode & 07777, 0600u);
  ASSERT_TRUE(S_ISLNK(StatOf(P(".link")).st_mode)) << "the link itself, not what it points to";
  EXPECT_EQ(fs::read_symlink(P(".link")), "empty");
}

// What callers go by: a missing file is a new one, a taken name is tried
// again under another; a failure leaves nothing behind.
TEST_P(KeepOldBytesTest, FailuresSayWhyAndLeaveNothing) {
  Make("file", "bytes", 0644);
  Make("taken", "someone else's", 0600);
  ASSERT_EQ(mkdir(P("folder").c_str(), 0755), 0);
  struct Case {
    const char* what;
    std::string path;
    std::string kept;
    int error;
  };
  const Case cases[] = {
      {"a missing file", P("missing"), P(".kept"), ENOENT},
      {"a taken name", P("file"), P("taken"), EEXIST},
      {"a name in a missing folder", P("file"), P("none/.kept"), ENOENT},
      {"a folder", P("folder"), P(".kept"), EPERM},
  };
  const std::vector<std::string> before = testenv::FolderEntries(dir_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    errno = 0;
    EXPECT_EQ(KeepOldBytes(c.path, c.kept), -1);
    EXPECT_EQ(errno, c.error) << std::strerror(errno);
    EXPECT_EQ(testenv::FolderEntries(dir_), before);
  }
  EXPECT_EQ(testenv::ReadFile(P("taken")), "someone else's");
}

ziptest::Entry Packed(std::string name, std::string data, int mode) {
  ziptest::Entry entry;
  entry.name = std::move(name);
  entry.data = std::move(data);
  entry.mode = S_IFREG | mode;
  return entry;
}

// The unpacking's journal over an earlier unpacking: undone, every earlier
// file is back byte for byte with its mode and what was added goes; kept,
// the new files stand. No kept copy stays either way.
TEST_P(KeepOldBytesTest, TheJournalPutsAnUnpackingOverAnotherBackOrKeepsIt) {
  const std::string folder = dir_ + "/Brelo";
  const std::string first = testenv::ReadFile(ziptest::MakeArchive(ziptest::Of({
      Packed("brelo", "v1 " + ziptest::NoiseBytes(70000, 1), 0755),
      Packed("config/address.db", "v1 addresses", 0640),
      Packed("skin/a.png", "v1 png", 0644),
  })));
  const std::string second = testenv::ReadFile(ziptest::MakeArchive(ziptest::Of({
      Packed("brelo", "v2 " + ziptest::NoiseBytes(90000, 2), 0700),
      Packed("config/address.db", "v2 addresses", 0644),
      Packed("lib/new.so", "v2 library", 0755),
  })));
  UnzipOptions modes;
  modes.applyUnixModes = true;
  ASSERT_TRUE(UnzipFileToFolder(ZipBytes{first}, folder, {}, modes));
  const std::string installed = testenv::TreeListing(folder);

  for (const bool undo : {true, false}) {
    SCOPED_TRACE(undo ? "undone" : "kept");
    FileJournal journal;
    UnzipOptions noted = modes;
    noted.journal = &journal;
    const UnzipResult result = UnzipFileToFolder(ZipBytes{second}, folder, {}, noted);
    ASSERT_TRUE(result) << result.strMessage;
    ASSERT_TRUE(result.vecSkipped.empty());
    EXPECT_EQ(testenv::ReadFile(folder + "/config/address.db"), "v2 addresses");
    if (undo) {
      EXPECT_EQ(journal.Undo(), std::vector<std::string>{});
      EXPECT_EQ(testenv::TreeListing(folder), installed);
    } else {
      journal.Keep();
      EXPECT_EQ(testenv::ReadFile(folder + "/lib/new.so"), "v2 library");
      EXPECT_EQ(StatOf(folder + "/brelo").st_mode & 07777, 0700u);
      EXPECT_EQ(testenv::ReadFile(folder + "/skin/a.png"), "v1 png");
    }
    for (const std::string& sub : {folder, folder + "/config"})
      for (const std::string& name : testenv::FolderEntries(sub)) EXPECT_FALSE(IsUnzipTemporaryName(name)) << name;
  }
  if (Copies()) {
    EXPECT_GT(testlinks::NoHardLinks::Refused(), 0);
  }
}

// FAT has no second links, and mounted for another owner it refuses the
// copy's mode too: the old bytes are kept all the same, with the mode the
// drive gives. A file system with modes that refuses one keeps nothing.
TEST(KeepOldBytesWithoutLinks, ACopyIsKeptWhereOnlyADriveWithoutModesRefusesItsMode) {
  testlinks::NoHardLinks noLinks;
  for (const testmodes::Place& place : testmodes::kPlaces) {
    SCOPED_TRACE(place.name);
    const std::string dir = testenv::MakeTempDir("keep");
    testenv::WriteFile(dir + "/program", "old bytes");
    int kept = -1;
    int error = 0;
    {
      testmodes::RefusedModes refused(place.refusal);
      errno = 0;
      kept = KeepOldBytes(dir + "/program", dir + "/.kept");
      error = errno;
    }
    if (place.keepsModes) {
      EXPECT_EQ(kept, -1);
      EXPECT_EQ(error, EPERM) << std::strerror(error);
      EXPECT_EQ(testenv::FolderEntries(dir), std::vector<std::string>{"program"});
    } else {
      EXPECT_EQ(kept, 0) << std::strerror(error);
      EXPECT_EQ(testenv::ReadFile(dir + "/.kept"), "old bytes");
    }
  }
  EXPECT_GT(testlinks::NoHardLinks::Refused(), 0);
}

}  // namespace
