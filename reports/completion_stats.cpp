/*
 * Builds the report page's completion lists from a class's students and the service's per-student
 * work report, and answers the page's smaller questions: the module ids to request, bar widths,
 * the scroll range, the range texts, the default range and the .xls export. BuildCompletionRows
 * calls AccumulateWorkCounts once per found student, which filters each line's modules through
 * ModuleCountsInView and raises the list's shared maxima. The export functions take the rows in
 * the order BuildCompletionRows left them. Every function is free-standing and keeps no state
 * between calls.
 */
#include "reports/completion_stats.h"

#include <algorithm>
#include <cstdio>

#include "records/work_content.h"

namespace {

// The text cut after `limit` characters (UTF-8 sequences), never inside one.
std::string CutToCharacters(const std::string& text, std::size_t limit) {
  // Only lead bytes are counted, and the cut falls before the lead byte of character limit+1.
  // Example with limit 2 and three 3-byte characters: the leads at 0 and 3 count 1 and 2, the lead
  // at 6 finds 2 and bytes 0 to 5 are returned.
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
    if (characters == limit) return text.substr(0, i);
    ++characters;
  }
  return text;
}

std::string DecimalOfLow32Bits(std::int64_t value) {
  // The low 32 bits are read as signed: 4294967301 gives "5" and 2147483648 gives "-2147483648".
  return std::to_string(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
}

std::string RangeName(const SYSTEMTIME& from, const SYSTEMTIME& to) {
  char text[96];
  // The precision pads to at least four and two digits: 2023, 9, 1 to 2023, 12, 31 give
  // 2023年09月01日-2023年12月31日.
  std::snprintf(text, sizeof text, "%.4d年%.2d月%.2d日-%.4d年%.2d月%.2d日", from.wYear, from.wMonth, from.wDay,
                to.wYear, to.wMonth, to.wDay);
  return text;
}

const char* TitleWord(CompletionView view) {
  return view == CompletionView::kAllWork ? "全部作业完成情况统计表" : "跟读作业完成情况统计表";
}

}  // namespace

std::string CompletionModuleIds(CompletionView view) {
  return view == CompletionView::kAllWork ? "5,10,15" : "10";
}

bool ModuleCountsInView(CompletionView view, std::int32_t moduleId) {
  if (view == CompletionView::kFollowReading) return moduleId == kModuleFollowRead;
  return moduleId == kModuleUnitTest || moduleId == kModuleFollowRead || moduleId == kModuleListenSpeak;
}

void AccumulateWorkCounts(CompletionView view, const StudentWorkReport& report, CompletionRow& row,
                          CompletionMaxima& maxima) {
  for (const ModuleWorkStat& item : report.workReport) {
    if (!ModuleCountsInView(view, item.moduleId)) continue;
    // Sums are added to what the row already holds; maxima.seconds is only raised in the
    // follow-reading view, so in the all-work view it keeps its earlier value.
    row.count += item.workCount;
    row.seconds += item.workLong;
  }
  maxima.count = std::max(maxima.count, row.count);
  if (view == CompletionView::kFollowReading) maxima.seconds = std::max(maxima.seconds, row.seconds);
}

CompletionList BuildCompletionRows(CompletionView view, const std::vector<ZStudentObj>& students,
                                   std::vector<StudentWorkReport> reports) {
  CompletionList list;
  list.rows.reserve(students.size());
  for (const ZStudentObj& student : students) {
    CompletionRow row;
    row.name = CutToCharacters(student.userName, CompletionRow::kMaxNameChars);
    auto found = std::find_if(reports.begin(), reports.end(),
                              [&](const StudentWorkReport& report) { return report.userId == student.userId; });
    if (found != reports.end()) {
      AccumulateWorkCounts(view, *found, row, list.maxima);
      reports.erase(found);  // a second line of the same student does not count
    }
    list.rows.push_back(std::move(row));
  }
  // Only count is the key: counts 3, 5, 3 become 5, 3, 3 with the two 3s in class order.
  std::stable_sort(list.rows.begin(), list.rows.end(),
                   [](const CompletionRow& a, const CompletionRow& b) { return a.count > b.count; });
  return list;
}

std::string FormatHms(std::int32_t seconds) {
  char text[32];
  // 3725 gives 01:02:05; 360000 gives 100:00:00.
  std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
  return text;
}

int CompletionBarWidth(std::int32_t value, std::int32_t maximum) {
  if (maximum < 1) return 0;
  // Truncated toward zero: 12 of 48 gives 0.25 × 550 = 137.5, so 137.
  return static_cast<int>(static_cast<double>(value) / maximum * kCompletionBarFullWidth);
}

int CompletionScrollRange(std::size_t rows) {
  // The product is taken in long long; 10 rows take 540 pixels, giving 60, and 8 rows take 432,
  // giving 0.
  const auto content = static_cast<long long>(rows) * kCompletionRowPitch;
  return content > kCompletionListHeight ? static_cast<int>(content - kCompletionListHeight) : 0;
}

CompletionLoadTexts CompletionRangeTexts(const SYSTEMTIME& from, const SYSTEMTIME& to) {
  return {DecimalOfLow32Bits(LocalSecondsAt(from, 0, 0, 0)), DecimalOfLow32Bits(LocalSecondsAt(to, 23, 59, 59))};
}

bool CompletionRangeReversed(const SYSTEMTIME& from, const SYSTEMTIME& to) {
  // Dates compare as yyyymmdd numbers, 2023-09-01 as 20230901; an equal day is not reversed, and
  // the time of day is ignored.
  auto key = [](const SYSTEMTIME& day) { return (day.wYear * 100 + day.wMonth) * 100 + day.wDay; };
  return key(from) > key(to);
}

CompletionRange DefaultCompletionRange(std::int64_t nowSeconds) {
  const SYSTEMTIME today = LocalDateOf(nowSeconds);
  return {SameDayMonthEarlier(today), today};
}

XlsBlockTable CompletionExportTable(CompletionView view, const std::string& className, const SYSTEMTIME& from,
                                    const SYSTEMTIME& to, const std::vector<CompletionRow>& rows) {
  XlsBlockTable table;
  table.sheetName = RangeName(from, to);
  table.title = className + table.sheetName + TitleWord(view);
  const bool allWork = view == CompletionView::kAllWork;
  table.headers = allWork ? std::vector<std::string>{"序号", "学生姓名", "提交作业次数"}
                          : std::vector<std::string>{"序号", "学生姓名", "跟读时间", "跟读次数"};
  table.rows.reserve(rows.size());
  // Serial numbers start at 1 in row order; the follow-reading table puts the formatted time
  // before the count.
  std::int32_t serial = 0;
  for (const CompletionRow& row : rows) {
    ++serial;
    if (allWork)
      table.rows.push_back({serial, row.name, row.count});
    else
      table.rows.push_back({serial, row.name, FormatHms(row.seconds), row.count});
  }
  return table;
}

std::string CompletionExportFileName(CompletionView view, const std::string& className, const SYSTEMTIME& from,
                                     const SYSTEMTIME& to) {
  return RangeName(from, to) + " " + className + TitleWord(view) + ".xls";
}
