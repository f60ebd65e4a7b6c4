// TEMPORARY, this branch only: lets the results page link until the score
// export lands on main. Delete this file in the merge.
#include "check/score_export.h"

ScoreExport::ScoreExport() = default;

void ScoreExport::AddEntry(const std::string& name, float score, std::int32_t count, bool submitted) {
  ScoreEntry entry;
  entry.name = name;
  entry.a = score;
  entry.count = count;
  entry.submitted = submitted;
  entries.push_back(entry);
}

void ExportScoreTable(const ScoreExport&, HWND) {}
