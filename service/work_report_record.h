// StudentWorkReport: one student's line of a class's work report over a
// date range, one ModuleWorkStat per kind of work the student did.
#pragma once

#include <cstdint>
#include <vector>

struct ModuleWorkStat {
  std::int32_t moduleId = 0;  // 5 unit test, 10 follow-reading, 15 listening-speaking mock exam
  std::int32_t workCount = 0;
  std::int32_t workLong = 0;  // seconds spent, as answered

  bool operator==(const ModuleWorkStat&) const = default;
};

struct StudentWorkReport {
  std::int32_t userId = 0;
  std::vector<ModuleWorkStat> workReport;

  bool operator==(const StudentWorkReport&) const = default;
};
