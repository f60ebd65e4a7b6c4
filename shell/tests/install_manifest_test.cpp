// The installed-files list: what the reader refuses, what a merge keeps.
#include "shell/install_manifest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/test_env.h"

namespace {

using Strings = std::vector<std::string>;

std::string ReadList(const std::string& folder) {
  std::ifstream in(folder + "/" + kInstalledFilesName, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(InstalledFiles, UnsafeLinesAreRefusedAndTheRestReadOnceEach) {
  const std::string folder = testenv::MakeTempDir("manifest");
  std::ofstream(folder + "/" + kInstalledFilesName, std::ios::binary)
      << "brelo\r\n../x\nskin/a.png\n/etc/passwd\n\nskin/./a.png\nconfig\\address.db\nskin/../../y\n.\n";
  InstalledFiles list;
  ASSERT_TRUE(ReadInstalledFiles(folder, list));
  EXPECT_EQ(list.files, (Strings{"brelo", "skin/a.png", "config/address.db"}));
  EXPECT_EQ(list.refused, (Strings{"../x", "/etc/passwd", "skin/../../y", "."}));
}

TEST(InstalledFiles, AMissingListReadsAsFailure) {
  InstalledFiles list;
  EXPECT_FALSE(ReadInstalledFiles(testenv::MakeTempDir("manifest"), list));
}

TEST(InstalledFiles, MergingKeepsTheOrderAddsOnlyNewPathsAndRefusesUnsafeOnes) {
  const std::string folder = testenv::MakeTempDir("manifest");
  ASSERT_TRUE(MergeInstalledFiles(folder, {"brelo", "update", "skin/a.png"}));
  ASSERT_TRUE(MergeInstalledFiles(folder, {"update", "vuRaduviv/tasklane", "brelo"}));
  EXPECT_EQ(ReadList(folder), "brelo\nupdate\nskin/a.png\nvuRaduviv/tasklane\n");

  EXPECT_FALSE(MergeInstalledFiles(folder, {"new", "../outside"}));
  EXPECT_EQ(ReadList(folder), "brelo\nupdate\nskin/a.png\nvuRaduviv/tasklane\n");
  EXPECT_EQ(std::filesystem::status(folder + "/" + kInstalledFilesName).permissions() &
                std::filesystem::perms::all,
            std::filesystem::perms(0644));
}

}  // namespace
