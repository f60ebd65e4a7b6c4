/*
 * Builds the homework-checking page: a 200-pixel column of three grouped job-type options beside a
 * tab layout that holds the online, answer-card and self-study pages at indices 0, 1 and 2, in the
 * order they are added. The page registers as a notifier once, in DoInit, and removes itself on
 * destruction only if it did. A click on an option, matched by control name, selects the tab with
 * the same index and reloads that page's first page. ShowMyHomeworkPage resets the whole page to
 * the online list and sends the other pages back to their lists.
 */
#include "check/job_folder_page.h"

#include "check/auto_learning_page.h"
#include "check/online_work_page.h"
#include "check/tab_auto_learning_page.h"
#include "check/tab_online_work_page.h"
#include "check/unit_test_page.h"
#include "platform/toolkit/paint_manager.h"

namespace {

constexpr DWORD kJobTypeGreen = 0xff19b200;
constexpr DWORD kJobTypeText = 0xff444444;

// Builds an image attribute string: the file under the resource path, then the extra attributes,
// e.g. "file='<path>homework/x.png' corner='5,0,5,0'".
std::string JobTypeImage(const std::string& resourcePath, const std::string& file, const std::string& extra) {
  return "file='" + resourcePath + file + "' " + extra;
}

}  // namespace

ZJobFolderPage::ZJobFolderPage() : m_sResourcePath(CPaintManagerUI::GetResourcePath()) {
  auto* columns = new ZHorizontalBox;
  columns->Add(BuildLeftColumn());
  // The add order fixes the tab indices that ShowOnlineTab, ShowUnitTestTab and ShowSelfStudyTab
  // select: 0 online, 1 answer-card, 2 self-study.
  m_pTab = new CTabLayoutUI;
  m_pTab->SetName(kTabLayout);
  m_pOnline = new ZOnLineWorkPage;
  m_pOnline->SetName(kOnlinePageName);
  m_pTab->Add(m_pOnline);
  m_pUnitTest = new ZUnitTestPage;
  m_pUnitTest->SetName(kUnitTestPageName);
  m_pTab->Add(m_pUnitTest);
  m_pSelfStudy = new ZAutonomousLearningPage;
  m_pSelfStudy->SetName(kSelfStudyPageName);
  m_pTab->Add(m_pSelfStudy);
  columns->Add(m_pTab);
  Add(columns);
}

ZJobFolderPage::~ZJobFolderPage() {
  // Removes itself only when DoInit actually registered, so a page never initialised asks nothing
  // of the manager.
  if (m_bRegistered && m_pManager) m_pManager->RemoveNotifier(this);
}

void ZJobFolderPage::DoInit() {
  ZVerticalBox::DoInit();
  // DoInit can run more than once; the flag keeps the notifier from being added twice.
  if (m_pManager && !m_bRegistered) {
    m_pManager->AddNotifier(this);
    m_bRegistered = true;
  }
}

CControlUI* ZJobFolderPage::BuildLeftColumn() {
  auto* column = new ZVerticalBox;
  column->SetName(kLeftColumn);
  column->SetFixedWidth(200);
  column->SetBkImage(JobTypeImage(m_sResourcePath, "homework/worktype_bk.png", "corner='5,0,5,0'"));
  auto* title = NewLabel("检查作业", 4, DT_CENTER | DT_VCENTER | DT_SINGLELINE, kJobTypeGreen);
  title->SetFixedHeight(70);
  column->Add(title);
  column->Add(NewJobTypeOption(kOnlineOption, "我布置的作业", "homework/onlinework_tab.png"));
  AddFixedHeightSpace(column, 10);
  column->Add(NewJobTypeOption(kUnitTestOption, "答题卡作业", "homework/unitest_tab.png"));
  AddFixedHeightSpace(column, 10);
  column->Add(NewJobTypeOption(kSelfStudyOption, "自主学习", "homework/AutonomousLearning_tab.png"));
  return column;
}

COptionUI* ZJobFolderPage::NewJobTypeOption(const char* name, const char* text, const char* icon) {
  auto* option = new COptionUI;
  option->SetName(name);
  option->SetText(text);
  option->SetFixedWidth(200);
  option->SetFixedHeight(40);
  // One shared group makes the three options exclusive: selecting one clears the others.
  option->SetGroup("jobfolder_jobtype_group");
  option->SetFont(3);
  option->SetTextStyle(DT_VCENTER | DT_SINGLELINE);
  option->SetTextColor(kJobTypeText);
  option->SetSelectedTextColor(kJobTypeGreen);
  option->SetTextPadding({50, 0, 0, 0});
  // The selected background spans the option from x 5 to 200. The normal and fore images take the
  // top and bottom 30-pixel halves of the same icon strip at the square 15,5 to 45,35. The
  // 50-pixel left text padding keeps the text clear of it.
  option->SetSelectedImage(
      JobTypeImage(m_sResourcePath, "homework/worktype_tabbk.png", "corner='5,5,5,5' dest='5,0,200,40'"));
  option->SetNormalImage(
      JobTypeImage(m_sResourcePath, icon, "source='0,0,30,30' dest='15,5,45,35' corner='5,5,5,5'"));
  option->SetForeImage(
      JobTypeImage(m_sResourcePath, icon, "source='0,30,30,60' dest='15,5,45,35' corner='5,5,5,5'"));
  return option;
}

void ZJobFolderPage::Notify(TNotifyUI& msg) {
  // Only clicks count. Every control the manager reports passes through here, so the name is
  // compared against the three options.
  if (msg.sType != "click" || !msg.pSender) return;
  const std::string& name = msg.pSender->GetName();
  if (name == kOnlineOption) ShowOnlineTab();
  if (name == kUnitTestOption) ShowUnitTestTab();
  if (name == kSelfStudyOption) ShowSelfStudyTab();
}

void ZJobFolderPage::ShowOnlineTab() {
  m_pTab->SelectItem(0);
  m_pOnline->ReloadFirstPage();
}

void ZJobFolderPage::ShowUnitTestTab() {
  m_pTab->SelectItem(1);
  m_pUnitTest->ReloadFirstPage();
}

void ZJobFolderPage::ShowSelfStudyTab() {
  m_pTab->SelectItem(2);
  m_pSelfStudy->LoadFirstBookPage();
}

// The option is looked up through the manager by name, and it is only selected if it is found as a
// COptionUI. The tab switch and reload happen either way.
void ZJobFolderPage::ShowMyHomeworkPage() {
  if (auto* option = dynamic_cast<COptionUI*>(m_pManager ? m_pManager->FindControl(kOnlineOption) : nullptr))
    option->Selected(true);
  m_pTab->SelectItem(0);
  m_pOnline->ReloadFirstPage();
  m_pUnitTest->ShowList();
  auto* tab = dynamic_cast<ZTabOnLineWorkPage*>(
      m_pManager ? m_pManager->FindControl(ZOnLineWorkPage::kTabPage) : nullptr);
  if (tab) tab->BackToList();
  // A chapter left open: its marks not yet committed are kept on the way out.
  if (ZTabAutoLearningPage* chapter = m_pSelfStudy->GetTabPage()) chapter->BackToBooks();
}
