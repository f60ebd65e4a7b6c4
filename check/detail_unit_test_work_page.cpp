#include "check/detail_unit_test_work_page.h"

ZDetailUnitTestWorkPage::ZDetailUnitTestWorkPage() { SetName(kName); }

void ZDetailUnitTestWorkPage::ShowWork(const UnitTestListItem& item) { m_item = item; }
