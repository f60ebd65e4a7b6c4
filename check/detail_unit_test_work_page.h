// ZDetailUnitTestWorkPage: the results of one unit test of one class, a
// line per student with the three answer cards' scores and their total.
#pragma once

#include "check/result_records.h"
#include "platform/toolkit/ui.h"

class ZDetailUnitTestWorkPage : public CContainerUI {
 public:
  static constexpr char kName[] = "ZDetailUnitTestWorkPage_ZUnitTestPage_答题卡作业项详情页";

  ZDetailUnitTestWorkPage();
  std::string GetClass() const override { return "ZDetailUnitTestWorkPage"; }

  // The unit test's results, brought up to date first.
  void ShowWork(const UnitTestListItem& item);

 private:
  UnitTestListItem m_item;
};
