// The copy page and its prompt dialog on the offscreen host. The page runs
// in a window that plays the main window, against the process-wide copy
// manager with a folder played as the USB disk (BRELO_REMOVABLE_DRIVES):
// the rows and their heights, the reading-mode titles, the one-key copy's
// refusals, a real copy whose reports reach the rows only on the UI thread,
// cancels, and the progress prompt. The windows the page opens are answered
// through its table of openers, which records them. The prompt dialog runs
// as a real modal window driven by posted tasks.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/toolkit/testing/window_driver.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "service/work_info_record.h"
#include "shell/helpers_path.h"
#include "shell/project_module_controller.h"
#include "shell/usb_storage.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"
#include "ui/auto_msg_box.h"
#include "ui/base_dialog.h"
#include "ui/z_progress.h"
#include "check/synchronous_data_element.h"
#include "check/check_page_openers.h"
#include "check/synchronous_data_page.h"
#include "check/synchronous_prompt_wnd.h"
#include "check/tests/synchronous_page_support.h"
#include "userdata/user_obj.h"
#include "store/work_records_db.h"
#include "userdata/work_synchroniz_mng.h"

namespace {

using toolkit::testing::TestWindow;
using toolkit::testing::WindowDriver;
using Mng = ZWorkSynchronizMng;
using synchronous_test::Item;
using synchronous_test::kTeacher;
using synchronous_test::kText;
using synchronous_test::kWords;

// The Windows virtual-key code for F4; the dialog cases post it with WM_SYSKEYDOWN to stand for
// Alt+F4.
constexpr UINT kVkF4 = 0x73;

// Records, in call order, everything the page asked to show through the replaced openers and the
// toast hook. The vectors run in pairs: toasts[i] was shown for toastMs[i] milliseconds, and
// messages[i] had messageFlags[i]. prompts holds the mode of each prompt requested.
struct Opened {
  std::vector<std::string> toasts;
  std::vector<UINT> toastMs;
  std::vector<std::string> messages;
  std::vector<UINT> messageFlags;
  std::vector<int> prompts;
};

// A fatal ASSERT inside a void helper returns only from the helper, so a failed folder creation is
// reported but the calling test carries on.
void Put(const std::string& path, const std::string& bytes) {
  ASSERT_TRUE(EnsureParentFolder(path));
  testenv::WriteFile(path, bytes);
}

// Words has titles for reading types 1 and 2 only, and text for 1 to 3. Any other reading type,
// including 0 and -1, gets an empty title. An empty type, and a type string equal to neither
// constant, both get the text titles.
TEST(FollowReadModuleTitle, NamesTheReadingModeByResourceTypeAndReadingType) {
  struct Case {
    const char* type;
    std::int32_t speaking;
    const char* title;
  };
  const Case cases[] = {
      {kWords, 1, "【单词跟读】"}, {kWords, 2, "【单词通读】"}, {kWords, 3, ""},  {kWords, 0, ""},
      {kText, 1, "【逐句跟读】"},  {kText, 2, "【独立通读】"},  {kText, 3, "【选段背诵】"}, {kText, 4, ""},
      {"", 1, "【逐句跟读】"},     {"A7527F97-14E6-44EF-BF73-3039033F128E", 1, "【逐句跟读】"},
      {kText, -1, ""}};
  for (const Case& c : cases) {
    // Labels each failure with the case's type and reading type, because the loop would otherwise
    // report every case at the same place.
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.speaking));
    EXPECT_EQ(GetFollowReadModuleTitle(Item("x", c.type, c.speaking)), c.title);
  }
}

class SynchronousPage : public ::testing::Test {
 protected:
  // Runs once, before the suite's first test. It loads the module resources and points the paint
  // manager at the skin images, so that the controls the page builds can find their pictures.
  static void SetUpTestSuite() {
    ASSERT_TRUE(CProjectModuleController::GetInstance()->LoadFromResource());
    CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
  }

  // Each test gets a fresh temporary folder, which the variable presents as the only removable
  // drive. The program-copied flag is reset so that each copy copies the program folder again.
  // userFolder_ is where AddHomework and AddUnitTest put their folders. The program folder holds
  // one file, "brelo", whose contents a copy test reads back from the drive.
  void SetUp() override {
    drive_ = testenv::MakeTempDir("usb");
    ASSERT_EQ(setenv(kRemovableDrivesVariable, drive_.c_str(), 1), 0);
    Mng::ResetProgramCopiedForTest();
    sUserInfo teacher;
    teacher.userId = kTeacher;
    GetUserObj().SetUserInfo(teacher);
    userFolder_ = CProjectModuleController::GetInstance()->GetDataPath() + "/" + std::to_string(kTeacher);
    program_ = testenv::MakeTempDir("program");
    Put(program_ + "/brelo", "program");
    Mng& mng = GetWorkSynchronizMng();
    mng.SetProgramFolder(program_);
    mng.SetUserId(kTeacher);
    // Tests start with no target drive. Those that copy set drive_ themselves.
    mng.SetTargetDrive("");

    // The page opens its windows through this table. Here both openers only record the request and
    // answer 1 at once, so no modal window blocks the test.
    CheckPageOpeners& open = GetCheckPageOpeners();
    open.messageBox = [this](HWND, const std::string&, const std::string& text, UINT flags, UINT) {
      opened_.messages.push_back(text);
      opened_.messageFlags.push_back(flags);
      return 1u;
    };
    open.prompt = [this](HWND, int mode) {
      opened_.prompts.push_back(mode);
      return 1u;
    };
  }

  // The driver holds a reference to the window, so it is destroyed first. The page lives in the
  // window's control tree, so page_ is only cleared, never deleted.
  void TearDown() override {
    driver_.reset();
    window_.reset();
    page_ = nullptr;
    SetMainFrameWindow(nullptr);
    Mng& mng = GetWorkSynchronizMng();
    // The worker is stopped before the tasks it reads are removed from the manager, which like the
    // user object outlives every test.
    mng.StopWorkThread();
    for (const std::string& workId : workIds_) mng.RemovePulledWork(workId);
    for (auto [classId, codeId] : unitTests_) mng.RemovePulledUnitTest(classId, codeId);
    for (const std::string& folder : deleteFolders_) GetUserObj().RemoveDeleteTask(folder);
    mng.SetTargetDrive("");
    // Runs whatever the worker or the page still posted while the recording openers are in place.
    // Only after that are the openers restored and the records database closed.
    win::PumpMessages();
    ResetCheckPageOpeners();
    CloseWorkRecordsDb();
  }

  // A collected homework: its folder with a file, its task, and its
  // published record with the given content items.
  std::string AddHomework(const std::string& workId, const std::string& title, std::int64_t added,
                          const std::vector<WorkInfo4>& contents) {
    // The Doodle file's contents name the work id, so a copy test can tell which folder reached
    // the drive.
    const std::string folder = userFolder_ + "/MyJob/" + workId;
    Put(folder + "/Doodle/1.png", "doodle of " + workId);
    sWorkSyncInfo task;
    task.strTitle = title;
    task.strTarget = "三年级(2)班";
    task.strFolder = folder;
    task.strWorkId = workId;
    // `added` orders the rows: the page lists larger values first.
    task.nKind = Mng::kKindPublished;
    GetWorkSynchronizMng().AddPulledWork(task, added);
    workIds_.push_back(workId);
    PublishedWorkRecord record;
    record.workName = title;
    record.workContents = contents;
    PublishedWorkTarget target;
    target.workId = workId;
    record.workList.push_back(target);
    // The published record ties the content items to the task through the work id in its work
    // list. The page builds the row's content items from these.
    GetUserObj().WorkDetails().StorePublishWorkRecords({record});
    return folder;
  }

  // A unit test is keyed by class and code id rather than by a work id. Its folder nests both ids,
  // and TearDown removes it by the same pair.
  std::string AddUnitTest(std::int32_t classId, std::int32_t codeId, const std::string& title, std::int64_t added) {
    const std::string folder = userFolder_ + "/UnitTest/" + std::to_string(classId) + "/" + std::to_string(codeId);
    Put(folder + "/card.jpg", "card");
    sWorkSyncInfo task;
    task.strTitle = title;
    task.strTarget = "四年级(1)班";
    task.strFolder = folder;
    task.nClassID = classId;
    task.nCodeID = codeId;
    task.nKind = Mng::kKindUnitTest;
    GetWorkSynchronizMng().AddPulledWork(task, added);
    unitTests_.emplace_back(classId, codeId);
    return folder;
  }

  // TestWindow builds its control tree through the lambda, which creates the page and keeps a raw
  // pointer to it.
  void OpenPage() {
    window_ = std::make_unique<TestWindow>(
        [this](CPaintManagerUI& manager) {
          ZBaseDialog::AddStandardFonts(manager);
          page_ = new ZSynchronousDataPage;
          return page_;
        },
        "SynchronousPageTestMainWindow");
    ASSERT_NE(window_->CreateSized(1000, 700), nullptr);
    // The window is registered as the main window, which the progress prompt disables while it
    // shows.
    SetMainFrameWindow(window_->GetHWND());
    window_->ShowWindow(true, false);
    driver_ = std::make_unique<WindowDriver>(*window_);
    // RefreshPage fills the rows from the manager. Render then lays them out, so GetPos gives the
    // real rectangles that Centre clicks on.
    page_->RefreshPage();
    driver_->Render();
  }

  // Returns null when the item at that index is not a row element, and callers assert on that
  // before using the result.
  CSynchronousDataElement* Row(int index) const {
    return dynamic_cast<CSynchronousDataElement*>(page_->GetTaskList()->GetItemAt(index));
  }

  // The integer midpoint of the control's laid-out rectangle: left 10 and right 31 give x = 20.
  static POINT Centre(CControlUI* control) {
    const RECT& rc = control->GetPos();
    return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  }

  // -1 means the manager holds no copy task for the folder.
  static std::int32_t StateOf(const std::string& folder) {
    sWorkSyncInfo task;
    return GetWorkSynchronizMng().FindCopyTask(folder, task) ? task.nState : -1;
  }

  // Waits without running the UI thread's messages.
  static bool WaitWithoutPumping(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  // Calls a listener slot from a thread of its own, as the copy worker does.
  static void FromWorker(const std::function<void()>& call) {
    std::thread worker(call);
    worker.join();
  }

  std::string drive_;
  std::string userFolder_;
  std::string program_;
  // These three lists name what the test added to the process-wide manager and user object, so
  // that TearDown can take it out again.
  std::vector<std::string> workIds_;
  std::vector<std::pair<std::int32_t, std::int32_t>> unitTests_;
  std::vector<std::string> deleteFolders_;
  Opened opened_;
  // Members are built in declaration order, so opened_ exists before the hook that writes to it.
  // They are destroyed in reverse order, so the hook goes away before opened_ does.
  ScopedAutoMessageHook toastHook_{[this](HWND, const std::string& text, UINT ms) {
    opened_.toasts.push_back(text);
    opened_.toastMs.push_back(ms);
  }};
  // Declared before driver_, so that driver_, which refers to the window, is destroyed first.
  std::unique_ptr<TestWindow> window_;
  std::unique_ptr<WindowDriver> driver_;
  ZSynchronousDataPage* page_ = nullptr;
};

TEST_F(SynchronousPage, WithoutTasksOnlyTheBlankPageShows) {
  OpenPage();
  EXPECT_EQ(page_->GetTaskList()->GetCount(), 0);
  // With no tasks only the blank page shows: the tip row and the task list stay hidden.
  EXPECT_TRUE(driver_->Find(ZSynchronousDataPage::kBlankPage)->IsVisible());
  EXPECT_FALSE(driver_->Find(ZSynchronousDataPage::kTipRow)->IsVisible());
  EXPECT_FALSE(page_->GetTaskList()->IsVisible());
  // A task that appears shows on the next refresh, and the blank page goes.
  AddUnitTest(7, 12, "第一单元测试", 100);
  // The page does not follow the manager by itself. The new task appears only once the page is
  // refreshed.
  page_->RefreshPage();
  EXPECT_EQ(page_->GetTaskList()->GetCount(), 1);
  EXPECT_FALSE(driver_->Find(ZSynchronousDataPage::kBlankPage)->IsVisible());
  EXPECT_TRUE(driver_->Find(ZSynchronousDataPage::kTipRow)->IsVisible());
}

// The homework, added at 200, comes before the unit test, added at 100. Each row's tag is its
// index.
TEST_F(SynchronousPage, RowsAreNewestFirstWithContentItemsSizingThePublishedRow) {
  const std::string unitFolder = AddUnitTest(7, 12, "第一单元测试", 100);
  const std::string workFolder = AddHomework("w-three", "春季第三周作业", 200,
                                             {Item("Unit 1 Words", kWords, 1), Item("Lesson 2", kText, 3),
                                              Item("Spelling", kWords, 3)});
  OpenPage();
  ASSERT_EQ(page_->GetTaskList()->GetCount(), 2);

  CSynchronousDataElement* published = Row(0);
  ASSERT_NE(published, nullptr);
  EXPECT_EQ(published->GetUserData(), workFolder);
  EXPECT_EQ(published->GetTag(), 0u);
  // Each row is 130 plus 30 for every content item. The three homework items give 130 + 3 × 30 =
  // 220, with a 90-high list. The unit test's single item gives 130 + 30 = 160.
  EXPECT_EQ(published->GetFixedHeight(), 220);
  EXPECT_EQ(published->GetContentList()->GetFixedHeight(), 90);
  EXPECT_EQ(published->GetTitle()->GetText(), "春季第三周作业");
  EXPECT_EQ(published->GetTitle()->GetUserData(), "w-three");
  EXPECT_EQ(published->GetClassLabel()->GetText(), "三年级(2)班");
  EXPECT_EQ(published->GetCopyButton()->GetUserData(), workFolder);
  EXPECT_EQ(published->GetCancelButton()->GetUserData(), workFolder);
  // A content item's text is its reading-mode title followed by its name, and its tooltip is the
  // bare name. "Spelling" has words with reading type 3, so it gets no title.
  const std::vector<std::pair<std::string, std::string>> texts = {
      {"【单词跟读】Unit 1 Words", "Unit 1 Words"}, {"【选段背诵】Lesson 2", "Lesson 2"}, {"Spelling", "Spelling"}};
  CListUI* contents = published->GetContentList();
  ASSERT_EQ(contents->GetCount(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(contents->GetItemAt(i)->GetText(), texts[i].first);
    EXPECT_EQ(contents->GetItemAt(i)->GetToolTip(), texts[i].second);
    EXPECT_EQ(contents->GetItemAt(i)->GetTag(), static_cast<UINT_PTR>(i));
    EXPECT_EQ(contents->GetItemAt(i)->GetFixedHeight(), 30);
  }
  // Laid out, the list really is that high.
  EXPECT_EQ(published->GetPos().Height(), 220);

  CSynchronousDataElement* unit = Row(1);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->GetUserData(), unitFolder);
  EXPECT_EQ(unit->GetTag(), 1u);
  EXPECT_EQ(unit->GetFixedHeight(), 160);
  EXPECT_EQ(unit->GetContentList()->GetFixedHeight(), 30);
  ASSERT_EQ(unit->GetContentList()->GetCount(), 1);
  // A unit test has no content records, so its one item is the task's own title.
  EXPECT_EQ(unit->GetContentList()->GetItemAt(0)->GetText(), "第一单元测试");
  // Not copied: the copy button shows, the progress does not.
  for (CSynchronousDataElement* row : {published, unit}) {
    EXPECT_TRUE(row->GetButtonArea()->IsVisible());
    EXPECT_FALSE(row->GetProgressArea()->IsVisible());
    EXPECT_FALSE(row->GetStateIcon()->IsVisible());
  }
}

TEST_F(SynchronousPage, TheRowShowsEveryCopyState) {
  const std::string folder = AddUnitTest(7, 12, "第一单元测试", 100);
  OpenPage();
  CSynchronousDataElement* row = Row(0);
  ASSERT_NE(row, nullptr);
  struct Case {
    std::int32_t state;
    const char* label;
    bool progress;
    bool icon;
    const char* image;
  };
  // States 1 and 2 show the progress area, and 3 and 4 show the icon with their images. State 0
  // clears everything. The final case goes from 0 back to 1, which shows a row can return to
  // waiting.
  const Case cases[] = {{1, "等待中...", true, false, nullptr},
                        {2, "拷贝中...", true, false, nullptr},
                        {3, "拷贝成功", false, true, CSynchronousDataElement::kSuccessImage},
                        {4, "拷贝失败", false, true, CSynchronousDataElement::kFailureImage},
                        {0, "", false, false, nullptr},
                        {1, "等待中...", true, false, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    row->SetCopyState(c.state);
    EXPECT_EQ(row->GetStateLabel()->GetText(), c.label);
    EXPECT_EQ(row->GetProgressArea()->IsVisible(), c.progress);
    EXPECT_EQ(row->GetButtonArea()->IsVisible(), !c.progress);
    EXPECT_EQ(row->GetStateIcon()->IsVisible(), c.icon);
    if (c.image) {
      EXPECT_NE(row->GetStateIcon()->GetBkImage().find(c.image), std::string::npos);
    }
    // The cancel sits in the progress area: it shows only there, and not while the copy runs.
    EXPECT_EQ(row->GetCancelButton()->IsVisible(), c.state == 1) << "no cancel while the copy runs";
  }
  // SetCopyState alone never moves the percent or the bar, so both stay at zero after every state.
  EXPECT_EQ(row->GetPercent()->GetText(), "0%");
  EXPECT_EQ(row->GetProgress()->GetValue(), 0u);
  EXPECT_EQ(row->GetUserData(), folder);
}

// With a drive set but no row ticked, the one-key copy shows only the toast for 1500 ms. The task
// keeps its state, and nothing is queued for the worker.
TEST_F(SynchronousPage, OneKeyCopyWithNothingTickedShowsTheToastAndStartsNothing) {
  GetWorkSynchronizMng().SetTargetDrive(drive_);
  const std::string folder = AddUnitTest(7, 12, "第一单元测试", 100);
  OpenPage();
  ASSERT_TRUE(driver_->Click(ZSynchronousDataPage::kCopyAllButton));
  EXPECT_EQ(opened_.toasts, std::vector<std::string>{"请选择作业再一键拷贝！"});
  EXPECT_EQ(opened_.toastMs, std::vector<UINT>{1500});
  EXPECT_EQ(StateOf(folder), Mng::kTaskWaiting);
  EXPECT_FALSE(GetWorkSynchronizMng().HasWaitingRequests());
  EXPECT_FALSE(Row(0)->GetProgressArea()->IsVisible());
}

TEST_F(SynchronousPage, CopyIsRefusedWhileADeleteRunsOrWithoutADrive) {
  const std::string folder = AddUnitTest(7, 12, "第一单元测试", 100);
  OpenPage();
  Row(0)->GetCheck()->Selected(true);

  // A delete waiting in the user object's list: its message, nothing started.
  GetWorkSynchronizMng().SetTargetDrive(drive_);
  // A pending delete in the user object makes IsDeleteIdle return 0. The folder is recorded at
  // once so that TearDown removes the delete even if a later assertion stops the test.
  GetUserObj().AddDeleteTask(userFolder_ + "/MyJob/gone", "gone", 1);
  deleteFolders_.push_back(userFolder_ + "/MyJob/gone");
  ASSERT_EQ(GetUserObj().IsDeleteIdle(), 0);
  ASSERT_TRUE(driver_->Click(ZSynchronousDataPage::kCopyAllButton));
  // The one-key copy and the row's own copy button are refused in the same way while a delete is
  // pending. Each shows one message with flags 9, and neither asks for a prompt.
  ASSERT_TRUE(driver_->Click(Centre(Row(0)->GetCopyButton())));
  EXPECT_EQ(opened_.messages, std::vector<std::string>(2, ZSynchronousDataPage::kDeleteRunning));
  EXPECT_EQ(opened_.messageFlags, std::vector<UINT>(2, 9));
  EXPECT_TRUE(opened_.prompts.empty());
  EXPECT_EQ(StateOf(folder), Mng::kTaskWaiting);

  // No delete, no drive: the mode-1 prompt, nothing started.
  GetUserObj().RemoveDeleteTask(userFolder_ + "/MyJob/gone");
  // With the delete gone and no drive, the page asks for a mode-1 prompt instead. Even though the
  // recorder answers 1, nothing is queued and no progress prompt is made.
  GetWorkSynchronizMng().SetTargetDrive("");
  ASSERT_TRUE(driver_->Click(ZSynchronousDataPage::kCopyAllButton));
  EXPECT_EQ(opened_.prompts, std::vector<int>{1});
  EXPECT_EQ(opened_.messages.size(), 2u);
  EXPECT_EQ(StateOf(folder), Mng::kTaskWaiting);
  EXPECT_FALSE(GetWorkSynchronizMng().HasWaitingRequests());
  EXPECT_EQ(page_->GetProgressPrompt(), nullptr) << "no copy started, no progress prompt";
  EXPECT_TRUE(opened_.toasts.empty());
}

TEST_F(SynchronousPage, ATickedRowIsCopiedToTheDriveAndItsReportsReachTheRowOnTheUiThread) {
  // The records database is opened only for this test; TearDown closes it.
  ASSERT_TRUE(OpenWorkRecordsDb(kTeacher));
  GetWorkSynchronizMng().SetTargetDrive(drive_);
  const std::string kept = AddUnitTest(7, 12, "第一单元测试", 100);
  const std::string folder = AddHomework("w-copy", "春季第三周作业", 200, {Item("Lesson 2", kText, 1)});
  OpenPage();
  CSynchronousDataElement* row = page_->FindRowByFolder(folder);
  ASSERT_EQ(row, Row(0));
  // A user ticks the row and presses "一键拷贝".
  ASSERT_TRUE(driver_->Click(Centre(row->GetCheck())));
  ASSERT_TRUE(row->GetCheck()->IsSelected());
  ASSERT_TRUE(driver_->Click(ZSynchronousDataPage::kCopyAllButton));
  // The row shows waiting straight away on the UI thread. The progress prompt is created but stays
  // hidden.
  EXPECT_EQ(row->GetStateLabel()->GetText(), "等待中...");
  EXPECT_TRUE(row->GetProgressArea()->IsVisible());
  EXPECT_FALSE(row->GetButtonArea()->IsVisible());
  ASSERT_NE(page_->GetProgressPrompt(), nullptr);
  EXPECT_FALSE(win::IsWindowVisible(page_->GetProgressPrompt()->GetHWND()));

  // The worker finishes while the UI thread runs nothing: the row is untouched.
  ASSERT_TRUE(WaitWithoutPumping([&] { return StateOf(folder) == Mng::kTaskDone; }));
  ASSERT_TRUE(WaitWithoutPumping([&] { return !GetWorkSynchronizMng().HasWaitingRequests(); }));
  EXPECT_EQ(row->GetStateLabel()->GetText(), "等待中...");
  EXPECT_FALSE(row->GetStateIcon()->IsVisible());

  // Pumping runs the posted reports until the success icon shows. The second pump runs anything
  // still queued behind them.
  ASSERT_TRUE(win::PumpMessagesUntil([&] { return row->GetStateIcon()->IsVisible(); }, 60000));
  win::PumpMessages();
  EXPECT_EQ(row->GetStateLabel()->GetText(), "拷贝成功");
  EXPECT_NE(row->GetStateIcon()->GetBkImage().find(CSynchronousDataElement::kSuccessImage), std::string::npos);
  EXPECT_FALSE(row->GetProgressArea()->IsVisible());
  EXPECT_TRUE(row->GetButtonArea()->IsVisible());
  // The folder lands on the drive at its path with the work root stripped. The program file lands
  // in the drive's app folder.
  EXPECT_EQ(testenv::ReadFile(drive_ + StripWorkRoot(folder) + "/Doodle/1.png"), "doodle of w-copy");
  EXPECT_EQ(testenv::ReadFile(Mng::DriveAppFolder(drive_) + "/brelo"), "program");
  // The program folder's copy went through the page's progress prompt, hidden at 100.
  CSynchronousPromptWnd* prompt = page_->GetProgressPrompt();
  // The program copy's progress went through the page's prompt. At 100 the prompt hides itself and
  // enables the main window again.
  EXPECT_EQ(prompt->GetPaintManager().FindControl(CSynchronousPromptWnd::kPercent)->GetText(), "100%");
  EXPECT_FALSE(win::IsWindowVisible(prompt->GetHWND()));
  EXPECT_TRUE(window_->IsWindowEnabled()) << "the main window is enabled again at 100";
  // The row not ticked stayed as it was.
  EXPECT_EQ(StateOf(kept), Mng::kTaskWaiting);
  EXPECT_FALSE(page_->FindRowByFolder(kept)->GetProgressArea()->IsVisible());
  EXPECT_TRUE(opened_.toasts.empty());
}

TEST_F(SynchronousPage, ReportsFromAnotherThreadChangeTheRowOnlyWhenTheUiThreadRuns) {
  const std::string folder = AddUnitTest(7, 12, "第一单元测试", 100);
  OpenPage();
  CSynchronousDataElement* row = Row(0);
  // Any case of the folder finds its row.
  std::string upper = folder;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  FromWorker([&] { page_->OnWorkCopyState(upper, Mng::kTaskCopying, 42); });
  // Nothing changes until the UI thread pumps the posted report. After that the row shows copying
  // at 42 %, with no cancel.
  EXPECT_EQ(row->GetStateLabel()->GetText(), "");
  win::PumpMessages();
  EXPECT_EQ(row->GetStateLabel()->GetText(), "拷贝中...");
  EXPECT_EQ(row->GetPercent()->GetText(), "42%");
  EXPECT_EQ(row->GetProgress()->GetValue(), 42u);
  EXPECT_FALSE(row->GetCancelButton()->IsVisible());
  EXPECT_TRUE(row->GetProgressArea()->IsVisible());

  // A folder without a row changes nothing.
  FromWorker([&] { page_->OnWorkCopyState(userFolder_ + "/MyJob/other", Mng::kTaskFailed, 0); });
  win::PumpMessages();
  EXPECT_EQ(row->GetStateLabel()->GetText(), "拷贝中...");

  FromWorker([&] { page_->OnWorkCopyState(folder, Mng::kTaskFailed, 0); });
  win::PumpMessages();
  EXPECT_EQ(row->GetStateLabel()->GetText(), "拷贝失败");
  EXPECT_NE(row->GetStateIcon()->GetBkImage().find(CSynchronousDataElement::kFailureImage), std::string::npos);
}

TEST_F(SynchronousPage, AReportPostedForAPageThatIsGoneTouchesNothing) {
  const std::string folder = AddUnitTest(7, 12, "第一单元测试", 100);
  OpenPage();
  // The old page is kept in a local so the worker can still call it after page_ is replaced. Its
  // reports are posted before its window is destroyed.
  ZSynchronousDataPage* page = page_;
  FromWorker([&] {
    page->OnWorkCopyState(folder, Mng::kTaskCopying, 10);
    page->OnSyncProgress(50);
  });
  driver_.reset();
  window_.reset();
  // A new page over the same tasks: the old page's reports reach neither
  // the freed page (a sanitizer build sees any touch) nor the new one, and
  // the old page no longer listens to the manager.
  OpenPage();
  // Sent by the manager itself. Only the new page can turn it into the failed state on its row.
  GetWorkSynchronizMng().NotifyWorkState(folder, Mng::kTaskFailed, 0);
  win::PumpMessages();
  CSynchronousDataElement* row = Row(0);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->GetStateLabel()->GetText(), "拷贝失败") << "the new page hears the manager";
  // A percent of 0 and no prompt show that neither the old page's 10 % nor its 50 % progress
  // reached the new page.
  EXPECT_EQ(row->GetPercent()->GetText(), "0%") << "the old page's 10 % went nowhere";
  EXPECT_EQ(page_->GetProgressPrompt(), nullptr);
}

TEST_F(SynchronousPage, CancelPutsAWaitingRowBackOrSaysItFailed) {
  const std::string waiting = AddUnitTest(7, 12, "第一单元测试", 100);
  const std::string vanished = AddUnitTest(7, 13, "第二单元测试", 50);
  // Both tasks are queued before the page opens, so their rows start out waiting, with cancel
  // buttons showing.
  ASSERT_TRUE(GetWorkSynchronizMng().SetTaskState(waiting, Mng::kTaskQueued));
  ASSERT_TRUE(GetWorkSynchronizMng().SetTaskState(vanished, Mng::kTaskQueued));
  OpenPage();
  CSynchronousDataElement* row = page_->FindRowByFolder(waiting);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->GetStateLabel()->GetText(), "等待中...");
  ASSERT_TRUE(row->GetCancelButton()->IsVisible());
  ASSERT_TRUE(driver_->Click(Centre(row->GetCancelButton())));
  // Cancel returns the task to kTaskWaiting and resets the row to its not-copied look, with
  // percent back to 0 and no toast.
  EXPECT_EQ(StateOf(waiting), Mng::kTaskWaiting);
  EXPECT_EQ(row->GetStateLabel()->GetText(), "");
  EXPECT_FALSE(row->GetProgressArea()->IsVisible());
  EXPECT_TRUE(row->GetButtonArea()->IsVisible());
  EXPECT_EQ(row->GetPercent()->GetText(), "0%");
  EXPECT_TRUE(opened_.toasts.empty());

  // The manager no longer holds the other folder (its homework was deleted).
  GetWorkSynchronizMng().RemovePulledUnitTest(7, 13);
  CSynchronousDataElement* gone = page_->FindRowByFolder(vanished);
  ASSERT_NE(gone, nullptr);
  // The page is laid out again before the click, so the cancel button's position is current.
  driver_->Render();
  ASSERT_TRUE(driver_->Click(Centre(gone->GetCancelButton())));
  // A cancel for a task the manager no longer holds shows a 1000 ms toast and leaves the row as it
  // was.
  EXPECT_EQ(opened_.toasts, std::vector<std::string>{"取消失败！"});
  EXPECT_EQ(opened_.toastMs, std::vector<UINT>{1000});
  EXPECT_TRUE(gone->GetProgressArea()->IsVisible()) << "the row stays as it was";
}

TEST_F(SynchronousPage, TheProgressPromptShowsOverTheDisabledMainWindowUntilOneHundred) {
  GetWorkSynchronizMng().SetTargetDrive(drive_);
  AddUnitTest(7, 12, "第一单元测试", 100);
  OpenPage();
  // Before any copy the page has no prompt, and progress shows nothing.
  FromWorker([&] { page_->OnSyncProgress(30); });
  win::PumpMessages();
  EXPECT_EQ(page_->GetProgressPrompt(), nullptr);
  EXPECT_TRUE(window_->IsWindowEnabled());

  // "一键拷贝" with nothing ticked still makes the prompt, hidden.
  ASSERT_TRUE(driver_->Click(ZSynchronousDataPage::kCopyAllButton));
  CSynchronousPromptWnd* prompt = page_->GetProgressPrompt();
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->GetMode(), 2);
  EXPECT_FALSE(win::IsWindowVisible(prompt->GetHWND()));

  // The prompt appears only once the UI thread runs the posted progress. It then shows 40 % and
  // disables the main window.
  FromWorker([&] { page_->OnSyncProgress(40); });
  EXPECT_FALSE(win::IsWindowVisible(prompt->GetHWND())) << "nothing before the UI thread runs";
  win::PumpMessages();
  EXPECT_TRUE(win::IsWindowVisible(prompt->GetHWND()));
  EXPECT_FALSE(window_->IsWindowEnabled());
  EXPECT_EQ(prompt->GetPaintManager().FindControl(CSynchronousPromptWnd::kPercent)->GetText(), "40%");
  auto* bar = dynamic_cast<ZProgress*>(prompt->GetPaintManager().FindControl(CSynchronousPromptWnd::kProgress));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetValue(), 40u);

  // At 100 the prompt hides itself and enables the main window again. Its bar and percent are left
  // at 100.
  FromWorker([&] { page_->OnSyncProgress(100); });
  win::PumpMessages();
  EXPECT_FALSE(win::IsWindowVisible(prompt->GetHWND()));
  EXPECT_TRUE(window_->IsWindowEnabled());
  EXPECT_EQ(bar->GetValue(), 100u);
  EXPECT_EQ(prompt->GetPaintManager().FindControl(CSynchronousPromptWnd::kPercent)->GetText(), "100%");
}

// ---- the prompt dialog ------------------------------------------------------------

class PromptDialog : public ::testing::Test {
 protected:
  // Loads the same resources as the page suite, once, before the suite's first test.
  static void SetUpTestSuite() {
    ASSERT_TRUE(CProjectModuleController::GetInstance()->LoadFromResource());
    CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
  }
  void SetUp() override {
    // The owner is a bare message window whose procedure answers 0 to everything. The dialog is
    // run modally over it, and the tasks posted to it run inside the dialog's loop.
    owner_ = win::CreateMessageWindow({"PromptOwner", "", nullptr, 0, 0},
                                      [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    ASSERT_NE(owner_, nullptr);
    sUserInfo teacher;
    teacher.userId = kTeacher;
    GetUserObj().SetUserInfo(teacher);
    sSystemSetting setting;
    // Each test starts with the copy notice on, so a test can tell whether ticking the box turned
    // it off.
    setting.workCopyNotice = 1;
    GetUserObj().SetSystemSetting(setting);
  }
  void TearDown() override { win::DestroyWindow(owner_); }

  // The shown control of that name (the tab's pages repeat names).
  static CControlUI* ShownNamed(CSynchronousPromptWnd& prompt, const std::string& name) {
    std::vector<CControlUI*> found;
    Collect(prompt.GetPaintManager().GetRoot(), name, found);
    for (CControlUI* control : found)
      if (control->IsVisible()) return control;
    return nullptr;
  }
  // Walks the tree depth first, descending only into containers. Every other control is a leaf.
  static void Collect(CControlUI* root, const std::string& name, std::vector<CControlUI*>& out) {
    if (!root) return;
    if (root->GetName() == name) out.push_back(root);
    if (auto* container = dynamic_cast<CContainerUI*>(root))
      for (int i = 0; i < container->GetCount(); ++i) Collect(container->GetItemAt(i), name, out);
  }
  static POINT Centre(CControlUI* control) {
    const RECT& rc = control->GetPos();
    return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  }

  // Runs the dialog modally; once it shows, `act` works it (checks
  // included) and must close it; a dialog still open after it is closed
  // with 99 so that a fault fails instead of hanging.
  UINT RunModal(CSynchronousPromptWnd& prompt, const std::function<void(WindowDriver&)>& act) {
    bool acted = false;
    bool forced = false;
    std::function<void()> whenShown;
    whenShown = [&] {
      if (!prompt.GetHWND() || !win::IsWindowVisible(prompt.GetHWND())) {
        win::PostTask(owner_, whenShown);
        return;
      }
      WindowDriver driver(prompt);
      driver.Render();  // laid out: controls have their places
      acted = true;
      // After act, two nested posts place the fallback close behind act's own posted message and
      // behind whatever close that message posts in turn. A dialog that closed by itself has no
      // window left, so the fallback does nothing.
      act(driver);
      // Behind whatever `act` posted to the dialog and the close that
      // posted message posts in turn.
      HWND dialog = prompt.GetHWND();
      win::PostTask(dialog, [&prompt, &forced, dialog] {
        win::PostTask(dialog, [&prompt, &forced] {
          if (!prompt.GetHWND()) return;
          forced = true;
          prompt.Close(99);
        });
      });
    };
    win::PostTask(owner_, whenShown);
    const UINT result = prompt.Run(owner_);
    // Runs a fallback close that is still queued after Run returns. forced then reports it.
    win::PumpMessages();  // the fallback close, while the dialog still exists
    EXPECT_TRUE(acted);
    EXPECT_FALSE(forced) << "the dialog did not close by itself";
    EXPECT_EQ(prompt.GetHWND(), nullptr) << "closed";
    return result;
  }

  HWND owner_ = nullptr;
};

TEST_F(PromptDialog, EachWayOutAnswersItsResult) {
  struct Case {
    int mode;
    const char* how;  // a control's name, or "alt+f4"
    UINT result;
  };
  // Mode 0 returns 1 for confirm and 2 for cancel, the close button and Alt+F4. Mode 1 has no
  // cancel case. The result comes back through Run.
  const Case cases[] = {{0, CSynchronousPromptWnd::kConfirm, 1}, {0, CSynchronousPromptWnd::kCancel, 2},
                        {0, "btnClose", 2},                      {0, "alt+f4", 2},
                        {1, CSynchronousPromptWnd::kConfirm, 1}, {1, "btnClose", 2},
                        {1, "alt+f4", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + c.how);
    CSynchronousPromptWnd prompt(c.mode);
    const UINT result = RunModal(prompt, [&](WindowDriver& driver) {
      auto* tab = driver.Find<CTabLayoutUI>(CSynchronousPromptWnd::kTab);
      ASSERT_NE(tab, nullptr);
      // The tab shows the page for the mode. The top bar shows, and the client area has the
      // dialog's fixed size.
      EXPECT_EQ(tab->GetCurSel(), c.mode);
      EXPECT_TRUE(driver.Find(CSynchronousPromptWnd::kTopBar)->IsVisible());
      EXPECT_EQ(prompt.GetClientRect().Width(), CSynchronousPromptWnd::kWidth);
      EXPECT_EQ(prompt.GetClientRect().Height(), CSynchronousPromptWnd::kHeight);
      // Each page has its own confirm button: the one shown has the mode's text.
      CControlUI* confirm = ShownNamed(prompt, CSynchronousPromptWnd::kConfirm);
      ASSERT_NE(confirm, nullptr);
      EXPECT_EQ(confirm->GetText(), c.mode == 0 ? "立即拷贝" : "确定");
      if (std::string(c.how) == "alt+f4") {
        // Posted, not sent, so the key is handled by the dialog's own loop after act returns.
        prompt.PostMessage(WM_SYSKEYDOWN, kVkF4, 0);
      } else if (CControlUI* target = ShownNamed(prompt, c.how)) {
        EXPECT_TRUE(driver.Click(Centre(target)));
      } else {
        ADD_FAILURE() << "nothing shown to press";
      }
    });
    EXPECT_EQ(result, c.result);
    // Leaving the box unticked never changes the saved setting, whichever way out was taken.
    EXPECT_EQ(GetUserObj().GetSystemSetting().workCopyNotice, 1) << "not ticked: the setting stays";
  }
}

TEST_F(PromptDialog, NoMoreNoticeTurnsTheCopyPromptOffAndSavesIt) {
  struct Case {
    const char* button;
    UINT result;
  };
  // Cancel and confirm both save the notice as off once the box is ticked. Only the result tells
  // them apart.
  for (const Case& c : {Case{CSynchronousPromptWnd::kCancel, 2}, Case{CSynchronousPromptWnd::kConfirm, 1}}) {
    SCOPED_TRACE(c.button);
    sSystemSetting on;
    on.workCopyNotice = 1;
    on.autoRun = 0;
    GetUserObj().SetSystemSetting(on);
    // Saved first, so the settings file starts with the notice on. A 0 read back can then only
    // come from the dialog's save.
    GetUserObj().SaveSystemSetting();
    CSynchronousPromptWnd prompt(0);
    EXPECT_EQ(RunModal(prompt,
                       [&](WindowDriver& driver) {
                         EXPECT_TRUE(driver.Click(CSynchronousPromptWnd::kNoMoreTick));
                         EXPECT_TRUE(driver.Find<CCheckBoxUI>(CSynchronousPromptWnd::kNoMoreTick)->IsSelected());
                         EXPECT_TRUE(driver.Click(c.button));
                       }),
              c.result);
    EXPECT_EQ(GetUserObj().GetSystemSetting().workCopyNotice, 0);
    // A separate user object loads the teacher's settings from the file, so this checks what was
    // written rather than the copy held in memory.
    ZUserObj reader;
    reader.LoadSystemSetting(std::to_string(kTeacher));
    EXPECT_EQ(reader.GetSystemSetting().workCopyNotice, 0) << "written to the settings file";
  }
}

TEST_F(PromptDialog, ProgressModeHidesTheTopBarAndHidesItselfAtOneHundred) {
  CSynchronousPromptWnd prompt(2);
  // Progress mode is created hidden, without the top bar, on tab page 2.
  ASSERT_TRUE(prompt.CreateHidden(owner_));
  WindowDriver driver(prompt);
  EXPECT_FALSE(win::IsWindowVisible(prompt.GetHWND()));
  EXPECT_FALSE(driver.Find(CSynchronousPromptWnd::kTopBar)->IsVisible());
  EXPECT_EQ(driver.Find<CTabLayoutUI>(CSynchronousPromptWnd::kTab)->GetCurSel(), 2);
  prompt.ShowWithShadow();
  auto* bar = driver.Find<ZProgress>(CSynchronousPromptWnd::kProgress);
  CControlUI* percent = driver.Find(CSynchronousPromptWnd::kPercent);
  ASSERT_NE(bar, nullptr);
  struct Case {
    WPARAM sent;
    std::uint32_t bar;
    const char* text;
    bool visible;
  };
  // SendMessage handles each value before returning, so every check sees its effect. Values up to
  // 99 keep the prompt showing, and 100 hides it.
  const Case cases[] = {{0, 0, "0%", true}, {42, 42, "42%", true}, {99, 99, "99%", true}, {100, 100, "100%", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    prompt.SendMessage(CSynchronousPromptWnd::kProgressMessage, c.sent, 0);
    EXPECT_EQ(bar->GetValue(), c.bar);
    EXPECT_EQ(percent->GetText(), c.text);
    EXPECT_EQ(win::IsWindowVisible(prompt.GetHWND()), c.visible);
  }
  // Shown again for a later copy, it keeps working.
  prompt.ShowWithShadow();
  prompt.SendMessage(CSynchronousPromptWnd::kProgressMessage, 10, 0);
  EXPECT_EQ(percent->GetText(), "10%");
  EXPECT_TRUE(win::IsWindowVisible(prompt.GetHWND()));
}

}  // namespace
