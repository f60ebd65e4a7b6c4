// School search and class work report endpoints of the stand-in: the school
// directory, searched by area code prefix and words in the name, one page
// at a time; and per student of a class, how many works of each kind were
// done in a time range and how long they took, hand-ins included.
#include <algorithm>
#include <map>

#include "standins/service/endpoint_checks.h"
#include "standins/service/endpoints.h"

namespace standin {
namespace {

constexpr std::int64_t kSchoolsMaxPageSize = 100;
constexpr int kStudentRole = 1;

// ---- School search ---------------------------------------------------------

// The directory rows an area code (a prefix; empty for all) and words (a
// part of the name; empty for all) select.
constexpr char kSchoolFilter[] =
    " FROM schools WHERE substr(area_code, 1, length(?1)) = ?1 AND (?2 = '' OR instr(school_name, ?2) > 0)";

void SearchSchool(Call& call) {
  std::optional<std::int64_t> page = RequireIntParam(call, "page");
  if (!page) return;
  std::optional<std::int64_t> pageSize = RequireIntParam(call, "pagesize");
  if (!pageSize) return;
  if (*page < 1 || *pageSize < 1 || *pageSize > kSchoolsMaxPageSize) {
    call.AnswerRefusal(kRefusedRet, kBadParameterCode, "分页参数错误");
    return;
  }
  std::string areaCode = call.Param("areaCode");
  // The create-class window sends 0 while no region is chosen: a search by
  // words alone then covers every area.
  if (areaCode == "0") areaCode.clear();
  const std::string words = call.Param("wd");
  StandinStore& store = call.store();
  std::optional<SqlRow> count = store.QueryOne(std::string("SELECT COUNT(*)") + kSchoolFilter, {areaCode, words});
  Json::Value schools(Json::arrayValue);
  for (const SqlRow& row : store.Query(std::string("SELECT school_id, period, school_name") + kSchoolFilter +
                                           " ORDER BY school_id LIMIT ?3 OFFSET ?4",
                                       {areaCode, words, *pageSize, (*page - 1) * *pageSize})) {
    Json::Value school(Json::objectValue);
    school["schoolId"] = Json::Int64(row.Int(0));
    school["period"] = Json::Int64(row.Int(1));
    school["schoolName"] = row.Text(2);
    schools.append(school);
  }
  // The search answers its total beside "data", not inside it.
  Json::Value body(Json::objectValue);
  body["ret"] = 0;
  body["errcode"] = 0;
  body["msg"] = "success";
  body["total"] = Json::Int64(count ? count->Int(0) : 0);
  body["data"] = schools;
  call.AnswerJson(body);
}

// ---- Class work report -----------------------------------------------------

struct ReportRange {
  std::vector<std::int64_t> moduleIds;
  std::int64_t begin;
  std::int64_t end;
};

// Count and seconds of each module's works, by student then module.
using ModuleTotals = std::map<std::int64_t, std::pair<std::int64_t, std::int64_t>>;

std::map<std::int64_t, ModuleTotals> ClassTotals(StandinStore& store, std::int64_t classId, const ReportRange& range) {
  std::map<std::int64_t, ModuleTotals> totals;
  for (const SqlRow& row : store.Query(
           "SELECT user_id, module_id, COUNT(*), SUM(work_long) FROM class_work_records"
           " WHERE class_id = ? AND done_at BETWEEN ? AND ? GROUP BY user_id, module_id",
           {classId, range.begin, range.end})) {
    totals[row.Int(0)][row.Int(1)] = {row.Int(2), row.Int(3)};
  }
  return totals;
}

// The lines of one student, in the order the modules were asked for; a
// module without work in the range has no line.
Json::Value StudentLines(const ModuleTotals& byModule, const ReportRange& range) {
  Json::Value lines(Json::arrayValue);
  for (std::int64_t moduleId : range.moduleIds) {
    auto found = byModule.find(moduleId);
    if (found == byModule.end()) continue;
    Json::Value line(Json::objectValue);
    line["moduleId"] = Json::Int64(moduleId);
    line["workCount"] = Json::Int64(found->second.first);
    line["workLong"] = Json::Int64(found->second.second);
    lines.append(line);
  }
  return lines;
}

std::optional<ReportRange> RequireReportRange(Call& call) {
  std::optional<std::vector<std::int64_t>> moduleIds = RequireIdListParam(call, "moduleids");
  if (!moduleIds) return std::nullopt;
  std::optional<std::int64_t> begin = RequireIntParam(call, "beginDate");
  if (!begin) return std::nullopt;
  std::optional<std::int64_t> end = RequireIntParam(call, "endDate");
  if (!end) return std::nullopt;
  if (*begin > *end) {
    call.AnswerRefusal(kRefusedRet, kBadParameterCode, "开始时间不能晚于结束时间");
    return std::nullopt;
  }
  // A module asked for twice is reported once.
  std::vector<std::int64_t> unique;
  for (std::int64_t id : *moduleIds) {
    if (std::find(unique.begin(), unique.end(), id) == unique.end()) unique.push_back(id);
  }
  return ReportRange{std::move(unique), *begin, *end};
}

void ClassWorkReport(Call& call) {
  std::optional<std::int64_t> classId = RequireIntParam(call, "classId");
  if (!classId) return;
  std::optional<ReportRange> range = RequireReportRange(call);
  if (!range || !RequireOwnBrand(call, "brandId") || !RequireClassAccess(call, *classId, ClassRole::kTeacher)) return;
  StandinStore& store = call.store();
  const std::map<std::int64_t, ModuleTotals> totals = ClassTotals(store, *classId, *range);
  const ModuleTotals none;
  Json::Value students(Json::arrayValue);
  for (const SqlRow& row : store.Query(
           "SELECT user_id FROM class_members WHERE class_id = ? AND user_role = ? ORDER BY user_id",
           {*classId, std::int64_t{kStudentRole}})) {
    auto found = totals.find(row.Int(0));
    Json::Value student(Json::objectValue);
    student["userId"] = Json::Int64(row.Int(0));
    student["workReport"] = StudentLines(found == totals.end() ? none : found->second, *range);
    students.append(student);
  }
  call.AnswerSuccess(students);
}

}  // namespace

void AddSchoolEndpoints(EndpointTable& table) {
  table.Add({"GET", "/v3/school/search", static_cast<HostRoles>(HostRole::kUser), Access::kToken, SearchSchool});
  table.Add({"GET", "/v2/vestrawork/dowork_class_report", static_cast<HostRoles>(HostRole::kWork), Access::kToken,
             ClassWorkReport});
}

}  // namespace standin
