/*
 * Implements the Gregorian date arithmetic, the 42-cell month grid and CalendarPage. CalendarPage
 * keeps the shown month and, after each move, refills its cells, selection and title through Fill.
 * The date conversions at the end go through the C library's local time.
 */
#include "ui/calendar_dates.h"

#include <cstdio>
#include <ctime>

namespace {

// Century years are leap only when divisible by 400: 2000 is, 1900 is not.
bool IsLeapYear(int year) {
  if (year % 400 == 0) return true;
  if (year % 100 == 0) return false;
  return year % 4 == 0;
}

// snprintf cuts output longer than 63 characters.
std::string Format(const char* format, int a, int b) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

}  // namespace

int DaysInMonth(int year, int month) {
  switch (month) {
    case 2: return IsLeapYear(year) ? 29 : 28;
    case 4: case 6: case 9: case 11: return 30;
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
    default: return 0;
  }
}

int FirstWeekdayOfMonth(int year, int month) {
  // Days from 1 January of year 1 (a Monday) to 1 January of this year, then
  // to the first of the month; counted from Monday, turned to Sunday = 0.
  const long long before = year - 1;
  // Worked case: for 1 January 2024, before is 2023 and days = 738395 + 505 - 20 + 5 = 738885.
  // That is a multiple of 7, so fromMonday is 0 and the result is 1 (Monday).
  long long days = before * 365 + before / 4 - before / 100 + before / 400;
  for (int m = 1; m < month && m <= 12; ++m) days += DaysInMonth(year, m);
  // Adding 7 before the second remainder keeps the value in 0 to 6 even if days is negative.
  const int fromMonday = static_cast<int>(((days % 7) + 7) % 7);
  return fromMonday == 6 ? 0 : fromMonday + 1;
}

sYearMonth PrevMonthOf(sYearMonth ym) {
  return ym.month <= 1 ? sYearMonth{ym.year - 1, 12} : sYearMonth{ym.year, ym.month - 1};
}

sYearMonth NextMonthOf(sYearMonth ym) {
  return ym.month >= 12 ? sYearMonth{ym.year + 1, 1} : sYearMonth{ym.year, ym.month + 1};
}

const char* CalendarCellKindText(CalendarCellKind kind) {
  switch (kind) {
    case CalendarCellKind::kPrev: return "prev";
    case CalendarCellKind::kNext: return "next";
    case CalendarCellKind::kCur: break;
  }
  return "cur";
}

CalendarGrid FillMonthGrid(int year, int month) {
  CalendarGrid grid{};
  const int first = FirstWeekdayOfMonth(year, month);
  // A Sunday start gives lead 7, not 0. September 2024 starts on a Sunday, so its grid holds 25 to
  // 31 August, then 1 to 30 September in cells 7 to 36, then 1 to 5 October.
  const int lead = first != 0 ? first : 7;
  const int days = DaysInMonth(year, month);
  const sYearMonth prev = PrevMonthOf({year, month});
  const int prevDays = DaysInMonth(prev.year, prev.month);
  int cell = 0;
  for (int day = prevDays - lead + 1; day <= prevDays; ++day) grid[cell++] = {day, CalendarCellKind::kPrev};
  for (int day = 1; day <= days && cell < kCalendarCells; ++day) grid[cell++] = {day, CalendarCellKind::kCur};
  for (int day = 1; cell < kCalendarCells; ++day) grid[cell++] = {day, CalendarCellKind::kNext};
  return grid;
}

CalendarPage::CalendarPage(const SYSTEMTIME& date)
    : date_(date), shown_{date.wYear, date.wMonth}, chosenDay_(std::to_string(date.wDay)) {
  Fill();
}

void CalendarPage::Fill() {
  cells_ = FillMonthGrid(shown_.year, shown_.month);
  // In the opening date's month, that date's day wins over the chosen day text. PrevMonth and
  // NextMonth set that text to "1".
  const bool datesMonth = shown_.year == date_.wYear && shown_.month == date_.wMonth;
  const std::string wanted = datesMonth ? std::to_string(date_.wDay) : chosenDay_;
  selected_ = -1;
  for (int i = 0; i < kCalendarCells; ++i) {
    // Only current-month cells can match, so a grey cell with the same number is never selected.
    if (cells_[i].kind == CalendarCellKind::kCur && std::to_string(cells_[i].day) == wanted) {
      selected_ = i;
      break;
    }
  }
  title_ = Format("%d年%d月", shown_.year, shown_.month);
}

void CalendarPage::PrevMonth() {
  shown_ = PrevMonthOf(shown_);
  chosenDay_ = "1";
  Fill();
}

void CalendarPage::NextMonth() {
  shown_ = NextMonthOf(shown_);
  chosenDay_ = "1";
  Fill();
}

void CalendarPage::OnDaySelected(int cell) {
  if (cell < 0 || cell >= kCalendarCells) return;
  const sCalendarCell chosen = cells_[cell];
  const std::string day = std::to_string(chosen.day);
  // A current-month cell leaves the grid as it is. A grey one moves the page to its month and
  // refills, so Fill picks the selection there.
  if (chosen.kind != CalendarCellKind::kCur) {
    shown_ = chosen.kind == CalendarCellKind::kPrev ? PrevMonthOf(shown_) : NextMonthOf(shown_);
    chosenDay_ = day;
    Fill();
  }
  // Built after any refill, so the title names the shown month together with the clicked day.
  title_ = Format("%d年%d月", shown_.year, shown_.month) + day + "日";
}

std::optional<SYSTEMTIME> CalendarPage::Accept(int selectedCell) const {
  if (selectedCell < 0 || selectedCell >= kCalendarCells) return std::nullopt;
  const sCalendarCell chosen = cells_[selectedCell];
  sYearMonth month = shown_;
  if (chosen.kind == CalendarCellKind::kPrev) month = PrevMonthOf(month);
  if (chosen.kind == CalendarCellKind::kNext) month = NextMonthOf(month);
  // Fields other than year, month and day keep their zero defaults.
  SYSTEMTIME result;
  result.wYear = static_cast<std::uint16_t>(month.year);
  result.wMonth = static_cast<std::uint16_t>(month.month);
  result.wDay = static_cast<std::uint16_t>(chosen.day);
  return result;
}

SYSTEMTIME LocalDateOf(std::int64_t unixSeconds) {
  const std::time_t moment = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
  // localtime_r applies the TZ setting. Milliseconds stay 0.
  localtime_r(&moment, &local);
  SYSTEMTIME date;
  date.wYear = static_cast<std::uint16_t>(local.tm_year + 1900);
  date.wMonth = static_cast<std::uint16_t>(local.tm_mon + 1);
  date.wDayOfWeek = static_cast<std::uint16_t>(local.tm_wday);
  date.wDay = static_cast<std::uint16_t>(local.tm_mday);
  date.wHour = static_cast<std::uint16_t>(local.tm_hour);
  date.wMinute = static_cast<std::uint16_t>(local.tm_min);
  date.wSecond = static_cast<std::uint16_t>(local.tm_sec);
  return date;
}

SYSTEMTIME SameDayMonthEarlier(const SYSTEMTIME& date) {
  SYSTEMTIME earlier = date;
  // Only year and month change. For example, 15 January 2024 gives 15 December 2023, and 31 March
  // gives 31 February for the field to clamp.
  const sYearMonth month = PrevMonthOf({date.wYear, date.wMonth});
  earlier.wYear = static_cast<std::uint16_t>(month.year);
  earlier.wMonth = static_cast<std::uint16_t>(month.month);
  return earlier;
}

std::int64_t LocalSecondsAt(const SYSTEMTIME& day, int hour, int minute, int second) {
  if (day.wYear < 1900) return 0;
  std::tm local{};
  local.tm_year = day.wYear - 1900;
  local.tm_mon = day.wMonth - 1;
  local.tm_mday = day.wDay;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // -1 leaves daylight saving to mktime, which also normalises out-of-range fields. A failing
  // mktime's -1 is returned as it is.
  local.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&local));
}
