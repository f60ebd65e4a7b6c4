// The assignment wizard on the offscreen host as the main frame holds it,
// for the tests of the wizard's pages: a window of the main frame's class
// (so GetMainFrameWindow and FindWindow by class find it) with a left bar
// of the frame's width holding its first two options and a tab layout
// (the frame's page area) whose tab 0 holds the wizard's
// container named as the frame names it (or a page a test builds); a
// teacher of the demo world signed in against the stand-in service started
// for the test, the user object loaded as a sign-in leaves it; the wizard's
// message boxes recorded instead of shown.
//
// What it is not: a copy of the main frame. It answers only what the wizard
// reaches: 11055 and the check-homework option show the frame's tab 1, and
// VisitWizardTab does what the frame does when tab 0 is chosen.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assign/wizard_message.h"
#include "platform/toolkit/testing/window_driver.h"
#include "standins/service/testing/standin_service_process.h"

class HomeworkMgr;

namespace wizard_testing {

inline constexpr char kWizardName[] = "ZFixUpPage_布置作业页面";
inline constexpr char kAssignOption[] = "CMainOptUI_布置作业";
inline constexpr char kCheckOption[] = "CMainOptUI_检查作业";
inline constexpr char kFrameTabs[] = "CTabLayoutUI_框架页面标签";
inline constexpr UINT kMsgShowCheckPage = 11055;
inline constexpr int kLeftBarWidth = 91;
// The main frame's size: its pages get 949 x 700.
inline constexpr int kFrameWidth = 1040;
inline constexpr int kFrameHeight = 700;

// What a sign-in with the service leaves: token, teacher, services with
// the current one, schools, classes and their members; and the class cache
// loaded, as the class page leaves it. For every host of the pages, the
// GTK one included.
void SignInAs(const char* account, const char* password, const char* mobile);
void SignInDemoTeacher();     // services 11 and 12, 11 in use
void SignInUnboundTeacher();  // five services, none in use

// The controls named `name` in the tree below `root` (itself included), in
// tree order.
std::vector<CControlUI*> Named(CControlUI* root, const std::string& name);
std::vector<std::string> TextsOf(const std::vector<CControlUI*>& controls);
POINT Centre(const CControlUI* control);

// One message box the wizard asked for.
struct WizardMessageRecord {
  HWND parent = nullptr;
  std::string text;
  UINT flags = 0;
};

// The main window's stand-in: records every message of the program's own
// range (WM_USER and above) that reaches it, then lets the paint manager's
// filters (the pages) see it too.
class WizardMainWindow : public toolkit::testing::TestWindow {
 public:
  using TestWindow::TestWindow;
  std::vector<UINT> programMessages;

 protected:
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
};

class WizardTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  // The stand-in runs, the demo teacher is signed in, boxes are recorded.
  void SetUp() override;
  void TearDown() override;

  // Builds the main window (the frame's size by default) with a new HomeworkMgr
  // in the frame's tab 0; the wizard shows its own first tab, as after the
  // frame's construction. `prepare` sees the container before it joins the
  // window (before any page's DoInit).
  void OpenWizard(int width = kFrameWidth, int height = kFrameHeight, const std::function<void(HomeworkMgr&)>& prepare = {});
  // The same window with the control `build` makes in the frame's tab 0
  // instead (a page tested on its own).
  void OpenWithPage(const std::function<CControlUI*()>& build, int width = kFrameWidth,
                    int height = kFrameHeight);
  // What the main frame does when the teacher opens tab 0: select it, reset
  // the wizard.
  void VisitWizardTab();

  HomeworkMgr* Wizard() const;
  int FrameTab() const;  // the frame's shown tab: 0 wizard, 1 checking
  CControlUI* Find(const std::string& name) const;
  template <typename T>
  T* Find(const std::string& name) const {
    return dynamic_cast<T*>(Find(name));
  }
  // Every control of the window with that name, in tree order.
  std::vector<CControlUI*> FindAll(const std::string& name) const;
  // A click as a user makes it (the control must be shown); false when the
  // press did not reach it.
  bool Click(const std::string& name);
  // A "click" notification from a control of that name that is not in the
  // window: what the container does for a name, whatever control sends it.
  void NotifyClickFrom(const std::string& name);
  // Paints the window and keeps it as an artifact "<name>.png"; its path.
  std::string SaveScreenshot(const std::string& name);

  std::vector<std::string> MessageTexts() const;

  standin::testing::StandinServiceProcess service_;
  std::vector<WizardMessageRecord> messages_;
  std::unique_ptr<WizardMainWindow> window_;
  std::unique_ptr<toolkit::testing::WindowDriver> driver_;

 private:
  std::unique_ptr<ScopedWizardMessage> recorder_;
  HomeworkMgr* wizard_ = nullptr;
};

}  // namespace wizard_testing
