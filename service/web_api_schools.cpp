// School search and class work report operations of the service client:
// the paged school directory a teacher picks a school from when creating a
// class, and the per-student work statistics of the report page. Neither
// has an offline road: both always ask the service.
#include "service/web_api_schools.h"

#include "service/json_fields.h"
#include "service/json_list.h"
#include "service/service_answer.h"
#include "service/service_call.h"
#include "service/service_http.h"
#include "service/service_log.h"
#include "service/service_url.h"
#include "service/web_api_hosts.h"
#include "service/web_api_obj.h"

namespace webapi {
namespace {

// Fills school from one search element. All three reads run before fields.ok() decides, so school
// can hold some values even when false is returned.
bool ReadFoundSchool(const Json::Value& element, SchoolRecord& school) {
  JsonFields fields(element);
  school.period = fields.Int("period");
  school.schoolId = fields.Int("schoolId");
  school.schoolName = fields.Text("schoolName");
  return fields.ok();
}

// One module line of a student's report. It counts as read only if the module id, the count and
// workLong all read.
bool ReadModuleStat(const Json::Value& element, ModuleWorkStat& stat) {
  JsonFields fields(element);
  stat.moduleId = fields.Int("moduleId");
  stat.workCount = fields.Int("workCount");
  stat.workLong = fields.Int("workLong");
  return fields.ok();
}

// A student with a "workReport" array is read into report; one without is
// skipped (kept false) but still well-formed.
bool ReadStudentReport(const Json::Value& element, StudentWorkReport& report, bool& kept) {
  JsonFields fields(element);
  report.userId = fields.Int("userId");
  // userId is read before workReport is looked at. A student whose userId does not read fails the
  // whole answer, even one with no workReport.
  if (!fields.ok()) return false;
  const Json::Value* lines = fields.Find("workReport");
  // Example: "workReport": null or a missing member gives kept false and true, so the student is
  // dropped. "workReport": [] gives kept true, so the student is kept with an empty list.
  kept = lines && lines->isArray();
  // When kept is false the expression stops before *lines, which may be null there.
  return !kept || AppendEachElement(*lines, report.workReport, ReadModuleStat);
}

}  // namespace

bool ReadSearchSchoolAnswer(std::string_view answer, std::vector<SchoolRecord>& schools, std::int32_t& total) {
  ServiceAnswer reply = ServiceAnswer::Read(answer);
  if (!reply.Succeeded()) return false;
  // Both members are looked up on the answer's root, next to its codes, not inside "data".
  const Json::Value* totalMember = FindMember(reply.root(), "total");
  const Json::Value* data = FindMember(reply.root(), "data");
  if (!totalMember || !data) return false;
  // A "total" that ToInt32 cannot turn into a 32-bit integer fails the read before total or
  // schools are touched.
  std::optional<std::int32_t> matches = ToInt32(*totalMember);
  if (!matches) return false;
  total = *matches;
  return AppendEachElement(*data, schools, ReadFoundSchool);
}

bool ReadClassReportAnswer(std::string_view answer, std::vector<StudentWorkReport>& reports) {
  ServiceAnswer reply = ServiceAnswer::Read(answer);
  const Json::Value* data = reply.RequireData();
  if (!data || !data->isArray()) return false;
  // Students are gathered in a local list and moved into reports only after every element has
  // read. A failure part way through leaves reports as it was.
  std::vector<StudentWorkReport> read;
  for (const Json::Value& element : *data) {
    StudentWorkReport report;
    bool kept = false;
    // One malformed student fails the whole answer, not just that student.
    if (!ReadStudentReport(element, report, kept)) return false;
    if (kept) read.push_back(std::move(report));
  }
  // Appends rather than replaces, so whatever reports held before stays in front.
  reports.insert(reports.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
  return true;
}

}  // namespace webapi

int ZWebApiObj::SearchSchool(const std::string& areaCode, std::int32_t page, const std::string& words,
                             std::int32_t pageSize, std::vector<SchoolRecord>& schools, std::int32_t& total) {
  // This operation reports -1 on failure and 0 on success, unlike GetDoWorkClassReport, which
  // gives 1 and 0.
  constexpr int kFailed = -1;
  std::string url = webapi::ServiceUrl(webapi::UserHost(), "/v3/school/search?", GetAuthQuery())
                        .Add("areaCode", areaCode)
                        .Add("page", page)
                        .Add("wd", words)
                        .Add("pagesize", pageSize)
                        .str();
  webapi::WriteServiceLog(webapi::ServiceLog::kUser, "查询学校列表:" + url);
  std::string answer = webapi::HttpGet(url);
  // An empty answer returns before the second log line, so only the request is logged.
  if (answer.empty()) return kFailed;
  // Written for every answer, before it is known to be a success.
  webapi::WriteServiceLog(webapi::ServiceLog::kUser, "查询学校列表成功:" + answer);
  return webapi::ReadSearchSchoolAnswer(answer, schools, total) ? 0 : kFailed;
}

int ZWebApiObj::GetDoWorkClassReport(std::int32_t classId, const std::string& moduleIds, const std::string& beginDate,
                                     const std::string& endDate, std::vector<StudentWorkReport>& reports) {
  std::string url = webapi::ServiceUrl(webapi::WorkHost(), "/v2/vestrawork/dowork_class_report?", GetAuthQuery())
                        .Add("classId", classId)
                        .Add("moduleids", moduleIds)
                        .Add("beginDate", beginDate)
                        .Add("endDate", endDate)
                        .Add("brandId", webapi::BrandId())
                        .str();
  std::string answer = webapi::LoggedGet(url, {webapi::ServiceLog::kUser, "查询作业报表"});
  // Any failure, including an answer that does not read, returns 0 and leaves reports as it was.
  return webapi::ReadClassReportAnswer(answer, reports) ? 1 : 0;
}
