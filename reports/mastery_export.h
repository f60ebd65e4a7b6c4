// The mastery panel's export, as data: the default file name, and the
// table of rates that the report pages' one export routine
// (ui/xls_export.h) writes: a sheet named by the resource, the four names
// in cell (0, 0), and pairs of order number and rate ("66%") in blocks of
// 20 side by side. Every cell is text.
#pragma once

#include <string>
#include <vector>

#include "reports/mastery_rows.h"
#include "ui/xls_export.h"

// What the teacher chose when "查看" was pressed, in file-name order.
struct MasteryExportNames {
  std::string workType;  // "我布置的作业" or "自主学习"
  std::string work;      // empty for self-study
  std::string resource;
  std::string className;
};

// "<type>_<work>_<resource>_<class>_掌握率统计表.xls", not yet made safe.
std::string MasteryExportFileName(const MasteryExportNames& names);

XlsBlockTable MasteryExportTable(const std::vector<KnowRateItem>& rates, const MasteryExportNames& names);
