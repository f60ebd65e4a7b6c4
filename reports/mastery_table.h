// The student view's table of the mastery panel: a header of question
// numbers, a row per student (a mark and learn count per question, first
// score, score after tutoring with its arrow), the class row (the rates
// and average scores) and the tutoring row (the counts and their total).
// Rows are 50 high; the first column 121 wide, a question 51, the two
// score columns 151 together, each cell with a 1-px line at its right.
//
// ZMasteryTableBox scrolls both ways: the toolkit's layouts scroll only
// along their flow, and a class's table is taller and wider than the view.
#pragma once

#include <string>
#include <vector>

#include "reports/mastery_rows.h"
#include "ui/z_layout_helpers.h"

inline constexpr int kMasteryRowHeight = 50;
inline constexpr int kMasteryFirstColumnWidth = 121;
inline constexpr int kMasteryQuestionColumnWidth = 51;
inline constexpr int kMasteryScoreColumnsWidth = 151;
inline constexpr DWORD kMasteryLineColor = 0xffd3d3d3;

// The rows' width for a paper of `questions` questions.
int MasteryTableWidth(std::size_t questions);

class ZMasteryTableBox : public ZVerticalBox {
 public:
  ZMasteryTableBox();
  std::string GetClass() const override { return "MasteryTableBox"; }
  void SetPos(RECT rc, bool needInvalidate = true) override;
  void SetScrollPos(SIZE pos) override;

 private:
  void Place();
};

// Replaces the table's rows. skinPath is the folder of the report pictures'
// "report/" (the toolkit's resource path).
void FillMasteryTable(CContainerUI* table, const std::vector<KnowRateStudentRecord>& students,
                      const std::vector<ExaminationOrderItem>& order, const MasteryClassRows& classRows,
                      const std::string& skinPath);
