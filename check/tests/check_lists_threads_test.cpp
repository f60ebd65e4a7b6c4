// The checking lists' work that crosses threads, against the stand-in with
// the demo teacher signed in and nothing painted (Cairo, Pango and
// fontconfig stay out, so ThreadSanitizer sees only our threads): a stop
// while the service holds a collection's list, on the user object's job
// worker; loads of the unit-test list asked for faster than the service
// answers, on the page's own worker.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "check/unit_test_page.h"
#include "shell/helpers_data_paths.h"
#include "service/tests/canned_answer_table.h"
#include "standins/service/demo_data.h"
#include "ui/loading_page.h"
#include "userdata/new_work_query_agent.h"
#include "userdata/recv_detail.h"
#include "userdata/testing/main_frame_fixture.h"
#include "userdata/tests/user_obj_test_support.h"
#include "userdata/user_obj.h"

namespace {

namespace demo = standin::demo;

constexpr std::int32_t kClassId = 52011;
constexpr std::int32_t kCodeId = static_cast<std::int32_t>(demo::kFirstUnitTestCodeId);
constexpr std::int32_t kBook = 3056;
// The book's first unit, whose follow-reading the demo classes handed in.
constexpr char kUnit[] = "30561";
constexpr char kUnitTestsPath[] = "/v2/vestrawork/class_unit_test_works";

class CheckListThreads : public frame_testing::MainFrameTest {
 protected:
  void SetUp() override {
    MainFrameTest::SetUp();
    if (HasFatalFailure()) return;
    GetUserObj().AddRegisteredWindow(reports_.hwnd);
  }

  void TearDown() override {
    GetUserObj().RemoveRegisteredWindow(reports_.hwnd);
    page_ = nullptr;
    MainFrameTest::TearDown();
    // The rows started its worker, which must not outlive main.
    StopNewWorkQueryAgent();
  }

  std::vector<userdata_test::Received> Ends(std::int32_t taskId) const {
    std::vector<userdata_test::Received> ends;
    for (const auto& r : reports_.Got(ZUserObj::kMsgRecvStopped))
      if (r.wParam == static_cast<WPARAM>(taskId)) ends.push_back(r);
    return ends;
  }

  bool WaitForEnds(std::int32_t taskId, std::size_t count) {
    return userdata_test::PumpUntil([&] { return Ends(taskId).size() >= count; }, std::chrono::seconds(120));
  }

  // The unit-test list in the frame's checking tab, never painted.
  void OpenUnitList() {
    OpenWithPage(
        [this] {
          page_ = new ZUnitTestPage;
          return page_;
        },
        1);
  }

  bool WaitForLoads(std::size_t asked) {
    return userdata_test::PumpUntil(
        [&] { return service_.RequestsTo(kUnitTestsPath).size() >= asked && !page_->GetLoadingPage()->IsVisible(); },
        std::chrono::seconds(30));
  }

  userdata_test::RecordingWindow reports_;
  ZUnitTestPage* page_ = nullptr;
};

// The stop does not wait for the service: its end goes out while the list
// is still held; the list answered later collects nothing and ends again
// without counts; a new start then collects as usual.
TEST_F(CheckListThreads, AStopWhileTheServiceHoldsTheListEndsAtOnceAndTheLateListCountsNothing) {
  struct Case {
    const char* kind;
    const char* path;
    std::string key;
    std::function<void()> start;
    std::function<void()> stop;
  };
  const Case cases[] = {
      {"unit test", "/v2/vestrawork/student_unit_test_works", MakeRecvDetailKey(kClassId, kCodeId),
       [] { GetUserObj().StartRecvUnitTest(kClassId, kCodeId); },
       [] { GetUserObj().StopRecvUnitTest(kClassId, kCodeId); }},
      {"self-study", "/v5/vestrawork/getSelfLearnWorks", MakeRecordKey(kClassId, kBook, kUnit),
       [] { GetUserObj().StartRecvAutoLearning(kClassId, kBook, kUnit); },
       [] { GetUserObj().StopRecvAutoLearning(kClassId, kBook, kUnit); }},
  };
  ASSERT_EQ(service_.SimulateHandIns(), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ASSERT_TRUE(service_.HoldNext(c.path));
    c.start();
    ASSERT_TRUE(userdata_test::PumpUntil([&] { return service_.HeldCount(c.path) == 1; }, std::chrono::seconds(30)));
    RecvDetail task;
    ASSERT_EQ(GetUserObj().GetRecvDetail(c.key, task), 1);
    EXPECT_EQ(task.nState, RecvDetail::kStateCollecting);
    c.stop();
    ASSERT_TRUE(WaitForEnds(task.nTaskId, 1));
    EXPECT_EQ(service_.HeldCount(c.path), 1) << "the end came before the list";
    EXPECT_EQ(Ends(task.nTaskId)[0].lParam, 0);

    ASSERT_TRUE(service_.Release(c.path));
    ASSERT_TRUE(WaitForEnds(task.nTaskId, 2));
    EXPECT_EQ(Ends(task.nTaskId)[1].lParam, 0) << "the late list is not counted";
    RecvDetail stopped;
    ASSERT_EQ(GetUserObj().GetRecvDetail(c.key, stopped), 1);
    EXPECT_EQ(stopped.nState, RecvDetail::kStateEnded);
    EXPECT_EQ(stopped.bCancel, 1);

    c.start();
    RecvDetail again;
    ASSERT_EQ(GetUserObj().GetRecvDetail(c.key, again), 1);
    EXPECT_EQ(again.nTaskId, task.nTaskId);
    ASSERT_TRUE(WaitForEnds(task.nTaskId, 3));
    EXPECT_GT(Ends(task.nTaskId)[2].lParam >> 16, 0) << "the demo class handed in";
    ASSERT_EQ(GetUserObj().GetRecvDetail(c.key, again), 1);
    EXPECT_EQ(again.bCancel, 0);
    EXPECT_GT(again.nDetailCount, 0);
  }
}

// The first load held at the service, a second asked for meanwhile: the
// list shows the second's answer, whichever of the two is the empty one.
TEST_F(CheckListThreads, OfTwoLoadsTheNewestAnswerIsShownWhicheverComesEmpty) {
  OpenUnitList();
  std::size_t asked = service_.RequestsTo(kUnitTestsPath).size();
  page_->ReloadFirstPage();
  ASSERT_TRUE(WaitForLoads(asked + 1));
  ASSERT_FALSE(page_->GetItems().empty()) << "the demo classes have unit tests";
  const std::string empty = service_test::SuccessWithData(R"({"pageCount":0,"pageList":[]})");
  struct Case {
    const char* what;
    bool firstEmpty;
  };
  for (const Case& c : {Case{"the held one empty", true}, Case{"the newest empty", false}}) {
    SCOPED_TRACE(c.what);
    // A canned answer goes to the next request, the held one when queued first.
    if (c.firstEmpty) {
      ASSERT_TRUE(service_.QueueCannedAnswer(kUnitTestsPath, 200, empty));
    }
    ASSERT_TRUE(service_.HoldNext(kUnitTestsPath));
    asked = service_.RequestsTo(kUnitTestsPath).size();
    page_->LoadPage(1);
    ASSERT_TRUE(userdata_test::PumpUntil([&] { return service_.HeldCount(kUnitTestsPath) == 1; }));
    if (!c.firstEmpty) {
      ASSERT_TRUE(service_.QueueCannedAnswer(kUnitTestsPath, 200, empty));
    }
    page_->LoadPage(1);
    ASSERT_TRUE(service_.Release(kUnitTestsPath));
    ASSERT_TRUE(WaitForLoads(asked + 2));
    win::PumpMessages();
    EXPECT_EQ(service_.RequestsTo(kUnitTestsPath).size(), asked + 2);
    EXPECT_EQ(page_->GetItems().empty(), !c.firstEmpty);
    EXPECT_EQ(Find(ZUnitTestPage::kBlankPage)->GetParent()->IsVisible(), !c.firstEmpty);
    EXPECT_FALSE(Find(ZUnitTestPage::kLoadFailedLabel)->IsVisible());
  }
}

}  // namespace
