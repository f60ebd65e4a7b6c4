// Signing in from local data: the teacher signs in once online, the service
// goes away, and the next sign-in ends with 1125 / -1 and the classes,
// students and schools read back from the relation cache. The offline flag
// stays set for the process, so this executable holds this road alone.
#include <filesystem>

#include "userdata/tests/user_obj_login_support.h"

namespace {

using signin_test::Outcome;
namespace demo = standin::demo;

TEST(OfflineSignIn, WithTheServiceGoneTheCachedDataIsLoadedAndReportedWith1125MinusOne) {
  signin_test::LoadLinkedBrand();
  signin_test::StopWorkersAtEnd stopWorkers;
  standin::testing::StandinServiceProcess service{{testenv::MakeTempDir("standin"), true, true}};
  ASSERT_TRUE(service.IsRunning()) << service.error();
  signin_test::FreshClient();
  const std::string account = std::to_string(demo::kTeacherUserId);  // offline, the account is the user id

  ASSERT_EQ(signin_test::SignIn(account, demo::kTeacherPassword),
            (std::optional<Outcome>{Outcome{ZUserObj::kMsgLoginSucceeded, 0}}));
  ZUserObj& user = GetUserObj();
  std::vector<ClassRecord> online;
  ASSERT_EQ(user.RefreshClassList(online, false), 1);
  std::map<std::int32_t, std::vector<ZStudentObj>> onlineStudents;
  for (const ClassRecord& c : online) user.CopyClassStudents(onlineStudents[c.classId], c.classId);
  std::vector<SchoolRecord> onlineSchools;
  user.GetSchoolList(onlineSchools);
  ASSERT_FALSE(online.empty());
  ASSERT_FALSE(onlineSchools.empty());

  service.Stop();
  user.DeleteClassObjects();
  auto outcome = signin_test::SignIn(account, demo::kTeacherPassword);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(*outcome, (Outcome{ZUserObj::kMsgLoginEnded, -1}));
  EXPECT_EQ(user.IsOffline(), 1);
  EXPECT_EQ(user.GetUserId(), demo::kTeacherUserId);
  EXPECT_TRUE(user.GetServices().empty());

  std::vector<ClassRecord> offline;
  ASSERT_EQ(user.RefreshClassList(offline, false), 1);
  EXPECT_EQ(offline, online) << "classes and their details from the cache";
  for (const ClassRecord& c : offline) {
    std::vector<ZStudentObj> students;
    ASSERT_EQ(user.CopyClassStudents(students, c.classId), 1);
    ASSERT_EQ(students.size(), onlineStudents[c.classId].size()) << c.className;
    for (std::size_t i = 0; i < students.size(); ++i) EXPECT_EQ(students[i].userId, onlineStudents[c.classId][i].userId);
  }
  std::vector<SchoolRecord> offlineSchools;
  user.GetSchoolList(offlineSchools);
  EXPECT_EQ(offlineSchools, onlineSchools);

  // A name, not a number: user id 0, whose folder holds no cache.
  outcome = signin_test::SignIn(demo::kTeacherAccount, demo::kTeacherPassword);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(*outcome, (Outcome{ZUserObj::kMsgLoginEnded, -1}));
  EXPECT_EQ(user.GetUserId(), 0);
  EXPECT_EQ(user.GetClassCount(), 0u);
  EXPECT_TRUE(std::filesystem::is_regular_file(signin_test::UserDataFolder(0) + "/userrelation.db"));
}

}  // namespace
