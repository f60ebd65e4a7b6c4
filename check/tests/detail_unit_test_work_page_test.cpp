// The unit-test results page and its line. Without a window: the line's
// cells and boxes for each kind of record. In the main frame's fixture (the
// stand-in service, the demo teacher signed in): the demo unit test's cards
// collected through the answer-card library, its scores and exported table;
// records stored for the class's members for sorting, receive states,
// upload notices, the offline rules, the newest load winning and the
// marking page's way in and out.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

// Before the openers, whose header leaves POINT to its includer.
#include "platform/toolkit/ui.h"
#include "check/check_page_openers.h"
#include "check/detail_unit_test_element.h"
#include "check/detail_unit_test_work_page.h"
#include "check/review_paper_page.h"
#include "platform/desktop/file_dialog.h"
#include "platform/win/message.h"
#include "platform/xls/tests/xls_read_back.h"
#include "shell/helpers_text.h"
#include "shell/project_module_controller.h"
#include "standins/service/demo_data.h"
#include "testing/test_env.h"
#include "ui/auto_msg_box.h"
#include "ui/comments_wnd.h"
#include "ui/loading_page.h"
#include "ui/menu.h"
#include "userdata/testing/main_frame_fixture.h"
#include "userdata/user_obj.h"

namespace {

namespace demo = standin::demo;

constexpr std::int32_t kClassId = 52011;
constexpr std::int32_t kCodeId = static_cast<std::int32_t>(demo::kFirstUnitTestCodeId);

// A null control counts as hidden, so a missing cell fails a "shown" expectation instead of
// crashing the case.
bool Shown(CControlUI* control) { return control && control->IsVisible(); }

// ---- the line without a window ------------------------------------------------------

StudentResultRow RecordLine(float card1, float card2, float card3) {
  // Score slot 1 holds the sum of cards 2 and 3, and slots 2 and 3 hold them apart. For 12, 7.5
  // and 10 that gives 12, 17.5, 7.5 and 10, with 29.5 in score. The line's three card cells then
  // read 12.0, 7.5 and 10.0, so slot 1's sum shows in none of them.
  StudentResultRow row;
  row.doWorkId = "dw-1";
  row.name = "王小明";
  row.userId = 7;
  row.scores[0] = card1;
  row.scores[1] = card2 + card3;
  row.scores[2] = card2;
  row.scores[3] = card3;
  row.score = card1 + card2 + card3;
  row.submitted = true;
  return row;
}

// Table-driven: each case starts from the same submitted record, applies its own change, and lists
// the box, texts and enabled states the filled line must show.
TEST(CDetailUnitTestElement, EachKindOfRecordShowsItsCellsAndBoxes) {
  struct Case {
    const char* what;
    std::function<void(StudentResultRow&)> change;
    const char* box;  // "ops", "recv"
    const char* receive;
    bool nameRed;
    bool checkEnabled;
    bool commentShown;
    const char* upload;  // text, "" when hidden
    bool uploadEnabled;
    const char* review;
  };
  // The two unavailable-answer states (4 and 5) show the receive box with its own label. State 1
  // keeps the operations but reddens the name.
  const Case cases[] = {
      {"editable", [](StudentResultRow& r) { r.correctable = true; }, "ops", "", false, true, true, "上传", true,
       "批阅"},
      {"not editable", [](StudentResultRow&) {}, "ops", "", false, false, false, "", true, "批阅"},
      {"uploaded", [](StudentResultRow& r) { r.correctable = r.uploaded = true; }, "ops", "", false, true, true,
       "已上传", false, "查看"},
      {"package not received",
       [](StudentResultRow& r) {
         r.correctable = true;
         r.recvStatus = 1;
       },
       "ops", "", true, true, true, "上传", true, "批阅"},
      {"answers unavailable",
       [](StudentResultRow& r) {
         r.correctable = true;
         r.recvStatus = 4;
       },
       "recv", "接收失败", false, false, true, "上传", true, "批阅"},
      {"being pulled",
       [](StudentResultRow& r) {
         r.correctable = true;
         r.recvStatus = 5;
       },
       "recv", "拉取中...", false, false, true, "上传", true, "批阅"},
  };
  // A fresh record and a fresh line for each case, so no state set by an earlier case carries
  // over.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StudentResultRow row = RecordLine(12.0f, 7.5f, 10.0f);
    c.change(row);
    CDetailUnitTestElement line;
    // The rank 3 comes back as the rank text. Per the later case's message, a true third argument
    // marks a record from a removable disk; here it is false.
    line.Fill(row, 3, false);
    // The case picks ShowReceiveFailure for states 4 and 5 and ShowNormal for every other state,
    // so both paths are driven with the same filled cells.
    if (row.recvStatus == 4 || row.recvStatus == 5) {
      line.ShowReceiveFailure(row.recvStatus);
    } else {
      line.ShowNormal(row);
    }
    EXPECT_EQ(line.GetRank()->GetText(), "3");
    // The tag carries the user id 7, and both the line and its review button carry the doWorkId,
    // so a click can be traced back to its record.
    EXPECT_EQ(line.GetTag(), 7u);
    EXPECT_EQ(line.GetUserData(), "dw-1");
    EXPECT_EQ(line.GetReviewButton()->GetUserData(), "dw-1");
    EXPECT_EQ(line.GetCard(0)->GetText(), "12.0");
    EXPECT_EQ(line.GetCard(1)->GetText(), "7.5");
    EXPECT_EQ(line.GetCard(2)->GetText(), "10.0");
    // 12 + 7.5 + 10 = 29.5, each cell written with one decimal.
    EXPECT_EQ(line.GetTotal()->GetText(), "29.5");
    // 0xffff0000 is the only name colour checked; it must appear exactly when the case expects
    // red.
    EXPECT_EQ(line.GetNameLabel()->GetTextColor() == 0xffff0000, c.nameRed);
    EXPECT_EQ(Shown(line.GetOperationBox()), std::string(c.box) == "ops");
    EXPECT_EQ(Shown(line.GetReceiveBox()), std::string(c.box) == "recv");
    EXPECT_FALSE(Shown(line.GetUploadBox()));
    EXPECT_EQ(line.GetCheck()->IsEnabled(), c.checkEnabled);
    // In the receive-box cases only the receive label is checked, since the operation box that
    // holds the buttons is hidden.
    if (std::string(c.box) == "recv") {
      EXPECT_EQ(line.GetReceiveLabel()->GetText(), c.receive);
      continue;
    }
    EXPECT_EQ(Shown(line.GetCommentButton()), c.commentShown);
    // An empty upload text in the table means the button must be hidden.
    EXPECT_EQ(Shown(line.GetUploadButton()), std::string(c.upload) != "");
    if (Shown(line.GetUploadButton())) {
      EXPECT_EQ(line.GetUploadButton()->GetText(), c.upload);
      EXPECT_EQ(line.GetUploadButton()->IsEnabled(), c.uploadEnabled);
    }
    EXPECT_EQ(line.GetReviewButton()->GetText(), c.review);
  }
}

TEST(CDetailUnitTestElement, NoRecordShowsDashesAndNoTimeGivesADashDate) {
  CDetailUnitTestElement none;
  // A default row stands for a member with no record: every score cell, the date and the review
  // button fall back to a dash.
  StudentResultRow row;
  row.name = "李雷";
  none.Fill(row, 1, false);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(none.GetCard(i)->GetText(), "-");
  EXPECT_EQ(none.GetTotal()->GetText(), "-");
  EXPECT_EQ(none.GetDate()->GetText(), "-");
  EXPECT_FALSE(Shown(none.GetCheck()));
  EXPECT_EQ(none.GetReviewButton()->GetText(), "-");
  // The dashed review button also ignores the mouse, so no marking page can be opened for a member
  // without a record.
  EXPECT_FALSE(none.GetReviewButton()->IsMouseEnabled());
  EXPECT_FALSE(Shown(none.GetCommentButton()));
  EXPECT_FALSE(Shown(none.GetUploadButton()));

  CDetailUnitTestElement untimed;
  // RecordLine leaves submitDate unset, so the date shows a dash and the time cell is hidden even
  // for a submitted record.
  StudentResultRow record = RecordLine(1, 2, 3);
  untimed.Fill(record, 1, true);
  EXPECT_EQ(untimed.GetDate()->GetText(), "-");
  EXPECT_FALSE(Shown(untimed.GetTime()));
  EXPECT_EQ(untimed.GetReviewButton()->GetText(), "查看") << "from a removable disk";

  CDetailUnitTestElement timed;
  record.submitDate = 1700000000;
  timed.Fill(record, 1, false);
  std::string stamp = FormatTime64(1700000000);
  // Together the date and time cells spell the formatted stamp without its last three characters,
  // and the time cell holds five of them.
  EXPECT_EQ(timed.GetDate()->GetText() + timed.GetTime()->GetText(), stamp.substr(0, stamp.size() - 3));
  EXPECT_EQ(timed.GetTime()->GetText().size(), 5u);
}

// ---- the page in the main frame ----------------------------------------------------------

class UnitTestResults : public frame_testing::MainFrameTest {
 protected:
  void SetUp() override {
    // The sign-in opens the teacher's databases in this case's data home,
    // not in that of the case that first asked where the program works.
    ForgetWorkRootForTesting();
    MainFrameTest::SetUp();
    // The rest needs the frame and the signed-in teacher, so a fatal failure in the base setup
    // ends here.
    if (HasFatalFailure()) return;
    // The user object outlives the case: none of the details an earlier case
    // collected or stored.
    GetUserObj().WorkDetails().ClearDetails();
    CheckPageOpeners& open = GetCheckPageOpeners();
    // The menu opener shows nothing and only records the menu's id. The comments opener records
    // the target name and returns 2u without opening a window.
    open.menu = [this](HWND, ZMenuUI& menu, POINT) { menuIds_.push_back(menu.GetMenuId()); };
    open.comments = [this](HWND, CommentsWnd& window) {
      commentTargets_.push_back(window.m_sTargetName);
      return 2u;
    };
    // As the frame does: the marking page takes the place of every page.
    SetReviewPageRoute({[this](const std::string& id, const std::vector<DoWorkRecord>& records) {
                          reviewOpened_.push_back(id);
                          reviewRecords_ = records.size();
                          if (auto* tabs = Find<CTabLayoutUI>(frame_testing::kFrameTabs)) tabs->SelectItem(0);
                        },
                        [this] {
                          ++reviewClosed_;
                          if (auto* tabs = Find<CTabLayoutUI>(frame_testing::kFrameTabs)) tabs->SelectItem(1);
                        }});
  }

  void TearDown() override {
    // The user object outlives the case, so the offline flag and the review route are put back.
    // The upload worker is also stopped, so no notice arrives for a page that is gone.
    GetUserObj().SetOfflineFlag(0);
    SetReviewPageRoute({});
    GetUserObj().UploadSocreSynchronizMgr().StopWorkThread();
    // The frame owns the page; the raw pointer is only cleared.
    page_ = nullptr;
    ResetCheckPageOpeners();
    MainFrameTest::TearDown();
  }

  void Open() {
    // The factory keeps a raw pointer to the page it hands to the frame; the 1 is passed on as it
    // stands.
    OpenWithPage(
        [this] {
          page_ = new ZDetailUnitTestWorkPage;
          return page_;
        },
        1);
  }

  // Polls every 5 ms for up to 60 seconds by default. It returns false on timeout so an ASSERT
  // reports it instead of hanging.
  bool PumpUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      // Before the window is open there is only the thread's queue to pump.
      if (driver_) {
        driver_->Pump();
      } else {
        win::PumpMessages();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  // ShowWork and the wait for its answer.
  void ShowAndWait(const std::string& name = "Unit 1 单元测试") {
    // The count is taken before ShowWork, so only a fill caused by this call ends the wait. Render
    // afterwards paints the result for the checks and screenshots.
    const int fills = page_->GetFillCount();
    page_->ShowWork({kCodeId, kClassId, name, 0, 0});
    ASSERT_TRUE(PumpUntil([&] { return page_->GetFillCount() > fills; }));
    driver_->Render();
  }

  std::vector<ZStudentObj> Members() {
    std::vector<ZStudentObj> members;
    // The copy keeps the user object's member order, which the sorting cases index into.
    GetUserObj().CopyClassStudents(members, kClassId);
    return members;
  }

  // A corrected record of the member: card 1, the cloze scores, card 3.
  static DoWorkRecord Record(const ZStudentObj& member, float card1, std::vector<float> clozes, float card3,
                             std::int32_t submitted) {
    DoWorkRecord record;
    record.nUserId = member.userId;
    record.strUserName = member.userName;
    // The doWorkId is "ut-" plus the user id, for example "ut-7" for user 7. FindLine and the
    // reload case rebuild ids the same way.
    record.strDoWorkId = "ut-" + std::to_string(member.userId);
    record.nClassID = kClassId;
    record.nCodeId = kCodeId;
    record.eWorkType = kWorkTypeUnitTest;
    record.nModuleId = 5;
    record.nSubmitDate = submitted;
    // Marked corrected. The receive-state case clears this for one member to get a line whose
    // check is disabled.
    record.bSubjectiveHadCorrected = 1;
    record.scorrectresult.nScoreOfPicA = card1;
    // Each cloze score becomes one item. The line sums them into its second card cell, as 3 + 4.5
    // shows as 7.5 in the collect case.
    for (float score : clozes) {
      RationalClozeItem item;
      item.DecideScore = score;
      record.scorrectresult.RationalClozes.push_back(item);
    }
    record.scorrectresult.nScoreOfPicC = card3;
    // Two pictures, as a card read on both sides leaves them.
    record.scorrectresult.strPicBLocalPath = "/b.jpg";
    record.scorrectresult.strPicCLocalPath = "/c.jpg";
    return record;
  }

  std::vector<std::string> LineNames() {
    std::vector<std::string> names;
    for (int i = 0; i < page_->GetList()->GetCount(); ++i)
      names.push_back(page_->LineAt(i)->GetNameLabel()->GetText());
    return names;
  }

  ZDetailUnitTestWorkPage* page_ = nullptr;
  std::vector<std::string> toasts_;
  // Auto message boxes are caught as text instead of shown, for as long as the fixture lives.
  ScopedAutoMessageHook toastHook_{[this](HWND, const std::string& text, UINT) { toasts_.push_back(text); }};
  std::vector<UINT> menuIds_;
  std::vector<std::string> commentTargets_;
  std::vector<std::string> reviewOpened_;
  std::size_t reviewRecords_ = 0;
  int reviewClosed_ = 0;
};

// The demo cards collected as the UI script's "collect" step does, then the
// first record given the scores a teacher would see: 12, 3 + 4.5, 10.
TEST_F(UnitTestResults, CollectedCardsShowTheirScoresAndExportObjectiveAndSubjective) {
  ZUserObj& user = GetUserObj();
  // Collection is started and then polled until it ends or fails. It is given 240 seconds because
  // the cards go through the answer-card library.
  user.StartRecvUnitTest(kClassId, kCodeId);
  RecvDetail detail;
  ASSERT_TRUE(PumpUntil(
      [&] {
        return user.GetUnitTestRecvDetail(kClassId, kCodeId, detail) == 1 &&
               (detail.nState == RecvDetail::kStateEnded || detail.nState == RecvDetail::kStateFailed);
      },
      std::chrono::seconds(240)));
  // A failure also ends the poll; this assertion then reports it as a failure rather than a
  // timeout.
  ASSERT_EQ(detail.nState, RecvDetail::kStateEnded);
  std::vector<DoWorkRecord> collected;
  user.GetUnitTestDetails(kClassId, kCodeId, collected);
  ASSERT_GE(collected.size(), 2u);
  // The first collected record gets the marked scores. UpdateWorkDetail stores them so the page
  // loads them like any other record.
  DoWorkRecord marked = collected.front();
  marked.scorrectresult.nScoreOfPicA = 12.0f;
  marked.scorrectresult.RationalClozes.assign(2, RationalClozeItem{});
  marked.scorrectresult.RationalClozes[0].DecideScore = 3.0f;
  marked.scorrectresult.RationalClozes[1].DecideScore = 4.5f;
  marked.scorrectresult.nScoreOfPicC = 10.0f;
  user.UpdateWorkDetail(marked);

  Open();
  ShowAndWait("Unit 1 单元测试");
  // After the fill the loading page is hidden and the window has received the page's kMsgLoaded
  // program message.
  EXPECT_FALSE(Shown(page_->GetLoadingPage()));
  EXPECT_NE(std::find(window_->programMessages.begin(), window_->programMessages.end(),
                      ZDetailUnitTestWorkPage::kMsgLoaded),
            window_->programMessages.end());
  const std::size_t members = Members().size();
  ASSERT_EQ(page_->GetList()->GetCount(), static_cast<int>(members));
  // The count label reads collected records over class members.
  EXPECT_EQ(Find(ZDetailUnitTestWorkPage::kCountLabel)->GetText(),
            std::to_string(collected.size()) + " / " + std::to_string(members) + "人完成");
  EXPECT_EQ(Find(ZDetailUnitTestWorkPage::kTargetLabel)->GetText(), demo::kClasses[0].name);
  CDetailUnitTestElement* line = page_->FindLine(marked.strDoWorkId);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->GetCard(0)->GetText(), "12.0");
  // 3 + 4.5 from the two cloze items gives 7.5, and the total is 12 + 7.5 + 10 = 29.5.
  EXPECT_EQ(line->GetCard(1)->GetText(), "7.5");
  EXPECT_EQ(line->GetCard(2)->GetText(), "10.0");
  EXPECT_EQ(line->GetTotal()->GetText(), "29.5");
  EXPECT_EQ(page_->GetLines().front().name, page_->LineAt(0)->GetNameLabel()->GetText());
  SaveScreenshot("detail_unit_test_work_page_collected");

  const std::string path = testenv::MakeTempDir("export") + "/scores.xls";
  {
    // The scripted dialog answers the save request with the temporary path; exactly one request
    // must be made.
    desktop::FileDialogScript script({desktop::FileDialogAnswer::Choose(path)});
    ASSERT_TRUE(Click(ZDetailUnitTestWorkPage::kExportButton));
    EXPECT_EQ(script.Requests().size(), 1u);
  }
  EXPECT_EQ(toasts_, std::vector<std::string>{"导出Excel成功"});
  // The helper reads the file back into JSON cells of row, column, type and text.
  const Json::Value all = xls_test::ReadWithPython("cells", {path});
  ASSERT_TRUE(all.isObject() && all[path]["sheets"].size() == 1u) << all.toStyledString();
  const Json::Value& sheet = all[path]["sheets"][0];
  // The marked student's row: objective a number, subjective and total texts.
  std::map<int, std::vector<std::string>> rows;
  int dashes = 0;
  for (const Json::Value& cell : sheet["cells"]) {
    // Rows are keyed by their index and padded to five columns; each kept cell is stored as
    // "type:text".
    std::vector<std::string>& row = rows[cell[0].asInt()];
    row.resize(5);
    if (cell[1].asInt() < 5) row[static_cast<std::size_t>(cell[1].asInt())] = cell[2].asString() + ":" + cell[3].asString();
    // From row 2 on, a dash in column 2 counts one member without a card.
    if (cell[0].asInt() >= 2 && cell[1].asInt() == 2 && cell[3].asString() == "-") ++dashes;
  }
  std::vector<std::string> top;
  for (const auto& [number, row] : rows)
    if (row[1] == "text:" + marked.strUserName) top = row;
  ASSERT_EQ(top.size(), 5u) << "the marked student has a row";
  EXPECT_EQ(top[2], "number:12.0");
  // The subjective column is 7.5 + 10 = 17.5 written as text with two decimals, while the
  // objective 12 stays a number.
  EXPECT_EQ(top[3], "text:17.50");
  EXPECT_EQ(top[4], "text:29.50");
  // Every member without a collected record must produce exactly one dash.
  EXPECT_EQ(dashes, static_cast<int>(members - collected.size())) << "students without a card: not submitted";
}

TEST_F(UnitTestResults, OldestFirstPutsTheUnsubmittedFirstAndKeepsEqualTimesInMemberOrder) {
  const std::vector<ZStudentObj> members = Members();
  ASSERT_GE(members.size(), 6u);
  // Members 1 and 3 hand in at the same time, 2 earlier; the rest nothing.
  std::vector<DoWorkRecord> records = {Record(members[3], 5, {}, 0, 2000), Record(members[1], 9, {}, 0, 2000),
                                       Record(members[2], 1, {}, 0, 1000)};
  // The records are merged in the order 3, 1, 2, which differs from member order, so the tie check
  // below is not met by insertion order.
  GetUserObj().MergeUnitTestDetails(kClassId, kCodeId, records);
  Open();
  ShowAndWait();
  ASSERT_TRUE(Click(ZDetailUnitTestWorkPage::kTimeSortButton));
  // Clicking the sort button only went through the menu opener, which recorded menu id 6.
  EXPECT_EQ(menuIds_, std::vector<UINT>{6});
  const int fills = page_->GetFillCount();
  // Sent synchronously, so the sort mode and the refill are in place when the call returns.
  win::SendMessage(window_->GetHWND(), WM_MENU_ITEM_CHOSEN, 6, 1);
  EXPECT_EQ(page_->GetSortMode(), ZDetailUnitTestWorkPage::kTimeOldestFirst);
  EXPECT_EQ(page_->GetFillCount(), fills + 1);
  std::vector<std::string> expected;
  // Members without a record come first in member order, then member 2 at 1000, then members 1 and
  // 3, who tie at 2000, in member order.
  for (std::size_t i = 0; i < members.size(); ++i)
    if (i < 1 || i > 3) expected.push_back(members[i].userName);
  for (std::size_t i : {2u, 1u, 3u}) expected.push_back(members[i].userName);
  EXPECT_EQ(LineNames(), expected);
  // Choosing the mode already in force must not fill the list again.
  win::SendMessage(window_->GetHWND(), WM_MENU_ITEM_CHOSEN, 6, 1);
  EXPECT_EQ(page_->GetFillCount(), fills + 1) << "the mode in force fills nothing";
  // An item chosen under menu id 3 leaves this page's mode unchanged.
  win::SendMessage(window_->GetHWND(), WM_MENU_ITEM_CHOSEN, 3, 1);
  EXPECT_EQ(page_->GetSortMode(), ZDetailUnitTestWorkPage::kTimeOldestFirst) << "the online page's menu";
  win::SendMessage(window_->GetHWND(), WM_MENU_ITEM_CHOSEN, 5, 0);
  // Among the three records, member 1 holds the highest card-1 score (9, against 5 and 1) and
  // comes first after menu 5's item 0.
  EXPECT_EQ(LineNames().front(), members[1].userName);
}

TEST_F(UnitTestResults, ReceiveStatesUploadsAndTheOfflineRules) {
  const std::vector<ZStudentObj> members = Members();
  ASSERT_GE(members.size(), 5u);
  std::vector<DoWorkRecord> records = {Record(members[0], 40, {}, 0, 100), Record(members[1], 30, {}, 0, 100),
                                       Record(members[2], 20, {}, 0, 100), Record(members[3], 10, {}, 0, 100),
                                       Record(members[4], 5, {}, 0, 100)};
  // Members 0 to 2 get receive states 1, 4 and 5, and member 3 is left uncorrected. Member 4 stays
  // the plain record.
  records[0].nResRecvStatu = 1;
  records[1].nResRecvStatu = 4;
  records[2].nResRecvStatu = 5;
  records[3].bSubjectiveHadCorrected = 0;
  GetUserObj().MergeUnitTestDetails(kClassId, kCodeId, records);
  Open();
  ShowAndWait();
  struct Case {
    std::size_t member;
    bool red;
    const char* receive;  // null: the operations
    bool checkEnabled;
  };
  const Case cases[] = {{0, true, nullptr, true}, {1, false, "接收失败", false}, {2, false, "拉取中...", false},
                        {3, false, nullptr, false}, {4, false, nullptr, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    CDetailUnitTestElement* line = page_->FindLine(records[c.member].strDoWorkId);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetNameLabel()->GetTextColor() == 0xffff0000, c.red);
    EXPECT_EQ(Shown(line->GetReceiveBox()), c.receive != nullptr);
    if (c.receive) {
      EXPECT_EQ(line->GetReceiveLabel()->GetText(), c.receive);
    }
    EXPECT_EQ(line->GetCheck()->IsEnabled(), c.checkEnabled);
  }
  SaveScreenshot("detail_unit_test_work_page_states");

  // Select-all ticks only the lines that can be ticked; the batch comment
  // names them.
  ASSERT_TRUE(Click(ZDetailUnitTestWorkPage::kSelectAll));
  ASSERT_TRUE(Click(ZDetailUnitTestWorkPage::kBatchCommentButton));
  ASSERT_EQ(commentTargets_.size(), 1u);
  EXPECT_EQ(commentTargets_[0], members[0].userName + "、" + members[4].userName + "、");

  // An upload notice from the manager's worker reaches the line on the UI thread.
  const std::string id = records[4].strDoWorkId;
  // The notice is sent from another thread and joined before any pump, so the line must still show
  // its old text.
  std::thread worker([this, id] { page_->OnUploadNotify(id, 3, 100); });
  worker.join();
  CDetailUnitTestElement* uploaded = page_->FindLine(id);
  EXPECT_EQ(uploaded->GetUploadButton()->GetText(), "上传") << "not before the UI thread runs it";
  // The queued notice runs only on this thread's pump: the button turns to its uploaded text,
  // becomes disabled, and the review button changes to view.
  ASSERT_TRUE(PumpUntil([&] { return uploaded->GetUploadButton()->GetText() == "已上传"; }));
  EXPECT_FALSE(uploaded->GetUploadButton()->IsEnabled());
  EXPECT_EQ(uploaded->GetReviewButton()->GetText(), "查看");
  EXPECT_EQ(page_->GetRecords().back().nWorkStatus + page_->GetRecords().front().nWorkStatus, 4);

  GetUserObj().SetOfflineFlag(1);
  // The driver goes before the window it was made over. The page is then reopened with the offline
  // flag set, which TearDown clears.
  driver_.reset();
  window_.reset();
  Open();
  ShowAndWait();
  EXPECT_FALSE(Shown(Find(ZDetailUnitTestWorkPage::kBatchUploadButton)));
  EXPECT_FALSE(Shown(Find(ZDetailUnitTestWorkPage::kBatchCommentButton)));
  EXPECT_TRUE(Shown(Find(ZDetailUnitTestWorkPage::kReportButton))) << "offline is not a removable disk";
  CDetailUnitTestElement* line = page_->FindLine(records[4].strDoWorkId);
  // Offline, the line's comment and upload buttons stay visible but disabled.
  EXPECT_FALSE(line->GetCommentButton()->IsEnabled());
  EXPECT_FALSE(line->GetUploadButton()->IsEnabled());
}

TEST_F(UnitTestResults, OnlyTheNewestLoadIsShownAndTheMarkingPageClosesIntoAReload) {
  const std::vector<ZStudentObj> members = Members();
  ASSERT_GE(members.size(), 2u);
  // One record: card 1 at 20, one cloze at 1, card 3 at 2, submitted at 300.
  GetUserObj().MergeUnitTestDetails(kClassId, kCodeId, {Record(members[1], 20, {1}, 2, 300)});
  Open();
  // The first load is not awaited, so two loads run at once. Only the second, newer name may fill
  // the page.
  page_->ShowWork({kCodeId, kClassId, "旧的一次", 0, 0});
  ShowAndWait("新的一次");
  EXPECT_EQ(Find(ZDetailUnitTestWorkPage::kItemName)->GetText(), "新的一次");
  const int fills = page_->GetFillCount();
  // Twenty more pumps give the older answer time to arrive; the fill count must not move.
  for (int i = 0; i < 20; ++i) driver_->Pump();
  EXPECT_EQ(page_->GetFillCount(), fills) << "the older answer is dropped";

  const std::string id = "ut-" + std::to_string(members[1].userId);
  ASSERT_TRUE(Click(ZDetailUnitTestWorkPage::kTimeSortButton));
  // Oldest-first is chosen before opening the marking page, so the reload can be checked to keep
  // it.
  win::SendMessage(window_->GetHWND(), WM_MENU_ITEM_CHOSEN, 6, 1);
  // The line's own button, by its id.
  CDetailUnitTestElement* line = page_->FindLine(id);
  ASSERT_NE(line, nullptr);
  // The click goes straight to this line's review button, so the id handed to the route comes from
  // that button.
  driver_->Manager().SendNotify(line->GetReviewButton(), "click");
  ASSERT_FALSE(reviewOpened_.empty());
  EXPECT_EQ(reviewOpened_.back(), id);
  EXPECT_EQ(reviewRecords_, 1u);

  ASSERT_FALSE(page_->IsVisible()) << "the marking page shows instead";

  const int before = page_->GetFillCount();
  // The marking page's full-close button runs the route's close. That selects tab 1 again, and the
  // page reloads at once without its loading page.
  NotifyClickFrom("UI_CTRL_BTN_REVIEWPAPERPAGE_FULLCLOSE");
  EXPECT_EQ(reviewClosed_, 1);
  EXPECT_TRUE(page_->IsVisible());
  EXPECT_EQ(page_->GetFillCount(), before + 1) << "reloaded at once";
  EXPECT_FALSE(Shown(page_->GetLoadingPage())) << "no waiting page";
  EXPECT_EQ(page_->GetSortMode(), ZDetailUnitTestWorkPage::kTimeOldestFirst) << "the sort mode stays";
  // The page's own close button, with no marking page opened from here, must not reach the route's
  // close.
  NotifyClickFrom(ZDetailUnitTestWorkPage::kReviewCloseButton);
  EXPECT_EQ(reviewClosed_, 1) << "a close with no marking page opened from here is not ours";
}

}  // namespace

// Every page sees every 0x806 of the window: each takes only its own
// load's records, whichever page's filter comes first.
TEST_F(UnitTestResults, TwoPagesInOneWindowEachShowTheirOwnLoad) {
  const std::vector<ZStudentObj> members = Members();
  ASSERT_GE(members.size(), 2u);
  GetUserObj().MergeUnitTestDetails(kClassId, kCodeId,
                                    {Record(members[0], 20, {1}, 2, 300), Record(members[1], 10, {1}, 2, 400)});
  // The second page goes in page_ so TearDown clears it too.
  ZDetailUnitTestWorkPage* first = nullptr;
  OpenWithPage(
      [&] {
        auto* box = new ZVerticalBox;
        first = new ZDetailUnitTestWorkPage;
        page_ = new ZDetailUnitTestWorkPage;
        box->Add(first);
        box->Add(page_);
        return box;
      },
      1);
  // Both loads start before any pump, so their answers wait in the same window queue together.
  first->ShowWork({kCodeId, kClassId, "第一页", 0, 0});
  page_->ShowWork({kCodeId, kClassId, "第二页", 0, 0});
  ASSERT_TRUE(PumpUntil([&] { return first->GetFillCount() > 0 && page_->GetFillCount() > 0; }));
  for (const ZDetailUnitTestWorkPage* page : {first, page_}) {
    // Each page must end with the two stored records and the same first line.
    EXPECT_EQ(page->GetRecords().size(), 2u) << page->GetItem().name;
    EXPECT_EQ(page->GetLines().front().name, members[0].userName) << page->GetItem().name;
  }
}

// A page closed while its load runs or its answer waits in the queue: the
// worker ends with the page and the answer finds nothing (the sanitizer
// build sees any use of the page after it).
TEST_F(UnitTestResults, APageClosedWhileItLoadsLeavesNothingBehind) {
  // The page is closed after 0, 1 and 5 pumps, so the close lands at different points of the load.
  for (int pumped : {0, 1, 5}) {
    SCOPED_TRACE(pumped);
    Open();
    page_->ShowWork({kCodeId, kClassId, "关闭", 0, 0});
    for (int i = 0; i < pumped; ++i) win::PumpMessages();
    // Resetting the driver and then the window deletes the page. page_ is cleared because it would
    // dangle.
    driver_.reset();
    window_.reset();
    page_ = nullptr;
    // These pumps deliver any answer still queued for the deleted page.
    for (int i = 0; i < 20; ++i) win::PumpMessages();
  }
  // After the closed loads, a new page still loads and shows one line per member.
  Open();
  ShowAndWait("再打开");
  EXPECT_EQ(page_->GetList()->GetCount(), static_cast<int>(Members().size()));
}
