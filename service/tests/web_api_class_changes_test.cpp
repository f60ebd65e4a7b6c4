// The changes a teacher makes to classes, against the stand-in service:
// a class created with a name of blanks, "&" and Chinese arrives intact and
// is seen by every later read; members added and removed; a class renamed
// and regraded; the log lines of these calls; and the stand-in refusing
// what the service refuses (missing or malformed parameters, classes the
// teacher has no part in).
#include <gtest/gtest.h>

#include <algorithm>

#include "service/service_answer.h"
#include "service/service_http.h"
#include "service/service_url.h"
#include "service/tests/canned_answer_table.h"
#include "service/tests/service_test_support.h"
#include "service/web_api_hosts.h"
#include "shell/helpers_text.h"

namespace {

using service_test::StandinRows;
namespace demo = standin::demo;

constexpr char kCreatePath[] = "/v4/relation/class/create";
constexpr char kUpdatePath[] = "/v5/class/update_classInfo_byId";
// The request checks below spell these ids as 52011 and 52012, so the demo table's first two
// classes must keep those ids for the tests to pass.
constexpr std::int32_t kFirstClass = demo::kClasses[0].classId;
constexpr std::int32_t kSecondClass = demo::kClasses[1].classId;

// Adds two read helpers to the signed-in fixture; each test starts with client_ already acting for
// the demo teacher.
class ClassChangesTest : public service_test::SignedInTest {
 protected:
  // Reads the member list through the client and keeps only the user ids, in the order the client
  // returned them; a failed read is recorded as a non-fatal failure and yields whatever the vector
  // held, usually nothing.
  std::vector<std::int32_t> MemberIds(std::int32_t classId) {
    std::vector<ClassMemberRecord> members;
    EXPECT_EQ(client_->GetClassMembers(classId, members), 1);
    std::vector<std::int32_t> ids;
    for (const ClassMemberRecord& member : members) ids.push_back(member.userId);
    return ids;
  }

  // A student of the last demo class, who is in no class of the first.
  std::int32_t StudentOfAnotherClass() {
    auto rows = StandinRows(service_, "SELECT MAX(user_id) FROM class_members WHERE user_role = 1 AND class_id = " +
                                          std::to_string(demo::kClasses[3].classId));
    // Zero stands for no row, which the member test rejects with an assertion before using the id.
    return rows.empty() ? 0 : std::stoi(rows[0][0]);
  }
};

// Linear search, enough for member lists of a few dozen ids.
bool Contains(const std::vector<std::int32_t>& ids, std::int32_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

TEST_F(ClassChangesTest, ACreatedClassArrivesIntactAndEveryLaterReadSeesIt) {
  // Opened before any call so that the log file read later holds this test's lines.
  service_test::OpenedLogs logs = service_test::OpenServiceLogs();
  const std::string name = "一班 A&B";
  // The codes of the answer add to what the record held.
  NewClassRecord created;
  created.codes.push_back({"held", 9});
  // CreateClass answers with text, "success" on success and otherwise the service's message or the
  // client's own failure text.
  ASSERT_EQ(client_->CreateClass({name, 2, 1102, demo::kSchoolIds[0]}, created), "success");

  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kCreatePath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(sent[0].host, "work.brelo.example");
  EXPECT_EQ(sent[0].params["className"], name);
  EXPECT_EQ(sent[0].params["period"], "2");
  EXPECT_EQ(sent[0].params["grade"], "1102");
  EXPECT_EQ(sent[0].params["schoolId"], std::to_string(demo::kSchoolIds[0]));
  EXPECT_EQ(sent[0].params["uId"], "556353970");
  // A POST whose parameters all travel in the query string; nothing goes in the body.
  EXPECT_TRUE(sent[0].body.empty());

  EXPECT_GT(created.classId, demo::kClasses.back().classId);
  EXPECT_EQ(created.className, name);
  EXPECT_FALSE(created.classAvatar.empty());
  EXPECT_EQ(created.classDesc, "二年级英语班");
  // Three entries are the one the record held plus one answer code per role, role 1 then role 2.
  ASSERT_EQ(created.codes.size(), 3u);
  EXPECT_EQ(created.codes[0], (ApplyCodeEntry{"held", 9}));
  EXPECT_EQ(created.codes[1].userRole, 1);
  EXPECT_EQ(created.codes[2].userRole, 2);
  EXPECT_NE(created.codes[1].applyCode, created.codes[2].applyCode);

  std::string userLog = testenv::ReadFile(logs.userPath);
  // The request line is the label, the full URL built from the fixed host and the recorded target,
  // then CRLF.
  EXPECT_NE(userLog.find("创建班级:http://work.brelo.example" + sent[0].target + "\r\n"), std::string::npos);
  // The success line carries the raw JSON answer, which begins with the data object.
  EXPECT_NE(userLog.find("创建班级成功:{\"data\":{\"classAvatar\""), std::string::npos);

  std::vector<ClassRecord> classes;
  ASSERT_EQ(client_->GetMyClasses(classes), 1);
  auto listed = std::find_if(classes.begin(), classes.end(),
                             [&](const ClassRecord& record) { return record.classId == created.classId; });
  ASSERT_NE(listed, classes.end());
  EXPECT_EQ(listed->className, name);
  // Details are read into a copy of the listed record, since GetClassByClassId fills an existing
  // record rather than building a fresh one.
  ClassRecord details = *listed;
  ASSERT_EQ(client_->GetClassByClassId(created.classId, details), 1);
  EXPECT_EQ(details.gradeName, "二年级");
  EXPECT_EQ(details.periodName, "小学");
  EXPECT_EQ(details.schoolId, demo::kSchoolIds[0]);
  EXPECT_EQ(details.adminUserId, demo::kTeacherUserId);
  EXPECT_EQ(details.adminName, demo::kTeacherName);
  // A new class has exactly one member, the teacher who created it.
  EXPECT_EQ(MemberIds(created.classId), std::vector<std::int32_t>{demo::kTeacherUserId});

  // The same name in the same school is the service's refusal.
  NewClassRecord again;
  // The refusal text is the service's message, returned as the call's result.
  EXPECT_EQ(client_->CreateClass({name, 2, 1102, demo::kSchoolIds[0]}, again), "班级名称已存在");
  // A refused creation leaves the fresh record equal to a default one, so nothing from the answer
  // leaks into it.
  EXPECT_EQ(again, NewClassRecord());
}

TEST_F(ClassChangesTest, CreationLogsEveryAnswerItGetsAndTheLackOfOne) {
  service_test::OpenedLogs logs = service_test::OpenServiceLogs();
  NewClassRecord created;
  // Neither a status other than 200 and 30x nor an empty body is an answer.
  ASSERT_TRUE(service_.QueueCannedAnswer(kCreatePath, 500, R"({"ret":0})"));
  // A 500 status yields the client's connection-failure text even though the body is valid JSON.
  EXPECT_EQ(client_->CreateClass({"二班", 1, 2, demo::kSchoolIds[0]}, created), "无法连接服务器");
  const std::string refusal = R"({"ret":1,"errcode":20003,"msg":"只有老师可以进行此操作"})";
  // ret 1 with a message is a refusal, and CreateClass hands back that message as its result.
  ASSERT_TRUE(service_.QueueCannedAnswer(kCreatePath, 200, refusal));
  EXPECT_EQ(client_->CreateClass({"二班", 1, 2, demo::kSchoolIds[0]}, created), "只有老师可以进行此操作");
  // Neither failure touched the record, not even its codes list.
  EXPECT_EQ(created, NewClassRecord());

  std::string userLog = testenv::ReadFile(logs.userPath);
  // The 500 answer leaves only the bare failure label, with no body after it.
  EXPECT_NE(userLog.find("创建班级失败\r\n"), std::string::npos);
  // The refused body is logged under the success label, so that label marks every readable answer,
  // refusals included.
  EXPECT_NE(userLog.find("创建班级成功:" + refusal + "\r\n"), std::string::npos);
}

TEST_F(ClassChangesTest, AddedAndRemovedMembersAreSeenByTheMemberList) {
  // Taking a student from another class makes the join below a real change to the first class.
  const std::int32_t student = StudentOfAnotherClass();
  ASSERT_NE(student, 0);
  ASSERT_FALSE(Contains(MemberIds(kFirstClass), student));

  EXPECT_EQ(client_->ApplyClass(kFirstClass, student), "success");
  auto sent = service_.RequestsTo("/v4/relation/class/apply");
  ASSERT_EQ(sent.size(), 1u);
  // Parameters follow the auth query in the order classId, userId, role, with role 1 for a
  // student.
  EXPECT_TRUE(sent[0].target.ends_with("&classId=52011&userId=" + std::to_string(student) + "&role=1"));
  std::vector<ClassMemberRecord> members;
  ASSERT_EQ(client_->GetClassMembers(kFirstClass, members), 1);
  auto joined = std::find_if(members.begin(), members.end(),
                             [&](const ClassMemberRecord& member) { return member.userId == student; });
  ASSERT_NE(joined, members.end());
  EXPECT_EQ(joined->userRole, 1);
  // A second join of the same user is refused, and the service's message is the result.
  EXPECT_EQ(client_->ApplyClass(kFirstClass, student), "该用户已在班级中");
  EXPECT_EQ(client_->ApplyClass(kFirstClass, 99999999), "用户不存在");

  // KickOutClass answers 1 for a removal and 0 for any refusal, without the message.
  EXPECT_EQ(client_->KickOutClass(kFirstClass, student), 1);
  EXPECT_FALSE(Contains(MemberIds(kFirstClass), student));
  EXPECT_EQ(client_->KickOutClass(kFirstClass, student), 0) << "no longer a member";
  // Removing the administrator is refused, so a class keeps at least its administrator.
  EXPECT_EQ(client_->KickOutClass(kFirstClass, demo::kTeacherUserId), 0) << "the administrator stays";
  EXPECT_TRUE(Contains(MemberIds(kFirstClass), demo::kTeacherUserId));
}

TEST_F(ClassChangesTest, RenamedAndRegradedClassIsSeenByTheDetails) {
  service_test::OpenedLogs logs = service_test::OpenServiceLogs();
  const std::string alias = "初二 A&B 班";
  // Class, period 4, grade 1108 and the alias, in that order.
  ASSERT_EQ(client_->UpdateClassInfoById(kSecondClass, 4, 1108, alias), 1);
  auto sent = service_.RequestsTo(kUpdatePath);
  ASSERT_EQ(sent.size(), 1u);
  // The decoded parameter equals the alias, so the encoding round-trips whatever its form.
  EXPECT_EQ(sent[0].params["classAliasName"], alias);
  // The alias travels in the older form encoding, a blank as "+".
  EXPECT_TRUE(sent[0].target.ends_with("&classId=52012&periodId=4&gradeId=1108&classAliasName=" +
                                       UrlEncodeString(alias)))
      << sent[0].target;
  // The literal fragment pins the form encoding: each blank is "+" and "&" is %26, not %20.
  EXPECT_NE(sent[0].target.find("+A%26B+"), std::string::npos);
  std::string userLog = testenv::ReadFile(logs.userPath);
  EXPECT_NE(userLog.find("修改班级信息:http://work.brelo.example" + sent[0].target + "\r\n"), std::string::npos);
  // The JSON line records the raw answer, whose data is true.
  EXPECT_NE(userLog.find("修改班级信息JSON:{\"data\":true,\"errcode\":0"), std::string::npos);

  // A fresh record, so values left from the update call cannot make the checks pass.
  ClassRecord details;
  ASSERT_EQ(client_->GetClassByClassId(kSecondClass, details), 1);
  EXPECT_EQ(details.className, alias);
  EXPECT_EQ(details.gradeId, 1108);
  EXPECT_EQ(details.gradeName, "初二");
  EXPECT_EQ(details.period, 4);
  EXPECT_EQ(details.periodName, "初中");

  // A grade of another stage is refused and changes nothing.
  EXPECT_EQ(client_->UpdateClassInfoById(kSecondClass, 2, 1108, "三年级(2)班"), 0);
  // Read afresh to show the refused update left the stored name as renamed above.
  ClassRecord unchanged;
  ASSERT_EQ(client_->GetClassByClassId(kSecondClass, unchanged), 1);
  EXPECT_EQ(unchanged.className, alias);
}

TEST_F(ClassChangesTest, ATeacherCannotSeeOrChangeAClassHeHasNoPartIn) {
  TokenRecord token;
  // The second teacher signs in by account and password before being made the signed-in user.
  ASSERT_EQ(client_->RequestToken(demo::kSecondTeacherAccount, demo::kSecondTeacherPassword, token), "success");
  service_test::BecomeSignedInUser(demo::kSecondTeacherUserId);
  const std::int32_t student = StudentOfAnotherClass();

  std::vector<ClassMemberRecord> members;
  // A refused read returns 0 and leaves the vector as it was, here empty.
  EXPECT_EQ(client_->GetClassMembers(kFirstClass, members), 0);
  EXPECT_TRUE(members.empty());
  ClassRecord details;
  EXPECT_EQ(client_->GetClassByClassId(kFirstClass, details), 0);
  // ApplyClass, unlike the int calls, returns the refusal message itself.
  EXPECT_EQ(client_->ApplyClass(kFirstClass, student), "无权操作该班级");
  EXPECT_EQ(client_->KickOutClass(kFirstClass, demo::kFirstStudentUserId), 0);
  // The update is refused for a class she has no part in, shown only by the 0.
  EXPECT_EQ(client_->UpdateClassInfoById(kFirstClass, 2, 1103, "改名"), 0);
  // The class the second teacher administers is hers to read.
  EXPECT_EQ(client_->GetClassMembers(demo::kClasses[3].classId, members), 1);
  EXPECT_FALSE(members.empty());
}

// Requests the client never sends, straight to the stand-in: it checks
// what it receives and refuses the way the service does.
TEST_F(ClassChangesTest, TheStandinRefusesRequestsItCannotServe) {
  struct Case {
    const char* name;
    const char* path;
    std::vector<std::pair<std::string, std::string>> pairs;
    int errcode;
    std::string msg;
  };
  const std::vector<Case> cases{
      {"no class id", "/v4/relation/class/get_members?", {{"flag", "1"}, {"role", "1"}}, 10002, "缺少参数_classId"},
      {"class id not a number", "/v4/relation/class/get_members?", {{"_classId", "5x"}, {"flag", "1"}, {"role", "1"}},
       10006, "参数_classId格式错误"},
      {"unknown class", "/v4/relation/class/get_members?", {{"_classId", "1"}, {"flag", "1"}, {"role", "1"}}, 20004,
       "班级不存在"},
      {"another brand", "/v5/class/get_class_by_classId?", {{"classId", "52011"}, {"brandId", "7"}}, 20001,
       "品牌不存在"},
      {"no brand", "/v4/relation/class/get_my_classes?", {{"version", "3"}}, 10002, "缺少参数brandId"},
      {"a role that is none", "/v4/relation/class/apply?", {{"classId", "52011"}, {"userId", "2000100"}, {"role", "3"}},
       10006, "参数role格式错误"},
      {"grade of another stage", "/v5/class/update_classInfo_byId?",
       {{"classId", "52011"}, {"periodId", "4"}, {"gradeId", "1102"}, {"classAliasName", "x"}}, 10006, "年级与学段不符"},
      {"name too long", "/v5/class/update_classInfo_byId?",
       {{"classId", "52011"}, {"periodId", "2"}, {"gradeId", "1102"}, {"classAliasName", std::string(31 * 3, 'a')}},
       10006, "班级名称不能超过30个字"},
      {"empty name", "/v5/class/update_classInfo_byId?",
       {{"classId", "52011"}, {"periodId", "2"}, {"gradeId", "1102"}, {"classAliasName", ""}}, 10002,
       "缺少参数classAliasName"},
  };
  // SCOPED_TRACE tags any failure in the loop with the case name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built like the client's own URLs, host plus path plus the signed-in auth query, so only the
    // listed parameters differ.
    webapi::ServiceUrl url(webapi::WorkHost(), c.path, client_->GetAuthQuery());
    for (const auto& [key, value] : c.pairs) url.Add(key, value);
    // HttpGet returns the raw body, and Read parses it into ret, errcode, msg and a fault kind.
    webapi::ServiceAnswer answer = webapi::ServiceAnswer::Read(webapi::HttpGet(url.str()));
    // A well-formed answer with ret 1 is classed as a refusal, not as a transport or format fault.
    EXPECT_EQ(answer.fault(), webapi::AnswerFault::kRefused);
    EXPECT_EQ(answer.ret(), 1);
    EXPECT_EQ(answer.errcode(), c.errcode);
    EXPECT_EQ(answer.msg(), c.msg);
  }

  // A creation without a school, and any call without the authentication query.
  std::string url = webapi::ServiceUrl(webapi::WorkHost(), "/v4/relation/class/create?", client_->GetAuthQuery())
                        .Add("className", "三班")
                        .Add("period", 2)
                        .Add("grade", 1102)
                        .str();
  EXPECT_EQ(webapi::ServiceAnswer::Read(webapi::HttpPost(url, "", nullptr)).msg(), "缺少参数schoolId");
  // No auth query is passed, so the request carries no credentials at all.
  std::string anonymous = webapi::ServiceUrl(webapi::WorkHost(), "/v4/relation/school/get_my_school?").str();
  // The token refusal is compared as raw text, since it is not a JSON answer.
  EXPECT_EQ(webapi::HttpGet(anonymous), webapi::kTokenInvalidText);
}

}  // namespace
