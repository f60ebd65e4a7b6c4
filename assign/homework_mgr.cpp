/*
 * Builds the wizard container: a centred title row, a line, then a tab layout that receives the
 * five pages in the order of their tab constants. Notify routes clicks by control name, runs each
 * step's check and moves the tab only when that check passes. Reset clears the targets and picks
 * the first page according to whether a service is in use.
 */
#include "assign/homework_mgr.h"

#include <string>

#include "assign/fifth_publish_page.h"
#include "assign/first_select_service.h"
#include "assign/forth_task_page.h"
#include "assign/homework_selection.h"
#include "assign/second_select_task_obj.h"
#include "assign/third_select_book.h"
#include "assign/wizard_message.h"
#include "ui/message_box.h"
#include "userdata/user_obj.h"

namespace {

constexpr DWORD kPageBackground = 0xFFFFFFFF;
constexpr DWORD kTitleLine = 0xFFE8E8E8;

// Gives a page the white background and appends it, so the order of the calls below fixes each
// page's tab index.
template <typename Page>
Page* AddPage(CTabLayoutUI* tabs, Page* page) {
  page->SetBkColor(kPageBackground);
  tabs->Add(page);
  return page;
}

}  // namespace

HomeworkMgr::HomeworkMgr() {
  auto* titleRow = new ZHorizontalBox;
  titleRow->SetFixedHeight(70);
  AddFlexibleSpace(titleRow);
  CLabelUI* title = NewLabel("布置作业", 4, DT_CENTER | DT_VCENTER | DT_SINGLELINE, 0, 100);
  title->SetName(kTitleName);
  title->SetFixedHeight(70);  // a label is one line high unless told
  titleRow->Add(title);
  AddFlexibleSpace(titleRow);
  Add(titleRow);
  AddHLine(this, kTitleLine);

  m_pTabs = new CTabLayoutUI;
  m_pTabs->SetName(kTabsName);
  Add(m_pTabs);
  // This order must match kServicePage to kPublishedPage, 0 to 4.
  m_pServicePage = AddPage(m_pTabs, new FirstSelectService);
  m_pTargetsPage = AddPage(m_pTabs, new SecondSelectTaskObj);
  m_pBookPage = AddPage(m_pTabs, new ThirdSelectBook);
  m_pTaskPage = AddPage(m_pTabs, new ForthTaskPage);
  m_pPublishedPage = AddPage(m_pTabs, new FifthPublishPage);
}

HomeworkMgr::~HomeworkMgr() {
  // Only a registration that succeeded in DoInit is undone.
  if (m_bRegistered && m_pManager) m_pManager->RemoveNotifier(this);
}

void HomeworkMgr::DoInit() {
  ZVerticalBox::DoInit();
  // The pages' DoInit ran before this one: their notifiers come first.
  if (m_pManager && !m_bRegistered) m_bRegistered = m_pManager->AddNotifier(this);
}

int HomeworkMgr::GetShownPage() const { return m_pTabs->GetCurSel(); }

void HomeworkMgr::ShowPage(int index) { m_pTabs->SelectItem(index); }

HWND HomeworkMgr::MessageParent() const { return m_pManager ? m_pManager->GetPaintWindow() : nullptr; }

void HomeworkMgr::Reset() {
  HomeworkSelection::Get().ClearTargets();
  if (m_pTargetsPage) m_pTargetsPage->Reset();
  if (m_pBookPage) m_pBookPage->ShowInnerTab(0);
  const VpaneServiceRecord current = GetUserObj().GetCurrentService();
  // A service id of 0 counts as no service in use and sends the teacher to the service page.
  ShowPage(current.id != 0 ? kTargetsPage : kServicePage);
}

void HomeworkMgr::Notify(TNotifyUI& msg) {
  if (msg.sType != "click" || !msg.pSender) return;
  const std::string& name = msg.pSender->GetName();
  if (name == "firstpageokbtn") {
    // A false Confirm leaves the service page shown.
    if (m_pServicePage->Confirm()) ShowPage(kTargetsPage);
  } else if (name == "secondNextBtn") {
    if (!m_pTargetsPage->CheckTargets()) return;
    m_pBookPage->EnterFromTargets(m_pTargetsPage->GetTargetSummary());
    ShowPage(kBookPage);
  } else if (name == "thirdPrevBtn") {
    ShowPage(kTargetsPage);
  } else if (name == "thirdNextBtn") {
    // Without a chosen resource, the wizard warns and stays on page 3.
    if (HomeworkSelection::Get().resources.empty()) {
      ShowWizardMessage(MessageParent(), kNoResourceText, MB_FLAG_WARNING);
      return;
    }
    // The page is shown first and then refilled; Refresh replaces everything entered on an earlier
    // visit.
    ShowPage(kTaskPage);
    m_pTaskPage->Refresh();
  } else if (name == "forthPrevBtn") {
    ShowPage(kBookPage);
  } else if (name == "forthpublishBtn") {
    std::string message;
    if (!m_pTaskPage->BuildPublishJson(message)) {
      // Everything entered stays, so the teacher can try again.
      ShowWizardMessage(MessageParent(), message, MB_FLAG_ERROR);
      return;
    }
    // After success, pages 2 and 3 go back to their start before the published page is shown.
    m_pTargetsPage->Reset();
    m_pBookPage->ShowInnerTab(0);
    ShowPage(kPublishedPage);
  } else if (name == "viewtaskbtn") {
    // Selecting the option makes the main frame show its checking tab.
    if (m_pManager) {
      // If the control is missing or is not an option, the cast yields null and only the page
      // switch happens.
      if (auto* option = dynamic_cast<COptionUI*>(m_pManager->FindControl(kCheckOptionName))) option->Selected(true);
    }
    ShowPage(kTargetsPage);
  } else if (name == "continuetotasklanebtn") {
    Reset();
    ShowPage(kTargetsPage);
  }
}
