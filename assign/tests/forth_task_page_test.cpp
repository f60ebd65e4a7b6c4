// Page 4 of the wizard on the offscreen host against the stand-in service,
// the demo teacher signed in with his services: what Refresh fills in, the
// default deadline in two time zones, the reading settings the buttons
// store, the bodies the stand-in received (golden texts, byte for byte),
// refusals and the token road, and a second publish after a failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "assign/forth_task_page.h"
#include "assign/homework_selection.h"
#include "assign/publish_request.h"
#include "assign/resource_kinds.h"
#include "testing/scoped_time_zone.h"
#include "assign/tests/wizard_fixture.h"
#include "shell/wizard_clock.h"
#include "platform/win/message.h"
#include "service/web_api_obj.h"
#include "standins/service/demo_data.h"
#include "testing/tree_paths.h"
#include "ui/calendar_ui.h"
#include "ui/z_combo_ui.h"
#include "testing/test_env.h"
#include "userdata/user_obj.h"

namespace {

namespace demo = standin::demo;
using testenv::ScopedTimeZone;

// The bodies sent to this path are what the golden comparisons and the retry check read back.
constexpr char kPublishPath[] = "/v1/vestrawork/publish_work";
// POSIX zone texts. The first is eight hours ahead of UTC with no summer time. The second is five
// hours behind, with summer time from the second Sunday of March to the first Sunday of November.
constexpr char kShanghai[] = "CST-8";
constexpr char kNewYork[] = "EST5EDT,M3.2.0,M11.1.0";
// 2035-03-14 09:26:53 in kShanghai; the stand-in takes deadlines after its
// own clock only.
constexpr std::int64_t kNow = 2057448413;

// The catalogue id equals the chapter id that ChooseForPage4 sets, and every resource shares
// parent version v3058.
BookResourceRecord Resource(std::int32_t moduleId, const char* moduleName, const char* name, const char* type,
                            const char* versionId) {
  BookResourceRecord r;
  r.packageCatalogueId = "30585";
  r.moduleId = moduleId;
  r.moduleName = moduleName;
  r.parentVersionId = "v3058";
  r.versionId = versionId;
  r.resourceName = name;
  r.resourceType = type;
  return r;
}

// A class target pairs the class's name with its id in decimal.
TargetEntry ClassEntry(const demo::DemoClass& c) { return {c.name, std::to_string(c.classId)}; }

// What pages 2 and 3 leave for page 4.
void ChooseForPage4(std::int32_t publishType) {
  HomeworkSelection& s = HomeworkSelection::Get();
  // The selection is a shared singleton. It is reset before filling, so nothing from an earlier
  // case or test remains.
  s = HomeworkSelection{};
  s.publishType = publishType;
  s.book.packageId = "3058";
  s.book.subjectId = 3;
  s.book.productName = "英语三年级下册";
  s.bookName = s.book.productName;
  s.chapter.id = "30585";
  s.chapter.name = "Unit 5 Our school";
  if (publishType == HomeworkSelection::kStudentsOfOneClass) {
    s.classes = {ClassEntry(demo::kClasses[0])};
    // The second and fifth demo students, by their offsets from the first student's id.
    s.students = {{"学生二", std::to_string(demo::kFirstStudentUserId + 1)},
                  {"学生五", std::to_string(demo::kFirstStudentUserId + 4)}};
    s.targetSummary = "三年级(1)班--学生二;学生五";
    BookResourceRecord words = Resource(10, "课文跟读", "Unit 5 \"Let's talk\" 单词", resource_kind::kWords, "v3058-50");
    // Sections set in advance let the chooser test see that an answer for the other resource
    // leaves them alone.
    words.checkedSections = "school,library";
    s.resources = {words, Resource(15, "听说训练", "Unit 5 听说训练", resource_kind::kBigQuestions, "v3058-51")};
  } else {
    // The first and third demo classes. The paragraph resource carries reading type 3 and count 2.
    s.classes = {ClassEntry(demo::kClasses[0]), ClassEntry(demo::kClasses[2])};
    s.targetSummary = "三年级(1)班;英语拓展班";
    BookResourceRecord text = Resource(10, "课文跟读", "Unit 5 课文", resource_kind::kParagraphs, "v3058-52");
    text.speekingType = 3;
    text.readTimes = 2;
    s.resources = {text, Resource(123, "视频讲解", "Unit 5 视频", resource_kind::kVideoExplanation, "v3058-53")};
  }
}

std::string ReadGolden(const std::string& name) {
  return testenv::ReadFile(testenv::SourcePath(ASSIGN_TEST_DATA_DIR) + "/" + name);
}

// Compares with the golden text; BRELO_UPDATE_GOLDEN=1 makes the actual
// text the reference instead.
void ExpectGolden(const std::string& name, const std::string& actual) {
  const std::string path = testenv::SourcePath(ASSIGN_TEST_DATA_DIR) + "/" + name;
  // Only the exact value "1" switches to writing. The comparison is then skipped, so such a run
  // passes this check whatever the body is.
  if (const char* update = std::getenv("BRELO_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    testenv::WriteFile(path, actual);
    return;
  }
  EXPECT_EQ(actual, ReadGolden(name)) << path << " (BRELO_UPDATE_GOLDEN=1 makes the actual text the reference)";
}

class ForthTaskPageTest : public wizard_testing::WizardTest {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    // A fatal failure in the base SetUp stops here, before the user object is touched.
    if (HasFatalFailure()) return;
    ASSERT_EQ(GetUserObj().GetCurrentService().id, demo::kSubscribedServiceId);
    // A hidden message window counts kMsgTokenInvalid. Registering it with the user object lets a
    // test see how often a refused token was announced.
    tokenWindow_ = win::CreateMessageWindow({"ForthTaskPageTokenWindow", ""}, [this](HWND, UINT msg, WPARAM, LPARAM) {
      if (msg == ZUserObj::kMsgTokenInvalid) ++tokenNotices_;
      return LRESULT{0};
    });
    GetUserObj().AddRegisteredWindow(tokenWindow_);
  }

  void TearDown() override {
    // The window is unregistered before it is destroyed, so the user object never holds a handle
    // to a window that is gone.
    GetUserObj().RemoveRegisteredWindow(tokenWindow_);
    win::DestroyWindow(tokenWindow_);
    WizardTest::TearDown();
  }

  // The page alone in the main window's tab 0.
  void OpenPage() {
    // page_ is set inside the callback, so it is valid only after OpenWithPage has run it.
    OpenWithPage([this] {
      page_ = new ForthTaskPage;
      return page_;
    }, 1000, 730);
  }

  void RefreshPage() {
    // Refresh rebuilds the page from HomeworkSelection, and the render gives the rebuilt rows
    // their positions before any click.
    page_->Refresh();
    driver_->Render();
  }

  template <typename T = CControlUI>
  std::vector<T*> Named(const std::string& name) const {
    std::vector<T*> found;
    Collect(page_, name, found);
    return found;
  }
  template <typename T>
  static void Collect(CControlUI* root, const std::string& name, std::vector<T*>& out) {
    if (root->GetName() == name) out.push_back(dynamic_cast<T*>(root));
    if (auto* container = dynamic_cast<CContainerUI*>(root))
      for (int i = 0; i < container->GetCount(); ++i) Collect(container->GetItemAt(i), name, out);
  }

  std::string Text(const char* name) const { return Find(name)->GetText(); }
  ZComboUI* Combo(const char* name) const { return Find<ZComboUI>(name); }

  // The teacher's click on "发布作业", then the container's call.
  bool Publish(std::string& message) {
    EXPECT_TRUE(driver_->Click(ForthTaskPage::kPublishButton));
    driver_->Pump();
    return page_->BuildPublishJson(message);
  }

  std::vector<std::string> PublishedBodies() {
    std::vector<std::string> bodies;
    for (const auto& request : service_.RequestsTo(kPublishPath)) bodies.push_back(request.body);
    return bodies;
  }

  // Every test runs in Shanghai at kNow unless an inner scope replaces either value.
  ScopedTimeZone zone_{kShanghai};
  ScopedWizardNow now_{kNow};
  HWND tokenWindow_ = nullptr;
  int tokenNotices_ = 0;
  ForthTaskPage* page_ = nullptr;
};

// ---- what the page holds before its first Refresh ----------------------------------

TEST_F(ForthTaskPageTest, TheFormHoldsItsTimeCombosAndButtonsFromTheStart) {
  OpenPage();
  struct Case {
    const char* name;
    int count;
    int selected;
    const char* unit;
  };
  // Before any Refresh, the hour combo holds 0时 to 23时 and the minute combo 0分 to 59分, each with
  // its last item selected.
  const Case cases[] = {{ForthTaskPage::kHourCombo, 24, 23, "时"}, {ForthTaskPage::kMinuteCombo, 60, 59, "分"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZComboUI* combo = Combo(c.name);
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->GetCount(), c.count);
    EXPECT_EQ(combo->GetCurSel(), c.selected);
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(combo->GetItemAt(i)->GetText(), std::to_string(i) + c.unit);
  }
  struct Button {
    const char* name;
    const char* text;
  };
  for (const Button& b : {Button{ForthTaskPage::kPrevButton, "上一步"}, Button{ForthTaskPage::kPublishButton, "发布作业"}}) {
    SCOPED_TRACE(b.name);
    EXPECT_EQ(Text(b.name), b.text);
    // Both buttons carry the page's address as their tag.
    EXPECT_EQ(Find(b.name)->GetTag(), reinterpret_cast<UINT_PTR>(page_));
  }
  // Content rows and their select buttons appear only after Refresh.
  EXPECT_TRUE(Named(ForthTaskPage::kSelectButton).empty());
}

// ---- what Refresh fills in -------------------------------------------------------

TEST_F(ForthTaskPageTest, RefreshFillsTheFieldsFromTheSelectionAndReplacesWhatWasTyped) {
  OpenPage();
  struct Case {
    const char* name;
    std::int32_t publishType;
    bool resources;
    std::string targets;
    std::string workName;
  };
  const std::vector<Case> cases{
      {"students of one class", 0, true, "三年级(1)班--学生二;学生五", "Unit 5 Our school;课文跟读;"},
      {"whole classes", 1, true, "三年级(1)班;英语拓展班", "Unit 5 Our school;课文跟读;"},
      {"whole classes, no resource", 1, false, "三年级(1)班;英语拓展班", "Unit 5 Our school;"},
      {"no targets", -1, false, "", "Unit 5 Our school;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The no-targets case starts from whole classes and then clears the targets and the summary.
    ChooseForPage4(c.publishType == -1 ? 1 : c.publishType);
    HomeworkSelection& s = HomeworkSelection::Get();
    if (c.publishType == -1) {
      s.ClearTargets();
      s.targetSummary.clear();
    }
    if (!c.resources) s.resources.clear();
    // What the teacher typed on an earlier visit goes.
    driver_->Find(ForthTaskPage::kWorkNameEdit)->SetText("旧名字");
    driver_->Find(ForthTaskPage::kMessageEdit)->SetText("旧留言");
    RefreshPage();
    EXPECT_EQ(Text(ForthTaskPage::kTargetsLabel), c.targets);
    EXPECT_EQ(Text(ForthTaskPage::kWorkNameEdit), c.workName);
    EXPECT_EQ(Text(ForthTaskPage::kMessageEdit), "同学们，请按时完成作业哦。");
    EXPECT_EQ(page_->GetSummaryLabels()[0]->GetText(), s.targetSummary);
    EXPECT_EQ(page_->GetSummaryLabels()[1]->GetText(), "英语三年级下册");
    // The third summary label is empty in every case here.
    EXPECT_EQ(page_->GetSummaryLabels()[2]->GetText(), "");
    // One select button per resource, and none when the list is empty.
    EXPECT_EQ(Named(ForthTaskPage::kSelectButton).size(), s.resources.size());
  }
}

TEST_F(ForthTaskPageTest, ContentRowsShowEachChosenResourceWithItsButtonAndReadingSettings) {
  ChooseForPage4(HomeworkSelection::kStudentsOfOneClass);
  HomeworkSelection::Get().resources[0].speekingType = 2;
  HomeworkSelection::Get().resources[0].readTimes = 7;  // held to the last item
  OpenPage();
  RefreshPage();
  const std::vector<CButtonUI*> buttons = Named<CButtonUI>(ForthTaskPage::kSelectButton);
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[0]->GetText(), "选择单词");
  EXPECT_EQ(buttons[0]->GetUserData(), resource_kind::kWords);
  EXPECT_EQ(buttons[1]->GetText(), "选择大题");
  // The button's tag holds the row's option, which shows the resource name and is disabled.
  auto* option = reinterpret_cast<COptionUI*>(buttons[0]->GetTag());
  ASSERT_NE(option, nullptr);
  EXPECT_EQ(option->GetText(), "Unit 5 \"Let's talk\" 单词");
  EXPECT_FALSE(option->IsEnabled());
  // Only the follow-reading row has the combos.
  const std::vector<ZComboUI*> types = Named<ZComboUI>(ForthTaskPage::kReadingTypeCombo);
  const std::vector<ZComboUI*> times = Named<ZComboUI>(ForthTaskPage::kTimesCombo);
  // Only the words row, a follow-reading row, has combos; the big-questions row has none. The type
  // combo offers two items, and the count of 7 shows as 3次, the last item.
  ASSERT_EQ(types.size(), 1u);
  ASSERT_EQ(times.size(), 1u);
  EXPECT_EQ(types[0]->GetCount(), 2);
  EXPECT_EQ(types[0]->GetText(), "单词通读");
  EXPECT_EQ(times[0]->GetText(), "3次");
  // Kept for a person to look at, as a teacher sees the page.
  SaveScreenshot("forth_task_page");
}

// ---- the deadline -----------------------------------------------------------------

TEST_F(ForthTaskPageTest, TheDefaultDeadlineIsOneDayLaterInEitherTimeZone) {
  ChooseForPage4(HomeworkSelection::kWholeClasses);
  OpenPage();
  struct Case {
    const char* zone;
    std::int64_t now;
    int year, month, day, hour, minute;
  };
  // Shanghai: kNow plus a day is 2035-03-15 09:26. New York: the day crosses the spring change, so
  // the hour reads 21 rather than 20.
  const Case cases[] = {
      {kShanghai, kNow, 2035, 3, 15, 9, 26},
      // The spring change falls within the day: 20:30 becomes 21:30.
      {kNewYork, 2057189415, 2035, 3, 11, 21, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    ScopedTimeZone zone(c.zone);
    ScopedWizardNow now(c.now);
    RefreshPage();
    const SYSTEMTIME& date = driver_->Find<CCalendarUI>(ForthTaskPage::kDateControl)->GetTime();
    EXPECT_EQ(date.wYear, c.year);
    EXPECT_EQ(date.wMonth, c.month);
    EXPECT_EQ(date.wDay, c.day);
    // Each hour and minute item sits at the index of its value, so the selected index is the hour
    // or minute itself.
    EXPECT_EQ(Combo(ForthTaskPage::kHourCombo)->GetCurSel(), c.hour);
    EXPECT_EQ(Combo(ForthTaskPage::kMinuteCombo)->GetCurSel(), c.minute);
    EXPECT_EQ(Text(ForthTaskPage::kDateControl), std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                                                      std::to_string(c.day));
    EXPECT_EQ(page_->GetCompleteDate(), c.now + publish_request::kOneDay);
    // The combos decide the hour and the minute.
    Combo(ForthTaskPage::kHourCombo)->SelectItem(c.hour - 1);
    Combo(ForthTaskPage::kMinuteCombo)->SelectItem(c.minute + 5);
    EXPECT_EQ(page_->GetCompleteDate(), c.now + publish_request::kOneDay - 3600 + 300);
  }
}

// ---- reading settings and the select buttons ------------------------------------------

TEST_F(ForthTaskPageTest, LeavingByEitherButtonStoresTheRowsReadingSettings) {
  for (const char* button : {ForthTaskPage::kPrevButton, ForthTaskPage::kPublishButton}) {
    SCOPED_TRACE(button);
    ChooseForPage4(HomeworkSelection::kWholeClasses);
    OpenPage();
    RefreshPage();
    // Index 0 of the type combo is stored as speekingType 1, and index 2 of the count combo as
    // readTimes 3, one more than the index.
    Combo(ForthTaskPage::kReadingTypeCombo)->SelectItem(0);  // 逐句跟读
    Combo(ForthTaskPage::kTimesCombo)->SelectItem(2);
    const BookResourceRecord video = HomeworkSelection::Get().resources[1];
    ASSERT_TRUE(driver_->Click(button));
    driver_->Pump();
    const std::vector<BookResourceRecord>& chosen = HomeworkSelection::Get().resources;
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0].speekingType, 1);
    EXPECT_EQ(chosen[0].readTimes, 3);
    EXPECT_EQ(chosen[1], video) << "a row without combos changes nothing";
  }
}

// The select buttons are made again on each Refresh. The page therefore keeps the resource behind
// the last button clicked, matched with SameResource, rather than the button itself.
TEST_F(ForthTaskPageTest, TheLastSelectButtonIsRememberedAsItsResourceAcrossARebuild) {
  ChooseForPage4(HomeworkSelection::kStudentsOfOneClass);
  OpenPage();
  RefreshPage();
  EXPECT_FALSE(page_->GetLastOpenedResource().has_value());
  const std::vector<CButtonUI*> buttons = Named<CButtonUI>(ForthTaskPage::kSelectButton);
  ASSERT_EQ(buttons.size(), 2u);
  const RECT& rc = buttons[1]->GetPos();
  // A real click at the second button's centre, on the big-questions row.
  ASSERT_TRUE(driver_->Click(POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}));
  driver_->Pump();
  ASSERT_TRUE(page_->GetLastOpenedResource().has_value());
  EXPECT_TRUE(page_->GetLastOpenedResource()->SameResource(HomeworkSelection::Get().resources[1]));
  RefreshPage();  // the rows and their buttons are made again
  ASSERT_TRUE(page_->GetLastOpenedResource().has_value());
  EXPECT_TRUE(page_->GetLastOpenedResource()->SameResource(HomeworkSelection::Get().resources[1]));
}

// ---- publishing -----------------------------------------------------------------

// The teacher edits the page, publishes, and the stand-in keeps the body;
// it equals the golden text byte for byte and the homework is listed.
TEST_F(ForthTaskPageTest, TheStandinReceivesTheGoldenBodyForEitherPublishType) {
  struct Case {
    std::int32_t publishType;
    const char* golden;
    std::function<void()> edit;
  };
  const std::vector<Case> cases{
      {HomeworkSelection::kStudentsOfOneClass, "publish_body_students.json",
       [this] {
         Combo(ForthTaskPage::kReadingTypeCombo)->SelectItem(1);  // 单词通读
         Combo(ForthTaskPage::kTimesCombo)->SelectItem(2);        // 3次
       }},
      {HomeworkSelection::kWholeClasses, "publish_body_classes.json",
       [this] {
         // Quotes and a line break in these texts exercise the escaping that the golden file
         // records.
         driver_->Find(ForthTaskPage::kWorkNameEdit)->SetText("第五单元 \"课文\" 复习");
         driver_->Find(ForthTaskPage::kMessageEdit)->SetText("周五前完成\n家长签字");
         Combo(ForthTaskPage::kHourCombo)->SelectItem(17);
         Combo(ForthTaskPage::kMinuteCombo)->SelectItem(30);
       }},
  };
  // The page is opened once; each case rebuilds the selection and the rows with Refresh before its
  // edits.
  OpenPage();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    ChooseForPage4(c.publishType);
    RefreshPage();
    c.edit();
    // Requests from earlier cases are dropped, so exactly one body is read back.
    ASSERT_TRUE(service_.ForgetRequests());
    std::string message;
    EXPECT_TRUE(Publish(message)) << message;
    EXPECT_EQ(message, "作业发布成功!");
    const std::vector<std::string> bodies = PublishedBodies();
    ASSERT_EQ(bodies.size(), 1u);
    ExpectGolden(c.golden, bodies[0]);
  }
  // Both reached the teacher's list, newest first.
  std::vector<PublishedWorkRecord> records;
  std::int32_t pageCount = 0;
  // Asks for page 1 of the teacher's published work. The call must return 1 and list at least the
  // two publishes.
  ASSERT_EQ(ZWebApiObj::GetInstance()->GetPublishWorkRecords(records, 1, pageCount), 1);
  ASSERT_GE(records.size(), 2u);
  EXPECT_EQ(records[0].workName, "第五单元 \"课文\" 复习");
  // The classes publish is the newest and holds one work per class, two here. The students publish
  // kept the default name and holds one work addressed to the class with its two students.
  EXPECT_EQ(records[0].workList.size(), 2u) << "one work per class";
  EXPECT_EQ(records[1].workName, "Unit 5 Our school;课文跟读;");
  ASSERT_EQ(records[1].workList.size(), 1u);
  EXPECT_EQ(records[1].workList[0].reviceObject, std::string(demo::kClasses[0].name) + " 2人");
}

// A refusal, an answer that is no JSON and a refused token (announced to
// the registered windows as 2060) each fail with their text, clear nothing,
// and the second try sends the same body.
TEST_F(ForthTaskPageTest, AFailedPublishKeepsThePageAndTheRetrySendsTheSameBody) {
  struct Case {
    const char* name;
    int status;
    std::string answer;
    const char* contentType;
    std::string message;
    int tokenNotices;
  };
  // The refusal's own msg becomes the text. An answer that is not JSON and a 401 both give 返回错误,
  // and only the 401 sends a token notice.
  const std::vector<Case> cases{
      {"refused", 200, R"({"ret":1,"errcode":20001,"msg":"班级已解散"})", "application/json;charset=UTF-8",
       "班级已解散", 0},
      {"no JSON", 200, "<html>服务器忙</html>", "text/html", "返回错误", 0},
      {"token refused", 401, "{}", "application/json;charset=UTF-8", "返回错误", 1},
  };
  // One selection serves all cases. Each case refreshes the page and types its own work name, so
  // its bodies differ from the other cases'.
  ChooseForPage4(HomeworkSelection::kWholeClasses);
  OpenPage();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RefreshPage();
    driver_->Find(ForthTaskPage::kWorkNameEdit)->SetText(std::string("补充练习 ") + c.name);
    tokenNotices_ = 0;
    ASSERT_TRUE(service_.ForgetRequests());
    // The queued answer serves only the first publish; the retry that follows succeeds.
    ASSERT_TRUE(service_.QueueCannedAnswer(kPublishPath, c.status, c.answer, c.contentType));
    std::string message;
    EXPECT_FALSE(Publish(message));
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(tokenNotices_, c.tokenNotices);
    // A failure leaves the typed name, the default message and both rows in place.
    EXPECT_EQ(Text(ForthTaskPage::kWorkNameEdit), std::string("补充练习 ") + c.name);
    EXPECT_EQ(Text(ForthTaskPage::kMessageEdit), "同学们，请按时完成作业哦。");
    EXPECT_EQ(Named(ForthTaskPage::kSelectButton).size(), 2u);

    // The deadline is read again from the controls, not from the clock,
    // which has moved on meanwhile.
    ScopedWizardNow later(kNow + 600);
    EXPECT_TRUE(Publish(message)) << message;
    EXPECT_EQ(message, "作业发布成功!");
    const std::vector<std::string> bodies = PublishedBodies();
    ASSERT_EQ(bodies.size(), 2u);
    // Same bytes both times, so the deadline still comes from the controls that Refresh set from
    // kNow, not from the later clock.
    EXPECT_EQ(bodies[1], bodies[0]);
    EXPECT_NE(bodies[0].find("\"workName\":\"补充练习 "), std::string::npos) << bodies[0];
  }
}

}  // namespace

namespace {

// The chooser's answer while the page shows lands on the resource of the
// page's last select button; a hidden page ignores it.
TEST_F(ForthTaskPageTest, TheChoosersAnswerLandsOnTheLastOpenedResourceWhileThePageShows) {
  // Clicking the second select button makes its resource the last opened one.
  ChooseForPage4(HomeworkSelection::kStudentsOfOneClass);
  OpenPage();
  RefreshPage();
  const std::vector<CButtonUI*> buttons = Named<CButtonUI>(ForthTaskPage::kSelectButton);
  ASSERT_EQ(buttons.size(), 2u);
  const RECT& rc = buttons[1]->GetPos();
  ASSERT_TRUE(driver_->Click(POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}));
  driver_->Pump();
  // Sends the text as a UTF-16 block with its terminating null and wParam 2, the chooser's answer
  // code. For example, "1,3" is 3 units plus the null, so cbData is 8 bytes.
  auto send = [&](const std::u16string& text) {
    COPYDATASTRUCT block;
    block.cbData = static_cast<DWORD>((text.size() + 1) * 2);
    block.lpData = text.c_str();
    win::SendMessage(window_->GetHWND(), WM_COPYDATA, 2, reinterpret_cast<LPARAM>(&block));
    driver_->Pump();
  };
  send(u"1,3");
  // Only the last opened resource changes; the first keeps its preset sections.
  EXPECT_EQ(HomeworkSelection::Get().resources[1].checkedSections, "1,3");
  EXPECT_EQ(HomeworkSelection::Get().resources[0].checkedSections, "school,library");
  // While hidden, the page ignores the answer, and the stored sections stay as they were.
  page_->SetVisible(false);
  send(u"2");
  EXPECT_EQ(HomeworkSelection::Get().resources[1].checkedSections, "1,3");
}

}  // namespace
