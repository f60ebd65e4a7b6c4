// Score tables: the results pages export one homework item's scores for one
// class as an .xls workbook the teacher names in a save dialog. One sheet:
// the title, a header line and one line per student ranked by total score,
// in one of three layouts (unit test, follow-read, the other kinds).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/types.h"

struct ScoreEntry {
  std::string name;
  float a = 0.0f;  // the score, or the objective score of a unit test
  float b = 0.0f;  // the subjective score of a unit test, else 0
  bool submitted = false;
  std::int32_t count = 0;  // follow-read readings

  float Total() const { return a + b; }
};

// The export job a results page fills.
struct ScoreExport {
  ScoreExport();  // brandName from the brand configuration

  std::string brandName;
  std::string itemName;  // also the sheet's name
  std::string targetText;
  std::string extraText;
  std::int32_t moduleId = 0;  // 5 unit test, 10 follow-read, 15, 123 or 124
  std::vector<ScoreEntry> entries;

  void AddEntry(const std::string& name, float score, std::int32_t count, bool submitted);
  void AddUnitTestEntry(const std::string& name, float objective, float subjective, bool submitted);
  // brand name + item name + extra text + target text.
  std::string Title() const;
};

// The whole export on the UI thread: the save dialog, the workbook, the
// toast "导出Excel成功" or "导出Excel失败" over owner. Nothing happens without
// an item name, a target text or entries, when the dialog is cancelled, the
// teacher will not replace the file (AskXlsExportPath) or for a module
// without a layout.
void ExportScoreTable(const ScoreExport& job, HWND owner);

// The 1-based class rank of every entry of totals sorted highest first:
// equal totals printed "%.2f" share a rank, the next one gets the next.
std::vector<int> ClassRanks(const std::vector<float>& sortedTotals);
