// The installed-files list: what the reader refuses, what a merge keeps.
#include "shell/install_manifest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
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

// A carriage return is never a line end of ours: "readme\r" may be what is
// left of a file named so, which "readme" is not.
TEST(InstalledFiles, UnsafeLinesAreRefusedAndTheRestReadOnceEach) {
  const std::string folder = testenv::MakeTempDir("manifest");
  std::ofstream(folder + "/" + kInstalledFilesName, std::ios::binary)
      << "brelo\n../x\nskin/a.png\n/etc/passwd\n\nskin/./a.png\nconfig\\address.db\nskin/../../y\n.\n"
         "readme\r\nread\rme\n\rskin\n";
  InstalledFiles list;
  ASSERT_TRUE(ReadInstalledFiles(folder, list));
  EXPECT_EQ(list.files, (Strings{"brelo", "skin/a.png", "config/address.db"}));
  EXPECT_EQ(list.refused, (Strings{"../x", "/etc/passwd", "skin/../../y", ".", "readme\r", "read\rme", "\rskin"}));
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

// A name with a line break would stand in the list as other names ("readme"
// and "skin" for "readme\nskin"): no line is written for it, the merge
// fails and the list stays as it was.
TEST(InstalledFiles, ANameWithALineBreakIsNeverWritten) {
  const std::string names[] = {"readme\nskin", "readme\rskin", "readme\r", "\nreadme", "skin/a\n", "a\r\nb",
                               "skin\\x\ny"};
  for (const std::string& name : names) {
    SCOPED_TRACE(testing::PrintToString(name));
    const std::string folder = testenv::MakeTempDir("manifest");
    ASSERT_TRUE(MergeInstalledFiles(folder, {"brelo"}));
    EXPECT_FALSE(ListablePath(name));
    EXPECT_FALSE(MergeInstalledFiles(folder, {"update", name}));
    EXPECT_EQ(ReadList(folder), "brelo\n");
    EXPECT_FALSE(MergeInstalledFiles(testenv::MakeTempDir("fresh"), {name}));
  }
  // Without them, the same names list as the unpacking writes them.
  const std::pair<const char*, const char*> listable[] = {
      {"a//b", "a/b"}, {"./a", "a"}, {"a\\b", "a/b"}, {"skin/", "skin"}, {"read me\t", "read me\t"}};
  for (const auto& [name, line] : listable) EXPECT_EQ(ListablePath(name), std::optional<std::string>(line)) << name;
}

// Damage already in the list stays as it stood through a merge, so that
// `uninstall` names it; what a line cannot name is never added.
TEST(InstalledFiles, AMergeKeepsTheRefusedLinesAsTheyStood) {
  const std::string folder = testenv::MakeTempDir("manifest");
  testenv::WriteFile(folder + "/" + kInstalledFilesName, "brelo\nread\rme\n../x\nskin/a.png\n");
  ASSERT_TRUE(MergeInstalledFiles(folder, {"update", "brelo"}));
  EXPECT_EQ(ReadList(folder), "brelo\nskin/a.png\nupdate\nread\rme\n../x\n");
  InstalledFiles list;
  ASSERT_TRUE(ReadInstalledFiles(folder, list));
  EXPECT_EQ(list.files, (Strings{"brelo", "skin/a.png", "update"}));
  EXPECT_EQ(list.refused, (Strings{"read\rme", "../x"}));
}

}  // namespace
