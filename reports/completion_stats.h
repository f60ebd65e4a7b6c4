// The completion statistics of the report page without a window: one row
// per student of a class from the service's class report, the bar widths,
// the texts of times and of the date range the service is asked for, the
// default range, and the table its .xls export writes. The page
// (report_page.h) only shows what these answer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "service/work_report_record.h"
#include "ui/calendar_dates.h"
#include "ui/xls_export.h"
#include "userdata/class_obj.h"

// The two views: every kind of work the report counts (unit tests,
// follow-reading, listening-speaking mock exams), or follow-reading alone.
enum class CompletionView { kAllWork, kFollowReading };

// One student in a view.
struct CompletionRow {
  static constexpr std::size_t kMaxNameChars = 63;

  std::string name;  // at most kMaxNameChars characters
  std::int32_t count = 0;
  std::int32_t seconds = 0;

  bool operator==(const CompletionRow&) const = default;
};

// The largest count and time of a view's rows; the bars are drawn to them.
struct CompletionMaxima {
  std::int32_t count = 0;
  std::int32_t seconds = 0;

  bool operator==(const CompletionMaxima&) const = default;
};

struct CompletionList {
  std::vector<CompletionRow> rows;
  CompletionMaxima maxima;
};

// "5,10,15" or "10": what the service is asked for.
std::string CompletionModuleIds(CompletionView view);
bool ModuleCountsInView(CompletionView view, std::int32_t moduleId);

// Adds the items of the view's modules to the row and raises the maxima
// to it; other modules are ignored.
void AccumulateWorkCounts(CompletionView view, const StudentWorkReport& report, CompletionRow& row,
                          CompletionMaxima& maxima);

// A row for every student, in the class's order: the first report line of
// the student counts (once), students without one count 0, lines of others
// are ignored; then the rows by count, most first (equal counts keep the
// class's order).
CompletionList BuildCompletionRows(CompletionView view, const std::vector<ZStudentObj>& students,
                                   std::vector<StudentWorkReport> reports);

// "HH:MM:SS"; hours take more digits from 100 on.
std::string FormatHms(std::int32_t seconds);

// A bar's length: value / maximum of the full 550 pixels, truncated; 0
// while the maximum is below 1 (a bar of 0 is not drawn).
inline constexpr int kCompletionBarFullWidth = 550;
int CompletionBarWidth(std::int32_t value, std::int32_t maximum);

// The list scrolls once its rows take more than the 480 pixels the page
// leaves it at 54 a row: the range that leaves, 0 when none.
inline constexpr int kCompletionRowPitch = 54;
inline constexpr int kCompletionListHeight = 800 - 320;
int CompletionScrollRange(std::size_t rows);

// The range the service is asked for: the from-day's 00:00:00 and the
// to-day's 23:59:59 in local time, as decimal seconds since 1970 (the low
// 32 bits, signed); "0" for a day before 1900.
struct CompletionLoadTexts {
  std::string begin;
  std::string end;
};
CompletionLoadTexts CompletionRangeTexts(const SYSTEMTIME& from, const SYSTEMTIME& to);
// Whether the from-day comes after the to-day (the range is refused then).
bool CompletionRangeReversed(const SYSTEMTIME& from, const SYSTEMTIME& to);

// Today in local time and the same day a month earlier, for the date
// fields (which clamp a day past the end of its month).
struct CompletionRange {
  SYSTEMTIME from;
  SYSTEMTIME to;
};
CompletionRange DefaultCompletionRange(std::int64_t nowSeconds);

// What the export writes of the view that was loaded last: the table and
// the file name offered.
XlsBlockTable CompletionExportTable(CompletionView view, const std::string& className, const SYSTEMTIME& from,
                                    const SYSTEMTIME& to, const std::vector<CompletionRow>& rows);
std::string CompletionExportFileName(CompletionView view, const std::string& className, const SYSTEMTIME& from,
                                     const SYSTEMTIME& to);
