#include "reports/report_page.h"

#include "platform/toolkit/paint_manager.h"
#include "ui/blank_page_display.h"

namespace {

// The blank state every data page shows while it has nothing: the "no data"
// picture centred on white, whatever colour the frame gives the page.
void AddBlankState(CContainerUI* page) {
  auto* blank = new CBlankPageDisplay("file='" + CPaintManagerUI::GetResourcePath() + "MainFrame/无数据.png'");
  blank->SetBkColor(0xffffffff);
  page->Add(blank);
}

}  // namespace

ZReportPage::ZReportPage() { AddBlankState(this); }

void ZReportPage::LoadClassList() {}

void ZReportPage::RefreshReport() {}
