// The removal itself on installs made by hand: exactly what the list names
// goes, with our entries and values outside the folder; foreign ones, the
// teacher's data and what the teacher put in the folder stay; lines that
// lead outside and links on the way touch nothing.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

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

// A carriage return is damage (no writer of the list ends a line with one):
// the line is named, and neither the file it seems to name nor the one it
// may be what is left of goes.
TEST(RemoveInstall, ALineWithACarriageReturnIsNamedAndTouchesNothing) {
  const FakeInstall install = FakeInstall::Make();
  testenv::WriteFile(install.folder + "/readme", "the teacher's");
  testenv::WriteFile(install.folder + "/readme\r", "left by an older list");
  std::vector<std::string> lines = install.lines;
  lines.insert(lines.end(), {"readme\r", "re\radme"});
  install.WriteList(lines);
  RemovalReport report;
  EXPECT_FALSE(RemoveInstall(install.folder, kNames, report));

  EXPECT_EQ(report.refused, (std::vector<std::string>{"readme\r", "re\radme"}));
  EXPECT_EQ(testenv::ReadFile(install.folder + "/readme"), "the teacher's");
  EXPECT_EQ(testenv::ReadFile(install.folder + "/readme\r"), "left by an older list");
  for (const std::string& file : install.files) EXPECT_FALSE(Exists(install.folder + "/" + file)) << file;
  EXPECT_EQ(testenv::ReadFile(install.folder + "/" + kInstalledFilesName), "readme\r\nre\radme\n");
  const std::string problems = uninstall::DescribeProblems(report);
  EXPECT_NE(problems.find("readme\\r"), std::string::npos) << problems;
  EXPECT_NE(problems.find("re\\radme"), std::string::npos) << problems;
  EXPECT_EQ(problems.find('\r'), std::string::npos) << "shown, not sent to the box";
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

// A registry that cannot be read may hold values of ours: each one looked
// for is named, and the broken file is left for the teacher to recover.
TEST(RemoveInstall, AnUnreadableRegistryIsNamedAndLeftAsItIs) {
  const FakeInstall install = FakeInstall::Make();
  const std::string broken = "BRELO-REGISTRY 1\n[HKEY_LOCAL_MACHINE\\Software]\ncut short";
  testenv::WriteFile(win::RegistryFilePath(), broken);
  RemovalReport report;
  EXPECT_FALSE(RemoveInstall(install.folder, kNames, report));
  for (const std::string& file : install.files) EXPECT_FALSE(Exists(install.folder + "/" + file)) << file;
  for (const std::string& path : install.entries) EXPECT_FALSE(Exists(path)) << path;
  ASSERT_EQ(report.left.size(), 3u) << uninstall::DescribeProblems(report);
  EXPECT_EQ(report.left[0].rfind(std::string(uninstall::kRunKeyPath) + "\\Brelo（", 0), 0u) << report.left[0];
  EXPECT_EQ(report.left[1].rfind(std::string(uninstall::kRunKeyPath) + "\\PelioUI（", 0), 0u) << report.left[1];
  EXPECT_EQ(report.left[2].rfind(kKey + "\\InstallPath（", 0), 0u) << report.left[2];
  EXPECT_EQ(testenv::ReadFile(win::RegistryFilePath()), broken);
}

// What an install killed midway leaves: temporaries beside the listed
// files, and this product's key without its InstallPath.
TEST(RemoveInstall, WhatACutInstallLeftGoesToo) {
  const FakeInstall install = FakeInstall::Make();
  const std::string dead = std::to_string(0x3FFFFFFF);  // above any pid_max
  testenv::WriteFile(install.folder + "/.unzip-" + dead + "-3.tmp", "cut");
  testenv::WriteFile(install.folder + "/vuRaduviv/config/.unzip-" + dead + "-4.tmp", "cut");
  ASSERT_EQ(win::RegDeleteValue(kKey, "InstallPath"), win::RegStatus::kOk);
  RemovalReport report;
  EXPECT_TRUE(RemoveInstall(install.folder, kNames, report)) << uninstall::DescribeProblems(report);
  EXPECT_FALSE(Exists(install.folder));
  std::vector<win::RegValue> values;
  EXPECT_EQ(win::RegListValues(kKey, values), win::RegStatus::kNotFound);
  ExpectTracesGone(install);
  ExpectForeignStay(install);
}

// Root removes files from read-only folders: the first removal runs in a
// child that drops to an unprivileged uid when it runs as root, and hands
// back its result and what it left.
struct ChildRemoval {
  bool complete = true;
  std::vector<std::string> left;
};

void HandTreeToUnprivileged(const std::string& root) {
  for (const auto& item : fs::recursive_directory_iterator(root)) lchown(item.path().c_str(), 65534, 65534);
  lchown(root.c_str(), 65534, 65534);
  chmod(root.c_str(), 0755);
}

ChildRemoval RemoveInChild(const std::string& folder) {
  if (geteuid() == 0) HandTreeToUnprivileged(testenv::Root());
  int report[2];
  if (pipe(report) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
    RemovalReport removal;
    std::string text = RemoveInstall(folder, kNames, removal) ? "1" : "0";
    for (const std::string& line : removal.left) text += "\n" + line;
    _exit(write(report[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 11);
  }
  close(report[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  close(report[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    ADD_FAILURE() << "the removing child failed: " << status;
    return {};
  }
  ChildRemoval removal;
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  removal.complete = line == "1";
  while (std::getline(lines, line)) removal.left.push_back(line);
  return removal;
}

TEST(RemoveInstall, AFileThatCannotGoStaysListedWithTheEntry) {
  const FakeInstall install = FakeInstall::Make();
  const std::string locked = install.folder + "/vuRaduviv/config";
  ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
  const ChildRemoval removal = RemoveInChild(install.folder);
  chmod(locked.c_str(), 0755);
  EXPECT_FALSE(removal.complete);
  ASSERT_EQ(removal.left.size(), 1u);
  EXPECT_EQ(removal.left[0].rfind("vuRaduviv/config/plugins.xml（", 0), 0u) << removal.left[0];
  EXPECT_EQ(testenv::ReadFile(install.folder + "/" + kInstalledFilesName), "vuRaduviv/config/plugins.xml\n");
  EXPECT_EQ(RegText(kKey, "InstallPath"), install.folder);

  // Once it can, a second run takes the rest.
  RemovalReport report;
  EXPECT_TRUE(RemoveInstall(install.folder, kNames, report)) << uninstall::DescribeProblems(report);
  EXPECT_FALSE(Exists(install.folder + "/vuRaduviv"));
  EXPECT_EQ(RegText(kKey, "InstallPath"), "");
}

}  // namespace
}  // namespace uninstall_test
