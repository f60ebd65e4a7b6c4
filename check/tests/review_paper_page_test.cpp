// The marking page on the offscreen host: a unit test of three students
// whose card pictures lie in their work folders, the teacher signed in from
// local data, timers on a manual clock and toasts recorded.
#include "check/review_paper_page.h"
#include "check/tests/review_page_support.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <clocale>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "check/card_layout.h"
#include "check/result_page_parts.h"
#include "check/tests/list_dividers.h"
#include "correct/refer_answer_cache.h"
#include "check/review_card_pages.h"
#include "correct/work_folders.h"
#include "platform/sqlbox/db_obj.h"
#include "platform/toolkit/web_browser.h"
#include "platform/toolkit/testing/artifacts.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "service/tests/service_test_support.h"
#include "shell/helpers_data_paths.h"
#include "shell/project_module_controller.h"
#include "testing/locales.h"
#include "testing/test_env.h"
#include "ui/base_dialog.h"
#include "ui/draw_handle_ctrl.h"
#include "ui/image_display_ui.h"
#include "ui/message_box.h"
#include "userdata/class_obj.h"
#include "userdata/user_obj.h"
#include "store/work_records_db.h"

namespace {

using namespace reviewnames;
using toolkit::testing::ScopedManualClock;
using toolkit::testing::TestWindow;
using toolkit::testing::WindowDriver;

using review_test::kClass;
using review_test::kCode;
using review_test::kTeacher;
using review_test::Student;
using review_test::WritePicture;

// Stands in for the web view: keeps the addresses it was sent to.
class LoadRecordingEngine : public IWebBrowserEngine {
 public:
  explicit LoadRecordingEngine(std::shared_ptr<std::vector<std::string>> loads) : loads_(std::move(loads)) {}
  void Navigate(const std::string& url) override { loads_->push_back(url); }
  void Place(const RECT&, bool) override {}

 private:
  std::shared_ptr<std::vector<std::string>> loads_;
};

class ReviewPaperPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An earlier case of the process may have asked where the program runs
    // under another data home, or from a drive.
    ForgetWorkRootForTesting();
    if (removable_) {
      // The work folders stay in the private tree: the root is asked before
      // the program's folder plays the drive.
      (void)GetWorkRoot();
      setenv("BRELO_REMOVABLE_DRIVES", testenv::ExecutableDir().c_str(), 1);
    }
    // The keyboard help's setting as a teacher new to this computer has it;
    // an earlier case may have dismissed the help.
    GetUserObj().SetSystemSetting(sSystemSetting{});
    // The seeded records are added only where none is kept: an earlier
    // case's marks would stand in for them.
    GetUserObj().WorkDetails().ClearDetails();
    service_test::LoadLinkedBrand();
    if (HasFatalFailure()) return;
    review_test::SeedCollectedUnitTest(records_);
    if (HasFatalFailure()) return;
    std::vector<DoWorkRecord> kept;
    GetUserObj().GetUnitTestDetails(kClass, kCode, kept);
    ASSERT_EQ(kept.size(), 3u);

    window_ = review_test::OpenPageWindow(page_);
    ASSERT_NE(window_->GetHWND(), nullptr);
    driver_ = std::make_unique<WindowDriver>(*window_);
    page_->SetToastFunction([this](const std::string& text) { toasts_.push_back(text); });
    driver_->Render();
  }

  void TearDown() override {
    if (window_ && window_->GetHWND()) win::DestroyWindow(window_->GetHWND());
    driver_.reset();
    window_.reset();
    SetReviewBrowserEngineMaker({});
    SetCardLayoutDbPath({});
    ClearGlobalIdObjectMap();
    CloseWorkRecordsDb();
    GetUserObj().SetOfflineFlag(0);
    if (removable_) unsetenv("BRELO_REMOVABLE_DRIVES");
    ForgetWorkRootForTesting();
  }

  // Opens the page for the student and lets its timer select him.
  void Open(const std::string& doWorkId) {
    page_->LoadStudents(doWorkId, records_);
    driver_->Render();
    clock_.Advance(CReviewPaperPage::kLayoutDelayMs);
    driver_->Pump();
    driver_->Render();
    // The keyboard help covers the page until the teacher has read it.
    if (Find(CReviewPaperPage::kKeyboardHelp)->IsVisible()) {
      EXPECT_TRUE(driver_->Click(CReviewPaperPage::kKeyboardHelpKnow));
      EXPECT_FALSE(Find(CReviewPaperPage::kKeyboardHelp)->IsVisible());
      EXPECT_EQ(GetUserObj().GetSystemSetting().keyboardMsgNotice, 0);
      driver_->Render();
    }
  }

  template <typename T = CControlUI>
  T* Find(const char* name) {
    return driver_->Find<T>(name);
  }
  std::string Text(const char* name) { return Find(name)->GetText(); }
  // A stroke of the pen across the middle of card 3.
  void DrawOnCard3() {
    Find<COptionUI>(CReviewPaperPage::kCard3Option)->Selected(true);
    driver_->Render();
    auto* board = Find<DrawHandleCtrl>(kCard3Board)->GetBoard();
    const RECT rc = board->GetPos();
    ASSERT_FALSE(rc.IsEmpty());
    driver_->Click({(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
    ASSERT_NE(board->GetStrokeLayer(), nullptr);
  }
  int CardTab() { return Find<CTabLayoutUI>(CReviewPaperPage::kCardTabs)->GetCurSel(); }

  // The record of the work-detail map for the student.
  DoWorkRecord Stored(const std::string& doWorkId) {
    std::vector<DoWorkRecord> out;
    GetUserObj().GetUnitTestDetails(kClass, kCode, out);
    for (const DoWorkRecord& r : out)
      if (r.strDoWorkId == doWorkId) return r;
    ADD_FAILURE() << "no stored record " << doWorkId;
    return {};
  }

  bool removable_ = false;
  ScopedManualClock clock_;
  std::vector<DoWorkRecord> records_;
  std::unique_ptr<TestWindow> window_;
  std::unique_ptr<WindowDriver> driver_;
  CReviewPaperPage* page_ = nullptr;
  std::vector<std::string> toasts_;
};

TEST_F(ReviewPaperPageTest, OpensTheChosenStudentOnCard2) {
  Open("dw-2");  // the key is compared without regard to case
  ASSERT_NE(page_->GetCurrentRecord(), nullptr);
  EXPECT_EQ(page_->GetCurrentRecord()->strDoWorkId, "DW-2");
  EXPECT_EQ(CardTab(), 1);
  EXPECT_TRUE(Find<COptionUI>(CReviewPaperPage::kCard2Option)->IsSelected());
  EXPECT_EQ(Text(CReviewPaperPage::kTitleLabel), "Unit 3 单元测试");
  EXPECT_EQ(Text(CReviewPaperPage::kStudentName), "学生2");
  EXPECT_EQ(Text(CReviewPaperPage::kCardName), "答题卡2得分：");
  EXPECT_EQ(Text(CReviewPaperPage::kCardScore), "5.0分");
  EXPECT_EQ(Text(CReviewPaperPage::kTotalScore), "30.0分");  // 22 + 5 + 3
  EXPECT_EQ(Text(kFullMarkLabel), "12.0");
  EXPECT_EQ(Text(kScoreEdit), "3.0");
  auto* list = Find<CListUI>(CReviewPaperPage::kStudentList);
  ASSERT_EQ(list->GetCount(), 3);
  EXPECT_EQ(list->GetCurSel(), 1);
  EXPECT_EQ(check_test::LinesWithoutDivider(*driver_, list, kResultRowDivider), std::vector<int>{});
  auto* row = dynamic_cast<CReviewPaperStuElement*>(list->GetItemAt(0));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->GetScoreLabel()->GetText(), "29.0");
  EXPECT_EQ(row->GetTag(), 101u);

  // The card-2 display got the template's bands for the student's marks.
  auto* display = Find<CImageDisplayUI>(kCard2Display);
  EXPECT_TRUE(display->HasImage());
  EXPECT_EQ(display->GetItems(), &const_cast<DoWorkRecord*>(page_->GetCurrentRecord())->scorrectresult.RationalClozes);
  EXPECT_EQ(display->GetDisplayRegions().size(), 2u);
  EXPECT_EQ(page_->GetCurrentRecord()->scorrectresult.RationalClozes, records_[1].scorrectresult.RationalClozes);
  // The work folders' names need no escaping.
  EXPECT_EQ(Find<CWebBrowserUI>(kReferenceBrowser)->GetCurrentUrl(),
            "file://" + GetVezezeVoraHtmlPath(kTeacher, kClass, kCode));

  // The arrows move between the cards; none past either end.
  struct Step {
    UINT key;
    int tab;
    const char* label;
  };
  const Step steps[] = {{VK_LEFT, 0, "答题卡1得分："}, {VK_LEFT, 0, "答题卡1得分："}, {VK_RIGHT, 1, "答题卡2得分："},
                        {VK_RIGHT, 2, "答题卡3得分："}, {VK_RIGHT, 2, "答题卡3得分："}};
  for (const Step& step : steps) {
    driver_->Key(step.key);
    EXPECT_EQ(CardTab(), step.tab);
    EXPECT_EQ(Text(CReviewPaperPage::kCardName), step.label);
  }
  EXPECT_EQ(Text(CReviewPaperPage::kCardScore), "3.0分");
}

// The keyboard help covers the page on opening until "知道了" turns the
// setting off; after that it stays away. Card 2's region outlines belong to
// the help and go with it.
TEST_F(ReviewPaperPageTest, KeyboardHelpShowsWhileTheSettingIsOn) {
  auto* help = Find(CReviewPaperPage::kKeyboardHelp);
  auto* display = Find<CImageDisplayUI>(kCard2Display);
  EXPECT_FALSE(help->IsVisible());
  ASSERT_EQ(GetUserObj().GetSystemSetting().keyboardMsgNotice, 1);
  page_->LoadStudents("DW-1", records_);
  EXPECT_TRUE(help->IsVisible());
  EXPECT_TRUE(display->IsOutlineRegions());
  driver_->Render();
  EXPECT_TRUE(driver_->Click(CReviewPaperPage::kKeyboardHelpKnow));
  EXPECT_FALSE(help->IsVisible());
  EXPECT_FALSE(display->IsOutlineRegions());
  EXPECT_EQ(GetUserObj().GetSystemSetting().keyboardMsgNotice, 0);
  page_->ResetPage();
  display->SetOutlineRegions(true);
  page_->LoadStudents("DW-1", records_);
  EXPECT_FALSE(help->IsVisible());
  EXPECT_FALSE(display->IsOutlineRegions());
}

// The list panel and the resolution tip fold away and come back; folding
// the list refits the cards once the toolkit has laid them out.
TEST_F(ReviewPaperPageTest, ListAndResolutionTipFoldAway) {
  Open("DW-1");
  auto* panel = Find(CReviewPaperPage::kListPanel);
  const RECT card1Before = Find(kCard1Box)->GetPos();
  EXPECT_TRUE(driver_->Click(CReviewPaperPage::kExpandShrinkButton));
  EXPECT_FALSE(panel->IsVisible());
  EXPECT_TRUE(page_->IsRefitTimerRunning());
  driver_->Render();
  clock_.Advance(CReviewPaperPage::kLayoutDelayMs);
  EXPECT_FALSE(page_->IsRefitTimerRunning());
  // The card area grew leftwards by the list's width: card 1 is centred in
  // it again.
  const RECT card1After = Find(kCard1Box)->GetPos();
  EXPECT_LT(card1After.left + card1After.right, card1Before.left + card1Before.right);
  const RECT tabs = Find(CReviewPaperPage::kCardTabs)->GetPos();
  EXPECT_NEAR((card1After.left + card1After.right) / 2, (tabs.left + tabs.right) / 2, 1);
  EXPECT_TRUE(driver_->Click(CReviewPaperPage::kExpandShrinkButton));
  EXPECT_TRUE(panel->IsVisible());

  auto* bar = Find(CReviewPaperPage::kResolutionBar);
  auto* expand = Find(CReviewPaperPage::kResolutionExpand);
  ASSERT_TRUE(bar->IsVisible());  // the settings record knows no screen of 1920 x 1080
  EXPECT_FALSE(expand->IsVisible());
  EXPECT_TRUE(driver_->Click(CReviewPaperPage::kResolutionShrink));
  EXPECT_FALSE(bar->IsVisible());
  EXPECT_TRUE(expand->IsVisible());
  driver_->Render();
  EXPECT_TRUE(driver_->Click(CReviewPaperPage::kResolutionExpand));
  EXPECT_TRUE(bar->IsVisible());
  EXPECT_FALSE(expand->IsVisible());
}

TEST_F(ReviewPaperPageTest, UnknownStudentOpensTheFirstRow) {
  Open("DW-9");
  ASSERT_NE(page_->GetCurrentRecord(), nullptr);
  EXPECT_EQ(page_->GetCurrentRecord()->strDoWorkId, "DW-1");
}

TEST_F(ReviewPaperPageTest, ArrowsDoNothingBeforeLoadingAndAfterReset) {
  auto* tabs = Find<CTabLayoutUI>(CReviewPaperPage::kCardTabs);
  driver_->Key(VK_RIGHT);
  EXPECT_EQ(tabs->GetCurSel(), 0);
  EXPECT_FALSE(Find<COptionUI>(CReviewPaperPage::kCard2Option)->IsSelected());
  Open("DW-1");
  EXPECT_EQ(CardTab(), 1);
  page_->ResetPage();
  EXPECT_FALSE(page_->IsLoaded());
  EXPECT_EQ(page_->GetCurrentRecord(), nullptr);
  driver_->Key(VK_RIGHT);
  driver_->Key(VK_LEFT);
  EXPECT_EQ(CardTab(), 1);
  EXPECT_FALSE(Find<CImageDisplayUI>(kCard2Display)->HasImage());
}

// Marking is off for a checked student and, on a removable drive, for all.
TEST_F(ReviewPaperPageTest, CheckedStudentAndRemovableDriveDisableMarking) {
  records_[0].nWorkStatus = 4;
  Open("DW-1");
  const char* controls[] = {CReviewPaperPage::kFinishButton, kConfirmButton, kScoreEdit, kRightOption, kWrongOption};
  for (const char* name : controls) EXPECT_FALSE(Find(name)->IsEnabled()) << name;
  EXPECT_FALSE(Find<CImageDisplayUI>(kCard2Display)->IsClickEnabled());
  auto* list = Find<CListUI>(CReviewPaperPage::kStudentList);
  EXPECT_TRUE(dynamic_cast<CReviewPaperStuElement*>(list->GetItemAt(0))->GetCheckMark()->IsVisible());
  EXPECT_FALSE(dynamic_cast<CReviewPaperStuElement*>(list->GetItemAt(1))->GetCheckMark()->IsVisible());
  // The space key confirms nothing for him.
  Find<COptionUI>(CReviewPaperPage::kCard3Option)->Selected(true);
  Find(kScoreEdit)->SetText("9");
  driver_->Key(VK_SPACE);
  EXPECT_FLOAT_EQ(page_->GetCurrentRecord()->scorrectresult.nScoreOfPicC, 3.0f);
  // His chooser shows the scores without reacting to the mouse.
  Find<COptionUI>(kScoreMarksOption)->Selected(true);
  auto* chooser = Find<CCard3FloatPage>(kChooser);
  EXPECT_FALSE(chooser->RowScores().empty());
  EXPECT_FALSE(chooser->IsEnabledForMouse());
  EXPECT_FALSE(Find("ui_ctrl_option_cardfloatpage_score9")->IsMouseEnabled());
  Find<COptionUI>(kScoreMarksOption)->Selected(false);

  list->SelectItem(1, false);
  driver_->Pump();
  for (const char* name : controls) EXPECT_TRUE(Find(name)->IsEnabled()) << name;
  EXPECT_TRUE(Find<CImageDisplayUI>(kCard2Display)->IsClickEnabled());

}

// The program's folder plays a removable drive for the whole case.
class RemovableReviewPaperPageTest : public ReviewPaperPageTest {
 protected:
  RemovableReviewPaperPageTest() { removable_ = true; }
};

TEST_F(RemovableReviewPaperPageTest, DisablesMarkingForEveryone) {
  ASSERT_TRUE(IsRunFromRemovableDisk());
  Open("DW-1");
  const char* controls[] = {CReviewPaperPage::kFinishButton, kConfirmButton, kScoreEdit, kRightOption, kWrongOption};
  for (const char* name : controls) EXPECT_FALSE(Find(name)->IsEnabled()) << name;
  EXPECT_FALSE(Find<CImageDisplayUI>(kCard2Display)->IsClickEnabled());
}

// The page under a process locale, as the toolkit sets it from the
// environment at start: "C", or one whose decimal point is a comma.
class TypedScoreTest : public ReviewPaperPageTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    if (!locale_.ok()) {
      GTEST_SKIP() << "locale " << GetParam() << " is not installed (scripts/install-deps generates it)";
    }
    ReviewPaperPageTest::SetUp();
  }

 private:
  testenv::ScopedLocale locale_{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Locales, TypedScoreTest, ::testing::Values("C", "de_DE.UTF-8"),
                         [](const auto& info) { return std::string(info.param).substr(0, 5); });

// Typed card-3 scores: accepted ones reach the record and the work-detail
// map, refused ones change nothing and say why, in either locale.
TEST_P(TypedScoreTest, TypedScoresAreCheckedBeforeTheyCount) {
  if (GetParam() != std::string("C")) {
    ASSERT_STREQ(std::localeconv()->decimal_point, ",") << "the locale proves nothing";
  }
  Open("DW-1");
  Find<COptionUI>(CReviewPaperPage::kCard3Option)->Selected(true);
  const std::string longDigits(200, '1');
  const std::string longText = std::string(150, '1') + std::string(50, 'a');
  struct Case {
    std::string typed;
    float expected;  // NaN: refused
    std::string shown;  // the toast when refused, else the card's score label
  };
  const float refused = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"8", 8.0f, "8.0分"},
      {"7.5", 7.5f, "7.5分"},
      {"0.5", 0.5f, "0.5分"},
      {"007.25", 7.25f, "7.2分"},
      {"11.9", 11.9f, "11.9分"},
      {"12", 12.0f, "12.0分"},
      {"12.0", 12.0f, "12.0分"},
      {"0", 0.0f, "0.0分"},
      {"0.0", 0.0f, "0.0分"},
      {"0." + std::string(60, '0') + "1", 0.0f, "0.0分"},
      {"", 0.0f, "0.0分"},
      {"7,5", refused, "'7,5' 分数输入有误"},
      {".5", refused, "'.5' 分数输入有误"},
      {"5.", refused, "'5.' 分数输入有误"},
      {"5.5.5", refused, "'5.5.5' 分数输入有误"},
      {"5a", refused, "'5a' 分数输入有误"},
      {" 5", refused, "' 5' 分数输入有误"},
      {"-1", refused, "'-1' 分数输入有误"},
      {"12.5", refused, "分数不能超过该题分值"},
      {"12.01", refused, "分数不能超过该题分值"},
      {longDigits, refused, "分数不能超过该题分值"},
      {longText, refused, "'" + longText + "' 分数输入有误"},
  };
  // The box shows a chosen score as it reads a typed one.
  page_->OnCard3FloatScore(4);
  EXPECT_EQ(Text(kScoreEdit), "4.0");
  toasts_.clear();
  EXPECT_TRUE(driver_->Click(kConfirmButton));
  EXPECT_TRUE(toasts_.empty());
  EXPECT_EQ(Text(CReviewPaperPage::kCardScore), "4.0分");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.substr(0, 20));
    // A known score first, so a refusal shows that nothing changed.
    page_->OnCard3FloatScore(4);
    const float previous = 4.0f;
    Find(kScoreEdit)->SetText(c.typed);
    toasts_.clear();
    EXPECT_TRUE(driver_->Click(kConfirmButton));
    const float now = page_->GetCurrentRecord()->scorrectresult.nScoreOfPicC;
    if (std::isnan(c.expected)) {
      EXPECT_EQ(toasts_, std::vector<std::string>{c.shown});
      EXPECT_FLOAT_EQ(now, previous);
      EXPECT_FLOAT_EQ(Stored("DW-1").scorrectresult.nScoreOfPicC, previous);
    } else {
      EXPECT_TRUE(toasts_.empty());
      EXPECT_FLOAT_EQ(now, c.expected);
      EXPECT_FLOAT_EQ(Stored("DW-1").scorrectresult.nScoreOfPicC, c.expected);
      EXPECT_EQ(Text(CReviewPaperPage::kCardScore), c.shown);
    }
  }
  // The space key confirms on card 3.
  Find(kScoreEdit)->SetText("6");
  driver_->Key(VK_SPACE);
  EXPECT_FLOAT_EQ(page_->GetCurrentRecord()->scorrectresult.nScoreOfPicC, 6.0f);
  EXPECT_EQ(Text(CReviewPaperPage::kTotalScore), "32.0分");  // 21 + 5 + 6
}

TEST_F(ReviewPaperPageTest, FinishingSavesTheDrawingAndTheRecordAndMovesOn) {
  Open("DW-2");
  auto* list = Find<CListUI>(CReviewPaperPage::kStudentList);
  // A hidden list comes back when the student is finished.
  EXPECT_TRUE(driver_->Click(CReviewPaperPage::kExpandShrinkButton));
  EXPECT_FALSE(Find(CReviewPaperPage::kListPanel)->IsVisible());
  for (const char* expected : {"DW-3", "DW-3"}) {
    const std::string finishing = page_->GetCurrentRecord()->strDoWorkId;
    const DoWorkRecord before = *page_->GetCurrentRecord();
    DrawOnCard3();
    toasts_.clear();
    EXPECT_TRUE(driver_->Click(CReviewPaperPage::kFinishButton));
    driver_->Pump();
    EXPECT_EQ(toasts_, std::vector<std::string>{CReviewPaperPage::kDoneToast});
    const std::string doodle = GetDoodleImagePath(kTeacher, before);
    EXPECT_TRUE(std::filesystem::is_regular_file(doodle)) << doodle;
    DoWorkRecord stored;
    ASSERT_TRUE(stored.FromJson(LoadUnitTestCorrectResult(finishing), kTeacher));
    EXPECT_EQ(stored.bSubjectiveHadCorrected, 1);
    EXPECT_EQ(stored.scorrectresult.strPicCGraffitiPath, doodle);
    EXPECT_EQ(Stored(finishing).bSubjectiveHadCorrected, 1);
    int index = finishing == "DW-2" ? 1 : 2;
    EXPECT_TRUE(dynamic_cast<CReviewPaperStuElement*>(list->GetItemAt(index))->GetCheckMark()->IsVisible());
    EXPECT_TRUE(Find(CReviewPaperPage::kListPanel)->IsVisible());
    EXPECT_EQ(page_->GetCurrentRecord()->strDoWorkId, expected);
  }
  EXPECT_EQ(list->GetCurSel(), 2);
}

// Nothing drawn: nothing to write, and the earlier drawing stays named.
TEST_F(ReviewPaperPageTest, FinishingWithoutDrawingKeepsTheEarlierDrawing) {
  const std::string earlier = GetStudentWorkFolder(kTeacher, records_[0]) + "/earlier.png";
  WritePicture(earlier, 80, 45, 1.0);
  records_[0].scorrectresult.strPicCGraffitiPath = earlier;
  Open("DW-1");
  EXPECT_TRUE(driver_->Click(CReviewPaperPage::kFinishButton));
  EXPECT_EQ(toasts_, std::vector<std::string>{CReviewPaperPage::kDoneToast});
  DoWorkRecord stored;
  ASSERT_TRUE(stored.FromJson(LoadUnitTestCorrectResult("DW-1"), kTeacher));
  EXPECT_EQ(stored.scorrectresult.strPicCGraffitiPath, earlier);
  EXPECT_FALSE(std::filesystem::exists(GetDoodleImagePath(kTeacher, records_[0])));
  EXPECT_EQ(page_->GetCurrentRecord()->strDoWorkId, "DW-2");
}

TEST_F(ReviewPaperPageTest, UnsavableDrawingIsReportedAndNotNamed) {
  Open("DW-1");
  const std::string doodle = GetDoodleImagePath(kTeacher, records_[0]);
  // A folder where the drawing would go: it cannot be written.
  std::filesystem::create_directories(doodle);
  DrawOnCard3();
  EXPECT_TRUE(driver_->Click(CReviewPaperPage::kFinishButton));
  EXPECT_EQ(toasts_, std::vector<std::string>{CReviewPaperPage::kSaveFailedToast});
  EXPECT_EQ(page_->GetCurrentRecord()->scorrectresult.strPicCGraffitiPath, "");
  EXPECT_EQ(page_->GetCurrentRecord()->strDoWorkId, "DW-1");
}

// A cancelled switch of the card-2 mode keeps the marks and puts the
// options back to the mode that stays.
TEST_F(ReviewPaperPageTest, CancelledModeSwitchRestoresTheOptions) {
  Open("DW-1");
  const std::vector<RationalClozeItem> marks = page_->GetCurrentRecord()->scorrectresult.RationalClozes;
  win::PostTask(window_->GetHWND(), [] {
    HWND hwnd = win::FindWindow("ZMessageBoxDlg", nullptr);
    auto* box = dynamic_cast<ZMessageBoxDlg*>(CWindowWnd::FromHandle(hwnd));
    ASSERT_NE(box, nullptr) << "no question was asked";
    WindowDriver boxDriver(*box);
    EXPECT_TRUE(boxDriver.Click("CButtonUI_取消"));
  });
  EXPECT_TRUE(driver_->Click(kWrongOption));
  driver_->Pump();
  EXPECT_TRUE(Find<COptionUI>(kRightOption)->IsSelected());
  EXPECT_FALSE(Find<COptionUI>(kWrongOption)->IsSelected());
  EXPECT_EQ(Find<CImageDisplayUI>(kCard2Display)->GetCorrectMode(), CImageDisplayUI::kModeTickRight);
  EXPECT_EQ(page_->GetCurrentRecord()->scorrectresult.RationalClozes, marks);
}

TEST_F(ReviewPaperPageTest, ChooserOffersTheScoresAndReportsAChoiceOnce) {
  Open("DW-1");
  Find<COptionUI>(CReviewPaperPage::kCard3Option)->Selected(true);
  driver_->Render();
  EXPECT_TRUE(driver_->Click(kScoreMarksOption));
  auto* chooser = Find<CCard3FloatPage>(kChooser);
  ASSERT_TRUE(chooser->IsVisible());
  EXPECT_EQ(chooser->RowScores(),
            (std::vector<std::vector<int>>{{12, 11, 10}, {9, 8, 7}, {6, 5}, {4, 3}, {2, 1, 0}}));
  // Score 3 is preselected without being reported.
  EXPECT_TRUE(Find<COptionUI>("ui_ctrl_option_cardfloatpage_score3")->IsSelected());
  EXPECT_TRUE(toasts_.empty());
  EXPECT_FLOAT_EQ(Stored("DW-1").scorrectresult.nScoreOfPicC, 3.0f);
  driver_->Render();
  EXPECT_TRUE(driver_->Click("ui_ctrl_option_cardfloatpage_score8"));
  driver_->Pump();
  EXPECT_FLOAT_EQ(page_->GetCurrentRecord()->scorrectresult.nScoreOfPicC, 8.0f);
  EXPECT_FLOAT_EQ(Stored("DW-1").scorrectresult.nScoreOfPicC, 8.0f);
  EXPECT_EQ(Text(kScoreEdit), "8.0");
  EXPECT_FALSE(chooser->IsVisible());
  EXPECT_FALSE(Find<COptionUI>(kScoreMarksOption)->IsSelected());
  EXPECT_TRUE(chooser->RowScores().empty());
}

// A first opening where no option matches the score (0, and no 0 offered
// below a full mark of 5): the teacher's first pick counts; the option the
// chooser then preselects for the new score does not.
TEST_F(ReviewPaperPageTest, ChooserTakesTheFirstPickWhenNothingMatches) {
  records_[0].scorrectresult.nScoreValueOfPicC = 3.0f;
  records_[0].scorrectresult.nScoreOfPicC = 0.0f;
  Open("DW-1");
  Find<COptionUI>(CReviewPaperPage::kCard3Option)->Selected(true);
  driver_->Render();
  EXPECT_TRUE(driver_->Click(kScoreMarksOption));
  auto* chooser = Find<CCard3FloatPage>(kChooser);
  ASSERT_TRUE(chooser->IsVisible());
  EXPECT_EQ(chooser->RowScores(), (std::vector<std::vector<int>>{{3}, {2}, {1}, {}, {}}));
  EXPECT_FALSE(chooser->IsSuppressing());
  driver_->Render();
  EXPECT_TRUE(driver_->Click("ui_ctrl_option_cardfloatpage_score2"));
  driver_->Pump();
  EXPECT_FLOAT_EQ(page_->GetCurrentRecord()->scorrectresult.nScoreOfPicC, 2.0f);
  EXPECT_FLOAT_EQ(Stored("DW-1").scorrectresult.nScoreOfPicC, 2.0f);
  EXPECT_FALSE(chooser->IsVisible());

  // Reopened on the score 2: the preselection is no pick (a pick would have
  // closed the chooser again); the next pick is.
  EXPECT_TRUE(driver_->Click(kScoreMarksOption));
  EXPECT_TRUE(Find<COptionUI>(kScoreMarksOption)->IsSelected());
  ASSERT_TRUE(chooser->IsVisible());
  EXPECT_TRUE(Find<COptionUI>("ui_ctrl_option_cardfloatpage_score2")->IsSelected());
  EXPECT_FALSE(chooser->IsSuppressing());
  EXPECT_TRUE(toasts_.empty());
  driver_->Render();
  EXPECT_TRUE(driver_->Click("ui_ctrl_option_cardfloatpage_score1"));
  driver_->Pump();
  EXPECT_FLOAT_EQ(page_->GetCurrentRecord()->scorrectresult.nScoreOfPicC, 1.0f);
  EXPECT_FLOAT_EQ(Stored("DW-1").scorrectresult.nScoreOfPicC, 1.0f);
  EXPECT_FALSE(chooser->IsVisible());
}

// Full marks the chooser cannot offer build no rows; typing still works.
TEST_F(ReviewPaperPageTest, ChooserBuildsNothingForAnOddFullMark) {
  const float odd[] = {101.0f, -1.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
  for (float full : odd) {
    records_[0].scorrectresult.nScoreValueOfPicC = full;
    Open("DW-1");
    Find<COptionUI>(CReviewPaperPage::kCard3Option)->Selected(true);
    Find<COptionUI>(kScoreMarksOption)->Selected(true);
    auto* chooser = Find<CCard3FloatPage>(kChooser);
    EXPECT_TRUE(chooser->RowScores().empty()) << full;
    Find<COptionUI>(kScoreMarksOption)->Selected(false);
  }
  records_[0].scorrectresult.nScoreValueOfPicC = 150.0f;
  Open("DW-1");
  Find(kScoreEdit)->SetText("120");
  page_->ConfirmWriteExpressionScore();
  EXPECT_FLOAT_EQ(page_->GetCurrentRecord()->scorrectresult.nScoreOfPicC, 120.0f);
}

// The three cards as the teacher sees them, kept for a person to look at:
// card 2 with its bands, card 3 with the chooser open, card 3 with the
// reference answers. The chooser and the box cover the drawing board.
TEST_F(ReviewPaperPageTest, RendersTheCardsWithChooserAndReferenceBox) {
  Open("DW-2");
  ASSERT_TRUE(driver_->SavePng(toolkit::testing::ArtifactPath("review-page-card2.png")));
  Find<COptionUI>(CReviewPaperPage::kCard3Option)->Selected(true);
  driver_->Render();
  auto* board = Find<DrawHandleCtrl>(kCard3Board)->GetBoard();
  const RECT boardRect = board->GetPos();
  const POINT middle{(boardRect.left + boardRect.right) / 2, boardRect.bottom - 60};
  const DWORD boardPixel = driver_->PixelAt(middle);
  EXPECT_TRUE(driver_->Click(kScoreMarksOption));
  driver_->Render();
  ASSERT_TRUE(driver_->SavePng(toolkit::testing::ArtifactPath("review-page-card3-chooser.png")));
  auto* chooser = Find(kChooser);
  ASSERT_TRUE(chooser->IsVisible());
  const RECT chooserRect = chooser->GetPos();
  EXPECT_EQ(chooserRect.bottom, Find(kCard3TopBox)->GetPos().bottom);
  EXPECT_EQ(chooserRect.bottom - chooserRect.top, 515);
  EXPECT_NE(driver_->PixelAt(middle), boardPixel);
  EXPECT_TRUE(driver_->Click(kScoreMarksOption));
  EXPECT_FALSE(chooser->IsVisible());
  // The web view comes when the reference answers are first asked for, and
  // loads the address the page kept for it.
  int made = 0;
  auto loads = std::make_shared<std::vector<std::string>>();
  SetReviewBrowserEngineMaker([&made, loads](CWebBrowserUI&) -> IWebBrowserEngine* {
    ++made;
    return new LoadRecordingEngine(loads);
  });
  EXPECT_TRUE(driver_->Click(kReferenceOption));
  driver_->Render();
  ASSERT_TRUE(driver_->SavePng(toolkit::testing::ArtifactPath("review-page-card3-reference.png")));
  auto* box = Find(kReferenceBox);
  ASSERT_TRUE(box->IsVisible());
  const RECT top = Find(kCard3TopBox)->GetPos();
  EXPECT_EQ(box->GetPos(), (RECT{top.left + 10, top.top + 10, top.right - 10, top.bottom - 10}));
  EXPECT_EQ(made, 1);
  EXPECT_EQ(*loads, std::vector<std::string>{"file://" + GetVezezeVoraHtmlPath(kTeacher, kClass, kCode)});
  EXPECT_TRUE(driver_->Click(kReferenceOption));
  EXPECT_FALSE(box->IsVisible());
  EXPECT_TRUE(driver_->Click(kReferenceOption));
  EXPECT_EQ(made, 1) << "one view for the page's life";
  SetReviewBrowserEngineMaker({});
}

TEST(FitImageRect, CentresAndScalesByWholePercent) {
  struct Case {
    RECT area;
    int width, height;
    RECT expected;
  };
  const Case cases[] = {
      {{0, 0, 1000, 800}, 500, 400, {250, 200, 750, 600}},         // fits: 100 %
      {{10, 20, 1010, 820}, 1000, 1600, {260, 20, 760, 820}},      // as wide, too high: 50 %
      {{0, 0, 1000, 800}, 3000, 800, {5, 268, 995, 532}},          // too wide: 33 %
      {{0, 0, 1000, 800}, 2000, 3200, {250, 0, 750, 800}},         // both: min(50, 25) = 25 %
      {{0, 0, 1000, 800}, 0, 0, {500, 400, 500, 400}},             // unreadable picture
      {{0, 0, 100, 100}, 300, 700, {29, 1, 71, 99}},               // both: 14 %, 42 x 98
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitImageRect(c.area, c.width, c.height), c.expected) << c.width << "x" << c.height;
  }
}

}  // namespace
