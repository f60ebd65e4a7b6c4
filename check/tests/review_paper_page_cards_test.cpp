// The marking page on cards the stand-in's students handed in: a unit test
// collected end to end (packages downloaded, scans read by the built card
// library, details merged), then marked on the offscreen host. The page
// shows the demo card's two subjective bands over the real picture B; a
// click marks the first question, "完成批改" stores it. Pictures of the
// cards are kept for a person to look at.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "check/card_layout.h"
#include "correct/refer_answer_cache.h"
#include "check/review_card_pages.h"
#include "check/review_paper_page.h"
#include "check/tests/review_page_support.h"
#include "platform/toolkit/testing/artifacts.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/win/window.h"
#include "service/tests/service_test_support.h"
#include "standins/service/demo_assets.h"
#include "standins/service/demo_data.h"
#include "testing/test_env.h"
#include "ui/base_dialog.h"
#include "ui/image_display_ui.h"
#include "userdata/recv_detail.h"
#include "userdata/tests/user_obj_login_support.h"
#include "userdata/tests/user_obj_test_support.h"
#include "userdata/user_obj.h"
#include "store/work_records_db.h"

namespace {

namespace demo = standin::demo;
using namespace reviewnames;
using toolkit::testing::ScopedManualClock;
using toolkit::testing::TestWindow;
using toolkit::testing::WindowDriver;

constexpr std::int32_t kClassId = demo::kClasses[0].classId;
// The class and unit test that both the collection and the page work on; every GetUserObj call
// below is keyed by this pair.
constexpr std::int32_t kCodeId = static_cast<std::int32_t>(demo::kFirstUnitTestCodeId);

class CollectedCardsPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    service_test::LoadLinkedBrand();
    // A fatal failure in loading the brand stops the set-up here, so nothing below runs on a
    // half-prepared process.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(service_.IsRunning()) << service_.error();
    service_test::OpenServiceLogs();
    signin_test::FreshClient();
    const auto outcome = signin_test::SignIn(demo::kTeacherAccount, demo::kTeacherPassword);
    ASSERT_TRUE(outcome.has_value());
    ASSERT_EQ(outcome->msg, ZUserObj::kMsgLoginSucceeded);
    ASSERT_EQ(GetUserObj().FetchClassMembers(kClassId), 1);
    // Collect waits on the messages this window records, so it must be registered before any
    // collection starts.
    GetUserObj().AddRegisteredWindow(recorder_.hwnd);
    // The program's template database, as the update brings it.
    const std::string db = testenv::MakeTempDir("cards") + "/mksd.db";
    testenv::WriteFile(db, demo::CardDatabaseBytes());
    SetCardLayoutDbPath(db);
    ClearGlobalIdObjectMap();
  }
  void TearDown() override {
    // The driver was built on the window, so the window is destroyed first, then the driver is
    // released before the window object.
    if (window_ && window_->GetHWND()) win::DestroyWindow(window_->GetHWND());
    driver_.reset();
    window_.reset();
    GetUserObj().RemoveRegisteredWindow(recorder_.hwnd);
    GetUserObj().StopWorkThread();
    // The layout path and the id map are reset so a later test does not read this test's temporary
    // database or objects.
    SetCardLayoutDbPath({});
    ClearGlobalIdObjectMap();
  }

  // Starts receiving the unit test, reads the task id of that run, pumps messages until the
  // matching stop message arrives (at most 240 s), then returns the details the user object then
  // holds.
  std::vector<DoWorkRecord> Collect() {
    GetUserObj().StartRecvUnitTest(kClassId, kCodeId);
    RecvDetail started;
    EXPECT_EQ(GetUserObj().GetUnitTestRecvDetail(kClassId, kCodeId, started), 1);
    EXPECT_TRUE(userdata_test::PumpUntil(
        [&] {
          for (const auto& r : recorder_.Got(ZUserObj::kMsgRecvStopped))
            if (r.wParam == static_cast<WPARAM>(started.nTaskId)) return true;
          return false;
        },
        std::chrono::seconds(240)));
    std::vector<DoWorkRecord> details;
    GetUserObj().GetUnitTestDetails(kClassId, kCodeId, details);
    return details;
  }

  standin::testing::StandinServiceProcess service_{{testenv::MakeTempDir("standin"), true, true}};
  userdata_test::RecordingWindow recorder_;
  // Page timers fire only when the test advances this clock.
  ScopedManualClock clock_;
  std::unique_ptr<TestWindow> window_;
  std::unique_ptr<WindowDriver> driver_;
  CReviewPaperPage* page_ = nullptr;
};

TEST_F(CollectedCardsPageTest, MarksTheSubjectiveQuestionsOnTheScannedCard) {
  const std::vector<DoWorkRecord> details = Collect();
  // Two records at least: finishing the first student must move the page to the second.
  ASSERT_GE(details.size(), 2u);

  window_ = review_test::OpenPageWindow(page_);
  ASSERT_NE(window_->GetHWND(), nullptr);
  driver_ = std::make_unique<WindowDriver>(*window_);
  std::vector<std::string> toasts;
  page_->SetToastFunction([&](const std::string& text) { toasts.push_back(text); });
  driver_->Render();

  page_->LoadStudents(details[0].strDoWorkId, details);
  driver_->Render();
  // Advancing by the layout delay lets the page's timer select the student; the pump delivers it.
  clock_.Advance(CReviewPaperPage::kLayoutDelayMs);
  driver_->Pump();
  ASSERT_NE(page_->GetCurrentRecord(), nullptr);
  const DoWorkRecord& current = *page_->GetCurrentRecord();
  EXPECT_EQ(current.strDoWorkId, details[0].strDoWorkId);
  ASSERT_EQ(current.scorrectresult.RationalClozes.size(), 2u) << "the paper's two subjective questions";
  auto* display = driver_->Find<CImageDisplayUI>(kCard2Display);
  ASSERT_TRUE(display->HasImage()) << current.scorrectresult.strPicBLocalPath;
  ASSERT_EQ(display->GetDisplayRegions().size(), 2u) << "the demo card's bands";
  ASSERT_TRUE(driver_->SavePng(toolkit::testing::ArtifactPath("review-page-collected-help.png")));
  // The keyboard help may cover the page; it is dismissed only when shown.
  if (auto* know = driver_->Find<CButtonUI>(CReviewPaperPage::kKeyboardHelpKnow); know->IsVisible()) {
    EXPECT_TRUE(driver_->Click(CReviewPaperPage::kKeyboardHelpKnow));
  }
  ASSERT_TRUE(driver_->SavePng(toolkit::testing::ArtifactPath("review-page-collected-card2.png")));

  // Mode 1 ticks right answers: a click on the first band gives its full mark.
  const RECT displayed = display->GetDisplayedRect();
  const RECT first = display->GetDisplayRegions()[0];
  // Band rectangles are relative to the displayed picture, so the displayed rectangle's corner is
  // added: with displayed.left 100 and a band from 20 to 220, x is 100 + 120 = 220.
  const POINT inside{displayed.left + (first.left + first.right) / 2, displayed.top + (first.top + first.bottom) / 2};
  const float before = current.scorrectresult.RationalClozes[0].DecideScore;
  const bool wasRight = current.scorrectresult.RationalClozes[0].Assess == kAssessRight;
  EXPECT_TRUE(driver_->Click(inside));
  driver_->Pump();
  const RationalClozeItem& marked = page_->GetCurrentRecord()->scorrectresult.RationalClozes[0];
  // A click toggles the band's assessment, so the result is the opposite of what it was.
  EXPECT_EQ(marked.Assess == kAssessRight, !wasRight);
  EXPECT_NE(marked.DecideScore, before);
  char label[32];
  // The expected label is the page's card-2 score with one decimal, for example "5.0分".
  std::snprintf(label, sizeof label, "%.1f分", static_cast<double>(Card2Score(*page_->GetCurrentRecord())));
  EXPECT_EQ(driver_->Find(CReviewPaperPage::kCardScore)->GetText(), label);
  // Reading the details back shows the mark reached the work-detail map, not only the page's
  // record.
  std::vector<DoWorkRecord> stored;
  GetUserObj().GetUnitTestDetails(kClassId, kCodeId, stored);
  bool found = false;
  for (const DoWorkRecord& r : stored) {
    if (r.strDoWorkId != current.strDoWorkId) continue;
    found = true;
    EXPECT_EQ(r.scorrectresult.RationalClozes[0], marked);
  }
  EXPECT_TRUE(found);

  // Card 3 is the written expression, drawn on: finishing stores it and
  // moves to the next student.
  driver_->Key(VK_RIGHT);
  ASSERT_TRUE(driver_->SavePng(toolkit::testing::ArtifactPath("review-page-collected-card3.png")));
  // The id is copied now: after finishing, the page's current record belongs to the next student.
  const std::string finished = current.strDoWorkId;
  EXPECT_TRUE(driver_->Click(CReviewPaperPage::kFinishButton));
  // Exactly one toast, the done message.
  EXPECT_EQ(toasts, std::vector<std::string>{CReviewPaperPage::kDoneToast});
  DoWorkRecord saved;
  // The stored correction result is read back as the demo teacher to check what was saved.
  ASSERT_TRUE(saved.FromJson(LoadUnitTestCorrectResult(finished), demo::kTeacherUserId));
  EXPECT_EQ(saved.bSubjectiveHadCorrected, 1);
  EXPECT_EQ(saved.scorrectresult.RationalClozes[0], marked);
  EXPECT_EQ(page_->GetCurrentRecord()->strDoWorkId, details[1].strDoWorkId);
}

}  // namespace
