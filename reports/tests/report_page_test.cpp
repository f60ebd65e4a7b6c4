// The report page in the offscreen main frame against the stand-in, the
// demo teacher signed in, "now" fixed at 31 March 2024 10:00 in
// Asia/Shanghai: the class choice, the first load and its wait while
// offline, the rows and bars of both views from canned class reports, a
// failed call and a reversed range, the class-list messages, scrolling,
// the views the options choose, and the exports read back by xlrd.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/file_dialog.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/win/message.h"
#include "platform/win/process.h"
#include "platform/xls/tests/xls_read_back.h"
#include "reports/job_report_panel.h"
#include "reports/know_rate_panel.h"
#include "reports/report_page.h"
#include "reports/report_service_call.h"
#include "shell/project_module_controller.h"
#include "shell/usb_storage.h"
#include "shell/wizard_clock.h"
#include "standins/service/demo_data.h"
#include "testing/scoped_time_zone.h"
#include "testing/test_env.h"
#include "ui/auto_msg_box.h"
#include "ui/base_dialog.h"
#include "ui/blocking_call.h"
#include "ui/calendar_ui.h"
#include "ui/loading_page.h"
#include "ui/tests/xls_replace_check.h"
#include "ui/xls_export.h"
#include "ui/z_combo_ui.h"
#include "userdata/testing/main_frame_fixture.h"
#include "userdata/user_obj.h"

namespace {

using xls_test::CellAt;
using xls_test::FirstSheet;

using frame_testing::Named;
namespace demo = standin::demo;

// Every report request the page sends goes to this path, and RequestsTo filters the recorded
// requests by it.
constexpr char kReportPath[] = "/v2/vestrawork/dowork_class_report";
constexpr std::int64_t kNow = 1711850400;  // 2024-03-31 10:00 in Shanghai
// 2024-02-29 00:00:00 and 2024-03-31 23:59:59 in Shanghai: the default range.
constexpr char kDefaultBegin[] = "1709136000";
constexpr char kDefaultEnd[] = "1711900799";
// These are the ids of the classes the tests add. AddClass numbers their students from
// kFirstStudent, so canned answers can name them by id.
constexpr std::int32_t kSmallClass = 880001;
constexpr std::int32_t kFirstStudent = 9000001;

// Wraps a data array in a success envelope with ret 0 and errcode 0, the form the failure cases
// change.
std::string Answer(const std::string& data) {
  return R"({"ret":0,"errcode":0,"msg":"success","data":)" + data + "}";
}

// What a list row shows.
struct ShownRow {
  std::string name;
  // The name colour tells students with work (dark) from those without (grey).
  DWORD nameColor = 0;
  int countBar = 0;  // 0 when hidden
  std::string countText;
  // The time bar and text are read only for follow-reading; otherwise they stay 0 and empty.
  int timeBar = 0;
  std::string timeText;

  // Defaulted equality lets whole lists of rows be compared in one check.
  bool operator==(const ShownRow&) const = default;
};

// Prints a row in failure messages, with the colour in hex.
std::ostream& operator<<(std::ostream& out, const ShownRow& row) {
  return out << row.name << " " << std::hex << row.nameColor << std::dec << " bar " << row.countBar << " '"
             << row.countText << "' time " << row.timeBar << " '" << row.timeText << "'";
}

// Gives 0 for a missing or a hidden bar and the fixed width otherwise, so the two cases read the
// same.
int BarWidth(CControlUI* row, const char* name) {
  std::vector<CControlUI*> bars = Named(row, name);
  if (bars.empty() || !bars[0]->IsVisible()) return 0;
  return bars[0]->GetFixedWidth();
}

std::string TextOf(CControlUI* row, const char* name) {
  std::vector<CControlUI*> found = Named(row, name);
  // "(none)" marks a missing label, which sets it apart from an empty text.
  return found.empty() ? "(none)" : found[0]->GetText();
}

// A class of the user object with students named as given.
void AddClass(std::int32_t classId, const std::string& name, const std::vector<std::string>& students) {
  ClassRecord record;
  record.classId = classId;
  record.className = name;
  auto classObj = std::make_unique<ZClassObj>(record);
  for (std::size_t i = 0; i < students.size(); ++i) {
    ClassMemberRecord member;
    // Every added class numbers its students from kFirstStudent up, so one id can belong to
    // students of several added classes.
    member.userId = kFirstStudent + static_cast<std::int32_t>(i);
    member.userRole = 1;
    member.userName = students[i];
    classObj->AppendStudent(member);
  }
  // The class goes into the user object. The page's lists show it only after they are read again.
  GetUserObj().AddClassObj(std::move(classObj));
}

class ReportPageTest : public frame_testing::MainFrameTest {
 protected:
  void SetUp() override {
    MainFrameTest::SetUp();
    // Each test starts online, so the first showing loads unless a test sets the offline flag.
    GetUserObj().SetOfflineFlag(0);
  }

  void OpenPage() {
    // page_ is set when the frame calls this factory.
    OpenWithPage([this] {
      page_ = new ZReportPage;
      page_->SetName("ZReportPage_ZMainFrame_作业报告页面");
      return page_;
    });
  }

  // What the frame does each time it shows the page.
  void ShowPage() {
    // The class list is loaded first, then the report is refreshed for the chosen class, and the
    // messages are pumped before the test reads the page.
    page_->LoadClassList();
    page_->RefreshReport();
    driver_->Pump();
  }

  // The texts of a combo's items, found by the combo's name.
  std::vector<std::string> ComboTexts(const std::string& name) const {
    std::vector<std::string> texts;
    // A missing control, or one that is not a combo, casts to null and gives an empty list.
    auto* combo = dynamic_cast<CComboUI*>(page_->GetManager()->FindControl(name));
    for (int i = 0; combo && i < combo->GetCount(); ++i) texts.push_back(combo->GetItemAt(i)->GetText());
    return texts;
  }
  bool AllListsHold(const std::string& className) const {
    // The class must appear in both panels' combos and in the page's own list.
    for (const std::vector<std::string>& texts : {ComboTexts(ZJobReportPanle::kClassCombo),
                                                  ComboTexts(ZKnowRatePanel::kClassCombo)})
      if (std::find(texts.begin(), texts.end(), className) == texts.end()) return false;
    const std::vector<std::string> listed = ListedClasses();
    return std::find(listed.begin(), listed.end(), className) != listed.end();
  }

  std::vector<std::string> ListedClasses() const {
    std::vector<std::string> names;
    ZComboUI* combo = page_->GetClassCombo();
    for (int i = 0; i < combo->GetCount(); ++i)
      if (combo->GetItemAt(i)->GetName() == ZReportPage::kClassItem) names.push_back(combo->GetItemAt(i)->GetText());
    return names;
  }

  void ChooseClass(std::int32_t classId) {
    ZComboUI* combo = page_->GetClassCombo();
    for (int i = 0; i < combo->GetCount(); ++i) {
      if (combo->GetItemAt(i)->GetName() == ZReportPage::kClassItem &&
          static_cast<std::int32_t>(combo->GetItemAt(i)->GetTag()) == classId) {
        ASSERT_TRUE(combo->SelectItem(i));
        return;
      }
    }
    // Reached only when no class item carries the id.
    FAIL() << "class " << classId << " is not listed";
  }

  // The rows of a view, which is shown for it (a hidden tab hides its bars).
  std::vector<ShownRow> Shown(CompletionView view) const {
    // The view's tab is selected first because a hidden tab hides its bars, and BarWidth would
    // then read 0.
    page_->GetViewTab()->SelectItem(view == CompletionView::kAllWork ? 0 : 1);
    std::vector<ShownRow> shown;
    for (CControlUI* row : Named(page_->GetList(view), ZReportPage::kRowName)) {
      ShownRow line;
      // at(0) throws if a row has no student label, which fails the test.
      auto* name = dynamic_cast<CLabelUI*>(Named(row, ZReportPage::kStudentLabel).at(0));
      line.name = name->GetText();
      line.nameColor = name->GetTextColor();
      line.countBar = BarWidth(row, ZReportPage::kCountBar);
      line.countText = TextOf(row, ZReportPage::kCountText);
      if (view == CompletionView::kFollowReading) {
        line.timeBar = BarWidth(row, ZReportPage::kTimeBar);
        line.timeText = TextOf(row, ZReportPage::kTimeText);
      }
      shown.push_back(line);
    }
    return shown;
  }

  // The time zone and the fixed now last for the whole test, so the default range is 29 February
  // to 31 March 2024.
  testenv::ScopedTimeZone zone_{"Asia/Shanghai"};
  ScopedWizardNow now_{kNow};
  std::vector<std::string> toasts_;
  // Every toast must last kToastMs, and the toast texts are kept in order for the checks.
  ScopedAutoMessageHook toastHook_{[this](HWND, const std::string& text, UINT ms) {
    EXPECT_EQ(ms, ZReportPage::kToastMs);
    toasts_.push_back(text);
  }};
  ZReportPage* page_ = nullptr;
};

TEST_F(ReportPageTest, TheClassChoiceListsClassesWithStudentsAndKeepsTheChosenOneWhileListed) {
  AddClass(kSmallClass, "空班", {});
  OpenPage();
  ShowPage();
  std::vector<std::string> expected;
  std::vector<ClassRecord> records;
  // The expected list holds the user object's classes that have at least one student, in the user
  // object's order.
  ASSERT_EQ(GetUserObj().RefreshClassList(records, false), 1);
  for (const ClassRecord& record : records) {
    if (GetUserObj().GetClassById(record.classId)->GetStudentCount() > 0) expected.push_back(record.className);
  }
  ASSERT_GE(expected.size(), 2u);
  EXPECT_EQ(ListedClasses(), expected) << "空班 has no students";
  ZComboUI* combo = page_->GetClassCombo();
  // Two spacer items frame the class items, so the first class is item 1 and is chosen by default.
  EXPECT_EQ(combo->GetCount(), static_cast<int>(expected.size()) + 2) << "a spacer above and below";
  EXPECT_EQ(combo->GetCurSel(), 1);
  // The stored class id follows the tag of the selected item.
  EXPECT_EQ(page_->GetStoredClassId(), static_cast<std::int32_t>(combo->GetItemAt(1)->GetTag()));
  EXPECT_TRUE(page_->GetQueryButton()->IsEnabled());

  // Chosen, the class stays chosen through later showings and a 3027.
  combo->SelectItem(2);
  const std::int32_t chosen = static_cast<std::int32_t>(combo->GetItemAt(2)->GetTag());
  EXPECT_EQ(page_->GetStoredClassId(), chosen);
  EXPECT_EQ(combo->GetToolTip(), combo->GetItemAt(2)->GetText());
  // Showing the page again reloads the list but keeps the chosen class while that class is listed.
  ShowPage();
  EXPECT_EQ(combo->GetCurSel(), 2);
  EXPECT_EQ(page_->GetStoredClassId(), chosen);

  // 3025 and 3027 read the three lists again; 3025's lParam is not the
  // page's.
  AddClass(kSmallClass + 1, "新班", {"新生"});
  // kMsgClassCreated carries an lParam the page did not send. The page still reads all three lists
  // again from the user object and keeps the chosen class.
  win::SendMessage(window_->GetHWND(), ZReportPage::kMsgClassCreated, 0, static_cast<LPARAM>(0x5a5a5a5a));
  EXPECT_EQ(ListedClasses().back(), "新班");
  EXPECT_TRUE(AllListsHold("新班"));
  EXPECT_EQ(page_->GetStoredClassId(), chosen);
  AddClass(kSmallClass + 2, "又一个班", {"学生"});
  // A class added without a message is not in the lists yet.
  EXPECT_FALSE(AllListsHold("又一个班"));
  win::SendMessage(window_->GetHWND(), ZReportPage::kMsgClassListChanged, 0, 0);
  EXPECT_EQ(ListedClasses().back(), "又一个班");
  EXPECT_TRUE(AllListsHold("又一个班"));

  // A class no longer listed gives way to the first.
  GetUserObj().DeleteClassObjects();
  AddClass(kSmallClass, "留下的班", {"甲"});
  ShowPage();
  EXPECT_EQ(ListedClasses(), std::vector<std::string>{"留下的班"});
  EXPECT_EQ(page_->GetStoredClassId(), kSmallClass);
}

TEST_F(ReportPageTest, WithoutAClassWithStudentsNothingIsAskedOrExported) {
  GetUserObj().DeleteClassObjects();
  AddClass(kSmallClass, "空班", {});
  OpenPage();
  // Requests made while the page opened are dropped, so only what follows is counted.
  ASSERT_TRUE(service_.ForgetRequests());
  ShowPage();
  // Only the spacers are listed, which means no selection, a stored id of -1 and a disabled query
  // button.
  EXPECT_EQ(page_->GetClassCombo()->GetCount(), 2) << "only the spacers";
  EXPECT_EQ(page_->GetClassCombo()->GetCurSel(), -1);
  EXPECT_EQ(page_->GetStoredClassId(), -1);
  EXPECT_FALSE(page_->GetQueryButton()->IsEnabled());
  EXPECT_FALSE(page_->IsFirstRefreshPending());
  // Neither a direct query nor the export button sends a request, asks for a file or shows a
  // toast.
  page_->QueryReport();
  desktop::FileDialogScript script;
  EXPECT_TRUE(Click(ZReportPage::kExportButton));
  EXPECT_TRUE(script.Requests().empty());
  EXPECT_TRUE(service_.RequestsTo(kReportPath).empty());
  EXPECT_TRUE(toasts_.empty());
}

TEST_F(ReportPageTest, TheFirstShowingLoadsBothViewsOnceAndWaitsWhileOffline) {
  OpenPage();
  // The date fields: today, and the same day a month earlier clamped.
  EXPECT_EQ(page_->GetToDateField()->GetText(), "2024-3-31");
  EXPECT_EQ(page_->GetFromDateField()->GetText(), "2024-2-29");
  ASSERT_TRUE(service_.ForgetRequests());

  // While offline, the first showing sends nothing and the first load stays pending.
  GetUserObj().SetOfflineFlag(1);
  ShowPage();
  EXPECT_TRUE(service_.RequestsTo(kReportPath).empty());
  EXPECT_TRUE(page_->IsFirstRefreshPending());

  GetUserObj().SetOfflineFlag(0);
  // Back online, the pending first load sends both views: all work first with modules 5,10,15,
  // then follow-reading with module 10. Both requests carry the stored class and the default
  // range.
  ShowPage();
  EXPECT_FALSE(page_->IsFirstRefreshPending());
  auto sent = service_.RequestsTo(kReportPath);
  ASSERT_EQ(sent.size(), 2u);
  const std::string classId = std::to_string(page_->GetStoredClassId());
  EXPECT_EQ(sent[0].params["moduleids"], "5,10,15");
  EXPECT_EQ(sent[1].params["moduleids"], "10");
  for (auto& request : sent) {
    EXPECT_EQ(request.params["classId"], classId);
    EXPECT_EQ(request.params["beginDate"], kDefaultBegin);
    EXPECT_EQ(request.params["endDate"], kDefaultEnd);
  }
  std::vector<ZStudentObj> students;
  ASSERT_EQ(GetUserObj().CopyClassStudents(students, page_->GetStoredClassId()), 1);
  EXPECT_EQ(page_->GetRows(CompletionView::kAllWork).size(), students.size());
  EXPECT_EQ(page_->GetRows(CompletionView::kFollowReading).size(), students.size());
  EXPECT_EQ(Shown(CompletionView::kAllWork).size(), students.size());

  // Once the first load has run, showings send no more requests.
  ShowPage();
  EXPECT_EQ(service_.RequestsTo(kReportPath).size(), 2u) << "later showings load nothing";
}

TEST_F(ReportPageTest, RowsShowCountsBarsAndTimesOfTheirView) {
  AddClass(kSmallClass, "三人班", {"甲", "乙", "丙"});
  OpenPage();
  ShowPage();
  ChooseClass(kSmallClass);
  const std::string a = std::to_string(kFirstStudent);
  const std::string b = std::to_string(kFirstStudent + 1);
  // Answers are taken in order, the first for all work and the second for follow-reading. 乙's
  // second line, module 123 and user 77 add nothing.
  ASSERT_TRUE(service_.QueueCannedAnswer(
      kReportPath, 200,
      Answer(R"([{"userId":)" + a + R"(,"workReport":[{"moduleId":5,"workCount":2,"workLong":300},)"
             R"({"moduleId":10,"workCount":3,"workLong":120},{"moduleId":123,"workCount":4,"workLong":50}]},)"
             R"({"userId":)" + b + R"(,"workReport":[{"moduleId":15,"workCount":1,"workLong":60}]},)"
             R"({"userId":)" + b + R"(,"workReport":[{"moduleId":5,"workCount":9,"workLong":60}]},)"
             R"({"userId":77,"workReport":[{"moduleId":5,"workCount":90,"workLong":60}]}])")));
  ASSERT_TRUE(service_.QueueCannedAnswer(
      kReportPath, 200,
      Answer(R"([{"userId":)" + a + R"(,"workReport":[{"moduleId":10,"workCount":3,"workLong":120}]},)"
             R"({"userId":)" + b + R"(,"workReport":[{"moduleId":10,"workCount":1,"workLong":3725}]}])")));
  ASSERT_TRUE(service_.ForgetRequests());
  // The query button sends both requests for the chosen class and stores the class name.
  ASSERT_TRUE(Click(ZReportPage::kQueryButton));
  auto sent = service_.RequestsTo(kReportPath);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].params["classId"], std::to_string(kSmallClass));
  EXPECT_EQ(page_->GetStoredClassName(), "三人班");

  const DWORD dark = ZReportPage::kDarkText;
  const DWORD grey = ZReportPage::kGreyText;
  // In all work, 甲 has 2 + 3 = 5 pieces, the maximum, so a full bar of 550; 乙 has 1, and 550 / 5
  // gives 110.
  const std::vector<ShownRow> all{
      {"甲", dark, 550, "5次", 0, ""},  // module 123 is not counted
      {"乙", dark, 110, "1次", 0, ""},  // the second line of 乙 is not counted
      {"丙", grey, 0, "", 0, ""},      // no line: grey, no bar, no text
  };
  EXPECT_EQ(Shown(CompletionView::kAllWork), all);
  // The follow-reading maxima are 3 pieces and 3725 s. 甲's time bar is 120 * 550 / 3725 = 17.7,
  // cut to 17; 乙's count bar is 550 / 3 = 183.3, cut to 183.
  const std::vector<ShownRow> reading{
      {"甲", dark, 550, "3次", 17, "00:02:00"},
      {"乙", dark, 183, "1次", 550, "01:02:05"},
      {"丙", grey, 0, "", 0, ""},
  };
  EXPECT_EQ(Shown(CompletionView::kFollowReading), reading);
  EXPECT_EQ(page_->GetMaxima(CompletionView::kFollowReading), (CompletionMaxima{3, 3725}));
  EXPECT_TRUE(toasts_.empty());
  SaveScreenshot("report_page_all_work");
  // The switch selects the follow-reading list, item 1 of the view tab.
  ASSERT_TRUE(Click(ZReportPage::kFollowReadingSwitch));
  EXPECT_EQ(page_->GetViewTab()->GetCurSel(), 1);
  SaveScreenshot("report_page_follow_reading");
}

TEST_F(ReportPageTest, AFailedCallKeepsTheListsAndAReversedRangeIsNotSent) {
  AddClass(kSmallClass, "三人班", {"甲", "乙", "丙"});
  OpenPage();
  ShowPage();
  ChooseClass(kSmallClass);
  const std::string first = std::to_string(kFirstStudent);
  // A good load comes first, so the failures have rows to keep.
  ASSERT_TRUE(service_.QueueCannedAnswer(
      kReportPath, 200, Answer(R"([{"userId":)" + first + R"(,"workReport":[{"moduleId":5,"workCount":2,"workLong":300}]}])")));
  ASSERT_TRUE(service_.QueueCannedAnswer(
      kReportPath, 200, Answer(R"([{"userId":)" + first + R"(,"workReport":[{"moduleId":10,"workCount":1,"workLong":30}]}])")));
  ASSERT_TRUE(Click(ZReportPage::kQueryButton));
  const std::vector<ShownRow> all = Shown(CompletionView::kAllWork);
  const std::vector<ShownRow> reading = Shown(CompletionView::kFollowReading);
  ASSERT_EQ(all.size(), 3u);
  ASSERT_EQ(all[0].countText, "2次");

  struct Case {
    const char* what;
    int status;
    const char* body;
  };
  // A refusal in the envelope, an HTTP 500 and a body that is not JSON each end the query after
  // the all-work request. Each shows one kConnectFailed toast and leaves both lists as they were.
  const Case failures[] = {
      {"refused", 200, R"({"ret":1,"errcode":10006,"msg":"参数错误","data":[]})"},
      {"server error", 500, ""},
      {"not JSON", 200, "<html>"},
  };
  for (const Case& c : failures) {
    SCOPED_TRACE(c.what);
    toasts_.clear();
    ASSERT_TRUE(service_.ForgetRequests());
    // Only one answer is queued, because the query stops before the second view asks.
    ASSERT_TRUE(service_.QueueCannedAnswer(kReportPath, c.status, c.body));
    ASSERT_TRUE(Click(ZReportPage::kQueryButton));
    EXPECT_EQ(service_.RequestsTo(kReportPath).size(), 1u) << "the second view is not asked after a failure";
    EXPECT_EQ(toasts_, std::vector<std::string>{ZReportPage::kConnectFailed});
    EXPECT_EQ(Shown(CompletionView::kAllWork), all);
    EXPECT_EQ(Shown(CompletionView::kFollowReading), reading);
  }

  toasts_.clear();
  ASSERT_TRUE(service_.ForgetRequests());
  // 1 April as the from day lies after the 31 March to day, so the query shows a kRangeReversed
  // toast and sends no request.
  SYSTEMTIME later = page_->GetToDateField()->GetTime();
  later.wDay = 1;
  later.wMonth = 4;
  page_->GetFromDateField()->SetTime(later);
  ASSERT_TRUE(Click(ZReportPage::kQueryButton));
  EXPECT_EQ(toasts_, std::vector<std::string>{ZReportPage::kRangeReversed});
  EXPECT_TRUE(service_.RequestsTo(kReportPath).empty());
  EXPECT_EQ(Shown(CompletionView::kAllWork), all);
}

TEST_F(ReportPageTest, NineRowsScrollAndEightDoNot) {
  struct Case {
    std::int32_t classId;
    int students;
    bool scrolls;
  };
  // The same size twice, with 8 in between, checks that the scroll bar comes and goes with the row
  // count. 9 rows of 54 px pass the 480 px shown; 8 do not.
  const Case cases[] = {{kSmallClass, 9, true}, {kSmallClass + 1, 8, false}, {kSmallClass + 2, 9, true}};
  for (const Case& c : cases) AddClass(c.classId, "班" + std::to_string(c.classId), std::vector<std::string>(c.students, "生"));
  OpenPage();
  ShowPage();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.students);
    ChooseClass(c.classId);
    // With empty answers, every student gets a zero row.
    ASSERT_TRUE(service_.QueueCannedAnswer(kReportPath, 200, Answer("[]")));
    ASSERT_TRUE(service_.QueueCannedAnswer(kReportPath, 200, Answer("[]")));
    ASSERT_TRUE(Click(ZReportPage::kQueryButton));
    for (CompletionView view : {CompletionView::kAllWork, CompletionView::kFollowReading}) {
      EXPECT_EQ(Shown(view).size(), static_cast<std::size_t>(c.students));
      // The list has a vertical scroll bar only while its rows pass the visible height.
      EXPECT_EQ(page_->GetList(view)->GetVerticalScrollBar() != nullptr, c.scrolls);
    }
    // All counts 0: no bar anywhere.
    for (const ShownRow& row : Shown(CompletionView::kFollowReading)) {
      EXPECT_EQ(row.countBar + row.timeBar, 0);
      EXPECT_EQ(row.nameColor, ZReportPage::kGreyText);
    }
  }
}

TEST_F(ReportPageTest, TheOptionsChooseTheViewsAndTheSwitchesTheLists) {
  OpenPage();
  ShowPage();
  // The page tab starts on its views, and the content tab holds the three pages the options
  // choose.
  EXPECT_EQ(page_->GetPageTab()->GetName(), ZReportPage::kPageTab);
  EXPECT_EQ(page_->GetPageTab()->GetCurSel(), 0);
  EXPECT_EQ(page_->GetContentTab()->GetCount(), 3);
  EXPECT_EQ(Find(ZReportPage::kAnalysisPanel), page_->GetAnalysisPanel());
  EXPECT_EQ(Find(ZReportPage::kMasteryPanel), page_->GetMasteryPanel());
  struct Step {
    const char* click;
    int content;
    int list;
  };
  // The options choose the content page (analysis 1, mastery 2, counts 0) and leave the list
  // alone. The switches choose the list (follow-reading 1, all work 0) and leave the content on
  // counts.
  const Step steps[] = {
      {ZReportPage::kAnalysisOption, 1, 0},       {ZReportPage::kMasteryOption, 2, 0},
      {ZReportPage::kCountOption, 0, 0},          {ZReportPage::kFollowReadingSwitch, 0, 1},
      {ZReportPage::kAllWorkSwitch, 0, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.click);
    ASSERT_TRUE(Click(step.click));
    EXPECT_EQ(page_->GetContentTab()->GetCurSel(), step.content);
    EXPECT_EQ(page_->GetViewTab()->GetCurSel(), step.list);
  }
  // The mastery panel's back button brings the page tab back to its views.
  page_->GetPageTab()->SelectItem(1);
  NotifyClickFrom(ZReportPage::kMasteryBackButton);
  EXPECT_EQ(page_->GetPageTab()->GetCurSel(), 0);
}

TEST_F(ReportPageTest, WhileTheAnswerIsHeldThePagePaintsUnderItsCoverAndTakesNoClicks) {
  AddClass(kSmallClass, "三人班", {"甲", "乙", "丙"});
  OpenPage();
  ShowPage();
  ChooseClass(kSmallClass);
  ASSERT_TRUE(service_.ForgetRequests());
  ASSERT_TRUE(service_.QueueCannedAnswer(kReportPath, 200, Answer("[]")));
  ASSERT_TRUE(service_.QueueCannedAnswer(kReportPath, 200, Answer("[]")));
  // The test service leaves the next report request unanswered until Release.
  ASSERT_TRUE(service_.HoldNext(kReportPath));
  bool ranInCall = false;
  // Runs inside the call's wait, once the service holds the request.
  ASSERT_TRUE(win::PostTask(window_->GetHWND(), [&] {
    ranInCall = true;
    ASSERT_TRUE(service_.WaitUntilHeld(kReportPath));
    // While the request is held, the window has exactly one input hold, so the click on the query
    // button below does nothing.
    EXPECT_EQ(ui::WindowInputHold::CountOf(window_->GetHWND()), 1);
    driver_->Click(ZReportPage::kQueryButton);
    ZLoadingPage* cover = ReportLoadingCover::LoadingPageOf(page_->GetList(CompletionView::kAllWork));
    // The wait for the cover is bounded at 10 s, so a cover that never starts fails the check
    // instead of hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!cover->IsRunning() && std::chrono::steady_clock::now() < deadline) driver_->Pump();
    EXPECT_TRUE(cover->IsRunning()) << "past 300 ms the list is covered";
    EXPECT_NE(driver_->Render(), nullptr);
    SaveScreenshot("report_page_waiting");
    // Releasing the request lets the outer click's call finish.
    EXPECT_TRUE(service_.Release(kReportPath));
  }));
  ASSERT_TRUE(Click(ZReportPage::kQueryButton));
  EXPECT_TRUE(ranInCall);
  EXPECT_TRUE(toasts_.empty());
  // Both requests come from the outer click's two views; the click made during the call added
  // none.
  EXPECT_EQ(service_.RequestsTo(kReportPath).size(), 2u) << "the click during the call did nothing";
  EXPECT_EQ(Shown(CompletionView::kAllWork).size(), 3u);
}

// ---- exports ----------------------------------------------------------------------

class ReportExportTest : public ReportPageTest {
 protected:
  // The class id of 初一(5)班 in the second demo teacher's account; SetUp checks that it has 45
  // students.
  static constexpr std::int32_t kFortyFive = 52014;

  void SetUp() override {
    ReportPageTest::SetUp();
    // Signs in as the second demo teacher and copies that teacher's 45 students, which the canned
    // answers are built from.
    frame_testing::SignInAs(demo::kSecondTeacherAccount, demo::kSecondTeacherPassword, "");
    ASSERT_EQ(GetUserObj().CopyClassStudents(students_, kFortyFive), 1);
    ASSERT_EQ(students_.size(), 45u);
  }

  // Loads 初一(5)班 with student i doing (i * 7) % 11 pieces of work, of
  // which follow-reading i % 4 taking 65 s each.
  void LoadFortyFive() {
    std::string all = "[";
    std::string reading = "[";
    for (std::size_t i = 0; i < students_.size(); ++i) {
      const std::string id = std::to_string(students_[i].userId);
      const int follow = static_cast<int>(i % 4);
      // Counts of (i * 7) % 11 run from 0 to 10. Follow-reading has i % 4 pieces at 65 s each, so
      // 3 pieces read 00:03:15.
      const int count = static_cast<int>((i * 7) % 11);
      all += std::string(i ? "," : "") + R"({"userId":)" + id + R"(,"workReport":[{"moduleId":5,"workCount":)" +
             std::to_string(count) + R"(,"workLong":60}]})";
      reading += std::string(i ? "," : "") + R"({"userId":)" + id + R"(,"workReport":[{"moduleId":10,"workCount":)" +
                 std::to_string(follow) + R"(,"workLong":)" + std::to_string(65 * follow) + "}]}";
    }
    // After the first load, which asks for the first class.
    OpenPage();
    ShowPage();
    // The 45-student class is chosen after the first load, and its canned answers are then queued
    // for the query.
    ChooseClass(kFortyFive);
    ASSERT_TRUE(service_.QueueCannedAnswer(kReportPath, 200, Answer(all + "]")));
    ASSERT_TRUE(service_.QueueCannedAnswer(kReportPath, 200, Answer(reading + "]")));
    ASSERT_TRUE(Click(ZReportPage::kQueryButton));
    // The stored class name is the one the exports use.
    ASSERT_EQ(page_->GetStoredClassName(), "初一(5)班");
  }

  // Exports the view on show into `path`; what the dialog was asked.
  std::vector<desktop::FileDialogRequest> Export(const std::string& path) {
    // The dialog script answers the first file dialog with path, and its requests show what the
    // page asked for.
    desktop::FileDialogScript script({desktop::FileDialogAnswer::Choose(path)});
    EXPECT_TRUE(Click(ZReportPage::kExportButton));
    return script.Requests();
  }

  std::vector<ZStudentObj> students_;
};

TEST_F(ReportExportTest, FortyFiveStudentsFillThreeBlocksSideBySideInTheListsOrder) {
  ASSERT_NO_FATAL_FAILURE(LoadFortyFive());
  const std::string path = testenv::MakeTempDir("export") + "/全部.xls";
  const std::vector<desktop::FileDialogRequest> asked = Export(path);
  ASSERT_EQ(asked.size(), 1u);
  // The default file name is the range, a space, the class and the kind, passed through
  // XlsExportFileName.
  EXPECT_EQ(asked[0].defaultName,
            XlsExportFileName("2024年02月29日-2024年03月31日 初一(5)班全部作业完成情况统计表.xls"));
  EXPECT_EQ(toasts_, std::vector<std::string>{"导出Excel成功"});

  const Json::Value sheet = FirstSheet(path);
  ASSERT_TRUE(sheet.isObject()) << "nothing read back from " << path;
  // The sheet is named after the range, with the title in cell (0, 0). CellAt gives an entry whose
  // item 2 is the cell's type and item 3 its value.
  EXPECT_EQ(sheet["name"].asString(), "2024年02月29日-2024年03月31日");
  EXPECT_EQ(CellAt(sheet, 0, 0)[3].asString(), "初一(5)班2024年02月29日-2024年03月31日全部作业完成情况统计表");
  const std::vector<CompletionRow>& rows = page_->GetRows(CompletionView::kAllWork);
  ASSERT_EQ(rows.size(), 45u);
  // Three blocks of three columns, each block with its own headers in row 1.
  for (int block = 0; block < 3; ++block) {
    EXPECT_EQ(CellAt(sheet, 1, block * 3)[3].asString(), "序号");
    EXPECT_EQ(CellAt(sheet, 1, block * 3 + 1)[3].asString(), "学生姓名");
    EXPECT_EQ(CellAt(sheet, 1, block * 3 + 2)[3].asString(), "提交作业次数");
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    // Student i sits in row 2 + i % 20 of block i / 20. The 45th student, i = 44, is in row 6 of
    // the third block, columns 6 to 8.
    const int row = 2 + static_cast<int>(i % 20);
    const int left = static_cast<int>(i / 20) * 3;
    // The sequence number and the count are stored as numbers, not as text.
    EXPECT_EQ(CellAt(sheet, row, left)[2].asString(), "number");
    EXPECT_EQ(CellAt(sheet, row, left)[3].asDouble(), static_cast<double>(i + 1));
    EXPECT_EQ(CellAt(sheet, row, left + 1)[3].asString(), rows[i].name);
    EXPECT_EQ(CellAt(sheet, row, left + 2)[2].asString(), "number");
    EXPECT_EQ(CellAt(sheet, row, left + 2)[3].asDouble(), static_cast<double>(rows[i].count));
    // The export keeps the list's order, most work first.
    if (i > 0) {
      EXPECT_GE(rows[i - 1].count, rows[i].count);
    }
  }
  EXPECT_TRUE(CellAt(sheet, 7, 6).isNull()) << "the third block ends with the 45th student, in row 6";
  EXPECT_FALSE(CellAt(sheet, 6, 6).isNull());
  EXPECT_TRUE(CellAt(sheet, 1, 9).isNull()) << "no fourth block";
}

TEST_F(ReportExportTest, AnExistingFileIsReplacedOnlyWhenTheTeacherSaysYes) {
  ASSERT_NO_FATAL_FAILURE(LoadFortyFive());
  // The check gets the folder and the click that exports into it.
  EXPECT_TRUE(xls_test::AsksBeforeReplacing(testenv::MakeTempDir("export"),
                                            [this] { EXPECT_TRUE(Click(ZReportPage::kExportButton)); }));
}

TEST_F(ReportExportTest, FollowReadingAddsTheTimesAndNamesTheLastLoadNotTheFields) {
  ASSERT_NO_FATAL_FAILURE(LoadFortyFive());
  ASSERT_TRUE(Click(ZReportPage::kFollowReadingSwitch));
  // Dates changed after the load are not what the export names.
  SYSTEMTIME other = page_->GetFromDateField()->GetTime();
  // The from field moves to 1 February after the load. The export must still name 29 February, the
  // range of the last load.
  other.wDay = 1;
  page_->GetFromDateField()->SetTime(other);
  // The path has no extension; the export adds .xls, which is the name read back below.
  const std::string path = testenv::MakeTempDir("export") + "/跟读";
  const std::vector<desktop::FileDialogRequest> asked = Export(path);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].defaultName,
            XlsExportFileName("2024年02月29日-2024年03月31日 初一(5)班跟读作业完成情况统计表.xls"));
  const Json::Value sheet = FirstSheet(path + ".xls");
  ASSERT_TRUE(sheet.isObject());
  EXPECT_EQ(CellAt(sheet, 0, 0)[3].asString(), "初一(5)班2024年02月29日-2024年03月31日跟读作业完成情况统计表");
  const char* headers[] = {"序号", "学生姓名", "跟读时间", "跟读次数"};
  // Four columns a block: number, name, time text and count.
  for (int block = 0; block < 3; ++block) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(CellAt(sheet, 1, block * 4 + c)[3].asString(), headers[c]);
  }
  const std::vector<CompletionRow>& rows = page_->GetRows(CompletionView::kFollowReading);
  ASSERT_EQ(rows.size(), 45u);
  // The most follow-reading pieces is 3 (from i % 4), and the list puts that row first.
  EXPECT_EQ(rows[0].count, 3);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    const int row = 2 + static_cast<int>(i % 20);
    const int left = static_cast<int>(i / 20) * 4;
    EXPECT_EQ(CellAt(sheet, row, left + 1)[3].asString(), rows[i].name);
    // The time is stored as text: FormatHms of 65 s for each piece.
    EXPECT_EQ(CellAt(sheet, row, left + 2)[2].asString(), "text");
    EXPECT_EQ(CellAt(sheet, row, left + 2)[3].asString(), FormatHms(65 * rows[i].count));
    EXPECT_EQ(CellAt(sheet, row, left + 3)[3].asDouble(), static_cast<double>(rows[i].count));
  }
  // The first student's time is 3 * 65 = 195 s, which reads 00:03:15.
  EXPECT_EQ(CellAt(sheet, 2, 2)[3].asString(), "00:03:15");
}

// "查看" whose first call is answered and whose second fails changes
// nothing: each view still exports the previous load's rows under that
// load's class and dates, whatever the new request asked for.
TEST_F(ReportExportTest, AHalfFailedLoadLeavesBothExportsWithThePreviousLoad) {
  // The three-person class is added before the page opens, so it is listed as another choice.
  AddClass(kSmallClass, "三人班", {"甲", "乙", "丙"});
  ASSERT_NO_FATAL_FAILURE(LoadFortyFive());
  const std::vector<CompletionRow> allWork = page_->GetRows(CompletionView::kAllWork);
  const std::vector<CompletionRow> reading = page_->GetRows(CompletionView::kFollowReading);
  const std::string range = "2024年02月29日-2024年03月31日";
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  // Each change alters only what the next query asks for; the previous load stays.
  const Change changes[] = {
      {"another class", [this] { ChooseClass(kSmallClass); }},
      {"other dates",
       [this] {
         SYSTEMTIME from = page_->GetFromDateField()->GetTime();
         from.wDay = 1;
         page_->GetFromDateField()->SetTime(from);
       }},
  };
  struct View {
    CompletionView view;
    const char* switchName;
    const char* kind;
    const std::vector<CompletionRow>& rows;
    int columns;  // of a block; the count is the last
  };
  const View views[] = {{CompletionView::kAllWork, ZReportPage::kAllWorkSwitch, "全部", allWork, 3},
                        {CompletionView::kFollowReading, ZReportPage::kFollowReadingSwitch, "跟读", reading, 4}};
  const std::string folder = testenv::MakeTempDir("export");
  int exported = 0;
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    // Each change starts with the 45-student class chosen.
    ChooseClass(kFortyFive);
    change.apply();
    toasts_.clear();
    // The all-work answer arrives and the follow-reading one fails with a 500. The query shows one
    // kConnectFailed toast, and the stored class name stays 初一(5)班.
    ASSERT_TRUE(service_.QueueCannedAnswer(kReportPath, 200, Answer("[]")));
    ASSERT_TRUE(service_.QueueCannedAnswer(kReportPath, 500, ""));
    ASSERT_TRUE(Click(ZReportPage::kQueryButton));
    EXPECT_EQ(toasts_, std::vector<std::string>{ZReportPage::kConnectFailed});
    EXPECT_EQ(page_->GetStoredClassName(), "初一(5)班");
    for (const View& view : views) {
      SCOPED_TRACE(view.kind);
      // Both views keep the row counts of the previous load.
      ASSERT_EQ(page_->GetRows(view.view).size(), view.rows.size());
      ASSERT_TRUE(Click(view.switchName));
      // A numbered file for each export keeps the files apart.
      const std::string path = folder + "/" + std::to_string(++exported) + ".xls";
      const std::vector<desktop::FileDialogRequest> asked = Export(path);
      ASSERT_EQ(asked.size(), 1u);
      const std::string title = "初一(5)班" + range + view.kind + "作业完成情况统计表";
      EXPECT_EQ(asked[0].defaultName,
                XlsExportFileName(range + " 初一(5)班" + view.kind + "作业完成情况统计表.xls"));
      const Json::Value sheet = FirstSheet(path);
      ASSERT_TRUE(sheet.isObject()) << "nothing read back from " << path;
      EXPECT_EQ(CellAt(sheet, 0, 0)[3].asString(), title);
      for (std::size_t i = 0; i < view.rows.size(); ++i) {
        SCOPED_TRACE(i);
        const int row = 2 + static_cast<int>(i % 20);
        const int left = static_cast<int>(i / 20) * view.columns;
        EXPECT_EQ(CellAt(sheet, row, left + 1)[3].asString(), view.rows[i].name);
        // The count is in the last column of a block: column 3 for all work, column 4 for
        // follow-reading.
        EXPECT_EQ(CellAt(sheet, row, left + view.columns - 1)[3].asDouble(), static_cast<double>(view.rows[i].count));
      }
    }
  }
}

TEST_F(ReportExportTest, ASlashInTheClassNameLeavesTheFileNameButNotTheTitle) {
  AddClass(kSmallClass, "初一/5班", {"甲", "乙", "丙"});
  OpenPage();
  ShowPage();
  ChooseClass(kSmallClass);
  ASSERT_TRUE(service_.QueueCannedAnswer(kReportPath, 200, Answer("[]")));
  ASSERT_TRUE(service_.QueueCannedAnswer(kReportPath, 200, Answer("[]")));
  ASSERT_TRUE(Click(ZReportPage::kQueryButton));
  const std::string path = testenv::MakeTempDir("export") + "/slash.xls";
  const std::vector<desktop::FileDialogRequest> asked = Export(path);
  ASSERT_EQ(asked.size(), 1u);
  // The file name drops the slash, giving 初一5班, while the title keeps 初一/5班.
  EXPECT_EQ(asked[0].defaultName.find('/'), std::string::npos) << asked[0].defaultName;
  EXPECT_NE(asked[0].defaultName.find("初一5班全部作业完成情况统计表"), std::string::npos) << asked[0].defaultName;
  const Json::Value sheet = FirstSheet(path);
  ASSERT_TRUE(sheet.isObject());
  EXPECT_EQ(CellAt(sheet, 0, 0)[3].asString(), "初一/5班2024年02月29日-2024年03月31日全部作业完成情况统计表");
  // Empty answers leave all counts at 0, so the class's order holds and 丙, the third student, is
  // in row 4 with a count of 0.
  EXPECT_EQ(CellAt(sheet, 4, 1)[3].asString(), "丙");
  EXPECT_EQ(CellAt(sheet, 4, 2)[3].asDouble(), 0.0);
}

// ---- from a removable drive ----------------------------------------------------------

// Whether the program runs from a removable drive is asked once per
// process: the drive's case runs in a copy of this executable inside a
// folder that BRELO_REMOVABLE_DRIVES names.
constexpr char kDriveChildVariable[] = "BRELO_TEST_REPORT_DRIVE_CHILD";
// The child writes to this file, in the drive folder, the number of report requests the parent
// should see.
constexpr char kExpectedRequestsFile[] = "/expected-report-requests";

TEST(ReportPageOnDriveChild, TheFirstLoadWaitsAndQueryStillAsks) {
  // Skipped in a normal run; only the copy started with the child variable runs it.
  if (!std::getenv(kDriveChildVariable)) GTEST_SKIP() << "runs in the copy on the drive";
  // The module settings are loaded from the resources, and the copy must find that it runs from a
  // removable drive.
  ASSERT_TRUE(CProjectModuleController::GetInstance()->LoadFromResource());
  ASSERT_TRUE(IsRunFromRemovableDisk());
  GetUserObj().SetOfflineFlag(0);
  AddClass(kSmallClass, "三人班", {"甲", "乙", "丙"});
  std::vector<std::string> toasts;
  ScopedAutoMessageHook hook([&](HWND, const std::string& text, UINT) { toasts.push_back(text); });
  ZReportPage* page = nullptr;
  {
    toolkit::testing::TestWindow window([&](CPaintManagerUI& manager) {
      ZBaseDialog::AddStandardFonts(manager);
      return page = new ZReportPage;
    });
    ASSERT_NE(window.CreateSized(949, 700), nullptr);
    // Two showings, the way the frame does them. Each leaves the first load pending and the lists
    // empty.
    for (int showing = 0; showing < 2; ++showing) {
      page->LoadClassList();
      page->RefreshReport();
      EXPECT_TRUE(page->IsFirstRefreshPending());
      EXPECT_TRUE(page->GetRows(CompletionView::kAllWork).empty());
    }
    ASSERT_EQ(page->GetStoredClassId(), kSmallClass);
    // A direct query still asks for the stored class.
    page->QueryReport();
    // The drive's copy is signed in nowhere: the service may refuse, and
    // a refusal ends the query after its first request.
    const bool refused = toasts == std::vector<std::string>{ZReportPage::kConnectFailed};
    EXPECT_TRUE(refused || toasts.empty());
    // Writes one request when refused and two otherwise; the parent compares this with what the
    // service received.
    testenv::WriteFile(std::string(std::getenv(kRemovableDrivesVariable)) + kExpectedRequestsFile,
                       refused ? "1" : "2");
    // The window closes and its messages are pumped before the scope ends; the user object's work
    // thread is stopped after that.
    window.Close(0);
    win::PumpMessages();
  }
  GetUserObj().StopWorkThread();
}

TEST(ReportPageOnDrive, TheFirstLoadWaitsWhileTheProgramRunsFromARemovableDrive) {
  if (std::getenv(kDriveChildVariable)) GTEST_SKIP() << "the copy runs the other case";
  // The report service runs as a separate process, so the child's requests can be counted from
  // here.
  standin::testing::StandinServiceProcess service;
  ASSERT_TRUE(service.IsRunning()) << service.error();
  const std::string drive = testenv::MakeTempDir("drive");
  const std::string program = drive + "/brelo/report_page_test";
  std::filesystem::create_directories(drive + "/brelo");
  // The running executable, read through /proc/self/exe, is copied into the drive folder.
  std::filesystem::copy_file(std::filesystem::read_symlink("/proc/self/exe"), program);

  win::StartOptions options;
  // The child gets the drive folder as its removable drives, plus the variable that makes it run
  // the child's case.
  options.environment = {{kRemovableDrivesVariable, drive}, {kDriveChildVariable, "1"}};
  win::Process child = win::Process::Start({program, "--gtest_filter=ReportPageOnDriveChild.*"}, options);
  ASSERT_TRUE(child.IsValid()) << child.Error();
  // The child has up to 120 s and must exit with 0.
  ASSERT_EQ(child.Wait(120'000), WAIT_OBJECT_0);
  ASSERT_EQ(child.ExitCode(), std::optional<int>(0)) << "the page on the drive failed; see its output";
  // Only "查看" reached the service, never the two showings.
  const std::string expected = testenv::ReadFile(drive + kExpectedRequestsFile);
  ASSERT_FALSE(expected.empty());
  const auto sent = service.RequestsTo(kReportPath);
  // The request count must match the child's file, and each request must name the small class.
  EXPECT_EQ(std::to_string(sent.size()), expected);
  for (const auto& request : sent) EXPECT_EQ(request.params.at("classId"), std::to_string(kSmallClass));
}

}  // namespace
