// The mastery table without the panel: student rows from first scores and
// answers, the class rows and rates, the look of the cells, and the table
// box's scrolling in a window of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/toolkit/testing/window_driver.h"
#include "reports/mastery_cells.h"
#include "reports/mastery_rows.h"
#include "reports/mastery_table.h"
#include "ui/base_dialog.h"

namespace {

// Version ids q0, q1, … pair with order numbers from 11 onward, so the expected items below carry
// both, e.g. q2 with 13.
std::vector<ExaminationOrderItem> Paper(int questions) {
  std::vector<ExaminationOrderItem> order;
  // Order numbers that are not positions: the table must keep them.
  for (int i = 0; i < questions; ++i) order.push_back({"q" + std::to_string(i), "id" + std::to_string(i), 11 + i});
  return order;
}

// Rows made from an answer entry alone take this user name, which is how the expectations
// recognise them.
UserVideoAnswersRecord Answers(const std::string& userId, float score,
                               std::vector<VideoWorkAnswerItem> items) {
  return {userId, "name of " + userId, score, std::move(items)};
}

VideoWorkAnswerItem Item(const std::string& versionId, std::int32_t status, std::int32_t learnCount) {
  return {versionId, status, learnCount, {}};
}

TEST(MasteryRows, FirstScoresGiveUnansweredRowsInServiceOrder) {
  // Each first score becomes a row with tutored score 0 and one item per paper question at status
  // 0, learn count 0, in paper order; rows keep the input order, so 7 precedes 3.
  const std::vector<KnowRateStudentRecord> rows =
      RowsOfFirstScores({{"7", "王芳", 80.5f}, {"3", "李明", 60.0f}}, Paper(2));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].userId, "7");
  EXPECT_EQ(rows[0].userName, "王芳");
  EXPECT_EQ(rows[0].firstScore, 80.5f);
  EXPECT_EQ(rows[0].tutoredScore, 0.0f);
  EXPECT_EQ(rows[0].questions,
            (std::vector<KnowRateQuestionItem>{{0, 0, "q0", 11}, {0, 0, "q1", 12}}));
  EXPECT_EQ(rows[1].userId, "3");
}

TEST(MasteryRows, AnswersMergeIntoTheirRows) {
  const std::vector<ExaminationOrderItem> order = Paper(3);
  struct Case {
    const char* what;
    std::vector<UserFirstScoreRecord> scores;
    std::vector<UserVideoAnswersRecord> answers;
    std::vector<KnowRateStudentRecord> expected;
  };
  // In the first case q0 takes status 2 and learn count 1 from its item, q1 has no item and stays
  // 0/0, the item for other matches no question and is dropped, and the tutored score 70 comes
  // from the entry.
  const Case cases[] = {
      {"items matched by version id, unmatched ones keep 0",
       {{"1", "甲", 50.0f}},
       {Answers("1", 70.0f, {Item("q2", 1, 4), Item("q0", 2, 1), Item("other", 1, 9)})},
       {{"甲", "1", 50.0f, 70.0f, {{2, 1, "q0", 11}, {0, 0, "q1", 12}, {1, 4, "q2", 13}}}}},
      {"of two items of one version the last wins",
       {{"1", "甲", 50.0f}},
       {Answers("1", 70.0f, {Item("q1", 1, 5), Item("q1", 2, 0)})},
       {{"甲", "1", 50.0f, 70.0f, {{0, 0, "q0", 11}, {2, 0, "q1", 12}, {0, 0, "q2", 13}}}}},
      {"of two entries of one student the later one's values stand",
       {{"1", "甲", 50.0f}},
       {Answers("1", 70.0f, {Item("q0", 1, 3), Item("q1", 1, 1)}), Answers("1", 40.0f, {Item("q0", 2, 0)})},
       {{"甲", "1", 50.0f, 40.0f, {{2, 0, "q0", 11}, {1, 1, "q1", 12}, {0, 0, "q2", 13}}}}},
      {"one entry updates both rows of a user id",
       {{"1", "甲", 50.0f}, {"2", "乙", 30.0f}, {"1", "甲二", 55.0f}},
       {Answers("1", 90.0f, {Item("q1", 1, 2)})},
       {{"甲", "1", 50.0f, 90.0f, {{0, 0, "q0", 11}, {1, 2, "q1", 12}, {0, 0, "q2", 13}}},
        {"乙", "2", 30.0f, 0.0f, {{0, 0, "q0", 11}, {0, 0, "q1", 12}, {0, 0, "q2", 13}}},
        {"甲二", "1", 55.0f, 90.0f, {{0, 0, "q0", 11}, {1, 2, "q1", 12}, {0, 0, "q2", 13}}}}},
      {"user ids differ by case: a new row at the end, with its items",
       {{"ab", "甲", 50.0f}},
       {Answers("AB", 60.0f, {Item("q0", 1, 2), Item("q2", 2, 7)})},
       {{"甲", "ab", 50.0f, 0.0f, {{0, 0, "q0", 11}, {0, 0, "q1", 12}, {0, 0, "q2", 13}}},
        {"name of AB", "AB", 0.0f, 60.0f, {{1, 2, "q0", 11}, {0, 0, "q1", 12}, {2, 7, "q2", 13}}}}},
      {"answers only: rows in answer order",
       {},
       {Answers("9", 10.0f, {}), Answers("8", 20.0f, {Item("q1", 1, 0)})},
       {{"name of 9", "9", 0.0f, 10.0f, {{0, 0, "q0", 11}, {0, 0, "q1", 12}, {0, 0, "q2", 13}}},
        {"name of 8", "8", 0.0f, 20.0f, {{0, 0, "q0", 11}, {1, 0, "q1", 12}, {0, 0, "q2", 13}}}}},
  };
  // Merging changes the built rows in place. A later entry for the same id overwrites only the
  // items it names (q0 becomes 2/0, q1 keeps 1/1) and the score (40). Ids compare
  // case-sensitively, and an entry with no matching row appends one, in entry order, with first
  // score 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<KnowRateStudentRecord> rows = RowsOfFirstScores(c.scores, order);
    MergeVideoAnswers(rows, c.answers, order);
    EXPECT_EQ(rows, c.expected);
  }
}

// Only the two scores and the items vary in the class-row tests.
KnowRateStudentRecord Row(float first, float tutored, std::vector<KnowRateQuestionItem> questions) {
  return {"s", "u", first, tutored, std::move(questions)};
}

TEST(MasteryRows, ClassRowsCountOnlyMasteredItems) {
  const std::vector<ExaminationOrderItem> order = Paper(4);
  struct Case {
    const char* what;
    std::vector<KnowRateStudentRecord> rows;
    MasteryClassRows expected;
  };
  // Averages are (60+30+0)/3 = 30 and (90+30+60)/3 = 60. Order 11 has statuses 1, 1, 2, so 2 of 3
  // gives 66; order 14 is status 1 throughout, so 100 even with learn count -2. The per-question
  // 5, 0, 0, 1 equal the summed positive learn counts of status-1 items (3+2 for 11, only the 1
  // for 14), and 6 is their total.
  const Case cases[] = {
      {"2 of 3 give 66; statuses 2 and 0 never count, whatever the learn count",
       {Row(60, 90, {{1, 3, "q0", 11}, {2, 9, "q1", 12}, {1, 0, "q2", 13}, {1, -2, "q3", 14}}),
        Row(30, 30, {{1, 2, "q0", 11}, {0, 5, "q1", 12}, {2, 4, "q2", 13}, {1, 1, "q3", 14}}),
        Row(0, 60, {{2, 7, "q0", 11}, {2, 1, "q1", 12}, {0, 0, "q2", 13}, {1, 0, "q3", 14}})},
       {{{11, 66}, {12, 0}, {13, 33}, {14, 100}}, 30.0f, 60.0f, {5, 0, 0, 1}, 6}},
      {"no rows: every rate and average 0",
       {},
       {{{11, 0}, {12, 0}, {13, 0}, {14, 0}}, 0.0f, 0.0f, {0, 0, 0, 0}, 0}},
  };
  // Rates are keyed by the paper's order numbers, not positions, as the empty case's 11 to 14
  // show.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(BuildClassRows(c.rows, order), c.expected);
  }
  // Rows of another paper (no question items) have nothing mastered.
  const MasteryClassRows empty = BuildClassRows({Row(10, 20, {})}, Paper(1));
  EXPECT_EQ(empty.rates, (std::vector<KnowRateItem>{{11, 0}}));
  // The average still counts that row, so one row of 20 gives 20.
  EXPECT_EQ(empty.averageTutoredScore, 20.0f);
}

TEST(MasteryRows, RatesTruncateWholePercents) {
  // 1 of 7 is 14.28...; 6 of 7 is 85.71...: truncated, never rounded.
  std::vector<KnowRateStudentRecord> rows;
  // Row 0 has q0 at status 1 and q1 at 2, the other six the reverse, so q0 counts 1 of 7 and q1 6
  // of 7.
  for (int i = 0; i < 7; ++i) rows.push_back(Row(0, 0, {{i == 0 ? 1 : 2, 0, "q0", 1}, {i == 0 ? 2 : 1, 0, "q1", 2}}));
  const MasteryClassRows result = BuildClassRows(rows, {{"q0", "", 1}, {"q1", "", 2}});
  EXPECT_EQ(result.rates, (std::vector<KnowRateItem>{{1, 14}, {2, 85}}));
}

TEST(MasteryCells, QuestionCellsFollowStatusAndLearnCount) {
  const std::string hook = "/skin/report/rphook.png";
  const std::string file = "file='/skin/report/rphook.png' dest='15,15,35,35' ";
  struct Case {
    std::int32_t status;
    std::int32_t learnCount;
    MasteryCellLook expected;
  };
  // Status 1 gives the first 20-pixel slice with the count shown above 0, the second slice without
  // text at 0, and nothing below 0; status 2 always gives the third slice; other statuses give
  // nothing. Every image uses the same dest box.
  const Case cases[] = {
      {1, 3, {file + "source='0,0,20,20'", "3"}},
      {1, 0, {file + "source='0,20,20,40'", ""}},
      {1, -1, {"", ""}},
      {2, 5, {file + "source='0,40,20,60'", ""}},
      {2, 0, {file + "source='0,40,20,60'", ""}},
      {0, 4, {"", ""}},
      {3, 4, {"", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + "/" + std::to_string(c.learnCount));
    EXPECT_EQ(MasteryCellOf(c.status, c.learnCount, hook), c.expected);
  }
}

TEST(MasteryCells, ScoreMarksAndRowColours) {
  const std::string arrow = "/skin/report/redarrow.png";
  const std::string file = "file='/skin/report/redarrow.png' dest='54,18,68,32' ";
  // A second score above the first gives green with the upper 14-pixel slice, below it red with
  // the lower slice, and equal scores the plain text colour and no image.
  EXPECT_EQ(ScoreMarkOf(50.0f, 60.0f, arrow), (ScoreMark{kMasteryGreen, file + "source='0,0,14,14'"}));
  EXPECT_EQ(ScoreMarkOf(60.0f, 50.0f, arrow), (ScoreMark{kMasteryRed, file + "source='0,14,14,28'"}));
  EXPECT_EQ(ScoreMarkOf(55.5f, 55.5f, arrow), (ScoreMark{kMasteryTextColor, ""}));

  // Colours alternate by parity: rows 0 and 4 share one, row 1 takes the other.
  EXPECT_EQ(MasteryRowBkColor(0), 0xffffffffu);
  EXPECT_EQ(MasteryRowBkColor(1), 0xfff5f5f5u);
  EXPECT_EQ(MasteryRowBkColor(4), 0xffffffffu);

  // One decimal, rounded: 66.66 shows as 66.7.
  EXPECT_EQ(MasteryScoreText(66.66f), "66.7%");
  EXPECT_EQ(MasteryScoreText(0.0f), "0.0%");
  EXPECT_EQ(MasteryScoreText(100.0f), "100.0%");
}

// The table box scrolls down the rows and across the questions, each bar
// only where its axis does not fit.
TEST(MasteryTable, TheBoxScrollsEachWayThatDoesNotFit) {
  struct Case {
    const char* what;
    int students;
    bool vertical;
  };
  // The ten-question width of 782 exceeds 398 in both cases; only the five-student height
  // overflows.
  const Case cases[] = {{"too wide and too tall", 5, true}, {"too wide only", 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZMasteryTableBox* table = nullptr;
    // The pointer is captured by reference so the test can fill and inspect the box after the
    // window is made.
    toolkit::testing::TestWindow window([&](CPaintManagerUI& manager) {
      ZBaseDialog::AddStandardFonts(manager);
      table = new ZMasteryTableBox;
      table->SetInset({1, 1, 1, 1});
      table->EnableScrollBar(true, true);
      return table;
    });
    ASSERT_TRUE(window.CreateSized(400, 300));
    toolkit::testing::WindowDriver driver(window);
    const std::vector<ExaminationOrderItem> order = Paper(10);
    std::vector<UserFirstScoreRecord> scores;
    for (int i = 0; i < c.students; ++i) scores.push_back({std::to_string(i), "学生", 50.0f});
    const std::vector<KnowRateStudentRecord> rows = RowsOfFirstScores(scores, order);
    FillMasteryTable(table, rows, order, BuildClassRows(rows, order), "/skin/");
    // Rendering lays the box out, which sets the scroll bars and the range checked below.
    driver.Render();

    // Header, students, class row, tutoring row, closing line.
    const int width = MasteryTableWidth(order.size());
    // Five students, for example, give 8 row heights plus the 1-pixel line.
    const int height = (c.students + 3) * kMasteryRowHeight + 1;
    EXPECT_EQ(width, 121 + 10 * 51 + 151);
    CScrollBarUI* vertical = table->GetVerticalScrollBar();
    CScrollBarUI* horizontal = table->GetHorizontalScrollBar();
    ASSERT_TRUE(vertical && horizontal);
    EXPECT_EQ(vertical->IsVisible(), c.vertical);
    EXPECT_TRUE(horizontal->IsVisible());
    // The 1-pixel inset on each side leaves 398 by 298 inside the 400 by 300 window, less any bar
    // shown across the other axis.
    const int shownWidth = 398 - (c.vertical ? vertical->GetFixedWidth() : 0);
    const int shownHeight = 298 - horizontal->GetFixedHeight();
    // Without the vertical bar the range across is 782 - 398 = 384.
    EXPECT_EQ(table->GetScrollRange().cx, width - shownWidth);
    EXPECT_EQ(table->GetScrollRange().cy, c.vertical ? height - shownHeight : 0);

    table->SetScrollPos({100, 60});
    const RECT header = table->GetItemAt(0)->GetPos();
    // Content shifts left by the scroll position from the inset, so the header starts at 1 - 100 =
    // -99; it shifts up only when a vertical range exists.
    EXPECT_EQ(header.left, 1 - 100);
    EXPECT_EQ(header.top, c.vertical ? 1 - 60 : 1);
    EXPECT_EQ(header.right - header.left, width);
    // Past the end: held at the range.
    table->SetScrollPos({100000, 100000});
    EXPECT_EQ(table->GetScrollPos().cx, table->GetScrollRange().cx);
    // Held at the range, the table's right end meets the shown area's right edge at 1 +
    // shownWidth.
    EXPECT_EQ(table->GetItemAt(0)->GetPos().left + width, 1 + shownWidth);
    window.Close(0);
  }
}

}  // namespace
