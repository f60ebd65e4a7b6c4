#include "reports/report_page.h"

#include "ui/blank_page_display.h"

ZReportPage::ZReportPage() { AddNoDataBlankState(this); }

void ZReportPage::LoadClassList() {}

void ZReportPage::RefreshReport() {}
