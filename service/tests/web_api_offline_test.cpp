// The offline road as a teacher meets it: one session online fills the
// teacher's "userrelation.db"; the next starts with a new client, reopens
// that file and has no service at all. Every cached read then answers from
// the file exactly what it read online, reads that were never made online
// fail, and the calls without a cache are still sent to the service.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "service/tests/service_test_support.h"

namespace {

namespace demo = standin::demo;
using service_test::StandinTest;

constexpr std::int32_t kOpenedClass = demo::kClasses[0].classId;
constexpr std::int32_t kUnopenedClass = demo::kClasses[1].classId;
// Students of the first demo class by their place in it: every seventh has
// let the service expire, every eleventh is a VIP whose service stays on.
constexpr std::int32_t kActiveStudent = demo::kFirstStudentUserId;
constexpr std::int32_t kLapsedStudent = demo::kFirstStudentUserId + 6;
constexpr std::int32_t kVipStudent = demo::kFirstStudentUserId + 10;
constexpr std::int32_t kUnknownUser = 9999999;

// What the cached reads answered in one session.
struct SessionReads {
  int classesResult = 0;
  std::vector<ClassRecord> classes;
  int schoolsResult = 0;
  std::vector<SchoolRecord> schools;
  int membersResult = 0;
  std::vector<ClassMemberRecord> members;
  int detailsResult = 0;
  ClassRecord details;
  int studentResult = 0;
  UserInfoRecord student;
  int statesResult = 0;
  std::vector<UserServiceState> states;
};

SessionReads ReadEverythingCached(ZWebApiObj& client, const std::string& userIds) {
  SessionReads reads;
  reads.classesResult = client.GetMyClasses(reads.classes);
  reads.schoolsResult = client.GetMySchool(reads.schools);
  reads.membersResult = client.GetClassMembers(kOpenedClass, reads.members);
  reads.details.classId = kOpenedClass;
  reads.detailsResult = client.GetClassByClassId(kOpenedClass, reads.details);
  reads.studentResult = client.GetStudentInfo(kActiveStudent, reads.student);
  reads.statesResult = client.GetServiceState(userIds, reads.states);
  return reads;
}

const UserServiceState* StateOf(const std::vector<UserServiceState>& states, std::int32_t userId) {
  for (const UserServiceState& state : states) {
    if (state.userId == userId) return &state;
  }
  return nullptr;
}

class OfflineSessionTest : public service_test::SignedInTest {
 protected:
  // The online session, then a new start of the program without a service.
  void SetUp() override {
    service_test::SignedInTest::SetUp();
    if (HasFatalFailure()) return;
    const std::string ids =
        std::to_string(kActiveStudent) + "," + std::to_string(kLapsedStudent) + "," + std::to_string(kVipStudent);
    online_ = ReadEverythingCached(*client_, ids);
    ASSERT_EQ(online_.classesResult, 1);
    ASSERT_EQ(online_.schoolsResult, 1);
    ASSERT_EQ(online_.membersResult, 1);
    ASSERT_EQ(online_.detailsResult, 1);
    ASSERT_EQ(online_.studentResult, 1);
    ASSERT_EQ(online_.statesResult, 1);
    ASSERT_EQ(online_.states.size(), 3u);

    CloseUserRelationDb();
    service_.Stop();
    client_ = &service_test::FreshClient();
    service_test::BecomeSignedInUser(demo::kTeacherUserId);
    SetOffline(true);
  }

  void TearDown() override { SetOffline(false); }

  SessionReads online_;
};

TEST_F(OfflineSessionTest, EveryCachedReadAnswersWhatItReadOnline) {
  // A trailing comma and a user never asked about online change nothing.
  const std::string ids = std::to_string(kActiveStudent) + "," + std::to_string(kLapsedStudent) + "," +
                          std::to_string(kVipStudent) + "," + std::to_string(kUnknownUser) + ",";
  SessionReads offline = ReadEverythingCached(*client_, ids);

  EXPECT_EQ(offline.classesResult, 1);
  EXPECT_EQ(offline.classes, online_.classes);
  EXPECT_EQ(offline.schoolsResult, 1);
  EXPECT_EQ(offline.schools, online_.schools);
  EXPECT_EQ(offline.membersResult, 1);
  EXPECT_EQ(offline.members, online_.members);
  EXPECT_EQ(offline.detailsResult, 1);
  EXPECT_EQ(offline.details, online_.details);
  EXPECT_EQ(offline.studentResult, 1);
  EXPECT_EQ(offline.student, online_.student);
  EXPECT_FALSE(offline.student.realName.empty());

  // Only users whose service was active were kept, the lapsed one is unknown.
  EXPECT_EQ(offline.statesResult, 1);
  ASSERT_EQ(offline.states.size(), 2u);
  for (std::int32_t userId : {kActiveStudent, kVipStudent}) {
    SCOPED_TRACE(userId);
    const UserServiceState* read = StateOf(offline.states, userId);
    const UserServiceState* readOnline = StateOf(online_.states, userId);
    ASSERT_NE(read, nullptr);
    ASSERT_NE(readOnline, nullptr);
    EXPECT_EQ(*read, *readOnline);
  }
  EXPECT_EQ(StateOf(offline.states, kLapsedStudent), nullptr);
}

TEST_F(OfflineSessionTest, ReadsNeverMadeOnlineFailAndLeaveTheCallersRecords) {
  std::vector<ClassMemberRecord> members;
  EXPECT_EQ(client_->GetClassMembers(kUnopenedClass, members), 0);
  EXPECT_TRUE(members.empty());

  ClassRecord details;
  details.classId = kUnopenedClass;
  details.className = "原名";
  const ClassRecord held = details;
  EXPECT_EQ(client_->GetClassByClassId(kUnopenedClass, details), 0);
  EXPECT_EQ(details, held);

  UserInfoRecord student;
  EXPECT_EQ(client_->GetStudentInfo(kLapsedStudent, student), 0);
  EXPECT_EQ(student, UserInfoRecord());

  std::vector<UserServiceState> states;
  EXPECT_EQ(client_->GetServiceState(std::to_string(kLapsedStudent), states), 0);
  EXPECT_TRUE(states.empty());

  // The user information is never answered from a cache.
  sUserInfo info;
  EXPECT_EQ(client_->GetUserInfo(info), 0);
}

// Offline changes only where the answers come from for the cached reads;
// every other call still goes to the service when there is one.
TEST_F(StandinTest, OfflineCallsWithoutACacheStillAskTheService) {
  ASSERT_EQ(service_test::SignInDemoTeacher(*client_), "success");
  SetOffline(true);
  struct Case {
    const char* name;
    std::string path;
    std::function<std::string(ZWebApiObj&)> call;
    std::string expected;
  };
  const std::vector<Case> cases{
      {"services to choose", "/v4/relation/user/get_vpane_Service",
       [](ZWebApiObj& c) {
         std::vector<VpaneServiceRecord> services;
         return std::to_string(c.GetVpaneService(services));
       },
       "1"},
      {"current service", "/v4/relation/user/get_subscribe_service",
       [](ZWebApiObj& c) {
         VpaneServiceRecord service;
         return std::to_string(c.GetSubscribeService(service));
       },
       "1"},
      {"school search", "/v3/school/search",
       [](ZWebApiObj& c) {
         std::vector<SchoolRecord> found;
         std::int32_t total = 0;
         return std::to_string(c.SearchSchool("31", 1, "", 10, found, total));
       },
       "0"},
      {"work report", "/v2/vestrawork/dowork_class_report",
       [](ZWebApiObj& c) {
         std::vector<StudentWorkReport> reports;
         return std::to_string(c.GetDoWorkClassReport(kOpenedClass, "10", "0", "2000000000", reports));
       },
       "1"},
      {"renaming", "/v5/class/update_classInfo_byId",
       [](ZWebApiObj& c) { return std::to_string(c.UpdateClassInfoById(kOpenedClass, 2, 1103, "三年级(1)班")); }, "1"},
      {"removing a member", "/v4/relation/class/kick_out_class",
       [](ZWebApiObj& c) { return std::to_string(c.KickOutClass(kOpenedClass, kLapsedStudent)); }, "1"},
      {"adding it back", "/v4/relation/class/apply",
       [](ZWebApiObj& c) { return c.ApplyClass(kOpenedClass, kLapsedStudent); }, "success"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(*client_), c.expected);
    EXPECT_EQ(service_.RequestsTo(c.path).size(), 1u);
  }
  SetOffline(false);
}

}  // namespace
