/*
 * Turns a unit test's stored item results into one right/wrong tally per question, ordered by
 * error rate, then formats and exports them; it also places the hover tip beside a chart bar. The
 * vector ComputeErrorRates returns gives the order of both the chart bars and the export rows.
 */
#include "reports/error_rates.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

// The tip clears the report page's left column: a box starting left of
// kKnowledgeTipLeftLimit would cover it, so it starts at kKnowledgeTipLeftMost.
constexpr int kKnowledgeTipLeftLimit = 284;
constexpr int kKnowledgeTipLeftMost = 291;
constexpr int kKnowledgeTipShift = 7;

}  // namespace

float ErrorRate(const QuestionErrorStat& stat) {
  const int total = stat.right + stat.wrong;
  // No rows gives 0 instead of a division by zero; 1 wrong and 3 right give 0.25.
  if (total <= 0) return 0.0f;
  return static_cast<float>(stat.wrong) / static_cast<float>(total);
}

std::vector<QuestionErrorStat> ComputeErrorRates(const std::vector<ExamResultRow>& rows) {
  // The map orders labels as strings, so "10" comes before "9", and the stable sort keeps that
  // order for equal rates; the knowledge text is taken from the first row seen for a label, and
  // any Result other than 2 counts as right.
  std::map<std::string, QuestionErrorStat> byLabel;
  for (const ExamResultRow& row : rows) {
    const std::string label = row.ShowId.empty() ? std::to_string(row.Number) : row.ShowId;
    auto [entry, added] = byLabel.try_emplace(label);
    QuestionErrorStat& stat = entry->second;
    if (added) {
      stat.label = label;
      stat.knowledge = row.Desc;
    }
    if (row.Result == kResultWrong)
      ++stat.wrong;
    else
      ++stat.right;
  }
  std::vector<QuestionErrorStat> stats;
  stats.reserve(byLabel.size());
  for (auto& [label, stat] : byLabel) stats.push_back(std::move(stat));
  std::stable_sort(stats.begin(), stats.end(),
                   [](const QuestionErrorStat& a, const QuestionErrorStat& b) { return ErrorRate(a) > ErrorRate(b); });
  return stats;
}

std::string FormatErrorRate(float rate) {
  char text[32];
  // 0.25 gives 25.00%.
  std::snprintf(text, sizeof text, "%.2f%%", static_cast<double>(rate * 100.0f));
  return text;
}

TipSpan PlaceKnowledgeTip(int barLeft, int textWidth, int windowWidth) {
  // Example: barLeft 400 and textWidth 121 give half 60 and the span 347 to 467, the odd pixel
  // dropped; with windowWidth 450 it moves left by 17 to 330 to 450. With barLeft 300 the left 240
  // falls below 284, so the span is 291 to 411.
  const int half = textWidth / 2;
  TipSpan span;
  if (barLeft - half >= kKnowledgeTipLeftLimit)
    span = {barLeft - half + kKnowledgeTipShift, barLeft + half + kKnowledgeTipShift};
  else
    span = {kKnowledgeTipLeftMost, kKnowledgeTipLeftMost + 2 * half};
  if (span.right > windowWidth) {
    const int over = span.right - windowWidth;
    span.left -= over;
    span.right -= over;
  }
  return span;
}

namespace {

std::string AnalysisTitle(const std::string& unitTestName, const std::string& className) {
  return unitTestName + " " + className + "分析表";
}

}  // namespace

XlsBlockTable AnalysisExportTable(const std::string& unitTestName, const std::string& className,
                                  const std::vector<QuestionErrorStat>& stats) {
  XlsBlockTable table;
  table.sheetName = unitTestName;
  table.title = AnalysisTitle(unitTestName, className);
  table.headers = {"序号", "题号", "出错率", "知识点"};
  std::int32_t serial = 0;
  // Serials start at 1 in the order of stats.
  for (const QuestionErrorStat& stat : stats)
    table.rows.push_back({++serial, stat.label, FormatErrorRate(ErrorRate(stat)), stat.knowledge});
  return table;
}

std::string AnalysisExportFileName(const std::string& unitTestName, const std::string& className) {
  return AnalysisTitle(unitTestName, className) + ".xls";
}
