// The main frame on the offscreen host with the rendered skin and the
// shipped brand: its tree, page switching by clicks and by messages (with
// the refusal while copy requests wait), the unread count on the title
// bar, hiding to the tray and coming back, the refused-token notice, the
// help-menu commands, exit with the copy prompt, the review page, and
// maximising onto the work area and restoring.
// The windows the frame opens are answered by the test's subclass.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <utility>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/toolkit/offscreen_host.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "account/class_window_openers.h"
#include "account/user_info_page.h"
#include "account/user_info_window_openers.h"
#include "app/main_frame.h"
#include "app/msg_mailer_page.h"
#include "app/tests/frame_test_support.h"
#include "check/review_paper_page.h"
#include "reports/job_report_panel.h"
#include "reports/report_page.h"
#include "shell/helpers_path.h"
#include "shell/project_module_controller.h"
#include "ui/message_box.h"
#include "store/answer_item_db.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"
#include "userdata/new_work_query_agent.h"
#include "userdata/unopened_dbs.h"
#include "userdata/server_state_query_agent.h"
#include "userdata/user_obj.h"
#include "userdata/work_synchroniz_mng.h"

namespace {

// A collected homework registered for copying, not copied yet.
void AddCopyTask(const std::string& folder) {
  sWorkSyncInfo task;
  task.strFolder = folder;
  GetWorkSynchronizMng().AddPulledWork(task);
}

// The copy manager is process-wide and keeps its tasks, drive and "copy
// started" mark for the run; each case starts as a run does, with none.
void ForgetCopies() {
  ZWorkSynchronizMng& copier = GetWorkSynchronizMng();
  copier.StopWorkThread();
  std::vector<sWorkSyncInfo> tasks;
  copier.GetCopyTasks(tasks);
  for (const sWorkSyncInfo& task : tasks) copier.RemovePulledWork(task.strWorkId);
  copier.SetCopyStarted(0);
  copier.SetTargetDrive("");
}

using toolkit::testing::WindowDriver;

// What the frame asked for, kept beyond the frame, which deletes itself
// when its window goes.
std::vector<std::string> g_calls;
int g_firstClassWindows = 0;

// A frame whose windows are answered by the test.
class TestFrame : public ZMainFrame {
 public:
  std::vector<std::string>& calls = g_calls;
  UINT offlineAnswer = 2;
  UINT copyAnswer = 2;
  UINT leaveCopyingAnswer = IDCANCEL;
  // Sent again from inside the notice, as a second refusal would be.
  bool refuseAgainWhileNoticeShows = false;

 protected:
  void PopupHelpMenu(POINT, bool clamp) override { calls.push_back(clamp ? "menu:clamped" : "menu:above"); }
  UINT RunOfflineNotice() override {
    calls.push_back("notice");
    if (refuseAgainWhileNoticeShows) SendMessage(kMsgTokenInvalid, 0, 0);
    return offlineAnswer;
  }
  void OpenAboutWindow() override { calls.push_back("about"); }
  void RunAdviserWindow() override { calls.push_back("adviser"); }
  UINT RunCopyPrompt() override {
    calls.push_back("copyprompt");
    return copyAnswer;
  }
  UINT AskToLeaveCopying() override {
    calls.push_back("leavecopying");
    return leaveCopyingAnswer;
  }
  void OpenAddress(const std::string& address) override { calls.push_back("open:" + address); }
  // Counted apart: the frame's start asks once in every test.
  void RunFirstClassWindow() override { ++g_firstClassWindows; }
  void StartNewInstance() override { calls.push_back("restart"); }
};

class MainFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CProjectModuleController::GetInstance()->LoadFromResource());
    CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
    SetSkinImageFolder(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
    sUserInfo teacher;
    teacher.userId = 12345;
    teacher.realName = "王老师";
    GetUserObj().SetUserInfo(teacher);
    GetUserObj().SetOfflineFlag(0);
    g_calls.clear();
    g_firstClassWindows = 0;
    ForgetCopies();
    ASSERT_EQ(GetWorkSynchronizMng().GetTaskCount(), 0);
    // No service here: the class page's load fails and would ask to retry.
    GetClassWindowOpeners().messageBox = [](HWND, const std::string&, const std::string&, UINT) -> UINT { return 2; };
    GetClassWindowOpeners().toast = [](HWND, const std::string&, UINT) {};
    frame = new TestFrame;
    SetMainFramePointer(frame);
    ASSERT_NE(frame->Create(nullptr, "", 0x10CF0000, 0x100), nullptr);
    hwnd = frame->GetHWND();
    driver = std::make_unique<WindowDriver>(*frame);
    driver->Pump();
  }
  void TearDown() override {
    GetUserObj().KillUnreadMsgTimer();
    SetMainFramePointer(nullptr);
    if (win::IsWindow(hwnd)) win::DestroyWindow(hwnd);  // the frame deletes itself
    ResetClassWindowOpeners();
    ResetUserInfoWindowOpeners();
    // The frame's start set workers going; none may outlive the test into
    // the process's exit, where the objects it uses are destroyed.
    GetUserObj().StopWorkThread();
    StopServerStateQueryAgent();
    StopNewWorkQueryAgent();
  }

  CControlUI* Find(const std::string& name) { return frame->GetPaintManager().FindControl(name); }
  bool IsOptionSelected(int index) {
    auto* option = dynamic_cast<COptionUI*>(Find(ZMainFrame::OptionName(index)));
    return option && option->IsSelected();
  }
  SIZE MarkPosition() { return Find(ZMainFrame::kSelectionMarkName)->GetFixedXY(); }

  TestFrame* frame = nullptr;
  HWND hwnd = nullptr;
  std::unique_ptr<WindowDriver> driver;
};

TEST_F(MainFrameTest, IsFoundByItsClassAndMarkedForASecondStart) {
  const CProjectModuleController& brand = *CProjectModuleController::GetInstance();
  EXPECT_EQ(win::GetClassName(hwnd), "ZMainFrameBrelo");
  EXPECT_EQ(win::GetProp(hwnd, "DEFAULTMARK_VESTRA_Brelo"), brand.hprop);
  const std::vector<HWND> registered = GetUserObj().GetRegisteredWindows();
  EXPECT_NE(std::find(registered.begin(), registered.end(), hwnd), registered.end());
  EXPECT_EQ(GetMainFrameWindow(), hwnd);
}

TEST_F(MainFrameTest, HoldsSixPagesAndStartsOnTheFirst) {
  auto* tabs = dynamic_cast<CTabLayoutUI*>(Find(ZMainFrame::kPageTabsName));
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->GetCount(), ZMainFrame::kPageCount);
  for (int i = 0; i < ZMainFrame::kPageCount; ++i) {
    EXPECT_EQ(tabs->GetItemAt(i)->GetName(), ZMainFrame::PageName(i)) << i;
    EXPECT_NE(Find(ZMainFrame::OptionName(i)), nullptr) << i;
  }
  EXPECT_EQ(frame->GetCurrentPage(), 0);
  EXPECT_TRUE(IsOptionSelected(0));
  for (const char* name : {"btnDownMenu", "btnMin", "btnMax", "btnClose", ZMainFrame::kMailButtonName})
    EXPECT_NE(Find(name), nullptr) << name;
  EXPECT_FALSE(Find("btnRestore")->IsVisible());
  EXPECT_FALSE(frame->GetMailerPage()->IsVisible());
}

TEST_F(MainFrameTest, TheServiceSwitchNoticeOpensTheServiceChoiceOfTheTeachersPage) {
  int opened = 0;
  HWND parent = nullptr;
  GetUserInfoWindowOpeners().selectService = [&](HWND window) -> UINT {
    ++opened;
    parent = window;
    return 2;
  };
  CControlUI* page = Find(ZMainFrame::PageName(4));
  ASSERT_NE(dynamic_cast<ZUserInfoPage*>(page), nullptr);
  frame->GetPaintManager().SendNotify(page, "Notify_切换服务");
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(parent, hwnd);
  // Posted, as the wizard sends it.
  frame->GetPaintManager().SendNotify(page, "Notify_切换服务", 0, 0, true);
  driver->Pump();
  EXPECT_EQ(opened, 2);
}

TEST_F(MainFrameTest, ClickingAnOptionSwitchesPageAndMovesTheMark) {
  for (int index : {1, 2, 3, 4, 5, 0}) {
    ASSERT_TRUE(driver->Click(ZMainFrame::OptionName(index))) << index;
    EXPECT_EQ(frame->GetCurrentPage(), index);
    EXPECT_TRUE(IsOptionSelected(index));
    EXPECT_EQ(MarkPosition().cx, 82);
    EXPECT_EQ(MarkPosition().cy, 115 + 100 * index);
  }
}

TEST_F(MainFrameTest, MessagesSwitchPages) {
  win::PostMessage(hwnd, ZMainFrame::kMsgShowCheckPage, 0, 0);
  driver->Pump();
  EXPECT_EQ(frame->GetCurrentPage(), 1);
  EXPECT_EQ(MarkPosition().cy, 215);

  // A unit-test report request opens the report page's analysis of that
  // unit test, also when the analysis view is on show already. The panel
  // lists the classes whose unit tests this computer holds.
  ZLockedDbObj& answers = GetUserObj().GetAnswerItemDb();
  ASSERT_EQ(OpenAnswerItemDbAt(answers, testenv::MakeTempDir("answers") + "/" + kAnswerItemDbFileName), 0);
  for (auto [classId, name] : {std::pair{52011, "三年级(1)班"}, std::pair{52012, "三年级(2)班"}}) {
    ClassRecord record;
    record.classId = classId;
    record.className = name;
    ASSERT_EQ(GetUserObj().AppendClassObj(record), 1);
  }
  ASSERT_TRUE(ZDbObj::IsOk(CreateExaminationTable(answers, 52011, 7001, "第一单元测试")));
  ASSERT_TRUE(ZDbObj::IsOk(CreateExaminationTable(answers, 52012, 7002, "第二单元测试")));
  for (auto [classId, unitTestId] : {std::pair{52011, 7001}, std::pair{52012, 7002}}) {
    TNotifyUI report;
    report.sType = "Notify_查看单元测试作业分析报告";
    report.pSender = Find(ZMainFrame::OptionName(0));
    report.wParam = static_cast<WPARAM>(classId);
    report.lParam = static_cast<LPARAM>(unitTestId);
    frame->Notify(report);
    EXPECT_EQ(frame->GetCurrentPage(), 2);
    EXPECT_TRUE(IsOptionSelected(2));
    auto* option = dynamic_cast<COptionUI*>(Find(ZReportPage::kAnalysisOption));
    ASSERT_NE(option, nullptr);
    EXPECT_TRUE(option->IsSelected());
    auto* page = dynamic_cast<ZReportPage*>(Find(ZMainFrame::PageName(2)));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetContentTab()->GetCurSel(), 1);
    auto* panel = dynamic_cast<ZJobReportPanle*>(Find(ZReportPage::kAnalysisPanel));
    ASSERT_EQ(panel, page->GetAnalysisPanel());
    EXPECT_EQ(panel->GetShownClassId(), classId);
    EXPECT_EQ(panel->GetShownUnitTestId(), unitTestId);
  }
  GetUserObj().DeleteClassObjects();
  answers.db.Close();
}

// A copy listener that holds the copy worker inside a copy's last call until
// released, so that a request posted meanwhile stays waiting while the frame
// asks.
class HoldingCopyListener : public WorkSynchronizNotify {
 public:
  void OnSyncProgress(std::int32_t) override {}
  void OnWorkCopyState(const std::string&, std::int32_t, std::int32_t percent) override {
    if (percent != 0) return;
    std::unique_lock lock(mutex_);
    entered_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return released_; });
  }
  bool WaitEntered() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return entered_; });
  }
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool entered_ = false;
  bool released_ = false;
};

TEST_F(MainFrameTest, WaitingCopyRequestsAskBeforeThePageChanges) {
  ZWorkSynchronizMng& copier = GetWorkSynchronizMng();
  EXPECT_FALSE(copier.HasWaitingRequests());
  HoldingCopyListener holder;
  copier.RegisterNotify(&holder);
  AddCopyTask("/data/held");
  ASSERT_EQ(copier.StartCopy("/data/held"), 1);
  ASSERT_TRUE(holder.WaitEntered());
  // Told its end, the held copy waits no more; the next one waits behind it.
  EXPECT_FALSE(copier.HasWaitingRequests());
  AddCopyTask("/data/next");
  ASSERT_EQ(copier.StartCopy("/data/next"), 1);
  ASSERT_TRUE(copier.HasWaitingRequests());
  const std::vector<std::pair<std::string, std::int32_t>> tasks = {
      {"/data/a", ZWorkSynchronizMng::kTaskQueued},
      {"/data/b", ZWorkSynchronizMng::kTaskDone},
      {"/data/c", ZWorkSynchronizMng::kTaskCopying}};
  for (const auto& [folder, state] : tasks) {
    sWorkSyncInfo task;
    task.strFolder = folder;
    copier.AddPulledWork(task);
    copier.SetTaskState(folder, state);
  }
  auto states = [&copier] {
    std::vector<sWorkSyncInfo> all;
    copier.GetCopyTasks(all);
    std::map<std::string, std::int32_t> byFolder;
    for (const sWorkSyncInfo& task : all) byFolder[task.strFolder] = task.nState;
    return byFolder;
  };

  // Without a drive the held copy wrote nothing and left its task "not copied".
  frame->leaveCopyingAnswer = IDCANCEL;
  frame->SelectPage(2);
  EXPECT_EQ(frame->GetCurrentPage(), 0);
  EXPECT_FALSE(IsOptionSelected(2));
  EXPECT_EQ(states(), (std::map<std::string, std::int32_t>{
                          {"/data/a", 1}, {"/data/b", 3}, {"/data/c", 2}, {"/data/held", 0}, {"/data/next", 1}}));

  frame->leaveCopyingAnswer = IDOK;
  frame->SelectPage(2);
  EXPECT_EQ(frame->GetCurrentPage(), 2);
  EXPECT_EQ(states(), (std::map<std::string, std::int32_t>{
                          {"/data/a", 0}, {"/data/b", 3}, {"/data/c", 0}, {"/data/held", 0}, {"/data/next", 0}}));
  EXPECT_EQ(std::count(frame->calls.begin(), frame->calls.end(), "leavecopying"), 2);

  // Once the copy ends nothing waits, and a page change asks nothing.
  holder.Release();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (copier.HasWaitingRequests() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  copier.StopWorkThread();
  copier.UnRegisterNotify(&holder);
  EXPECT_FALSE(copier.HasWaitingRequests());
  frame->SelectPage(1);
  EXPECT_EQ(frame->GetCurrentPage(), 1);
  EXPECT_EQ(std::count(frame->calls.begin(), frame->calls.end(), "leavecopying"), 2);
}

TEST_F(MainFrameTest, OfflineStartDisablesFourOptionsAndOpensTheCheckingPage) {
  win::DestroyWindow(hwnd);
  GetUserObj().SetOfflineFlag(1);
  frame = new TestFrame;
  ASSERT_NE(frame->Create(nullptr, "", 0x10CF0000, 0x100), nullptr);
  hwnd = frame->GetHWND();
  EXPECT_EQ(frame->GetCurrentPage(), 1);
  EXPECT_TRUE(IsOptionSelected(1));
  for (int index : {0, 2, 3, 4}) EXPECT_FALSE(Find(ZMainFrame::OptionName(index))->IsEnabled()) << index;
  EXPECT_TRUE(Find(ZMainFrame::OptionName(1))->IsEnabled());
  EXPECT_TRUE(Find(ZMainFrame::OptionName(5))->IsVisible());
  GetUserObj().SetOfflineFlag(0);
}

TEST_F(MainFrameTest, ATeacherWithoutAClassIsAskedToCreateOne) {
  // The frame's start posted the first-run check; this teacher has no class
  // and no service answers the list.
  driver->Pump();
  EXPECT_EQ(g_firstClassWindows, 1);
}

// A database the sign-in could not open is named once, in a warning box
// over the frame, with the records it holds; the frame's next start check
// shows nothing. Each box is kept as a picture.
TEST_F(MainFrameTest, AnUnopenedDatabaseIsNamedOnceInAWarningOverTheFrame) {
  for (const char* file : {"userrelation.db", "workrecords.db", "Setting.db", "AnswerItemV3.db"}) {
    SCOPED_TRACE(file);
    GetUserObj().LogUnopenedDb(file, 12345);
    std::vector<std::string> shown;
    const auto readBox = [&] {
      HWND boxWindow = win::FindWindow("ZMessageBoxDlg", nullptr);
      auto* box = dynamic_cast<ZMessageBoxDlg*>(CWindowWnd::FromHandle(boxWindow));
      if (!box) return;
      shown.push_back(box->GetTextControl()->GetText());
      WindowDriver(*box).SavePng(frame_test::ArtifactPath(std::string("unopened_") + file + ".png"));
      box->Close(1);
    };
    for (int start = 0; start < 2; ++start) {
      win::PostMessage(hwnd, ZMainFrame::kMsgFirstRunCheck, 0, 0);
      win::PostTask(hwnd, readBox);
      driver->Pump();
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], UnopenedDbsNotice({file}));
    EXPECT_NE(shown[0].find(file), std::string::npos);
  }
}

TEST(MailPageCount, IsTheCeilingOfTenPerPage) {
  struct Case {
    std::uint32_t unread;
    int pages;
  };
  for (const Case& c : {Case{0, 0}, {1, 1}, {9, 1}, {10, 1}, {11, 2}, {25, 3}, {30, 3}})
    EXPECT_EQ(ZMainFrame::MailPageCountFor(c.unread), c.pages) << c.unread;
}

TEST_F(MainFrameTest, UnreadCountRisesOnlyWithAHigherCount) {
  auto* button = dynamic_cast<CButtonUI*>(Find(ZMainFrame::kMailButtonName));
  ASSERT_NE(button, nullptr);
  const std::string plainImage = button->GetNormalImage();
  struct Step {
    WPARAM posted;
    std::uint32_t kept;
    const char* text;
  };
  for (const Step& s : {Step{3, 3, "3"}, Step{2, 3, "3"}, Step{3, 3, "3"}, Step{12, 12, "12"}}) {
    win::PostMessage(hwnd, ZMainFrame::kMsgUnreadMailCount, s.posted, 0);
    driver->Pump();
    EXPECT_EQ(frame->GetUnreadCount(), s.kept) << s.posted;
    EXPECT_EQ(button->GetText(), s.text) << s.posted;
  }
  EXPECT_NE(button->GetNormalImage().find("source='0,52,32,78'"), std::string::npos);
  EXPECT_NE(button->GetNormalImage(), plainImage);
}

TEST_F(MainFrameTest, ANewWorkCountReachesTheRegisteredListeners) {
  struct Listener : INewWorkQueryNotify {
    Listener() { RegisterNewWorkNotify(this); }
    ~Listener() override { UnRegisterNewWorkNotify(this); }
    void OnNewWorkQueryResult(std::uint32_t low, std::uint32_t high, std::int32_t count) override {
      calls.push_back({low, high, count});
    }
    std::vector<std::tuple<std::uint32_t, std::uint32_t, std::int32_t>> calls;
  } listener;
  EXPECT_EQ(GetNewWorkQueryAgent().GetMainWindow(), hwnd) << "the agent posts its counts to the frame";
  win::PostMessage(hwnd, ZMainFrame::kMsgNewWorkResult, 1001, 6);
  GetNewWorkQueryAgent().PostResult(1002, 0, 0);
  driver->Pump();
  EXPECT_EQ(listener.calls, (std::vector<std::tuple<std::uint32_t, std::uint32_t, std::int32_t>>{
                                {1001, 0, 6}, {1002, 0, 0}}));
}

TEST_F(MainFrameTest, CloseAndMinimiseHideToTheTrayAndItsClickShowsAgain) {
  frame->ShowWindow(true, true);
  for (const char* button : {"btnClose", "btnMin"}) {
    ASSERT_TRUE(win::IsWindowVisible(hwnd));
    ASSERT_TRUE(driver->Click(button)) << button;
    driver->Pump();
    EXPECT_FALSE(win::IsWindowVisible(hwnd)) << button;
    EXPECT_TRUE(win::IsWindow(hwnd)) << button;
    win::PostMessage(hwnd, ZMainFrame::kMsgTrayNotify, ZMainFrame::kTrayIconId, WM_LBUTTONDOWN);
    driver->Pump();
    EXPECT_TRUE(win::IsWindowVisible(hwnd)) << button;
  }
}

TEST_F(MainFrameTest, ASecondStartShowsTheHiddenWindow) {
  frame->ShowWindow(false, false);
  win::PostMessage(hwnd, ZMainFrame::kMsgShowFromSecondStart, 0, 0);
  driver->Pump();
  EXPECT_TRUE(win::IsWindowVisible(hwnd));
}

TEST_F(MainFrameTest, TrayRightClickPopsTheHelpMenuAboveThePointer) {
  win::PostMessage(hwnd, ZMainFrame::kMsgTrayNotify, ZMainFrame::kTrayIconId, WM_RBUTTONDOWN);
  driver->Pump();
  ASSERT_TRUE(driver->Click("btnDownMenu"));
  EXPECT_EQ(frame->calls, (std::vector<std::string>{"menu:above", "menu:clamped"}));
}

TEST_F(MainFrameTest, HelpMenuChoicesRunTheirCommands) {
  const std::string faq = CProjectModuleController::GetInstance()->commonproblemurl;
  struct Case {
    WPARAM menuId;
    LPARAM item;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {0, ZMainFrame::kCmdCommonProblems, {"open:" + faq}},
      {0, ZMainFrame::kCmdAdviser, {"adviser"}},
      {0, ZMainFrame::kCmdAbout, {"about"}},
      {0, ZMainFrame::kCmdLiveChat, {}},
      {0, 99, {}},
      {1, ZMainFrame::kCmdAbout, {}},  // another menu's choice
  };
  for (const Case& c : cases) {
    frame->calls.clear();
    win::PostMessage(hwnd, ZMainFrame::kMsgMenuChoice, c.menuId, c.item);
    driver->Pump();
    EXPECT_EQ(frame->calls, c.calls) << c.menuId << "/" << c.item;
    EXPECT_TRUE(win::IsWindow(hwnd));
  }
}

TEST_F(MainFrameTest, ExitWithoutCopyPromptClosesAtOnce) {
  GetWorkSynchronizMng().SetTargetDrive("/media/usb");
  AddCopyTask("/data/work");
  sSystemSetting setting = GetUserObj().GetSystemSetting();
  setting.workCopyNotice = 0;
  GetUserObj().SetSystemSetting(setting);
  win::PostMessage(hwnd, ZMainFrame::kMsgMenuChoice, 0, ZMainFrame::kCmdExit);
  driver->Pump();
  EXPECT_FALSE(win::IsWindow(hwnd));
  setting.workCopyNotice = 1;
  GetUserObj().SetSystemSetting(setting);
}

TEST_F(MainFrameTest, ExitAsksToCopyAndStaysOnTheCopyPageWhenTheTeacherWantsIt) {
  GetWorkSynchronizMng().SetTargetDrive("/media/usb");
  AddCopyTask("/data/work");
  frame->copyAnswer = 1;
  frame->ExitProgram();
  driver->Pump();
  ASSERT_TRUE(win::IsWindow(hwnd));
  EXPECT_EQ(frame->calls, std::vector<std::string>{"copyprompt"});
  EXPECT_EQ(frame->GetCurrentPage(), 5);
  EXPECT_TRUE(IsOptionSelected(5));

  // On the copy page the question is not asked again.
  frame->ExitProgram();
  driver->Pump();
  EXPECT_FALSE(win::IsWindow(hwnd));
  EXPECT_EQ(g_calls, std::vector<std::string>{"copyprompt"});
}

TEST_F(MainFrameTest, ExitEndsWhenTheTeacherDeclinesTheCopy) {
  GetWorkSynchronizMng().SetTargetDrive("/media/usb");
  AddCopyTask("/data/work");
  frame->copyAnswer = 2;
  frame->ExitProgram();
  driver->Pump();
  EXPECT_FALSE(win::IsWindow(hwnd));
  EXPECT_EQ(g_calls, std::vector<std::string>{"copyprompt"});
}

TEST_F(MainFrameTest, ExitWithNothingToCopyDoesNotAsk) {
  GetWorkSynchronizMng().SetTargetDrive("/media/usb");
  frame->ExitProgram();
  driver->Pump();
  EXPECT_FALSE(win::IsWindow(hwnd));
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(GetWorkSynchronizMng().GetCopyStarted(), 1);
}

TEST_F(MainFrameTest, RefusedTokenShowsOneNoticeAndRestartsWhenGivenUp) {
  // Another window of the program, which the restart closes first.
  HWND other = win::CreateMessageWindow({"OtherWindow", "", nullptr, 0, 0},
                                        [](HWND window, UINT msg, WPARAM, LPARAM) -> LRESULT {
                                          if (msg == WM_CLOSE) win::DestroyWindow(window);
                                          return 0;
                                        });
  ASSERT_NE(other, nullptr);
  frame->refuseAgainWhileNoticeShows = true;
  frame->offlineAnswer = 2;
  GetUserObj().NotifyTokenInvalid();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"notice", "restart"}));
  EXPECT_FALSE(win::IsWindow(other));
  driver->Pump();
  EXPECT_FALSE(win::IsWindow(hwnd));
}

TEST_F(MainFrameTest, SigningInAgainKeepsTheProgramGoing) {
  frame->offlineAnswer = 1;
  win::SendMessage(hwnd, ZMainFrame::kMsgTokenInvalid, 0, 0);
  driver->Pump();
  EXPECT_EQ(frame->calls, std::vector<std::string>{"notice"});
  EXPECT_TRUE(win::IsWindow(hwnd));
  EXPECT_FALSE(frame->IsNoticeShowing());
}

// Pages reach the marking page through the route the running frame sets.
TEST_F(MainFrameTest, ReviewPageFillsTheWindowAndRestoresItsState) {
  OpenReviewPaperPage("1_2_key", {});
  auto* root = dynamic_cast<CTabLayoutUI*>(frame->GetPaintManager().GetRoot());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetCurSel(), 1);
  EXPECT_TRUE(win::IsZoomed(hwnd));
  CloseReviewPaperPage();
  EXPECT_EQ(root->GetCurSel(), 0);
  EXPECT_FALSE(win::IsZoomed(hwnd));
  EXPECT_EQ(frame->GetPaintManager().GetCaptionRect().bottom, 35);
}

// The title buttons maximise the frame onto the work area and restore its
// rectangle; a work area that changed under the maximised frame (another
// screen size) is taken when the buttons are synchronised, and restoring
// still returns to the rectangle from before.
TEST_F(MainFrameTest, MaximisedTheFrameTakesTheWorkAreaAndRestoresItsRectangle) {
  struct Case {
    RECT work;
    RECT workLater;
  };
  const Case cases[] = {{{0, 0, 1920, 1040}, {0, 0, 1366, 728}},
                        {{0, 0, 1366, 728}, {0, 0, 1920, 1040}},
                        {{0, 30, 1280, 1024}, {64, 0, 1680, 1050}}};
  const RECT before{100, 80, 1100, 700};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.work.right);
    OffscreenHost::SetScreen(c.work, 1.0);
    frame->SetWindowPos(nullptr, before.left, before.top, before.Width(), before.Height(), SWP_NOZORDER);
    ASSERT_EQ(frame->GetWindowRect(), before);
    EXPECT_TRUE(Find("btnMax")->IsVisible());
    EXPECT_FALSE(Find("btnRestore")->IsVisible());

    EXPECT_TRUE(driver->Click("btnMax"));
    EXPECT_TRUE(win::IsZoomed(hwnd));
    EXPECT_EQ(frame->GetWindowRect(), c.work);
    EXPECT_FALSE(Find("btnMax")->IsVisible());
    EXPECT_TRUE(Find("btnRestore")->IsVisible());

    OffscreenHost::SetScreen(c.workLater, 1.0);
    frame->SyncMaxRestoreButtons();
    EXPECT_TRUE(win::IsZoomed(hwnd));
    EXPECT_EQ(frame->GetWindowRect(), c.workLater);
    EXPECT_TRUE(Find("btnRestore")->IsVisible());

    EXPECT_TRUE(driver->Click("btnRestore"));
    EXPECT_FALSE(win::IsZoomed(hwnd));
    EXPECT_EQ(frame->GetWindowRect(), before);
    EXPECT_TRUE(Find("btnMax")->IsVisible());
    EXPECT_FALSE(Find("btnRestore")->IsVisible());
  }
  OffscreenHost::SetScreen({0, 0, 1920, 1040}, 1.0);
}

}  // namespace
