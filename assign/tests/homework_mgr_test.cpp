// The wizard's container in a window of the main frame's class, the demo
// teacher signed in against the stand-in: its build, the resets the main
// frame asks for, the page-flow table, the checks that keep a page, the
// order in which pages and container see a click, a homework taken through
// the five real pages to the service, and the step header's grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assign/fifth_publish_page.h"
#include "assign/first_select_service.h"
#include "assign/forth_task_page.h"
#include "assign/homework_mgr.h"
#include "assign/homework_selection.h"
#include "assign/second_select_task_obj.h"
#include "assign/tests/wizard_fixture.h"
#include "assign/third_select_book.h"
#include "assign/wizard_step_header.h"
#include "assign/z_task_class_grade_list_view.h"
#include "platform/win/message.h"
#include "standins/service/demo_data.h"
#include "testing/tree_paths.h"
#include "ui/base_dialog.h"
#include "ui/message_box.h"
#include "userdata/user_obj.h"

namespace {

namespace demo = standin::demo;
using wizard_testing::WizardTest;
using wizard_testing::SignInDemoTeacher;
using wizard_testing::SignInUnboundTeacher;

constexpr char kPublishPath[] = "/v1/vestrawork/publish_work";
constexpr char kSubscribedServicePath[] = "/v4/relation/user/get_subscribe_service";

BookResourceRecord SomeResource(const std::string& name) {
  BookResourceRecord resource;
  resource.packageCatalogueId = "pc-1";
  resource.moduleId = 10;
  resource.moduleName = "同步跟读";
  resource.versionId = "v-" + name;
  resource.resourceName = name;
  resource.resourceType = "a7527f97-14e6-44ef-bf73-3039033f128e";
  return resource;
}

// A choice of every kind, as the pages leave it before a reset.
void ChooseEverything() {
  HomeworkSelection& s = HomeworkSelection::Get();
  s.publishType = HomeworkSelection::kStudentsOfOneClass;
  s.classes = {{"三年级(1)班", "52011"}};
  s.students = {{"学生甲", "2001"}, {"学生乙", "2002"}};
  s.targetSummary = "三年级(1)班--学生甲;学生乙;";
  s.bookName = "英语三年级上册";
  s.book.packageId = "3056";
  s.chapter.id = "c-1";
  s.chapter.name = "Unit 1";
  s.resources = {SomeResource("Hello")};
}

class HomeworkMgrTest : public WizardTest {
 protected:
  CTabLayoutUI* Tabs() const { return Find<CTabLayoutUI>(HomeworkMgr::kTabsName); }
  int Shown() const { return Wizard()->GetShownPage(); }
  long ShowCheckPageMessages() const {
    return std::count(window_->programMessages.begin(), window_->programMessages.end(),
                      wizard_testing::kMsgShowCheckPage);
  }
  // Puts the wizard on a page as the flow would have left it.
  void StartOn(int page) {
    ASSERT_TRUE(Tabs()->SelectItem(page));
    driver_->Pump();
  }
  void ClickOn(CControlUI* control) {
    driver_->Render();
    const RECT& at = control->GetPos();
    ASSERT_TRUE(driver_->Click(POINT{(at.left + at.right) / 2, (at.top + at.bottom) / 2})) << control->GetName();
    driver_->Pump();
  }
  // Chooses the first class of page 2's grid as the teacher does.
  void ClickFirstClass() {
    driver_->Render();
    std::vector<CControlUI*> cells = FindAll(ZTaskClassGradeListView::kOptionName);
    ASSERT_FALSE(cells.empty()) << "no class in page 2's grid";
    firstClass_ = cells[0]->GetText();
    ClickOn(cells[0]);
  }
  std::string firstClass_;
  // A click on the named control, which the window must show.
  void Press(const std::string& name) {
    driver_->Render();
    std::vector<CControlUI*> found = FindAll(name);
    ASSERT_FALSE(found.empty()) << name << " is not in the window";
    ASSERT_TRUE(found[0]->IsVisible()) << name << " is not shown";
    ASSERT_TRUE(Click(name)) << name;
  }
};

// ---- build ---------------------------------------------------------------------

TEST_F(HomeworkMgrTest, HoldsTheTitleAndTheFivePagesInOrder) {
  OpenWizard();
  CLabelUI* title = Find<CLabelUI>(HomeworkMgr::kTitleName);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->GetText(), "布置作业");
  EXPECT_EQ(title->GetFixedWidth(), 100);
  EXPECT_EQ(title->GetFont(), 4);
  EXPECT_EQ(title->GetParent()->GetFixedHeight(), 70);
  // The title row, the line, the tabs filling the rest of the window.
  EXPECT_EQ(Tabs()->GetPos().top, Wizard()->GetPos().top + 71);
  EXPECT_EQ(Tabs()->GetPos().bottom, Wizard()->GetPos().bottom);

  ASSERT_EQ(Tabs()->GetCount(), 5);
  const std::vector<CControlUI*> pages = {Wizard()->GetServicePage(), Wizard()->GetTargetsPage(),
                                          Wizard()->GetBookPage(), Wizard()->GetTaskPage(),
                                          Wizard()->GetPublishedPage()};
  for (int i = 0; i < 5; ++i) {
    ASSERT_NE(pages[i], nullptr) << i;
    EXPECT_EQ(Tabs()->GetItemAt(i), pages[i]) << i;
  }
  // Nothing is selected before the frame's first visit: the first tab.
  EXPECT_EQ(Shown(), HomeworkMgr::kServicePage);
}

TEST(HomeworkMgrBuild, GivesEveryPageAWhiteBackgroundBeforeThePagesInitialiseThemselves) {
  HomeworkMgr wizard;
  const std::vector<CControlUI*> pages = {wizard.GetServicePage(), wizard.GetTargetsPage(), wizard.GetBookPage(),
                                          wizard.GetTaskPage(), wizard.GetPublishedPage()};
  for (std::size_t i = 0; i < pages.size(); ++i) EXPECT_EQ(pages[i]->GetBkColor(), 0xFFFFFFFFu) << i;
}

// ---- reset ---------------------------------------------------------------------

TEST_F(HomeworkMgrTest, ResetClearsTheTargetsOnlyAndOpensByTheServiceInUse) {
  struct Case {
    const char* teacher;
    std::function<void()> signIn;
    std::int32_t serviceInUse;
    int page;
  };
  const Case cases[] = {
      {"demo teacher, a service in use", [] { SignInDemoTeacher(); }, demo::kSubscribedServiceId,
       HomeworkMgr::kTargetsPage},
      {"teacher without a service", [] { SignInUnboundTeacher(); }, 0, HomeworkMgr::kServicePage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.teacher);
    c.signIn();
    ASSERT_EQ(GetUserObj().GetCurrentService().id, c.serviceInUse);
    OpenWizard();
    ChooseEverything();
    StartOn(HomeworkMgr::kTaskPage);

    VisitWizardTab();
    EXPECT_EQ(Shown(), c.page);
    const HomeworkSelection& s = HomeworkSelection::Get();
    EXPECT_EQ(s.publishType, HomeworkSelection::kNoTargets);
    EXPECT_TRUE(s.classes.empty());
    EXPECT_TRUE(s.students.empty());
    // The second group, the summary and the book's name wait for page 3.
    EXPECT_EQ(s.targetSummary, "三年级(1)班--学生甲;学生乙;");
    EXPECT_EQ(s.bookName, "英语三年级上册");
    EXPECT_EQ(s.book.packageId, "3056");
    EXPECT_EQ(s.chapter.id, "c-1");
    ASSERT_EQ(s.resources.size(), 1u);
    EXPECT_EQ(s.resources[0].resourceName, "Hello");
    EXPECT_TRUE(messages_.empty());
    driver_.reset();
    window_.reset();
  }
}

// ---- the page flow ---------------------------------------------------------------

TEST_F(HomeworkMgrTest, PageFlowFollowsTheButtonsByName) {
  struct Step {
    const char* button;
    int from;
    std::function<void()> arrange;
    int to;
    std::vector<std::string> messages;
  };
  auto targetsChosen = [this] { ClickFirstClass(); };
  auto serviceChosen = [this] {
    std::vector<CControlUI*> options = FindAll(FirstSelectService::kOptionName);
    ASSERT_FALSE(options.empty());
    ClickOn(options.back());
  };
  // The chapter view of page 3 holds "thirdNextBtn", the book list "thirdPrevBtn".
  auto chapterView = [this] { Wizard()->GetBookPage()->ShowInnerTab(1); };
  auto resourceChosen = [chapterView] {
    chapterView();
    HomeworkSelection::Get().resources = {SomeResource("Hello")};
  };
  auto nothing = [] {};
  const Step steps[] = {
      {"firstpageokbtn", HomeworkMgr::kServicePage, serviceChosen, HomeworkMgr::kTargetsPage, {}},
      {"secondNextBtn", HomeworkMgr::kTargetsPage, targetsChosen, HomeworkMgr::kBookPage, {}},
      {"secondNextBtn", HomeworkMgr::kTargetsPage, nothing, HomeworkMgr::kTargetsPage,
       {SecondSelectTaskObj::kNoTargetsMessage}},
      {"thirdPrevBtn", HomeworkMgr::kBookPage, nothing, HomeworkMgr::kTargetsPage, {}},
      {"thirdNextBtn", HomeworkMgr::kBookPage, resourceChosen, HomeworkMgr::kTaskPage, {}},
      {"thirdNextBtn", HomeworkMgr::kBookPage, chapterView, HomeworkMgr::kBookPage, {HomeworkMgr::kNoResourceText}},
      {"forthPrevBtn", HomeworkMgr::kTaskPage, nothing, HomeworkMgr::kBookPage, {}},
      {"viewtaskbtn", HomeworkMgr::kPublishedPage, nothing, HomeworkMgr::kTargetsPage, {}},
      {"continuetotasklanebtn", HomeworkMgr::kPublishedPage, nothing, HomeworkMgr::kTargetsPage, {}},
  };
  OpenWizard();
  VisitWizardTab();
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.button) + " from page " + std::to_string(step.from));
    HomeworkSelection::Get() = HomeworkSelection{};
    messages_.clear();
    VisitWizardTab();
    StartOn(step.from);
    step.arrange();
    Press(step.button);
    EXPECT_EQ(Shown(), step.to);
    EXPECT_EQ(MessageTexts(), step.messages);
  }
}

TEST_F(HomeworkMgrTest, OnlyClicksMoveTheWizard) {
  OpenWizard();
  VisitWizardTab();
  StartOn(HomeworkMgr::kBookPage);
  for (const char* type : {"selectchanged", "setfocus", "dbclick"}) {
    CButtonUI sender;
    sender.SetName("thirdPrevBtn");
    driver_->Manager().SendNotify(&sender, type);
    driver_->Pump();
    EXPECT_EQ(Shown(), HomeworkMgr::kBookPage) << type;
  }
}

TEST_F(HomeworkMgrTest, NoChosenResourceWarnsOverTheMainWindowAndStaysOnPageThree) {
  OpenWizard();
  VisitWizardTab();
  StartOn(HomeworkMgr::kBookPage);
  Wizard()->GetBookPage()->ShowInnerTab(1);
  Press("thirdNextBtn");
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, "老师，请选择作业内容！");
  EXPECT_EQ(messages_[0].flags, MB_FLAG_WARNING);
  EXPECT_EQ(messages_[0].parent, window_->GetHWND());
  EXPECT_EQ(Shown(), HomeworkMgr::kBookPage);
}

// Through the real pages 2 and 4 (page 3's choice written as it leaves
// it): failed publications show the service's text, or "返回错误", as an
// error and leave page 4 as the teacher filled it; the next one succeeds,
// page 2 starts over and the published page shows.
TEST_F(HomeworkMgrTest, AFailedPublicationKeepsPageFourAsItWasAndASuccessMovesOn) {
  OpenWizard();
  VisitWizardTab();
  ClickFirstClass();
  Press(SecondSelectTaskObj::kNextButton);
  ASSERT_EQ(Shown(), HomeworkMgr::kBookPage);
  HomeworkSelection& s = HomeworkSelection::Get();
  s.book.packageId = "3058";
  s.book.subjectId = 3;
  s.book.productName = "英语三年级下册";
  s.bookName = s.book.productName;
  s.chapter.id = "30585";
  s.chapter.name = "Unit 5 Our school";
  BookResourceRecord words = SomeResource("Unit 5 单词");
  words.versionId = "v3058-50";
  s.resources = {words};
  Wizard()->GetBookPage()->ShowInnerTab(1);
  Press("thirdNextBtn");
  ASSERT_EQ(Shown(), HomeworkMgr::kTaskPage);
  driver_->Render();
  Find(ForthTaskPage::kWorkNameEdit)->SetText("第五单元单词");
  Find(ForthTaskPage::kMessageEdit)->SetText("周五前完成");
  SaveScreenshot("homework_mgr_task");

  struct Case {
    const char* what;
    int status;
    const char* answer;
    const char* contentType;
    const char* message;
  };
  const Case cases[] = {
      {"refused", 200, R"({"ret":1,"errcode":20001,"msg":"班级已解散"})", "application/json;charset=UTF-8",
       "班级已解散"},
      {"no JSON", 200, "<html>busy</html>", "text/html", "返回错误"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages_.clear();
    ASSERT_TRUE(service_.ForgetRequests());
    ASSERT_TRUE(service_.QueueCannedAnswer(kPublishPath, c.status, c.answer, c.contentType));
    Press(ForthTaskPage::kPublishButton);
    EXPECT_EQ(service_.RequestsTo(kPublishPath).size(), 1u);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, c.message);
    EXPECT_EQ(messages_[0].flags, MB_FLAG_ERROR);
    EXPECT_EQ(messages_[0].parent, window_->GetHWND());
    EXPECT_EQ(Shown(), HomeworkMgr::kTaskPage);
    EXPECT_EQ(Find(ForthTaskPage::kWorkNameEdit)->GetText(), "第五单元单词");
    EXPECT_EQ(Find(ForthTaskPage::kMessageEdit)->GetText(), "周五前完成");
    EXPECT_EQ(s.publishType, HomeworkSelection::kWholeClasses);
    ASSERT_EQ(s.classes.size(), 1u);
    EXPECT_EQ(s.classes[0].name, firstClass_);
    EXPECT_EQ(s.resources.size(), 1u);
  }

  messages_.clear();
  ASSERT_TRUE(service_.ForgetRequests());
  Press(ForthTaskPage::kPublishButton);
  ASSERT_EQ(service_.RequestsTo(kPublishPath).size(), 1u);
  EXPECT_TRUE(messages_.empty()) << messages_[0].text;
  EXPECT_EQ(Shown(), HomeworkMgr::kPublishedPage);
  // Page 2 starts over: no class of its grid stays chosen.
  driver_->Render();
  for (CControlUI* cell : FindAll(ZTaskClassGradeListView::kOptionName))
    EXPECT_FALSE(static_cast<COptionUI*>(cell)->IsSelected()) << cell->GetText();
}

// Page 2 writes the chosen targets only when "下一步" is clicked; the
// container checks them on the same click. Were the container told first,
// it would find no targets and stay.
TEST_F(HomeworkMgrTest, PageTwoCollectsItsTargetsBeforeTheContainerChecksThem) {
  OpenWizard();
  VisitWizardTab();
  ASSERT_EQ(Shown(), HomeworkMgr::kTargetsPage);
  ClickFirstClass();
  SaveScreenshot("homework_mgr_targets");
  ASSERT_EQ(HomeworkSelection::Get().publishType, HomeworkSelection::kNoTargets) << "collected before the click";
  Press(SecondSelectTaskObj::kNextButton);
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(Shown(), HomeworkMgr::kBookPage);
  EXPECT_EQ(HomeworkSelection::Get().publishType, HomeworkSelection::kWholeClasses);
  ASSERT_EQ(HomeworkSelection::Get().classes.size(), 1u);
  EXPECT_EQ(HomeworkSelection::Get().classes[0].name, firstClass_);
}

// ---- the whole road --------------------------------------------------------------

// A teacher without a service in use goes through the five real pages with
// the demo world's books, as a user clicks them, and the homework reaches
// the service with its class and resource; "继续布置作业" starts over.
TEST_F(HomeworkMgrTest, AHomeworkGoesThroughTheFivePagesAndReachesTheService) {
  // The sign-in's answer on the service in use does not read: none in use.
  ASSERT_TRUE(service_.QueueCannedAnswer(kSubscribedServicePath, 200, "<html>busy</html>", "text/html"));
  SignInDemoTeacher();
  ASSERT_EQ(GetUserObj().GetCurrentService().id, 0);
  OpenWizard();
  VisitWizardTab();
  ASSERT_EQ(Shown(), HomeworkMgr::kServicePage);

  // Page 1: the first service.
  std::vector<CControlUI*> services = FindAll(FirstSelectService::kOptionName);
  ASSERT_FALSE(services.empty());
  ASSERT_EQ(services[0]->GetUserData(), std::to_string(demo::kServiceIds[0]));
  ClickOn(services[0]);
  Press(FirstSelectService::kOkButtonName);
  ASSERT_EQ(Shown(), HomeworkMgr::kTargetsPage);
  EXPECT_EQ(GetUserObj().GetCurrentService().id, demo::kServiceIds[0]);

  // Page 2: the first class.
  ClickFirstClass();
  Press(SecondSelectTaskObj::kNextButton);
  ASSERT_EQ(Shown(), HomeworkMgr::kBookPage);

  // Page 3: the first book opens at its first chapter; the first resource.
  ThirdSelectBook* books = Wizard()->GetBookPage();
  driver_->Render();
  std::vector<CControlUI*> bookButtons = FindAll(ThirdSelectBook::kBookButton);
  ASSERT_FALSE(bookButtons.empty());
  ClickOn(bookButtons[0]);
  ASSERT_TRUE(win::PumpMessagesUntil([&] { return books->IsIdle(); }, 60000));
  driver_->Pump();
  ASSERT_EQ(books->GetInnerTab(), 1);
  // The first chapter in view with resources (a section may have none).
  std::vector<CControlUI*> ticks;
  driver_->Render();
  const std::vector<CControlUI*> chapters = FindAll(ThirdSelectBook::kChapterNode);
  for (std::size_t i = 0; i < chapters.size() && ticks.empty(); ++i) {
    if (!chapters[i]->IsVisible() || chapters[i]->GetPos().bottom > driver_->Manager().GetClientSize().cy) continue;
    ClickOn(chapters[i]);
    ASSERT_TRUE(win::PumpMessagesUntil([&] { return books->IsIdle(); }, 60000));
    driver_->Pump();
    driver_->Render();
    ticks = FindAll(ThirdSelectBook::kTickOption);
  }
  SaveScreenshot("homework_mgr_chapter");
  ASSERT_FALSE(ticks.empty()) << "no chapter in view has resources";
  ClickOn(ticks[0]);
  ASSERT_EQ(HomeworkSelection::Get().resources.size(), 1u);
  const BookResourceRecord chosen = HomeworkSelection::Get().resources[0];
  Press(ThirdSelectBook::kNextButton);
  ASSERT_EQ(Shown(), HomeworkMgr::kTaskPage);

  // Page 4: as it fills itself in; publish.
  ASSERT_TRUE(service_.ForgetRequests());
  Press(ForthTaskPage::kPublishButton);
  EXPECT_TRUE(messages_.empty()) << messages_[0].text;
  ASSERT_EQ(Shown(), HomeworkMgr::kPublishedPage);
  std::vector<standin::testing::RecordedRequest> published = service_.RequestsTo(kPublishPath);
  ASSERT_EQ(published.size(), 1u);
  const std::string& body = published[0].body;
  EXPECT_NE(body.find("\"classList\""), std::string::npos) << body;
  EXPECT_NE(body.find(HomeworkSelection::Get().classes.at(0).id), std::string::npos) << body;
  EXPECT_NE(body.find(chosen.versionId), std::string::npos) << body;
  SaveScreenshot("homework_mgr_published");

  // Page 5: another homework, for the same book.
  Press(FifthPublishPage::kContinueButtonName);
  EXPECT_EQ(Shown(), HomeworkMgr::kTargetsPage);
  EXPECT_EQ(HomeworkSelection::Get().publishType, HomeworkSelection::kNoTargets);
  EXPECT_TRUE(HomeworkSelection::Get().classes.empty());
  ASSERT_EQ(HomeworkSelection::Get().resources.size(), 1u);
  EXPECT_TRUE(HomeworkSelection::Get().resources[0].SameResource(chosen));
}

// ---- the published page's ways on -------------------------------------------------

TEST_F(HomeworkMgrTest, ViewingTheHomeworkShowsTheCheckingTabAndLeavesTheTargetsPage) {
  OpenWizard();
  VisitWizardTab();
  StartOn(HomeworkMgr::kPublishedPage);
  window_->programMessages.clear();
  ASSERT_TRUE(Click(FifthPublishPage::kViewButtonName));
  win::PumpMessages();
  EXPECT_TRUE(Find<COptionUI>(wizard_testing::kCheckOption)->IsSelected());
  EXPECT_EQ(FrameTab(), 1);
  EXPECT_EQ(ShowCheckPageMessages(), 1);
  EXPECT_EQ(Shown(), HomeworkMgr::kTargetsPage);
  // The frame resets the wizard when the teacher comes back.
  ASSERT_TRUE(Click(wizard_testing::kAssignOption));
  EXPECT_EQ(FrameTab(), 0);
  EXPECT_EQ(Shown(), HomeworkMgr::kTargetsPage);
}

TEST_F(HomeworkMgrTest, AssigningAnotherClearsTheTargetsAndKeepsTheContent) {
  OpenWizard();
  VisitWizardTab();
  ChooseEverything();
  StartOn(HomeworkMgr::kPublishedPage);
  window_->programMessages.clear();
  ASSERT_TRUE(Click(FifthPublishPage::kContinueButtonName));
  win::PumpMessages();
  EXPECT_EQ(Shown(), HomeworkMgr::kTargetsPage);
  EXPECT_EQ(FrameTab(), 0);
  EXPECT_EQ(ShowCheckPageMessages(), 0);
  const HomeworkSelection& s = HomeworkSelection::Get();
  EXPECT_EQ(s.publishType, HomeworkSelection::kNoTargets);
  EXPECT_TRUE(s.classes.empty());
  EXPECT_TRUE(s.students.empty());
  EXPECT_EQ(s.chapter.id, "c-1");
  EXPECT_EQ(s.resources.size(), 1u);
}

// ---- the chosen resources ---------------------------------------------------------

// Two records are the same resource when the seven fields that name it are
// equal, texts compared exactly; the wizard's settings, the flags and the
// place in the answer do not count. A lookup takes the first match.
TEST(HomeworkMgrSelection, SameResourceComparesTheNamingFieldsOnly) {
  struct Case {
    const char* change;
    std::function<void(BookResourceRecord&)> apply;
    bool same;
  };
  const Case cases[] = {
      {"nothing", [](BookResourceRecord&) {}, true},
      {"checkedSections", [](BookResourceRecord& r) { r.checkedSections = "apple,pear"; }, true},
      {"speekingType", [](BookResourceRecord& r) { r.speekingType = 3; }, true},
      {"readTimes", [](BookResourceRecord& r) { r.readTimes = 2; }, true},
      {"position", [](BookResourceRecord& r) { r.position = 7; }, true},
      {"flags", [](BookResourceRecord& r) { r.flag1 = r.flag2 = true; }, true},
      {"packageCatalogueId", [](BookResourceRecord& r) { r.packageCatalogueId = "pc-2"; }, false},
      {"moduleId", [](BookResourceRecord& r) { r.moduleId = 15; }, false},
      {"moduleName", [](BookResourceRecord& r) { r.moduleName = "听说训练"; }, false},
      {"parentVersionId", [](BookResourceRecord& r) { r.parentVersionId = "p-2"; }, false},
      {"versionId", [](BookResourceRecord& r) { r.versionId = "v-other"; }, false},
      {"resourceName", [](BookResourceRecord& r) { r.resourceName = "Hello!"; }, false},
      {"resourceName's case", [](BookResourceRecord& r) { r.resourceName = "hello"; }, false},
      {"resourceType", [](BookResourceRecord& r) { r.resourceType = "992a5055-e9d0-453f-ab40-666b4d7030bb"; }, false},
  };
  const BookResourceRecord chosen = SomeResource("Hello");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    BookResourceRecord other = chosen;
    c.apply(other);
    EXPECT_EQ(chosen.SameResource(other), c.same);
    EXPECT_EQ(other.SameResource(chosen), c.same);

    HomeworkSelection selection;
    selection.resources = {SomeResource("Bye"), chosen, chosen};
    selection.resources[2].checkedSections = "the second copy";
    BookResourceRecord* found = selection.FindResource(other);
    EXPECT_EQ(found, c.same ? &selection.resources[1] : nullptr);
  }
}

// ---- the step header ------------------------------------------------------------

int CentreX(CControlUI* control) { return (control->GetPos().left + control->GetPos().right) / 2; }

TEST(HomeworkMgrStepHeader, TitlesSummariesAndMarkersShareOneCentreAtAnyWidth) {
  CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
  const std::string skin = CPaintManagerUI::GetResourcePath();
  struct Case {
    int step;
    int width;
    std::array<const char*, 3> markers;
    std::array<DWORD, 3> titleColours;
  };
  constexpr DWORD kGreen = 0xFF19B200, kGrey = 0xFF333333;
  const Case cases[] = {
      {0, 1000, {"tasklane/green.png", "tasklane/gray.png", "tasklane/gray.png"}, {kGreen, kGrey, kGrey}},
      {1, 1000, {"tasklane/green2.png", "tasklane/green.png", "tasklane/gray.png"}, {kGreen, kGreen, kGrey}},
      {2, 1000, {"tasklane/green2.png", "tasklane/green2.png", "tasklane/green.png"}, {kGreen, kGreen, kGreen}},
      {1, 757, {"tasklane/green2.png", "tasklane/green.png", "tasklane/gray.png"}, {kGreen, kGreen, kGrey}},
      {2, 1366, {"tasklane/green2.png", "tasklane/green2.png", "tasklane/green.png"}, {kGreen, kGreen, kGreen}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("step " + std::to_string(c.step) + ", width " + std::to_string(c.width));
    WizardStepHeader header;
    toolkit::testing::TestWindow window([&](CPaintManagerUI& manager) {
      ZBaseDialog::AddStandardFonts(manager);
      auto* root = new ZVerticalBox;
      header = BuildWizardStepHeader(c.step, skin);
      root->Add(header.box);
      return root;
    });
    ASSERT_NE(window.CreateSized(c.width, 300), nullptr);
    toolkit::testing::WindowDriver driver(window);
    driver.Render();
    EXPECT_EQ(header.box->GetHeight(), WizardStepHeader::kHeight);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      // Flexible shares that do not divide evenly leave a pixel or two.
      const int marker = CentreX(header.markers[i]);
      EXPECT_NEAR(CentreX(header.titles[i]), marker, 3);
      EXPECT_NEAR(CentreX(header.summaries[i]), marker, 3);
      // The marker sits in the middle of its third of the inset width.
      const int inner = c.width - 2 * WizardStepHeader::kSideInset;
      EXPECT_NEAR(marker, WizardStepHeader::kSideInset + inner * (2 * i + 1) / 6, 3);
      EXPECT_EQ(header.titles[i]->GetHeight(), 25);
      EXPECT_EQ(header.summaries[i]->GetHeight(), 20);
      EXPECT_EQ(header.markers[i]->GetBkImage(), "file='" + skin + c.markers[i] + "'");
      EXPECT_EQ(header.titles[i]->GetTextColor(), c.titleColours[i]);
      EXPECT_NE(header.summaries[i]->GetTextStyle() & DT_END_ELLIPSIS, 0u);
    }
    EXPECT_EQ(header.titles[0]->GetText(), "布置对象");
    EXPECT_EQ(header.titles[1]->GetText(), "选择内容");
    EXPECT_EQ(header.titles[2]->GetText(), "作业留言");
  }
}

}  // namespace
