/*
 * Turns a school's period bitmask into its list of grades by walking a fixed table of five stages,
 * each with its bit and its named grade ids.
 */
#include "account/grade_table.h"

#include <array>
#include <initializer_list>

namespace {

struct StageGrades {
  std::int32_t bit;
  std::initializer_list<std::pair<const char*, std::int32_t>> grades;
};

// The service's grade ids; there is no grade 1110.
const std::array<StageGrades, 5> kStages = {{
    {1, {{"小班", 1114}, {"中班", 1115}, {"大班", 1116}, {"学前班", 1117}}},
    {2, {{"一年级", 1101}, {"二年级", 1102}, {"三年级", 1103}, {"四年级", 1104}, {"五年级", 1105}, {"六年级", 1106}}},
    {4, {{"初一", 1107}, {"初二", 1108}, {"初三", 1109}}},
    {8, {{"高一", 1111}, {"高二", 1112}, {"高三", 1113}}},
    {16, {{"大一", 1118}, {"大二", 1119}, {"大三", 1120}, {"大四", 1121}}},
}};

}  // namespace

std::vector<GradeItem> BuildGradeList(std::int32_t period) {
  std::vector<GradeItem> list;
  for (const StageGrades& stage : kStages) {
    // For example, period 6 (bits 2 and 4) gives the six primary grades and then the three junior
    // grades: nine items, each with period 2 or 4.
    if ((period & stage.bit) == 0) continue;
    for (const auto& [name, id] : stage.grades) list.push_back({name, id, stage.bit});
  }
  return list;
}
