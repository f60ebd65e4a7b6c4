// The create-class window and the add-student window on the offscreen host,
// with the demo teacher signed in against the stand-in service on
// 127.0.0.1: the grade list, the school search with its paging, the class
// rows and their name rules, the creation of several classes (one refused)
// with what reaches the main window and the settings database, and the
// look-up, adding and registering of students. Toasts and message boxes
// are recorded by subclasses; everything else is the windows' own.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/add_class_wnd.h"
#include "account/class_add_member_wnd.h"
#include "account/grade_table.h"
#include "account/school_member_item_view.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/win/message.h"
#include "service/web_api_obj.h"
#include "shell/project_module_controller.h"
#include "testing/tree_paths.h"
#include "ui/address_control.h"
#include "ui/address_db.h"
#include "ui/loading_page.h"
#include "store/setting_db.h"
#include "userdata/tests/user_obj_login_support.h"

namespace {

namespace demo = standin::demo;
using toolkit::testing::WindowDriver;

// Paths whose requests are inspected and whose answers are canned below.
constexpr char kSearchPath[] = "/v3/school/search";
constexpr char kCreatePath[] = "/v4/relation/class/create";
constexpr char kApplyPath[] = "/v4/relation/class/apply";
// The first demo class; the add-student tests add into it.
constexpr std::int32_t kFirstClass = demo::kClasses[0].classId;

// ---- Rules without a window ----------------------------------------------------------

TEST(GradeList, FollowsTheStageBitsInOrder) {
  // Turns each grade into "name:id" so a whole list compares in order.
  auto names = [](std::int32_t period) {
    std::vector<std::string> out;
    for (const GradeItem& g : BuildGradeList(period)) out.push_back(g.gradeName + ":" + std::to_string(g.gradeId));
    return out;
  };
  struct Case {
    std::int32_t period;
    std::vector<std::string> grades;
  };
  // The period is a set of stage bits: 6 (bits 2 and 4) gives the six primary then three junior
  // grades, 0 gives none, and 31 gives every grade, kindergarten first. Ids run 1101–1109 for
  // primary and junior, 1111–1113 senior, 1114–1117 kindergarten, 1118–1121 university.
  const Case cases[] = {
      {6, {"一年级:1101", "二年级:1102", "三年级:1103", "四年级:1104", "五年级:1105", "六年级:1106", "初一:1107",
           "初二:1108", "初三:1109"}},
      {0, {}},
      {31, {"小班:1114", "中班:1115", "大班:1116", "学前班:1117", "一年级:1101", "二年级:1102", "三年级:1103",
            "四年级:1104", "五年级:1105", "六年级:1106", "初一:1107", "初二:1108", "初三:1109", "高一:1111",
            "高二:1112", "高三:1113", "大一:1118", "大二:1119", "大三:1120", "大四:1121"}},
  };
  for (const Case& c : cases) EXPECT_EQ(names(c.period), c.grades) << "period " << c.period;
  // No grade takes 1110, the gap between 初三 at 1109 and 高一 at 1111.
  for (const GradeItem& g : BuildGradeList(31)) EXPECT_NE(g.gradeId, 1110);
  EXPECT_EQ(BuildGradeList(4).front().period, 4) << "each grade carries its own stage bit";
}

// FilterClassName returns the kept text; dropped says a character was taken out, tooLong that the
// text was cut at twenty.
TEST(ClassNameFilter, KeepsLettersDigitsChineseAndBracketsUpToTwenty) {
  struct Case {
    std::string typed, kept;
    bool dropped, tooLong;
  };
  // The limit counts characters, not bytes: 25 Latin letters keep 20 and 21 Chinese characters
  // keep 20. '-', spaces and '!' are dropped, while half- and full-width brackets of each kind
  // stay; empty input keeps nothing and sets neither flag.
  const Case cases[] = {
      {"abcdefghijklmnopqrstuvwxy", "abcdefghijklmnopqrst", false, true},
      {"A-B", "AB", true, false},
      {"三年级（2）班", "三年级（2）班", false, false},
      {"初一【实验】{A}[1](2)", "初一【实验】{A}[1](2)", false, false},
      {"一班 !", "一班", true, false},
      {"é班", "班", true, false},  // é is below U+0100
      {"一二三四五六七八九十一二三四五六七八九十二", "一二三四五六七八九十一二三四五六七八九十", false, true},
      {"", "", false, false},
  };
  // Fresh flags for each case so one case's flags cannot carry into the next.
  for (const Case& c : cases) {
    bool dropped = false, tooLong = false;
    EXPECT_EQ(CAddClassWnd::FilterClassName(c.typed, dropped, tooLong), c.kept) << c.typed;
    EXPECT_EQ(dropped, c.dropped) << c.typed;
    EXPECT_EQ(tooLong, c.tooLong) << c.typed;
  }
}

TEST(SchoolPaging, PageCountsAndTheThreeButtons) {
  // Pages of nine: at least one page even for no schools, then rounding up, so 9 gives 1, 10 gives
  // 2, 19 gives 3 and 63 gives 7.
  const std::pair<std::int32_t, int> counts[] = {{0, 1}, {1, 1}, {9, 1}, {10, 2}, {18, 2}, {19, 3}, {63, 7}};
  for (const auto& [total, pages] : counts) EXPECT_EQ(CAddClassWnd::PageCountOf(total), pages) << total;
  struct Case {
    int page, count, first, selected;
  };
  // first is the number on the first of the three buttons and selected the current page's index
  // among them; the current page sits in the middle except at the ends, so page 5 of 7 shows 4, 5,
  // 6 with index 1 and page 7 of 7 shows 5, 6, 7 with index 2.
  const Case cases[] = {{1, 1, 1, 0}, {1, 2, 1, 0}, {2, 2, 1, 1}, {1, 7, 1, 0},
                        {5, 7, 4, 1}, {7, 7, 5, 2}, {2, 3, 1, 1}, {3, 3, 1, 2}};
  for (const Case& c : cases) {
    CAddClassWnd::PageButtons b = CAddClassWnd::PageButtonsFor(c.page, c.count);
    EXPECT_EQ(b.first, c.first) << c.page << " of " << c.count;
    EXPECT_EQ(b.selected, c.selected) << c.page << " of " << c.count;
  }
}

// ---- Windows against the stand-in -------------------------------------------------------

class RecordedAddClassWnd : public CAddClassWnd {
 public:
  using CAddClassWnd::CAddClassWnd;
  // Texts the window would have popped up, kept so the tests can compare them.
  std::vector<std::string> toasts, warnings;

 protected:
  void ShowToast(const std::string& text) override { toasts.push_back(text); }
  void ShowWarning(const std::string& text) override { warnings.push_back(text); }
};

class RecordedAddMemberWnd : public CClassAddMemberWnd {
 public:
  // A warning's text and whether it closes itself; the defaulted == lets whole vectors be
  // compared.
  struct Warning {
    std::string text;
    bool autoClose;
    bool operator==(const Warning&) const = default;
  };
  std::vector<std::string> toasts, done;
  std::vector<Warning> warnings;

 protected:
  void ShowToast(const std::string& text) override { toasts.push_back(text); }
  void ShowWarning(const std::string& text, bool autoClose) override { warnings.push_back({text, autoClose}); }
  void ShowDone(const std::string& text) override { done.push_back(text); }
};

// An answer with ret 1 and the given msg; the windows show that msg as the refusal.
std::string RefusalBody(const std::string& msg) {
  return R"({"ret":1,"errcode":40001,"msg":")" + msg + R"(","data":null})";
}

// The total is given apart from the names, so paging can be driven with fewer schools than the
// total claims; ids count up from 9001 and every school has period 2.
std::string SearchAnswer(int total, const std::vector<std::string>& names) {
  std::string data;
  int id = 9001;
  for (const std::string& name : names) {
    if (!data.empty()) data += ",";
    data += R"({"schoolId":)" + std::to_string(id++) + R"(,"period":2,"schoolName":")" + name + R"("})";
  }
  return R"({"ret":0,"errcode":0,"msg":"success","total":)" + std::to_string(total) + R"(,"data":[)" + data + "]}";
}

class ClassWindowsTest : public ::testing::Test {
 protected:
  // Once per suite: the skin images the windows load and the address database.
  static void SetUpTestSuite() {
    signin_test::LoadLinkedBrand();
    CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
    ASSERT_TRUE(OpenAddressDbAt(testenv::BuildPath(BRELO_ADDRESS_DB)));
  }

  // Every test signs the demo teacher into a fresh client and routes the windows' notifications to
  // mainWindow_.
  void SetUp() override {
    signin_test::LeaveEarlierCasesFolders();
    ASSERT_TRUE(service_.IsRunning()) << service_.error();
    signin_test::FreshClient();
    std::optional<signin_test::Outcome> outcome = signin_test::SignIn(demo::kTeacherAccount, demo::kTeacherPassword);
    ASSERT_TRUE(outcome.has_value());
    ASSERT_EQ(outcome->msg, ZUserObj::kMsgLoginSucceeded);
    ZWebApiObj::GetInstance()->GetBindInfo();
    SetMainFrameWindow(mainWindow_.hwnd);
  }

  // Detaches the main window and pumps what is still queued before the user object's work thread
  // stops.
  void TearDown() override {
    SetMainFrameWindow(nullptr);
    win::PumpMessages();
    GetUserObj().StopWorkThread();
  }

  // A create-class window shown on the offscreen host; it deletes itself
  // when destroyed (Destroy).
  RecordedAddClassWnd* OpenAddClass(int showClose = 1) {
    // showClose 0 leaves btnClose hidden, as the first window test checks.
    auto* window = new RecordedAddClassWnd(showClose);
    EXPECT_TRUE(window->Create(nullptr, "", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0));
    window->ShowWindow(true, true);
    // A new driver replaces any earlier one, so the tests drive one window at a time; the pump
    // lets it lay out before controls are queried.
    driver_ = std::make_unique<WindowDriver>(*window);
    driver_->Pump();
    return window;
  }
  // The driver is dropped before the window goes, and the pump lets the destroyed window delete
  // itself.
  void Destroy(CWindowWnd* window) {
    driver_.reset();
    win::DestroyWindow(window->GetHWND());
    win::PumpMessages();
  }

  WindowDriver& Driver() { return *driver_; }
  CControlUI* Find(const std::string& name) { return Driver().Find(name); }
  // A missing control counts as not shown.
  bool Shown(const std::string& name) {
    CControlUI* control = Find(name);
    return control && control->IsVisible();
  }

  // Every control of the class rows with the name, in row order.
  std::vector<CControlUI*> RowControls(const char* name) {
    // The first name edit's grandparent holds the class rows; each row is searched for controls
    // with the name, and an empty list comes back when the edit is missing.
    std::vector<CControlUI*> found;
    CControlUI* first = Find(CAddClassWnd::kClassNameEditName);
    auto* rows = first ? dynamic_cast<CContainerUI*>(first->GetParent()->GetParent()) : nullptr;
    for (int i = 0; rows && i < rows->GetCount(); ++i) {
      auto* row = dynamic_cast<CContainerUI*>(rows->GetItemAt(i));
      for (int j = 0; row && j < row->GetCount(); ++j)
        if (row->GetItemAt(j)->GetName() == name) found.push_back(row->GetItemAt(j));
    }
    return found;
  }

  // Lays out first so the click lands on the edit's current position; select-all and Delete clear
  // it before the text is typed key by key, so the window's filter runs on every key.
  void TypeAt(CControlUI* edit, const std::string& text) {
    Driver().Manager().UpdateLayout();
    RECT rc = edit->GetPos();
    ASSERT_TRUE(Driver().Click(POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}));
    // Only an edit can select all; other controls rely on Delete alone.
    if (auto* e = dynamic_cast<CEditUI*>(edit)) e->SetSelAll();
    Driver().Key(VK_DELETE);
    Driver().Type(text);
  }

  // Picks the teacher's first school from the list of the search page.
  void PickFirstOwnSchool() {
    // Opens the search page, whose list starts with the teacher's own schools, and clicks a school
    // element's button; the row test confirms this chooses kSchoolIds[0].
    ASSERT_TRUE(Driver().Click(CAddClassWnd::kSchoolButtonName));
    Driver().Manager().UpdateLayout();
    ASSERT_TRUE(Driver().Click(ZSchoolElement::kButtonName));
  }

  // Waits for the search's answer: the loading page stops.
  bool WaitForSearch(CAddClassWnd& window) {
    // Pumps messages until the loading page stops, giving up after 30 s.
    return userdata_test::PumpUntil([&] { return !LoadingRunning(window); }, std::chrono::seconds(30));
  }
  // The loading page is a sibling of the school list; the first one found decides, and with none
  // the search counts as done.
  static bool LoadingRunning(CAddClassWnd& window) {
    CControlUI* list = window.GetSchoolList();
    auto* box = dynamic_cast<CContainerUI*>(list->GetParent());
    for (int i = 0; box && i < box->GetCount(); ++i)
      if (auto* page = dynamic_cast<ZLoadingPage*>(box->GetItemAt(i))) return page->IsRunning();
    return false;
  }

  std::vector<std::string> ShownSchoolNames(CAddClassWnd& window) {
    std::vector<std::string> names;
    for (const SchoolRecord& s : window.GetSchoolList()->GetSchools()) names.push_back(s.schoolName);
    return names;
  }

  // Hidden buttons read "-", so visibility and numbers are checked in one comparison.
  std::vector<std::string> PageButtonTexts() {
    std::vector<std::string> texts;
    for (const char* name : {"pageOption_1", "pageOption_2", "pageOption_3"}) {
      CControlUI* option = Find(name);
      texts.push_back(option->IsVisible() ? option->GetText() : "-");
    }
    return texts;
  }
  // The selected button's number from 1; 0 when none is selected.
  int SelectedPageButton() {
    for (int i = 0; i < 3; ++i)
      if (Driver().Find<COptionUI>("pageOption_" + std::to_string(i + 1))->IsSelected()) return i + 1;
    return 0;
  }

  standin::testing::StandinServiceProcess service_{{testenv::MakeTempDir("standin"), true, true}};
  // Copies of the records that reached the main window; onCreated_ lets a test act the moment each
  // one arrives.
  std::vector<NewClassRecord> created_;
  std::function<void()> onCreated_;
  // Stands in for the main window: takes the records of 3025 as the class
  // page does, and keeps 3026.
  userdata_test::RecordingWindow mainWindow_{[this](const userdata_test::Received& got) {
    // The receiver owns the record, so the unique_ptr frees it once it is copied.
    if (got.msg != CAddClassWnd::kMsgClassCreated) return;
    std::unique_ptr<NewClassRecord> record(reinterpret_cast<NewClassRecord*>(got.lParam));
    created_.push_back(*record);
    if (onCreated_) onCreated_();
  }};
  std::unique_ptr<WindowDriver> driver_;
};

TEST_F(ClassWindowsTest, WithoutADefaultSchoolTheFormAsksForOneAndOffersNoGrade) {
  // No default school and no close button: the window cannot be left before a class exists.
  RecordedAddClassWnd* window = OpenAddClass(0);
  EXPECT_EQ(Find(CAddClassWnd::kSchoolButtonName)->GetText(), "选择学校");
  EXPECT_FALSE(Shown("btnClose")) << "opened from the main frame: no way out before a class exists";
  std::vector<CControlUI*> combos = RowControls(CAddClassWnd::kGradeComboName);
  ASSERT_EQ(combos.size(), 1u);
  EXPECT_EQ(dynamic_cast<CComboUI*>(combos[0])->GetCount(), 0);
  ASSERT_TRUE(Driver().Click(CAddClassWnd::kOkButtonName));
  EXPECT_EQ(window->warnings, std::vector<std::string>{"请选择学校"});
  EXPECT_TRUE(service_.RequestsTo(kCreatePath).empty());
  // Nothing has been searched yet, so the list still shows the teacher's own schools.
  EXPECT_EQ(ShownSchoolNames(*window), (std::vector<std::string>{"上海市黄浦区第一中心小学", "杭州市文澜实验中学"}))
      << "the list starts with the teacher's own schools";
  Destroy(window);
}

TEST_F(ClassWindowsTest, SearchTotalsDecideTheNotFoundLabelAndThePagingBar) {
  RecordedAddClassWnd* window = OpenAddClass();
  ASSERT_TRUE(Driver().Click(CAddClassWnd::kSchoolButtonName));
  struct Case {
    int total;
    int shown;
    bool notFound, bar, next;
    std::vector<std::string> buttons;
  };
  // Total 9 fills one page and hides the bar; total 10 with nine shown makes two pages, so the bar
  // shows buttons 1 and 2 and next is enabled.
  const Case cases[] = {
      // A hidden bar hides its buttons too.
      {0, 0, true, false, false, {"-", "-", "-"}},
      {9, 9, false, false, false, {"-", "-", "-"}},
      {10, 9, false, true, true, {"1", "2", "-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    std::vector<std::string> names;
    for (int i = 0; i < c.shown; ++i) names.push_back("学校" + std::to_string(i + 1));
    // One canned answer per case, taken by that case's search.
    ASSERT_TRUE(service_.QueueCannedAnswer(kSearchPath, 200, SearchAnswer(c.total, names)));
    ASSERT_TRUE(Driver().Click(CAddClassWnd::kSearchButtonName));
    ASSERT_TRUE(WaitForSearch(*window));
    EXPECT_EQ(window->GetSchoolList()->GetSchools().size(), static_cast<std::size_t>(c.shown));
    EXPECT_EQ(Shown(CAddClassWnd::kNotFoundName), c.notFound);
    EXPECT_EQ(Shown(CAddClassWnd::kPagingBarName), c.bar);
    EXPECT_EQ(Find(CAddClassWnd::kNextPageName)->IsEnabled(), c.next);
    EXPECT_FALSE(Find(CAddClassWnd::kPrevPageName)->IsEnabled());
    EXPECT_EQ(PageButtonTexts(), c.buttons);
    EXPECT_EQ(SelectedPageButton(), 1);
  }
  // The last search asks for page 1 at nine a page, with an empty word since the hint text is not
  // sent.
  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kSearchPath);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back().params["pagesize"], "9");
  EXPECT_EQ(sent.back().params["page"], "1");
  EXPECT_EQ(sent.back().params["wd"], "") << "the hint text is not searched for";
  Destroy(window);
}

TEST_F(ClassWindowsTest, TheFirstSchoolsDistrictTakesTwoPagesOfTheDirectory) {
  RecordedAddClassWnd* window = OpenAddClass();
  ASSERT_TRUE(Driver().Click(CAddClassWnd::kSchoolButtonName));
  AddressControl* address = window->GetAddressControl();
  auto choose = [](ZComboUI* combo, const std::string& name) {
    for (int i = 0; i < combo->GetCount(); ++i)
      if (combo->GetItemAt(i)->GetText().find(name) != std::string::npos) return combo->SelectItem(i);
    return false;
  };
  ASSERT_TRUE(choose(address->GetProvinceCombo(), "上海市"));
  // Choosing the district completes the address, and that alone starts a search for area 310101.
  ASSERT_TRUE(choose(address->GetCityCombo(), "黄浦区")) << "the choice is complete: a search starts";
  ASSERT_EQ(address->GetAreaCode(), 310101);
  ASSERT_TRUE(WaitForSearch(*window));
  EXPECT_EQ(window->GetPageCount(), 2);
  EXPECT_EQ(window->GetSchoolList()->GetSchools().size(), 9u);
  EXPECT_TRUE(Shown(CAddClassWnd::kPagingBarName));
  ASSERT_TRUE(Driver().Click(CAddClassWnd::kNextPageName));
  ASSERT_TRUE(WaitForSearch(*window));
  EXPECT_EQ(window->GetCurrentPage(), 2);
  // Page 2 holds what is left after the first nine schools of the district.
  EXPECT_EQ(window->GetSchoolList()->GetSchools().size(),
            static_cast<std::size_t>(demo::kSchoolsInFirstArea - CAddClassWnd::kPageSize));
  EXPECT_FALSE(Find(CAddClassWnd::kNextPageName)->IsEnabled());
  EXPECT_TRUE(Find(CAddClassWnd::kPrevPageName)->IsEnabled());
  EXPECT_EQ(SelectedPageButton(), 2);
  // Page 1 again through its button.
  ASSERT_TRUE(Driver().Click("pageOption_1"));
  ASSERT_TRUE(WaitForSearch(*window));
  EXPECT_EQ(window->GetCurrentPage(), 1);
  EXPECT_EQ(window->GetSchoolList()->GetSchools().front().schoolName, "上海市黄浦区第一中心小学");
  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kSearchPath);
  // Three searches: the district on page 1, page 2 and page 1 again.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[1].params["areaCode"], "310101");
  EXPECT_EQ(sent[1].params["page"], "2");
  EXPECT_EQ(sent[2].params["page"], "1");
  Destroy(window);
}

TEST_F(ClassWindowsTest, PageButtonsFollowTheCurrentPageOfSeven) {
  RecordedAddClassWnd* window = OpenAddClass();
  ASSERT_TRUE(Driver().Click(CAddClassWnd::kSchoolButtonName));
  // Only the first search is canned; its total of 63 makes seven pages.
  ASSERT_TRUE(service_.QueueCannedAnswer(kSearchPath, 200, SearchAnswer(63, {"甲校"})));
  ASSERT_TRUE(Driver().Click(CAddClassWnd::kSearchButtonName));
  ASSERT_TRUE(WaitForSearch(*window));
  ASSERT_EQ(window->GetPageCount(), 7);
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(Driver().Click(CAddClassWnd::kNextPageName));
    ASSERT_TRUE(WaitForSearch(*window));
  }
  EXPECT_EQ(window->GetCurrentPage(), 5);
  // After four steps forward page 5 sits in the middle of buttons 4, 5 and 6.
  EXPECT_EQ(PageButtonTexts(), (std::vector<std::string>{"4", "5", "6"}));
  EXPECT_EQ(SelectedPageButton(), 2);
  EXPECT_TRUE(Find(CAddClassWnd::kNextPageName)->IsEnabled());
  // "6" is a page to go to; "7" only through next.
  ASSERT_TRUE(Driver().Click("pageOption_3"));
  ASSERT_TRUE(WaitForSearch(*window));
  EXPECT_EQ(window->GetCurrentPage(), 6);
  ASSERT_TRUE(Driver().Click(CAddClassWnd::kNextPageName));
  ASSERT_TRUE(WaitForSearch(*window));
  EXPECT_EQ(window->GetCurrentPage(), 7);
  EXPECT_EQ(PageButtonTexts(), (std::vector<std::string>{"5", "6", "7"}));
  EXPECT_EQ(SelectedPageButton(), 3);
  EXPECT_FALSE(Find(CAddClassWnd::kNextPageName)->IsEnabled());
  // Clicking the button of the page already shown must send no further search.
  const std::size_t before = service_.RequestsTo(kSearchPath).size();
  ASSERT_TRUE(Driver().Click("pageOption_3"));
  win::PumpMessages();
  EXPECT_EQ(service_.RequestsTo(kSearchPath).size(), before) << "the page shown is not loaded again";
  Destroy(window);
}

TEST_F(ClassWindowsTest, OnlyTheNewestSearchIsShownAndStaleAnswersAreDropped) {
  RecordedAddClassWnd* window = OpenAddClass();
  ASSERT_TRUE(Driver().Click(CAddClassWnd::kSchoolButtonName));
  // The first search is held at the service while the second is asked.
  ASSERT_TRUE(service_.QueueCannedAnswer(kSearchPath, 200, SearchAnswer(1, {"旧的结果"})));
  ASSERT_TRUE(service_.QueueCannedAnswer(kSearchPath, 200, SearchAnswer(2, {"新的结果一", "新的结果二"})));
  ASSERT_TRUE(service_.HoldNext(kSearchPath));
  window->SearchSchools();
  ASSERT_TRUE(service_.WaitUntilHeld(kSearchPath));
  window->SearchSchools();
  win::PumpMessages();
  // The second search is still unanswered because the first holds the service, so loading keeps
  // running.
  EXPECT_TRUE(LoadingRunning(*window));
  ASSERT_TRUE(service_.Release(kSearchPath));
  ASSERT_TRUE(WaitForSearch(*window));
  EXPECT_EQ(ShownSchoolNames(*window), (std::vector<std::string>{"新的结果一", "新的结果二"}));

  // An answer to an older search arriving late changes nothing.
  SchoolSearchResult stale;
  // Serial 1 belongs to the first search, older than the one shown, so this answer must be
  // ignored.
  stale.serial = 1;
  stale.total = 30;
  SchoolRecord old;
  old.schoolId = 77;
  old.schoolName = "过期的学校";
  stale.schools = {old};
  // SendMessage returns after the window has handled it, so the check right after sees the outcome
  // and the local result is still alive while it is read.
  win::SendMessage(window->GetHWND(), CAddClassWnd::kMsgSearchDone, 30, reinterpret_cast<LPARAM>(&stale));
  EXPECT_EQ(ShownSchoolNames(*window), (std::vector<std::string>{"新的结果一", "新的结果二"}));
  EXPECT_EQ(window->GetPageCount(), 1);
  Destroy(window);
}

TEST_F(ClassWindowsTest, RowsAndTheirNamesFollowTheFormsRules) {
  RecordedAddClassWnd* window = OpenAddClass();
  PickFirstOwnSchool();
  ASSERT_EQ(window->GetChosenSchool().schoolId, demo::kSchoolIds[0]);
  EXPECT_EQ(Find(CAddClassWnd::kSchoolButtonName)->GetText(), "上海市黄浦区第一中心小学");
  std::vector<CControlUI*> combos = RowControls(CAddClassWnd::kGradeComboName);
  ASSERT_EQ(combos.size(), 1u);
  EXPECT_EQ(dynamic_cast<CComboUI*>(combos[0])->GetCount(), 9) << "period 6: six primary grades, three junior";
  EXPECT_FALSE(RowControls(CAddClassWnd::kDeleteRowName)[0]->IsVisible()) << "one row cannot be deleted";

  CControlUI* addAgain = nullptr;
  // Clicks the add-row button, item 3 of the rows box's parent, until kMaxClassRows rows exist,
  // laying out each time because every new row moves it.
  for (int rows = 1; rows < CAddClassWnd::kMaxClassRows; ++rows) {
    Driver().Manager().UpdateLayout();
    CControlUI* rowsBox = RowControls(CAddClassWnd::kClassNameEditName)[0]->GetParent()->GetParent();
    CControlUI* button = dynamic_cast<CContainerUI*>(rowsBox->GetParent())->GetItemAt(3);
    ASSERT_TRUE(button->IsVisible());
    RECT rc = button->GetPos();
    ASSERT_TRUE(Driver().Click(POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}));
    addAgain = button;
  }
  EXPECT_EQ(window->GetClassRowCount(), 5);
  // At five rows the add button hides and every row can be deleted.
  EXPECT_FALSE(addAgain->IsVisible()) << "five rows: no more";
  for (CControlUI* remove : RowControls(CAddClassWnd::kDeleteRowName)) EXPECT_TRUE(remove->IsVisible());

  // Names are corrected in place with a toast.
  struct Case {
    std::string typed, kept, toast;
  };
  const Case cases[] = {
      {"abcdefghijklmnopqrstuvwxy", "abcdefghijklmnopqrst", "您最多可以输入20个字！"},
      {"A-B", "AB", "只能输入汉字、字母、数字和括号！"},
      {"三年级（2）班", "三年级（2）班", ""},
  };
  CControlUI* edit = RowControls(CAddClassWnd::kClassNameEditName)[0];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    window->toasts.clear();
    // Typed key by key, each key beyond the rules is removed with its own toast, so there may be
    // several toasts but all carry the same text; a valid name raises none.
    TypeAt(edit, c.typed);
    EXPECT_EQ(edit->GetText(), c.kept);
    // Typed key by key: every key past the rules is taken out again.
    EXPECT_EQ(window->toasts.empty(), c.toast.empty());
    for (const std::string& toast : window->toasts) EXPECT_EQ(toast, c.toast);
  }

  // Deleting rows down to one hides the last delete button.
  while (window->GetClassRowCount() > 1) {
    Driver().Manager().UpdateLayout();
    CControlUI* remove = RowControls(CAddClassWnd::kDeleteRowName).back();
    RECT rc = remove->GetPos();
    ASSERT_TRUE(Driver().Click(POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}));
  }
  EXPECT_FALSE(RowControls(CAddClassWnd::kDeleteRowName)[0]->IsVisible());
  EXPECT_TRUE(addAgain->IsVisible());

  // Choosing a school again resets the form to one empty row.
  Driver().Manager().UpdateLayout();
  // Adds a row and fills it so the reset below has something to undo.
  RECT rc = addAgain->GetPos();
  ASSERT_TRUE(Driver().Click(POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}));
  TypeAt(RowControls(CAddClassWnd::kClassNameEditName)[1], "二班");
  ASSERT_EQ(window->GetClassRowCount(), 2);
  PickFirstOwnSchool();
  ASSERT_EQ(window->GetClassRowCount(), 1);
  // The single row is back to its hint text; OK then warns of an empty name, since the hint is not
  // a name.
  EXPECT_EQ(RowControls(CAddClassWnd::kClassNameEditName)[0]->GetText(), "请输入班级名");
  ASSERT_TRUE(Driver().Click(CAddClassWnd::kOkButtonName));
  EXPECT_EQ(window->warnings, std::vector<std::string>{"班级名不能为空"});
  EXPECT_TRUE(service_.RequestsTo(kCreatePath).empty());
  Destroy(window);
}

TEST_F(ClassWindowsTest, ThreeClassesWithTheSecondRefusedCreateTwoAndShowTheRefusedOneInRed) {
  RecordedAddClassWnd* window = OpenAddClass(0);
  PickFirstOwnSchool();
  // Two clicks on the add-row button give three rows.
  for (int i = 0; i < 2; ++i) {
    Driver().Manager().UpdateLayout();
    CControlUI* rowsBox = RowControls(CAddClassWnd::kClassNameEditName)[0]->GetParent()->GetParent();
    CControlUI* addAgain = dynamic_cast<CContainerUI*>(rowsBox->GetParent())->GetItemAt(3);
    RECT rc = addAgain->GetPos();
    ASSERT_TRUE(Driver().Click(POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}));
  }
  const std::vector<std::string> names{"四年级(3)班", "四年级(4)班", "五年级(1)班"};
  std::vector<CControlUI*> edits = RowControls(CAddClassWnd::kClassNameEditName);
  ASSERT_EQ(edits.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) TypeAt(edits[i], names[i]);
  // The second row: "四年级", the fourth grade of the list.
  auto* combo = dynamic_cast<CComboUI*>(RowControls(CAddClassWnd::kGradeComboName)[1]);
  ASSERT_TRUE(combo->SelectItem(3));
  // Once the first class has reached the main window, the service refuses the next one.
  onCreated_ = [this] {
    if (created_.size() == 1) service_.QueueCannedAnswer(kCreatePath, 200, RefusalBody("班级数量已达上限"));
  };
  ASSERT_TRUE(Driver().Click(CAddClassWnd::kOkButtonName));

  // Checked right after the click with no pumping, so all three requests run before the click
  // returns.
  ASSERT_EQ(created_.size(), 2u);
  EXPECT_EQ(created_[0].className, names[0]);
  EXPECT_EQ(created_[1].className, names[2]);
  for (const NewClassRecord& r : created_) {
    EXPECT_EQ(r.schoolId, demo::kSchoolIds[0]);
    EXPECT_GT(r.classId, 0);
  }
  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kCreatePath);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].params["grade"], "1101");
  // The period sent is the grade's own stage bit, 2 for 一年级.
  EXPECT_EQ(sent[0].params["period"], "2");
  EXPECT_EQ(sent[1].params["grade"], "1104");

  const std::vector<ClassCreateResult>& results = window->GetCreateResults();
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[1].result, "班级数量已达上限");
  EXPECT_EQ(results[1].record.className, names[1]) << "the refused class shows what was typed";
  auto* box = Driver().Find<CContainerUI>(CAddClassWnd::kResultsBoxName);
  ASSERT_TRUE(box->IsVisible());
  std::vector<std::string> statuses;
  int recreate = 0;
  bool phoneShown = false;
  // The phone row is found by its prompt text; every other row becomes "name:status", and a failed
  // row must be red with a fifth item, the recreate button.
  for (int i = 0; i < box->GetCount(); ++i) {
    auto* row = dynamic_cast<CContainerUI*>(box->GetItemAt(i));
    if (!row || row->GetCount() < 3) continue;
    if (row->GetItemAt(1)->GetText() == "请告诉学生输入您的手机号") {
      EXPECT_EQ(row->GetItemAt(2)->GetText(), demo::kTeacherMobile);
      phoneShown = true;
      continue;
    }
    statuses.push_back(row->GetItemAt(0)->GetText() + ":" + row->GetItemAt(2)->GetText());
    if (row->GetItemAt(2)->GetText() == "创建失败") {
      EXPECT_EQ(row->GetBkColor(), 0xFFFFECE8u);
      EXPECT_EQ(dynamic_cast<CLabelUI*>(row->GetItemAt(2))->GetTextColor(), 0xFFE20000u);
      ASSERT_EQ(row->GetCount(), 5);
      EXPECT_EQ(row->GetItemAt(4)->GetName(), CAddClassWnd::kRecreateName);
      ++recreate;
    }
  }
  EXPECT_EQ(statuses, (std::vector<std::string>{names[0] + ":创建成功", names[1] + ":创建失败", names[2] + ":创建成功"}));
  EXPECT_EQ(recreate, 1);
  EXPECT_TRUE(phoneShown) << "the number students join with";
  EXPECT_TRUE(Shown("btnClose")) << "a class exists now: the window may be closed";

  // After a creation the chosen school is saved in the settings database, and the user object
  // knows the new class.
  SchoolRecord saved;
  SchoolInfoFromDb(saved);
  EXPECT_EQ(saved.schoolId, demo::kSchoolIds[0]);
  EXPECT_EQ(saved.schoolName, "上海市黄浦区第一中心小学");
  EXPECT_TRUE(GetUserObj().GetClassById(created_[0].classId)) << "the user object has the new class";

  // "重新创建": the form again with one empty row, the school kept.
  Driver().Manager().UpdateLayout();
  // Recreating returns to the form with one empty row and keeps the chosen school.
  ASSERT_TRUE(Driver().Click(CAddClassWnd::kRecreateName));
  EXPECT_EQ(window->GetClassRowCount(), 1);
  EXPECT_EQ(window->GetChosenSchool().schoolId, demo::kSchoolIds[0]);
  Destroy(window);

  // The next window starts with the saved school.
  RecordedAddClassWnd* next = OpenAddClass();
  EXPECT_EQ(Find(CAddClassWnd::kSchoolButtonName)->GetText(), "上海市黄浦区第一中心小学");
  Destroy(next);
}

// ---- Add-student window -------------------------------------------------------------------

class AddMemberTest : public ClassWindowsTest {
 protected:
  void SetUp() override {
    ClassWindowsTest::SetUp();
    std::vector<ZStudentObj> students;
    // The first class's students must be known before the window opens; the refusal of a present
    // student depends on them.
    ASSERT_EQ(GetUserObj().GetClassStudents(students, kFirstClass), 1);
    ASSERT_FALSE(students.empty());
    window_.SetClassId(kFirstClass);
    ASSERT_TRUE(window_.Create(nullptr, "", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0));
    window_.ShowWindow(true, true);
    driver_ = std::make_unique<WindowDriver>(window_);
    driver_->Pump();
  }
  // Adding a student closes the window by itself, so it is destroyed only if still open, after the
  // driver is dropped.
  void TearDown() override {
    driver_.reset();
    if (window_.GetHWND()) win::DestroyWindow(window_.GetHWND());
    ClassWindowsTest::TearDown();
  }

  // Types the account and waits for the look-up's answer.
  void LookUp(const std::string& account) {
    // An empty account leaves the field as it is, so the hint case searches whatever the field
    // holds.
    if (!account.empty()) TypeAt(Find(CClassAddMemberWnd::kAccountEditName), account);
    Driver().Manager().SetFocus(nullptr);
    ASSERT_TRUE(Driver().Click(CClassAddMemberWnd::kSearchButtonName));
    // Waits until the status leaves 查找中... or hides, for up to 30 s.
    ASSERT_TRUE(userdata_test::PumpUntil([&] { return Find(CClassAddMemberWnd::kStatusName)->GetText() != "查找中..." ||
                                                      !Shown(CClassAddMemberWnd::kStatusName); },
                                         std::chrono::seconds(30)));
  }

  // Asks the service for the user's real name.
  std::string NameOf(std::int32_t userId) {
    UserInfoRecord user;
    EXPECT_EQ(ZWebApiObj::GetInstance()->GetStudentInfo(userId, user), 1);
    return user.realName;
  }

  // Every kMsgStudentAdded the main window has received.
  std::vector<userdata_test::Received> Added() { return mainWindow_.Got(CClassAddMemberWnd::kMsgStudentAdded); }

  RecordedAddMemberWnd window_;
};

TEST_F(AddMemberTest, LookUpShowsTheUserOrNoOneAndNeverAnotherUsersId) {
  const std::int32_t unclassed = demo::kUnclassedStudentUserIds[0];
  LookUp(std::to_string(unclassed));
  EXPECT_TRUE(Shown(CClassAddMemberWnd::kFoundRowName));
  EXPECT_TRUE(Shown(CClassAddMemberWnd::kAddBoxName));
  EXPECT_FALSE(Shown(CClassAddMemberWnd::kStatusName));
  // The found row reads the real name followed by the id in brackets.
  EXPECT_EQ(Find(CClassAddMemberWnd::kFoundNameLabel)->GetText(), NameOf(unclassed) + "(" + std::to_string(unclassed) + ")");
  EXPECT_EQ(Find(CClassAddMemberWnd::kAddButtonName)->GetText(), "+ 添加");

  struct Case {
    std::string typed;
    std::int32_t lookedUp;
  };
  // 1999999 is looked up and no one has it; the hint, an eleven-digit number and 2147483648 (one
  // past the largest int32) never become an id, so the looked-up id stays 0.
  const Case nobody[] = {
      {"1999999", 1999999},
      {"", 0},  // the hint text left in the field
      {"99999999999", 0},
      {"2147483648", 0},
  };
  for (const Case& c : nobody) {
    SCOPED_TRACE(c.typed);
    if (c.typed.empty()) {
      Find(CClassAddMemberWnd::kAccountEditName)->SetText(CClassAddMemberWnd::kAccountHint);
    }
    LookUp(c.typed);
    EXPECT_EQ(window_.GetLookedUpUserId(), c.lookedUp);
    EXPECT_EQ(Find(CClassAddMemberWnd::kStatusName)->GetText(), "未查找到相关用户！");
    EXPECT_TRUE(Shown(CClassAddMemberWnd::kStatusName));
    EXPECT_FALSE(Shown(CClassAddMemberWnd::kFoundRowName));
    EXPECT_FALSE(Shown(CClassAddMemberWnd::kAddBoxName));
  }
  // A late answer to an earlier look-up does not replace the newest one.
  StudentLookupResult stale;
  // Serial 1 is older than the look-ups above, so this answer must change nothing.
  stale.serial = 1;
  stale.user.userId = unclassed;
  stale.user.realName = "早先的人";
  win::SendMessage(window_.GetHWND(), CClassAddMemberWnd::kMsgLookupDone, 0, reinterpret_cast<LPARAM>(&stale));
  EXPECT_FALSE(Shown(CClassAddMemberWnd::kFoundRowName));
}

TEST_F(AddMemberTest, SelfAndPresentStudentsAreRefusedBeforeAnyServiceCall) {
  struct Case {
    std::int32_t userId;
    RecordedAddMemberWnd::Warning warning;
  };
  const std::int32_t present = demo::kFirstStudentUserId;
  // The teacher's own id raises a self-closing warning; a student already in the class raises one
  // that stays, naming the student with the id in brackets.
  const Case cases[] = {
      {demo::kTeacherUserId, {"不能添加自己", true}},
      {present, {NameOf(present) + "(" + std::to_string(present) + ")已是该班级的学生，请勿重复添加。", false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.userId);
    window_.warnings.clear();
    LookUp(std::to_string(c.userId));
    ASSERT_TRUE(Shown(CClassAddMemberWnd::kAddBoxName));
    ASSERT_TRUE(Driver().Click(CClassAddMemberWnd::kAddButtonName));
    EXPECT_EQ(window_.warnings, std::vector<RecordedAddMemberWnd::Warning>{c.warning});
    EXPECT_TRUE(window_.GetHWND()) << "the window stays";
  }
  // Both refusals come before any join request and tell the main window nothing.
  EXPECT_TRUE(service_.RequestsTo(kApplyPath).empty());
  EXPECT_TRUE(Added().empty());
}

TEST_F(AddMemberTest, AddingAFoundStudentClosesWithOneAndTellsTheMainWindow) {
  const std::int32_t student = demo::kUnclassedStudentUserIds[1];
  LookUp(std::to_string(student));
  ASSERT_TRUE(Driver().Click(CClassAddMemberWnd::kAddButtonName));
  // Adding a found student shows done, and the window closes once messages are pumped.
  EXPECT_EQ(window_.done, std::vector<std::string>{"添加成功"});
  win::PumpMessages();
  EXPECT_FALSE(window_.GetHWND()) << "closed";
  ASSERT_EQ(Added().size(), 1u);
  // wParam carries the class id and lParam the new student's id.
  EXPECT_EQ(Added()[0].wParam, static_cast<WPARAM>(kFirstClass));
  EXPECT_EQ(Added()[0].lParam, static_cast<LPARAM>(student));
  ZStudentObj now;
  EXPECT_EQ(GetUserObj().FindClassStudent(kFirstClass, student, now), 1) << "the class's students were fetched again";
}

TEST_F(AddMemberTest, ANewAccountIsRegisteredJoinedAndShownWhileTheWindowStays) {
  ASSERT_TRUE(Driver().Click(CClassAddMemberWnd::kNewOptionName));
  ASSERT_EQ(Driver().Find<CTabLayoutUI>(CClassAddMemberWnd::kPagesName)->GetCurSel(), 1);
  // A name of only spaces is refused with a toast.
  TypeAt(Find(CClassAddMemberWnd::kStudentNameEditName), "   ");
  ASSERT_TRUE(Driver().Click(CClassAddMemberWnd::kCreateButtonName));
  EXPECT_EQ(window_.toasts, std::vector<std::string>{"学生姓名不可以为空"});

  // The space inside the name is taken out before registering.
  TypeAt(Find(CClassAddMemberWnd::kStudentNameEditName), "张 小明");
  ASSERT_TRUE(Driver().Click(CClassAddMemberWnd::kCreateButtonName));
  win::PumpMessages();
  // Page 2 is the success page; the window stays open on it.
  ASSERT_EQ(Driver().Find<CTabLayoutUI>(CClassAddMemberWnd::kPagesName)->GetCurSel(), 2);
  EXPECT_EQ(window_.done, std::vector<std::string>{"添加成功"});
  ASSERT_EQ(Added().size(), 1u);
  const auto userId = static_cast<std::int32_t>(Added()[0].lParam);
  EXPECT_EQ(Added()[0].wParam, static_cast<WPARAM>(kFirstClass));
  UserInfoRecord user;
  ASSERT_EQ(ZWebApiObj::GetInstance()->GetStudentInfo(userId, user), 1);
  EXPECT_EQ(user.realName, "张小明") << "registered without the spaces";
  const std::string label = Find(CClassAddMemberWnd::kNewAccountLabel)->GetText();
  EXPECT_EQ(label.rfind("学生名字：", 0), 0u) << label;
  // The label names the student, then eight spaces and the account id.
  EXPECT_NE(label.find("        账号：" + std::to_string(userId)), std::string::npos) << label;
  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo("/Register/RegisterUser");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params["passWd"], CClassAddMemberWnd::kInitialPassword);
  EXPECT_EQ(sent[0].params["sex"], "2");
  EXPECT_TRUE(window_.GetHWND()) << "the window stays on the success page";

  // Continue returns to the new-account page with an empty name field.
  ASSERT_TRUE(Driver().Click(CClassAddMemberWnd::kContinueName));
  EXPECT_EQ(Driver().Find<CTabLayoutUI>(CClassAddMemberWnd::kPagesName)->GetCurSel(), 1);
  EXPECT_EQ(Find(CClassAddMemberWnd::kStudentNameEditName)->GetText(), "");
}

TEST_F(AddMemberTest, AJoinRefusedAfterRegistrationShowsTheRefusalAndTheNewAccountWithoutTellingTheMainWindow) {
  ASSERT_TRUE(Driver().Click(CClassAddMemberWnd::kNewOptionName));
  TypeAt(Find(CClassAddMemberWnd::kStudentNameEditName), "李小红");
  // Registration succeeds; only the join into the class is refused.
  ASSERT_TRUE(service_.QueueCannedAnswer(kApplyPath, 200, RefusalBody("班级人数已满")));
  ASSERT_TRUE(Driver().Click(CClassAddMemberWnd::kCreateButtonName));
  win::PumpMessages();
  // The refusal comes as a self-closing warning, yet the success page still shows the new account,
  // and the main window is told nothing.
  EXPECT_EQ(window_.warnings, (std::vector<RecordedAddMemberWnd::Warning>{{"班级人数已满", true}}));
  EXPECT_TRUE(window_.done.empty());
  EXPECT_EQ(Driver().Find<CTabLayoutUI>(CClassAddMemberWnd::kPagesName)->GetCurSel(), 2);
  EXPECT_NE(Find(CClassAddMemberWnd::kNewAccountLabel)->GetText().find("账号："), std::string::npos);
  EXPECT_TRUE(Added().empty());
}

}  // namespace
