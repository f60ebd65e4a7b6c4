// The grades a class can be in, by the stage bits of its school's period.
// The create-class and modify-class windows offer them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GradeItem {
  std::string gradeName;
  std::int32_t gradeId = 0;
  std::int32_t period = 0;  // the stage bit the grade belongs to

  bool operator==(const GradeItem&) const = default;
};

// Stage by stage in the order of the bits 1, 2, 4, 8, 16, every grade of a
// stage whose bit is set; period 0 gives none.
std::vector<GradeItem> BuildGradeList(std::int32_t period);
