// The analysis numbers without a window: error rates per question label
// (ShowId, else Number), highest first; the rate text of the export; the
// knowledge tip's span beside a bar.
#include "reports/error_rates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

ExamResultRow Row(const std::string& showId, std::int32_t number, std::int32_t result, const std::string& desc = {}) {
  ExamResultRow row;
  row.ShowId = showId;
  row.Number = number;
  row.Result = result;
  row.Desc = desc;
  return row;
}

std::vector<std::string> Labels(const std::vector<QuestionErrorStat>& stats) {
  std::vector<std::string> labels;
  for (const QuestionErrorStat& stat : stats) labels.push_back(stat.label);
  return labels;
}

TEST(ComputeErrorRatesTest, CountsWrongAgainstEverythingElsePerLabel) {
  const std::vector<ExamResultRow> rows = {
      Row("A", 1, 2, "时态"), Row("A", 1, 1, "later text"), Row("A", 1, 1), Row("A", 1, 0),
      Row("B", 2, 2, "名词"), Row("B", 2, 2),               Row("B", 2, 1),
  };
  const std::vector<QuestionErrorStat> stats = ComputeErrorRates(rows);
  ASSERT_EQ(stats.size(), 2u);
  EXPECT_EQ(stats[0], (QuestionErrorStat{"B", 1, 2, "名词"}));
  // Not assessed (0) counts as right; the first row's text stays.
  EXPECT_EQ(stats[1], (QuestionErrorStat{"A", 3, 1, "时态"}));
  EXPECT_FLOAT_EQ(ErrorRate(stats[1]), 0.25f);
  EXPECT_EQ(ErrorRate(QuestionErrorStat{}), 0.0f);
}

TEST(ComputeErrorRatesTest, EmptyShowIdUsesTheNumberAsItsOwnLabel) {
  const std::vector<ExamResultRow> rows = {Row("", 10, 1), Row("", 2, 2), Row("", 1, 1), Row("", 10, 2),
                                           Row("", 1, 1),  Row("1", 7, 1)};
  const std::vector<QuestionErrorStat> stats = ComputeErrorRates(rows);
  // "2" 1/1, "10" 1/2, then "1" (three rows: two by Number, one by ShowId).
  EXPECT_EQ(Labels(stats), (std::vector<std::string>{"2", "10", "1"}));
  EXPECT_EQ(stats[2].right, 3);
  EXPECT_TRUE(ComputeErrorRates({}).empty());
}

TEST(ComputeErrorRatesTest, EqualRatesAllAppearHighestFirst) {
  std::vector<ExamResultRow> rows;
  for (const char* label : {"c", "a", "b"}) rows.push_back(Row(label, 0, 2));
  rows.push_back(Row("z", 0, 1));
  rows.push_back(Row("d", 0, 1));
  rows.push_back(Row("d", 0, 2));
  const std::vector<QuestionErrorStat> stats = ComputeErrorRates(rows);
  ASSERT_EQ(stats.size(), 5u);
  for (size_t i = 1; i < stats.size(); ++i) EXPECT_GE(ErrorRate(stats[i - 1]), ErrorRate(stats[i]));
  EXPECT_EQ(stats[3].label, "d");
  EXPECT_EQ(stats[4].label, "z");
}

TEST(FormatErrorRateTest, TwoDecimalsAndAPercentSign) {
  struct Case {
    QuestionErrorStat stat;
    const char* text;
  };
  const Case cases[] = {
      {{"", 3, 1, ""}, "25.00%"}, {{"", 2, 1, ""}, "33.33%"}, {{"", 1, 2, ""}, "66.67%"},
      {{"", 0, 0, ""}, "0.00%"},  {{"", 0, 5, ""}, "100.00%"}, {{"", 7, 0, ""}, "0.00%"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatErrorRate(ErrorRate(c.stat)), c.text);
}

TEST(PlaceKnowledgeTipTest, OverTheBarBesideTheColumnOrFromTheLeftLimit) {
  struct Case {
    int barLeft, width, windowWidth;
    TipSpan span;
  };
  const Case cases[] = {
      {400, 100, 1024, {357, 457}},   // 400 - 50 clears 284: centred, 7 to the right
      {334, 100, 1024, {291, 391}},   // 284 itself clears
      {333, 100, 1024, {291, 391}},   // one short: from 291
      {357, 201, 1024, {291, 491}},   // a long text near the left: 2 * (201 / 2) wide
      {1000, 100, 1024, {924, 1024}}, // past the window's edge: moved left to end there
      {300, 900, 1024, {124, 1024}},  // from 291 and still too wide
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlaceKnowledgeTip(c.barLeft, c.width, c.windowWidth), c.span) << c.barLeft << " " << c.width;
}

}  // namespace
