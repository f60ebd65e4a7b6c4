// Finding the installed `brelo`: the uninstall entry in the registry, the
// brand-name test that decides whether it is ours, and the version note of
// the program file (stamped stand-ins built with the tests).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/win/registry.h"
#include "setup/update/update_check.h"
#include "shell/project_module_controller.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"

namespace update {
namespace {

class InstallTest : public ::testing::Test {
 protected:
  // Every test starts from the updater brand, whose projectname must be "Brelo"; key_ is that
  // project's uninstall key.
  void SetUp() override {
    ASSERT_TRUE(Brand().Load(CProjectModuleController::kUpdaterResourceId));
    ASSERT_EQ(Brand().projectname, "Brelo");
    key_ = UninstallKeyPath(Brand().projectname);
  }
  // UseBrandName replaces the shared brand record, so TearDown reloads the updater's record for
  // the tests that follow.
  void TearDown() override { Brand().Load(CProjectModuleController::kUpdaterResourceId); }

  static CProjectModuleController& Brand() { return *CProjectModuleController::GetInstance(); }

  void Set(const std::string& name, const std::string& value) {
    ASSERT_EQ(win::RegSetText(key_, name, value), win::RegStatus::kOk) << name;
  }

  // A brand record of this test's own, for a brand name with letters.
  void UseBrandName(const std::string& brandName) {
    const std::string file = testenv::MakeTempDir("brand") + "/ProjectController.json";
    // brandName is inserted into the JSON without escaping, so it must not contain a quote or a
    // backslash.
    testenv::WriteFile(file, R"({"projectname": "Brelo", "brandname": ")" + brandName + "\"}");
    ASSERT_TRUE(Brand().LoadFromFile(file));
    ASSERT_EQ(Brand().brandname, brandName);
  }

  std::string key_;
};

TEST_F(InstallTest, KeyPathIsTheMachineWideUninstallKeyOfTheProject) {
  EXPECT_EQ(key_, "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Brelo");
}

TEST_F(InstallTest, MissingKeyGivesZeroAndLeavesTheRecordAlone) {
  sUninstallInfo info;
  info.DisplayName = "kept";
  info.EstimatedSize = 5;
  // With no key the result is 0, and every field already in info stays as it was.
  EXPECT_EQ(ReadUninstallEntry("Brelo", info), 0);
  EXPECT_EQ(info.DisplayName, "kept");
  EXPECT_EQ(info.EstimatedSize, 5);
  // Without an entry there is neither a program path nor a folder.
  EXPECT_EQ(GetMainProgramPath(), "");
  EXPECT_EQ(GetInstallFolder(), "");
}

TEST_F(InstallTest, ValuesAreMatchedCaseBlindAndOnlyTextsAndTheNumberAreTaken) {
  // Value names are written in mixed case and must still be found.
  Set("displayNAME", "贝乐英语");
  Set("PUBLISHER", "Brelo Ltd");
  Set("installdate", "20260101");
  Set("DisplayVersion", "2.1.0.5");
  Set("InstallPath", "/opt/Brelo");
  Set("UninstallString", "/opt/Brelo/uninstall");
  ASSERT_EQ(win::RegSetNumber(key_, "estimatedsize", 0xFFFFFFFEu), win::RegStatus::kOk);
  // The same value under another project's key must not reach this entry.
  ASSERT_EQ(win::RegSetNumber(UninstallKeyPath("Other"), "EstimatedSize", 1), win::RegStatus::kOk);

  sUninstallInfo info;
  ASSERT_EQ(ReadUninstallEntry("Brelo", info), 1);
  EXPECT_EQ(info.DisplayName, "贝乐英语");
  // DisplayName2 gets the same text as DisplayName.
  EXPECT_EQ(info.DisplayName2, "贝乐英语");
  EXPECT_EQ(info.Publisher, "Brelo Ltd");
  EXPECT_EQ(info.InstallDate, "20260101");
  EXPECT_EQ(info.DisplayVersion, "2.1.0.5");
  EXPECT_EQ(info.InstallPath, "/opt/Brelo");
  EXPECT_TRUE(info.hasEstimatedSize);
  EXPECT_EQ(info.EstimatedSize, -2);

  // A text where the number belongs, and a number where a text belongs, are
  // skipped.
  ASSERT_EQ(win::RegDeleteKey(key_), win::RegStatus::kOk);
  Set("EstimatedSize", "1234");
  ASSERT_EQ(win::RegSetNumber(key_, "InstallPath", 7), win::RegStatus::kOk);
  sUninstallInfo other;
  ASSERT_EQ(ReadUninstallEntry("Brelo", other), 1);
  EXPECT_FALSE(other.hasEstimatedSize);
  EXPECT_EQ(other.InstallPath, "");
}

// Values come in name order; a long one must not hide those after it.
TEST_F(InstallTest, LongValuesDoNotHideTheFollowingOnes) {
  // Values hundreds of characters long are read in full, and so are the values that come after
  // them in name order.
  const std::string longText(300, 'x');
  const std::string longFolder = "/opt/" + std::string(200, 'f');
  Set("DisplayName", "贝乐英语");
  Set("DisplayVersion", longText);
  Set("InstallDate", longText);
  Set("InstallPath", longFolder);
  Set("Publisher", "Brelo Ltd");
  sUninstallInfo info;
  ASSERT_EQ(ReadUninstallEntry("Brelo", info), 1);
  EXPECT_EQ(info.DisplayVersion, longText);
  EXPECT_EQ(info.InstallDate, longText);
  EXPECT_EQ(info.InstallPath, longFolder);
  EXPECT_EQ(info.Publisher, "Brelo Ltd");
  // The program path is InstallPath with "/brelo" appended.
  EXPECT_EQ(GetMainProgramPath(), longFolder + "/brelo");
}

TEST_F(InstallTest, ProgramPathOnlyWhenTheDisplayNameIsTheBrandNameExactly) {
  UseBrandName("Brelo English");
  struct Case {
    const char* displayName;  // nullptr: no such value
    const char* installPath;
    const char* programPath;
    const char* folder;
  };
  // Only an exact, case-sensitive match with the brand name counts; a trailing blank fails too. A
  // folder given with a trailing slash is returned as written, while the program path still gets a
  // single separator. A missing name or path empties both results.
  const Case cases[] = {
      {"Brelo English", "/opt/Brelo", "/opt/Brelo/brelo", "/opt/Brelo"},
      {"Brelo English", "/opt/Brelo/", "/opt/Brelo/brelo", "/opt/Brelo/"},
      {"brelo english", "/opt/Brelo", "", ""},
      {"BRELO ENGLISH", "/opt/Brelo", "", ""},
      {"Brelo English ", "/opt/Brelo", "", ""},
      {nullptr, "/opt/Brelo", "", ""},
      {"Brelo English", nullptr, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.displayName ? c.displayName : "(no DisplayName)");
    SCOPED_TRACE(c.installPath ? c.installPath : "(no InstallPath)");
    // Deleting a key that is not there is accepted; only an I/O error fails the test.
    ASSERT_NE(win::RegDeleteKey(key_), win::RegStatus::kIoError);
    // Publisher is always written, so the key exists even when both other values are left out.
    Set("Publisher", "Brelo Ltd");
    if (c.displayName) Set("DisplayName", c.displayName);
    if (c.installPath) Set("InstallPath", c.installPath);
    EXPECT_EQ(GetMainProgramPath(), c.programPath);
    EXPECT_EQ(GetInstallFolder(), c.folder);
  }
}

// The stand-ins carry "2, 1, 0, 5 " and "2.0.0.9"; one has no note.
TEST_F(InstallTest, InstalledVersionReadsTheNoteWithCommasAsPointsAndBlanksDropped) {
  EXPECT_EQ(GetInstalledVersion(testenv::BuildPath(STUB_2105)), "2.1.0.5");
  EXPECT_EQ(GetInstalledVersion(testenv::BuildPath(STUB_2009)), "2.0.0.9");
  EXPECT_EQ(GetInstalledVersion(testenv::BuildPath(STUB_PLAIN)), "");
  // A missing file, a folder and an empty path all give an empty version.
  EXPECT_EQ(GetInstalledVersion(testenv::MakeTempDir("missing") + "/brelo"), "");
  EXPECT_EQ(GetInstalledVersion(testenv::MakeTempDir("folder")), "");
  EXPECT_EQ(GetInstalledVersion(""), "");
}

// Installed through the entry: a note written "2, 1, 0, 5 " is 2.1.0.5, so a
// 2.1.0.6 is due (read as 2.1.0.50 it would not be).
TEST_F(InstallTest, TheInstalledProgramIsFoundThroughTheEntryAndItsNoteCompared) {
  const std::string folder = testenv::MakeTempDir("Brelo");
  std::filesystem::copy_file(testenv::BuildPath(STUB_2105), folder + "/brelo");
  Set("DisplayName", Brand().brandname);
  Set("InstallPath", folder);
  ASSERT_EQ(GetMainProgramPath(), folder + "/brelo");
  const std::string installed = GetInstalledVersion(GetMainProgramPath());
  EXPECT_EQ(installed, "2.1.0.5");
  sUpdateInfo info;
  info.Version = "2.1.0.6";
  info.LowestVersion = "2.1.0.6";
  EXPECT_EQ(CompareVersions(info, installed), kForcedUpdate);
  info.Version = "2.1.0.5";
  EXPECT_EQ(CompareVersions(info, installed), kNoUpdate);
}

}  // namespace
}  // namespace update
