// The wizard's container in a window of the main frame's class, the demo
// teacher signed in against the stand-in: its build, the resets the main
// frame asks for, the page-flow table, the checks that keep a page, the
// order in which pages and container see a click, and the step header's
// grid.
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
#include "platform/win/message.h"
#include "standins/service/demo_data.h"
#include "ui/base_dialog.h"
#include "ui/message_box.h"
#include "userdata/user_obj.h"

namespace {

namespace demo = standin::demo;
using wizard_testing::WizardTest;

constexpr char kPublishPath[] = "/v1/vestrawork/publish_work";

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
  // A click on the named control when the window shows it; a click
  // notification from a control of that name otherwise (a page that does
  // not yet have the button).
  void Press(const std::string& name) {
    std::vector<CControlUI*> found = FindAll(name);
    if (!found.empty() && found[0]->IsVisible()) {
      ASSERT_TRUE(Click(name)) << name;
    } else {
      NotifyClickFrom(name);
    }
  }
};

// ---- build ---------------------------------------------------------------------

TEST_F(HomeworkMgrTest, HoldsTheTitleAndTheFivePagesInOrderOnWhite) {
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
    EXPECT_EQ(pages[i]->GetBkColor(), 0xFFFFFFFFu) << i;
  }
  // Nothing is selected before the frame's first visit: the first tab.
  EXPECT_EQ(Shown(), HomeworkMgr::kServicePage);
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
      {"demo teacher, a service in use", [this] { SignInDemoTeacher(); }, demo::kSubscribedServiceId,
       HomeworkMgr::kTargetsPage},
      {"teacher without a service", [this] { SignInUnboundTeacher(); }, 0, HomeworkMgr::kServicePage},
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
  auto targetsChosen = [] {
    HomeworkSelection::Get().publishType = HomeworkSelection::kWholeClasses;
    HomeworkSelection::Get().classes = {{"三年级(1)班", "52011"}};
  };
  auto resourceChosen = [] { HomeworkSelection::Get().resources = {SomeResource("Hello")}; };
  auto nothing = [] {};
  const Step steps[] = {
      {"secondNextBtn", HomeworkMgr::kTargetsPage, targetsChosen, HomeworkMgr::kBookPage, {}},
      {"thirdPrevBtn", HomeworkMgr::kBookPage, nothing, HomeworkMgr::kTargetsPage, {}},
      {"thirdNextBtn", HomeworkMgr::kBookPage, resourceChosen, HomeworkMgr::kTaskPage, {}},
      {"thirdNextBtn", HomeworkMgr::kBookPage, nothing, HomeworkMgr::kBookPage, {HomeworkMgr::kNoResourceText}},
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
    step.arrange();
    StartOn(step.from);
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
  Press("thirdNextBtn");
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, "老师，请选择作业内容！");
  EXPECT_EQ(messages_[0].flags, MB_FLAG_WARNING);
  EXPECT_EQ(messages_[0].parent, window_->GetHWND());
  EXPECT_EQ(Shown(), HomeworkMgr::kBookPage);
}

TEST_F(HomeworkMgrTest, AFailedPublicationShowsItsTextAsAnErrorAndKeepsPageFour) {
  OpenWizard();
  VisitWizardTab();
  ChooseEverything();
  StartOn(HomeworkMgr::kTaskPage);
  ASSERT_TRUE(service_.QueueCannedAnswer(kPublishPath, 200, "<html>busy</html>", "text/html"));
  Press("forthpublishBtn");
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, "返回错误");
  EXPECT_EQ(messages_[0].flags, MB_FLAG_ERROR);
  EXPECT_EQ(messages_[0].parent, window_->GetHWND());
  EXPECT_EQ(Shown(), HomeworkMgr::kTaskPage);
  // Nothing chosen is lost: the teacher can try again.
  const HomeworkSelection& s = HomeworkSelection::Get();
  EXPECT_EQ(s.publishType, HomeworkSelection::kStudentsOfOneClass);
  EXPECT_EQ(s.students.size(), 2u);
  EXPECT_EQ(s.resources.size(), 1u);
}

// Page 2 lives inside the container; whatever a page does on a click
// happens before the container's check. A probe inside page 2 plays page
// 2's collecting of the targets.
class CollectingProbe : public CControlUI, public INotifyUI {
 public:
  ~CollectingProbe() override {
    if (m_pManager) m_pManager->RemoveNotifier(this);
  }
  void DoInit() override {
    if (m_pManager) m_pManager->AddNotifier(this);
  }
  void Notify(TNotifyUI& msg) override {
    if (msg.sType != "click" || !msg.pSender || msg.pSender->GetName() != "secondNextBtn") return;
    HomeworkSelection::Get().publishType = HomeworkSelection::kWholeClasses;
    HomeworkSelection::Get().classes = {{"三年级(2)班", "52012"}};
    ++collected;
  }
  int collected = 0;
};

TEST_F(HomeworkMgrTest, APageSeesAClickBeforeTheContainerChecksIt) {
  CollectingProbe* probe = nullptr;
  OpenWizard(1000, 640, [&probe](HomeworkMgr& wizard) {
    probe = new CollectingProbe;
    probe->SetFixedHeight(1);
    wizard.GetTargetsPage()->Add(probe);
  });
  VisitWizardTab();
  ASSERT_EQ(Shown(), HomeworkMgr::kTargetsPage);
  ASSERT_EQ(HomeworkSelection::Get().publishType, HomeworkSelection::kNoTargets);
  Press("secondNextBtn");
  EXPECT_EQ(probe->collected, 1);
  EXPECT_EQ(Shown(), HomeworkMgr::kBookPage) << "the container checked before the page collected";
  EXPECT_TRUE(messages_.empty());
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

// ---- the step header ------------------------------------------------------------

int CentreX(CControlUI* control) { return (control->GetPos().left + control->GetPos().right) / 2; }

TEST(HomeworkMgrStepHeader, TitlesSummariesAndMarkersShareOneCentreAtAnyWidth) {
  CPaintManagerUI::SetResourcePath(BRELO_SKIN_DIR "/Images1/");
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
