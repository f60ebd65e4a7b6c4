/*
 * Turns the teacher's chosen names and the class rates into an export file name and a text table,
 * joining the four names with underscores in both.
 */
#include "reports/mastery_export.h"

namespace {

std::string JoinedNames(const MasteryExportNames& names) {
  return names.workType + "_" + names.work + "_" + names.resource + "_" + names.className;
}

}  // namespace

std::string MasteryExportFileName(const MasteryExportNames& names) {
  return JoinedNames(names) + "_掌握率统计表.xls";
}

XlsBlockTable MasteryExportTable(const std::vector<KnowRateItem>& rates, const MasteryExportNames& names) {
  XlsBlockTable table;
  table.sheetName = names.resource;
  table.title = JoinedNames(names) + "_分析表";
  table.headers = {"题号", "掌握率"};
  table.rows.reserve(rates.size());
  for (const KnowRateItem& item : rates)
    table.rows.push_back({std::to_string(item.orderNo), std::to_string(item.rate) + "%"});
  return table;
}
