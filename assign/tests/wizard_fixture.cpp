#include "assign/tests/wizard_fixture.h"

#include <utility>

#include "assign/homework_mgr.h"
#include "assign/homework_selection.h"
#include "platform/toolkit/testing/artifacts.h"
#include "platform/win/message.h"
#include "service/web_api_obj.h"
#include "shell/project_module_controller.h"
#include "standins/service/demo_data.h"
#include "testing/tree_paths.h"
#include "ui/base_dialog.h"
#include "userdata/class_cache.h"
#include "userdata/user_obj.h"

namespace wizard_testing {

namespace {

namespace demo = standin::demo;

void CollectNamed(CControlUI* root, const std::string& name, std::vector<CControlUI*>& out) {
  if (!root) return;
  if (root->GetName() == name) out.push_back(root);
  if (auto* container = dynamic_cast<CContainerUI*>(root)) {
    for (int i = 0; i < container->GetCount(); ++i) CollectNamed(container->GetItemAt(i), name, out);
  }
}

COptionUI* FrameOption(const char* name, const char* text) {
  auto* option = new COptionUI;
  option->SetName(name);
  option->SetText(text);
  option->SetGroup("wizardfixtureframe");
  option->SetFixedHeight(60);
  option->SetTextColor(0xFFFFFFFF);
  return option;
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

POINT Centre(const CControlUI* control) {
  const RECT& rc = control->GetPos();
  return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

LRESULT WizardMainWindow::HandleCustomMessage(UINT uMsg, WPARAM, LPARAM, bool& bHandled) {
  if (uMsg >= WM_USER) programMessages.push_back(uMsg);
  if (uMsg == kMsgShowCheckPage) {
    if (auto* tabs = dynamic_cast<CTabLayoutUI*>(m_PaintManager.FindControl(kFrameTabs))) tabs->SelectItem(1);
  }
  bHandled = false;  // the pages' message filters see it as in the real frame
  return 0;
}

void WizardTest::SetUpTestSuite() {
  ASSERT_TRUE(CProjectModuleController::GetInstance()->LoadFromResource());
  CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
}

void WizardTest::SetUp() {
  ASSERT_TRUE(service_.IsRunning()) << service_.error();
  HomeworkSelection::Get() = HomeworkSelection{};
  ClearClassCache();
  recorder_ = std::make_unique<ScopedWizardMessage>(
      [this](HWND parent, const std::string& text, UINT flags) { messages_.push_back({parent, text, flags}); });
  SignInDemoTeacher();
}

void WizardTest::TearDown() {
  driver_.reset();
  window_.reset();
  wizard_ = nullptr;
  SetMainFrameWindow(nullptr);
  win::PumpMessages();
  recorder_.reset();
  ClearClassCache();
  HomeworkSelection::Get() = HomeworkSelection{};
  GetUserObj().StopWorkThread();
}

void SignInAs(const char* account, const char* password, const char* mobile) {
  ZWebApiObj::ReleaseInstance(ZWebApiObj::GetInstance());
  ZWebApiObj* client = ZWebApiObj::GetInstance();
  ASSERT_EQ(client->GetInfoBase(account, password, ""), "success");
  sUserInfo info = client->CopyUserInfo();
  GetUserObj().SetBoundMobile(mobile);
  GetUserObj().DeleteClassObjects();
  GetUserObj().DeleteSchoolObjects();
  GetUserObj().InitUserData(info);
  // The class page fills the cache in the program; the targets page reads it.
  ClearClassCache();
  ASSERT_TRUE(LoadClassCache(false).ok);
}

void SignInDemoTeacher() {
  SignInAs(demo::kTeacherAccount, demo::kTeacherPassword, demo::kTeacherMobile);
}

void SignInUnboundTeacher() {
  SignInAs(demo::kUnboundTeacherAccount, demo::kUnboundTeacherPassword, "");
}

void WizardTest::OpenWizard(int width, int height, const std::function<void(HomeworkMgr&)>& prepare) {
  OpenWithPage(
      [this, prepare] {
        wizard_ = new HomeworkMgr;
        wizard_->SetName(kWizardName);
        if (prepare) prepare(*wizard_);
        return wizard_;
      },
      width, height);
}

void WizardTest::OpenWithPage(const std::function<CControlUI*()>& build, int width, int height) {
  window_ = std::make_unique<WizardMainWindow>(
      [build](CPaintManagerUI& manager) {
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
        tabs->Add(build());
        auto* checking = new CControlUI;
        checking->SetName("checking page");
        tabs->Add(checking);
        root->Add(tabs);
        return root;
      },
      CProjectModuleController::GetInstance()->mainWindowClass);
  window_->onNotify = [this](TNotifyUI& msg) {
    if (msg.sType != "selectchanged" || !msg.pSender) return;
    auto* option = dynamic_cast<COptionUI*>(msg.pSender);
    if (!option || !option->IsSelected()) return;
    if (msg.pSender->GetName() == kCheckOption) {
      if (auto* tabs = Find<CTabLayoutUI>(kFrameTabs)) tabs->SelectItem(1);
    } else if (msg.pSender->GetName() == kAssignOption) {
      VisitWizardTab();
    }
  };
  ASSERT_NE(window_->CreateSized(width, height), nullptr);
  SetMainFrameWindow(window_->GetHWND());
  window_->ShowWindow(true, false);
  driver_ = std::make_unique<toolkit::testing::WindowDriver>(*window_);
  driver_->Render();
}

void WizardTest::VisitWizardTab() {
  if (auto* tabs = Find<CTabLayoutUI>(kFrameTabs)) tabs->SelectItem(0);
  if (wizard_) wizard_->Reset();
  driver_->Pump();
}

HomeworkMgr* WizardTest::Wizard() const { return wizard_; }

int WizardTest::FrameTab() const {
  auto* tabs = Find<CTabLayoutUI>(kFrameTabs);
  return tabs ? tabs->GetCurSel() : -1;
}

CControlUI* WizardTest::Find(const std::string& name) const { return driver_->Find(name); }

std::vector<CControlUI*> WizardTest::FindAll(const std::string& name) const {
  return Named(driver_->Manager().GetRoot(), name);
}

bool WizardTest::Click(const std::string& name) {
  const bool reached = driver_->Click(name);
  driver_->Pump();
  return reached;
}

void WizardTest::NotifyClickFrom(const std::string& name) {
  CButtonUI sender;
  sender.SetName(name);
  driver_->Manager().SendNotify(&sender, "click");
  driver_->Pump();
}

std::string WizardTest::SaveScreenshot(const std::string& name) {
  const std::string path = toolkit::testing::ArtifactPath(name + ".png");
  EXPECT_TRUE(driver_->SavePng(path)) << path;
  return path;
}

std::vector<std::string> WizardTest::MessageTexts() const {
  std::vector<std::string> texts;
  for (const WizardMessageRecord& m : messages_) texts.push_back(m.text);
  return texts;
}

}  // namespace wizard_testing
