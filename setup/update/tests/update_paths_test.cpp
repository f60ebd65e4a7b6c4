// The work folder: made private, and refused when it could have been
// planted (a link, open to others, another owner, not a folder).
#include "setup/update/update_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "shell/project_module_controller.h"
#include "testing/test_env.h"

namespace update {
namespace {

// The project name is set to Brelo and XDG_CACHE_HOME points at a fresh temporary folder, so the
// work folder is the cache folder plus "/Brelo".
class UpdatePathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CProjectModuleController::GetInstance()->projectname = "Brelo";
    cache_ = testenv::MakeTempDir("cache");
    setenv("XDG_CACHE_HOME", cache_.c_str(), 1);
  }
  std::string cache_;
};

// lstat reports a link's own mode rather than its target's. The 07777 mask keeps the permission
// bits together with setuid, setgid and sticky.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// The work and Down folders are created with mode 0700. DownFileList is named but not created.
TEST_F(UpdatePathsTest, MakesThePrivateFoldersUnderTheCache) {
  ASSERT_EQ(GetUpdateWorkFolder(), cache_ + "/Brelo");
  EXPECT_EQ(ModeOf(cache_ + "/Brelo"), 0700u);
  EXPECT_EQ(GetDownFolder(), cache_ + "/Brelo/Down");
  EXPECT_EQ(ModeOf(cache_ + "/Brelo/Down"), 0700u);
  EXPECT_EQ(GetDownFileListFolder(), cache_ + "/Brelo/DownFileList");
  EXPECT_FALSE(std::filesystem::exists(cache_ + "/Brelo/DownFileList"));
}

// Each case is refused: a symlink to another folder, a folder open to others, and a regular file.
// A refused work folder also makes GetDownFolder return an empty path.
TEST_F(UpdatePathsTest, RefusesAFolderThatCouldHaveBeenPlanted) {
  const std::string work = cache_ + "/Brelo";
  const std::string elsewhere = testenv::MakeTempDir("elsewhere");
  chmod(elsewhere.c_str(), 0700);

  ASSERT_EQ(symlink(elsewhere.c_str(), work.c_str()), 0);
  EXPECT_EQ(GetUpdateWorkFolder(), "");
  unlink(work.c_str());

  ASSERT_EQ(mkdir(work.c_str(), 0777), 0);
  chmod(work.c_str(), 0777);
  EXPECT_EQ(GetUpdateWorkFolder(), "");
  EXPECT_EQ(ModeOf(work), 0777u) << "refused, not repaired";
  chmod(work.c_str(), 0750);
  EXPECT_EQ(GetUpdateWorkFolder(), "");
  EXPECT_EQ(GetDownFolder(), "");
  rmdir(work.c_str());

  testenv::WriteFile(work, "not a folder");
  EXPECT_EQ(GetUpdateWorkFolder(), "");
}

TEST_F(UpdatePathsTest, RefusesAFolderOfAnotherOwner) {
  // Only root can give a folder away; elsewhere the root folder stands in.
  EXPECT_FALSE(EnsurePrivateFolder("/"));
  if (getuid() != 0) GTEST_SKIP() << "chown needs root";
  const std::string work = cache_ + "/Brelo";
  ASSERT_EQ(mkdir(work.c_str(), 0700), 0);
  ASSERT_EQ(chown(work.c_str(), 12345, 12345), 0);
  EXPECT_EQ(GetUpdateWorkFolder(), "");
}

}  // namespace
}  // namespace update
