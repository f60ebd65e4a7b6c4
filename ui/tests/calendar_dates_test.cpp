// The calendar's arithmetic and month page without a window: month lengths
// and first weekdays for every month of 1900-2100 against std::chrono, the
// 42-cell grid of every one of those months against consecutive dates, the
// popup's placement, and the moves of the month page as a table.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "testing/scoped_time_zone.h"
#include "ui/calendar_dates.h"
#include "ui/calendar_wnd.h"

namespace {

namespace chr = std::chrono;

SYSTEMTIME Date(int year, int month, int day) {
  SYSTEMTIME date;
  date.wYear = static_cast<std::uint16_t>(year);
  date.wMonth = static_cast<std::uint16_t>(month);
  date.wDay = static_cast<std::uint16_t>(day);
  return date;
}

chr::year_month_day Ymd(int year, int month, int day) {
  return chr::year{year} / chr::month{static_cast<unsigned>(month)} / chr::day{static_cast<unsigned>(day)};
}

TEST(CalendarDates, MonthLengthsAndFirstWeekdaysMatchTheStandardCalendarFrom1900To2100) {
  for (int year = 1900; year <= 2100; ++year) {
    for (int month = 1; month <= 12; ++month) {
      const chr::year_month_day_last last{chr::year{year}, chr::month_day_last{chr::month{static_cast<unsigned>(month)}}};
      ASSERT_EQ(DaysInMonth(year, month), static_cast<int>(unsigned(last.day()))) << year << "-" << month;
      const chr::weekday first{chr::sys_days{Ymd(year, month, 1)}};
      ASSERT_EQ(FirstWeekdayOfMonth(year, month), static_cast<int>(first.c_encoding())) << year << "-" << month;
    }
  }
}

TEST(CalendarDates, LeapRulesAndMonthsOutsideTheYear) {
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DaysInMonth(1900, 2), 28);
  EXPECT_EQ(DaysInMonth(2000, 2), 29);
  EXPECT_EQ(DaysInMonth(2023, 2), 28);
  EXPECT_EQ(DaysInMonth(2024, 0), 0);
  EXPECT_EQ(DaysInMonth(2024, 13), 0);
  EXPECT_EQ(FirstWeekdayOfMonth(2024, 9), 0);
  EXPECT_EQ(FirstWeekdayOfMonth(2024, 2), 4);
}

TEST(CalendarDates, September2024ShowsTheLastWeekOfAugustThenOctoberOneToFive) {
  const CalendarGrid grid = FillMonthGrid(2024, 9);
  std::string shown;
  for (const sCalendarCell& cell : grid)
    shown += std::string(CalendarCellKindText(cell.kind)).substr(0, 1) + std::to_string(cell.day) + " ";
  std::string expected;
  for (int d = 25; d <= 31; ++d) expected += "p" + std::to_string(d) + " ";
  for (int d = 1; d <= 30; ++d) expected += "c" + std::to_string(d) + " ";
  for (int d = 1; d <= 5; ++d) expected += "n" + std::to_string(d) + " ";
  EXPECT_EQ(shown, expected);
}

// Every grid is 42 consecutive days: the cell before day 1 is the previous
// month's last day, 1 to 7 of them lead, and the kinds follow the months.
SYSTEMTIME Day(int year, int month, int day) {
  SYSTEMTIME date;
  date.wYear = static_cast<std::uint16_t>(year);
  date.wMonth = static_cast<std::uint16_t>(month);
  date.wDay = static_cast<std::uint16_t>(day);
  return date;
}

// Local days and their bounds as a report range sends them: the zone's own
// offset and its daylight-saving change, the day before the month's first
// moment in UTC, and the month before across the year.
TEST(CalendarDates, LocalDaysAndTheirBoundsFollowTheZone) {
  struct Case {
    const char* zone;
    SYSTEMTIME day;
    std::int64_t start, end;  // 00:00:00 and 23:59:59 local
  } cases[] = {
      {"Asia/Shanghai", Day(2024, 3, 1), 1709222400, 1709308799},
      {"Europe/Berlin", Day(2024, 3, 31), 1711839600, 1711922399},  // a 23-hour day
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    testenv::ScopedTimeZone zone(c.zone);
    EXPECT_EQ(LocalSecondsAt(c.day, 0, 0, 0), c.start);
    EXPECT_EQ(LocalSecondsAt(c.day, 23, 59, 59), c.end);
    const SYSTEMTIME back = LocalDateOf(c.start);
    EXPECT_EQ(std::vector<int>({back.wYear, back.wMonth, back.wDay, back.wHour}),
              std::vector<int>({c.day.wYear, c.day.wMonth, c.day.wDay, 0}));
  }
  testenv::ScopedTimeZone zone("Asia/Shanghai");
  const SYSTEMTIME shanghai = LocalDateOf(1705249800);  // 2024-01-14 16:30 UTC
  EXPECT_EQ(std::vector<int>({shanghai.wYear, shanghai.wMonth, shanghai.wDay}), std::vector<int>({2024, 1, 15}));
  EXPECT_EQ(LocalSecondsAt(Day(1899, 12, 31), 0, 0, 0), 0);

  const struct {
    SYSTEMTIME from, expected;
  } earlier[] = {{Day(2024, 3, 31), Day(2024, 2, 31)}, {Day(2024, 1, 15), Day(2023, 12, 15)}};
  for (const auto& e : earlier) {
    const SYSTEMTIME got = SameDayMonthEarlier(e.from);
    EXPECT_EQ(std::vector<int>({got.wYear, got.wMonth, got.wDay}),
              std::vector<int>({e.expected.wYear, e.expected.wMonth, e.expected.wDay}));
  }
}

TEST(CalendarDates, EveryGridFrom1900To2100IsFortyTwoConsecutiveDays) {
  for (int year = 1900; year <= 2100; ++year) {
    for (int month = 1; month <= 12; ++month) {
      const CalendarGrid grid = FillMonthGrid(year, month);
      const chr::sys_days first{Ymd(year, month, 1)};
      const int lead = FirstWeekdayOfMonth(year, month) == 0 ? 7 : FirstWeekdayOfMonth(year, month);
      for (int i = 0; i < kCalendarCells; ++i) {
        const chr::year_month_day date{first + chr::days{i - lead}};
        const int shownMonth = static_cast<int>(unsigned(date.month()));
        const CalendarCellKind kind = shownMonth == month ? CalendarCellKind::kCur
                                      : (i < lead)        ? CalendarCellKind::kPrev
                                                          : CalendarCellKind::kNext;
        ASSERT_EQ(grid[i].day, static_cast<int>(unsigned(date.day()))) << year << "-" << month << " cell " << i;
        ASSERT_EQ(grid[i].kind, kind) << year << "-" << month << " cell " << i;
      }
    }
  }
}

// ---- the month page ----------------------------------------------------------

enum class Step { kPrev, kNext, kChooseCell };
struct Move {
  Step step;
  int cell = 0;
};

struct PageCase {
  const char* what;
  SYSTEMTIME date;
  std::vector<Move> moves;
  const char* title;
  int selectedDay;  // the selected cell's day, 0: none selected
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.what; }

class CalendarPageMoves : public ::testing::TestWithParam<PageCase> {};

TEST_P(CalendarPageMoves, ShowTitleAndSelection) {
  const PageCase& c = GetParam();
  CalendarPage page(c.date);
  for (const Move& move : c.moves) {
    if (move.step == Step::kPrev) page.PrevMonth();
    if (move.step == Step::kNext) page.NextMonth();
    if (move.step == Step::kChooseCell) page.OnDaySelected(move.cell);
  }
  EXPECT_EQ(page.Title(), c.title);
  const int selected = page.SelectedCell();
  if (c.selectedDay == 0) {
    EXPECT_EQ(selected, -1);
    return;
  }
  ASSERT_GE(selected, 0);
  EXPECT_EQ(page.Cells()[selected].day, c.selectedDay);
  EXPECT_EQ(page.Cells()[selected].kind, CalendarCellKind::kCur);
}

// Cells used below: June 2024 starts on a Saturday (May 26-31 lead, so
// cell 36 is 1 July and cell 38 is 3 July); September 2024 on a Sunday
// (cell 0 is 25 August).
INSTANTIATE_TEST_SUITE_P(
    Cases, CalendarPageMoves,
    ::testing::Values(
        PageCase{"opens on the date", Date(2024, 5, 20), {}, "2024年5月", 20},
        PageCase{"previous month selects 1", Date(2024, 5, 20), {{Step::kPrev}}, "2024年4月", 1},
        PageCase{"next month selects 1", Date(2024, 5, 20), {{Step::kNext}}, "2024年6月", 1},
        PageCase{"back to the date's month selects its day", Date(2024, 5, 20), {{Step::kNext}, {Step::kPrev}},
                 "2024年5月", 20},
        PageCase{"December to January", Date(2024, 12, 10), {{Step::kNext}}, "2025年1月", 1},
        PageCase{"January to December", Date(2024, 1, 10), {{Step::kPrev}}, "2023年12月", 1},
        PageCase{"a grey next day moves on", Date(2024, 5, 20), {{Step::kNext}, {Step::kChooseCell, 38}},
                 "2024年7月3日", 3},
        PageCase{"a grey previous day moves back", Date(2024, 9, 2), {{Step::kChooseCell, 0}}, "2024年8月25日", 25},
        // 30 May, not the grey 30 April that May's grid shows first.
        PageCase{"a grey 30 selects the month's own 30", Date(2024, 6, 12), {{Step::kChooseCell, 4}},
                 "2024年5月30日", 30},
        PageCase{"a day of the month only names it", Date(2024, 5, 20), {{Step::kChooseCell, 10}}, "2024年5月8日",
                 20},
        PageCase{"a day the month lacks selects nothing", Date(2024, 2, 30), {}, "2024年2月", 0}));

TEST(CalendarPage, AcceptGivesTheSelectedCellsDateAndNothingWithoutOne) {
  CalendarPage page(Date(2024, 5, 20));
  page.NextMonth();          // June
  page.OnDaySelected(38);    // grey 3 July: July is shown
  std::optional<SYSTEMTIME> date = page.Accept(page.SelectedCell());
  ASSERT_TRUE(date.has_value());
  EXPECT_EQ(date->wYear, 2024);
  EXPECT_EQ(date->wMonth, 7);
  EXPECT_EQ(date->wDay, 3);
  EXPECT_EQ(date->wHour + date->wMinute + date->wSecond + date->wMilliseconds + date->wDayOfWeek, 0);

  // A grey cell itself names its own month, across the year.
  CalendarPage december(Date(2024, 12, 1));
  std::optional<SYSTEMTIME> january = december.Accept(kCalendarCells - 1);
  ASSERT_TRUE(january.has_value());
  EXPECT_EQ(january->wYear, 2025);
  EXPECT_EQ(january->wMonth, 1);

  EXPECT_FALSE(page.Accept(-1).has_value());
  EXPECT_FALSE(page.Accept(kCalendarCells).has_value());
}

// ---- where the popup goes ------------------------------------------------------

struct PlaceCase {
  const char* what;
  RECT field;
  POINT origin;
  RECT workArea;
  POINT expected;
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.what; }

class CalendarPlacement : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(CalendarPlacement, PutsThePopupHere) {
  const PlaceCase& c = GetParam();
  POINT pos = CCalendarWnd::PlacePopup(c.field, c.origin, c.workArea);
  EXPECT_EQ(pos.x, c.expected.x);
  EXPECT_EQ(pos.y, c.expected.y);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CalendarPlacement,
    ::testing::Values(
        // Centred: 150 - (100 - 200 + 270) / 2 = 65; 60 + 226 + 5.
        PlaceCase{"under the field", {100, 200, 200, 226}, {50, 60}, {0, 0, 1920, 1040}, {65, 291}},
        // 700 + 326 + 5 + 420 passes 1040 - 20: above, 700 + 300 - 425.
        PlaceCase{"above near the bottom", {10, 300, 110, 326}, {0, 700}, {0, 0, 1920, 1040}, {-75, 575}},
        // 1040 - 20 exactly reached still fits below.
        PlaceCase{"just fits below", {0, 0, 100, 26}, {0, 569}, {0, 0, 1920, 1040}, {-85, 600}},
        // A second monitor lower down has room where the first has none.
        PlaceCase{"on a taller second monitor", {10, 300, 110, 326}, {1920, 700}, {1920, 0, 3840, 1600},
                  {1845, 1031}},
        // (300 - 575 + 270) / 2 = -2 (toward zero), so 2 right of 300.
        PlaceCase{"wider than the popup", {300, 10, 575, 36}, {0, 0}, {0, 0, 1920, 1040}, {302, 41}}));

}  // namespace
