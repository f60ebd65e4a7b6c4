// Pieces shared by page 3's two source files: the grade table, the way
// from a select button to its resource, and the heights of a resource
// section. Not for other pages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/toolkit/ui.h"
#include "service/book_records.h"

namespace third_select_book {

struct GradeChoice {
  std::string text;
  std::int32_t id = 0;

  bool operator==(const GradeChoice&) const = default;
};

// The grade options a service's period offers ("小学", "初中", "高中"); none
// for any other period.
std::vector<GradeChoice> GradesOfPeriod(std::string_view period);

// A grade option of the filter row (group "bookclasstype").
COptionUI* MakeGradeOption(const std::string& text, int width);

// The resource behind a select button: its tag is the row's tick option,
// whose tag is the resource in the page's chapter list; null when the
// button is not one of the page's.
const BookResourceRecord* ResourceOfSelectButton(CControlUI* button);

// Whether `control` is `ancestor` or lies inside it.
inline bool IsInside(const CControlUI* control, const CControlUI* ancestor) {
  for (; control; control = control->GetParent())
    if (control == ancestor) return true;
  return false;
}

// A section of the resource area holds one box per module id; each box is
// as high as its own rows, and the section is its header and its boxes.
inline constexpr int kSectionHeaderHeight = 50;
inline int ModuleBoxHeight(int rows) { return 40 * rows + 2; }
inline int SectionHeight(int boxesHeight) { return kSectionHeaderHeight + 1 + boxesHeight; }

}  // namespace third_select_book
