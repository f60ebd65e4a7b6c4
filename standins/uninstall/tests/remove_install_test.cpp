// The removal itself on installs made by hand: exactly what the list names
// goes, with our entries and values outside the folder; foreign ones, the
// teacher's data and what the teacher put in the folder stay; lines that
// lead outside and links on the way touch nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/win/registry.h"
#include "platform/win/shell_folders.h"
#include "shell/install_manifest.h"
#include "standins/uninstall/remove_install.h"
#include "standins/uninstall/tests/fake_install.h"
#include "testing/test_env.h"

namespace uninstall_test {
namespace {

namespace fs = std::filesystem;
using uninstall::RemovalReport;
using uninstall::RemoveInstall;

const std::string kKey = std::string(uninstall::kUninstallKeyRoot) + "Brelo";

void ExpectForeignStay(const FakeInstall& install) {
  for (const std::string& path : install.foreign) EXPECT_TRUE(Exists(path)) << path;
  EXPECT_EQ(testenv::ReadFile(install.outside + "/victim.txt"), "not ours");
  EXPECT_EQ(RegText(uninstall::kRunKeyPath, "Other"), install.folder + "/brelo");
}

void ExpectTracesGone(const FakeInstall& install) {
  for (const std::string& path : install.entries) EXPECT_FALSE(Exists(path)) << path;
  EXPECT_EQ(RegText(uninstall::kRunKeyPath, "Brelo"), "");
  EXPECT_EQ(RegText(uninstall::kRunKeyPath, "PelioUI"), "");
}

TEST(RemoveInstall, TakesAwayExactlyWhatWasInstalled) {
  const FakeInstall install = FakeInstall::Make();
  RemovalReport report;
  ASSERT_TRUE(RemoveInstall(install.folder, kNames, report)) << uninstall::DescribeProblems(report);

  EXPECT_FALSE(Exists(install.folder)) << "every file, folder and the list went";
  EXPECT_TRUE(report.folderRemoved);
  EXPECT_EQ(report.removed, install.files);
  ExpectTracesGone(install);
  EXPECT_EQ(RegText(kKey, "InstallPath"), "");
  std::vector<win::RegValue> values;
  EXPECT_EQ(win::RegListValues(kKey, values), win::RegStatus::kNotFound) << "the whole key";
  EXPECT_FALSE(Exists(win::DataHome() + "/applications/贝乐英语/贝乐英语.desktop"));
  EXPECT_TRUE(Exists(win::DataHome() + "/applications/贝乐英语")) << "foreign entries keep the menu folder";
  ExpectForeignStay(install);
  EXPECT_TRUE(Exists(install.apps + "/BreloLink")) << "a link to the folder is no file of the list";
}

TEST(RemoveInstall, WhatTheTeacherPutInTheFolderStaysWithItsFolders) {
  const FakeInstall install = FakeInstall::Make();
  testenv::WriteFile(install.folder + "/笔记.txt", "mine");
  testenv::WriteFile(install.folder + "/skin/Images1/mine.png", "mine too");
  testenv::WriteFile(install.folder + "/Down/课件.zip", "downloaded");
  RemovalReport report;
  ASSERT_TRUE(RemoveInstall(install.folder, kNames, report)) << uninstall::DescribeProblems(report);

  EXPECT_FALSE(report.folderRemoved);
  EXPECT_EQ(testenv::FolderEntries(install.folder), (std::vector<std::string>{"Down", "skin", "笔记.txt"}));
  EXPECT_EQ(testenv::FolderEntries(install.folder + "/skin"), std::vector<std::string>{"Images1"});
  EXPECT_EQ(testenv::FolderEntries(install.folder + "/skin/Images1"), std::vector<std::string>{"mine.png"});
  EXPECT_EQ(testenv::ReadFile(install.folder + "/Down/课件.zip"), "downloaded");
  ExpectTracesGone(install);
  EXPECT_EQ(RegText(kKey, "InstallPath"), "") << "nothing listed stays";
  ExpectForeignStay(install);
}

// Lines that lead outside are refused and a link on the way stops the
// walk; the rest of the install still goes. The list keeps what stays and
// the refused lines as they stood, and the entry stays with listed files.
TEST(RemoveInstall, LinesAndLinksLeadingOutsideTouchNothingThere) {
  const FakeInstall install = FakeInstall::Make();
  fs::create_directory_symlink(install.outside, install.folder + "/linked");
  fs::create_symlink(install.outside + "/target.so", install.folder + "/libtarget.so");
  std::vector<std::string> lines = install.lines;
  lines.insert(lines.end(), {"../x", "skin/../../x", install.outside + "/victim.txt", "linked/victim.txt", "libtarget.so"});
  install.WriteList(lines);
  RemovalReport report;
  EXPECT_FALSE(RemoveInstall(install.folder, kNames, report));

  ExpectForeignStay(install);
  EXPECT_EQ(testenv::ReadFile(install.outside + "/target.so"), "not ours either");
  EXPECT_FALSE(Exists(install.folder + "/libtarget.so")) << "the listed link itself goes";
  EXPECT_TRUE(Exists(install.folder + "/linked"));
  EXPECT_EQ(report.refused, (std::vector<std::string>{"../x", "skin/../../x", install.outside + "/victim.txt"}));
  ASSERT_EQ(report.left.size(), 1u);
  EXPECT_EQ(report.left[0].rfind("linked/victim.txt（", 0), 0u) << report.left[0];
  for (const std::string& file : install.files) EXPECT_FALSE(Exists(install.folder + "/" + file)) << file;
  EXPECT_EQ(testenv::ReadFile(install.folder + "/" + kInstalledFilesName),
            "linked/victim.txt\n../x\nskin/../../x\n" + install.outside + "/victim.txt\n");
  ExpectTracesGone(install);
  EXPECT_EQ(RegText(kKey, "InstallPath"), install.folder) << "a listed file stays: the install can still be found";

  const std::string problems = uninstall::DescribeProblems(report);
  EXPECT_NE(problems.find("linked/victim.txt"), std::string::npos) << problems;
  EXPECT_NE(problems.find("../x"), std::string::npos) << problems;
}

TEST(RemoveInstall, WithoutItsListTouchesNothing) {
  const FakeInstall install = FakeInstall::Make();
  fs::remove(install.folder + "/" + kInstalledFilesName);
  const std::string before = Snapshot(install);
  RemovalReport report;
  EXPECT_FALSE(RemoveInstall(install.folder, kNames, report));
  EXPECT_NE(report.failure.find(kInstalledFilesName), std::string::npos) << report.failure;
  EXPECT_EQ(Snapshot(install), before);
  EXPECT_NE(uninstall::DescribeProblems(report).find(kInstalledFilesName), std::string::npos);

  // Nor when it is not given the folder itself.
  install.WriteList(install.lines);
  const std::string listed = Snapshot(install);
  for (const std::string& folder : {install.apps + "/BreloLink", std::string("relative/Brelo"), std::string()}) {
    EXPECT_FALSE(RemoveInstall(folder, kNames, report)) << folder;
    EXPECT_FALSE(report.failure.empty()) << folder;
  }
  EXPECT_EQ(Snapshot(install), listed);
}

// Entries and values count as ours by where their program lies, whatever
// the folder's spelling; an uninstall entry of another install stays.
TEST(RemoveInstall, AnotherInstallsEntryAndValuesStay) {
  const FakeInstall install = FakeInstall::Make();
  win::RegSetText(kKey, "InstallPath", install.apps + "/Brelo2");
  win::RegSetText(uninstall::kRunKeyPath, "PelioUI", install.apps + "/Brelo2/brelo");
  RemovalReport report;
  ASSERT_TRUE(RemoveInstall(install.folder, kNames, report)) << uninstall::DescribeProblems(report);
  EXPECT_EQ(RegText(kKey, "InstallPath"), install.apps + "/Brelo2");
  EXPECT_EQ(RegText(uninstall::kRunKeyPath, "PelioUI"), install.apps + "/Brelo2/brelo");
  EXPECT_EQ(RegText(uninstall::kRunKeyPath, "Brelo"), "");
  ExpectForeignStay(install);
}

TEST(RemoveInstall, AFileThatCannotGoStaysListedWithTheEntry) {
  if (geteuid() == 0) GTEST_SKIP() << "root removes files from read-only folders";
  const FakeInstall install = FakeInstall::Make();
  const std::string locked = install.folder + "/vuRaduviv/config";
  ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
  RemovalReport report;
  EXPECT_FALSE(RemoveInstall(install.folder, kNames, report));
  chmod(locked.c_str(), 0755);
  ASSERT_EQ(report.left.size(), 1u);
  EXPECT_EQ(report.left[0].rfind("vuRaduviv/config/plugins.xml（", 0), 0u) << report.left[0];
  EXPECT_EQ(testenv::ReadFile(install.folder + "/" + kInstalledFilesName), "vuRaduviv/config/plugins.xml\n");
  EXPECT_EQ(RegText(kKey, "InstallPath"), install.folder);

  // Once it can, a second run takes the rest.
  EXPECT_TRUE(RemoveInstall(install.folder, kNames, report)) << uninstall::DescribeProblems(report);
  EXPECT_FALSE(Exists(install.folder + "/vuRaduviv"));
  EXPECT_EQ(RegText(kKey, "InstallPath"), "");
}

}  // namespace
}  // namespace uninstall_test
