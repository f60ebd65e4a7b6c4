// ZJobReportPanle: the report page's homework analysis, the error rate of
// every question of one class's unit test, read from the answer-card
// results stored on this computer (so it works offline).
#pragma once

#include <cstdint>

#include "platform/toolkit/ui.h"
#include "ui/z_layout_helpers.h"

class ZJobReportPanle : public ZVerticalBox {
 public:
  ZJobReportPanle();

  // Shows the unit test of the class (the report page's option, the
  // unit-test results page's notification).
  void SelectClass(std::int32_t classId, std::int32_t unitTestId);
  // The class list changed (3025, 3027).
  void ReloadClassList();

  std::int32_t GetShownClassId() const { return m_nClassId; }
  std::int32_t GetShownUnitTestId() const { return m_nUnitTestId; }

 private:
  std::int32_t m_nClassId = 0;
  std::int32_t m_nUnitTestId = 0;
};
