// ZReportPage: page 2 of the main frame, the homework reports. Until the
// report pages are built it is the page's blank state and nothing more.
#pragma once

#include "ui/z_layout_helpers.h"

class ZReportPage : public ZVerticalBox {
 public:
  ZReportPage();
  // Fills the class choice from the class cache.
  void LoadClassList();
  // Loads the statistics of the selected class and dates.
  void RefreshReport();
};
