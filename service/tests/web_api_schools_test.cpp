// The school search and the class work report against the stand-in
// service: schools found by area and words one page at a time, words with
// blanks, "&" and Chinese arriving intact, each student's work in a time
// range as the service counts it, the log lines of both calls, and answers
// of every shape for each.
#include <gtest/gtest.h>

#include <map>

#include "service/tests/canned_answer_table.h"
#include "service/tests/service_test_support.h"

namespace {

using service_test::CannedCase;
using service_test::CannedOperation;
using service_test::StandinRows;
using service_test::SuccessWithData;
namespace demo = standin::demo;
using Rows = std::vector<std::vector<std::string>>;

// Checks the school search and the class work report of a signed-in client against a running test
// service. The search cases compare the returned schools with the service's own schools table and
// the recorded request's parameters. The report cases compare the client's result with a report
// built from the service's work records by ExpectedReport. The other tests check the log lines of
// both calls, how report lines are read from one canned answer, and a table of canned answers per
// operation, run by RunCannedCases.
constexpr char kSearchPath[] = "/v3/school/search";
constexpr char kReportPath[] = "/v2/vestrawork/dowork_class_report";
// The first demo class; every report here is asked for this class.
constexpr std::int32_t kFirstClass = demo::kClasses[0].classId;

std::string Text(std::int64_t number) { return std::to_string(number); }

// Put first in every output vector to show that results are appended and earlier entries are kept.
SchoolRecord HeldSchool() {
  SchoolRecord school;
  school.schoolId = 1;
  school.schoolName = "已有的学校";
  return school;
}

using SchoolSearchAndReportTest = service_test::SignedInTest;

TEST_F(SchoolSearchAndReportTest, SchoolsAreFoundByAreaAndWordsOnePageAtATime) {
  const std::int32_t primary = demo::kSchoolIds[0];  // 310101, "上海市黄浦区第一中心小学"
  const std::int32_t middle = demo::kSchoolIds[1];   // 330106, "杭州市文澜实验中学"
  struct Case {
    const char* name;
    std::string areaCode;
    std::string words;
    std::int32_t page;
    std::int32_t pageSize;
    std::vector<std::int32_t> found;
    std::int32_t total;
  };
  // Number of schools the service holds; one school per page over all of them puts the last school
  // on page all and nothing on page all + 1.
  const auto all = static_cast<std::int32_t>(StandinRows(service_, "SELECT school_id FROM schools").size());
  const std::vector<Case> cases{
      {"by area prefix", "33", "", 1, 10, {middle}, 1},
      {"by words in the name", "", "中心", 1, 10, {primary, 3106}, 2},
      {"by area and words", "330106", "文澜", 1, 10, {middle}, 1},
      {"second page of one", "", "", 2, 1, {middle}, all},
      {"a page of a district", demo::kFirstSchoolArea, "", 2, 9, {3111, 3112, 3113, 3114}, demo::kSchoolsInFirstArea},
      {"past the last page", "", "", all + 1, 1, {}, all},
      {"words with a blank and &", "", "A&B 学校", 1, 10, {}, 0},
  };
  const Rows directory = StandinRows(service_, "SELECT school_id, period, school_name FROM schools");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the recorded requests so each case sees exactly its own single search.
    ASSERT_TRUE(service_.ForgetRequests());
    std::vector<SchoolRecord> schools{HeldSchool()};
    // Starts at -5 so the test can see that an accepted search writes the total.
    std::int32_t total = -5;
    ASSERT_EQ(client_->SearchSchool(c.areaCode, c.page, c.words, c.pageSize, schools, total), 0);
    EXPECT_EQ(total, c.total);
    ASSERT_EQ(schools.size(), c.found.size() + 1);
    EXPECT_EQ(schools[0], HeldSchool());
    for (std::size_t i = 0; i < c.found.size(); ++i) {
      const SchoolRecord& school = schools[i + 1];
      EXPECT_EQ(school.schoolId, c.found[i]);
      // Only the id, the stages and the name come with a search.
      SchoolRecord expected;
      for (const auto& row : directory) {
        if (row[0] != Text(school.schoolId)) continue;
        expected.schoolId = std::stoi(row[0]);
        expected.period = std::stoi(row[1]);
        expected.schoolName = row[2];
      }
      EXPECT_EQ(school, expected);
    }
    auto sent = service_.RequestsTo(kSearchPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].host, "api.brelo.example");
    EXPECT_EQ(sent[0].params["areaCode"], c.areaCode);
    EXPECT_EQ(sent[0].params["wd"], c.words);
    EXPECT_EQ(sent[0].params["page"], Text(c.page));
    EXPECT_EQ(sent[0].params["pagesize"], Text(c.pageSize));
  }
}

TEST_F(SchoolSearchAndReportTest, SearchLogsTheRequestAndEveryAnswerButNoMissingOne) {
  service_test::OpenedLogs logs = service_test::OpenServiceLogs();
  std::vector<SchoolRecord> schools;
  std::int32_t total = 0;
  ASSERT_EQ(client_->SearchSchool("31", 1, "小学", 10, schools, total), 0);
  auto sent = service_.RequestsTo(kSearchPath);
  ASSERT_EQ(sent.size(), 1u);
  std::string userLog = testenv::ReadFile(logs.userPath);
  // The request line carries the full URL, host included, and is logged before the answer.
  EXPECT_NE(userLog.find("查询学校列表:http://api.brelo.example" + sent[0].target + "\r\n"), std::string::npos);
  EXPECT_NE(userLog.find("查询学校列表成功:{\"data\":[{\"period\":6,\"schoolId\":3101"), std::string::npos);

  const std::string refusal = R"({"ret":1,"errcode":10006,"msg":"分页参数错误"})";
  ASSERT_TRUE(service_.QueueCannedAnswer(kSearchPath, 200, refusal));
  EXPECT_EQ(client_->SearchSchool("31", 0, "", 10, schools, total), -1);
  // A refusal is logged under the same success label with the raw answer, while the call returns
  // -1.
  EXPECT_NE(testenv::ReadFile(logs.userPath).find("查询学校列表成功:" + refusal + "\r\n"), std::string::npos);

  // No answer: the request line alone.
  ASSERT_TRUE(service_.QueueCannedAnswer(kSearchPath, 200, ""));
  const std::string before = testenv::ReadFile(logs.userPath);
  EXPECT_EQ(client_->SearchSchool("31", 1, "", 10, schools, total), -1);
  std::string added = testenv::ReadFile(logs.userPath).substr(before.size());
  EXPECT_NE(added.find("查询学校列表:"), std::string::npos);
  EXPECT_EQ(added.find("查询学校列表成功:"), std::string::npos);
  // Exactly one line, the request line, is added when the answer is empty.
  EXPECT_EQ(std::count(added.begin(), added.end(), '\n'), 1);
}

// Each student's lines in the order the modules were asked for, as the
// stand-in's own records add up.
std::vector<StudentWorkReport> ExpectedReport(const standin::testing::StandinServiceProcess& service,
                                              std::int32_t classId, const std::vector<std::int32_t>& modules,
                                              std::int64_t begin, std::int64_t end) {
  // Keyed by student and module, each holding the module id, the count of records and the sum of
  // work_long.
  std::map<std::pair<std::int32_t, std::int32_t>, ModuleWorkStat> stats;
  // BETWEEN includes both ends, so a record done exactly at begin or end counts.
  for (const auto& row : StandinRows(service, "SELECT user_id, module_id, COUNT(*), SUM(work_long)"
                                              " FROM class_work_records WHERE class_id = " +
                                                  Text(classId) + " AND done_at BETWEEN " + Text(begin) + " AND " +
                                                  Text(end) + " GROUP BY user_id, module_id")) {
    stats[{std::stoi(row[0]), std::stoi(row[1])}] = {std::stoi(row[1]), std::stoi(row[2]), std::stoi(row[3])};
  }
  std::vector<StudentWorkReport> report;
  // Every student of the class (role 1) is listed in id order, including a student with no work in
  // the range, who gets an empty list.
  for (const auto& row : StandinRows(service, "SELECT user_id FROM class_members WHERE user_role = 1 AND class_id = " +
                                                  Text(classId) + " ORDER BY user_id")) {
    StudentWorkReport student{std::stoi(row[0]), {}};
    // Lines follow the order of the requested modules, and a module the student did not work on
    // gives no line.
    for (std::int32_t module : modules) {
      auto found = stats.find({student.userId, module});
      if (found != stats.end()) student.workReport.push_back(found->second);
    }
    report.push_back(student);
  }
  return report;
}

TEST_F(SchoolSearchAndReportTest, TheClassReportCountsEachStudentsWorkInTheRange) {
  service_test::OpenedLogs logs = service_test::OpenServiceLogs();
  const std::int64_t from = demo::kWorkRecordsFrom;
  const std::int64_t until = demo::kWorkRecordsUntil;
  // Thirty days in seconds after the first record time, 2592000 seconds past from.
  const std::int64_t firstMonthEnd = from + 30 * 86400;
  struct Case {
    const char* name;
    std::string moduleIds;
    std::vector<std::int32_t> modules;
    std::int64_t begin;
    std::int64_t end;
  };
  const std::vector<Case> cases{
      {"all work over the term", "5,10,15", {5, 10, 15}, from, until},
      {"follow-reading over the term", "10", {10}, from, until},
      {"all work in the first month", "5,10,15", {5, 10, 15}, from, firstMonthEnd},
      {"before the term", "5,10,15", {5, 10, 15}, from - 86400, from - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(service_.ForgetRequests());
    std::vector<StudentWorkReport> report;
    ASSERT_EQ(client_->GetDoWorkClassReport(kFirstClass, c.moduleIds, Text(c.begin), Text(c.end), report), 1);
    std::vector<StudentWorkReport> expected = ExpectedReport(service_, kFirstClass, c.modules, c.begin, c.end);
    // Guards that the expected report lists one entry per student of the class.
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(demo::kClasses[0].studentCount));
    EXPECT_EQ(report, expected);
    auto sent = service_.RequestsTo(kReportPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].host, "work.brelo.example");
    EXPECT_EQ(sent[0].params["classId"], Text(kFirstClass));
    EXPECT_EQ(sent[0].params["moduleids"], c.moduleIds);
    EXPECT_EQ(sent[0].params["beginDate"], Text(c.begin));
    EXPECT_EQ(sent[0].params["endDate"], Text(c.end));
    EXPECT_EQ(sent[0].params["brandId"], "556353970");
  }
  std::string userLog = testenv::ReadFile(logs.userPath);
  EXPECT_NE(userLog.find("查询作业报表:http://work.brelo.example/v2/vestrawork/dowork_class_report?"),
            std::string::npos);
  EXPECT_NE(userLog.find("查询作业报表JSON:{\"data\":[{\"userId\":"), std::string::npos);

  // A range that ends before it begins is the service's refusal.
  std::vector<StudentWorkReport> none;
  // A reversed range returns 0 and leaves the report empty.
  EXPECT_EQ(client_->GetDoWorkClassReport(kFirstClass, "10", Text(until), Text(from), none), 0);
  EXPECT_TRUE(none.empty());
}

TEST_F(SchoolSearchAndReportTest, ReportLinesKeepTheAnswersOrderAndStudentsWithoutAListAreLeftOut) {
  ASSERT_TRUE(service_.QueueCannedAnswer(
      kReportPath, 200,
      SuccessWithData(R"([{"userId":1,"workReport":[{"moduleId":10,"workCount":2,"workLong":300},)"
                      R"({"moduleId":5,"workCount":1,"workLong":60},{"moduleId":10,"workCount":1,"workLong":30}]},)"
                      R"({"userId":2,"workReport":null},{"userId":3,"workReport":[]},{"userId":4},)"
                      R"({"userId":5,"workReport":{"moduleId":5}}])")));
  std::vector<StudentWorkReport> report;
  ASSERT_EQ(client_->GetDoWorkClassReport(kFirstClass, "5,10,15", "0", "1", report), 1);
  // Lines keep the answer's order, including the repeated module 10; students whose workReport is
  // null, missing or an object are left out, while an empty list is kept.
  const std::vector<StudentWorkReport> expected{{1, {{10, 2, 300}, {5, 1, 60}, {10, 1, 30}}}, {3, {}}};
  EXPECT_EQ(report, expected);
}

// Both operations with answers of every shape; the search's result shows
// its total count too, which a late failure leaves set.
TEST_F(SchoolSearchAndReportTest, EachOperationAcceptsOnlyItsSuccessAndFailsItsOwnWay) {
  // Placed in the report vector before each call so that any change by the call can be seen.
  const StudentWorkReport reportBefore{1, {{5, 1, 1}}};
  std::map<std::string, CannedOperation> operations;
  operations[kSearchPath] = {[](ZWebApiObj& client) {
    std::vector<SchoolRecord> schools{HeldSchool()};
    std::int32_t total = -5;
    int result = client.SearchSchool("31", 1, "小学", 10, schools, total);
    // The second value tells whether the call changed the list from the single held school.
    return service_test::Uncached(Text(result) + " total " + Text(total),
                                  schools.size() != 1 || !(schools[0] == HeldSchool()));
  }};
  operations[kReportPath] = {[&](ZWebApiObj& client) {
    std::vector<StudentWorkReport> report{reportBefore};
    int result = client.GetDoWorkClassReport(kFirstClass, "10", "0", "1", report);
    return service_test::Uncached(Text(result), report.size() != 1 || !(report[0] == reportBefore));
  }};

  const std::string success = R"("ret":0,"errcode":0,"msg":"success")";
  const std::string refused = R"({"ret":1,"errcode":10006,"msg":"分页参数错误","total":3,"data":[]})";
  const std::vector<CannedCase> cases{
      {"empty", kSearchPath, "", "-1 total -5"},
      {"not JSON", kSearchPath, "<html>", "-1 total -5"},
      {"refused", kSearchPath, refused, "-1 total -5"},
      {"msg differs in case", kSearchPath, R"({"ret":0,"errcode":0,"msg":"SUCCESS","total":3,"data":[]})",
       "-1 total -5"},
      {"data without total", kSearchPath, "{" + success + R"(,"data":[]})", "-1 total -5"},
      {"total without data", kSearchPath, "{" + success + R"(,"total":3})", "-1 total -5"},
      {"total a text", kSearchPath, "{" + success + R"(,"total":"3","data":[]})", "-1 total -5"},
      {"data an object", kSearchPath, "{" + success + R"(,"total":57,"data":{"schoolId":1}})", "-1 total 57"},
      {"schoolName a list", kSearchPath, "{" + success + R"(,"total":1,"data":[{"schoolName":[]}]})", "-1 total 1"},
      {"no school", kSearchPath, "{" + success + R"(,"total":0,"data":[]})", "0 total 0"},
      {"a school", kSearchPath, "{" + success + R"(,"total":9,"data":[{"schoolId":8,"schoolName":"八中"}]})",
       "0 total 9", true},

      {"empty", kReportPath, "", "0"},
      {"refused", kReportPath, refused, "0"},
      {"null data", kReportPath, SuccessWithData("null"), "0"},
      {"data an object", kReportPath, SuccessWithData(R"({"userId":1})"), "0"},
      {"element a number", kReportPath, SuccessWithData("[1]"), "0"},
      {"userId a text", kReportPath, SuccessWithData(R"([{"userId":"一","workReport":[]}])"), "0"},
      {"line a number", kReportPath, SuccessWithData(R"([{"userId":1,"workReport":[10]}])"), "0"},
      {"workCount a text", kReportPath, SuccessWithData(R"([{"userId":1,"workReport":[{"workCount":"2"}]}])"), "0"},
      {"students without lists only", kReportPath, SuccessWithData(R"([{"userId":1,"workReport":null}])"), "1"},
      {"a student", kReportPath, SuccessWithData(R"([{"userId":1,"workReport":[{"moduleId":10}]}])"), "1", true},
  };
  service_test::RunCannedCases(service_, *client_, operations, cases);
}

}  // namespace
