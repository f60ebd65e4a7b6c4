// The homework tab opened from the online list in the offscreen main frame
// against the stand-in service: two homeworks in a row, the message panel,
// the way back, the frame's own return to the list, the content items'
// heights, a worker that cannot start, and the time texts.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <string>
#include <vector>

#include "check/tab_online_work_page.h"
#include "check/tests/online_work_test_support.h"
#include "platform/toolkit/testing/window_driver.h"
#include "ui/multiline_label_element.h"

namespace {

using online_test::OnlineListTest;

// Adds two things to the online-list fixture: a lookup of the homework tab, and a helper that
// opens a homework and then waits until the tab's loading cycle has finished.
class TabPageTest : public OnlineListTest {
 protected:
  // The tab is looked up by name under the online-work page on every call. It is never cached, so
  // each call sees the frame's current tree.
  ZTabOnLineWorkPage* Tab() const { return Find<ZTabOnLineWorkPage>(ZOnLineWorkPage::kTabPage); }

  // 查看 on the batch's first class row, then the tab's cycle to its end.
  void View(const PublishedWorkRecord& batch) {
    // The recorrected count is taken before the click. That way the wait below reacts only to a
    // message sent for this homework.
    const std::size_t before = Count(ZTabOnLineWorkPage::kMsgRecorrected);
    ClickControl(FirstClassRow(batch)->GetViewButton());
    // The wait ends only when a new recorrected message has been counted and the loading page is
    // hidden, so the checks that follow see a finished tab.
    ASSERT_TRUE(userdata_test::PumpUntil([&] {
      return Count(ZTabOnLineWorkPage::kMsgRecorrected) > before && !Tab()->GetLoadingPage()->IsVisible();
    }));
    // Rendering lays the controls out, so positions and sizes read afterwards are current.
    driver_->Render();
  }

  std::string TextOf(const char* name) const { return Find(name)->GetText(); }
};

// Runs two different homeworks in turn. This shows that no text from the first is left on the tab
// for the second. Each pass ends with the back button, so the next pass starts from the list.
TEST_F(TabPageTest, TwoHomeworksInARowEachShowTheirOwnTexts) {
  OpenList();
  const std::vector<PublishedWorkRecord> batches = Page()->GetBatches();
  ASSERT_GE(batches.size(), 2u);
  // The names must differ; otherwise a stale name label would pass the second pass unnoticed.
  ASSERT_NE(batches[0].workName, batches[1].workName);
  for (const PublishedWorkRecord* batch : {&batches[0], &batches[1]}) {
    SCOPED_TRACE(batch->workName);
    View(*batch);
    EXPECT_TRUE(Tab()->IsVisible());
    EXPECT_FALSE(Find(ZOnLineWorkPage::kListPage)->IsVisible());
    EXPECT_EQ(TextOf(ZTabOnLineWorkPage::kNameLabel), batch->workName);
    EXPECT_EQ(TextOf(ZTabOnLineWorkPage::kClassLabel), batch->workList[0].reviceObject);
    // Both dates go through FormatDateTimeWeek, whose output is pinned by the last case in this
    // file.
    EXPECT_EQ(TextOf(ZTabOnLineWorkPage::kPublishLabel), FormatDateTimeWeek(batch->publishDate));
    EXPECT_EQ(TextOf(ZTabOnLineWorkPage::kDeadlineLabel), FormatDateTimeWeek(batch->effectiveDate));
    EXPECT_EQ(TextOf(ZTabOnLineWorkPage::kMessageLabel), batch->workMessage);
    EXPECT_FALSE(batch->workMessage.empty());
    EXPECT_EQ(Tab()->GetClassWork().workId, batch->workList[0].workId);
    // Opened with the panel closed (the second time, after back closed it).
    EXPECT_FALSE(Find(ZTabOnLineWorkPage::kPanel)->IsVisible());
    EXPECT_TRUE(Find(ZTabOnLineWorkPage::kShowPanelButton)->IsVisible());
    EXPECT_FALSE(Find(ZTabOnLineWorkPage::kHidePanelButton)->IsVisible());
    CListUI* contents = Tab()->GetContentList();
    // The content list holds exactly one item per content, in the record's order.
    ASSERT_EQ(contents->GetCount(), static_cast<int>(batch->workContents.size()));
    for (int i = 0; i < contents->GetCount(); ++i)
      EXPECT_EQ(contents->GetItemAt(i)->GetText(), batch->workContents[i].resourceName);
    // The first content's results are asked for once the records are there.
    EXPECT_EQ(contents->GetCurSel(), 0);

    // The show button opens the panel and swaps which toggle button is visible. After a render the
    // panel must sit directly below the show button, centred on it, at the page's fixed panel
    // width.
    ASSERT_TRUE(Click(ZTabOnLineWorkPage::kShowPanelButton));
    CControlUI* panel = Find(ZTabOnLineWorkPage::kPanel);
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_TRUE(Find(ZTabOnLineWorkPage::kHidePanelButton)->IsVisible());
    driver_->Render();
    const RECT& button = Find(ZTabOnLineWorkPage::kShowPanelButton)->GetPos();
    const RECT& placed = panel->GetPos();
    // With integer division on both sides, a button spanning 100 to 140 has centre 120, so the
    // panel's left and right must also average to 120.
    EXPECT_EQ(placed.top, button.bottom);
    EXPECT_EQ((placed.left + placed.right) / 2, (button.left + button.right) / 2);
    EXPECT_EQ(placed.Width(), ZTabOnLineWorkPage::kPanelWidth);
    // Only the first pass saves a screenshot, so the file is not overwritten by the second.
    if (batch == &batches[0]) SaveScreenshot("online_work_tab");

    ASSERT_TRUE(Click(ZTabOnLineWorkPage::kBackButton));
    EXPECT_FALSE(Tab()->IsVisible());
    EXPECT_TRUE(Find(ZOnLineWorkPage::kListPage)->IsVisible());
  }
}

TEST_F(TabPageTest, TheAnswerOfAHomeworkLeftBeforeItsEndLeavesTheNextOneWaiting) {
  OpenList();
  const std::vector<PublishedWorkRecord> batches = Page()->GetBatches();
  ASSERT_GE(batches.size(), 2u);
  const std::size_t before = Count(ZTabOnLineWorkPage::kMsgRecorrected);
  // With the manual clock, timers fire only when the clock is advanced. This holds the first
  // homework part-way through its cycle.
  toolkit::testing::ScopedManualClock clock;
  ClickControl(FirstClassRow(batches[0])->GetViewButton());
  clock.Advance(10);  // the first homework's records are being rebuilt
  // 返回 and the second homework before the first's answer is handled.
  driver_->Manager().SendNotify(Find(ZTabOnLineWorkPage::kBackButton), "click");
  // Back hides the loading page at once, without waiting for the pending answer.
  EXPECT_FALSE(Tab()->GetLoadingPage()->IsVisible());
  ClickControl(FirstClassRow(batches[1])->GetViewButton());
  // Only the message count is waited for here, because the second homework's own cycle has not run
  // yet.
  ASSERT_TRUE(userdata_test::PumpUntil([&] { return Count(ZTabOnLineWorkPage::kMsgRecorrected) > before; }));
  driver_->Pump();
  // The first's answer selected nothing and left the second's cycle to run.
  EXPECT_EQ(Tab()->GetClassWork().workId, batches[1].workList[0].workId);
  // A selection of -1 means the late answer selected no content of the second homework, even
  // though its message was counted.
  EXPECT_EQ(Tab()->GetContentList()->GetCurSel(), -1);
  EXPECT_TRUE(Tab()->IsStartTimerArmed());
  // The second's own answer may come within the pump that fires its timer.
  clock.Advance(10);
  ASSERT_TRUE(userdata_test::PumpUntil([&] {
    // Waits for before + 1 because the first homework's late answer has already raised the count
    // by one.
    return Count(ZTabOnLineWorkPage::kMsgRecorrected) > before + 1 && !Tab()->GetLoadingPage()->IsVisible();
  }));
  EXPECT_EQ(Tab()->GetContentList()->GetCurSel(), 0);
}

TEST_F(TabPageTest, ShowingTheCheckPageAgainClosesTheHomeworkAndReloadsPageOne) {
  OpenList();
  View(Page()->GetBatches().at(0));
  ASSERT_TRUE(Tab()->IsVisible());
  // Clearing the recorded requests leaves exactly one request to be counted: the reload.
  ASSERT_TRUE(service_.ForgetRequests());
  const std::size_t before = Count(ZOnLineWorkPage::kMsgListLoaded);
  // This is the call the frame makes for its tab 1. It must close the open homework as well as
  // reload the list.
  jobs_->ShowMyHomeworkPage();
  EXPECT_FALSE(Tab()->IsVisible());
  EXPECT_TRUE(Find(ZOnLineWorkPage::kListPage)->IsVisible());
  ASSERT_TRUE(WaitForLoad(before));
  const auto requests = service_.RequestsTo(online_test::kListPath);
  ASSERT_EQ(requests.size(), 1u);
  // The reload asks for page 1 whatever page the list last showed.
  EXPECT_EQ(requests[0].params.at("page"), "1");
}

TEST_F(TabPageTest, ALongResourceNameGrowsItsItem) {
  OpenList();
  PublishedWorkRecord batch = Page()->GetBatches().at(0);
  // The batch is trimmed to two contents: a short name that keeps the base height, and one long
  // enough to wrap.
  batch.workContents.resize(2);
  batch.workContents[0].resourceName = "Unit 1";
  batch.workContents[1].resourceName =
      "Module 4 Unit 2 What are you going to do at the weekend 听力与口语综合训练（第二课时）";
  // The list is hidden, the tab shown and ShowWork called directly. This skips the view button and
  // its worker cycle, so only the item layout is tested.
  Find(ZOnLineWorkPage::kListPage)->SetVisible(false);
  Tab()->SetVisible(true);
  Tab()->ShowWork(batch.workList.at(0), batch);
  driver_->Render();
  CListUI* contents = Tab()->GetContentList();
  ASSERT_EQ(contents->GetCount(), 2);
  auto* shortItem = dynamic_cast<CListMultilineLableElement*>(contents->GetItemAt(0));
  auto* longItem = dynamic_cast<CListMultilineLableElement*>(contents->GetItemAt(1));
  ASSERT_NE(shortItem, nullptr);
  ASSERT_NE(longItem, nullptr);
  // 40 is the height of a one-line item; the wrapped item must be taller.
  EXPECT_EQ(shortItem->GetPos().Height(), 40);
  EXPECT_GT(longItem->GetPos().Height(), 40);
  // The long item carries its full name as a tooltip, and its tag is its index in the list.
  EXPECT_EQ(longItem->GetToolTip(), batch.workContents[1].resourceName);
  EXPECT_EQ(longItem->GetTag(), 1u);
  SaveScreenshot("online_work_tab_long_name");
}

TEST_F(TabPageTest, WithoutAWorkerTheWaitingPageStops) {
  OpenList();
  Tab()->SetRefuseWorkerForTesting(true);
  const PublishedWorkRecord batch = Page()->GetBatches().at(0);
  ClickControl(FirstClassRow(batch)->GetViewButton());
  // Refusing the worker makes the tab give up: its start timer is disarmed. The wait ends on that
  // rather than on any message.
  ASSERT_TRUE(userdata_test::PumpUntil([&] { return !Tab()->IsStartTimerArmed(); }));
  driver_->Pump();
  EXPECT_FALSE(Tab()->GetLoadingPage()->IsVisible());
  EXPECT_FALSE(Tab()->GetLoadingPage()->IsRunning());
  // No recorrected message is sent, because no worker ever ran.
  EXPECT_EQ(Count(ZTabOnLineWorkPage::kMsgRecorrected), 0u);
  Tab()->SetRefuseWorkerForTesting(false);
}

TEST(FormatDateTimeWeek, GivesDateWeekdayAndTimeInLocalTime) {
  const char* old = std::getenv("TZ");
  // The old value is copied because setenv may overwrite the string getenv returned. It is
  // restored, or the variable unset, after the cases, so other tests keep their zone.
  const std::string previous = old ? old : "";
  setenv("TZ", "Asia/Shanghai", 1);
  tzset();
  struct Case {
    std::int64_t seconds;
    const char* text;
  };
  // Asia/Shanghai is UTC+8. Second 0 is midnight UTC, so it shows as 08:00 on a Thursday. The
  // third case adds 15 h 59 min to a UTC midnight, and the 8 h offset gives 23:59 on the same
  // local day.
  const Case cases[] = {{0, "1970-01-01 周四 08:00"},
                        {1693526400, "2023-09-01 周五 08:00"},
                        {1703980800 + 15 * 3600 + 59 * 60, "2023-12-31 周日 23:59"}};
  for (const Case& c : cases) EXPECT_EQ(FormatDateTimeWeek(c.seconds), c.text) << c.seconds;
  if (old)
    setenv("TZ", previous.c_str(), 1);
  else
    unsetenv("TZ");
  // tzset runs again so the restored zone takes effect for later tests.
  tzset();
}

}  // namespace
