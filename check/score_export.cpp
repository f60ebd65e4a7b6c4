/*
 * Exports one class's scores for one homework item to an .xls file. ExportScoreTable checks the
 * job, asks for a path and picks a layout from the module id. WriteScoreWorkbook then copies the
 * entries, sorts them by total (highest first) and ranks them with ClassRanks. It writes the title
 * in row 0, headers in row 1 and one student per row from row 2, then saves and shows a success or
 * failure toast. ScoreExport only collects entries; nothing is sorted or formatted until export.
 */
#include "check/score_export.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <unordered_map>

#include "platform/xls/xls_workbook.h"
#include "shell/project_module_controller.h"
#include "ui/auto_msg_box.h"
#include "ui/xls_export.h"

namespace {

constexpr UINT kExportToastMs = 1000;
// Rows 0 and 1 hold the title and the headers; the writer stops at row 65535.
constexpr std::size_t kMostScoreRows = XlsWorksheet::kRows - 2;

enum class ScoreLayout { kNone, kUnitTest, kFollowRead, kScore };

// Module ids 15, 123 and 124 share the single-score layout. Any other unlisted id maps to kNone,
// for which ExportScoreTable writes nothing.
ScoreLayout LayoutOf(std::int32_t moduleId) {
  switch (moduleId) {
    case 5:
      return ScoreLayout::kUnitTest;
    case 10:
      return ScoreLayout::kFollowRead;
    case 15:
    case 123:
    case 124:
      return ScoreLayout::kScore;
    default:
      return ScoreLayout::kNone;
  }
}

// snprintf never writes past the buffer, and 64 bytes hold any finite float printed with two
// decimals. Ranks compare these strings, so 89.999 and 90.0 both print "90.00" and tie.
std::string TwoDecimals(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
  return text;
}

// A NaN total would break the sort's ordering; it goes last.
float SortKeyOf(const ScoreEntry& entry) {
  const float total = entry.Total();
  return std::isnan(total) ? -std::numeric_limits<float>::infinity() : total;
}

void WriteHeaders(XlsWorksheet& sheet, ScoreLayout layout) {
  static const std::vector<const char*> kUnitTest = {"班级排名", "姓名", "选择题得分", "非选择题得分", "总分"};
  static const std::vector<const char*> kFollowRead = {"班级排名", "姓名", "跟读得分", "跟读次数"};
  static const std::vector<const char*> kScore = {"班级排名", "姓名", "得分"};
  const std::vector<const char*>& headers =
      layout == ScoreLayout::kUnitTest ? kUnitTest : layout == ScoreLayout::kFollowRead ? kFollowRead : kScore;
  // Row 0 holds the title, so headers go in row 1, one per column from column 0.
  for (std::size_t c = 0; c < headers.size(); ++c) sheet.Cell(1, static_cast<int>(c))->SetWString(headers[c]);
}

// The score cells after the rank and the name.
void WriteScores(XlsWorksheet& sheet, int row, const ScoreEntry& entry, ScoreLayout layout) {
  switch (layout) {
    case ScoreLayout::kUnitTest:
      // An unsubmitted unit test shows "-" in all three score columns instead of zeros.
      if (!entry.submitted) {
        for (int c = 2; c <= 4; ++c) sheet.Cell(row, c)->SetWString("-");
        return;
      }
      // The objective score is written as a number cell, while the subjective score and the total
      // are two-decimal text.
      sheet.Cell(row, 2)->SetDouble(entry.a);
      sheet.Cell(row, 3)->SetWString(TwoDecimals(entry.b));
      sheet.Cell(row, 4)->SetWString(TwoDecimals(entry.Total()));
      return;
    case ScoreLayout::kFollowRead:
      if (!entry.submitted) {
        sheet.Cell(row, 2)->SetWString("-");
        sheet.Cell(row, 3)->SetWString("-");
        return;
      }
      sheet.Cell(row, 2)->SetWString(TwoDecimals(entry.Total()));
      // The follow-read count is an integer cell next to the total shown as text.
      sheet.Cell(row, 3)->SetInteger(entry.count);
      return;
    case ScoreLayout::kScore:
      sheet.Cell(row, 2)->SetWString(entry.submitted ? TwoDecimals(entry.Total()) : "-");
      return;
    case ScoreLayout::kNone:
      return;
  }
}

bool WriteScoreWorkbook(const ScoreExport& job, ScoreLayout layout, const std::string& path) {
  // The sort works on a copy so the job stays const. stable_sort keeps the entries' added order
  // among equal totals.
  std::vector<ScoreEntry> sorted = job.entries;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const ScoreEntry& x, const ScoreEntry& y) { return SortKeyOf(x) > SortKeyOf(y); });
  std::vector<float> totals;
  totals.reserve(sorted.size());
  // Totals are taken in sorted order, so ranks[i] belongs to sorted[i].
  for (const ScoreEntry& entry : sorted) totals.push_back(entry.Total());
  const std::vector<int> ranks = ClassRanks(totals);

  XlsWorkbook book;
  // Without its sheet the save below fails, and the toast says so.
  if (XlsWorksheet* sheet = book.AddWorksheet(job.itemName)) {
    sheet->Cell(0, 0)->SetWString(job.Title());
    WriteHeaders(*sheet, layout);
    for (std::size_t i = 0; i < sorted.size(); ++i) {
      // Student rows start at 2, below the title and header rows.
      const int row = static_cast<int>(i) + 2;
      sheet->Cell(row, 0)->SetInteger(ranks[i]);
      sheet->Cell(row, 1)->SetWString(sorted[i].name);
      WriteScores(*sheet, row, sorted[i], layout);
    }
  }
  return SaveXlsWorkbook(book, path);
}

}  // namespace

// The brand name is read once, when the job is made, from the project module controller.
ScoreExport::ScoreExport() : brandName(CProjectModuleController::GetInstance()->brandname) {}

void ScoreExport::AddEntry(const std::string& name, float score, std::int32_t count, bool submitted) {
  // Field order is name, a, b, submitted, count. With b at 0, Total() equals the single score.
  entries.push_back({name, score, 0.0f, submitted, count});
}

void ScoreExport::AddUnitTestEntry(const std::string& name, float objective, float subjective, bool submitted) {
  // Unit-test entries carry no reading count.
  entries.push_back({name, objective, subjective, submitted, 0});
}

std::string ScoreExport::Title() const { return brandName + itemName + extraText + targetText; }

std::vector<int> ClassRanks(const std::vector<float>& sortedTotals) {
  // The printed totals without adjacent repeats; a text's rank is where it
  // first appears there.
  std::unordered_map<std::string, int> firstPlace;
  std::vector<int> ranks;
  ranks.reserve(sortedTotals.size());
  std::string previous;
  int distinct = 0;
  for (std::size_t i = 0; i < sortedTotals.size(); ++i) {
    std::string printed = TwoDecimals(sortedTotals[i]);
    // Because the totals are sorted, equal printed texts sit next to each other, so the ranks are
    // dense. For example, 90, 90, 85.5 print as "90.00", "90.00", "85.50" and get ranks 1, 1, 2.
    if (i == 0 || printed != previous) firstPlace.emplace(printed, ++distinct);
    ranks.push_back(firstPlace.at(printed));
    previous = std::move(printed);
  }
  return ranks;
}

void ExportScoreTable(const ScoreExport& job, HWND owner) {
  // Returns before the save dialog opens, so an incomplete job shows nothing at all.
  if (job.itemName.empty() || job.targetText.empty() || job.entries.empty()) return;
  const std::optional<std::string> path = AskXlsExportPath(XlsExportFileName(job.Title() + ".xls"), owner);
  if (!path) return;
  const ScoreLayout layout = LayoutOf(job.moduleId);
  // An unknown module id ends here: no file and no toast.
  if (layout == ScoreLayout::kNone) return;
  // A table the sheet cannot hold whole is not written at all.
  const bool saved = job.entries.size() <= kMostScoreRows && WriteScoreWorkbook(job, layout, *path);
  ShowAutoMessage(owner, saved ? "导出Excel成功" : "导出Excel失败", kExportToastMs);
}
