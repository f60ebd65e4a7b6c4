// Signing in from local data: the teacher signs in once online, the service
// goes away, and the next sign-in ends with 1125 / -1 and the classes,
// students and schools read back from the relation cache; the record of the
// online sign-ins decides which teacher a password opens. The offline flag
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

  // A name that never signed in here opens nothing, least of all user 0.
  outcome = signin_test::SignIn(demo::kTeacherAccount, demo::kTeacherPassword);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(*outcome, (Outcome{ZUserObj::kMsgLoginEnded, 10005}));
  EXPECT_EQ(user.GetUserId(), demo::kTeacherUserId) << "the refused sign-in changes nothing";
  EXPECT_FALSE(std::filesystem::exists(signin_test::UserDataFolder(0)));
}

// Every line of the logs below the data path.
std::string LogTexts() {
  std::string all;
  std::error_code error;
  const std::string logs = CProjectModuleController::GetInstance()->GetDataPath() + "/Log";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(logs, error)) {
    if (entry.is_regular_file()) all += testenv::ReadFile(entry.path().string());
  }
  return all;
}

struct OfflineRow {
  const char* what;
  std::string account;
  std::string typed;  // what the sign-in window hands on as typed
  std::string password;
  LPARAM outcome;           // of 1125
  std::int32_t openedUser;  // for -1; a refusal keeps the user before it
};

TEST(OfflineSignIn, APasswordOpensOnlyTheTeacherItsOnlineSignInRecorded) {
  signin_test::LoadLinkedBrand();
  signin_test::StopWorkersAtEnd stopWorkers;
  ZUserObj& user = GetUserObj();
  user.SetOfflineFlag(0);
  standin::testing::StandinServiceProcess service{{testenv::MakeTempDir("standin"), true, true}};
  ASSERT_TRUE(service.IsRunning()) << service.error();
  signin_test::FreshClient();
  const std::string teacherId = std::to_string(demo::kTeacherUserId);
  const Outcome online{ZUserObj::kMsgLoginSucceeded, 0};

  // Online: by name, by phone (looked up to the user id by the window), the
  // second teacher changing the password, the third teacher's data left as
  // it was before there were records.
  ASSERT_EQ(signin_test::SignIn(demo::kTeacherAccount, demo::kTeacherPassword), std::optional<Outcome>(online));
  const std::size_t teacherClasses = user.GetClassCount();
  ASSERT_GT(teacherClasses, 0u);
  ASSERT_EQ(signin_test::SignIn(teacherId, demo::kTeacherPassword, {}, demo::kTeacherMobile),
            std::optional<Outcome>(online));
  ASSERT_EQ(signin_test::SignIn(demo::kSecondTeacherAccount, demo::kSecondTeacherPassword),
            std::optional<Outcome>(online));
  const std::size_t secondClasses = user.GetClassCount();
  ASSERT_EQ(user.SetPassword(demo::kSecondTeacherPassword, "zhao#2025"), 1);
  ASSERT_EQ(signin_test::SignIn(demo::kUnboundTeacherAccount, demo::kUnboundTeacherPassword),
            std::optional<Outcome>(online));
  const std::string unboundFolder = signin_test::UserDataFolder(demo::kUnboundTeacherUserId);
  ASSERT_TRUE(std::filesystem::remove(unboundFolder + "/signin.json"));

  const std::string record = testenv::ReadFile(signin_test::UserDataFolder(demo::kTeacherUserId) + "/signin.json");
  EXPECT_NE(record.find(std::string("\"") + demo::kTeacherMobile + "\""), std::string::npos) << record;
  EXPECT_EQ(record.find(demo::kTeacherPassword), std::string::npos) << "no password text in the record";

  service.Stop();
  const OfflineRow rows[] = {
      {"an account never signed in here", "nobody", "", demo::kTeacherPassword, 10005, 0},
      {"a user id without data here", "1000099", "", demo::kTeacherPassword, 10005, 0},
      {"by account", demo::kTeacherAccount, "", demo::kTeacherPassword, -1, demo::kTeacherUserId},
      {"by phone", demo::kTeacherMobile, demo::kTeacherMobile, demo::kTeacherPassword, -1, demo::kTeacherUserId},
      {"by user id", teacherId, "", demo::kTeacherPassword, -1, demo::kTeacherUserId},
      {"after a password change", demo::kSecondTeacherAccount, "", "zhao#2025", -1, demo::kSecondTeacherUserId},
      {"the old password after the change", demo::kSecondTeacherAccount, "", demo::kSecondTeacherPassword, 10004, 0},
      {"wrong password by account", demo::kTeacherAccount, "", "demo@2025", 10004, 0},
      {"wrong password by phone", demo::kTeacherMobile, demo::kTeacherMobile, "", 10004, 0},
      {"wrong password by user id", teacherId, "", demo::kSecondTeacherPassword, 10004, 0},
      {"old data without a record, by user id", std::to_string(demo::kUnboundTeacherUserId), "", "any", -1,
       demo::kUnboundTeacherUserId},
      {"old data without a record, by name", demo::kUnboundTeacherAccount, "", demo::kUnboundTeacherPassword, 10005, 0},
  };
  for (const OfflineRow& row : rows) {
    const std::int32_t before = user.GetUserId();
    const auto outcome = signin_test::SignIn(row.account, row.password, {}, row.typed);
    ASSERT_TRUE(outcome.has_value()) << row.what;
    EXPECT_EQ(*outcome, (Outcome{ZUserObj::kMsgLoginEnded, row.outcome})) << row.what;
    EXPECT_EQ(user.GetUserId(), row.outcome == -1 ? row.openedUser : before) << row.what;
    if (row.openedUser == demo::kTeacherUserId) {
      EXPECT_EQ(user.GetClassCount(), teacherClasses) << row.what;
    } else if (row.openedUser == demo::kSecondTeacherUserId) {
      EXPECT_EQ(user.GetClassCount(), secondClasses) << row.what;
    }
    if (std::string(row.what) == "a user id without data here") {
      EXPECT_EQ(user.IsOffline(), 0) << "nothing was opened offline yet";
      EXPECT_FALSE(std::filesystem::exists(signin_test::UserDataFolder(1000099)));
    }
  }
  EXPECT_NE(LogTexts().find("密码未校验 用户ID:" + std::to_string(demo::kUnboundTeacherUserId)), std::string::npos)
      << "the log names the sign-in whose password was not checked";
}

}  // namespace
