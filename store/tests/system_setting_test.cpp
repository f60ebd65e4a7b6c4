// Tests of the settings file on real files in the test's private documents
// folder: defaults, every field round trip, Chinese element names read by
// name, fields kept when elements are missing, the brand's homework address,
// the atomic owner-only write, also on a drive that refuses modes,
// unreadable files kept aside; the number
// reading; the grouping of display modes; the autostart value and entry.
#include "store/system_setting.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/desktop_entry.h"
#include "platform/win/registry.h"
#include "platform/win/shell_folders.h"
#include "platform/win/tests/mode_refusal.h"
#include "shell/project_module_controller.h"
#include "testing/test_env.h"

namespace {

// Sets each of the sixteen fields away from the constructor's defaults checked below, so a field
// that is lost, swapped or left at its default shows up in any comparison against this value.
sSystemSetting EveryFieldChanged() {
  sSystemSetting s;
  s.recordPswd = 1;
  // The password holds every XML special character, a space and Chinese text, so a round trip
  // checks both escaping and encoding.
  s.pswd = "p<a>&'\"ss 密码";
  s.autoRun = 1;
  s.autoLogin = 1;
  s.acceptGroupMsg = 0;
  s.muteAllSounds = 1;
  s.keyboardMsgNotice = 0;
  s.workCopyNotice = 0;
  s.lowResolutionNotice = 0;
  s.loadFailedWork = 1;
  s.friendsOnlineNotice = 0;
  s.hideToTaskbar = 0;
  s.msgHotkey = "Ctrl + Alt + M";
  s.snapshotHotkey = "Shift + F2";
  s.localAvatar = "/home/老师/头像 1.png";
  // Negative and unlike the default 7; the element-order test also looks for the literal text -12
  // in the file.
  s.folderCounts = -12;
  return s;
}

class SettingsFile : public ::testing::Test {
 protected:
  // Each test gets a fresh temporary folder, and the "10086" subfolder does not exist yet, so the
  // first Save must create it. The brand object is a shared singleton, so its homework address is
  // reset here before every test of this fixture.
  void SetUp() override {
    folder = testenv::MakeTempDir("settings");
    path = folder + "/10086/" + kSystemSettingFileName;
    brand = CProjectModuleController::GetInstance();
    brand->homeworkPageUrl = "https://homework.brelo.example/index";
  }
  std::string folder;
  std::string path;
  CProjectModuleController* brand = nullptr;
};

TEST_F(SettingsFile, ConstructionGivesTheDefaultsAndAnEmptyDisplayPart) {
  const SystemSettingInfo info;
  // Values follow the struct's field order: recordPswd 0, pswd empty, and so on up to folderCounts
  // 7.
  const sSystemSetting expected{0, "", 0, 0, 1, 0, 1, 1, 1, 0, 1, 1, "Ctrl + Q", "Ctrl + W", "", 7};
  EXPECT_EQ(static_cast<const sSystemSetting&>(info), expected);
  EXPECT_EQ(info.screenWidth, 0);
  EXPECT_EQ(info.screenHeight, 0);
  EXPECT_TRUE(info.displayModes.empty());
}

TEST_F(SettingsFile, EveryFieldSurvivesSaveAndLoadInAFolderThatDidNotExist) {
  SystemSettingInfo saved;
  static_cast<sSystemSetting&>(saved) = EveryFieldChanged();
  ASSERT_TRUE(saved.Save(path));
  SystemSettingInfo loaded;
  EXPECT_EQ(loaded.Load(path), SettingFileLoad::kLoaded);
  EXPECT_EQ(static_cast<const sSystemSetting&>(loaded), EveryFieldChanged());
}

// Seventeen elements for sixteen fields: the last, homeworkurl, comes from the brand's address,
// not from the settings struct.
TEST_F(SettingsFile, TheFileHoldsTheSeventeenElementsInOrderAtTopLevel) {
  SystemSettingInfo saved;
  static_cast<sSystemSetting&>(saved) = EveryFieldChanged();
  ASSERT_TRUE(saved.Save(path));
  const std::string text = testenv::ReadFile(path);
  const std::vector<std::string> order = {"开机启动", "自动登录", "接受群消息", "关闭所有提示声音", "好友上下线提醒",
                                          "隐藏到任务栏", "RecordPswd", "键盘消息提示", "作业拷贝提示",
                                          "分辨率过低提示", "加载错误作业", "FolderCounts", "Pelio消息快捷键",
                                          "拍拍快捷键", "Pswd", "本地头像", "homeworkurl"};
  // Each search starts one past the previous match, so an element found only before its
  // predecessor fails as out of order.
  std::size_t at = 0;
  for (const std::string& name : order) {
    const std::size_t found = text.find("<" + name + ">", at);
    ASSERT_NE(found, std::string::npos) << name << " missing or out of order in\n" << text;
    at = found + 1;
  }
  EXPECT_NE(text.find("<FolderCounts>-12</FolderCounts>"), std::string::npos) << text;
  EXPECT_NE(text.find("<homeworkurl>https://homework.brelo.example/index</homeworkurl>"), std::string::npos) << text;
}

// Saving twice checks that the second write replaces the file and leaves no temporary file beside
// it, since the folder must list only the settings file.
TEST_F(SettingsFile, SaveWritesAnOwnerOnlyFileAndLeavesNoTemporaryFileBeside) {
  SystemSettingInfo saved;
  ASSERT_TRUE(saved.Save(path));
  saved.pswd = "second";
  ASSERT_TRUE(saved.Save(path));  // replaces the file as a whole
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // Only the permission bits are compared; 0600 means owner read and write only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(testenv::FolderEntries(folder + "/10086"), std::vector<std::string>{kSystemSettingFileName});
  SystemSettingInfo loaded;
  loaded.Load(path);
  EXPECT_EQ(loaded.pswd, "second");
}

TEST_F(SettingsFile, SaveIntoAPlaceThatCannotHoldTheFileFailsWithoutTouchingIt) {
  // A regular file stands where the folder should be.
  testenv::WriteFile(folder + "/blocked", "x");
  SystemSettingInfo saved;
  EXPECT_FALSE(saved.Save(folder + "/blocked/" + kSystemSettingFileName));
  EXPECT_EQ(testenv::ReadFile(folder + "/blocked"), "x");
}

// Settings on a FAT drive of another owner, which refuses any mode, are
// saved all the same; a file system with modes that refuses the owner-only
// mode keeps the settings file as it was.
TEST_F(SettingsFile, SaveGoesOnOnlyWhereTheDriveKeepsNoModes) {
  // The refusal object lives only inside the inner braces, so the first save and the load
  // afterwards run normally. Where the drive keeps modes, the refused owner-only mode must fail
  // the save and leave "before" in the file. Where it keeps none, the save goes on and "after" is
  // stored.
  for (const testmodes::Place& place : testmodes::kPlaces) {
    SCOPED_TRACE(place.name);
    SystemSettingInfo saved;
    saved.pswd = "before";
    ASSERT_TRUE(saved.Save(path));
    saved.pswd = "after";
    bool written = false;
    {
      testmodes::RefusedModes refused(place.refusal);
      written = saved.Save(path);
    }
    EXPECT_EQ(written, !place.keepsModes);
    SystemSettingInfo loaded;
    ASSERT_EQ(loaded.Load(path), SettingFileLoad::kLoaded);
    EXPECT_EQ(loaded.pswd, place.keepsModes ? "before" : "after");
    EXPECT_EQ(testenv::FolderEntries(folder + "/10086"), std::vector<std::string>{kSystemSettingFileName});
  }
}

// A missing file resets every field to its default except the password, and it leaves the display
// part and the brand's address untouched.
TEST_F(SettingsFile, AMissingFileResetsEveryFieldButThePassword) {
  SystemSettingInfo info;
  static_cast<sSystemSetting&>(info) = EveryFieldChanged();
  info.screenWidth = 1920;
  EXPECT_EQ(info.Load(folder + "/none/" + kSystemSettingFileName), SettingFileLoad::kMissing);
  sSystemSetting expected;
  expected.pswd = EveryFieldChanged().pswd;
  EXPECT_EQ(static_cast<const sSystemSetting&>(info), expected);
  EXPECT_EQ(info.screenWidth, 1920);
  EXPECT_EQ(brand->homeworkPageUrl, "https://homework.brelo.example/index");
}

// Files written by hand: each names what must be read and what must stay.
struct ElementCase {
  const char* label;
  std::string xml;
  // Each case's expected settings are EveryFieldChanged() with this function applied, so only the
  // fields it changes may differ after the load.
  std::function<void(sSystemSetting&)> expect;  // applied to EveryFieldChanged()
};

TEST_F(SettingsFile, ElementsAreReadByNameAndMissingOnesKeepTheirFields) {
  const std::vector<ElementCase> cases = {
      {"no FolderCounts keeps the count",
       "<开机启动>0</开机启动><Pswd>new</Pswd>",
       [](sSystemSetting& s) {
         s.autoRun = 0;
         s.pswd = "new";
       }},
      {"order does not matter, declaration and comments allowed",
       "<?xml version=\"1.0\" encoding=\"utf-8\"?><!-- hand made -->\n<本地头像>/a/b.png</本地头像>\n"
       "<FolderCounts>3</FolderCounts><拍拍快捷键>Alt + S</拍拍快捷键>",
       [](sSystemSetting& s) {
         s.localAvatar = "/a/b.png";
         s.folderCounts = 3;
         s.snapshotHotkey = "Alt + S";
       }},
      {"numbers read as the old reader did",
       "<接受群消息>  42abc</接受群消息><关闭所有提示声音>x</关闭所有提示声音><隐藏到任务栏>-7</隐藏到任务栏>"
       "<键盘消息提示>99999999999</键盘消息提示>",
       [](sSystemSetting& s) {
         // " 42abc" gives 42 because leading spaces are skipped and reading stops at the first
         // non-digit. "x" gives 0, and 99999999999 is clamped to 2147483647.
         s.acceptGroupMsg = 42;
         s.muteAllSounds = 0;
         s.hideToTaskbar = -7;
         s.keyboardMsgNotice = 2147483647;
       }},
      {"nested elements are not settings", "<root><自动登录>0</自动登录></root>", [](sSystemSetting&) {}},
      {"escaped texts come back unescaped", "<Pelio消息快捷键>Ctrl &amp; &lt;Q&gt;</Pelio消息快捷键>",
       [](sSystemSetting& s) { s.msgHotkey = "Ctrl & <Q>"; }},
      {"an empty element gives an empty text or zero", "<Pswd/><RecordPswd></RecordPswd>",
       [](sSystemSetting& s) {
         s.pswd = "";
         s.recordPswd = 0;
       }},
  };
  for (const ElementCase& c : cases) {
    SCOPED_TRACE(c.label);
    testenv::WriteFile(folder + "/hand.xml", c.xml);
    SystemSettingInfo info;
    // Starting from changed values, not defaults, makes a field whose element is absent visibly
    // keep its value.
    static_cast<sSystemSetting&>(info) = EveryFieldChanged();
    EXPECT_EQ(info.Load(folder + "/hand.xml"), SettingFileLoad::kLoaded);
    sSystemSetting expected = EveryFieldChanged();
    c.expect(expected);
    EXPECT_EQ(static_cast<const sSystemSetting&>(info), expected);
  }
}

// Without a FolderCounts element the constructor's 7 survives the load.
TEST_F(SettingsFile, AMissingFolderCountsAfterConstructionLeavesSeven) {
  testenv::WriteFile(folder + "/hand.xml", "<开机启动>1</开机启动>");
  SystemSettingInfo info;
  info.Load(folder + "/hand.xml");
  EXPECT_EQ(info.folderCounts, 7);
  EXPECT_EQ(info.autoRun, 1);
}

// A non-empty homeworkurl replaces the brand's address, while an empty one leaves the earlier
// address in place.
TEST_F(SettingsFile, HomeworkUrlReplacesTheBrandsAddressUnlessEmpty) {
  testenv::WriteFile(folder + "/a.xml", "<homeworkurl>http://other.example/hw?a=1&amp;b=2</homeworkurl>");
  SystemSettingInfo info;
  info.Load(folder + "/a.xml");
  EXPECT_EQ(brand->homeworkPageUrl, "http://other.example/hw?a=1&b=2");

  testenv::WriteFile(folder + "/b.xml", "<homeworkurl></homeworkurl><FolderCounts>2</FolderCounts>");
  info.Load(folder + "/b.xml");
  EXPECT_EQ(brand->homeworkPageUrl, "http://other.example/hw?a=1&b=2");
  EXPECT_EQ(info.folderCounts, 2);

  // And a save writes the address that is current now.
  ASSERT_TRUE(info.Save(path));
  // The file written by the save above holds the old address, so loading it restores that address
  // over "changed".
  brand->homeworkPageUrl = "changed";
  info.Load(path);
  EXPECT_EQ(brand->homeworkPageUrl, "http://other.example/hw?a=1&b=2");
}

// Unlike a missing file, an unreadable one leaves the settings as they were and is renamed with
// the unreadable suffix, keeping its exact bytes.
TEST_F(SettingsFile, UnreadableFilesAreKeptAsideAndTheSettingsStay) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"not XML", "this is not xml"},
      {"cut short", "<开机启动>1</开机启动><自动登"},
      {"empty", ""},
      {"mismatched tags", "<Pswd>x</pswd>"},
      {"binary", std::string("\0\x01\xff\xfe<", 5)},
  };
  for (const auto& [label, bytes] : cases) {
    SCOPED_TRACE(label);
    const std::string bad = folder + "/bad.xml";
    testenv::WriteFile(bad, bytes);
    ::unlink((bad + kUnreadableSuffix).c_str());
    SystemSettingInfo info;
    static_cast<sSystemSetting&>(info) = EveryFieldChanged();
    EXPECT_EQ(info.Load(bad), SettingFileLoad::kKeptAside);
    EXPECT_EQ(static_cast<const sSystemSetting&>(info), EveryFieldChanged());
    struct stat st {};
    EXPECT_NE(::stat(bad.c_str(), &st), 0) << "the unreadable file stays in the way";
    EXPECT_EQ(testenv::ReadFile(bad + kUnreadableSuffix), bytes);
    // The next save starts a good file again.
    ASSERT_TRUE(info.Save(bad));
    SystemSettingInfo again;
    EXPECT_EQ(again.Load(bad), SettingFileLoad::kLoaded);
    EXPECT_EQ(static_cast<const sSystemSetting&>(again), EveryFieldChanged());
    ::unlink(bad.c_str());
  }
}

// A folder at the settings path reports kUnreadable rather than kKeptAside, and it is neither read
// nor moved.
TEST_F(SettingsFile, AFolderInPlaceOfTheFileIsNeitherReadNorMoved) {
  const std::string odd = folder + "/odd.xml";
  ASSERT_TRUE(win::MakeFolders(odd));
  SystemSettingInfo info;
  static_cast<sSystemSetting&>(info) = EveryFieldChanged();
  EXPECT_EQ(info.Load(odd), SettingFileLoad::kUnreadable);
  EXPECT_EQ(static_cast<const sSystemSetting&>(info), EveryFieldChanged());
  struct stat st {};
  EXPECT_EQ(::stat(odd.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

// ---- Display modes -------------------------------------------------------------

using Groups = std::vector<DisplayModeGroup>;

// This unsets DISPLAY for the rest of the process. With no display, EnumDisplayModes leaves the
// screen size at zero and keeps the earlier list, which GetDisplayModes copies out whole.
TEST(DisplayModeGroups, WithoutADisplayNothingChanges) {
  unsetenv("DISPLAY");
  SystemSettingInfo info;
  info.displayModes = {{1280, {{1024, 1280, 1024, 32, 0}}}};
  info.EnumDisplayModes();
  EXPECT_EQ(info.screenWidth, 0);
  EXPECT_EQ(info.screenHeight, 0);
  EXPECT_EQ(info.displayModes, (Groups{{1280, {{1024, 1280, 1024, 32, 0}}}}));
  Groups copy;
  info.GetDisplayModes(copy);
  EXPECT_EQ(copy, info.displayModes);
}

// ---- Autostart ---------------------------------------------------------------

TEST(AutoRun, OnStoresTheValueAndTheEntryAndOffRemovesBoth) {
  // The autostart entry for the value name is expected at exactly this path under the config home.
  const std::string entryPath = win::ConfigHome() + "/autostart/PelioUI.desktop";
  ASSERT_EQ(*win::AutostartEntryPath(kAutoRunValueName), entryPath);

  // Switching on stores the program path as the registry value and writes an autostart entry whose
  // exec line is that path alone.
  EXPECT_EQ(SetAutoRun(1), 0);
  std::string value;
  ASSERT_EQ(win::RegGetText(kAutoRunKey, kAutoRunValueName, value), win::RegStatus::kOk);
  EXPECT_EQ(value, win::ProgramPath());
  EXPECT_TRUE(win::IsAutostartEnabled(kAutoRunValueName));
  const std::optional<std::vector<std::string>> exec = win::ReadExecLine(entryPath);
  ASSERT_TRUE(exec);
  EXPECT_EQ(*exec, std::vector<std::string>{win::ProgramPath()});

  EXPECT_EQ(SetAutoRun(1), 0) << "switching on twice is no error";

  // Switching off removes both the registry value and the entry file.
  EXPECT_EQ(SetAutoRun(0), 0);
  EXPECT_EQ(win::RegGetText(kAutoRunKey, kAutoRunValueName, value), win::RegStatus::kNotFound);
  EXPECT_FALSE(win::IsAutostartEnabled(kAutoRunValueName));
  struct stat st {};
  EXPECT_NE(::stat(entryPath.c_str(), &st), 0);

  // A second switch-off returns 2, as the message says, because the value to remove is already
  // gone.
  EXPECT_EQ(SetAutoRun(0), 2) << "the value to remove is gone";
}

// Here the entry exists without a registry value. Switching off must still remove the entry, and
// the return code is not checked.
TEST(AutoRun, OffRemovesAnEntryLeftWithoutItsValue) {
  win::DesktopEntry entry{"x", "/bin/true", {}, "", ""};
  ASSERT_TRUE(win::EnableAutostart(kAutoRunValueName, entry));
  SetAutoRun(0);
  EXPECT_FALSE(win::IsAutostartEnabled(kAutoRunValueName));
}

TEST(AutoRun, WhatCannotBeWrittenIsReported) {
  // A regular file where a folder belongs stops the write.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"registry folder", win::RegistryFilePath().substr(0, win::RegistryFilePath().rfind('/'))},
      {"autostart folder", win::ConfigHome() + "/autostart"},
  };
  for (const auto& [label, blocked] : cases) {
    SCOPED_TRACE(label);
    // Whatever a previous test left at this path is cleared, so a plain file can stand where the
    // folder belongs.
    std::filesystem::remove_all(blocked);
    testenv::WriteFile(blocked, "in the way");
    ASSERT_EQ(testenv::ReadFile(blocked), "in the way");
    // Both switching on and switching off report 1016 when the folder cannot be made.
    EXPECT_EQ(SetAutoRun(1), 1016);
    EXPECT_EQ(SetAutoRun(0), 1016);
    ::unlink(blocked.c_str());
  }
}

// A registry file that cannot be parsed is kept with a ".bad" suffix, and a fresh file then takes
// the value.
TEST(AutoRun, ADamagedRegistryIsKeptAsideAndTheValueStillStored) {
  const std::string file = win::RegistryFilePath();
  ASSERT_TRUE(win::MakeFolders(file.substr(0, file.rfind('/'))));
  testenv::WriteFile(file, "garbage");
  EXPECT_EQ(SetAutoRun(1), 0);
  std::string value;
  EXPECT_EQ(win::RegGetText(kAutoRunKey, kAutoRunValueName, value), win::RegStatus::kOk);
  EXPECT_EQ(value, win::ProgramPath());
  EXPECT_EQ(testenv::ReadFile(file + ".bad"), "garbage");
}

}  // namespace
