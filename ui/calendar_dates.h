// The calendar's date arithmetic and its month page, without a window:
// month lengths and first weekdays on the proleptic Gregorian calendar, the
// 6 x 7 grid of a month (the previous month's tail, the month, the next
// month's head), which cell is selected when a month is shown, and the
// moves the popup makes (arrows, wheel, a grey day of a neighbouring month,
// OK). CCalendarWnd (calendar_wnd.h) only mirrors this onto its controls.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// A date as the field keeps it; only year, month and day are used.
struct SYSTEMTIME {
  std::uint16_t wYear = 0;
  std::uint16_t wMonth = 0;
  std::uint16_t wDayOfWeek = 0;
  std::uint16_t wDay = 0;
  std::uint16_t wHour = 0;
  std::uint16_t wMinute = 0;
  std::uint16_t wSecond = 0;
  std::uint16_t wMilliseconds = 0;
};

// The local calendar day (TZ) of a moment given in seconds since
// 1970-01-01 UTC; its time of day too.
SYSTEMTIME LocalDateOf(std::int64_t unixSeconds);
// The same day of the month before (January goes to December of the year
// before); the day is kept as it is, a date field clamps it.
SYSTEMTIME SameDayMonthEarlier(const SYSTEMTIME& date);
// Seconds since 1970-01-01 UTC of the day's local time h:m:s, daylight
// saving left to the C library; 0 for a year before 1900.
std::int64_t LocalSecondsAt(const SYSTEMTIME& day, int hour, int minute, int second);

// 28 to 31; 0 for a month outside 1 to 12.
int DaysInMonth(int year, int month);
// 0 (Sunday) to 6 (Saturday) for the first day of the month.
int FirstWeekdayOfMonth(int year, int month);

// The month before / after, across the year boundary.
struct sYearMonth {
  int year = 0;
  int month = 0;
  bool operator==(const sYearMonth&) const = default;
};
sYearMonth PrevMonthOf(sYearMonth ym);
sYearMonth NextMonthOf(sYearMonth ym);

// One cell of the grid: its day number and whose month it belongs to. The
// kinds' texts are the cells' user data.
enum class CalendarCellKind { kPrev, kCur, kNext };
const char* CalendarCellKindText(CalendarCellKind kind);  // "prev", "cur", "next"

struct sCalendarCell {
  int day = 0;
  CalendarCellKind kind = CalendarCellKind::kCur;
};

inline constexpr int kCalendarRows = 6;
inline constexpr int kCalendarColumns = 7;
inline constexpr int kCalendarCells = kCalendarRows * kCalendarColumns;
using CalendarGrid = std::array<sCalendarCell, kCalendarCells>;

// The grid rule: a month that starts on Sunday shows a whole week of the
// previous month first, so the first row always holds 1 to 7 days of it.
CalendarGrid FillMonthGrid(int year, int month);

// The popup's month page: the date it opened with, the month on display and
// the day text to select in a month other than the date's.
class CalendarPage {
 public:
  explicit CalendarPage(const SYSTEMTIME& date);

  int ShownYear() const { return shown_.year; }
  int ShownMonth() const { return shown_.month; }
  const CalendarGrid& Cells() const { return cells_; }
  // The cell the last fill selects: in the date's month the date's day,
  // otherwise the month's day whose text is the chosen day text; -1 when
  // none matches.
  int SelectedCell() const { return selected_; }
  // "%d年%d月", or "%d年%d月%s日" once a day was chosen.
  const std::string& Title() const { return title_; }

  void PrevMonth();  // day 1 of the month before
  void NextMonth();  // day 1 of the month after
  // A day cell became selected: a grey day moves to its own month and is
  // selected there; in every case the title names the day.
  void OnDaySelected(int cell);
  // The date that OK writes for the selected cell (the cell's own month
  // for a grey one); none without a selected cell.
  std::optional<SYSTEMTIME> Accept(int selectedCell) const;

 private:
  void Fill();

  SYSTEMTIME date_;
  sYearMonth shown_;
  std::string chosenDay_;
  CalendarGrid cells_{};
  int selected_ = -1;
  std::string title_;
};
