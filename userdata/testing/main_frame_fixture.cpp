/*
 * Test support for the main frame's pages: control finders, a sign-in that rebuilds the user
 * object and class cache, and a fixture window of the main frame's class with a two-option left
 * bar and a tab layout. SetUp signs in the demo teacher before each test. OpenWithPage builds the
 * window, registers it as the main frame and hands it to a driver, through which Find, Click and
 * the screenshot work. TearDown destroys the driver before the window, clears the main-frame
 * handle, pumps the remaining messages, then empties the cache and stops the user object's worker.
 */
#include "userdata/testing/main_frame_fixture.h"

#include "platform/toolkit/testing/artifacts.h"
#include "platform/win/message.h"
#include "service/web_api_obj.h"
#include "shell/project_module_controller.h"
#include "standins/service/demo_data.h"
#include "testing/tree_paths.h"
#include "ui/base_dialog.h"
#include "ui/z_layout_helpers.h"
#include "userdata/class_cache.h"
#include "userdata/user_obj.h"

namespace frame_testing {

namespace {

namespace demo = standin::demo;

// Depth-first with the parent before its children, so matches come in tree order. Only containers
// are descended into, and a null root adds nothing.
void CollectNamed(CControlUI* root, const std::string& name, std::vector<CControlUI*>& out) {
  if (!root) return;
  if (root->GetName() == name) out.push_back(root);
  if (auto* container = dynamic_cast<CContainerUI*>(root)) {
    for (int i = 0; i < container->GetCount(); ++i) CollectNamed(container->GetItemAt(i), name, out);
  }
}

// Both options share one group, so at most one of them is selected at a time.
COptionUI* FrameOption(const char* name, const char* text) {
  auto* option = new COptionUI;
  option->SetName(name);
  option->SetText(text);
  option->SetGroup("mainframefixture");
  option->SetFixedHeight(60);
  option->SetTextColor(0xFFFFFFFF);
  return option;
}

// Fills the tab the test does not build, so that tab indices 0 and 1 both exist.
CControlUI* Placeholder(const char* name) {
  auto* control = new CControlUI;
  control->SetName(name);
  return control;
}

}  // namespace

std::vector<CControlUI*> Named(CControlUI* root, const std::string& name) {
  std::vector<CControlUI*> found;
  CollectNamed(root, name, found);
  return found;
}

std::vector<std::string> TextsOf(const std::vector<CControlUI*>& controls) {
  std::vector<std::string> texts;
  for (const CControlUI* control : controls) texts.push_back(control->GetText());
  return texts;
}

// Integer midpoint of the control's position: left 10 and right 21 give x 15.
POINT Centre(const CControlUI* control) {
  const RECT& rc = control->GetPos();
  return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

LRESULT MainFrameWindow::HandleCustomMessage(UINT uMsg, WPARAM, LPARAM, bool& bHandled) {
  // Every message at or above WM_USER is recorded, whatever it is; 11055 also switches to tab 1,
  // the checking page.
  if (uMsg >= WM_USER) programMessages.push_back(uMsg);
  if (uMsg == kMsgShowCheckPage) {
    if (auto* tabs = dynamic_cast<CTabLayoutUI*>(m_PaintManager.FindControl(kFrameTabs))) tabs->SelectItem(1);
  }
  bHandled = false;  // the pages' message filters see it as in the real frame
  return 0;
}

void SignInAs(const char* account, const char* password, const char* mobile) {
  // An earlier sign-in's queries of its classes may still call the client.
  GetUserObj().StopWorkThread();
  // Releasing the instance and getting it again gives a fresh client. A sign-in that does not
  // answer "success" ends this function and fails the test.
  ZWebApiObj::ReleaseInstance(ZWebApiObj::GetInstance());
  ZWebApiObj* client = ZWebApiObj::GetInstance();
  ASSERT_EQ(client->GetInfoBase(account, password, ""), "success");
  sUserInfo info = client->CopyUserInfo();
  GetUserObj().SetBoundMobile(mobile);
  // The old class and school objects go before InitUserData builds the new teacher's.
  GetUserObj().DeleteClassObjects();
  GetUserObj().DeleteSchoolObjects();
  GetUserObj().InitUserData(info);
  // The class page fills the cache in the program; the targets page reads it.
  ClearClassCache();
  // Without refresh, the load copies the user object's classes and members and asks the service
  // for no members.
  ASSERT_TRUE(LoadClassCache(false).ok);
}

void SignInDemoTeacher() { SignInAs(demo::kTeacherAccount, demo::kTeacherPassword, demo::kTeacherMobile); }

void SignInUnboundTeacher() { SignInAs(demo::kUnboundTeacherAccount, demo::kUnboundTeacherPassword, ""); }

void MainFrameTest::SetUpTestSuite() {
  ASSERT_TRUE(CProjectModuleController::GetInstance()->LoadFromResource());
  // The resource path is set once per suite, before any window loads images from it.
  CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
}

void MainFrameTest::SetUp() {
  ASSERT_TRUE(service_.IsRunning()) << service_.error();
  ClearClassCache();
  SignInDemoTeacher();
}

void MainFrameTest::TearDown() {
  // The driver goes before the window it was built on. The main-frame handle is cleared so nothing
  // is sent to the destroyed window. Pumping then drains queued messages before the cache is
  // cleared and the worker stopped.
  driver_.reset();
  window_.reset();
  SetMainFrameWindow(nullptr);
  win::PumpMessages();
  ClearClassCache();
  GetUserObj().StopWorkThread();
}

void MainFrameTest::OpenWithPage(const std::function<CControlUI*()>& build, int tab, int width, int height) {
  window_ = std::make_unique<MainFrameWindow>(
      [build, tab](CPaintManagerUI& manager) {
        ZBaseDialog::AddStandardFonts(manager);
        // The frame's left bar (91 wide) and its page tabs beside it: a
        // window of 1040 x 700 gives the pages the frame's 949 x 700.
        auto* root = new ZHorizontalBox;
        root->SetBkColor(0xFFFFFFFF);
        auto* bar = new ZVerticalBox;
        bar->SetFixedWidth(kLeftBarWidth);
        bar->SetBkColor(0xFF19B200);
        bar->Add(FrameOption(kAssignOption, "布置作业"));
        bar->Add(FrameOption(kCheckOption, "检查作业"));
        root->Add(bar);
        auto* tabs = new CTabLayoutUI;
        tabs->SetName(kFrameTabs);
        // Only tab `tab` calls build; the other tab gets a placeholder, so build runs once.
        tabs->Add(tab == 0 ? build() : Placeholder("assign page"));
        tabs->Add(tab == 1 ? build() : Placeholder("checking page"));
        tabs->SelectItem(tab);
        root->Add(tabs);
        return root;
      },
      CProjectModuleController::GetInstance()->mainWindowClass);
  // Switches tabs the way the frame does. Only an option that has just become selected acts, and
  // the assign option calls OnAssignTabShown after showing tab 0.
  window_->onNotify = [this](TNotifyUI& msg) {
    if (msg.sType != "selectchanged" || !msg.pSender) return;
    auto* option = dynamic_cast<COptionUI*>(msg.pSender);
    if (!option || !option->IsSelected()) return;
    if (msg.pSender->GetName() == kCheckOption) {
      if (auto* tabs = Find<CTabLayoutUI>(kFrameTabs)) tabs->SelectItem(1);
    } else if (msg.pSender->GetName() == kAssignOption) {
      if (auto* tabs = Find<CTabLayoutUI>(kFrameTabs)) tabs->SelectItem(0);
      OnAssignTabShown();
    }
  };
  ASSERT_NE(window_->CreateSized(width, height), nullptr);
  // The window is registered as the main frame before it is shown and first rendered, so pages
  // looking for the main window find it.
  SetMainFrameWindow(window_->GetHWND());
  window_->ShowWindow(true, false);
  driver_ = std::make_unique<toolkit::testing::WindowDriver>(*window_);
  driver_->Render();
}

int MainFrameTest::FrameTab() const {
  auto* tabs = Find<CTabLayoutUI>(kFrameTabs);
  // -1 when no tab layout of that name is found.
  return tabs ? tabs->GetCurSel() : -1;
}

CControlUI* MainFrameTest::Find(const std::string& name) const { return driver_->Find(name); }

std::vector<CControlUI*> MainFrameTest::FindAll(const std::string& name) const {
  return Named(driver_->Manager().GetRoot(), name);
}

// Pumps after the click so the messages it posted have run before the test checks anything. The
// result says only whether the press reached the control.
bool MainFrameTest::Click(const std::string& name) {
  const bool reached = driver_->Click(name);
  driver_->Pump();
  return reached;
}

void MainFrameTest::NotifyClickFrom(const std::string& name) {
  // A local button that is never added to the window sends the notification, so handlers react to
  // the name alone. The pump then runs what they posted.
  CButtonUI sender;
  sender.SetName(name);
  driver_->Manager().SendNotify(&sender, "click");
  driver_->Pump();
}

std::string MainFrameTest::SaveScreenshot(const std::string& name) {
  const std::string path = toolkit::testing::ArtifactPath(name + ".png");
  // A failed save is reported as a test failure, but the path is still returned.
  EXPECT_TRUE(driver_->SavePng(path)) << path;
  return path;
}

}  // namespace frame_testing
