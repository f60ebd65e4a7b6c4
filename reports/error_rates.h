// The homework analysis in numbers: the error rate of every question of a
// unit test from its stored item results, the rate as the export writes
// it and the export's table, and where the knowledge-point tip goes
// beside a bar. No window.
#pragma once

#include <string>
#include <vector>

#include "store/answer_item_db.h"
#include "ui/xls_export.h"

struct QuestionErrorStat {
  std::string label;      // the question label under the bar
  int right = 0;          // rows not marked wrong (right or not assessed)
  int wrong = 0;          // rows marked wrong (Result 2)
  std::string knowledge;  // the first row's Desc

  bool operator==(const QuestionErrorStat&) const = default;
};

inline constexpr std::int32_t kResultWrong = 2;

// wrong / (right + wrong) in single precision; 0 without rows.
float ErrorRate(const QuestionErrorStat& stat);

// One entry per question label (ShowId, or the decimal Number when ShowId
// is empty), highest rate first; equal rates keep their label order.
std::vector<QuestionErrorStat> ComputeErrorRates(const std::vector<ExamResultRow>& rows);

// "25.00%".
std::string FormatErrorRate(float rate);

// The knowledge tip's horizontal span for a bar whose left edge is
// barLeft and a text of textWidth pixels: centred over the bar (7 px to
// the right) when it clears the panel's left column, else from x 291;
// never past the main window's right edge.
struct TipSpan {
  int left = 0;
  int right = 0;

  bool operator==(const TipSpan&) const = default;
};
inline constexpr int kTipTextMargin = 30;  // 15 px padding on each side
TipSpan PlaceKnowledgeTip(int barLeft, int textWidth, int windowWidth);

// The export of a shown analysis: sheet the unit test's name, title
// "<unit test> <class>分析表", blocks of 序号, 题号, 出错率, 知识点 in chart
// order; and its default file name, the title with ".xls".
XlsBlockTable AnalysisExportTable(const std::string& unitTestName, const std::string& className,
                                  const std::vector<QuestionErrorStat>& stats);
std::string AnalysisExportFileName(const std::string& unitTestName, const std::string& className);
