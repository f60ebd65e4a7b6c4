// The sign-in window on the offscreen host, worked through the toolkit's
// test driver: the input checks and their toasts, the page and inputs while
// a sign-in runs, the results 1124 and 1125, the remembered accounts of
// "LoginConfig.xml" (order, save, delete, a damaged file), the per-account
// lock held by a second real process, phone accounts looked up at the
// stand-in service, and how long a refusal's toast stays (the real toast,
// the real offline sign-in behind it). Toasts, the refusal box, the sign-in
// job and the binding window are recorded by a subclass, which shows the
// toast and starts the job for real when told; everything else is the
// window's own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "account/login_dlg.h"
#include "account/register_account_wnd.h"
#include "platform/toolkit/testing/artifacts.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/win/message.h"
#include "platform/win/named_mutex.h"
#include "platform/win/window.h"
#include "service/web_api_obj.h"
#include "shell/project_module_controller.h"
#include "standins/service/demo_data.h"
#include "standins/service/testing/standin_service_process.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"
#include "ui/auto_msg_box.h"
#include "ui/z_combo_ui.h"
#include "userdata/user_obj.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using toolkit::testing::WindowDriver;

// Overrides the window's toast, duplicate-account box, sign-in job and binding-window hooks so
// tests can see what the window asked for without its modal windows or network work. Every other
// behaviour comes from ZLoginDlg itself.
class RecordingLoginDlg : public ZLoginDlg {
 public:
  // The real account windows, for the tests that open them.
  int OpenRealBindWindow() { return ZLoginDlg::ShowBindPhoneWnd(); }

  // Toast texts in the order ShowToast received them; tests clear it before each case so each case
  // sees only its own.
  std::vector<std::string> toasts;
  // The page each toast showed over.
  std::vector<int> pagesUnderToasts;
  // Number of times the window refused an account because another process holds its lock.
  int duplicateBoxes = 0;
  // One (account, password) pair per StartSignInJob call, in the form the window passed on, e.g.
  // "12345" for " 1234 5 " typed.
  std::vector<std::pair<std::string, std::string>> jobs;
  // The third StartSignInJob argument for each job, which can differ from the account when a phone
  // number was resolved to a user id.
  std::vector<std::string> typedAccounts;
  // Counts ShowBindPhoneWnd calls; bindResult is what each call returns in place of the window's
  // answer.
  int bindWindows = 0;
  int bindResult = 0;
  // When set, toasts are shown for real and this runs inside each one's
  // modal loop, once it is on the screen.
  std::function<void()> whileToastShows;
  // The user object's sign-in job runs too.
  bool realSignInJob = false;

 protected:
  // Records before deciding whether to show, so a toast counts even when nothing is put on the
  // screen.
  void ShowToast(const std::string& text) override {
    toasts.push_back(text);
    // The cast assumes the skin always has this tab layout; the page is read here, at the moment
    // the toast is asked for, not after the result handling finishes.
    pagesUnderToasts.push_back(static_cast<CTabLayoutUI*>(GetPaintManager().FindControl("CTabLayoutUI_登录页面"))->GetCurSel());
    // Without a hook the toast is never shown, so no modal loop blocks the test.
    if (!whileToastShows) return;
    // Posted before the base call because the toast's modal loop only returns once the toast
    // closes; the posted task is what runs inside that loop.
    win::PostTask(GetHWND(), whileToastShows);
    ZLoginDlg::ShowToast(text);
  }
  void ShowDuplicateAccountBox() override { ++duplicateBoxes; }
  // Only records unless realSignInJob is set, so most tests can post the job's result messages
  // themselves through Result.
  void StartSignInJob(const std::string& account, const std::string& password,
                      const std::string& typedAccount) override {
    jobs.emplace_back(account, password);
    typedAccounts.push_back(typedAccount);
    if (realSignInJob) ZLoginDlg::StartSignInJob(account, password, typedAccount);
  }
  // Never opens a window; the result the window acts on is whatever the test put in bindResult.
  int ShowBindPhoneWnd() override {
    ++bindWindows;
    return bindResult;
  }
};

// Pictures of the window are kept as test artifacts under
// $BRELO_TEST_ARTIFACTS (default: the folder of this executable).
using toolkit::testing::ArtifactPath;

// The prefix of each per-account lock name, which is ProjectName() + "@" + account.
std::string ProjectName() { return CProjectModuleController::GetInstance()->projectname; }

class LoginDlgTest : public ::testing::Test {
 protected:
  // Runs once for the suite: the project settings, and the skin images the window's layout and
  // pictures need.
  static void SetUpTestSuite() {
    ASSERT_TRUE(CProjectModuleController::GetInstance()->LoadFromResource());
    CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
  }

  // Removing the project's documents folder drops LoginConfig.xml and every account folder, so no
  // test sees accounts remembered by an earlier one; ec swallows the error when the folder does
  // not exist.
  void SetUp() override {
    std::error_code ec;
    fs::remove_all(CProjectModuleController::GetInstance()->GetDocumentsProjectPath(), ec);
    GetUserObj().SetOfflineFlag(1);  // no bound-phone query unless a test asks for one
    // Tests that abandon a sign-in check that this flag becomes 1, so it must start at 0.
    GetUserObj().SetExitFlag(0);
  }

  // The window may already have destroyed itself after a successful sign-in, leaving GetHWND()
  // null; the pump lets destruction messages run before the fixture goes away.
  void TearDown() override {
    if (dlg_.GetHWND()) win::DestroyWindow(dlg_.GetHWND());
    win::PumpMessages();
  }

  // The pump handles the messages the window posts while opening, so the remembered accounts and
  // the layout are in place before a test reads controls.
  void Open() {
    ASSERT_TRUE(dlg_.CreateLoginWindow());
    dlg_.ShowWindow(true, true);
    driver_ = std::make_unique<WindowDriver>(dlg_);
    driver_->Pump();
  }

  CEditUI* Edit(const char* name) { return driver_->Find<CEditUI>(name); }
  int Page() { return driver_->Find<CTabLayoutUI>("CTabLayoutUI_登录页面")->GetCurSel(); }

  // Select-all and Delete clear what an earlier case or a remembered value left, so typing
  // replaces the text rather than appending to it.
  void TypeInto(const char* name, const std::string& text) {
    driver_->Click(name);
    CEditUI* edit = Edit(name);
    edit->SetSelAll();
    driver_->Key(VK_DELETE);
    driver_->Type(text);
  }

  void TypeCredentials(const std::string& account, const std::string& password) {
    TypeInto("CEditUI_用户账号", account);
    TypeInto("CEditUI_用户密码", password);
  }

  // Delivers a sign-in outcome as a posted message with the code in lParam, the way the result
  // arrives from outside the window, then pumps so the window handles it before the test checks.
  void Result(UINT message, LPARAM code) {
    win::PostMessage(dlg_.GetHWND(), message, 0, code);
    driver_->Pump();
  }

  // All three are disabled while a sign-in runs and enabled again on the input page.
  bool InputsEnabled() {
    return Edit("CEditUI_用户账号")->IsEnabled() && Edit("CEditUI_用户密码")->IsEnabled() &&
           driver_->Find("COptionUI_记住密码")->IsEnabled();
  }

  // Declared before driver_, so driver_ is destroyed first and never outlives the window it
  // drives.
  RecordingLoginDlg dlg_;
  std::unique_ptr<WindowDriver> driver_;
};

TEST_F(LoginDlgTest, BadInputsAreRefusedWithTheirToastAndStartNothing) {
  Open();
  struct Case {
    const char* account;
    const char* password;
    const char* toast;
  };
  // Blank, spaces-only and the text 账号或手机号 all count as an empty account, and the text 密码 counts
  // as an empty password. The account is checked first, so with both empty only the account toast
  // shows.
  const Case cases[] = {
      {"", "secret", "手机号或用户名不能为空！"},
      {"   ", "secret", "手机号或用户名不能为空！"},
      {"账号或手机号", "secret", "手机号或用户名不能为空！"},
      {"", "", "手机号或用户名不能为空！"},
      {"20001", "", "密码不能为空！"},
      {"20001", "密码", "密码不能为空！"},
  };
  // Each case must yield exactly one toast, no job, and the input page with its inputs still
  // usable.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.account) + " / " + c.password);
    dlg_.toasts.clear();
    TypeCredentials(c.account, c.password);
    ASSERT_TRUE(driver_->Click("CButtonUI_登录"));
    EXPECT_EQ(dlg_.toasts, std::vector<std::string>{c.toast});
    EXPECT_TRUE(dlg_.jobs.empty());
    EXPECT_EQ(Page(), ZLoginDlg::kInputPage);
    EXPECT_TRUE(InputsEnabled());
  }
}

// Spaces are stripped from the account (" 1234 5 " becomes "12345") while the password is passed
// on as typed, spaces included.
TEST_F(LoginDlgTest, AGoodSignInStartsOneJobAndEnterWhileItRunsStartsNoOther) {
  Open();
  TypeCredentials(" 1234 5 ", " pass word ");
  driver_->Key(VK_RETURN);
  ASSERT_EQ(dlg_.jobs.size(), 1u);
  EXPECT_EQ(dlg_.jobs[0], std::make_pair(std::string("12345"), std::string(" pass word ")));
  EXPECT_TRUE(dlg_.toasts.empty());
  EXPECT_EQ(Page(), ZLoginDlg::kProgressPage);
  EXPECT_FALSE(InputsEnabled());
  EXPECT_TRUE(dlg_.IsSignInRunning());
  EXPECT_TRUE(driver_->SavePng(ArtifactPath("login_dlg_progress.png")));

  // Enter is tried both through the driver and as a raw WM_KEYDOWN; while the first job runs,
  // neither starts another.
  driver_->Key(VK_RETURN);
  win::PostMessage(dlg_.GetHWND(), WM_KEYDOWN, VK_RETURN, 0);
  driver_->Pump();
  EXPECT_EQ(dlg_.jobs.size(), 1u);

  // A failure gives the input page back; the same account may try again in
  // this process (it holds the account's lock already).
  Result(ZUserObj::kMsgLoginEnded, 10004);
  EXPECT_EQ(dlg_.toasts, std::vector<std::string>{"用户名或密码错误！"});
  EXPECT_EQ(dlg_.pagesUnderToasts, std::vector<int>{ZLoginDlg::kInputPage});
  EXPECT_EQ(Page(), ZLoginDlg::kInputPage);
  EXPECT_TRUE(InputsEnabled());
  EXPECT_FALSE(dlg_.IsSignInRunning());
  // The fields still hold what was typed, so a click alone retries, and no duplicate box appears
  // for this process's own lock.
  ASSERT_TRUE(driver_->Click("CButtonUI_登录"));
  EXPECT_EQ(dlg_.jobs.size(), 2u);
  EXPECT_EQ(dlg_.duplicateBoxes, 0);
}

TEST_F(LoginDlgTest, FailureCodesChooseTheirToast) {
  Open();
  // 10005 and 0 share the network toast; the two named constants pick the offline record messages.
  const std::pair<LPARAM, const char*> cases[] = {
      {10004, "用户名或密码错误！"},
      {10005, "网络异常,请重新登录"},
      {0, "网络异常,请重新登录"},
      {ZUserObj::kLoginEndedNoRecord, "此账号在本机没有可用的登录记录，请联网登录一次后再离线使用。"},
      {ZUserObj::kLoginEndedDamagedRecord, "此账号在本机的登录记录已损坏，请联网登录一次后再离线使用。"}};
  // Each case types again and clicks, so it relies on the previous failure having returned the
  // window to the input page; a result of 0 means the window stayed open.
  for (const auto& [code, toast] : cases) {
    dlg_.toasts.clear();
    dlg_.pagesUnderToasts.clear();
    TypeCredentials("20001", "pw");
    ASSERT_TRUE(driver_->Click("CButtonUI_登录"));
    Result(ZUserObj::kMsgLoginEnded, code);
    EXPECT_EQ(dlg_.toasts, std::vector<std::string>{toast}) << code;
    EXPECT_EQ(dlg_.pagesUnderToasts, std::vector<int>{ZLoginDlg::kInputPage}) << code;
    EXPECT_EQ(dlg_.GetResult(), 0);
  }
}

// A success that arrives after Cancel must not sign in: the exit flag tells the user object to
// stop, no class data is kept, and nothing is written to LoginConfig.xml.
TEST_F(LoginDlgTest, ASignInCancelledBeforeItSucceedsIsAbandoned) {
  Open();
  TypeCredentials("20001", "pw");
  ASSERT_TRUE(driver_->Click("CButtonUI_登录"));
  ASSERT_EQ(Page(), ZLoginDlg::kProgressPage);
  ASSERT_TRUE(driver_->Click("CButtonUI_取消登录"));
  EXPECT_EQ(Page(), ZLoginDlg::kInputPage);
  EXPECT_TRUE(InputsEnabled());
  EXPECT_TRUE(dlg_.IsCancelled());

  // The success message is posted only after the cancel, which is the late-arrival case this test
  // covers.
  Result(ZUserObj::kMsgLoginSucceeded, 0);
  EXPECT_EQ(GetUserObj().GetExitFlag(), 1);
  EXPECT_EQ(GetUserObj().GetClassCount(), 0u);
  EXPECT_TRUE(dlg_.GetHWND() != nullptr) << "the window stays for another attempt";
  EXPECT_EQ(dlg_.GetResult(), 0);
  EXPECT_FALSE(fs::exists(ZLoginDlg::LoginConfigPath())) << "an abandoned sign-in is not remembered";
}

// -1 is the code of a sign-in from local data: it closes the window with 1 and skips the
// bound-phone question.
TEST_F(LoginDlgTest, ASignInFromLocalDataClosesWithOneAndIsRememberedOwnerOnly) {
  Open();
  TypeCredentials("20001", "pw");
  ASSERT_TRUE(driver_->Click("CButtonUI_登录"));
  Result(ZUserObj::kMsgLoginEnded, -1);
  EXPECT_EQ(dlg_.GetResult(), 1);
  EXPECT_EQ(dlg_.bindWindows, 0) << "no bound-phone question on the local-data road";
  EXPECT_EQ(dlg_.GetHWND(), nullptr);

  std::vector<sLoginUser> users;
  ASSERT_TRUE(LoadLoginUsers(ZLoginDlg::LoginConfigPath(), users));
  ASSERT_EQ(users.size(), 1u);
  EXPECT_EQ(users[0].id, "20001");
  // "1" because the remember-password option starts ticked; the next test unticks it.
  EXPECT_EQ(users[0].rmbpw, "1");
  struct stat info {};
  ASSERT_EQ(::stat(ZLoginDlg::LoginConfigPath().c_str(), &info), 0);
  // 0600 is read and write for the owner only, with no access for group or others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(GetUserObj().GetSystemSetting().pswd, "pw");
  EXPECT_EQ(GetUserObj().GetSystemSetting().recordPswd, 1);
}

// Clicking the option toggles it off; with it off, the saved entry has rmbpw "0" and no password
// reaches the system setting.
TEST_F(LoginDlgTest, UntickingRememberPasswordKeepsThePasswordOut) {
  Open();
  TypeCredentials("20002", "secret");
  ASSERT_TRUE(driver_->Click("COptionUI_记住密码"));
  ASSERT_FALSE(driver_->Find<COptionUI>("COptionUI_记住密码")->IsSelected());
  ASSERT_TRUE(driver_->Click("CButtonUI_登录"));
  Result(ZUserObj::kMsgLoginEnded, -1);
  std::vector<sLoginUser> users;
  ASSERT_TRUE(LoadLoginUsers(ZLoginDlg::LoginConfigPath(), users));
  ASSERT_EQ(users.size(), 1u);
  EXPECT_EQ(users[0].rmbpw, "0");
  EXPECT_EQ(GetUserObj().GetSystemSetting().recordPswd, 0);
  EXPECT_EQ(GetUserObj().GetSystemSetting().pswd, "");
}

// Writes one remembered account straight to LoginConfig.xml before the window opens; when is its
// last-sign-in time, which sets the list order.
void Remember(const std::string& id, std::time_t when, const std::string& name, const std::string& phone = {},
              const std::string& type = {}) {
  sLoginUser user;
  user.id = id;
  user.name = name;
  user.PhoneNumber = phone;
  user.LastLoginType = type;
  ASSERT_TRUE(SaveLoginUser(ZLoginDlg::LoginConfigPath(), user, when));
}

// The delete button of the combo's row at index.
CControlUI* DeleteButtonOf(ZComboUI* combo, int index) {
  // Each combo row is a container, and its delete button is found by name anywhere inside it.
  auto* row = static_cast<CContainerUI*>(combo->GetItemAt(index));
  if (!row) return nullptr;
  return row->FindControl([](CControlUI* c) { return c->GetName() == "DelIdCmbList_账号组框"; }, UIFIND_ALL);
}

std::vector<std::string> ComboIds(ZComboUI* combo) {
  std::vector<std::string> ids;
  // Each row's user data holds the account id, whatever the row displays.
  for (int i = 0; i < combo->GetCount(); ++i) ids.push_back(combo->GetItemAt(i)->GetUserData());
  return ids;
}

// Times 100, 300, 200 and 300 are expected to list as 20002, 20004, 20003, 20001; of the two at
// 300, 20002 was saved first.
TEST_F(LoginDlgTest, RememberedAccountsAreListedNewestFirstAndTheNewestIsShown) {
  Remember("20001", 100, "甲");
  Remember("20002", 300, "乙", "13900000002", "1");
  Remember("20003", 200, "丙");
  Remember("20004", 300, "丁", "13900000004", "0");
  Open();
  auto* combo = driver_->Find<ZComboUI>("loginCmbId");
  EXPECT_EQ(ComboIds(combo), (std::vector<std::string>{"20002", "20004", "20003", "20001"}));
  EXPECT_TRUE(combo->IsEnabled());
  // 20002 last signed in by phone (type "1"), so the edit shows its phone rather than its id.
  EXPECT_EQ(Edit("CEditUI_用户账号")->GetText(), "13900000002") << "shown by the phone it signed in with";
  EXPECT_EQ(dlg_.GetCurrentAccount().id, "20002");
  EXPECT_TRUE(driver_->SavePng(ArtifactPath("login_dlg_remembered.png")));

  // Typing a remembered phone number signs in under its user id.
  TypeCredentials("13900000002", "pw");
  EXPECT_EQ(dlg_.GetCurrentAccount().id, "20002");
}

// With the delete-files option ticked, only files directly in the account's folder go; the img
// subfolder and the other account's folder stay.
TEST_F(LoginDlgTest, DeletingAnAccountWithItsFilesLeavesOthersAndSubfolders) {
  Remember("20001", 100, "甲");
  Remember("20002", 200, "乙");
  const std::string docs = CProjectModuleController::GetInstance()->GetDocumentsProjectPath();
  fs::create_directories(docs + "/20002/img");
  fs::create_directories(docs + "/20001");
  testenv::WriteFile(docs + "/20002/workrecords.db", "db");
  testenv::WriteFile(docs + "/20002/img/head.png", "png");
  testenv::WriteFile(docs + "/20001/workrecords.db", "db");
  Open();
  auto* combo = driver_->Find<ZComboUI>("loginCmbId");
  ASSERT_EQ(combo->GetCount(), 2);
  CControlUI* remove = DeleteButtonOf(combo, 0);
  ASSERT_NE(remove, nullptr);
  // The handler is called directly with the row's button rather than through a click on the open
  // drop-down list.
  dlg_.OnDeleteItemClick(remove);
  EXPECT_EQ(dlg_.GetAccountToDelete(), "20002");
  EXPECT_TRUE(driver_->Find("ZVerticalBox_删除账号面板")->IsVisible());
  EXPECT_EQ(driver_->Find("CLabelUI_删除账号")->GetText(), "20002");
  EXPECT_TRUE(driver_->SavePng(ArtifactPath("login_dlg_delete_account.png")));

  ASSERT_TRUE(driver_->Click("COptionUI_删除文件"));
  ASSERT_TRUE(driver_->Click("WaringDeleteItem_删除警告框"));
  EXPECT_FALSE(driver_->Find("ZVerticalBox_删除账号面板")->IsVisible());
  EXPECT_EQ(ComboIds(combo), std::vector<std::string>{"20001"});
  EXPECT_FALSE(fs::exists(docs + "/20002/workrecords.db"));
  EXPECT_EQ(testenv::ReadFile(docs + "/20002/img/head.png"), "png");
  EXPECT_EQ(testenv::ReadFile(docs + "/20001/workrecords.db"), "db");
  // The option is cleared after each deletion, so the next one keeps files unless it is ticked
  // again.
  EXPECT_FALSE(driver_->Find<COptionUI>("COptionUI_删除文件")->IsSelected());
  EXPECT_EQ(dlg_.GetCurrentAccount().id, "20001");

  // The last one goes: an empty, disabled list and an empty account edit.
  dlg_.OnDeleteItemClick(DeleteButtonOf(combo, 0));
  ASSERT_TRUE(driver_->Click("WaringDeleteItem_删除警告框"));
  EXPECT_EQ(combo->GetCount(), 0);
  EXPECT_FALSE(combo->IsEnabled());
  EXPECT_EQ(Edit("CEditUI_用户账号")->GetText(), "");
  EXPECT_EQ(testenv::ReadFile(docs + "/20001/workrecords.db"), "db") << "files stay unless asked";
}

// An id of ".." would name the documents folder's parent; neither the file inside the documents
// folder nor the one beside it may be removed, though the list entry is.
TEST_F(LoginDlgTest, AHostileRememberedIdDeletesNoFiles) {
  const std::string docs = CProjectModuleController::GetInstance()->GetDocumentsProjectPath();
  fs::create_directories(docs);
  testenv::WriteFile(docs + "/keep.txt", "keep");
  testenv::WriteFile(docs + "/../outside.txt", "keep");
  Remember("..", 100, "坏");
  Open();
  auto* combo = driver_->Find<ZComboUI>("loginCmbId");
  ASSERT_EQ(combo->GetCount(), 1);
  dlg_.OnDeleteItemClick(DeleteButtonOf(combo, 0));
  ASSERT_TRUE(driver_->Click("COptionUI_删除文件"));
  ASSERT_TRUE(driver_->Click("WaringDeleteItem_删除警告框"));
  EXPECT_EQ(combo->GetCount(), 0) << "the entry itself goes";
  EXPECT_EQ(testenv::ReadFile(docs + "/keep.txt"), "keep");
  EXPECT_EQ(testenv::ReadFile(docs + "/../outside.txt"), "keep");
}

// A truncated XML file: the window moves it aside unchanged under a ".bad" suffix and opens with
// an empty, disabled list.
TEST_F(LoginDlgTest, AnUnreadableListIsKeptAsideAndGivesAnEmptyList) {
  const std::string path = ZLoginDlg::LoginConfigPath();
  fs::create_directories(fs::path(path).parent_path());
  testenv::WriteFile(path, "<UserIdList><user id=\"1\"");
  Open();
  auto* combo = driver_->Find<ZComboUI>("loginCmbId");
  EXPECT_EQ(combo->GetCount(), 0);
  EXPECT_FALSE(combo->IsEnabled());
  EXPECT_EQ(testenv::ReadFile(path + ".bad"), "<UserIdList><user id=\"1\"");
}

// A second program holding an account's lock, ended by its own pid.
class LockHolder {
 public:
  // The child's stdin is the read end of one pipe and its stdout the write end of the other.
  // O_CLOEXEC keeps the parent's ends out of the child, while dup2 onto 0 and 1 gives the child
  // descriptors without that flag. If either pipe2 fails, the holder stays unlocked with no child.
  explicit LockHolder(const std::string& name) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const std::string program = testenv::ExecutableDir() + "/account_lock_holder";
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(name.c_str()), nullptr};
    // environ passes this process's environment to the child.
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    char line[16] = {};
    // Blocks until the child writes, or until it exits and closes stdout. A failed spawn skips the
    // read, so Locked() is false.
    ssize_t n = pid_ > 0 ? ::read(out[0], line, sizeof line - 1) : -1;
    ::close(out[0]);
    // Locked only when the child's first output is exactly "locked\n".
    locked_ = n > 0 && std::string(line, n) == "locked\n";
  }
  ~LockHolder() { End(); }
  bool Locked() const { return locked_; }
  // Closing the write end gives the child end-of-file on its stdin; waitpid returns only once the
  // child has exited and been reaped. Calling End twice is harmless because both fields are reset.
  void End() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
    if (pid_ > 0) {
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  bool locked_ = false;
};

// The lock name is built the same way the window builds it, so the child holds exactly the lock
// the window will test.
TEST_F(LoginDlgTest, AnAccountAnotherProgramHoldsIsRefusedUntilItEnds) {
  LockHolder other(ProjectName() + "@30003");
  ASSERT_TRUE(other.Locked());
  Open();
  TypeCredentials("30003", "pw");
  ASSERT_TRUE(driver_->Click("CButtonUI_登录"));
  EXPECT_EQ(dlg_.duplicateBoxes, 1);
  EXPECT_TRUE(dlg_.jobs.empty());
  EXPECT_EQ(Page(), ZLoginDlg::kInputPage);
  EXPECT_TRUE(InputsEnabled());

  // Another account is not held.
  TypeCredentials("30004", "pw");
  ASSERT_TRUE(driver_->Click("CButtonUI_登录"));
  EXPECT_EQ(dlg_.jobs.size(), 1u);
  // 10005 ends the 30004 attempt and returns the window to its input page before 30003 is tried
  // again.
  Result(ZUserObj::kMsgLoginEnded, 10005);

  // Once the other program has ended, its lock is free and simply taken.
  other.End();
  TypeCredentials("30003", "pw");
  ASSERT_TRUE(driver_->Click("CButtonUI_登录"));
  // Still 1: the 30003 refusal is not repeated once the child has ended.
  EXPECT_EQ(dlg_.duplicateBoxes, 1);
  ASSERT_EQ(dlg_.jobs.size(), 2u);
  EXPECT_EQ(dlg_.jobs[1].first, "30003");

  // And now this process holds it against others.
  LockHolder third(ProjectName() + "@30003");
  // The third holder cannot take the lock this process now holds; its destructor ends it when the
  // test returns.
  EXPECT_FALSE(third.Locked());
}

// The password is saved under user 20001 through the user object, then the in-memory setting is
// cleared so only what is on disk can fill the field.
TEST_F(LoginDlgTest, ARememberedPasswordIsShownAndTheFirstTypedKeyDropsIt) {
  Remember("20001", 100, "甲");
  sUserInfo info;
  info.userId = 20001;
  GetUserObj().SetUserInfo(info);
  sSystemSetting settings = GetUserObj().GetSystemSetting();
  settings.recordPswd = 1;
  settings.pswd = "saved-pw";
  GetUserObj().SetSystemSetting(settings);
  GetUserObj().SaveSystemSetting();
  // The window reads them back itself.
  GetUserObj().SetSystemSetting(sSystemSetting{});

  Open();
  EXPECT_EQ(Edit("CEditUI_用户账号")->GetText(), "20001");
  EXPECT_EQ(Edit("CEditUI_用户密码")->GetText(), "saved-pw");
  EXPECT_TRUE(Edit("CEditUI_用户密码")->IsPasswordMode());

  driver_->Click("CEditUI_用户密码");
  driver_->Key('X');
  // The first key clears the whole remembered password instead of adding to it, and the account's
  // token is dropped with it.
  EXPECT_EQ(Edit("CEditUI_用户密码")->GetText(), "") << "a remembered password is never mixed with typed text";
  EXPECT_EQ(dlg_.GetCurrentAccount().token, "");
}

// The posted task runs inside the binding window's modal loop, finds it by class, checks its mode
// and owner, and closes it with 2, which is what OpenRealBindWindow must return.
TEST_F(LoginDlgTest, TheBindingWindowOpensInBindingModeAndItsCloseButtonRefuses) {
  Open();
  bool seen = false;
  win::PostTask(dlg_.GetHWND(), [&seen] {
    HWND bind = win::FindWindow("CRegisterAccountWnd", nullptr);
    auto* window = dynamic_cast<CRegisterAccountWnd*>(CWindowWnd::FromHandle(bind));
    seen = window && window->GetMode() == CRegisterAccountWnd::kBindPhoneMode && window->GetOwner() != nullptr;
    if (window) window->Close(2);
  });
  EXPECT_EQ(dlg_.OpenRealBindWindow(), 2);
  EXPECT_TRUE(seen);
}

// standin_ is constructed with the fixture, before SetUp checks that it is running.
class LoginDlgServiceTest : public LoginDlgTest {
 protected:
  void SetUp() override {
    LoginDlgTest::SetUp();
    ASSERT_TRUE(standin_.IsRunning()) << standin_.error();
    // Releases the process-wide web API instance before each test that uses the service.
    ZWebApiObj::ReleaseInstance(ZWebApiObj::GetInstance());
  }
  standin::testing::StandinServiceProcess standin_;
};

// Spaces in the typed phone are removed; the job is started under the user id the service returns,
// while the typed phone is kept as the third argument.
TEST_F(LoginDlgServiceTest, APhoneNumberSignsInUnderItsUserIdAndItsLock) {
  Remember(std::to_string(standin::demo::kTeacherUserId), 100, "王丽华");
  Open();
  TypeCredentials("139 1234 5678", standin::demo::kTeacherPassword);
  ASSERT_TRUE(driver_->Click("CButtonUI_登录"));
  ASSERT_EQ(dlg_.jobs.size(), 1u) << (dlg_.toasts.empty() ? "" : dlg_.toasts[0]);
  EXPECT_EQ(dlg_.jobs[0].first, std::to_string(standin::demo::kTeacherUserId));
  EXPECT_EQ(dlg_.typedAccounts, std::vector<std::string>{standin::demo::kTeacherMobile})
      << "the offline record is kept under the phone as typed";
  EXPECT_EQ(dlg_.GetCurrentAccount().PhoneNumber, standin::demo::kTeacherMobile);
  EXPECT_EQ(dlg_.GetCurrentAccount().LastLoginType, "1");
  // The lock is taken under the user id, not the phone.
  EXPECT_TRUE(win::NamedMutex::Exists(ProjectName() + "@" + std::to_string(standin::demo::kTeacherUserId)));
}

// With the service stopped the phone cannot be resolved, so the job gets the phone itself, and the
// current account is the remembered one with that phone.
TEST_F(LoginDlgServiceTest, APhoneNumberWithTheServiceUnreachableGoesToTheSignInJobAsTyped) {
  Remember(std::to_string(standin::demo::kTeacherUserId), 100, "王丽华", standin::demo::kTeacherMobile);
  standin_.Stop();
  Open();
  TypeCredentials(standin::demo::kTeacherMobile, standin::demo::kTeacherPassword);
  ASSERT_TRUE(driver_->Click("CButtonUI_登录"));
  ASSERT_EQ(dlg_.jobs.size(), 1u) << (dlg_.toasts.empty() ? "" : dlg_.toasts[0]);
  EXPECT_EQ(dlg_.jobs[0].first, standin::demo::kTeacherMobile);
  EXPECT_EQ(dlg_.typedAccounts, std::vector<std::string>{standin::demo::kTeacherMobile});
  EXPECT_EQ(dlg_.GetCurrentAccount().id, std::to_string(standin::demo::kTeacherUserId))
      << "the remembered account of that phone is shown";
}

// An unknown phone gives the general failure toast, and no lock is created under the number.
TEST_F(LoginDlgServiceTest, AnUnknownPhoneNumberFailsWithoutTakingALock) {
  Open();
  TypeCredentials("13000000000", "pw");
  ASSERT_TRUE(driver_->Click("CButtonUI_登录"));
  EXPECT_EQ(dlg_.toasts, std::vector<std::string>{"登录失败！"});
  EXPECT_EQ(dlg_.pagesUnderToasts, std::vector<int>{ZLoginDlg::kInputPage});
  EXPECT_TRUE(dlg_.jobs.empty());
  EXPECT_EQ(Page(), ZLoginDlg::kInputPage);
  EXPECT_TRUE(InputsEnabled());
  EXPECT_FALSE(win::NamedMutex::Exists(ProjectName() + "@13000000000"));
}

// What a toast showed, looked at on the test's clock from the moment it
// appeared: once while it should still be up, once when it should be gone.
struct ToastSighting {
  // The text read from the toast window found by class name.
  std::string text;
  // True only if the toast is owned by the sign-in window and visible.
  bool overTheWindow = false;
  bool withinTheWindowsWidth = false;
  // The sign-in window's page at the moment the toast was on screen; -1 means it was never read.
  int pageBeneath = -1;
  // Still a visible window after firstLookMs on the manual clock.
  bool upAtFirstLook = false;
  // No longer a window after secondLookMs and a message pump.
  bool goneAtSecondLook = false;
};

// A refusal stays as long as a teacher needs to read it, in the same toast
// as every other: a short one its second, the offline refusal's instruction
// of thirty characters more than three seconds; both lie within the
// window's width over its input page and close by themselves.
TEST_F(LoginDlgServiceTest, ARefusalStaysLongEnoughToReadAndThenCloses) {
  // With the service stopped and no remembered record of 20001, the real job refuses offline.
  standin_.Stop();  // the sign-in goes offline, where no record names the account
  toolkit::testing::ScopedManualClock clock;
  struct Case {
    const char* password;
    const char* refusal;
    UINT firstLookMs;
    UINT secondLookMs;
  };
  // An empty password is refused at once: up at 999 ms, gone at 1000. The offline instruction must
  // still be up at 3000 ms and gone by kLongestMs.
  const Case cases[] = {
      {"", "密码不能为空！", 999, 1000},
      {"pw", "此账号在本机没有可用的登录记录，请联网登录一次后再离线使用。", 3000, CAutoMsgBox::kLongestMs},
  };
  // Needed so the second case's refusal comes from the real sign-in job rather than a posted
  // result.
  dlg_.realSignInJob = true;
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal);
    std::optional<ToastSighting> seen;
    // Runs inside the toast's modal loop. Advancing the manual clock and pumping lets the toast's
    // own timer close it; if it did not close, the toast is closed here so the modal loop and the
    // test can go on.
    dlg_.whileToastShows = [&] {
      HWND toast = win::FindWindow("CAutoMsgBox", nullptr);
      auto* box = dynamic_cast<CAutoMsgBox*>(CWindowWnd::FromHandle(toast));
      seen.emplace();
      if (!box) return;
      seen->text = box->GetText();
      seen->overTheWindow = box->GetOwner() == dlg_.GetHWND() && win::IsWindowVisible(toast);
      const RECT window = dlg_.GetWindowRect(), shown = box->GetWindowRect();
      seen->withinTheWindowsWidth = shown.left >= window.left && shown.right <= window.right;
      seen->pageBeneath = Page();
      clock.Advance(c.firstLookMs);
      seen->upAtFirstLook = win::IsWindow(toast) && win::IsWindowVisible(toast);
      // The second advance is the difference, so the toast has then been up secondLookMs in total.
      clock.Advance(c.secondLookMs - c.firstLookMs);
      win::PumpMessages();
      seen->goneAtSecondLook = !win::IsWindow(toast);
      if (!seen->goneAtSecondLook) box->Close(0);
    };
    TypeCredentials("20001", c.password);
    ASSERT_TRUE(driver_->Click("CButtonUI_登录"));
    // The offline refusal comes from the user object's worker.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The refusal arrives from a worker thread, so the test pumps in real time, with a 30 s cap,
    // until the hook has run.
    win::PumpMessagesUntil([&] { return seen || std::chrono::steady_clock::now() > limit; });
    ASSERT_TRUE(seen) << "no toast";
    EXPECT_EQ(seen->text, c.refusal);
    EXPECT_TRUE(seen->overTheWindow);
    EXPECT_TRUE(seen->withinTheWindowsWidth);
    EXPECT_EQ(seen->pageBeneath, ZLoginDlg::kInputPage);
    EXPECT_TRUE(seen->upAtFirstLook) << c.firstLookMs << " ms after it appeared";
    EXPECT_TRUE(seen->goneAtSecondLook) << c.secondLookMs << " ms after it appeared";
    EXPECT_EQ(Page(), ZLoginDlg::kInputPage);
    // What was typed stays for another attempt.
    EXPECT_EQ(Edit("CEditUI_用户账号")->GetText(), "20001");
    EXPECT_EQ(Edit("CEditUI_用户密码")->GetText(), c.password);
    EXPECT_TRUE(InputsEnabled());
  }
  // The hook captures locals of the loop, so it is cleared before they go; the worker the real job
  // started is stopped before the test ends.
  dlg_.whileToastShows = nullptr;
  GetUserObj().StopWorkThread();
}

// Offline flag 0 turns on the bound-phone query after an online success; with bindResult 0 the
// sign-in is abandoned: result 0, the input page, and exit flag 1.
TEST_F(LoginDlgServiceTest, AnOnlineSignInWithoutABoundPhoneAsksForOneAndAbandonsWhenRefused) {
  GetUserObj().SetOfflineFlag(0);
  // Nobody is signed in at the client: the bound-phone query is refused.
  Open();
  TypeCredentials("20009", "pw");
  ASSERT_TRUE(driver_->Click("CButtonUI_登录"));
  dlg_.bindResult = 0;
  Result(ZUserObj::kMsgLoginSucceeded, 0);
  EXPECT_EQ(dlg_.bindWindows, 1);
  EXPECT_EQ(dlg_.GetResult(), 0);
  EXPECT_EQ(Page(), ZLoginDlg::kInputPage);
  EXPECT_EQ(GetUserObj().GetExitFlag(), 1);

  // Bound in the binding window: the sign-in goes through.
  GetUserObj().SetExitFlag(0);
  // The typed account and password are still there, so a click alone signs in again.
  ASSERT_TRUE(driver_->Click("CButtonUI_登录"));
  // Set after the click but before the success message, because the binding window is only asked
  // for when that message is handled.
  dlg_.bindResult = 1;
  Result(ZUserObj::kMsgLoginSucceeded, 0);
  EXPECT_EQ(dlg_.bindWindows, 2);
  EXPECT_EQ(dlg_.GetResult(), 1);
}

}  // namespace
