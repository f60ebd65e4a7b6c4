// The class cache against the stand-in with the demo teacher signed in: a
// load with and without refresh, its retries of the class list and of a
// class's members, a teacher without classes, kicking out and adding
// students when the service refuses or fails, and readers on the test's
// thread that never wait while a refresh's request is held at the service.
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "userdata/class_cache.h"
#include "userdata/tests/user_obj_login_support.h"
#include "store/user_relation_db.h"

namespace {

namespace demo = standin::demo;

constexpr char kClassListPath[] = "/v4/relation/class/get_my_classes";
constexpr char kMembersPath[] = "/v4/relation/class/get_members";
constexpr char kKickOutPath[] = "/v4/relation/class/kick_out_class";
constexpr char kUserInfoPath[] = "/v1/user/get_info";
constexpr char kNotJson[] = "<html>502 Bad Gateway</html>";

std::vector<std::int32_t> Ids(const std::vector<ZStudentObj>& students) {
  std::vector<std::int32_t> ids;
  for (const ZStudentObj& s : students) ids.push_back(s.userId);
  return ids;
}

std::vector<std::int32_t> CachedClassIds() {
  std::vector<std::int32_t> ids;
  ClassRecord record;
  for (std::size_t i = 0; GetCachedClassAt(i, record); ++i) ids.push_back(record.classId);
  EXPECT_EQ(ids.size(), GetCachedClassCount());
  return ids;
}

class ClassCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    signin_test::LoadLinkedBrand();
    ASSERT_TRUE(service_.IsRunning()) << service_.error();
    client_ = &signin_test::FreshClient();
    SignInAs(demo::kTeacherAccount, demo::kTeacherPassword, demo::kTeacherUserId);
    if (HasFatalFailure()) return;
    teacherClasses_ = signin_test::DemoTeacherClasses(*client_);
    ASSERT_GE(teacherClasses_.size(), 2u);
  }

  void TearDown() override {
    ClearClassCache();
    GetUserObj().DeleteClassObjects();
    GetUserObj().StopWorkThread();
  }

  void SignInAs(const char* account, const char* password, std::int32_t userId) {
    TokenRecord token;
    ASSERT_EQ(client_->RequestToken(account, password, token), "success");
    sUserInfo info;
    info.userId = userId;
    GetUserObj().SetUserInfo(info);
    GetUserObj().SetOfflineFlag(0);
    ASSERT_TRUE(OpenUserRelationDb(userId));
    GetUserObj().DeleteClassObjects();
    ClearClassCache();
  }

  void QueueFailures(const char* path, int count) {
    for (int i = 0; i < count; ++i) ASSERT_TRUE(service_.QueueCannedAnswer(path, 502, kNotJson, "text/html"));
  }

  std::vector<std::int32_t> TeacherClassIds() const {
    std::vector<std::int32_t> ids;
    for (const auto& c : teacherClasses_) ids.push_back(c.classId);
    return ids;
  }

  // The students of a class at the service, fetched past the cache.
  std::vector<std::int32_t> ServiceStudentIds(std::int32_t classId) {
    std::vector<ClassMemberRecord> members;
    EXPECT_EQ(client_->GetClassMembers(classId, members), 1);
    std::vector<std::int32_t> ids;
    for (const ClassMemberRecord& m : members)
      if (m.userRole & 1) ids.push_back(m.userId);
    return ids;
  }

  standin::testing::StandinServiceProcess service_{{testenv::MakeTempDir("standin"), true, true}};
  ZWebApiObj* client_ = nullptr;
  std::vector<standin::demo::DemoClass> teacherClasses_;
};

TEST_F(ClassCacheTest, ALoadListsTheClassesInOrderWithCopiesOfTheirStudents) {
  // With refresh the members are fetched; without, the user object's are
  // copied as they are, with no request for them.
  for (bool refresh : {true, false}) {
    SCOPED_TRACE(refresh ? "refresh" : "no refresh");
    ClearClassCache();
    ASSERT_TRUE(service_.ForgetRequests());
    const ClassCacheLoadResult result = LoadClassCache(refresh);
    EXPECT_TRUE(result.ok);
    EXPECT_FALSE(result.noClasses);
    EXPECT_EQ(CachedClassIds(), TeacherClassIds());
    EXPECT_EQ(service_.RequestsTo(kMembersPath).size(), refresh ? teacherClasses_.size() : 0u);
    for (const auto& c : teacherClasses_) {
      SCOPED_TRACE(c.name);
      ClassRecord record;
      ASSERT_TRUE(GetCachedClassById(c.classId, record));
      EXPECT_EQ(record.className, c.name);
      EXPECT_EQ(record.gradeId, c.gradeId) << "the class's details are copied whole";
      EXPECT_EQ(GetCachedStudentCount(c.classId), static_cast<std::size_t>(c.studentCount));
      const std::vector<ZStudentObj> students = GetCachedStudents(c.classId);
      EXPECT_EQ(Ids(students), ServiceStudentIds(c.classId));
      for (const ZStudentObj& s : students) EXPECT_FALSE(s.userName.empty()) << s.userId;
    }
  }

  // Lookups past the end or of an unknown class change nothing.
  ClassRecord untouched;
  untouched.className = "unchanged";
  EXPECT_FALSE(GetCachedClassAt(GetCachedClassCount(), untouched));
  EXPECT_FALSE(GetCachedClassById(99999, untouched));
  EXPECT_EQ(untouched.className, "unchanged");
  EXPECT_EQ(GetCachedStudentCount(99999), 0u);
  EXPECT_TRUE(GetCachedStudents(99999).empty());

  // The cache is not emptied by a load: a second one lists every class twice.
  ASSERT_TRUE(LoadClassCache(false).ok);
  std::vector<std::int32_t> twice = TeacherClassIds();
  twice.insert(twice.end(), twice.begin(), twice.end());
  EXPECT_EQ(CachedClassIds(), twice);
  ClearClassCache();
  EXPECT_EQ(GetCachedClassCount(), 0u);
}

TEST_F(ClassCacheTest, TheClassListIsAskedForFourTimesAtMost) {
  struct Case {
    int failures;
    bool ok;
    std::size_t requests;
  };
  for (const Case& c : {Case{1, true, 2}, Case{3, true, 4}, Case{4, false, 4}}) {
    SCOPED_TRACE(c.failures);
    ClearClassCache();
    ASSERT_TRUE(service_.ForgetRequests());
    QueueFailures(kClassListPath, c.failures);
    const ClassCacheLoadResult result = LoadClassCache(true);
    EXPECT_EQ(result.ok, c.ok);
    EXPECT_FALSE(result.noClasses);
    EXPECT_EQ(service_.RequestsTo(kClassListPath).size(), c.requests);
    EXPECT_EQ(CachedClassIds(), c.ok ? TeacherClassIds() : std::vector<std::int32_t>{});
  }
}

TEST_F(ClassCacheTest, AFetchOfMembersAnswersZeroOnlyWhenAllThreeTriesFailed) {
  const auto& demoClass = teacherClasses_.front();
  for (int failures : {2, 3}) {
    SCOPED_TRACE(failures);
    ClassRecord record;
    record.classId = demoClass.classId;
    ZClassObj classObj(record);
    ASSERT_TRUE(service_.ForgetRequests());
    QueueFailures(kMembersPath, failures);
    EXPECT_EQ(classObj.FetchMembers(), failures < 3 ? 1 : 0);
    EXPECT_EQ(service_.RequestsTo(kMembersPath).size(), 3u);
    EXPECT_EQ(classObj.GetStudentCount(), failures < 3 ? static_cast<std::size_t>(demoClass.studentCount) : 0u);
    // No members known: no service-state query of an empty list.
    EXPECT_EQ(classObj.GetPendingStateQuery() != 0, failures < 3);
  }
}

TEST_F(ClassCacheTest, MembersRefusedThroughoutEndTheLoadKeepingTheClassesBefore) {
  // The first class's request is held at the service, so the failures
  // queued meanwhile are the second class's: 4 fetches of 3 tries.
  ASSERT_TRUE(service_.HoldNext(kMembersPath));
  auto load = std::async(std::launch::async, [] { return LoadClassCache(true); });
  ASSERT_TRUE(service_.WaitUntilHeld(kMembersPath));
  QueueFailures(kMembersPath, 12);
  ASSERT_TRUE(service_.Release(kMembersPath));
  const ClassCacheLoadResult result = load.get();

  EXPECT_FALSE(result.ok);
  EXPECT_EQ(CachedClassIds(), std::vector<std::int32_t>{teacherClasses_[0].classId});
  EXPECT_EQ(GetCachedStudentCount(teacherClasses_[0].classId),
            static_cast<std::size_t>(teacherClasses_[0].studentCount));
  EXPECT_EQ(service_.RequestsTo(kMembersPath).size(), 1u + 12u) << "no third class was asked for";
}

TEST_F(ClassCacheTest, ATeacherWithoutClassesIsToldSoByTheResultWithNothingCached) {
  SignInAs(demo::kUnboundTeacherAccount, demo::kUnboundTeacherPassword, demo::kUnboundTeacherUserId);
  for (bool refresh : {true, false}) {
    SCOPED_TRACE(refresh);
    const ClassCacheLoadResult result = LoadClassCache(refresh);
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.noClasses);
    EXPECT_EQ(GetCachedClassCount(), 0u);
  }
}

TEST_F(ClassCacheTest, AStudentLeavesTheCacheOnlyWhenTheServiceRemovedHim) {
  ASSERT_TRUE(LoadClassCache(true).ok);
  const std::int32_t classId = teacherClasses_.front().classId;
  const std::vector<std::int32_t> before = Ids(GetCachedStudents(classId));
  ASSERT_GE(before.size(), 2u);

  struct Refusal {
    const char* what;
    int status;
    const char* body;
  };
  for (const Refusal& r : {Refusal{"not JSON", 502, kNotJson},
                           Refusal{"refused", 200, R"({"ret":1,"errcode":3001,"msg":"无权操作"})"}}) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(service_.QueueCannedAnswer(kKickOutPath, r.status, r.body));
    EXPECT_FALSE(KickOutCachedStudent(classId, before[0]));
    EXPECT_EQ(Ids(GetCachedStudents(classId)), before);
  }

  // Nobody the cache does not hold is sent to the service.
  ASSERT_TRUE(service_.ForgetRequests());
  EXPECT_FALSE(KickOutCachedStudent(classId, 99999));
  EXPECT_FALSE(KickOutCachedStudent(99999, before[0]));
  EXPECT_TRUE(service_.RequestsTo(kKickOutPath).empty());

  EXPECT_TRUE(KickOutCachedStudent(classId, before[1]));
  std::vector<std::int32_t> after = before;
  after.erase(after.begin() + 1);
  EXPECT_EQ(Ids(GetCachedStudents(classId)), after);
  EXPECT_EQ(ServiceStudentIds(classId), after) << "removed at the service too";
}

TEST_F(ClassCacheTest, AnAddedStudentKeepsHisIdWhenTheLookUpFails) {
  ASSERT_TRUE(LoadClassCache(true).ok);
  const std::int32_t classId = teacherClasses_[0].classId;
  // A student of the second class, added to the first one's entry.
  const std::int32_t newcomer = ServiceStudentIds(teacherClasses_[1].classId).front();
  UserInfoRecord info;
  ASSERT_EQ(client_->GetStudentInfo(newcomer, info), 1);
  ASSERT_FALSE(info.realName.empty());

  struct Case {
    const char* what;
    int failures;
    std::string name;
  };
  const std::size_t before = GetCachedStudentCount(classId);
  for (const Case& c : {Case{"look-up fails", 1, ""}, Case{"look-up answers", 0, info.realName}}) {
    SCOPED_TRACE(c.what);
    QueueFailures(kUserInfoPath, c.failures);
    AddCachedStudent(classId, newcomer);
    const std::vector<ZStudentObj> students = GetCachedStudents(classId);
    ASSERT_EQ(students.size(), before + 1) << "a student is in a class once";
    EXPECT_EQ(students.back().userId, newcomer);
    EXPECT_EQ(students.back().userName, c.name);
    // The cache alone holds him: loaded again, the class is as before.
    ClearClassCache();
    ASSERT_TRUE(LoadClassCache(false).ok);
    ASSERT_EQ(GetCachedStudentCount(classId), before);
  }
}

TEST_F(ClassCacheTest, ReadersDoNotWaitWhileARefreshIsAtTheService) {
  ASSERT_TRUE(LoadClassCache(true).ok);
  const std::int32_t classId = teacherClasses_.front().classId;
  const std::vector<std::int32_t> before = Ids(GetCachedStudents(classId));
  // Gone at the service behind the cache's back: the refresh brings it in.
  ASSERT_EQ(client_->KickOutClass(classId, before.front()), 1);

  ASSERT_TRUE(service_.HoldNext(kMembersPath));
  std::thread refresher([classId] { RefreshCachedClass(classId); });
  ASSERT_TRUE(service_.WaitUntilHeld(kMembersPath));

  // Asked on another thread only so that a reader stuck on the lock fails
  // the test instead of hanging it.
  auto reads = std::async(std::launch::async, [classId] {
    ClassRecord first;
    const bool found = GetCachedClassAt(0, first);
    return std::make_tuple(GetCachedClassCount(), GetCachedStudentCount(classId), found, first.classId,
                           Ids(GetCachedStudents(classId)));
  });
  const bool answered = reads.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  ASSERT_TRUE(service_.Release(kMembersPath));
  refresher.join();
  ASSERT_TRUE(answered) << "a reader waited for the service";
  const auto [count, students, found, firstId, ids] = reads.get();
  EXPECT_EQ(count, teacherClasses_.size());
  EXPECT_EQ(students, before.size());
  EXPECT_TRUE(found);
  EXPECT_EQ(firstId, classId);
  EXPECT_EQ(ids, before) << "the old students until the new ones are in";

  std::vector<std::int32_t> after(before.begin() + 1, before.end());
  EXPECT_EQ(Ids(GetCachedStudents(classId)), after);
  EXPECT_EQ(GetCachedStudentCount(classId), after.size());
}

}  // namespace
