#include "check/detail_online_work_page.h"

ZDetailOnlineWorkPage::ZDetailOnlineWorkPage() { SetName(kName); }

void ZDetailOnlineWorkPage::ShowWork(const WorkInfo4& item) { m_item = item; }

void ZDetailOnlineWorkPage::ResetPage() {}
