#include "check/job_folder_page.h"

#include "check/online_work_page.h"
#include "check/tab_online_work_page.h"

ZJobFolderPage::ZJobFolderPage() {
  m_pOnline = new ZOnLineWorkPage;
  m_pOnline->SetName(kOnlinePageName);
  Add(m_pOnline);
}

void ZJobFolderPage::ShowMyHomeworkPage() {
  m_pOnline->ReloadFirstPage();
  auto* tab = dynamic_cast<ZTabOnLineWorkPage*>(
      m_pManager ? m_pManager->FindControl(ZOnLineWorkPage::kTabPage) : nullptr);
  if (tab) tab->BackToList();
}
