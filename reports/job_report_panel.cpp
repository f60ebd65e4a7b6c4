#include "reports/job_report_panel.h"

ZJobReportPanle::ZJobReportPanle() = default;

void ZJobReportPanle::SelectClass(std::int32_t classId, std::int32_t unitTestId) {
  m_nClassId = classId;
  m_nUnitTestId = unitTestId;
}

void ZJobReportPanle::ReloadClassList() {}
