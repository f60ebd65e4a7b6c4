// The sign-in window's rules without a window: the input checks and their
// toasts, phone accounts, lock names, failure texts, the order and display
// of remembered accounts, head image choice, and the account folders that
// "delete files" may touch.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "account/login_rules.h"
#include "testing/test_env.h"

namespace {

namespace fs = std::filesystem;
using namespace login_rules;

// Each row gives the toast CheckInputs must return, and an empty expected toast means the inputs
// are accepted. Two literal texts, "账号或手机号" for the account and "密码" for the password, are
// rejected just as an empty field is, while "密码x" differs by one character and passes.
TEST(LoginRules, BadInputsGetTheirToastAndGoodOnesNone) {
  struct Case {
    const char* account;
    const char* password;
    const char* toast;
  };
  const Case cases[] = {
      {"", "secret", kEmptyAccountText},
      {"账号或手机号", "secret", kEmptyAccountText},
      {"", "", kEmptyAccountText},  // the account is looked at first
      {"12345", "", kEmptyPasswordText},
      {"12345", "密码", kEmptyPasswordText},
      {"demo", "demo@2024", ""},
      {"12345", " ", ""},  // a blank password is a password
      {"账号", "密码x", ""},
  };
  for (const Case& c : cases) {
    // The trace names the failing row's account and password, because one loop runs every case.
    SCOPED_TRACE(std::string(c.account) + " / " + c.password);
    EXPECT_EQ(CheckInputs(c.account, c.password), c.toast);
  }
}

TEST(LoginRules, BlanksAreRemovedFromTheAccountOnly) {
  // Spaces inside and around the account are all dropped, and an account of spaces alone becomes
  // empty.
  EXPECT_EQ(RemoveBlanks(" 1234 5 "), "12345");
  EXPECT_EQ(RemoveBlanks("   "), "");
  EXPECT_EQ(RemoveBlanks("de\tmo"), "de\tmo");  // only " " is a blank
}

TEST(LoginRules, ElevenCharactersMakeAPhoneAccountWhateverTheyAre) {
  // The content is never checked, so letters count as a phone account, and the cases at ten and
  // twelve characters show the length must be exactly eleven.
  EXPECT_TRUE(IsPhoneAccount("13912345678"));
  EXPECT_TRUE(IsPhoneAccount("abcdefghijk"));
  EXPECT_TRUE(IsPhoneAccount("一二三四五六七八九十壹"));  // characters, not bytes
  EXPECT_FALSE(IsPhoneAccount("1391234567"));
  EXPECT_FALSE(IsPhoneAccount("139123456789"));
  // Four three-byte characters make twelve bytes, and the call still fails, so the count is taken
  // in characters.
  EXPECT_FALSE(IsPhoneAccount("一二三四"));  // twelve bytes
}

TEST(LoginRules, LockNamesAndFailureTexts) {
  // The lock name is the two parts joined by "@".
  EXPECT_EQ(AccountLockName("Pelio", "20001"), "Pelio@20001");
  // The offline refusals for want of a record ask for one online sign-in,
  // on a computer when the program runs from a drive.
  struct Case {
    long code;
    bool onDrive;
    const char* text;
  };
  // Only codes 10006 and 10007 change text with the drive flag, and 10004 reads the same either
  // way.
  const Case cases[] = {
      {10004, false, "用户名或密码错误！"},
      {10004, true, "用户名或密码错误！"},
      {10006, false, "此账号在本机没有可用的登录记录，请联网登录一次后再离线使用。"},
      {10006, true, "此账号在U盘上没有可用的登录记录，请在电脑上联网登录一次，再拷贝到U盘。"},
      {10007, false, "此账号在本机的登录记录已损坏，请联网登录一次后再离线使用。"},
      {10007, true, "此账号在U盘上的登录记录已损坏，请在电脑上联网登录一次，再拷贝到U盘。"},
  };
  for (const Case& c : cases) EXPECT_EQ(FailureText(c.code, c.onDrive), c.text) << c.code << " " << c.onDrive;
  // Leaving out the drive flag gives the text for false.
  EXPECT_EQ(FailureText(10006), FailureText(10006, false));
  // Any other code, including zero, negatives and the neighbours 10005 and 10008, gets the one
  // generic text whether or not the program runs from a drive.
  for (long code : {10005L, 10008L, 0L, 1L, -2L, 500L}) {
    EXPECT_EQ(FailureText(code), "网络异常,请重新登录") << code;
    EXPECT_EQ(FailureText(code, true), "网络异常,请重新登录") << code;
  }
}

// Builds a record with only id and logintime set, and every other field keeps its default.
sLoginUser User(const char* id, const char* time) {
  sLoginUser user;
  user.id = id;
  user.logintime = time;
  return user;
}

TEST(LoginRules, NewestFirstAndEqualTimesKeepTheirFileOrder) {
  std::vector<sLoginUser> users = {User("1", "100"), User("2", "300"), User("3", "200"),
                                   User("4", "300"), User("5", "junk"), User("6", "")};
  // The expected order is 300, 300, 200, 100, then "junk" and "". The equal times "2" and "4" keep
  // their input order, so the sort is stable. Times that are not numbers rank after 100 and keep
  // their order among themselves.
  SortNewestFirst(users);
  std::vector<std::string> ids;
  for (const auto& user : users) ids.push_back(user.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"2", "4", "3", "1", "5", "6"}));
}

TEST(LoginRules, AnAccountIsShownByPhoneOnlyAfterAPhoneSignIn) {
  struct Case {
    const char* phone;
    const char* type;
    const char* shown;
  };
  const Case cases[] = {
      {"13912345678", "1", "13912345678"},
      {"13912345678", "0", "20001"},
      {"13912345678", "", "20001"},
      {"1391234567", "1", "20001"},
      {"", "1", "20001"},
  };
  // The phone number is shown only when LastLoginType is "1" and the number has eleven characters.
  // Every other row falls back to the id.
  for (const Case& c : cases) {
    // The login time "1" is arbitrary here, since only the phone and type fields vary.
    sLoginUser user = User("20001", "1");
    user.PhoneNumber = c.phone;
    user.LastLoginType = c.type;
    EXPECT_EQ(DisplayAccount(user), c.shown) << c.phone << "/" << c.type;
  }
}

TEST(LoginRules, HeadImagesThatAreMissingOrThePlaceholderFallBack) {
  const std::string folder = testenv::MakeTempDir("heads");
  testenv::WriteFile(folder + "/me.png", "x");
  testenv::WriteFile(folder + "/log.png", "x");
  testenv::WriteFile(folder + "/catalog.png", "x");
  // An existing file is returned unchanged. A missing path, a name ending in "log.png", a folder,
  // or an empty path all yield the fallback.
  EXPECT_EQ(ChooseHeadImage(folder + "/me.png", "fallback"), folder + "/me.png");
  EXPECT_EQ(ChooseHeadImage(folder + "/gone.png", "fallback"), "fallback");
  EXPECT_EQ(ChooseHeadImage(folder + "/log.png", "fallback"), "fallback");
  EXPECT_EQ(ChooseHeadImage(folder + "/catalog.png", "fallback"), "fallback");  // ends in "log.png"
  EXPECT_EQ(ChooseHeadImage(folder, "fallback"), "fallback");  // a folder is no picture
  EXPECT_EQ(ChooseHeadImage("", "fallback"), "fallback");
}

TEST(LoginRules, OnlyDecimalIdsNameAnAccountFolder) {
  // Rejected ids include empty and dot names, separators, signs, surrounding spaces and full-width
  // digits, and for each of them the folder comes back empty.
  for (const char* id : {"", "..", ".", "../x", "1/2", "12a", "-1", "+1", " 1", "1 ", "/etc", "１２"}) {
    EXPECT_FALSE(IsDecimalAccountId(id)) << id;
    EXPECT_EQ(AccountFilesFolder("/docs/Pelio", id), "") << id;
  }
  EXPECT_TRUE(IsDecimalAccountId("20001"));
  EXPECT_EQ(AccountFilesFolder("/docs/Pelio", "20001"), "/docs/Pelio/20001");
  // An empty documents root also yields no folder, even for a valid id.
  EXPECT_EQ(AccountFilesFolder("", "20001"), "");
}

// Links are removed like files, and what they point at stays.
TEST(LoginRules, DeletingAccountFilesTakesFilesAndLinksAndLeavesSubfolders) {
  const std::string docs = testenv::MakeTempDir("docs");
  const std::string outside = testenv::MakeTempDir("outside");
  testenv::WriteFile(outside + "/keep.txt", "mine");
  testenv::WriteFile(outside + "/also.txt", "mine");
  const std::string account = docs + "/20001";
  fs::create_directories(account + "/homework");
  testenv::WriteFile(account + "/SystemSettingconfig.xml", "<x/>");
  testenv::WriteFile(account + "/a.db", "db");
  testenv::WriteFile(account + "/homework/page.json", "{}");
  fs::create_symlink(outside + "/keep.txt", account + "/link.txt");
  fs::create_directory_symlink(outside, account + "/outside");

  // The regular files and both links go, the subfolder and its contents stay, and both files
  // behind the links survive. This shows the directory link was removed without being entered.
  EXPECT_TRUE(DeleteAccountFiles(docs, "20001"));
  EXPECT_EQ(testenv::FolderEntries(account), std::vector<std::string>{"homework"});
  EXPECT_EQ(testenv::ReadFile(account + "/homework/page.json"), "{}");
  EXPECT_EQ(testenv::FolderEntries(outside), (std::vector<std::string>{"also.txt", "keep.txt"}));

  // A folder left empty goes too.
  fs::remove_all(account + "/homework");
  // Once the subfolder is gone the account folder is empty, so this second call removes the folder
  // itself and still reports success.
  EXPECT_TRUE(DeleteAccountFiles(docs, "20001"));
  EXPECT_FALSE(fs::exists(account));
}

TEST(LoginRules, HostileIdsDeleteNothing) {
  const std::string root = testenv::MakeTempDir("hostile");
  const std::string docs = root + "/docs/Pelio";
  fs::create_directories(docs);
  testenv::WriteFile(root + "/docs/secret.txt", "keep");
  testenv::WriteFile(docs + "/LoginConfig.xml", "keep");
  fs::create_directories(root + "/victim");
  testenv::WriteFile(root + "/victim/file", "keep");
  // Every id fails the decimal check and returns false. The files above, inside and beside the
  // documents folder are then read back unchanged.
  for (const char* id : {"..", "../..", "../../victim", ".", "", "/tmp", "1/../.."}) {
    EXPECT_FALSE(DeleteAccountFiles(docs, id)) << id;
  }
  EXPECT_EQ(testenv::ReadFile(root + "/docs/secret.txt"), "keep");
  EXPECT_EQ(testenv::ReadFile(docs + "/LoginConfig.xml"), "keep");
  EXPECT_EQ(testenv::ReadFile(root + "/victim/file"), "keep");
}

TEST(LoginRules, AnAccountFolderThatIsALinkIsNotFollowed) {
  const std::string docs = testenv::MakeTempDir("docs");
  const std::string elsewhere = testenv::MakeTempDir("elsewhere");
  testenv::WriteFile(elsewhere + "/file", "keep");
  fs::create_directory_symlink(elsewhere, docs + "/20002");
  // The call reports success for a linked account folder, yet the file in the link's target is
  // untouched.
  EXPECT_TRUE(DeleteAccountFiles(docs, "20002"));
  EXPECT_EQ(testenv::ReadFile(elsewhere + "/file"), "keep");
}

}  // namespace
