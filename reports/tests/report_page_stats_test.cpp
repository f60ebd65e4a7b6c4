// The completion statistics without a window: what a report line adds to
// a student's row, the rows of a class, the time texts, bar lengths, the
// scrolling threshold, the range the service is asked for (Asia/Shanghai),
// the default range and the table the export writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/completion_stats.h"
#include "testing/scoped_time_zone.h"

// Readable rows in failures (found by argument lookup).
void PrintTo(const CompletionRow& row, std::ostream* out) {
  *out << row.name << " " << row.count << " " << row.seconds << " s";
}

namespace {

// Asia/Shanghai keeps UTC+8 with no daylight saving, so the local midnights in the expected
// timestamps are exact.
constexpr char kShanghai[] = "Asia/Shanghai";

// Fills only the year, month and day of the date.
SYSTEMTIME Day(int year, int month, int day) {
  SYSTEMTIME date;
  date.wYear = static_cast<std::uint16_t>(year);
  date.wMonth = static_cast<std::uint16_t>(month);
  date.wDay = static_cast<std::uint16_t>(day);
  return date;
}

// Sets only the id, which report lines are matched by, and the name the row shows.
ZStudentObj Student(std::int32_t userId, const std::string& name) {
  ZStudentObj student;
  student.userId = userId;
  student.userName = name;
  return student;
}

TEST(CompletionStats, EachViewAddsOnlyItsModules) {
  // Entries read as module, count, seconds. Modules 5, 10 and 15 give all work 2 + 3 + 1 = 6
  // pieces and 300 + 120 + 60 = 480 s; module 123 counts in no view.
  const StudentWorkReport mixed{7, {{5, 2, 300}, {10, 3, 120}, {123, 4, 999}, {15, 1, 60}}};
  struct Case {
    const char* what;
    CompletionView view;
    StudentWorkReport report;
    CompletionRow row;
    CompletionMaxima maxima;
  };
  // The all-work maxima keep 0 seconds. Only follow-reading raises the time maximum, as the 120 of
  // the second case shows.
  const Case cases[] = {
      {"all work: 5, 10 and 15, not 123", CompletionView::kAllWork, mixed, {"", 6, 480}, {6, 0}},
      {"follow-reading: 10 only", CompletionView::kFollowReading, mixed, {"", 3, 120}, {3, 120}},
      {"all work without module 15", CompletionView::kAllWork, {7, {{5, 2, 300}, {10, 3, 120}, {123, 4, 0}}},
       {"", 5, 420}, {5, 0}},
      {"nothing of the view", CompletionView::kFollowReading, {7, {{5, 2, 300}}}, {"", 0, 0}, {0, 0}},
  };
  // A fresh row and fresh maxima for each case, so nothing carries over between cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CompletionRow row;
    CompletionMaxima maxima;
    AccumulateWorkCounts(c.view, c.report, row, maxima);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(maxima, c.maxima);
  }
  // The maxima only grow.
  CompletionRow small;
  // Maxima above the row's values (9 over 2, 1000 over 30) are left as they are.
  CompletionMaxima maxima{9, 1000};
  AccumulateWorkCounts(CompletionView::kFollowReading, {1, {{10, 2, 30}}}, small, maxima);
  EXPECT_EQ(maxima, (CompletionMaxima{9, 1000}));
}

TEST(CompletionStats, EveryStudentGetsARowAndTheFirstLineOfAStudentCountsOnce) {
  const std::vector<ZStudentObj> students{Student(1, "甲"), Student(2, "乙"), Student(3, "丙"), Student(4, "丁")};
  // Lines are matched by user id. 丙 gets 4 + 1 = 5 pieces and 60 + 10 = 70 s from modules 5 and
  // 10.
  const std::vector<StudentWorkReport> reports{
      {2, {{5, 1, 60}}},
      {99, {{5, 50, 60}}},             // not a member: ignored
      {3, {{5, 4, 60}, {10, 1, 10}}},  //
      {2, {{5, 7, 60}}},               // a second line of 乙: ignored
      {1, {{5, 1, 30}}},
  };
  // Rows are sorted by count, most first, and the sort is stable. 甲 and 乙 both have 1 and keep the
  // class's order; 丁, without a line, still gets a row of zeros.
  const CompletionList list = BuildCompletionRows(CompletionView::kAllWork, students, reports);
  const std::vector<CompletionRow> expected{{"丙", 5, 70}, {"甲", 1, 30}, {"乙", 1, 60}, {"丁", 0, 0}};
  EXPECT_EQ(list.rows, expected) << "most work first; equal counts keep the class's order";
  EXPECT_EQ(list.maxima, (CompletionMaxima{5, 0}));

  // With no reports, every student gets a zero row and the maxima stay at their defaults.
  const CompletionList none = BuildCompletionRows(CompletionView::kFollowReading, students, {});
  ASSERT_EQ(none.rows.size(), 4u);
  EXPECT_EQ(none.maxima, (CompletionMaxima{}));
  EXPECT_EQ(none.rows[3], (CompletionRow{"丁", 0, 0}));
}

TEST(CompletionStats, NamesAreCutAfterSixtyThreeCharactersNeverInsideOne) {
  std::string longName;
  for (int i = 0; i < 70; ++i) longName += "名";
  std::string cut;
  for (int i = 0; i < 63; ++i) cut += "名";
  // 62 letters, then a three-byte character, then one more letter make 64 characters. The cut to
  // 63 keeps the wide character whole, and 63 of 名 from 70 show that the cut counts characters,
  // not bytes.
  const std::string mixedName = std::string(62, 'a') + "名b";
  const CompletionList list = BuildCompletionRows(
      CompletionView::kAllWork, {Student(1, longName), Student(2, mixedName), Student(3, "短")}, {});
  EXPECT_EQ(list.rows[0].name, cut);
  EXPECT_EQ(list.rows[1].name, std::string(62, 'a') + "名");
  EXPECT_EQ(list.rows[2].name, "短");
}

TEST(CompletionStats, TimesReadAsHoursMinutesAndSeconds) {
  // Hours are not wrapped at 24 and widen past two digits: 360000 s is 100 hours.
  const std::pair<std::int32_t, const char*> cases[] = {
      {0, "00:00:00"}, {59, "00:00:59"}, {120, "00:02:00"}, {3725, "01:02:05"}, {86399, "23:59:59"},
      {359999, "99:59:59"}, {360000, "100:00:00"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(FormatHms(seconds), text) << seconds;
}

TEST(CompletionStats, BarsTakeTheirShareOfFiveHundredFiftyPixels) {
  struct Case {
    std::int32_t value;
    std::int32_t maximum;
    int width;
  };
  // The width is value * 550 / maximum, truncated. 3 * 550 / 7 = 235.7 gives 235, 1 * 550 / 551
  // gives 0, and a maximum of 0 gives 0.
  const Case cases[] = {
      {7, 7, 550}, {1, 2, 275}, {3, 7, 235},  // 235.7 truncated
      {1, 550, 1}, {1, 551, 0}, {0, 5, 0},    // a bar of 0 is not drawn
      {5, 0, 0},   {0, 0, 0},                 // no maximum: no bars
  };
  for (const Case& c : cases) EXPECT_EQ(CompletionBarWidth(c.value, c.maximum), c.width) << c.value << "/" << c.maximum;
}

TEST(CompletionStats, TheListScrollsPastNineRows) {
  // The cases fit 54 pixels a row against 480 visible. 9 rows need 486, a range of 6; 8 rows need
  // 432 and give 0.
  const std::pair<std::size_t, int> cases[] = {{0, 0}, {8, 0}, {9, 6}, {45, 45 * 54 - 480}};
  for (const auto& [rows, range] : cases) EXPECT_EQ(CompletionScrollRange(rows), range) << rows;
}

TEST(CompletionStats, TheRangeIsAskedForFromMidnightToTheLastSecondInLocalTime) {
  testenv::ScopedTimeZone zone(kShanghai);
  struct Case {
    SYSTEMTIME from;
    SYSTEMTIME to;
    const char* begin;
    const char* end;
  };
  // Each bound is Unix seconds as text. 1 September 2023 00:00 at UTC+8 is 31 August 16:00 UTC,
  // 1693497600, and the end is 23:59:59 of the last day. A day in 1899 comes out as "0" for both
  // bounds.
  const Case cases[] = {
      {Day(2023, 9, 1), Day(2023, 12, 31), "1693497600", "1704038399"},
      {Day(2024, 2, 29), Day(2024, 3, 31), "1709136000", "1711900799"},
      {Day(1899, 12, 31), Day(1899, 12, 31), "0", "0"},
  };
  for (const Case& c : cases) {
    const CompletionLoadTexts texts = CompletionRangeTexts(c.from, c.to);
    EXPECT_EQ(texts.begin, c.begin);
    EXPECT_EQ(texts.end, c.end);
  }
}

TEST(CompletionStats, AFromDayAfterTheToDayIsReversed) {
  struct Case {
    SYSTEMTIME from;
    SYSTEMTIME to;
    bool reversed;
  };
  // Only a from day strictly later counts. The comparison carries across month and year ends, and
  // a single day is not reversed.
  const Case cases[] = {
      {Day(2024, 3, 1), Day(2024, 3, 1), false},  {Day(2024, 3, 2), Day(2024, 3, 1), true},
      {Day(2024, 2, 29), Day(2024, 3, 1), false}, {Day(2024, 1, 1), Day(2023, 12, 31), true},
      {Day(2023, 12, 31), Day(2024, 1, 1), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CompletionRangeReversed(c.from, c.to), c.reversed) << c.from.wYear << "-" << c.from.wMonth << "-"
                                                                  << c.from.wDay;
}

TEST(CompletionStats, TheDefaultRangeEndsTodayAndStartsOnTheSameDayAMonthEarlier) {
  testenv::ScopedTimeZone zone(kShanghai);
  struct Case {
    const char* what;
    std::int64_t now;
    SYSTEMTIME from;  // the day before the field clamps it
    SYSTEMTIME to;
  };
  // The from day keeps the to day's number in the month before, unclamped, as in 31 February; the
  // date field clamps it later.
  const Case cases[] = {
      {"31 March", 1711850400, Day(2024, 2, 31), Day(2024, 3, 31)},
      {"15 January", 1705284000, Day(2023, 12, 15), Day(2024, 1, 15)},
      // 14 January 23:30 UTC is already the 15th in Shanghai.
      {"local day", 1705275000, Day(2023, 12, 15), Day(2024, 1, 15)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // 1711850400 is 02:00 UTC on 31 March, 10:00 in Shanghai. 1705275000 is 23:30 UTC on 14
    // January, so the local date decides both days.
    const CompletionRange range = DefaultCompletionRange(c.now);
    EXPECT_EQ(range.from.wYear, c.from.wYear);
    EXPECT_EQ(range.from.wMonth, c.from.wMonth);
    EXPECT_EQ(range.from.wDay, c.from.wDay);
    EXPECT_EQ(range.to.wYear, c.to.wYear);
    EXPECT_EQ(range.to.wMonth, c.to.wMonth);
    EXPECT_EQ(range.to.wDay, c.to.wDay);
  }
}

TEST(CompletionStats, TheExportNamesTheRangeAndTheClassAndWritesTheRowsInTheirOrder) {
  const std::vector<CompletionRow> rows{{"丙", 5, 3725}, {"乙", 1, 120}, {"丁", 0, 0}};
  const SYSTEMTIME from = Day(2024, 3, 1);
  const SYSTEMTIME to = Day(2024, 3, 31);

  const XlsBlockTable all = CompletionExportTable(CompletionView::kAllWork, "初一(5)班", from, to, rows);
  // The sheet is named after the range, and the title joins the class, the range and the view's
  // kind. Rows are numbered from 1 in their given order, and counts stay numbers.
  EXPECT_EQ(all.sheetName, "2024年03月01日-2024年03月31日");
  EXPECT_EQ(all.title, "初一(5)班2024年03月01日-2024年03月31日全部作业完成情况统计表");
  EXPECT_EQ(all.headers, (std::vector<std::string>{"序号", "学生姓名", "提交作业次数"}));
  const std::vector<std::vector<XlsTableCell>> allRows{
      {1, std::string("丙"), 5}, {2, std::string("乙"), 1}, {3, std::string("丁"), 0}};
  EXPECT_EQ(all.rows, allRows);
  EXPECT_EQ(CompletionExportFileName(CompletionView::kAllWork, "初一(5)班", from, to),
            "2024年03月01日-2024年03月31日 初一(5)班全部作业完成情况统计表.xls");

  // Follow-reading puts the FormatHms time text before the count: 3725 s reads 01:02:05.
  const XlsBlockTable reading = CompletionExportTable(CompletionView::kFollowReading, "初一(5)班", from, to, rows);
  EXPECT_EQ(reading.title, "初一(5)班2024年03月01日-2024年03月31日跟读作业完成情况统计表");
  EXPECT_EQ(reading.headers, (std::vector<std::string>{"序号", "学生姓名", "跟读时间", "跟读次数"}));
  const std::vector<std::vector<XlsTableCell>> readingRows{{1, std::string("丙"), std::string("01:02:05"), 5},
                                                           {2, std::string("乙"), std::string("00:02:00"), 1},
                                                           {3, std::string("丁"), std::string("00:00:00"), 0}};
  EXPECT_EQ(reading.rows, readingRows);
  EXPECT_EQ(CompletionExportFileName(CompletionView::kFollowReading, "a/b", from, to),
            "2024年03月01日-2024年03月31日 a/b跟读作业完成情况统计表.xls")
      << "the export procedure cleans the name, the title keeps it";
  // No rows give a table without data rows.
  EXPECT_TRUE(CompletionExportTable(CompletionView::kAllWork, "班", from, to, {}).rows.empty());
}

}  // namespace
