// The online homework list in the offscreen main frame against the stand-in
// service with the demo teacher signed in: row heights, a page of the
// teacher's batches with the page bar, the blank page (empty and failed
// lists), bursts of page changes, a real collection moving its row, the
// collection's counts, recall and delete through the more menu with the
// upload guard, and copies to a folder played as the USB disk.
#include <gtest/gtest.h>
#include <gmock/gmock.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "check/synchronous_data_page.h"
#include "check/synchronous_prompt_wnd.h"
#include "check/tests/online_work_test_support.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/win/window.h"
#include "shell/helpers_data_paths.h"
#include "shell/project_module_controller.h"
#include "shell/usb_storage.h"
#include "testing/test_env.h"
#include "ui/blocking_call.h"
#include "userdata/delete_task.h"
#include "userdata/recv_detail.h"
#include "userdata/work_synchroniz_mng.h"

namespace {

using online_test::kListPath;
using online_test::OnlineListTest;
using ::testing::ContainsRegex;
using Item = std::pair<UINT, std::string>;

constexpr char kNewestHomework[] = "第四周综合作业";  // 3 contents, 2 classes, no hand-ins yet

PublishedWorkRecord MadeBatch(std::int32_t batchId, int contents, int classes) {
  PublishedWorkRecord batch;
  batch.batchId = batchId;
  batch.workName = "批次" + std::to_string(batchId);
  for (int i = 0; i < contents; ++i) {
    WorkInfo4 content;
    content.resourceName = "Unit " + std::to_string(i + 1);
    batch.workContents.push_back(content);
  }
  for (int j = 0; j < classes; ++j) {
    PublishedWorkTarget work;
    work.workId = "w" + std::to_string(batchId) + "-" + std::to_string(j);
    work.reviceObject = "三年级(" + std::to_string(j + 1) + ")班";
    batch.workList.push_back(work);
  }
  return batch;
}

void Put(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  testenv::WriteFile(path, bytes);
}

TEST_F(OnlineListTest, BatchRowsAreAsHighAsTheTallerColumn) {
  // Each case gives the fill mode, the batch's shape and the four heights expected from it: the
  // content list, the class list, the whole batch row and one class row.
  struct Case {
    bool readOnly;
    int contents;
    int classes;
    int contentList, classList, batchRow, classRow;
  };
  // Content lists grow by 30 per content. Class lists grow by 60 per class when the row may
  // collect and by 40 when read-only. In each writable case the batch row is the taller list plus
  // 100; for example, 3x2 gives max(90, 120) + 100 = 220. All three read-only cases expect 220.
  const Case cases[] = {{false, 3, 2, 90, 120, 220, 60}, {false, 2, 3, 60, 180, 280, 60},
                        {false, 1, 1, 30, 60, 160, 60},  {true, 2, 3, 60, 120, 220, 40},
                        {true, 1, 3, 30, 120, 220, 40},  {true, 3, 1, 90, 40, 220, 40}};
  OpenList();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.readOnly) + " " + std::to_string(c.contents) + "x" + std::to_string(c.classes));
    // Each case replaces the page's batches with a single batch numbered 7. The fill then rebuilds
    // the rows, so FindBatchRow(7) returns this case's row and not the previous case's row.
    Page()->SetBatchesForTesting({MadeBatch(7, c.contents, c.classes)});
    c.readOnly ? Page()->FillRowsReadOnly() : Page()->FillRows();
    COnLineWorkElement* row = Page()->FindBatchRow(7);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetContentList()->GetFixedHeight(), c.contentList);
    EXPECT_EQ(row->GetClassList()->GetFixedHeight(), c.classList);
    EXPECT_EQ(row->GetFixedHeight(), c.batchRow);
    // The last class has index classes - 1, so the 2-class case looks up "w7-1".
    CChildrenElement* last = Page()->FindClassRow(7, "w7-" + std::to_string(c.classes - 1));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetFixedHeight(), c.classRow);
    // Only a row that may collect asks for new submissions.
    EXPECT_EQ(last->GetQueryId() != 0, !c.readOnly);
    // The action box shows in both fill modes; only the query id differs between them.
    EXPECT_TRUE(last->GetActionBox()->IsVisible());
  }
}

TEST_F(OnlineListTest, APageShowsTheTeachersBatchesAndThePageBarOverTwoPages) {
  OpenList();
  const std::vector<PublishedWorkRecord>& batches = Page()->GetBatches();
  ASSERT_EQ(batches.size(), 10u);
  ASSERT_EQ(Page()->GetList()->GetCount(), 10);
  EXPECT_TRUE(Page()->GetPageBar()->IsVisible());
  EXPECT_EQ(Page()->GetPageBar()->GetTotalLabel()->GetText(), "总共2页");
  EXPECT_FALSE(Find(ZOnLineWorkPage::kBlankPage)->IsVisible());

  // Batch looks a batch up by its work name among the shown batches and returns null when no batch
  // has that name.
  const PublishedWorkRecord* newest = Batch(kNewestHomework);
  ASSERT_NE(newest, nullptr);
  COnLineWorkElement* row = Page()->FindBatchRow(newest->batchId);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->GetNameLabel()->GetText(), kNewestHomework);
  // The date label is a four-digit year, month and day joined by dashes. The time label starts
  // with a weekday prefix and ends in hours and minutes.
  EXPECT_THAT(row->GetDateLabel()->GetText(), ContainsRegex("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
  EXPECT_THAT(row->GetTimeLabel()->GetText(), ContainsRegex("^周.+ [0-9]{2}:[0-9]{2}$"));
  EXPECT_EQ(row->GetFixedHeight(), 220);  // 3 contents, 2 classes
  ASSERT_EQ(row->GetContentList()->GetCount(), 3);
  // Each content item's text is the module title for that content followed directly by the
  // resource name, with no separator.
  EXPECT_EQ(row->GetContentList()->GetItemAt(0)->GetText(),
            GetFollowReadModuleTitle(newest->workContents[0]) + newest->workContents[0].resourceName);
  ASSERT_EQ(row->GetClassList()->GetCount(), 2);
  CChildrenElement* first = FirstClassRow(*newest);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetClassLabel()->GetText(), newest->workList[0].reviceObject);
  // The receive button carries the class's work id as user data and the batch id as its tag. A
  // click on it can therefore identify both the class and its batch.
  EXPECT_EQ(first->GetReceiveButton()->GetUserData(), newest->workList[0].workId);
  EXPECT_EQ(first->GetReceiveButton()->GetTag(), static_cast<UINT_PTR>(newest->batchId));
  SaveScreenshot("online_work_list");

  // The same count again leaves the bar alone: a bar moved to page 2 stays there.
  ASSERT_TRUE(Click(Page()->GetPageBar()->GetNextButton()->GetName()));
  // The page bar stays on page 2 after the load because the page count has not changed.
  ASSERT_TRUE(WaitForLoad(1));
  EXPECT_EQ(Page()->GetPageBar()->GetCurrentPage(), 2);
  EXPECT_EQ(Page()->GetBatches().size(), 1u);
}

TEST_F(OnlineListTest, AnEmptyOrFailedListShowsTheBlankPageWithoutBar) {
  struct Case {
    int status;
    const char* body;
    bool saysFailed;
  };
  // The first case is an empty but successful page, the second an HTTP error and the third a
  // refused answer. All three must end with no batches, and only the last two may show the failure
  // label.
  const Case cases[] = {
      {200, R"({"ret":0,"errcode":0,"msg":"success","data":{"pageList":[],"pageCount":0}})", false},
      {500, "busy", true},
      {200, R"({"ret":1,"errcode":5,"msg":"refused"})", true}};
  OpenList();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // The queued answer is served to the next request to the list path only, so each case's reload
    // gets its own answer.
    ASSERT_TRUE(service_.QueueCannedAnswer(kListPath, c.status, c.body));
    // The message count is taken before the reload so that WaitForLoad waits for this load's
    // message and not one already counted.
    const std::size_t before = Count(ZOnLineWorkPage::kMsgListLoaded);
    jobs_->ShowMyHomeworkPage();
    ASSERT_TRUE(WaitForLoad(before));
    EXPECT_TRUE(Page()->GetBatches().empty());
    EXPECT_TRUE(Find(ZOnLineWorkPage::kBlankPage)->IsVisible());
    EXPECT_FALSE(Page()->GetList()->IsVisible());
    EXPECT_FALSE(Page()->GetPageBar()->IsVisible());
    CControlUI* failed = Find(ZOnLineWorkPage::kLoadFailedLabel);
    EXPECT_EQ(failed->IsVisible(), c.saysFailed);
    // The label's text is the same in every case; only its visibility tells an empty list from a
    // failed one.
    EXPECT_EQ(failed->GetText(), ZOnLineWorkPage::kLoadFailedText);
    if (c.saysFailed) SaveScreenshot("online_work_list_failed");
  }
  // A taller window while the blank page shows: the next load's waiting
  // page covers the list's place as it is now, not as the hidden list left it.
  window_->ResizeClient(frame_testing::kFrameWidth, frame_testing::kFrameHeight + 100);
  // The page is rendered so that the new client height is laid out before the next load measures
  // the list's place.
  driver_->Render();
  // Holding the request keeps the waiting page up, so its position can be measured while the
  // worker waits.
  ASSERT_TRUE(service_.HoldNext(kListPath));
  const std::size_t before = Count(ZOnLineWorkPage::kMsgListLoaded);
  jobs_->ShowMyHomeworkPage();
  // Once the service holds the request, the page has already started this load and shows its
  // waiting page.
  ASSERT_TRUE(userdata_test::PumpUntil([&] { return service_.HeldCount(kListPath) == 1; }));
  // The blank page's grandparent is the area the blank page fills, and it is compared against the
  // waiting page's rectangle.
  const RECT blank = Find(ZOnLineWorkPage::kBlankPage)->GetParent()->GetParent()->GetPos();
  const RECT waiting = Page()->GetLoadingPage()->GetPos();
  EXPECT_EQ(waiting.bottom - waiting.top, blank.bottom - blank.top);
  EXPECT_EQ(waiting.top, blank.top);
  // The next good answer brings the list back.
  ASSERT_TRUE(service_.Release(kListPath));
  // The released request gets the service's usual answer and not a queued one, so the list comes
  // back.
  ASSERT_TRUE(WaitForLoad(before));
  EXPECT_TRUE(Page()->GetList()->IsVisible());
  EXPECT_FALSE(Find(ZOnLineWorkPage::kBlankPage)->IsVisible());
}

TEST_F(OnlineListTest, PageChangesWithinTenMillisecondsLoadOnlyTheLastPage) {
  OpenList();
  ASSERT_TRUE(service_.ForgetRequests());
  const std::size_t before = Count(ZOnLineWorkPage::kMsgListLoaded);
  {
    // With the manual clock, time moves only through Advance, so the debounce timer fires at
    // exactly known moments.
    toolkit::testing::ScopedManualClock clock;
    ASSERT_TRUE(Click(Page()->GetPageBar()->GetNextButton()->GetName()));  // page 2
    EXPECT_TRUE(Page()->IsLoadTimerArmed());
    // The first-page click at t = 5 does not push the timer back. At t = 9 nothing has loaded, and
    // at t = 10, 10 ms after the first click, the timer has fired and loads the page chosen last.
    clock.Advance(5);
    ASSERT_TRUE(Click(Page()->GetPageBar()->GetFirstButton()->GetName()));  // page 1
    clock.Advance(4);
    EXPECT_EQ(Count(ZOnLineWorkPage::kMsgListLoaded), before);
    clock.Advance(1);
    EXPECT_FALSE(Page()->IsLoadTimerArmed());
  }
  ASSERT_TRUE(WaitForLoad(before));
  // The extra pump lets any further queued load run, so a second request or load message would be
  // counted.
  driver_->Pump();
  const auto requests = service_.RequestsTo(kListPath);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].params.at("page"), "1");
  EXPECT_EQ(Count(ZOnLineWorkPage::kMsgListLoaded), before + 1);
}

TEST_F(OnlineListTest, ALoadInFlightLeavesTheShownRowsAndTheirBatchesAlone) {
  OpenList();
  const std::vector<PublishedWorkRecord> shown = Page()->GetBatches();
  ASSERT_EQ(shown.size(), 10u);
  ASSERT_TRUE(service_.HoldNext(kListPath));
  const std::size_t before = Count(ZOnLineWorkPage::kMsgListLoaded);
  ASSERT_TRUE(Click(Page()->GetPageBar()->GetNextButton()->GetName()));
  ASSERT_TRUE(userdata_test::PumpUntil([&] { return service_.HeldCount(kListPath) == 1; }));
  // The worker waits in its list call: what the rows and the menu read is as it was.
  EXPECT_EQ(Page()->GetBatches(), shown);
  EXPECT_TRUE(Page()->GetLoadingPage()->IsVisible());
  const PublishedWorkRecord& first = shown[0];
  // FindBatch and FindClassWork still return the old page's entries while the new page is loading.
  EXPECT_EQ(Page()->FindBatch(first.batchId), first);
  EXPECT_EQ(Page()->FindClassWork(first.batchId, first.workList[0].workId), first.workList[0]);
  ASSERT_TRUE(service_.Release(kListPath));
  ASSERT_TRUE(WaitForLoad(before));
  // After the release, page 2's single batch replaces the old ten.
  EXPECT_EQ(Page()->GetBatches().size(), 1u);
}

TEST_F(OnlineListTest, OfTwoLoadsInFlightOnlyTheLastPageAskedForIsShown) {
  OpenList();
  ASSERT_TRUE(service_.ForgetRequests());
  ASSERT_TRUE(service_.HoldNext(kListPath));
  const std::size_t before = Count(ZOnLineWorkPage::kMsgListLoaded);
  // Page 2 held in its service call; page 1 asked for meanwhile.
  ASSERT_TRUE(Click(Page()->GetPageBar()->GetNextButton()->GetName()));
  // Page 2's request is held by the service before page 1 is asked for, so both loads are in
  // flight together.
  ASSERT_TRUE(userdata_test::PumpUntil([&] { return service_.HeldCount(kListPath) == 1; }));
  ASSERT_TRUE(Click(Page()->GetPageBar()->GetFirstButton()->GetName()));
  // Once the timer is disarmed, page 1's load has been started.
  ASSERT_TRUE(userdata_test::PumpUntil([&] { return !Page()->IsLoadTimerArmed(); }));
  EXPECT_TRUE(Page()->GetLoadingPage()->IsVisible());
  ASSERT_TRUE(service_.Release(kListPath));
  // Both loads must post their message before the result is checked. Whichever answer comes back
  // last, the page must show page 1, the page asked for last.
  ASSERT_TRUE(userdata_test::PumpUntil([&] { return Count(ZOnLineWorkPage::kMsgListLoaded) >= before + 2; },
                                       std::chrono::seconds(30)));
  ASSERT_TRUE(WaitForLoad(before + 1));
  driver_->Pump();
  const auto requests = service_.RequestsTo(kListPath);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].params.at("page"), "2");
  EXPECT_EQ(requests[1].params.at("page"), "1");
  // Page 1's ten batches, not page 2's one nor an empty list.
  EXPECT_EQ(Page()->GetBatches().size(), 10u);
  EXPECT_EQ(Page()->GetList()->GetCount(), 10);
  EXPECT_FALSE(Find(ZOnLineWorkPage::kBlankPage)->IsVisible());
  EXPECT_EQ(Page()->GetPageBar()->GetCurrentPage(), 1);
  EXPECT_FALSE(Page()->GetLoadingPage()->IsVisible());
}

TEST_F(OnlineListTest, TheProgressBoxStopButtonIsNamedForWhatTheBoxShows) {
  OpenList();
  const PublishedWorkRecord* newest = Batch(kNewestHomework);
  ASSERT_NE(newest, nullptr);
  const std::string workId = newest->workList[0].workId;
  // The copy state keys its stop button by a folder path, while delete and collection key it by
  // the work id, as the cases' last field shows.
  const std::string folder = "/copied/" + workId;
  DeleteTask deleting;
  deleting.nState = DeleteTask::kStateDeleting;
  RecvDetail collecting;
  collecting.nState = RecvDetail::kStateCollecting;
  using Show = std::function<void(CChildrenElement&)>;
  const Show showDelete = [&](CChildrenElement& row) { row.ShowDeleteState(deleting); };
  const Show showWaiting = [](CChildrenElement& row) { row.ShowWaiting(true); };
  const Show showCopyWaiting = [&](CChildrenElement& row) { row.ShowCopyWaiting(folder); };
  const Show showCollecting = [&](CChildrenElement& row) { row.ShowReceiveState(collecting); };
  struct Case {
    const char* name;
    Show before, now;
    const char* button;
    std::string key;
  };
  // Each case shows one state on the row and then another. The single stop button must then carry
  // the name and key of the second state, not those left by the first.
  const Case cases[] = {
      {"a collection after a delete", showDelete, showWaiting, CChildrenElement::kStopReceiveButton, workId},
      {"a copy after a delete", showDelete, showCopyWaiting, CChildrenElement::kCancelCopyButton, folder},
      {"a collection after a copy", showCopyWaiting, showCollecting, CChildrenElement::kStopReceiveButton, workId},
      {"a delete after a collection", showWaiting, showDelete, CChildrenElement::kStopDeleteButton, workId}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows are rebuilt for each case so that no state carries over. The row pointer is fetched
    // again because the rebuild replaces the rows.
    Page()->FillRows();
    CChildrenElement* row = FirstClassRow(*Batch(kNewestHomework));
    ASSERT_NE(row, nullptr);
    c.before(*row);
    c.now(*row);
    EXPECT_TRUE(row->GetProgressBox()->IsVisible());
    EXPECT_EQ(row->GetStopButton()->GetName(), c.button);
    EXPECT_EQ(row->GetStopButton()->GetUserData(), c.key);
  }
}

TEST_F(OnlineListTest, ACollectionAfterADeleteOnTheSameRowCanBeStopped) {
  OpenList();
  const PublishedWorkRecord* newest = Batch(kNewestHomework);
  ASSERT_NE(newest, nullptr);
  CChildrenElement* row = FirstClassRow(*newest);
  DeleteTask deleted;
  deleted.nState = DeleteTask::kStateDeleting;
  row->ShowDeleteState(deleted);
  // The actions are shown again so that the row looks like a finished delete before the collection
  // starts.
  row->ShowActions();  // the delete ended
  const std::size_t stopped = Count(ZUserObj::kMsgRecvStopped);
  ClickControl(row->GetReceiveButton());
  ClickControl(row->GetStopButton());
  // The message after << is built only when the expectation fails, which means the toast list is
  // then non-empty. Calling at(0) there cannot go out of range.
  EXPECT_TRUE(opened_.toasts.empty()) << "取消 went to the delete: " << opened_.toasts.at(0);
  // The collection ends, stopped or through.
  EXPECT_TRUE(userdata_test::PumpUntil([&] { return Count(ZUserObj::kMsgRecvStopped) > stopped; },
                                       std::chrono::seconds(60)));
}

TEST_F(OnlineListTest, TheWorkFolderAddressIsEncodedAndOnlyForAKeptFolderInsideMyJob) {
  OpenList();
  const long user = GetUserObj().GetUserId();
  struct Case {
    std::string workId;
    bool kept;           // the folder is made first
    const char* suffix;  // the address's end; nullptr: no address
  };
  // Percent encoding applies to spaces, '#', '?', '%' and to non-ASCII bytes. Ids that do not
  // exist as folders, or that climb out with "..", or the empty id, give an empty address.
  const Case cases[] = {{"w1", true, "/MyJob/w1"},
                        {"a b#c?d%e", true, "/MyJob/a%20b%23c%3Fd%25e"},
                        {"作业", true, "/MyJob/%E4%BD%9C%E4%B8%9A"},
                        {"never-kept", false, nullptr},
                        {"..", false, nullptr},
                        {"../MyJob", false, nullptr},
                        {"a/../../b", false, nullptr},
                        {"", false, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.workId);
    // Only the kept cases create the folder, so the other cases also check that a folder which is
    // missing yields no address.
    if (c.kept) std::filesystem::create_directories(GetHomeworkFolder(user, 1, c.workId));
    const std::string address = MyJobFolderAddress(user, c.workId);
    if (!c.suffix) {
      EXPECT_EQ(address, "");
      continue;
    }
    EXPECT_EQ(address.rfind("file:///", 0), 0u) << address;
    EXPECT_TRUE(address.ends_with(c.suffix)) << address;
    EXPECT_EQ(address.find_first_of(" #?", 8), std::string::npos) << address;
  }
}

class CollectedListTest : public OnlineListTest {
 protected:
  // Demo students hand in the newest homework; its first class collected
  // from its row. The receive task's id.
  std::int32_t CollectNewest() {
    // This expects the service's hand-in simulation to return 0. The function returns 0 early when
    // the batch or its first class row cannot be found, and callers check for that 0.
    EXPECT_EQ(service_.SimulateHandIns(), 0);
    newest_ = Batch(kNewestHomework);
    if (!newest_) return 0;
    row_ = FirstClassRow(*newest_);
    if (!row_) return 0;
    const std::size_t finished = Count(ZUserObj::kMsgRecvStopped);
    ClickControl(row_->GetReceiveButton());
    EXPECT_TRUE(row_->GetProgressBox()->IsVisible());
    EXPECT_EQ(row_->GetStatusLabel()->GetText(), "等待中...");
    // The collection may take up to 120 seconds, and its end is known by a new kMsgRecvStopped
    // message.
    EXPECT_TRUE(userdata_test::PumpUntil([&] { return Count(ZUserObj::kMsgRecvStopped) > finished; },
                                         std::chrono::seconds(120)));
    // The pump lets the row handle the stop message before its labels are read.
    driver_->Pump();
    RecvDetail task;
    // GetRecvState returns 1 when it finds a receive task for the work id, and it fills in the
    // task whose id is returned.
    EXPECT_EQ(GetUserObj().GetRecvState(newest_->workList[0].workId, task), 1);
    return task.nTaskId;
  }

  const PublishedWorkRecord* newest_ = nullptr;
  CChildrenElement* row_ = nullptr;
};

TEST_F(CollectedListTest, ACollectionMovesItsRowThroughProgressToItsCounts) {
  OpenList();
  const std::int32_t taskId = CollectNewest();
  ASSERT_NE(row_, nullptr);
  ASSERT_NE(taskId, 0);
  EXPECT_GT(Count(ZUserObj::kMsgCorrectProgress), 0u);
  EXPECT_EQ(row_->GetPercentLabel()->GetText(), "100%");
  EXPECT_EQ(row_->GetStatusLabel()->GetText(), "接收完成");
  EXPECT_TRUE(row_->GetActionBox()->IsVisible());
  EXPECT_FALSE(row_->GetProgressBox()->IsVisible());
  EXPECT_TRUE(row_->GetResultLabel()->IsVisible());
  EXPECT_THAT(row_->GetResultLabel()->GetText(), ContainsRegex("^成功收取[1-9][0-9]*份，失败0份$"));
  EXPECT_EQ(row_->GetReceiveButton()->GetText(), "收作业");
  SaveScreenshot("online_work_list_collected");

  // Attempted in the high half, failed in the low 16 bits.
  struct Case {
    LPARAM counts;
    const char* result;
    const char* button;
  };
  // The succeeded count is attempted minus failed. For 0x30001 that is 3 - 1 = 2. For (300 << 16)
  // | 256 it is 300 - 256 = 44. The button offers to collect again whenever the failed count is
  // not zero.
  const Case cases[] = {{0x30001, "成功收取2份，失败1份", "重新收取"},
                        {0x30000, "成功收取3份，失败0份", "收作业"},
                        {(300 << 16) | 256, "成功收取44份，失败256份", "重新收取"},
                        {0, "成功收取0份，失败0份", "收作业"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    // The task id goes in WPARAM, so only the row collecting under that task takes the counts.
    win::PostMessage(window_->GetHWND(), ZUserObj::kMsgRecvStopped, static_cast<WPARAM>(taskId), c.counts);
    driver_->Pump();
    EXPECT_EQ(row_->GetResultLabel()->GetText(), c.result);
    EXPECT_EQ(row_->GetReceiveButton()->GetText(), c.button);
  }

  // No job sends 1129 here: a failed collection offers to collect again.
  win::PostMessage(window_->GetHWND(), ZUserObj::kMsgRecvFailed, static_cast<WPARAM>(taskId), 0);
  driver_->Pump();
  EXPECT_EQ(row_->GetStatusLabel()->GetText(), "接收失败！");
  EXPECT_TRUE(row_->GetReceiveAgainButton()->IsVisible());
  // Another task's messages leave the row alone.
  win::PostMessage(window_->GetHWND(), ZUserObj::kMsgCorrectProgress, static_cast<WPARAM>(taskId + 1000), 42);
  driver_->Pump();
  EXPECT_EQ(row_->GetStatusLabel()->GetText(), "接收失败！");
}

class MenuListTest : public OnlineListTest {
 protected:
  // The teardown undoes each change the menu tests make: the held upload, the setting, the offline
  // flag, the copy tasks and the drive. The sync worker is stopped before its tasks are removed,
  // and the base teardown runs last.
  void TearDown() override {
    GetUserObj().UploadSocreSynchronizMgr().CancelUploadTask("held");
    SetLoadFailedWork(0);
    GetUserObj().SetOfflineFlag(0);
    ZWorkSynchronizMng& mng = GetWorkSynchronizMng();
    mng.StopWorkThread();
    for (const std::string& workId : copied_) mng.RemovePulledWork(workId);
    mng.SetTargetDrive("");
    unsetenv(kRemovableDrivesVariable);
    OnlineListTest::TearDown();
  }

  static void SetLoadFailedWork(int value) {
    // The whole setting is read, changed in one field and written back, so the other settings keep
    // their values.
    sSystemSetting setting = GetUserObj().GetSystemSetting();
    setting.loadFailedWork = value;
    GetUserObj().SetSystemSetting(setting);
  }

  // An upload that waits for ever: no routine serves its work type.
  static void HoldUpload() {
    DoWorkRecord record;
    record.strDoWorkId = "held";
    record.nModuleId = 10;
    GetUserObj().UploadSocreSynchronizMgr().AddUploadTask(record);
  }

  std::string FolderOf(const std::string& workId) const {
    return GetHomeworkFolder(GetUserObj().GetUserId(), 1, workId);
  }

  void AddCopyTask(const PublishedWorkRecord& batch, bool withFiles) {
    // The copy task is registered for the batch's first class folder only. The work id is kept in
    // copied_ so that TearDown can remove the task.
    const std::string workId = batch.workList[0].workId;
    if (withFiles) Put(FolderOf(workId) + "/Doodle/1.png", "doodle");
    sWorkSyncInfo task;
    task.strTitle = batch.workName;
    task.strTarget = batch.workList[0].reviceObject;
    task.strFolder = FolderOf(workId);
    task.strWorkId = workId;
    task.nKind = ZWorkSynchronizMng::kKindPublished;
    GetWorkSynchronizMng().AddPulledWork(task);
    copied_.push_back(workId);
  }

  // The drive folder known as the USB disk, and a program folder of two files.
  std::string UseDrive() {
    // The removable-drives variable points at a temporary folder, which is then treated as the USB
    // disk. The program folder gets two files, and one of them is checked on the drive after a
    // copy.
    const std::string drive = testenv::MakeTempDir("usb");
    setenv(kRemovableDrivesVariable, drive.c_str(), 1);
    const std::string program = testenv::MakeTempDir("program");
    Put(program + "/brelo", "program");
    Put(program + "/skin.zip", "skin");
    ZWorkSynchronizMng& mng = GetWorkSynchronizMng();
    // This resets the class-wide program-copy state before the drive, user and folder are set for
    // this test.
    ZWorkSynchronizMng::ResetProgramCopiedForTest();
    mng.SetProgramFolder(program);
    mng.SetUserId(GetUserObj().GetUserId());
    mng.SetTargetDrive(drive);
    return drive;
  }

  // Opens the first class row's menu and chooses the item (-1: none).
  void ChooseFromMenu(CChildrenElement* row, LPARAM item) {
    // The choice is stored before the click so that the menu opener can pick the item when the
    // menu opens. The pump then runs the handling of that choice.
    menuChoice_ = item;
    ClickControl(row->GetMoreButton());
    driver_->Pump();
  }

  std::vector<std::string> copied_;
};

TEST_F(MenuListTest, TheMenuOffersWhatTheSettingModeAndCopyTaskAllow) {
  struct Case {
    int loadFailedWork;
    bool offline;
    bool copyTask;
    std::vector<Item> items;
  };
  // With setting 0 and online, only recall is offered. Setting 1 adds the folder and delete items,
  // and a copy task adds copy. Offline drops everything but copy, which leaves an empty menu when
  // there is no copy task; the menu still opens in that case.
  const std::vector<Case> cases = {
      {0, false, false, {{1, "撤回作业"}}},
      {1, false, false, {{0, "所在文件夹"}, {2, "删除作业"}, {1, "撤回作业"}}},
      {1, false, true, {{0, "所在文件夹"}, {2, "删除作业"}, {1, "撤回作业"}, {3, "拷贝到U盘"}}},
      {0, true, true, {{3, "拷贝到U盘"}}},
      {0, true, false, {}}};
  OpenList();
  const PublishedWorkRecord* newest = Batch(kNewestHomework);
  ASSERT_NE(newest, nullptr);
  CChildrenElement* row = FirstClassRow(*newest);
  std::vector<std::string> arrowsDuringMenu;
  // The original opener is kept and called from the wrapper, which records the more button's image
  // at the moment the menu opens.
  auto recordMenu = GetCheckPageOpeners().menu;
  GetCheckPageOpeners().menu = [&](HWND result, ZMenuUI& menu, POINT at) {
    arrowsDuringMenu.push_back(row->GetMoreButton()->GetNormalImage());
    recordMenu(result, menu, at);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.loadFailedWork) + " offline " + std::to_string(c.offline) + " copy " +
                 std::to_string(c.copyTask));
    SetLoadFailedWork(c.loadFailedWork);
    GetUserObj().SetOfflineFlag(c.offline ? 1 : 0);
    // The copy task is added only once. Checking copied_ keeps a second copy case from adding a
    // duplicate.
    if (c.copyTask && copied_.empty()) AddCopyTask(*newest, false);
    if (!c.copyTask) {
      // The task is removed and copied_ cleared together, so a later copy case adds the task again
      // and TearDown does not remove it twice.
      GetWorkSynchronizMng().RemovePulledWork(newest->workList[0].workId);
      copied_.clear();
    }
    opened_.menus.clear();
    ChooseFromMenu(row, -1);
    ASSERT_EQ(opened_.menus.size(), 1u);
    EXPECT_EQ(opened_.menus[0], c.items);
    // Opening the menu records which class and batch it was opened for, and the chosen item acts
    // on them.
    EXPECT_EQ(Page()->GetMenuWorkId(), newest->workList[0].workId);
    EXPECT_EQ(Page()->GetMenuBatchId(), newest->batchId);
    // The arrow points up while the menu is open, down again once it closed.
    ASSERT_EQ(arrowsDuringMenu.size(), 1u);
    EXPECT_NE(arrowsDuringMenu[0].find(CChildrenElement::kMenuDropUp), std::string::npos);
    arrowsDuringMenu.clear();
    EXPECT_NE(row->GetMoreButton()->GetNormalImage().find(CChildrenElement::kMenuDropLow), std::string::npos);
  }
}

TEST_F(MenuListTest, TheMenuPopsUpTenPixelsBelowTheClickPoint) {
  OpenList();
  CChildrenElement* row = FirstClassRow(Page()->GetBatches().at(0));
  ASSERT_NE(row, nullptr);
  // Rendering first makes GetPos return the laid-out position of the button.
  driver_->Render();
  const RECT& button = row->GetMoreButton()->GetPos();
  // Off the button's centre and bottom, where a click may well be.
  const POINT clicked{button.left + 3, button.top + 4};
  ASSERT_TRUE(driver_->Click(clicked));
  driver_->Pump();
  ASSERT_EQ(opened_.menuPoints.size(), 1u);
  POINT expected = clicked;
  // The expected point is the click in screen coordinates, because the menu opener is given a
  // screen point.
  window_->ClientToScreen(&expected);
  EXPECT_EQ(opened_.menuPoints[0].x, expected.x);
  EXPECT_EQ(opened_.menuPoints[0].y, expected.y + 10);
}

TEST_F(MenuListTest, RecallIsRefusedWhileAnUploadWaitsElseTheWorkGoes) {
  OpenList();
  const std::string name = kNewestHomework;
  ASSERT_NE(Batch(name), nullptr);
  // The batch must have two classes so that one can be seen to remain after the recall.
  ASSERT_EQ(Batch(name)->workList.size(), 2u);
  CChildrenElement* row = FirstClassRow(*Batch(name));
  const std::string recalled = Batch(name)->workList[0].workId;

  HoldUpload();
  ChooseFromMenu(row, ZOnLineWorkPage::kItemRecall);
  ASSERT_EQ(opened_.boxes.size(), 1u);
  EXPECT_EQ(opened_.boxes[0], ZOnLineWorkPage::kUploadBeforeRecall);
  // A pending upload stops the recall at an information box that closes itself after 1500 ms.
  EXPECT_EQ(opened_.boxFlags[0], 9u);
  EXPECT_EQ(opened_.boxMs[0], 1500u);
  EXPECT_TRUE(opened_.toasts.empty());
  // No reload is started, so nothing was recalled.
  EXPECT_FALSE(Page()->IsLoadTimerArmed());

  // Cancelled at the question: nothing happens either.
  GetUserObj().UploadSocreSynchronizMgr().CancelUploadTask("held");
  // The box opener answers 2 at the confirmation, and 2 leaves everything as it was.
  boxAnswer_ = 2;
  ChooseFromMenu(row, ZOnLineWorkPage::kItemRecall);
  ASSERT_EQ(opened_.boxes.size(), 2u);
  EXPECT_EQ(opened_.boxes[1], "确定要撤回'" + name + "作业'? 取消后的作业将不在列表中显示");
  EXPECT_EQ(opened_.boxFlags[1], 6u);
  EXPECT_TRUE(opened_.toasts.empty());

  // An answer of 1 confirms. The recall then shows its toast and reloads the list.
  boxAnswer_ = 1;
  const std::size_t before = Count(ZOnLineWorkPage::kMsgListLoaded);
  ChooseFromMenu(row, ZOnLineWorkPage::kItemRecall);
  ASSERT_EQ(opened_.toasts, std::vector<std::string>{"撤回成功"});
  ASSERT_TRUE(WaitForLoad(before));
  // The recalled class's work is gone; the batch's other class stays.
  const PublishedWorkRecord* after = Batch(name);
  ASSERT_NE(after, nullptr);
  ASSERT_EQ(after->workList.size(), 1u);
  EXPECT_NE(after->workList[0].workId, recalled);
  EXPECT_EQ(Page()->FindClassRow(after->batchId, recalled), nullptr);
}

TEST_F(MenuListTest, DeleteIsRefusedWhileAnUploadWaitsElseRunsThroughItsProgress) {
  SetLoadFailedWork(1);
  OpenList();
  const PublishedWorkRecord* newest = Batch(kNewestHomework);
  ASSERT_NE(newest, nullptr);
  const std::string workId = newest->workList[0].workId;
  CChildrenElement* row = FirstClassRow(*newest);
  // Four files give the folder some contents, so the delete has progress to report.
  for (int i = 0; i < 4; ++i) Put(FolderOf(workId) + "/Doodle/" + std::to_string(i) + ".png", "doodle");

  HoldUpload();
  ChooseFromMenu(row, ZOnLineWorkPage::kItemDelete);
  ASSERT_EQ(opened_.boxes, std::vector<std::string>{ZOnLineWorkPage::kUploadBeforeDelete});
  // The refused delete leaves the folder on disk.
  EXPECT_TRUE(std::filesystem::exists(FolderOf(workId)));
  GetUserObj().UploadSocreSynchronizMgr().CancelUploadTask("held");

  ChooseFromMenu(row, ZOnLineWorkPage::kItemDelete);
  ASSERT_EQ(opened_.boxes.size(), 2u);
  EXPECT_EQ(opened_.boxes[1], "确定要删除'" + std::string(kNewestHomework) + "'作业?");
  ASSERT_TRUE(userdata_test::PumpUntil([&] { return Count(ZUserObj::kMsgLocalDeleteDone) > 0; }));
  driver_->Pump();
  EXPECT_GT(Count(ZUserObj::kMsgFolderDeleteProgress), 0u);
  ExpectShownDeleted(*row, FolderOf(workId));
  DeleteTask task;
  // GetDeleteLocalMyJobState returns 0 once no delete task exists for the work id.
  EXPECT_EQ(GetUserObj().GetDeleteLocalMyJobState(workId, task), 0) << "the finished task is cleared";
}

// A delete called off before it began leaves the row's actions, now and on
// a reload, and a delete asked for again runs as any delete does.
TEST_F(MenuListTest, ADeleteCancelledBeforeItBeganCanBeAskedForAgain) {
  SetLoadFailedWork(1);
  OpenList();
  const std::string workId = Batch(kNewestHomework)->workList[0].workId;
  Put(FolderOf(workId) + "/Doodle/1.png", "doodle");
  // The row is looked up again after every reload because the reload rebuilds the rows.
  const auto shownRow = [&] { return FirstClassRow(*Batch(kNewestHomework)); };
  const auto reload = [&] {
    const std::size_t before = Count(ZOnLineWorkPage::kMsgListLoaded);
    Page()->ReloadFirstPage();
    return WaitForLoad(before);
  };
  {
    // While the gate is alive the worker cannot run jobs, so the delete stays waiting until the
    // block ends.
    userdata_test::WorkerGate gate;
    ChooseFromMenu(shownRow(), ZOnLineWorkPage::kItemDelete);
    // The row shows the waiting delete once the list is built again.
    ASSERT_TRUE(reload());
    // Stopping the waiting delete removes its task straight away, as the state check that follows
    // shows.
    ASSERT_NO_FATAL_FAILURE(CancelWaitingDelete(*shownRow(), CChildrenElement::kStopDeleteButton));
    DeleteTask task;
    EXPECT_EQ(GetUserObj().GetDeleteLocalMyJobState(workId, task), 0);

    // The cancelled job still waits behind the gate.
    ASSERT_TRUE(reload());
    EXPECT_TRUE(ShowsActions(*shownRow()));
    // The second delete is asked for while the gate still holds the cancelled job. Leaving the
    // block releases the worker for both jobs.
    ChooseFromMenu(shownRow(), ZOnLineWorkPage::kItemDelete);
  }
  ASSERT_TRUE(userdata_test::PumpUntil([&] { return Count(ZUserObj::kMsgLocalDeleteDone) > 0; }));
  driver_->Pump();
  ExpectShownDeleted(*shownRow(), FolderOf(workId));
  DeleteTask task;
  EXPECT_EQ(GetUserObj().GetDeleteLocalMyJobState(workId, task), 0) << "the finished task is cleared";
  // Only one done message arrives, which shows that the cancelled job ended without reporting.
  EXPECT_EQ(Count(ZUserObj::kMsgLocalDeleteDone), 1u) << "the cancelled delete's job did nothing";
}

// A delete that ends while its row is not shown (another page, another
// batch) is still finished: a task left behind would show the row deleting
// on every later load.
TEST_F(MenuListTest, ADeleteEndingOffThePageIsFinishedQuietly) {
  OpenList();
  const std::string workId = "off-page-work";
  // The task is added for a work id that has no row on any shown page.
  GetUserObj().AddDeleteTask(FolderOf(workId), workId, 987654);
  DeleteTask task;
  ASSERT_EQ(GetUserObj().GetDeleteLocalMyJobState(workId, task), 1);
  ASSERT_EQ(GetUserObj().SetDeleteTaskState(FolderOf(workId), DeleteTask::kStateDone), 1);
  // The done message names the task by id. The page must clear the task even though no row matches
  // it, and it must do so without a toast.
  win::PostMessage(window_->GetHWND(), ZUserObj::kMsgLocalDeleteDone, static_cast<WPARAM>(task.nTaskId), 0);
  driver_->Pump();
  EXPECT_EQ(GetUserObj().GetDeleteLocalMyJobState(workId, task), 0) << "the task was left unfinished";
  EXPECT_TRUE(opened_.toasts.empty());
}

TEST_F(MenuListTest, ACopyToTheDriveShowsItsProgressAndEnds) {
  OpenList();
  const PublishedWorkRecord* newest = Batch(kNewestHomework);
  ASSERT_NE(newest, nullptr);
  CChildrenElement* row = FirstClassRow(*newest);
  AddCopyTask(*newest, true);

  // Without a disk: the insert-disk prompt, nothing copied.
  ChooseFromMenu(row, ZOnLineWorkPage::kItemCopy);
  // Without a drive, the copy opens prompt 1 and creates no copy prompt.
  EXPECT_EQ(opened_.prompts, std::vector<int>{1});
  EXPECT_EQ(Page()->GetCopyPrompt(), nullptr);

  const std::string drive = UseDrive();
  ChooseFromMenu(row, ZOnLineWorkPage::kItemCopy);
  EXPECT_EQ(opened_.prompts.size(), 1u);
  ASSERT_NE(Page()->GetCopyPrompt(), nullptr);
  EXPECT_EQ(row->GetCancelCopyButton()->GetUserData(), FolderOf(newest->workList[0].workId));
  EXPECT_TRUE(row->GetProgressBox()->IsVisible());
  EXPECT_EQ(row->GetStatusLabel()->GetText(), "等待中...");
  // The main window pointer is kept so its enabled state can be checked after the copy.
  CWindowWnd* main = window_.get();
  ASSERT_TRUE(userdata_test::PumpUntil([&] { return row->GetCopyStatusLabel()->GetText() == "拷贝成功"; },
                                       std::chrono::seconds(30)));
  // The program's copy reached the progress prompt, which let the window go at 100.
  CSynchronousPromptWnd* prompt = Page()->GetCopyPrompt();
  // The percent control is found in the prompt's own paint manager, not in the main window's.
  CControlUI* percent = prompt->GetPaintManager().FindControl(CSynchronousPromptWnd::kPercent);
  ASSERT_NE(percent, nullptr);
  // The prompt hears it by a message the page posts after the report: it
  // may be handled after the row's end.
  EXPECT_TRUE(userdata_test::PumpUntil([&] { return percent->GetText() == "100%"; })) << percent->GetText();
  EXPECT_TRUE(main->IsWindowEnabled());
  EXPECT_TRUE(row->GetActionBox()->IsVisible());
  EXPECT_FALSE(row->GetCopyBox()->IsVisible());
  // The program folder's files are copied onto the drive too, into the drive's app folder.
  EXPECT_TRUE(std::filesystem::exists(ZWorkSynchronizMng::DriveAppFolder(drive) + "/brelo"));
}

TEST_F(MenuListTest, AFailedCopyLeavesTheMainWindowUsable) {
  OpenList();
  const PublishedWorkRecord* newest = Batch(kNewestHomework);
  ASSERT_NE(newest, nullptr);
  CChildrenElement* row = FirstClassRow(*newest);
  AddCopyTask(*newest, true);
  // A file on the drive where the homework's folders go: the copy fails.
  const std::string drive = UseDrive();
  const std::string folder = FolderOf(newest->workList[0].workId);
  // A plain file is placed at the path where the homework's parent folder has to be created on the
  // drive, so the copy cannot make it and fails.
  Put(drive + StripWorkRoot(std::filesystem::path(folder).parent_path().string()), "not a folder");
  ChooseFromMenu(row, ZOnLineWorkPage::kItemCopy);
  ASSERT_TRUE(userdata_test::PumpUntil([&] { return row->GetCopyStatusLabel()->GetText() == "拷贝失败"; },
                                       std::chrono::seconds(30)));
  CWindowWnd* main = window_.get();
  // Even after the failure, the window's input is enabled.
  EXPECT_TRUE(main->IsWindowEnabled());

  // Reports cut short at 40 hold the window until the copy's end says failed.
  std::thread([this] { Page()->OnSyncProgress(40); }).join();
  // The report is made off the window's thread and its effect arrives by message, so the test
  // pumps until the window is disabled.
  ASSERT_TRUE(userdata_test::PumpUntil([&] { return !main->IsWindowEnabled(); }));
  std::thread([this, folder] { Page()->OnWorkCopyState(folder, ZWorkSynchronizMng::kTaskFailed, 0); }).join();
  // The failed end of the copy gives the window back, and the row keeps its failed status and
  // shows its actions.
  ASSERT_TRUE(userdata_test::PumpUntil([&] { return main->IsWindowEnabled(); }));
  EXPECT_EQ(row->GetCopyStatusLabel()->GetText(), "拷贝失败");
  EXPECT_TRUE(row->GetActionBox()->IsVisible());
}

TEST_F(MenuListTest, ACopyAndABlockingCallOverlappingGiveTheWindowBackOnlyWhenBothEnded) {
  OpenList();
  const PublishedWorkRecord* newest = Batch(kNewestHomework);
  ASSERT_NE(newest, nullptr);
  CChildrenElement* row = FirstClassRow(*newest);
  AddCopyTask(*newest, true);
  UseDrive();
  ChooseFromMenu(row, ZOnLineWorkPage::kItemCopy);
  ASSERT_TRUE(userdata_test::PumpUntil([&] { return row->GetCopyStatusLabel()->GetText() == "拷贝成功"; },
                                       std::chrono::seconds(30)));
  CWindowWnd* main = window_.get();
  const HWND hwnd = main->GetHWND();
  const std::string folder = FolderOf(newest->workList[0].workId);
  // The copy's reports come on a worker, as the blocking call's work runs:
  // what the window's thread saw once it handled them.
  auto duringCall = [&](const std::function<void()>& report) {
    // The worker's loop ends only after the window's thread has run the posted check. The returned
    // value is therefore what that thread saw while the blocking call was still running.
    std::atomic<bool> looked{false};
    bool enabled = true;
    ui::RunBlockingCall(hwnd, [&] {
      report();
      // The check is posted after the report, so it runs after anything the report posted before
      // it.
      win::PostTask(hwnd, [&] {
        enabled = main->IsWindowEnabled();
        looked.store(true);
      });
      while (!looked.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    return enabled;
  };

  // A copy that ends during the call: the input stays off until the call ends.
  std::thread([this] { Page()->OnSyncProgress(40); }).join();
  ASSERT_TRUE(userdata_test::PumpUntil([&] { return !main->IsWindowEnabled(); }));
  EXPECT_FALSE(duringCall([&] { Page()->OnWorkCopyState(folder, ZWorkSynchronizMng::kTaskFailed, 0); }));
  EXPECT_TRUE(main->IsWindowEnabled());

  // A copy that starts during the call: the input stays off until its end.
  EXPECT_FALSE(duringCall([&] { Page()->OnSyncProgress(40); }));
  // A copy started inside the call keeps the window disabled after the call, until its own end at
  // 100 gives the window back.
  EXPECT_FALSE(main->IsWindowEnabled());
  std::thread([this] { Page()->OnSyncProgress(100); }).join();
  ASSERT_TRUE(userdata_test::PumpUntil([&] { return main->IsWindowEnabled(); }));
}

}  // namespace
