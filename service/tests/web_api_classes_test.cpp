// The class reads against the stand-in service: the teacher's classes and
// schools, a class's members and details as the service keeps them, answers
// of every wrong shape for each class operation, the class-type filter, the
// caches they leave behind and the offline answers read from those caches.
#include <gtest/gtest.h>

#include <map>

#include "service/tests/canned_answer_table.h"
#include "service/tests/service_test_support.h"

namespace {

using service_test::StandinTest;
namespace demo = standin::demo;

constexpr char kClassListPath[] = "/v4/relation/class/get_my_classes";
// A class the caller's list held before the call.
ClassRecord Sentinel() {
  ClassRecord record;
  record.classId = 1;
  record.className = "已有的班级";
  return record;
}
// Built once at namespace scope and compared by value after each failing case.
const ClassRecord kSentinel = Sentinel();

using service_test::SuccessWithData;

class ClassListTest : public StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    if (HasFatalFailure()) return;
    // The token is kept so request checks can compare access_token and openid with what the
    // sign-in returned.
    ASSERT_EQ(client_->RequestToken(demo::kTeacherAccount, demo::kTeacherPassword, token_), "success");
  }

  TokenRecord token_;
};

TEST_F(ClassListTest, ListsTheClassesTheTeacherTeaches) {
  service_test::OpenedLogs logs = service_test::OpenServiceLogs();
  std::vector<ClassRecord> classes;
  ASSERT_EQ(client_->GetMyClasses(classes), 1);
  ASSERT_EQ(classes.size(), demo::kClasses.size());
  // The client keeps the service's order, which matches the demo table's order.
  for (std::size_t i = 0; i < classes.size(); ++i) {
    SCOPED_TRACE(demo::kClasses[i].name);
    EXPECT_EQ(classes[i].classId, demo::kClasses[i].classId);
    EXPECT_EQ(classes[i].classType, demo::kClasses[i].classType);
    EXPECT_EQ(classes[i].className, demo::kClasses[i].name);
    EXPECT_EQ(classes[i].gradeId, demo::kClasses[i].gradeId);
    // Role 2 on every class, the demo teacher's role in each of them.
    EXPECT_EQ(classes[i].userRole, 2);
    EXPECT_FALSE(classes[i].classAvatar.empty());
  }

  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kClassListPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].host, "work.brelo.example");
  EXPECT_EQ(sent[0].params["version"], "3");
  EXPECT_EQ(sent[0].params["brandId"], "556353970");
  EXPECT_EQ(sent[0].params["client_id"], "100115");
  EXPECT_EQ(sent[0].params["access_token"], token_.access_token);
  EXPECT_EQ(sent[0].params["openid"], token_.openid);

  std::string userLog = testenv::ReadFile(logs.userPath);
  // The log shows the parameter order: the auth query first, then version, then brandId.
  EXPECT_NE(userLog.find("查询班级列表:http://work.brelo.example/v4/relation/class/get_my_classes?" +
                         client_->GetAuthQuery() + "&version=3&brandId=556353970"),
            std::string::npos);
  EXPECT_NE(userLog.find("查询班级列表JSON:{\"data\":[{\"classAvatar\""), std::string::npos);
  // The service listed the teacher's reading group too; it is no class.
  EXPECT_NE(userLog.find(demo::kStudyGroup.name), std::string::npos);
  // The group appears in the logged answer yet never in the returned list, so the filter runs
  // after logging.
  for (const ClassRecord& record : classes) EXPECT_NE(record.classId, demo::kStudyGroup.classId);
}

TEST_F(ClassListTest, MalformedAnswersFailWithoutTouchingListOrCache) {
  std::vector<ClassRecord> first;
  // The first good call fills the cache that every case below must leave alone.
  ASSERT_EQ(client_->GetMyClasses(first), 1);
  const std::string cached = LoadMyClassListJson(demo::kTeacherUserId);
  ASSERT_FALSE(cached.empty());

  struct Case {
    const char* name;
    std::string body;
  };
  // Covers transport, JSON, envelope and element faults; 9999999999 exceeds the int32 maximum of
  // 2147483647, and a refusal counts as a failure even with a well-formed list.
  const std::vector<Case> cases{
      {"empty body", ""},
      {"not JSON", "<html>Bad Gateway</html>"},
      {"top level an array", "[" + cached + "]"},
      {"top level a number", "7"},
      {"data an object", SuccessWithData(R"({"classId":1})")},
      {"data a text", SuccessWithData(R"("[]")")},
      {"data null", SuccessWithData("null")},
      {"data missing", R"({"ret":0,"errcode":0,"msg":"success"})"},
      {"ret missing", R"({"errcode":0,"msg":"success","data":[]})"},
      {"msg missing", R"({"ret":0,"errcode":0,"data":[]})"},
      {"ret a text", R"({"ret":"ok","errcode":0,"msg":"success","data":[]})"},
      {"refused", R"({"ret":1,"errcode":20001,"msg":"品牌不存在","data":[]})"},
      {"element a number", SuccessWithData("[1]")},
      {"classId an object", SuccessWithData(R"([{"classId":{},"classType":1}])")},
      {"className an array", SuccessWithData(R"([{"classId":5,"classType":1,"className":["a"]}])")},
      {"classType out of range", SuccessWithData(R"([{"classId":5,"classType":9999999999}])")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Queued anew in each case, since each queued answer serves a single call.
    ASSERT_TRUE(service_.QueueCannedAnswer(kClassListPath, 200, c.body));
    // The list starts holding the sentinel, so clearing or appending on failure would show as a
    // size change.
    std::vector<ClassRecord> classes{kSentinel};
    EXPECT_EQ(client_->GetMyClasses(classes), 0);
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes[0], kSentinel);
    EXPECT_EQ(LoadMyClassListJson(demo::kTeacherUserId), cached);
  }
}

TEST_F(ClassListTest, OnlyTeachingClassesAreListedAndEveryAcceptedAnswerIsCached) {
  // Four entries of class types 1, 2, 6 and 3.
  const std::string mixed = SuccessWithData(
      R"([{"classId":1,"classType":1},{"classId":2,"classType":2},{"classId":6,"classType":6},{"classId":3,"classType":3}])");
  ASSERT_TRUE(service_.QueueCannedAnswer(kClassListPath, 200, mixed));
  std::vector<ClassRecord> classes;
  ASSERT_EQ(client_->GetMyClasses(classes), 1);
  // Types 1 and 6 are listed and types 2 and 3 are dropped, and the kept entries stay in answer
  // order.
  ASSERT_EQ(classes.size(), 2u);
  EXPECT_EQ(classes[0].classId, 1);
  EXPECT_EQ(classes[1].classId, 6);
  // The cache keeps the whole answer unfiltered, not only the listed classes.
  EXPECT_EQ(LoadMyClassListJson(demo::kTeacherUserId), mixed);

  const std::string noneListed = SuccessWithData(R"([{"classId":2,"classType":2}])");
  ASSERT_TRUE(service_.QueueCannedAnswer(kClassListPath, 200, noneListed));
  std::vector<ClassRecord> none;
  // An accepted answer that lists no teaching class is still a success, with an empty list.
  EXPECT_EQ(client_->GetMyClasses(none), 1);
  EXPECT_TRUE(none.empty());
  // The cache is rewritten even when nothing is listed.
  EXPECT_EQ(LoadMyClassListJson(demo::kTeacherUserId), noneListed);
}

TEST_F(ClassListTest, OfflineTheCachedAnswerIsReadAndNothingIsSent) {
  std::vector<ClassRecord> online;
  ASSERT_EQ(client_->GetMyClasses(online), 1);
  // Clearing the recorded requests makes the emptiness checks below show that the offline read
  // sent nothing.
  ASSERT_TRUE(service_.ForgetRequests());

  SetOffline(true);
  // Offline the cache is not rewritten: a changed row must come back as is.
  const std::string stored = SuccessWithData(R"([{"classId":52011,"classType":1,"className":"离线'班级"}])");
  ASSERT_TRUE(SaveMyClassListJson(demo::kTeacherUserId, stored));
  std::vector<ClassRecord> offline;
  // Offline, the cached answer is parsed and filtered as an online answer would be.
  EXPECT_EQ(client_->GetMyClasses(offline), 1);
  ASSERT_EQ(offline.size(), 1u);
  EXPECT_EQ(offline[0].className, "离线'班级");
  EXPECT_EQ(LoadMyClassListJson(demo::kTeacherUserId), stored);
  EXPECT_TRUE(service_.RequestsTo(kClassListPath).empty());

  // A teacher who was never online here has nothing to show.
  service_test::BecomeSignedInUser(demo::kSecondTeacherUserId);
  // Offline is set again after the switch of user, so the read below is offline whatever the
  // switch did to the mode.
  SetOffline(true);
  std::vector<ClassRecord> never;
  // With no cache for this user the read fails and sends nothing in its place.
  EXPECT_EQ(client_->GetMyClasses(never), 0);
  EXPECT_TRUE(never.empty());
  EXPECT_TRUE(service_.RequestsTo(kClassListPath).empty());
  // Back online before the test ends.
  SetOffline(false);
}

TEST_F(ClassListTest, TheCacheFileIsTheTeachersRelationDatabase) {
  std::vector<ClassRecord> classes;
  ASSERT_EQ(client_->GetMyClasses(classes), 1);
  // The cache lives in a database file under the user's own directory in the data path.
  const std::string path = GetUserRelationDbPath(demo::kTeacherUserId);
  // The literal directory must equal demo::kTeacherUserId for this to hold.
  EXPECT_EQ(path, CProjectModuleController::GetInstance()->GetDataPath() + "/1000086/userrelation.db");
  // The raw file bytes contain a listed class name, so names are stored as plain UTF-8 text.
  EXPECT_NE(testenv::ReadFile(path).find("三年级(1)班"), std::string::npos);
}

// ---- The teacher's schools, a class's members and details -------------------

using service_test::CallOutcome;
using service_test::CannedCase;
using service_test::CannedOperation;
using service_test::StandinRows;
using Rows = std::vector<std::vector<std::string>>;

constexpr char kSchoolPath[] = "/v4/relation/school/get_my_school";
constexpr char kMembersPath[] = "/v4/relation/class/get_members";
constexpr char kDetailsPath[] = "/v5/class/get_class_by_classId";
constexpr char kCreatePath[] = "/v4/relation/class/create";
constexpr char kApplyPath[] = "/v4/relation/class/apply";
constexpr char kKickPath[] = "/v4/relation/class/kick_out_class";
constexpr char kUpdatePath[] = "/v5/class/update_classInfo_byId";
constexpr std::int32_t kFirstClass = demo::kClasses[0].classId;
// The class the demo teacher teaches but the second teacher administers.
const demo::DemoClass& kOtherAdminsClass = demo::kClasses[3];

// Decimal text of a number, so SQL strings and row values compare as strings.
std::string Quoted(std::int64_t number) { return std::to_string(number); }

class ClassReadsTest : public ClassListTest {
 protected:
  Rows Standin(const std::string& sql) { return StandinRows(service_, sql); }
};

TEST_F(ClassReadsTest, TheTeachersSchoolsAreReadWholeCachedAndReadBackOffline) {
  service_test::OpenedLogs logs = service_test::OpenServiceLogs();
  // Ordered by school_id, so the comparison below also requires the client to keep that order.
  const Rows expected = Standin(
      "SELECT s.school_id, s.period, s.school_name, s.school_avatar, s.area_code, s.phone, s.school_master"
      " FROM schools s JOIN teacher_schools t ON t.school_id = s.school_id WHERE t.user_id = " +
      Quoted(demo::kTeacherUserId) + " ORDER BY s.school_id");
  ASSERT_EQ(expected.size(), 2u);

  std::vector<SchoolRecord> schools;
  ASSERT_EQ(client_->GetMySchool(schools), 1);
  Rows read;
  // Each record becomes a row in the same column order as the query, with numbers as decimal text.
  for (const SchoolRecord& school : schools) {
    read.push_back({Quoted(school.schoolId), Quoted(school.period), school.schoolName, school.schoolAvatar,
                    school.areaCode, school.phone, school.schoolMaster});
  }
  EXPECT_EQ(read, expected);
  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kSchoolPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].host, "work.brelo.example");
  // The school call sends only the auth query, with no parameters of its own.
  EXPECT_EQ(sent[0].target, std::string(kSchoolPath) + "?" + client_->GetAuthQuery());
  EXPECT_EQ(testenv::ReadFile(logs.userPath).find("get_my_school"), std::string::npos) << "the call logs nothing";

  ASSERT_TRUE(service_.ForgetRequests());
  SetOffline(true);
  std::vector<SchoolRecord> offline;
  // Offline, the cached list comes back equal to what the online call returned.
  EXPECT_EQ(client_->GetMySchool(offline), 1);
  EXPECT_EQ(offline, schools);
  EXPECT_TRUE(service_.RequestsTo(kSchoolPath).empty());
  SetOffline(false);
}

TEST_F(ClassReadsTest, MembersAreEveryoneInTheClassTeachersFirst) {
  service_test::OpenedLogs logs = service_test::OpenServiceLogs();
  std::vector<ClassMemberRecord> members;
  ASSERT_EQ(client_->GetClassMembers(kFirstClass, members), 1);

  // Role 2 sorts before role 1, so teachers come first, then by join time, then by user id.
  const Rows expected = Standin(
      "SELECT u.user_id, m.user_role, u.real_name, u.avatar, u.phone, u.email FROM class_members m"
      " JOIN users u ON u.user_id = m.user_id WHERE m.class_id = " +
      Quoted(kFirstClass) + " ORDER BY m.user_role DESC, m.joined_at, u.user_id");
  // One row per student plus the single teacher.
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(demo::kClasses[0].studentCount) + 1);
  Rows read;
  for (const ClassMemberRecord& member : members) {
    read.push_back({Quoted(member.userId), Quoted(member.userRole), member.userName, member.avatar, member.phone,
                    member.email});
  }
  EXPECT_EQ(read, expected);
  ASSERT_GE(members.size(), 3u);
  EXPECT_EQ(members[0].userId, demo::kTeacherUserId);
  // Duties come back as a list of texts in the order the service gives them.
  EXPECT_EQ(members[0].duties, (std::vector<std::string>{"班主任", "英语老师"}));
  EXPECT_EQ(members[1].duties, std::vector<std::string>{"班长"});
  EXPECT_EQ(members[2].duties, std::vector<std::string>{"英语课代表"});
  EXPECT_TRUE(members[3].duties.empty());

  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kMembersPath);
  ASSERT_EQ(sent.size(), 1u);
  // The query ends with the class id, flag=1, role=1 and an empty userName.
  EXPECT_TRUE(sent[0].target.ends_with("&_classId=" + Quoted(kFirstClass) + "&flag=1&role=1&userName="))
      << sent[0].target;
  std::string userLog = testenv::ReadFile(logs.userPath);
  EXPECT_NE(userLog.find("查询班级成员:http://work.brelo.example" + sent[0].target), std::string::npos);
  EXPECT_NE(userLog.find("查询班级成员JSON:{\"data\":[{\"avatar\""), std::string::npos);

  // Offline the class's cached list answers; a class never opened has none.
  ASSERT_TRUE(service_.ForgetRequests());
  SetOffline(true);
  std::vector<ClassMemberRecord> offline;
  EXPECT_EQ(client_->GetClassMembers(kFirstClass, offline), 1);
  EXPECT_EQ(offline, members);
  std::vector<ClassMemberRecord> never;
  // The second class's members were never read in this test, so nothing is cached for it.
  EXPECT_EQ(client_->GetClassMembers(demo::kClasses[1].classId, never), 0);
  EXPECT_TRUE(never.empty());
  EXPECT_TRUE(service_.RequestsTo(kMembersPath).empty());
  SetOffline(false);
}

TEST_F(ClassReadsTest, DetailsCompleteTheRecordsOfTheClassList) {
  std::vector<ClassRecord> classes;
  ASSERT_EQ(client_->GetMyClasses(classes), 1);
  ASSERT_EQ(classes.size(), demo::kClasses.size());
  for (std::size_t i = 0; i < classes.size(); ++i) {
    const demo::DemoClass& expected = demo::kClasses[i];
    SCOPED_TRACE(expected.name);
    // The record in the list is filled in place, so fields only the list carries can be checked
    // afterwards.
    ClassRecord& record = classes[i];
    ASSERT_EQ(client_->GetClassByClassId(record.classId, record), 1);
    EXPECT_EQ(record.classId, expected.classId);
    EXPECT_EQ(record.className, expected.name);
    EXPECT_EQ(record.classType, expected.classType);
    // Fields the details answer lacks keep their list values.
    EXPECT_EQ(record.userRole, 2) << "the list's field stays";
    EXPECT_EQ(record.schoolId, expected.schoolId);
    EXPECT_EQ(record.schoolName,
              Standin("SELECT school_name FROM schools WHERE school_id = " + Quoted(expected.schoolId))[0][0]);
    EXPECT_EQ(record.gradeId, expected.gradeId);
    EXPECT_EQ(record.gradeName, expected.gradeName);
    EXPECT_EQ(record.period, expected.period);
    EXPECT_EQ(record.periodName, expected.periodName);
    EXPECT_EQ(record.adminUserId, expected.adminUserId);
    EXPECT_EQ(record.adminName,
              Standin("SELECT real_name FROM users WHERE user_id = " + Quoted(expected.adminUserId))[0][0]);
    // Each details read writes the class's cache, which the offline read below relies on.
    EXPECT_FALSE(LoadClassInfoJson(expected.classId).empty());
  }
  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kDetailsPath);
  // One details request per class, none shared.
  ASSERT_EQ(sent.size(), demo::kClasses.size());
  EXPECT_TRUE(sent[0].target.ends_with("&classId=" + Quoted(kFirstClass) + "&brandId=556353970")) << sent[0].target;

  ASSERT_TRUE(service_.ForgetRequests());
  SetOffline(true);
  ClassRecord offline;
  // Answered from the cache written in the loop above, with the second teacher as administrator.
  EXPECT_EQ(client_->GetClassByClassId(kOtherAdminsClass.classId, offline), 1);
  EXPECT_EQ(offline.adminUserId, demo::kSecondTeacherUserId);
  ClassRecord never;
  // Class id 1 was never read, so the offline call fails and leaves the record default.
  EXPECT_EQ(client_->GetClassByClassId(1, never), 0);
  EXPECT_EQ(never, ClassRecord());
  EXPECT_TRUE(service_.RequestsTo(kDetailsPath).empty());
  SetOffline(false);
}

TEST_F(ClassReadsTest, DetailsTakeTheFirstAdministratorAndKeepTheRecordsOwnWithoutOne) {
  // A record with its own school and administrator, to show which of them the details replace.
  ClassRecord listed;
  listed.classId = kFirstClass;
  listed.userRole = 2;
  listed.schoolId = 3101;
  listed.schoolName = "旧学校";
  listed.adminName = "原管理员";
  listed.adminUserId = 9;

  struct Case {
    const char* name;
    std::string data;
    std::string adminName;
    std::int32_t adminUserId;
    std::int32_t schoolId;
    std::string schoolName;
  };
  // The administrator is the first member whose isAdmin is 1: user 6 wins and the later true of
  // user 7 is not taken; without one the record's administrator stays, while school id and name
  // are cleared when the answer has no school object.
  const std::vector<Case> cases{
      {"two administrators",
       R"({"classId":52011,"school":{"schoolId":3102,"schoolName":"新学校"},"member":[{"userId":5,"userName":"甲","isAdmin":0},{"userId":6,"userName":"乙","isAdmin":1},{"userId":7,"userName":"丙","isAdmin":true}]})",
       "乙", 6, 3102, "新学校"},
      {"no administrator", R"({"classId":52011,"member":[{"userId":5,"userName":"甲","isAdmin":0}]})", "原管理员", 9, 0,
       ""},
      {"no member list", R"({"classId":52011,"school":null})", "原管理员", 9, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The service's message need not be "success" here.
    ASSERT_TRUE(service_.QueueCannedAnswer(kDetailsPath, 200,
                                           R"({"ret":0,"errcode":0,"msg":"查询成功","data":)" + c.data + "}"));
    // A copy of the same record per case, so one case's changes cannot carry into the next.
    ClassRecord record = listed;
    ASSERT_EQ(client_->GetClassByClassId(kFirstClass, record), 1);
    EXPECT_EQ(record.adminName, c.adminName);
    EXPECT_EQ(record.adminUserId, c.adminUserId);
    EXPECT_EQ(record.schoolId, c.schoolId);
    EXPECT_EQ(record.schoolName, c.schoolName);
    EXPECT_EQ(record.userRole, 2);
  }
}

// Every class operation with answers of every shape: what it returns, that
// a refused answer leaves the caller's records and the cache alone.
TEST_F(ClassReadsTest, EachOperationAcceptsOnlyItsSuccessAndFailsItsOwnWay) {
  // Records fill every field, so any change by a failing call shows on comparison.
  const NewClassRecord createdBefore{7, "旧班", "", "", {{"300007", 1}}};
  const SchoolRecord schoolBefore{1, 2, "已有的学校", "", "", "", ""};
  ClassMemberRecord memberBefore;
  memberBefore.userId = 1;
  memberBefore.userName = "已有的成员";
  ClassRecord detailsBefore;
  detailsBefore.classId = kFirstClass;
  detailsBefore.className = "旧名";
  detailsBefore.adminName = "原管理员";
  const std::int32_t teacher = demo::kTeacherUserId;

  // Maps each path to a callable that makes the client's call and reports its result as text,
  // whether the caller's records changed, and the cache before and after.
  std::map<std::string, CannedOperation> operations;
  operations[kCreatePath] = {[&](ZWebApiObj& client) {
    NewClassRecord created = createdBefore;
    std::string result = client.CreateClass({"一班", 1, 1, 3101}, created);
    // Create has no cache, so only the result and whether the record changed are reported.
    return service_test::Uncached(result, !(created == createdBefore));
  }};
  operations[kSchoolPath] = {[&](ZWebApiObj& client) {
                               std::vector<SchoolRecord> schools{schoolBefore};
                               std::string before = LoadSchoolListJson(teacher);
                               int result = client.GetMySchool(schools);
                               // Changed means the list no longer holds exactly the one school it
                               // started with.
                               return CallOutcome{Quoted(result), schools.size() != 1 || !(schools[0] == schoolBefore),
                                                  before, LoadSchoolListJson(teacher)};
                             },
                             true};
  operations[kMembersPath] = {[&](ZWebApiObj& client) {
                                std::vector<ClassMemberRecord> members{memberBefore};
                                std::string before = LoadStudentListJson(kFirstClass);
                                int result = client.GetClassMembers(kFirstClass, members);
                                return CallOutcome{Quoted(result),
                                                   members.size() != 1 || !(members[0] == memberBefore), before,
                                                   LoadStudentListJson(kFirstClass)};
                              },
                              true};
  operations[kApplyPath] = {[](ZWebApiObj& client) { return service_test::Uncached(client.ApplyClass(kFirstClass, 2000100)); }};
  operations[kKickPath] = {
      [](ZWebApiObj& client) { return service_test::Uncached(Quoted(client.KickOutClass(kFirstClass, 2000001))); }};
  operations[kDetailsPath] = {[&](ZWebApiObj& client) {
                                ClassRecord record = detailsBefore;
                                std::string before = LoadClassInfoJson(kFirstClass);
                                int result = client.GetClassByClassId(kFirstClass, record);
                                return CallOutcome{Quoted(result), !(record == detailsBefore), before,
                                                   LoadClassInfoJson(kFirstClass)};
                              },
                              true};
  operations[kUpdatePath] = {
      [](ZWebApiObj& client) { return service_test::Uncached(Quoted(client.UpdateClassInfoById(kFirstClass, 1, 3, "三班"))); }};

  const std::string cannot = "无法连接服务器";
  const std::string notJson = "JSON解析错误";
  const std::string malformed = "服务器应答格式错误";
  const std::string refused = R"({"ret":1,"errcode":20005,"msg":"班级名称已存在","data":null})";
  const std::string noData = R"({"ret":0,"errcode":0,"msg":"success"})";
  const std::string wrongCase = R"({"ret":0,"errcode":0,"msg":"Success","data":[]})";
  // Each case gives a name, a path, a body and the expected result text; the trailing true is set
  // only on answers accepted with data.
  const std::vector<CannedCase> cases{
      {"empty", kCreatePath, "", cannot},
      {"not JSON", kCreatePath, "<html>502</html>", notJson},
      {"top level an array", kCreatePath, "[1]", malformed},
      {"ret missing", kCreatePath, R"({"errcode":0,"msg":"success","data":{}})", malformed},
      {"refused", kCreatePath, refused, "班级名称已存在"},
      {"msg differs in case", kCreatePath, R"({"ret":0,"errcode":0,"msg":"Success","data":{"classId":9}})", "Success"},
      {"no data", kCreatePath, noData, malformed},
      {"null data", kCreatePath, SuccessWithData("null"), "数据为空"},
      {"data an array", kCreatePath, SuccessWithData("[]"), malformed},
      {"classId a text", kCreatePath, SuccessWithData(R"({"classId":"九"})"), malformed},
      {"code an object", kCreatePath, SuccessWithData(R"({"classId":9,"code":{"applyCode":"1"}})"), malformed},
      {"code element a list", kCreatePath, SuccessWithData(R"({"classId":9,"code":[["300009"]]})"), malformed},
      {"without codes", kCreatePath, SuccessWithData(R"({"classId":9,"className":"新班"})"), "success", true},

      {"empty", kSchoolPath, "", "0"},
      {"not JSON", kSchoolPath, "Token失效", "0"},
      {"refused", kSchoolPath, refused, "0"},
      {"msg differs in case", kSchoolPath, wrongCase, "0"},
      {"null data", kSchoolPath, SuccessWithData("null"), "0"},
      {"data an object", kSchoolPath, SuccessWithData(R"({"schoolId":7})"), "0"},
      {"schoolId a list", kSchoolPath, SuccessWithData(R"([{"schoolId":[7]}])"), "0"},
      {"no school", kSchoolPath, SuccessWithData("[]"), "1"},
      {"one school", kSchoolPath, SuccessWithData(R"([{"schoolId":7,"schoolName":"七中"}])"), "1", true},

      {"refused", kMembersPath, refused, "0"},
      {"null data", kMembersPath, SuccessWithData("null"), "0"},
      {"element a number", kMembersPath, SuccessWithData("[3]"), "0"},
      {"duties an object", kMembersPath, SuccessWithData(R"([{"userId":3,"duties":{"a":"班长"}}])"), "0"},
      {"duty an object", kMembersPath, SuccessWithData(R"([{"userId":3,"duties":[{}]}])"), "0"},
      {"duties as numbers and texts", kMembersPath, SuccessWithData(R"([{"userId":3,"duties":[1,"班长"]}])"), "1",
       true},

      {"empty", kApplyPath, "", cannot},
      {"not JSON", kApplyPath, "{", notJson},
      {"errcode missing", kApplyPath, R"({"ret":0,"msg":"success"})", malformed},
      {"msg an object", kApplyPath, R"({"ret":0,"errcode":0,"msg":{}})", malformed},
      {"refused", kApplyPath, R"({"ret":1,"errcode":20005,"msg":"该用户已在班级中"})", "该用户已在班级中"},
      {"success text with a refusing code", kApplyPath, R"({"ret":1,"errcode":0,"msg":"success"})", "success"},

      {"success without data", kKickPath, noData, "1"},
      {"refused", kKickPath, refused, "0"},
      {"msg differs in case", kKickPath, wrongCase, "0"},
      {"a bare number", kKickPath, "401 ", "0"},

      {"msg other than success", kDetailsPath,
       R"({"ret":0,"errcode":0,"msg":"查询成功","data":{"classId":52011,"className":"新名"}})", "1", true},
      {"errcode not 0", kDetailsPath, R"({"ret":0,"errcode":3,"msg":"success","data":{"classId":52011}})", "0"},
      {"msg missing", kDetailsPath, R"({"ret":0,"errcode":0,"data":{"classId":52011}})", "0"},
      {"no data", kDetailsPath, noData, "0"},
      {"null data", kDetailsPath, SuccessWithData("null"), "0"},
      {"data an array", kDetailsPath, SuccessWithData("[]"), "0"},
      {"school a text", kDetailsPath, SuccessWithData(R"({"classId":52011,"school":"一中"})"), "0"},
      {"member an object", kDetailsPath, SuccessWithData(R"({"classId":52011,"member":{"isAdmin":1}})"), "0"},
      {"member a number", kDetailsPath, SuccessWithData(R"({"classId":52011,"member":[1]})"), "0"},

      {"success", kUpdatePath, SuccessWithData("true"), "1"},
      {"refused", kUpdatePath, refused, "0"},
      {"empty", kUpdatePath, "", "0"},
      {"msg missing", kUpdatePath, R"({"ret":0,"errcode":0,"data":true})", "0"},
  };
  // Caches hold marker text that is no JSON, so a case can show whether its call rewrote the
  // cache.
  ASSERT_TRUE(SaveSchoolListJson(teacher, "cached schools"));
  ASSERT_TRUE(SaveStudentListJson(kFirstClass, "cached members"));
  ASSERT_TRUE(SaveClassInfoJson(kFirstClass, "cached details"));
  // Runs every case against its path's operation and compares each outcome with the case.
  service_test::RunCannedCases(service_, *client_, operations, cases);
}

}  // namespace
