// The sign-in job against the stand-in: the password grant with the
// teacher's data loaded into the user object and the per-user databases,
// the refusals and their codes, the single retry after a refused token,
// the exit flag of an abandoned sign-in, and a database that cannot open.
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "shell/helpers_path.h"
#include "shell/log_file.h"
#include "shell/login_history.h"
#include "userdata/server_state_query_agent.h"
#include "userdata/tests/user_obj_login_support.h"
#include "userdata/unopened_dbs.h"
#include "store/setting_db.h"
#include "store/user_relation_db.h"
#include "store/work_records_db.h"

namespace {

using signin_test::Outcome;
namespace demo = standin::demo;

class SignInTest : public ::testing::Test {
 protected:
  // Cases read this file back after a sign-in to find the lines the user log wrote, such as a
  // database that failed to open.
  static std::string LogPath() { return testenv::Root() + "/logs/user.txt"; }

  // The earlier case's work root and logs are let go of before UserLog is reopened here. Reopening
  // first would let the close inside LeaveEarlierCasesFolders shut this case's log.
  void SetUp() override {
    signin_test::LoadLinkedBrand();
    signin_test::LeaveEarlierCasesFolders();
    // The per-user log at a path the tests read, in this case's folder.
    UserLog().Open(LogPath());
    ASSERT_TRUE(service_.IsRunning()) << service_.error();
    // FreshClient stops the user object's workers, releases the old singleton and returns the new
    // instance. The pointer is kept so cases can read its auth query or ask the service directly.
    client_ = &signin_test::FreshClient();
  }

  // Workers end while the test's thread can still join them.
  void TearDown() override { GetUserObj().StopWorkThread(); }

  // As a member it is built before SetUp runs, so the IsRunning check sees an already started
  // process whose data lives in a new temporary folder.
  standin::testing::StandinServiceProcess service_{{testenv::MakeTempDir("standin"), true, true}};
  // Not owned: it points at the singleton FreshClient returned, and is valid until the next
  // FreshClient releases it.
  ZWebApiObj* client_ = nullptr;
};

TEST_F(SignInTest, APasswordSignInLoadsTheTeachersDataAndPosts1124) {
  auto outcome = signin_test::SignIn(demo::kTeacherAccount, demo::kTeacherPassword);
  ASSERT_TRUE(outcome.has_value()) << "no outcome reached the window";
  // SignIn has already checked that exactly one of the two messages arrived with wParam 0; success
  // carries lParam 0.
  EXPECT_EQ(*outcome, (Outcome{ZUserObj::kMsgLoginSucceeded, 0}));

  ZUserObj& user = GetUserObj();
  EXPECT_EQ(user.GetUserId(), demo::kTeacherUserId);
  EXPECT_EQ(user.GetUserInfo().realName, demo::kTeacherName);
  EXPECT_EQ(user.GetAccount(), demo::kTeacherAccount);
  EXPECT_EQ(user.IsOffline(), 0);
  EXPECT_EQ(service_.RequestsTo("/oauth/token").size(), 1u) << "every sign-in runs the password grant";

  // Services and the one in use.
  std::vector<VpaneServiceRecord> services = user.GetServices();
  // Compared as sets, so the order and any repeats in the user object's list don't matter.
  std::set<std::int32_t> serviceIds;
  for (const auto& s : services) serviceIds.insert(s.id);
  EXPECT_EQ(serviceIds, (std::set<std::int32_t>(demo::kServiceIds.begin(), demo::kServiceIds.end())));
  EXPECT_EQ(user.GetCurrentService().id, demo::kSubscribedServiceId);

  // The classes the teacher teaches, with their details and students.
  std::vector<ClassRecord> classes;
  ASSERT_EQ(user.RefreshClassList(classes, false), 1);
  std::set<std::int32_t> classIds;
  for (const ClassRecord& c : classes) classIds.insert(c.classId);
  // The expected classes come from asking the service directly through the same client, filtered
  // on role bit 2. The user object's list must match what the service reports, not a fixed table.
  const std::vector<standin::demo::DemoClass> taught = signin_test::DemoTeacherClasses(*client_);
  std::set<std::int32_t> expectedIds;
  for (const auto& c : taught) expectedIds.insert(c.classId);
  // Guards the equality below: if the filter found nothing, both sets could be empty and still
  // compare equal.
  EXPECT_TRUE(expectedIds.count(demo::kClasses[0].classId)) << "the demo teacher teaches the first class";
  EXPECT_FALSE(classIds.count(demo::kStudyGroup.classId)) << "a reading group is no teaching class";
  EXPECT_EQ(classIds, expectedIds);
  for (const auto& demoClass : taught) {
    ClassRecord record;
    ASSERT_TRUE(user.GetClassRecord(demoClass.classId, record));
    EXPECT_EQ(record.className, demoClass.name);
    EXPECT_EQ(record.schoolId, demoClass.schoolId) << "details come from the class-by-id call";
    EXPECT_EQ(record.gradeName, demoClass.gradeName);
    std::vector<ZStudentObj> students;
    ASSERT_EQ(user.CopyClassStudents(students, demoClass.classId), 1);
    EXPECT_EQ(static_cast<std::int32_t>(students.size()), demoClass.studentCount) << demoClass.name;
    // Each student must have bit 1 of userRole set, where DemoTeacherClasses used bit 2 for the
    // teacher.
    for (const ZStudentObj& s : students) EXPECT_TRUE(s.userRole & 1) << s.userId;
  }

  // The schools, loaded by the sign-in.
  EXPECT_GT(user.GetSchoolCount(), 0u);
  SchoolRecord school;
  // Returns 1 when the school is found and fills the record, whose id is then checked.
  EXPECT_EQ(user.FindSchoolById(demo::kSchoolIds[0], school), 1);
  EXPECT_EQ(school.schoolId, demo::kSchoolIds[0]);

  // The per-user databases, and the answers cached in the relation cache.
  const std::string folder = signin_test::UserDataFolder(demo::kTeacherUserId);
  // Each database must exist as a regular file in the teacher's folder, named by user id under the
  // data path.
  for (const char* name : {"userrelation.db", "workrecords.db", "Setting.db", "AnswerItemV3.db"})
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/" + name)) << name;
  // The cached lists are keyed by user id for classes and schools, but by class id for students,
  // here the first taught class.
  EXPECT_FALSE(LoadMyClassListJson(demo::kTeacherUserId).empty());
  EXPECT_FALSE(LoadSchoolListJson(demo::kTeacherUserId).empty());
  EXPECT_FALSE(LoadStudentListJson(taught.front().classId).empty());
}

// Each case signs in again on the shared user object. A queued canned answer replaces the
// service's reply on one path, so later steps can be made to fail while the credentials are right.
TEST_F(SignInTest, RefusalsEndWith1125AndTheirCode) {
  struct Case {
    const char* what;
    std::string account;
    std::string password;
    std::string cannedPath;  // empty: the service answers
    std::string cannedBody;
    LPARAM code;
  };
  // A wrong password and an unknown account end alike with 10004. A grant refused with another
  // message, or base information that isn't JSON, ends with 10005.
  const Case cases[] = {
      {"wrong password", demo::kTeacherAccount, "not-the-password", "", "", 10004},
      {"unknown account, refused alike", "nobody-here", "whatever", "", "", 10004},
      {"grant refused with another text", demo::kTeacherAccount, demo::kTeacherPassword, "/oauth/token",
       R"({"ret":1,"errcode":10001,"msg":"客户端认证失败"})", 10005},
      {"base information not JSON", demo::kTeacherAccount, demo::kTeacherPassword, "/v2/user/get_info_base",
       "<html>busy</html>", 10005},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the user info before each case so the id check below sees 0 whatever an earlier case
    // set.
    GetUserObj().SetUserInfo(sUserInfo{});
    if (!c.cannedPath.empty()) {
      ASSERT_TRUE(service_.QueueCannedAnswer(c.cannedPath, 200, c.cannedBody));
    }
    // No authText, so each attempt goes through the password grant.
    auto outcome = signin_test::SignIn(c.account, c.password);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(*outcome, (Outcome{ZUserObj::kMsgLoginEnded, c.code}));
    EXPECT_EQ(GetUserObj().GetUserId(), 0) << "a refusal leaves the user info alone";
    EXPECT_EQ(GetUserObj().IsOffline(), 0);
  }
}

TEST_F(SignInTest, ARefusedTokenIsRetriedOnceWithAPasswordGrant) {
  TokenRecord token;
  // Gets a real token first through the same client, then expires it on the service. The auth
  // query passed to SignIn as authText is then one the service refuses.
  ASSERT_EQ(client_->RequestToken(demo::kTeacherAccount, demo::kTeacherPassword, token), "success");
  const std::string staleQuery = client_->GetAuthQuery();
  ASSERT_FALSE(staleQuery.empty());
  ASSERT_TRUE(service_.ExpireTokens(demo::kTeacherAccount));
  ASSERT_TRUE(service_.ForgetRequests());

  auto outcome = signin_test::SignIn(demo::kTeacherAccount, demo::kTeacherPassword, staleQuery);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(*outcome, (Outcome{ZUserObj::kMsgLoginSucceeded, 0}));
  // Two base-information requests: first with the stale query, refused, then after one password
  // grant with the new query, which is why the auth query differs afterwards.
  EXPECT_EQ(service_.RequestsTo("/v2/user/get_info_base").size(), 2u) << "the stale query, then the new one";
  EXPECT_EQ(service_.RequestsTo("/oauth/token").size(), 1u);
  EXPECT_NE(client_->GetAuthQuery(), staleQuery);

  // Refused twice: no third try, an ordinary failure.
  ASSERT_TRUE(service_.ForgetRequests());
  // Two canned "401" bodies sent with status 200, one per base-information request. The first try
  // and the single retry are both refused, so the sign-in ends with 10005 after exactly two
  // requests.
  ASSERT_TRUE(service_.QueueCannedAnswer("/v2/user/get_info_base", 200, "401", "text/plain"));
  ASSERT_TRUE(service_.QueueCannedAnswer("/v2/user/get_info_base", 200, "401", "text/plain"));
  outcome = signin_test::SignIn(demo::kTeacherAccount, demo::kTeacherPassword, client_->GetAuthQuery());
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(*outcome, (Outcome{ZUserObj::kMsgLoginEnded, 10005}));
  EXPECT_EQ(service_.RequestsTo("/v2/user/get_info_base").size(), 2u);
}

// Uses a local ZUserObj, not the process-wide one. Its refusal reaches no registered window and
// leaves the shared object's flags untouched.
TEST_F(SignInTest, ANewSignInClearsTheFlagOfAnAbandonedOneButNotOfTheEndingProgram) {
  ZUserObj user;  // its own queue; the refusal reaches no window
  user.SetExitFlag(1);
  user.Login("nobody-here", "whatever", "");
  // Login reset the flag that was set to 1 beforehand.
  EXPECT_EQ(user.GetExitFlag(), 0);
  user.SetShutdown();
  user.Login("nobody-here", "whatever", "");
  // After SetShutdown the same Login leaves the flag at 1.
  EXPECT_EQ(user.GetExitFlag(), 1);
  EXPECT_TRUE(user.IsShuttingDown());
}

TEST_F(SignInTest, ADatabaseThatCannotOpenIsLoggedAndTheSignInCompletes) {
  const std::string folder = signin_test::UserDataFolder(demo::kTeacherUserId);
  const std::string blocked = folder + "/workrecords.db";
  std::filesystem::create_directories(folder);
  // Removes any file an earlier case left, then puts a folder with a child entry at the database's
  // path.
  std::filesystem::remove(blocked);
  // A folder where the database file belongs: no database opens there.
  std::filesystem::create_directories(blocked + "/in-the-way");

  auto outcome = signin_test::SignIn(demo::kTeacherAccount, demo::kTeacherPassword);
  // Removed before the asserts, so a failure here doesn't leave the folder in the way of later
  // cases using the same data path.
  std::filesystem::remove_all(blocked);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(*outcome, (Outcome{ZUserObj::kMsgLoginSucceeded, 0}));
  EXPECT_EQ(GetUserObj().GetUserId(), demo::kTeacherUserId);
  const std::string log = testenv::ReadFile(LogPath());
  // Only the blocked database is logged as failing to open; userrelation.db must not appear in
  // that line.
  EXPECT_NE(log.find("数据库打开失败:workrecords.db"), std::string::npos) << log;
  EXPECT_EQ(log.find("数据库打开失败:userrelation.db"), std::string::npos) << log;
}

// Each per-user database damaged as a cut copy or a zeroed header: the
// sign-in still ends with 1124, the file keeps its damaged bytes, and the
// user object hands the database's name over once, for the teacher's
// notice, which names its records and says the file was left as it was.
TEST_F(SignInTest, AnUnopenableDatabaseIsHandedOverOnceAndLeftAsItIs) {
  // The first sign-in creates healthy files to damage copies of.
  ASSERT_EQ(signin_test::SignIn(demo::kTeacherAccount, demo::kTeacherPassword),
            (Outcome{ZUserObj::kMsgLoginSucceeded, 0}));
  EXPECT_TRUE(GetUserObj().TakeUnopenedDbs().empty()) << "healthy files are no news";
  const std::string folder = signin_test::UserDataFolder(demo::kTeacherUserId);
  struct Damage {
    const char* name;
    // "cut" keeps the first 50 bytes. "header zeroed" replaces the first 100 bytes with zeros and
    // keeps the length: a 4096-byte file becomes 50 bytes, or stays 4096 bytes with bytes 0 to 99
    // zero.
    std::string (*spoil)(std::string);
  } damages[] = {
      {"cut", [](std::string bytes) { return bytes.substr(0, 50); }},
      {"header zeroed", [](std::string bytes) { return std::string(100, '\0') + bytes.substr(100); }},
  };
  const struct {
    const char* file;
    const char* records;
  } databases[] = {{"userrelation.db", "班级、学校和学生"},
                   {"workrecords.db", "作业记录"},
                   {"Setting.db", "设置"},
                   {"AnswerItemV3.db", "答题卡"}};
  for (const auto& database : databases) {
    for (const Damage& damage : damages) {
      SCOPED_TRACE(std::string(database.file) + ", " + damage.name);
      const std::string path = folder + "/" + database.file;
      const std::string healthy = testenv::ReadFile(path);
      // More than 100 bytes are needed so the zeroing spoil has bytes past the header and the cut
      // really shortens the file.
      ASSERT_GT(healthy.size(), 100u);
      const std::string spoiled = damage.spoil(healthy);
      // The last sign-in's connections stay open, and a late write through
      // one would rebuild the file cut in place under it.
      CloseUserRelationDb();
      CloseWorkRecordsDb();
      CloseSettingDb();
      testenv::WriteFile(path, spoiled);

      const auto outcome = signin_test::SignIn(demo::kTeacherAccount, demo::kTeacherPassword);
      const std::vector<std::string> unopened = GetUserObj().TakeUnopenedDbs();
      const std::string left = testenv::ReadFile(path);
      // The healthy bytes are restored right after the file is read, before any EXPECT. A failing
      // pass then leaves no damaged file for the next database or damage.
      testenv::WriteFile(path, healthy);
      EXPECT_EQ(outcome, (Outcome{ZUserObj::kMsgLoginSucceeded, 0}));
      EXPECT_EQ(left, spoiled) << "the damaged file was changed";
      // Exactly this one name. Taking the list empties it, so the next call must return nothing.
      ASSERT_EQ(unopened, std::vector<std::string>{database.file});
      EXPECT_TRUE(GetUserObj().TakeUnopenedDbs().empty()) << "handed over twice";
      const std::string notice = UnopenedDbsNotice(unopened);
      // The notice must name the file followed by a full-width opening parenthesis, contain the
      // database's records text, and contain the fixed phrase checked below.
      EXPECT_NE(notice.find(std::string(database.file) + "（"), std::string::npos) << notice;
      EXPECT_NE(notice.find(database.records), std::string::npos) << notice;
      EXPECT_NE(notice.find("保持原样"), std::string::npos) << notice;
    }
  }
}

// Static, so it needs no fixture or service. The result is a one-element JSON array ending in a
// newline; a quote in doWorkId comes out backslash-escaped, while a negative id and an empty name
// pass through.
TEST(SignInOperations, TheAnswerCardOwnerReportIsAOneObjectArray) {
  EXPECT_EQ(ZUserObj::MakeWorkUserInfoBody("dw-1", 2000001, "李明"),
            "[{\"doWorkId\":\"dw-1\",\"userId\":2000001,\"userName\":\"李明\"}]\n");
  EXPECT_EQ(ZUserObj::MakeWorkUserInfoBody("a\"b", -1, ""),
            "[{\"doWorkId\":\"a\\\"b\",\"userId\":-1,\"userName\":\"\"}]\n");
}

TEST_F(SignInTest, SubscribingAServiceMakesItCurrentOnlyWhenItIsListed) {
  ASSERT_EQ(signin_test::SignIn(demo::kTeacherAccount, demo::kTeacherPassword),
            (std::optional<Outcome>{Outcome{ZUserObj::kMsgLoginSucceeded, 0}}));
  ZUserObj& user = GetUserObj();
  // Picks whichever of the first two ids is not the subscribed one, so the switch is a real
  // change.
  const std::int32_t other = demo::kServiceIds[0] == demo::kSubscribedServiceId ? demo::kServiceIds[1]
                                                                                 : demo::kServiceIds[0];
  EXPECT_EQ(user.SetSubscribeService(other), 1);
  EXPECT_EQ(user.GetCurrentService().id, other);
  const VpaneServiceRecord before = user.GetCurrentService();
  // The return value is not checked here; only the current service must stay equal to before.
  user.SetSubscribeService(9999);
  EXPECT_EQ(user.GetCurrentService(), before) << "an unlisted service leaves the current one";
}

TEST_F(SignInTest, ReSignInKeepsTheNewTokenWithTheRememberedAccountOfTheOlderFile) {
  const std::string documents = GetMyDocumentsPath();
  ASSERT_FALSE(documents.empty());
  const std::string path = documents + "/VestraV3/LoginConfig.xml";
  sLoginUser other;
  other.id = "someone-else";
  other.token = "old-other";
  sLoginUser remembered;
  remembered.id = "DEMO";  // matched without regard to case
  remembered.token = "old-token";
  remembered.name = demo::kTeacherName;
  // Two saved users, the other first. After ReLogin the file must still hold two in that order:
  // the remembered entry's token replaced by the client's new auth query, and its name kept.
  ASSERT_TRUE(SaveLoginUser(path, other));
  ASSERT_TRUE(SaveLoginUser(path, remembered));

  ASSERT_EQ(signin_test::SignIn(demo::kTeacherAccount, demo::kTeacherPassword),
            (std::optional<Outcome>{Outcome{ZUserObj::kMsgLoginSucceeded, 0}}));
  ASSERT_TRUE(GetUserObj().ReLogin());
  std::vector<sLoginUser> users;
  ASSERT_TRUE(LoadLoginUsers(path, users));
  ASSERT_EQ(users.size(), 2u);
  EXPECT_EQ(users[0].token, "old-other");
  EXPECT_EQ(users[1].token, client_->GetAuthQuery());
  EXPECT_NE(users[1].token, "old-token");
  EXPECT_EQ(users[1].name, demo::kTeacherName);

  // A refused grant writes nothing.
  const std::string before = testenv::ReadFile(path);
  ASSERT_TRUE(service_.SetPassword(demo::kTeacherAccount, "changed@2024"));
  EXPECT_FALSE(GetUserObj().ReLogin());
  EXPECT_EQ(testenv::ReadFile(path), before);
}

}  // namespace
