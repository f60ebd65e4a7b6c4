// Tests of the login history "LoginConfig.xml" and the settings-file
// routines: round trips, the file's shape, updates in place, damaged files
// set aside, and no temporary file left behind.
#include "shell/login_history.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "shell/helpers_path.h"
#include "shell/project_module_controller.h"
#include "testing/test_env.h"

namespace {

namespace fs = std::filesystem;

// Collects the file names of the folder's direct entries into a set, so a test can check the
// folder's exact contents, such as that only "LoginConfig.xml.bad" is left or that no temporary
// file remains. fs::directory_iterator throws if the folder does not exist.
std::set<std::string> FolderNames(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// Every field is filled. The paths and the login type hold Chinese text, and token holds &, <, >,
// " and ' so the save must escape markup. logintime stays unset; Stamped sets it.
sLoginUser Teacher(const std::string& id, const std::string& name) {
  sLoginUser user;
  user.id = id;
  user.name = name;
  user.headimg = "/home/张/文档/Brelo/img/" + id + ".png";
  user.rmbpw = "1";
  user.token = "a&b<c>\"d'e";
  user.autologin = "0";
  user.PhoneNumber = "13800138000";
  user.LastLoginType = "账号登录";
  return user;
}

// Takes the user by value and sets logintime to the decimal text of at, so 1500000200 becomes
// "1500000200", which is what a save made at that time loads back.
sLoginUser Stamped(sLoginUser user, std::time_t at) {
  user.logintime = std::to_string(at);
  return user;
}

// Ignores LoadLoginUsers' result, so a failed load reads as an empty vector.
std::vector<sLoginUser> Load(const std::string& path) {
  std::vector<sLoginUser> users;
  LoadLoginUsers(path, users);
  return users;
}

// The Brelo folder is not created here, so each test starts with neither the folder nor the file
// present. Tests that need the folder create it themselves.
class LoginHistory : public ::testing::Test {
 protected:
  std::string folder_ = testenv::MakeTempDir("docs") + "/Brelo";
  std::string path_ = folder_ + "/LoginConfig.xml";
};

TEST_F(LoginHistory, RoundTripKeepsChineseTextAndFirstAddedOrder) {
  const sLoginUser zhang = Teacher("1001", "张老师");
  const sLoginUser li = Teacher("88", "李 老师 & co");
  ASSERT_TRUE(SaveLoginUser(path_, zhang, 1500000000));
  ASSERT_TRUE(SaveLoginUser(path_, li, 1500000100));
  ASSERT_TRUE(SaveLoginUser(path_, zhang, 1500000200));  // an update keeps its place

  std::vector<sLoginUser> users;
  ASSERT_TRUE(LoadLoginUsers(path_, users));
  // The order follows the first save, not the latest login: zhang comes first with the newer stamp
  // 1500000200, and li second with 1500000100.
  const std::vector<sLoginUser> expected = {Stamped(zhang, 1500000200), Stamped(li, 1500000100)};
  EXPECT_EQ(users, expected);
}

TEST_F(LoginHistory, FileHasTheAgreedShape) {
  ASSERT_TRUE(SaveLoginUser(path_, Teacher("7", "王"), 1600000000));
  // This fixes the attribute order (id, logintime, name, headimg, rmbpw, autologin, token,
  // PhoneNumber, LastLoginType), the tab indent, the self-closing user element and the final
  // newline. Only &, < and " are escaped; > and ' stay as they are.
  EXPECT_EQ(testenv::ReadFile(path_),
            "<UserIdList>\n"
            "\t<user id=\"7\" logintime=\"1600000000\" name=\"王\" "
            "headimg=\"/home/张/文档/Brelo/img/7.png\" rmbpw=\"1\" autologin=\"0\" "
            "token=\"a&amp;b&lt;c>&quot;d'e\" PhoneNumber=\"13800138000\" "
            "LastLoginType=\"账号登录\" />\n"
            "</UserIdList>\n");
}

TEST_F(LoginHistory, SavingAnIdAgainUpdatesItsOneEntryInPlace) {
  fs::create_directories(folder_);
  // token comes before id, there is an unknown extra attribute, and a second user has only an id.
  // Updating in place must neither reorder nor drop any of these.
  testenv::WriteFile(path_,
                     "<UserIdList><user token=\"t0\" id=\"5\" extra=\"kept\" name=\"old\"/>"
                     "<user id=\"6\"/></UserIdList>");
  sLoginUser five = Teacher("5", "new");
  ASSERT_TRUE(SaveLoginUser(path_, five, 1700000000));
  ASSERT_TRUE(SaveLoginUser(path_, Teacher("5", "newer"), 1700000060));

  const std::string bytes = testenv::ReadFile(path_);
  // Finding this prefix shows the element kept its attribute order and the extra attribute, while
  // token and name took the new values.
  EXPECT_NE(bytes.find("<user token=\"a&amp;b&lt;c>&quot;d'e\" id=\"5\" extra=\"kept\" name=\"newer\""),
            std::string::npos)
      << bytes;
  const std::vector<sLoginUser> users = Load(path_);
  ASSERT_EQ(users.size(), 2u);
  // The loaded entry equals the full newest teacher, so attributes that were missing from the old
  // element were added to it.
  EXPECT_EQ(users[0], Stamped(Teacher("5", "newer"), 1700000060));
  EXPECT_EQ(users[1].id, "6");
  EXPECT_EQ(users[1].name, "") << "a missing attribute reads empty";
}

TEST_F(LoginHistory, IdsAreComparedExactly) {
  // The four ids differ only in case or surrounding spaces and still give four entries, so ids are
  // neither case-folded nor trimmed.
  for (const std::string id : {"abc", "ABC", "abc ", " abc"}) {
    ASSERT_TRUE(SaveLoginUser(path_, Teacher(id, id), 1));
  }
  EXPECT_EQ(Load(path_).size(), 4u);
}

TEST_F(LoginHistory, FirstSaveCreatesTheFolder) {
  ASSERT_FALSE(fs::exists(folder_));
  ASSERT_TRUE(SaveLoginUser(path_, Teacher("1", "a"), 1));
  EXPECT_EQ(Load(path_).size(), 1u);
}

TEST_F(LoginHistory, NoHistoryMeansNoAccounts) {
  std::vector<sLoginUser> users;
  // With no file, the load fails with an empty list, and both edits fail without creating
  // anything.
  EXPECT_FALSE(LoadLoginUsers(path_, users));
  EXPECT_TRUE(users.empty());
  EXPECT_FALSE(DeleteLoginUser(path_, "1"));
  EXPECT_FALSE(UpdateLoginUserHeadImg(path_, "1", "x.png"));
  EXPECT_FALSE(fs::exists(folder_)) << "reading and editing create nothing";
}

TEST_F(LoginHistory, DamagedFileIsSetAsideAsBad) {
  // The damaged inputs are: empty, truncated inside a value, an unclosed user element, binary
  // bytes, and content after the root. The binary case is built with an explicit length so its
  // NULs are kept.
  const std::vector<std::string> damaged = {
      "",
      "<UserIdList><user id=\"1\" name=\"张",
      "<UserIdList><user id=\"1\"></UserIdList>",
      std::string("\0\0\0\x7F" "ELF", 7),
      "<UserIdList/><user id=\"1\"/>garbage",
  };
  for (const std::string& bytes : damaged) {
    // Each case starts from a folder that holds only the bytes just written, so the .bad file and
    // history left by the previous case do not carry over.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    testenv::WriteFile(path_, bytes);
    std::vector<sLoginUser> users;
    EXPECT_FALSE(LoadLoginUsers(path_, users));
    EXPECT_TRUE(users.empty());
    // A failed load renames the damaged file to LoginConfig.xml.bad and leaves no LoginConfig.xml
    // behind.
    EXPECT_EQ(FolderNames(folder_), std::set<std::string>{"LoginConfig.xml.bad"});
    EXPECT_EQ(testenv::ReadFile(path_ + ".bad"), bytes) << "kept byte for byte";

    // A save after a damaged file starts a new history with a single entry.
    ASSERT_TRUE(SaveLoginUser(path_, Teacher("2", "b"), 2));
    EXPECT_EQ(Load(path_).size(), 1u);
  }
}

TEST_F(LoginHistory, SaveOverADamagedOrForeignFileKeepsItAsBad) {
  fs::create_directories(folder_);
  // Both an unparsable file and a document whose root is not UserIdList are set aside before the
  // save writes. In the second round, the .bad file holds the new bytes.
  for (const std::string bytes : {"<UserIdList><user", "<Settings><Pswd>x</Pswd></Settings>"}) {
    testenv::WriteFile(path_, bytes);
    ASSERT_TRUE(SaveLoginUser(path_, Teacher("3", "c"), 3));
    EXPECT_EQ(testenv::ReadFile(path_ + ".bad"), bytes);
    const std::vector<sLoginUser> users = Load(path_);
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].id, "3");
  }
}

// Unlike a save, loading a foreign document only returns no users. It neither renames nor rewrites
// the file.
TEST_F(LoginHistory, AForeignDocumentIsNotAHistoryButIsLeftAlone) {
  fs::create_directories(folder_);
  testenv::WriteFile(path_, "<Other/>");
  EXPECT_TRUE(Load(path_).empty());
  EXPECT_EQ(testenv::ReadFile(path_), "<Other/>");
}

TEST_F(LoginHistory, DeleteAndHeadImageChangeOnlyTheirEntry) {
  ASSERT_TRUE(SaveLoginUser(path_, Teacher("1", "a"), 1));
  ASSERT_TRUE(SaveLoginUser(path_, Teacher("2", "b"), 2));
  ASSERT_TRUE(SaveLoginUser(path_, Teacher("3", "c"), 3));
  const std::string before = testenv::ReadFile(path_);
  // For the unknown id 4, both edits return false and the file stays the same byte for byte.
  EXPECT_FALSE(DeleteLoginUser(path_, "4"));
  EXPECT_FALSE(UpdateLoginUserHeadImg(path_, "4", "x.png"));
  EXPECT_EQ(testenv::ReadFile(path_), before) << "an unknown id leaves the file as it was";

  // Entry 3 keeps its logintime of 3 and its other fields; only headimg changes. Deleting 2 keeps
  // 1 ahead of 3.
  ASSERT_TRUE(UpdateLoginUserHeadImg(path_, "3", "/头像/新.png"));
  ASSERT_TRUE(DeleteLoginUser(path_, "2"));
  const std::vector<sLoginUser> users = Load(path_);
  sLoginUser three = Stamped(Teacher("3", "c"), 3);
  three.headimg = "/头像/新.png";
  EXPECT_EQ(users, (std::vector<sLoginUser>{Stamped(Teacher("1", "a"), 1), three}));
}

TEST_F(LoginHistory, NoTemporaryFileIsLeftBehind) {
  // Five saves, a head image update and a delete leave the folder holding the history file alone.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(SaveLoginUser(path_, Teacher(std::to_string(i), "t"), i));
  ASSERT_TRUE(UpdateLoginUserHeadImg(path_, "1", "h"));
  ASSERT_TRUE(DeleteLoginUser(path_, "2"));
  EXPECT_EQ(FolderNames(folder_), std::set<std::string>{"LoginConfig.xml"});
}

TEST_F(LoginHistory, AValueXmlCannotHoldFailsTheSaveAndKeepsTheFile) {
  ASSERT_TRUE(SaveLoginUser(path_, Teacher("1", "a"), 1));
  const std::string before = testenv::ReadFile(path_);
  // This 10-byte name has a NUL inside, which XML cannot hold. The save returns false, the earlier
  // file stays unchanged and no other file appears.
  sLoginUser bad = Teacher("1", std::string("nul\0inside", 10));
  EXPECT_FALSE(SaveLoginUser(path_, bad, 2));
  EXPECT_EQ(testenv::ReadFile(path_), before);
  EXPECT_EQ(FolderNames(folder_), std::set<std::string>{"LoginConfig.xml"});
}

TEST(SettingsFile, ReadsAndWritesTopLevelElements) {
  CMarkup xml;
  // Three top-level elements with no root element, one of them named in Chinese.
  ASSERT_TRUE(xml.SetDoc("<开机启动>1</开机启动><FolderCounts>7</FolderCounts><Pswd>x</Pswd>"));
  std::string value = "untouched";
  // A missing element gives false and leaves value untouched.
  EXPECT_FALSE(GetElemData(xml, "本地头像", value));
  EXPECT_EQ(value, "untouched");
  xml.FindElem("Pswd");  // the lookups start from the top whatever the position
  ASSERT_TRUE(GetElemData(xml, "开机启动", value));
  EXPECT_EQ(value, "1");

  // An existing element is replaced in place, and a missing one is appended at the end. GetDoc
  // puts each element on its own line.
  ASSERT_TRUE(SetElemData(xml, "FolderCounts", "9"));
  ASSERT_TRUE(SetElemData(xml, "本地头像", "/img/a.png"));
  EXPECT_EQ(xml.GetDoc(),
            "<开机启动>1</开机启动>\n<FolderCounts>9</FolderCounts>\n<Pswd>x</Pswd>\n"
            "<本地头像>/img/a.png</本地头像>\n");

  // Neither Brelo nor 12345 exists yet, so SaveXmlFile must create the folders for the reload to
  // find the new element.
  const std::string path = testenv::MakeTempDir("docs") + "/Brelo/12345/SystemSettingconfig.xml";
  ASSERT_TRUE(SaveXmlFile(xml, path));
  CMarkup back;
  ASSERT_TRUE(back.Load(path));
  ASSERT_TRUE(GetElemData(back, "本地头像", value));
  EXPECT_EQ(value, "/img/a.png");
}

TEST(SettingsFile, LocalHeadImageKeepsTheOtherSettings) {
  const std::string folder = testenv::MakeTempDir("docs") + "/Brelo/12345";
  const std::string path = folder + "/SystemSettingconfig.xml";
  ASSERT_TRUE(SaveLocalHeadImage(path, "/first.png")) << "no file yet";
  // The file now also holds a Pswd element, which the head image update must keep.
  testenv::WriteFile(path, "<Pswd>secret</Pswd><本地头像>/first.png</本地头像>");
  ASSERT_TRUE(SaveLocalHeadImage(path, "/张.png"));
  CMarkup xml;
  ASSERT_TRUE(xml.Load(path));
  std::string value;
  ASSERT_TRUE(GetElemData(xml, "Pswd", value));
  EXPECT_EQ(value, "secret");
  ASSERT_TRUE(GetElemData(xml, "本地头像", value));
  EXPECT_EQ(value, "/张.png");

  // A broken settings file is kept as .bad and a new one is written, leaving exactly these two
  // files.
  testenv::WriteFile(path, "<Pswd>secret</Pswd><broken");
  ASSERT_TRUE(SaveLocalHeadImage(path, "/x.png"));
  EXPECT_EQ(testenv::ReadFile(path + ".bad"), "<Pswd>secret</Pswd><broken");
  EXPECT_EQ(FolderNames(folder),
            (std::set<std::string>{"SystemSettingconfig.xml", "SystemSettingconfig.xml.bad"}));
}

TEST(SavedPassword, IsReadFromTheAccountsSettingsFileAndChangesNothing) {
  // GetUserSettingsPath builds the path from projectname, so it is set before the call.
  CProjectModuleController::GetInstance()->projectname = "Brelo";
  const std::string path = GetUserSettingsPath("13800001111");
  EXPECT_EQ(path, GetMyDocumentsPath() + "/Brelo/13800001111/SystemSettingconfig.xml");
  const std::string text = "<RecordPswd>1</RecordPswd><Pswd>秘密 pass</Pswd><本地头像>/a.png</本地头像>";
  fs::create_directories(fs::path(path).parent_path());
  testenv::WriteFile(path, text);

  // Only the Pswd element's text is returned. The file is not rewritten and no other file appears.
  EXPECT_EQ(ReadSavedPassword("13800001111"), "秘密 pass");
  EXPECT_EQ(testenv::ReadFile(path), text);
  EXPECT_EQ(FolderNames(fs::path(path).parent_path()), std::set<std::string>{"SystemSettingconfig.xml"});
}

TEST(SavedPassword, NothingWithoutAFileAnElementOrAPlainAccount) {
  CProjectModuleController::GetInstance()->projectname = "Brelo";
  struct Case {
    const char* what;
    std::string account;
    const char* contents;  // null: no file
  } cases[] = {
      {"no file", "1001", nullptr},
      {"no password element", "1002", "<RecordPswd>1</RecordPswd>"},
      {"damaged file", "1003", "<Pswd>secret</Pswd><broken"},
      {"empty account", "", nullptr},
      {"parent folder", "..", nullptr},
      {"account with a slash", "a/b", nullptr},
      {"account with a NUL", std::string("a\0b", 3), nullptr},
  };
  for (const Case& c : cases) {
    // Only cases with contents write a file; a null contents means the account has none.
    std::string path = GetUserSettingsPath(c.account);
    if (c.contents) {
      fs::create_directories(fs::path(path).parent_path());
      testenv::WriteFile(path, c.contents);
    }
    // Every case gives an empty password. Unlike SaveLocalHeadImage, the damaged file is neither
    // rewritten nor set aside as .bad.
    EXPECT_EQ(ReadSavedPassword(c.account), "") << c.what;
    if (c.contents) {
      EXPECT_EQ(testenv::ReadFile(path), c.contents) << c.what;
      EXPECT_EQ(FolderNames(fs::path(path).parent_path()), std::set<std::string>{"SystemSettingconfig.xml"}) << c.what;
    }
  }
  for (const char* account : {"", ".", "..", "a/b", "a\\b"}) EXPECT_EQ(GetUserSettingsPath(account), "") << account;
}

}  // namespace
