// The user object's settings: the copy it hands out and takes, the file it
// saves under the signed-in user's id and loads under an account text in
// the documents project folder, and account texts that would lead out of
// that folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/win/shell_folders.h"
#include "shell/project_module_controller.h"
#include "testing/test_env.h"
#include "userdata/user_obj.h"

namespace {

constexpr std::int32_t kTeacher = 10086;

class UserObjSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    CProjectModuleController::GetInstance()->projectname = "BreloTest";
    sUserInfo info;
    info.userId = kTeacher;
    user.SetUserInfo(info);
    changed.autoRun = 1;
    changed.pswd = "密码'1";
    changed.folderCounts = 3;
    changed.localAvatar = "/a/头像.png";
  }
  std::string ProjectFolder() const { return CProjectModuleController::GetInstance()->GetDocumentsProjectPath(); }

  ZUserObj user;
  sSystemSetting changed;
};

TEST_F(UserObjSettings, SetReplacesTheSettingsAndKeepsTheDisplayPart) {
  user.EnumDisplayModes();  // no display in this test: nothing listed
  SystemSettingInfo before = user.GetSystemSetting();
  EXPECT_EQ(static_cast<const sSystemSetting&>(before), sSystemSetting());
  user.SetSystemSetting(changed);
  const SystemSettingInfo after = user.GetSystemSetting();
  EXPECT_EQ(static_cast<const sSystemSetting&>(after), changed);
  EXPECT_EQ(after.displayModes, before.displayModes);
  EXPECT_EQ(after.screenWidth, before.screenWidth);
}

TEST_F(UserObjSettings, SavedUnderTheUserIdAndLoadedUnderTheAccountText) {
  user.SetSystemSetting(changed);
  user.SaveSystemSetting();
  const std::string path = ProjectFolder() + "/10086/SystemSettingconfig.xml";
  EXPECT_EQ(path, win::DocumentsFolder() + "/BreloTest/10086/SystemSettingconfig.xml");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  ZUserObj other;
  other.LoadSystemSetting("10086");
  EXPECT_EQ(static_cast<const sSystemSetting&>(other.GetSystemSetting()), changed);

  // An account without a file gets the defaults, the password kept.
  other.LoadSystemSetting("13800000000");
  sSystemSetting expected;
  expected.pswd = changed.pswd;
  EXPECT_EQ(static_cast<const sSystemSetting&>(other.GetSystemSetting()), expected);
}

TEST_F(UserObjSettings, AccountTextsThatAreNoFolderNameReadNothing) {
  // A settings file where each text would lead.
  user.SetSystemSetting(changed);
  user.SaveSystemSetting();
  testenv::WriteFile(ProjectFolder() + "/SystemSettingconfig.xml", "<开机启动>1</开机启动>");
  const std::vector<std::string> accounts = {"", ".", "..", "../BreloTest/10086", "10086/", "a/../10086",
                                             "..\\10086", std::string("10086\0x", 7)};
  for (const std::string& account : accounts) {
    SCOPED_TRACE(account);
    ZUserObj other;
    sSystemSetting mine;
    mine.pswd = "kept";
    mine.muteAllSounds = 1;
    other.SetSystemSetting(mine);
    other.LoadSystemSetting(account);
    EXPECT_EQ(static_cast<const sSystemSetting&>(other.GetSystemSetting()), mine);
  }
}

}  // namespace
