// The assignment wizard in the offscreen main frame (frame_testing's
// fixture), for the tests of the wizard's pages: the wizard's container in
// the frame's tab 0, named as the frame names it (or a page a test builds);
// the wizard's message boxes recorded instead of shown. Choosing the assign
// option does what the frame does when tab 0 is chosen.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assign/wizard_message.h"
#include "userdata/testing/main_frame_fixture.h"

class HomeworkMgr;

namespace wizard_testing {

using frame_testing::Centre;
using frame_testing::kAssignOption;
using frame_testing::kCheckOption;
using frame_testing::kFrameHeight;
using frame_testing::kFrameTabs;
using frame_testing::kFrameWidth;
using frame_testing::kLeftBarWidth;
using frame_testing::kMsgShowCheckPage;
using frame_testing::Named;
using frame_testing::SignInAs;
using frame_testing::SignInDemoTeacher;
using frame_testing::SignInUnboundTeacher;
using frame_testing::TextsOf;
using WizardMainWindow = frame_testing::MainFrameWindow;

inline constexpr char kWizardName[] = "ZFixUpPage_布置作业页面";

// One message box the wizard asked for.
struct WizardMessageRecord {
  HWND parent = nullptr;
  std::string text;
  UINT flags = 0;
};

class WizardTest : public frame_testing::MainFrameTest {
 protected:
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
  void OnAssignTabShown() override;

  HomeworkMgr* Wizard() const;
  std::vector<std::string> MessageTexts() const;

  std::vector<WizardMessageRecord> messages_;

 private:
  std::unique_ptr<ScopedWizardMessage> recorder_;
  HomeworkMgr* wizard_ = nullptr;
};

}  // namespace wizard_testing
