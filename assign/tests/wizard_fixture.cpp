/*
 * Runs the wizard tests inside the main-frame fixture. SetUp clears the shared homework selection
 * and installs a recorder that appends each wizard message box to messages_, both before the
 * frame's own setup; TearDown undoes them in reverse order. OpenWizard builds a named HomeworkMgr
 * through the frame's page builder, and showing the tab resets it and then pumps the driver.
 */
#include "assign/tests/wizard_fixture.h"

#include "assign/homework_mgr.h"
#include "assign/homework_selection.h"

namespace wizard_testing {

void WizardTest::SetUp() {
  // The selection is a shared singleton, so it is cleared here and again in TearDown to keep one
  // test's choices from reaching the next.
  HomeworkSelection::Get() = HomeworkSelection{};
  recorder_ = std::make_unique<ScopedWizardMessage>(
      [this](HWND parent, const std::string& text, UINT flags) { messages_.push_back({parent, text, flags}); });
  MainFrameTest::SetUp();
}

void WizardTest::TearDown() {
  MainFrameTest::TearDown();
  wizard_ = nullptr;
  recorder_.reset();
  HomeworkSelection::Get() = HomeworkSelection{};
}

void WizardTest::OpenWizard(int width, int height, const std::function<void(HomeworkMgr&)>& prepare) {
  OpenWithPage(
      [this, prepare] {
        wizard_ = new HomeworkMgr;
        wizard_->SetName(kWizardName);
        // `prepare` runs before the builder returns the container to the frame, so it runs before
        // the container joins the window.
        if (prepare) prepare(*wizard_);
        return wizard_;
      },
      width, height);
}

void WizardTest::OpenWithPage(const std::function<CControlUI*()>& build, int width, int height) {
  // Index 0 places the built control in the frame's first tab.
  MainFrameTest::OpenWithPage(build, 0, width, height);
}

void WizardTest::VisitWizardTab() {
  if (auto* tabs = Find<CTabLayoutUI>(kFrameTabs)) tabs->SelectItem(0);
  OnAssignTabShown();
}

void WizardTest::OnAssignTabShown() {
  if (wizard_) wizard_->Reset();
  driver_->Pump();
}

HomeworkMgr* WizardTest::Wizard() const { return wizard_; }

std::vector<std::string> WizardTest::MessageTexts() const {
  std::vector<std::string> texts;
  for (const WizardMessageRecord& m : messages_) texts.push_back(m.text);
  return texts;
}

}  // namespace wizard_testing
