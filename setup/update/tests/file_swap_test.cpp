// The all-or-nothing swap: every target new or every target as it was,
// whatever fails on the way; modes kept or chosen by content. Every case
// runs twice: with hard links for the backups, and with links refused as on
// FAT, where the backups are copies.
#include "setup/update/file_swap.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "shell/tests/no_hard_links.h"
#include "testing/test_env.h"

namespace update {
namespace {

// Masks with 07777 so only the permission bits are compared, with the file-type bits dropped. Uses
// lstat, so a link is reported as itself. A failing lstat is recorded as a test failure and the
// result is then 0.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Uses lstat, so a dangling symlink still counts as present.
bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

class FileSwapTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // With the parameter true, the guard is held in noLinks_ for the whole fixture, so every swap
    // in the test runs with links refused.
    if (GetParam()) noLinks_ = std::make_unique<testlinks::NoHardLinks>();
    dir_ = testenv::MakeTempDir("swap");
    // The "sub" folder has to exist before Old and New write files under it.
    std::filesystem::create_directories(dir_ + "/sub");
    // Old files with their own modes.
    Old("changed", "old changed", 0600);
    Old("sub/script", "old script", 0750);
    // Downloads beside their targets.
    New("changed", "new changed");
    New("sub/script", "#!/bin/sh\necho new\n");
    // A six-byte download that starts with 0x7f and "ELF". As a new file it is expected to be made
    // executable (0755).
    New("elf", std::string("\x7f" "ELF\x02\x01", 6));
    New("sh", "#!/bin/sh\n");
    New("text", "plain");
    // A lone "#" is shorter than "#!", so it must not count as a script: the first test expects
    // 0644 for it.
    New("sub/short", "#");
  }
  // The after-move hook is shared by every swap, and each test's lambda captures that test's
  // locals. It is cleared here so a lambda never outlives its test.
  void TearDown() override { SetAfterMoveHookForTesting(nullptr); }

 public:
  std::string P(const std::string& name) const { return dir_ + "/" + name; }
  // Writes a current target with its own mode. The swap must keep that mode after replacing the
  // content: changed 0600, sub/script 0750.
  void Old(const std::string& name, const std::string& bytes, mode_t mode) {
    testenv::WriteFile(P(name), bytes);
    chmod(P(name).c_str(), mode);
  }
  // Each download sits at target + "temp" with mode 0600 and is appended to items_. The item order
  // is therefore the order of the New calls: changed, sub/script, elf, sh, text, sub/short.
  void New(const std::string& name, const std::string& bytes) {
    testenv::WriteFile(P(name) + "temp", bytes);
    chmod((P(name) + "temp").c_str(), 0600);
    items_.push_back({P(name) + "temp", P(name)});
  }

 protected:
  // Every target as it was before the swap, and no backup left.
  void ExpectUntouched() {
    EXPECT_EQ(testenv::ReadFile(P("changed")), "old changed");
    EXPECT_EQ(ModeOf(P("changed")), 0600u);
    EXPECT_EQ(testenv::ReadFile(P("sub/script")), "old script");
    EXPECT_EQ(ModeOf(P("sub/script")), 0750u);
    // Targets that had no old file must not exist at all after a failed swap.
    for (const char* fresh : {"elf", "sh", "text", "sub/short"}) EXPECT_FALSE(Exists(P(fresh))) << fresh;
    for (const auto& item : items_) {
      EXPECT_FALSE(Exists(item.target + kBackupSuffix)) << item.target;
    }
  }

  // Null when links are allowed.
  std::unique_ptr<testlinks::NoHardLinks> noLinks_;
  std::string dir_;
  std::vector<SwapItem> items_;
};

// The name generator makes the two instances read Allowed (false) and Refused (true).
INSTANTIATE_TEST_SUITE_P(Links, FileSwapTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Refused" : "Allowed"; });

TEST_P(FileSwapTest, MovesEveryFileKeepingOrChoosingModes) {
  testenv::WriteFile(P("changed") + kBackupSuffix, "stale backup of an earlier run");
  std::vector<std::string> moved;
  SetAfterMoveHookForTesting([&](const std::string& target) { moved.push_back(target); });

  std::string error;
  ASSERT_TRUE(SwapFilesIn(items_, &error)) << error;

  struct Expect {
    const char* name;
    const char* start;
    mode_t mode;
  };
  // Replaced files keep their old mode even when the new content is a script (sub/script stays
  // 0750). New files get 0755 when they start with "#!" or the ELF bytes, and 0644 otherwise.
  for (const Expect& e : {Expect{"changed", "new changed", 0600}, Expect{"sub/script", "#!/bin/sh", 0750},
                          Expect{"elf", "\x7f" "ELF", 0755}, Expect{"sh", "#!", 0755},
                          Expect{"text", "plain", 0644}, Expect{"sub/short", "#", 0644}}) {
    // rfind(start, 0) == 0 is a starts-with test.
    EXPECT_EQ(testenv::ReadFile(P(e.name)).rfind(e.start, 0), 0u) << e.name;
    EXPECT_EQ(ModeOf(P(e.name)), e.mode) << e.name;
    EXPECT_FALSE(Exists(P(e.name) + "temp")) << e.name;
    EXPECT_FALSE(Exists(P(e.name) + kBackupSuffix)) << e.name;
  }
  ASSERT_EQ(moved.size(), items_.size());
  for (size_t i = 0; i < moved.size(); ++i) EXPECT_EQ(moved[i], items_[i].target) << "in the order given";
  // With links refused, the guard must have turned down at least one link, which shows the copying
  // path was taken.
  if (GetParam()) {
    EXPECT_GT(testlinks::NoHardLinks::Refused(), 0);
  }
}

// The backup is there, whole, while the new file moves in: what a failure
// at that moment would put back.
TEST_P(FileSwapTest, EachBackupHoldsTheOldFileWhenItsTargetIsReplaced) {
  std::vector<std::string> backups;
  // The hook runs right after each move. So when a backup exists, it must already be whole. Only
  // changed and sub/script had old files, so only those two should have backups.
  SetAfterMoveHookForTesting([&](const std::string& target) {
    if (Exists(target + kBackupSuffix)) {
      const std::string backup = target + kBackupSuffix;
      backups.push_back(testenv::ReadFile(backup) + " " + std::to_string(ModeOf(backup)));
    }
  });
  std::string error;
  ASSERT_TRUE(SwapFilesIn(items_, &error)) << error;
  // Each mode is appended as a decimal string, so 0600 is written as "384" and 0750 as "488".
  EXPECT_EQ(backups, (std::vector<std::string>{"old changed " + std::to_string(0600),
                                               "old script " + std::to_string(0750)}));
}

TEST_P(FileSwapTest, AFailedMovePutsEveryFileBack) {
  // A non-empty folder where a file should go: the fourth rename fails
  // after three files (one replaced, two new) have moved.
  std::filesystem::create_directories(P("blocked/inside"));
  // "blocked" is the seventh item, and its target is a non-empty folder that a rename cannot
  // replace.
  New("blocked", "cannot land");
  // rotate moves the last item to index 3. The order becomes changed, sub/script, elf, blocked,
  // sh, text, sub/short.
  std::rotate(items_.begin() + 3, items_.end() - 1, items_.end());
  int moves = 0;
  SetAfterMoveHookForTesting([&](const std::string&) { ++moves; });

  std::string error;
  ASSERT_FALSE(SwapFilesIn(items_, &error));
  // The hook counts only completed moves: changed, sub/script and elf.
  EXPECT_EQ(moves, 3);
  // The error text has to name the target that could not be written.
  EXPECT_NE(error.find(P("blocked")), std::string::npos) << error;
  ExpectUntouched();
  // Rolling back must leave alone the folder it found in the way.
  EXPECT_TRUE(std::filesystem::is_directory(P("blocked/inside")));
  // The checked downloads stay for the next run.
  for (const auto& item : items_) EXPECT_TRUE(Exists(item.temporary)) << item.temporary;
  // The rollback puts the new content back under its temporary name, not just an empty file.
  EXPECT_EQ(testenv::ReadFile(P("changed") + "temp"), "new changed");
}

TEST_P(FileSwapTest, NothingMovesWhenAPreparationFails) {
  struct Case {
    const char* what;
    std::function<void(FileSwapTest&)> spoil;
    std::function<void(FileSwapTest&)> mend;
  };
  // Each case breaks one precondition and then repairs it. The next case and the final swap
  // therefore start from the full SetUp state.
  const Case cases[] = {
      {"a download is missing", [](FileSwapTest& t) { unlink((t.P("text") + "temp").c_str()); },
       [](FileSwapTest& t) { testenv::WriteFile(t.P("text") + "temp", "plain"); }},
      {"a download is a folder",
       [](FileSwapTest& t) {
         unlink((t.P("text") + "temp").c_str());
         mkdir((t.P("text") + "temp").c_str(), 0700);
       },
       [](FileSwapTest& t) {
         rmdir((t.P("text") + "temp").c_str());
         testenv::WriteFile(t.P("text") + "temp", "plain");
       }},
      {"a target's folder is not writable (no backup can be made)",
       [](FileSwapTest& t) { chmod(t.P("sub").c_str(), 0555); },
       [](FileSwapTest& t) { chmod(t.P("sub").c_str(), 0755); }},
  };
  int moves = 0;
  SetAfterMoveHookForTesting([&](const std::string&) { ++moves; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Root is not held back by folder permissions, so the unwritable-folder case could not fail
    // and is skipped.
    if (getuid() == 0 && std::string(c.what).find("writable") != std::string::npos) continue;
    c.spoil(*this);
    moves = 0;
    std::string error;
    EXPECT_FALSE(SwapFilesIn(items_, &error));
    EXPECT_FALSE(error.empty());
    // Zero moves means every item is checked before the first rename.
    EXPECT_EQ(moves, 0);
    c.mend(*this);
    ExpectUntouched();
  }
  std::string error;
  // After each repair the same items must swap, which shows a refused swap leaves nothing that
  // blocks a later run.
  EXPECT_TRUE(SwapFilesIn(items_, &error)) << "mended: " << error;
}

}  // namespace
}  // namespace update
