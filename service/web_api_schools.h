// Answer readers of the school search and the class work report, apart
// from the requests so that tests and the answer fuzzer can feed them any
// body. A reader that fails leaves the caller's list as it was.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "records/school_record.h"
#include "service/work_report_record.h"

namespace webapi {

// One page of the school search: a success with "total" and "data" beside
// each other. total is set from "total" as soon as both are present and it
// reads, also when "data" then turns out not to be an array; the schools
// (id, stages, name) are appended only when every element reads.
bool ReadSearchSchoolAnswer(std::string_view answer, std::vector<SchoolRecord>& schools, std::int32_t& total);

// A class's work report: one line per student whose "workReport" is an
// array; students without one are left out.
bool ReadClassReportAnswer(std::string_view answer, std::vector<StudentWorkReport>& reports);

}  // namespace webapi
