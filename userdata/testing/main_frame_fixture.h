// The main frame on the offscreen host, for the tests of the frame's pages:
// a window of the main frame's class (so GetMainFrameWindow and FindWindow
// by class find it) with a left bar of the frame's width holding its first
// two options and a tab layout (the frame's page area) whose tab 0 or 1
// holds the page a test builds; a teacher of the demo world signed in
// against the stand-in service started for the test, the user object loaded
// as a sign-in leaves it.
//
// What it is not: a copy of the main frame. It answers only what the pages
// reach: 11055 and the check-homework option show the frame's tab 1, the
// assign option tab 0.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/testing/window_driver.h"
#include "standins/service/testing/standin_service_process.h"

namespace frame_testing {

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

// The main window's stand-in: records every message of the program's own
// range (WM_USER and above) that reaches it, then lets the paint manager's
// filters (the pages) see it too.
class MainFrameWindow : public toolkit::testing::TestWindow {
 public:
  using TestWindow::TestWindow;
  std::vector<UINT> programMessages;

 protected:
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
};

class MainFrameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  // The stand-in runs and the demo teacher is signed in.
  void SetUp() override;
  void TearDown() override;

  // Builds the main window (the frame's size by default) with the control
  // `build` makes in the frame's tab `tab` (0 or 1, shown) and a plain
  // control in the other.
  void OpenWithPage(const std::function<CControlUI*()>& build, int tab = 0, int width = kFrameWidth,
                    int height = kFrameHeight);
  // Called when the assign option is chosen, after the frame shows tab 0.
  virtual void OnAssignTabShown() {}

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

  standin::testing::StandinServiceProcess service_;
  std::unique_ptr<MainFrameWindow> window_;
  std::unique_ptr<toolkit::testing::WindowDriver> driver_;
};

}  // namespace frame_testing
