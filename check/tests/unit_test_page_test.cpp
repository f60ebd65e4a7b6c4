// The check-homework page's options and the unit-test list in the offscreen
// main frame, against the stand-in with the demo teacher signed in: the
// frame's tab 1 returns to the online list from every option, an option
// reloads its list; the unit-test rows, their collection, stop, menu,
// upload refusal and copies; a failed list; the newest of rapid loads.
#include <gmock/gmock.h>

#include <filesystem>
#include <string>
#include <vector>

#include "check/detail_unit_test_work_page.h"
#include "check/tests/online_work_test_support.h"
#include "check/unit_test_element.h"
#include "check/unit_test_page.h"
#include "service/tests/canned_answer_table.h"
#include "shell/helpers_data_paths.h"
#include "shell/project_module_controller.h"
#include "shell/usb_storage.h"
#include "testing/test_env.h"
#include "userdata/recv_detail.h"
#include "userdata/work_synchroniz_mng.h"

namespace {

using online_test::OnlineListTest;
using ::testing::ContainsRegex;

// The path of the unit-test list request. The number of recorded requests to it is how these cases
// tell that a new load has been sent.
constexpr char kUnitTestsPath[] = "/v2/vestrawork/class_unit_test_works";

class UnitListTest : public OnlineListTest {
 protected:
  // The user object and the work root live for the process: run whole, a
  // row would show the collection or delete an earlier case left on it, and
  // the sign-in would open the databases of the case that asked first.
  void SetUp() override {
    // These clear process-wide state before the base SetUp signs in, so this case's sign-in and
    // rows start from nothing.
    ForgetWorkRootForTesting();
    GetUserObj().ClearRecvDetailsForTesting();
    GetUserObj().ClearDeleteTasksForTesting();
    OnlineListTest::SetUp();
  }

  void TearDown() override {
    // TearDown removes what a case may leave behind: the held upload, the load-failed setting, the
    // sync manager's thread and target drive, and the removable-drive variable. The base fixture
    // is torn down last.
    GetUserObj().UploadSocreSynchronizMgr().CancelUploadTask("held");
    SetLoadFailedWork(0);
    ZWorkSynchronizMng& mng = GetWorkSynchronizMng();
    mng.StopWorkThread();
    mng.SetTargetDrive("");
    unsetenv(kRemovableDrivesVariable);
    OnlineListTest::TearDown();
  }

  ZUnitTestPage* Units() const { return jobs_->GetUnitTestPage(); }

  // Clicks an option of the left column: its click, then its selection.
  void ClickOption(const char* name) {
    // Activate gives the option both its click and its selection. The pump then lets the page's
    // resulting messages and load requests run.
    static_cast<COptionUI*>(Find(name))->Activate();
    driver_->Pump();
  }

  // The unit-test tab chosen and its first page shown.
  bool OpenUnitTests() {
    const std::size_t asked = service_.RequestsTo(kUnitTestsPath).size();
    ClickOption(ZJobFolderPage::kUnitTestOption);
    // Returns false when the load timed out or the first page came back empty, since every caller
    // needs a row.
    if (!WaitForUnitLoad(asked) || Units()->GetItems().empty()) return false;
    // The newest unit test of the page, the row the tests use.
    kClass = Units()->GetItems().front().classId;
    kCode = Units()->GetItems().front().codeId;
    return true;
  }

  bool WaitForUnitLoad(std::size_t askedBefore) {
    // Waits up to 30 seconds for both a new list request and the loading page to be hidden. The
    // request alone can be counted before its answer is shown.
    const bool loaded = userdata_test::PumpUntil(
        [&] {
          return service_.RequestsTo(kUnitTestsPath).size() > askedBefore &&
                 !Units()->GetLoadingPage()->IsVisible();
        },
        std::chrono::seconds(30));
    // Rendering afterwards gives rows their laid-out sizes, which later height checks depend on.
    driver_->Render();
    return loaded;
  }

  CUnitTestElement* Row(std::int32_t classId, std::int32_t codeId) const {
    // Rows are found by a key built from class and code. The cases treat a null result as no row
    // on the current page.
    return Units()->FindRow(UnitTestRowKey(classId, codeId));
  }

  // The whole setting record is read, one field changed, and the record written back, so the other
  // settings keep their values.
  static void SetLoadFailedWork(int value) {
    sSystemSetting setting = GetUserObj().GetSystemSetting();
    setting.loadFailedWork = value;
    GetUserObj().SetSystemSetting(setting);
  }

  // Despite the k prefix these are per-case members. They stay 0 until a list has been opened.
  std::int32_t kClass = 0;
  std::int32_t kCode = 0;

  // The choice is stored before the more button is clicked, because the menu opens during that
  // click and is answered from it.
  void ChooseFromMenu(CUnitTestElement* row, LPARAM item) {
    menuChoice_ = item;
    ClickControl(row->GetMoreButton());
    driver_->Pump();
  }
};


TEST_F(UnitListTest, TabOneReturnsToTheOnlineListFromEveryOptionAndAnOptionReloads) {
  OpenList();
  CTabLayoutUI* tab = jobs_->GetTabLayout();
  CControlUI* left = Find(ZJobFolderPage::kLeftColumn);
  ASSERT_NE(left, nullptr);
  struct Case {
    const char* option;
    int tab;
    const char* screenshot;
  };
  // Each option maps to a tab index: unit tests 1, self-study 2, online 0. Online comes last, so
  // the loop ends on the online list.
  const Case cases[] = {{ZJobFolderPage::kUnitTestOption, 1, "check_page_unit_tests"},
                        {ZJobFolderPage::kSelfStudyOption, 2, "check_page_self_study"},
                        {ZJobFolderPage::kOnlineOption, 0, "check_page_online"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    const std::size_t units = service_.RequestsTo(kUnitTestsPath).size();
    ClickOption(c.option);
    EXPECT_EQ(tab->GetCurSel(), c.tab);
    if (c.tab == 1) {
      ASSERT_TRUE(WaitForUnitLoad(units));
      ASSERT_FALSE(Units()->GetItems().empty());
      kClass = Units()->GetItems().front().classId;
      kCode = Units()->GetItems().front().codeId;
    }
    if (c.tab == 0) {
      // Passing one less than the current count lets a load the option's click has already counted
      // satisfy the wait.
      ASSERT_TRUE(WaitForLoad(Count(ZOnLineWorkPage::kMsgListLoaded) - 1));
    }
    driver_->Render();
    SaveScreenshot(c.screenshot);
    // The chosen option again loads its list's first page again.
    if (c.tab == 1) {
      const std::size_t again = service_.RequestsTo(kUnitTestsPath).size();
      ClickOption(c.option);
      ASSERT_TRUE(WaitForUnitLoad(again));
    }
    // From a unit test's results too, the frame's tab 1 shows the online list.
    if (c.tab == 1) {
      // Viewing a unit test hides the left column and shows the detail page. Returning from there
      // is the hardest case for tab 1.
      ClickControl(Row(kClass, kCode)->GetViewButton());
      EXPECT_FALSE(left->IsVisible());
      EXPECT_TRUE(Find(ZDetailUnitTestWorkPage::kName)->IsVisible());
    }
    const std::size_t loads = Count(ZOnLineWorkPage::kMsgListLoaded);
    jobs_->ShowMyHomeworkPage();
    ASSERT_TRUE(WaitForLoad(loads));
    EXPECT_EQ(tab->GetCurSel(), 0);
    EXPECT_TRUE(static_cast<COptionUI*>(Find(ZJobFolderPage::kOnlineOption))->IsSelected());
    EXPECT_FALSE(static_cast<COptionUI*>(Find(ZJobFolderPage::kUnitTestOption))->IsSelected());
    EXPECT_TRUE(left->IsVisible());
    // The unit-test tab, when shown again, shows its list.
    tab->SelectItem(1);
    EXPECT_FALSE(Find(ZDetailUnitTestWorkPage::kName)->IsVisible());
    EXPECT_TRUE(Find(ZUnitTestPage::kListPage)->IsVisible());
    tab->SelectItem(0);
  }
}

TEST_F(UnitListTest, RowsCountTheirClassAndAFailedListSaysSo) {
  OpenList();
  ASSERT_TRUE(OpenUnitTests());
  ASSERT_FALSE(Units()->GetItems().empty());
  CUnitTestElement* row = Row(kClass, kCode);
  ASSERT_NE(row, nullptr);
  // The expected total comes from the class's cached student count; nothing has been collected
  // yet, so the label reads 0 over that total.
  const long size = static_cast<long>(GetUserObj().GetClassById(kClass)->GetStudentCount());
  EXPECT_EQ(row->GetCountLabel()->GetText(), "0 / " + std::to_string(size));
  ClassRecord record;
  ASSERT_TRUE(GetUserObj().GetClassRecord(kClass, record));
  EXPECT_EQ(row->GetClassLabel()->GetText(), record.className);
  EXPECT_TRUE(row->GetActionBox()->IsVisible());
  EXPECT_NE(row->GetQueryId(), 0);
  // 180 is the height of a writable row; the read-only case below expects 160.
  EXPECT_EQ(row->GetFixedHeight(), 180);

  // A 200 answer whose body is not JSON counts as a failed list. The items empty, the blank page's
  // container shows with the failure label, and the page bar hides.
  ASSERT_TRUE(service_.QueueCannedAnswer(kUnitTestsPath, 200, "not JSON"));
  const std::size_t asked = service_.RequestsTo(kUnitTestsPath).size();
  Units()->ReloadFirstPage();
  ASSERT_TRUE(WaitForUnitLoad(asked));
  EXPECT_TRUE(Units()->GetItems().empty());
  EXPECT_TRUE(Find(ZUnitTestPage::kBlankPage)->GetParent()->IsVisible());
  EXPECT_TRUE(Find(ZUnitTestPage::kLoadFailedLabel)->IsVisible());
  EXPECT_FALSE(Units()->GetPageBar()->IsVisible());
}

TEST_F(UnitListTest, AClassNotCachedCountsNoMembersAndTheBarShowsMorePagesUntouchedByTheSameCount) {
  OpenList();
  ASSERT_TRUE(OpenUnitTests());
  // A class id the signed-in user does not have cached.
  constexpr std::int32_t kStrangerClass = 999999;
  // One page that reports three pages and holds two rows: one of the known class and one of the
  // unknown class. The classId is sent as a string.
  const std::string page = R"({"pageCount":3,"pageList":[{"codeId":)" + std::to_string(kCode) + R"(,"classId":")" +
                           std::to_string(kClass) + R"(","resourceName":"单元一"},{"codeId":4242,"classId":")" +
                           std::to_string(kStrangerClass) + R"(","resourceName":"外班单元"}]})";
  // Two identical answers are queued: one for the reload and one for the page-2 request below.
  for (int answer = 0; answer < 2; ++answer)
    ASSERT_TRUE(service_.QueueCannedAnswer(kUnitTestsPath, 200, service_test::SuccessWithData(page)));
  std::size_t asked = service_.RequestsTo(kUnitTestsPath).size();
  Units()->ReloadFirstPage();
  ASSERT_TRUE(WaitForUnitLoad(asked));
  CUnitTestElement* stranger = Row(kStrangerClass, 4242);
  ASSERT_NE(stranger, nullptr);
  // A row of an uncached class has an empty class label and counts 0 of 0 instead of being
  // dropped.
  EXPECT_EQ(stranger->GetClassLabel()->GetText(), "");
  EXPECT_EQ(stranger->GetCountLabel()->GetText(), "0 / 0");
  ZPageControlUI* bar = Units()->GetPageBar();
  EXPECT_TRUE(bar->IsVisible());
  EXPECT_EQ(bar->GetTotalLabel()->GetText(), "总共3页");
  SaveScreenshot("unit_test_list_three_pages");

  // Page 2 answers the same count: the bar stays on page 2.
  asked = service_.RequestsTo(kUnitTestsPath).size();
  ASSERT_TRUE(Click(bar->GetNextButton()->GetName()));
  ASSERT_TRUE(WaitForUnitLoad(asked));
  EXPECT_EQ(service_.RequestsTo(kUnitTestsPath).back().params.at("page"), "2");
  EXPECT_TRUE(bar->IsVisible());
  // Because the second answer reports the same three pages, the bar keeps its current page at 2
  // rather than going back to 1.
  EXPECT_EQ(bar->GetCurrentPage(), 2);
  EXPECT_EQ(Units()->GetPageCount(), 3);
}

TEST_F(UnitListTest, ReadOnlyRowsAreLowerWithoutCollectingOrCopyStates) {
  OpenList();
  ASSERT_TRUE(OpenUnitTests());
  // A copy listed for the row: a read-only row shows its actions all the same.
  sWorkSyncInfo copy;
  copy.strFolder = GetUnitTestFolderOf(GetUserObj().GetUserId(), {kCode, kClass});
  copy.nClassID = kClass;
  copy.nCodeID = kCode;
  copy.nKind = 2;
  copy.nState = 1;
  GetWorkSynchronizMng().AddPulledWork(copy);
  struct Case {
    bool readOnly;
    int height;
    bool receive, copyBox;
  };
  // A writable row is 180 high with right padding 10 and shows the copy box. A read-only row is
  // 160 high with no padding, no copy box and no receive button.
  for (const Case& c : {Case{false, 180, true, true}, Case{true, 160, false, false}}) {
    SCOPED_TRACE(c.readOnly);
    Units()->FillRows(c.readOnly);
    CUnitTestElement* row = Row(kClass, kCode);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetFixedHeight(), c.height);
    EXPECT_EQ(row->GetPadding().right, c.readOnly ? 0 : 10);
    EXPECT_EQ(row->GetCopyBox()->IsVisible(), c.copyBox);
    EXPECT_EQ(row->GetActionBox()->IsVisible(), !c.copyBox);
    // The button itself is gone, not only the box that holds it.
    row->ShowActions();
    EXPECT_EQ(row->GetReceiveButton()->IsVisible(), c.receive);
    EXPECT_TRUE(row->GetViewButton()->IsVisible());
  }
  driver_->Render();
  SaveScreenshot("unit_test_list_read_only");
  // The pulled entry is removed so it does not stay with the sync manager after this case.
  GetWorkSynchronizMng().RemovePulledUnitTest(kClass, kCode);
}

TEST_F(UnitListTest, OfRapidLoadsOnlyTheNewestIsShown) {
  OpenList();
  ASSERT_TRUE(OpenUnitTests());
  ASSERT_FALSE(Units()->GetItems().empty());
  // The first load waits at the service; the second, asked for meanwhile,
  // runs after it and answers an empty list.
  ASSERT_TRUE(service_.HoldNext(kUnitTestsPath));
  const std::size_t asked = service_.RequestsTo(kUnitTestsPath).size();
  Units()->LoadPage(1);
  // Waits until the first request is really held, so the second load cannot overtake it.
  ASSERT_TRUE(userdata_test::PumpUntil([&] { return service_.HeldCount(kUnitTestsPath) == 1; }));
  ASSERT_TRUE(service_.QueueCannedAnswer(kUnitTestsPath, 200,
                                         service_test::SuccessWithData(R"({"pageCount":0,"pageList":[]})")));
  Units()->LoadPage(1);
  ASSERT_TRUE(service_.Release(kUnitTestsPath));
  ASSERT_TRUE(userdata_test::PumpUntil(
      [&] { return service_.RequestsTo(kUnitTestsPath).size() >= asked + 2 && !Units()->GetLoadingPage()->IsVisible(); },
      std::chrono::seconds(30)));
  driver_->Pump();
  // The empty list is the second, newer answer, even though the first was released afterwards. A
  // blank page with no failure label means an empty success, not an error.
  EXPECT_TRUE(Units()->GetItems().empty());
  EXPECT_TRUE(Find(ZUnitTestPage::kBlankPage)->GetParent()->IsVisible());
  EXPECT_FALSE(Find(ZUnitTestPage::kLoadFailedLabel)->IsVisible());
}

TEST_F(UnitListTest, ALoadEqualToOneWaitingIsDroppedWithoutTheWaitingPage) {
  OpenList();
  ASSERT_TRUE(OpenUnitTests());
  // One load held at the service, an equal one waiting behind it.
  ASSERT_TRUE(service_.HoldNext(kUnitTestsPath));
  const std::size_t asked = service_.RequestsTo(kUnitTestsPath).size();
  Units()->LoadPage(1);
  ASSERT_TRUE(userdata_test::PumpUntil([&] { return service_.HeldCount(kUnitTestsPath) == 1; }));
  // A second page-1 load waits behind the held one. Stopping the loading page afterwards lets the
  // third call's effect on it be seen.
  Units()->LoadPage(1);
  Units()->GetLoadingPage()->Stop();
  // The third load equals the waiting one, so it is dropped without showing the loading page
  // again.
  Units()->LoadPage(1);
  EXPECT_FALSE(Units()->GetLoadingPage()->IsVisible()) << "the third load was not dropped";
  // Another page is no equal load: it replaces the waiting one.
  Units()->LoadPage(2);
  EXPECT_TRUE(Units()->GetLoadingPage()->IsVisible());
  ASSERT_TRUE(service_.Release(kUnitTestsPath));
  ASSERT_TRUE(userdata_test::PumpUntil(
      [&] { return service_.RequestsTo(kUnitTestsPath).size() >= asked + 2 && !Units()->GetLoadingPage()->IsVisible(); },
      std::chrono::seconds(30)));
  // Exactly two requests are sent: the held one and the page-2 load. The dropped load and the
  // replaced page-1 load never reach the service.
  EXPECT_EQ(service_.RequestsTo(kUnitTestsPath).size(), asked + 2);
}

TEST_F(UnitListTest, ADeleteShowsItsPercentOnEveryLoadAndEndsEvenOffThePage) {
  OpenList();
  ASSERT_TRUE(OpenUnitTests());
  ZUserObj& user = GetUserObj();
  const std::string folder = GetUnitTestFolderOf(user.GetUserId(), {kCode, kClass});
  // A delete part-way: two files of five gone.
  user.AddDeleteTask(folder, kClass, kCode);
  ASSERT_EQ(user.SetDeleteTaskState(folder, DeleteTask::kStateDeleting), 1);
  DeleteTask task;
  ASSERT_EQ(user.GetDeleteLocalUnitTestState(kClass, kCode, task), 1);
  // The operation number ties progress reports to this task. OnDeleteProgress(2, 5) then gives 2 ×
  // 100 / 5 = 40 percent, and that is what the row shows after the reload.
  user.SetFolderOperationNumber(task.nTaskId);
  user.OnDeleteProgress(2, 5);
  std::size_t asked = service_.RequestsTo(kUnitTestsPath).size();
  Units()->ReloadFirstPage();
  ASSERT_TRUE(WaitForUnitLoad(asked));
  CUnitTestElement* row = Row(kClass, kCode);
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(row->GetProgressBox()->IsVisible());
  EXPECT_EQ(row->GetStatusLabel()->GetText(), "正在删除...");
  EXPECT_EQ(row->GetPercentLabel()->GetText(), "40%");
  EXPECT_EQ(row->GetProgress()->GetValue(), 40u);
  EXPECT_EQ(row->GetStopButton()->GetName(), CUnitTestElement::kStopDeleteButton);

  // The delete ends while a page without its row shows.
  ASSERT_TRUE(service_.QueueCannedAnswer(kUnitTestsPath, 200,
                                         service_test::SuccessWithData(R"({"pageCount":0,"pageList":[]})")));
  asked = service_.RequestsTo(kUnitTestsPath).size();
  Units()->ReloadFirstPage();
  ASSERT_TRUE(WaitForUnitLoad(asked));
  ASSERT_EQ(Row(kClass, kCode), nullptr);
  ASSERT_EQ(user.SetDeleteTaskState(folder, DeleteTask::kStateDone), 1);
  // The done message is posted as the worker would post it, with the task id in WPARAM. Handling
  // it must clear the task without a row and without a toast.
  win::PostMessage(window_->GetHWND(), ZUserObj::kMsgLocalDeleteDone, static_cast<WPARAM>(task.nTaskId), 0);
  driver_->Pump();
  EXPECT_EQ(user.GetDeleteLocalUnitTestState(kClass, kCode, task), 0) << "the task was left unfinished";
  EXPECT_TRUE(opened_.toasts.empty());
  asked = service_.RequestsTo(kUnitTestsPath).size();
  Units()->ReloadFirstPage();
  ASSERT_TRUE(WaitForUnitLoad(asked));
  // After another reload the row is back with its actions, not the progress box.
  row = Row(kClass, kCode);
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(row->GetActionBox()->IsVisible());
  EXPECT_FALSE(row->GetProgressBox()->IsVisible());
}

// A delete called off before it began leaves the row's actions, now and on
// a reload, and a delete asked for again runs as any delete does.
TEST_F(UnitListTest, ADeleteCancelledBeforeItBeganCanBeAskedForAgain) {
  OpenList();
  ASSERT_TRUE(OpenUnitTests());
  const std::string folder = GetUnitTestFolderOf(GetUserObj().GetUserId(), {kCode, kClass});
  // A file is written into the folder, so the later delete has something to remove.
  std::filesystem::create_directories(folder);
  testenv::WriteFile(folder + "/card.txt", "card");
  const auto reload = [&] {
    const std::size_t asked = service_.RequestsTo(kUnitTestsPath).size();
    Units()->ReloadFirstPage();
    return WaitForUnitLoad(asked);
  };
  {
    // While the gate lives, queued delete jobs do not finish. The cancelled one and the second
    // request both wait until the block ends.
    userdata_test::WorkerGate gate;
    ChooseFromMenu(Row(kClass, kCode), ZUnitTestPage::kItemDelete);
    // The row shows the waiting delete once the list is built again.
    ASSERT_TRUE(reload());
    CUnitTestElement* row = Row(kClass, kCode);
    ASSERT_NE(row, nullptr);
    ASSERT_NO_FATAL_FAILURE(CancelWaitingDelete(*row, CUnitTestElement::kStopDeleteButton));
    DeleteTask task;
    EXPECT_EQ(GetUserObj().GetDeleteLocalUnitTestState(kClass, kCode, task), 0);

    // The cancelled job still waits behind the gate.
    ASSERT_TRUE(reload());
    row = Row(kClass, kCode);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(ShowsActions(*row));
    // The second delete request is made while the first, cancelled job is still waiting.
    ChooseFromMenu(row, ZUnitTestPage::kItemDelete);
  }
  ASSERT_TRUE(userdata_test::PumpUntil([&] { return Count(ZUserObj::kMsgLocalDeleteDone) > 0; }));
  driver_->Pump();
  CUnitTestElement* row = Row(kClass, kCode);
  ExpectShownDeleted(*row, folder);
  EXPECT_THAT(row->GetCountLabel()->GetText(), ::testing::StartsWith("0 / "));
  DeleteTask task;
  EXPECT_EQ(GetUserObj().GetDeleteLocalUnitTestState(kClass, kCode, task), 0) << "the finished task is cleared";
  // Two delete jobs were queued but only one done message arrived. Together with the emptied row
  // this shows the second request did the work.
  EXPECT_EQ(Count(ZUserObj::kMsgLocalDeleteDone), 1u) << "the cancelled delete's job did nothing";
}

TEST_F(UnitListTest, ACollectionMovesTheRowAndAStopEndsItWithoutCounts) {
  OpenList();
  ASSERT_TRUE(OpenUnitTests());
  ASSERT_EQ(service_.SimulateHandIns(), 0);
  CUnitTestElement* row = Row(kClass, kCode);
  ASSERT_NE(row, nullptr);
  const std::size_t finished = Count(ZUserObj::kMsgRecvStopped);
  // Right after the receive click the row shows its progress box with the waiting label, before
  // any worker runs.
  ClickControl(row->GetReceiveButton());
  EXPECT_TRUE(row->GetProgressBox()->IsVisible());
  EXPECT_EQ(row->GetStatusLabel()->GetText(), "等待中...");
  // The first collection may take up to two minutes.
  ASSERT_TRUE(userdata_test::PumpUntil([&] { return Count(ZUserObj::kMsgRecvStopped) > finished; },
                                       std::chrono::seconds(120)));
  driver_->Pump();
  RecvDetail task;
  // The stored receive detail supplies the counts the label must show after the collection.
  ASSERT_EQ(GetUserObj().GetUnitTestRecvDetail(kClass, kCode, task), 1);
  EXPECT_EQ(row->GetStatusLabel()->GetText(), "接收完成");
  EXPECT_TRUE(row->GetActionBox()->IsVisible());
  EXPECT_THAT(row->GetResultLabel()->GetText(), ContainsRegex("^成功收取[0-9]+份，失败[0-9]+份$"));
  EXPECT_EQ(row->GetCountLabel()->GetText(),
            std::to_string(task.nDetailCount) + " / " + std::to_string(task.nStudentCount));
  EXPECT_GT(task.nStudentCount, 0);
  SaveScreenshot("unit_test_list_collected");

  struct Case {
    LPARAM counts;
    const char* result;
    const char* button;
  };
  // LPARAM carries a total in the high 16 bits and the failures in the low 16; successes are total
  // minus failures. For 0x30001: 3 − 1 = 2 received, 1 failed. For (300 << 16) | 256: 44 received,
  // 256 failed. Any failure makes the button 重新收取; none leaves 收作业.
  const Case cases[] = {{0x30001, "成功收取2份，失败1份", "重新收取"},
                        {(300 << 16) | 256, "成功收取44份，失败256份", "重新收取"},
                        {0x30000, "成功收取3份，失败0份", "收作业"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    win::PostMessage(window_->GetHWND(), ZUserObj::kMsgRecvStopped, static_cast<WPARAM>(task.nTaskId), c.counts);
    driver_->Pump();
    EXPECT_EQ(row->GetResultLabel()->GetText(), c.result);
    EXPECT_EQ(row->GetReceiveButton()->GetText(), c.button);
  }

  // A failed receive, then 取消: the actions again, and the stop's own end.
  win::PostMessage(window_->GetHWND(), ZUserObj::kMsgRecvFailed, static_cast<WPARAM>(task.nTaskId), 0);
  driver_->Pump();
  ASSERT_TRUE(row->GetReceiveAgainButton()->IsVisible());
  ASSERT_EQ(row->GetStopButton()->GetName(), CUnitTestElement::kStopReceiveButton);
  const std::size_t stops = Count(ZUserObj::kMsgRecvStopped);
  // Stopping after a failed receive ends with its own stop message. That message carries zero
  // counts and leaves the detail marked cancelled.
  ClickControl(row->GetStopButton());
  ASSERT_TRUE(userdata_test::PumpUntil([&] { return Count(ZUserObj::kMsgRecvStopped) > stops; }));
  driver_->Pump();
  EXPECT_EQ(row->GetStatusLabel()->GetText(), "接收完成");
  EXPECT_EQ(row->GetResultLabel()->GetText(), "成功收取0份，失败0份");
  EXPECT_EQ(row->GetReceiveButton()->GetText(), "收作业");
  EXPECT_TRUE(row->GetActionBox()->IsVisible());
  ASSERT_EQ(GetUserObj().GetUnitTestRecvDetail(kClass, kCode, task), 1);
  EXPECT_EQ(task.bCancel, 1);
}

TEST_F(UnitListTest, TheMenuTheUploadRefusalAndACopyToTheDrive) {
  OpenList();
  ASSERT_TRUE(OpenUnitTests());
  CUnitTestElement* row = Row(kClass, kCode);
  ASSERT_NE(row, nullptr);
  using Items = std::vector<std::pair<UINT, std::string>>;
  struct Case {
    int setting;
    bool copyTask;
    Items items;
  };
  // Setting 1 adds the folder item as id 0. A pulled copy whose folder holds a file adds the copy
  // item as id 2. Delete is id 1 in every case.
  const Case cases[] = {{0, false, {{1, "删除作业"}}},
                        {1, false, {{0, "所在文件夹"}, {1, "删除作业"}}},
                        {0, true, {{1, "删除作业"}, {2, "拷贝到U盘"}}}};
  const std::string folder = GetUnitTestFolderOf(GetUserObj().GetUserId(), {kCode, kClass});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items.size());
    SetLoadFailedWork(c.setting);
    if (c.copyTask) {
      std::filesystem::create_directories(folder);
      testenv::WriteFile(folder + "/card.txt", "card");
      sWorkSyncInfo copy;
      copy.strTitle = "unit";
      copy.strFolder = folder;
      copy.nClassID = kClass;
      copy.nCodeID = kCode;
      copy.nKind = 2;
      GetWorkSynchronizMng().AddPulledWork(copy);
    }
    opened_.menus.clear();
    // -1 chooses nothing, so only the menu that opened is checked.
    ChooseFromMenu(row, -1);
    ASSERT_EQ(opened_.menus.size(), 1u);
    EXPECT_EQ(opened_.menus[0], c.items);
  }

  // A delete while an upload waits: the refusal, nothing deleted.
  DoWorkRecord record;
  record.strDoWorkId = "held";
  record.nModuleId = 10;
  // An upload waiting under the id "held". TearDown cancels the same id in case the case stops
  // early.
  GetUserObj().UploadSocreSynchronizMgr().AddUploadTask(record);
  ChooseFromMenu(row, ZUnitTestPage::kItemDelete);
  ASSERT_EQ(opened_.boxes.size(), 1u);
  EXPECT_EQ(opened_.boxes[0], ZUnitTestPage::kUploadBeforeDelete);
  DeleteTask deleting;
  EXPECT_EQ(GetUserObj().GetDeleteLocalUnitTestState(kClass, kCode, deleting), 0);
  GetUserObj().UploadSocreSynchronizMgr().CancelUploadTask("held");

  // Without a disk the insert prompt; with one the copy runs to its end.
  ChooseFromMenu(row, ZUnitTestPage::kItemCopy);
  EXPECT_EQ(opened_.prompts, std::vector<int>{1});
  const std::string drive = testenv::MakeTempDir("usb");
  // The variable names the directory that the drive lookup reports as a removable disk.
  setenv(kRemovableDrivesVariable, drive.c_str(), 1);
  const std::string program = testenv::MakeTempDir("program");
  testenv::WriteFile(program + "/brelo", "program");
  ZWorkSynchronizMng& mng = GetWorkSynchronizMng();
  // The program-copied flag is reset, and a program folder with one file is set, so the copy also
  // copies the program.
  ZWorkSynchronizMng::ResetProgramCopiedForTest();
  mng.SetProgramFolder(program);
  mng.SetUserId(GetUserObj().GetUserId());
  // As the frame takes an arriving drive: the one the variable plays.
  std::string found;
  ASSERT_EQ(GetUserObj().OnUDiskArrived(found), 1);
  ASSERT_EQ(found, drive);
  mng.SetTargetDrive(found);
  ChooseFromMenu(row, ZUnitTestPage::kItemCopy);
  // The cancel button carries the row's folder as user data, which is how a cancel finds its copy.
  EXPECT_EQ(row->GetCancelCopyButton()->GetUserData(), folder);
  ASSERT_TRUE(userdata_test::PumpUntil([&] { return row->GetCopyStatusLabel()->GetText() == "拷贝成功"; },
                                       std::chrono::seconds(30)));
  EXPECT_TRUE(row->GetActionBox()->IsVisible());
  // The window is disabled during the copy and must be enabled again once it ends.
  EXPECT_TRUE(userdata_test::PumpUntil([&] { return window_->IsWindowEnabled(); }));
  GetWorkSynchronizMng().RemovePulledUnitTest(kClass, kCode);
}

// The list's page count decides between the blank page, one page without
// its bar, and the bar with the count.
TEST_F(UnitListTest, NoUnitTestsShowTheBlankPageAndOnlyMoreThanOnePageShowsTheBar) {
  OpenList();
  ASSERT_TRUE(OpenUnitTests());
  const std::string row = R"({"codeId":)" + std::to_string(kCode) + R"(,"classId":")" + std::to_string(kClass) +
                          R"(","resourceName":"单元一"})";
  struct Case {
    int pageCount;
    bool rows;
    bool bar;
  };
  // Pages 0, 1, 3, then 1 again. The last case shows the bar hides again when the count drops back
  // to one page.
  for (const Case& c : {Case{0, false, false}, Case{1, true, false}, Case{3, true, true}, Case{1, true, false}}) {
    SCOPED_TRACE(c.pageCount);
    const std::string page = R"({"pageCount":)" + std::to_string(c.pageCount) + R"(,"pageList":[)" +
                             (c.rows ? row : "") + "]}";
    ASSERT_TRUE(service_.QueueCannedAnswer(kUnitTestsPath, 200, service_test::SuccessWithData(page)));
    const std::size_t asked = service_.RequestsTo(kUnitTestsPath).size();
    Units()->ReloadFirstPage();
    ASSERT_TRUE(WaitForUnitLoad(asked));
    EXPECT_EQ(Units()->GetItems().size(), c.rows ? 1u : 0u);
    // The blank page's container shows only when the list has no rows, whatever the page count.
    EXPECT_EQ(Find(ZUnitTestPage::kBlankPage)->GetParent()->IsVisible(), !c.rows);
    EXPECT_FALSE(Find(ZUnitTestPage::kLoadFailedLabel)->IsVisible());
    EXPECT_EQ(Units()->GetPageBar()->IsVisible(), c.bar);
    if (c.bar) {
      EXPECT_EQ(Units()->GetPageBar()->GetTotalLabel()->GetText(), "总共3页");
    }
  }
}

}  // namespace
