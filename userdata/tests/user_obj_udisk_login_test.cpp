// Signing in from a program that runs from a removable drive: the service
// is never asked, the password is checked against the record the copy to
// the drive carried, the sign-in ends with 1125 / -1 and the per-user data
// lie on the drive. The drive is played by a folder named in
// BRELO_REMOVABLE_DRIVES; the program folder is asked once per process, so
// the test runs a copy of this executable from inside that folder.
#include <stdlib.h>

#include <filesystem>

#include "platform/win/process.h"
#include "shell/usb_storage.h"
#include "userdata/tests/user_obj_login_support.h"
#include "userdata/work_synchroniz_mng.h"

namespace {

using signin_test::Outcome;
namespace demo = standin::demo;

constexpr char kChildVariable[] = "BRELO_TEST_UDISK_SIGNIN_CHILD";

// Runs only inside the copy on the drive.
TEST(UDiskSignInChild, SignsInFromLocalDataWithoutTheService) {
  if (!std::getenv(kChildVariable)) GTEST_SKIP() << "runs in the copy on the drive";
  signin_test::LoadLinkedBrand();
  signin_test::StopWorkersAtEnd stopWorkers;
  ZUserObj& user = GetUserObj();
  ASSERT_EQ(user.IsUDiskMode(), 1);
  auto outcome = signin_test::SignIn(demo::kTeacherAccount, demo::kSecondTeacherPassword);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(*outcome, (Outcome{ZUserObj::kMsgLoginEnded, 10004})) << "a wrong password on the drive";
  outcome = signin_test::SignIn(demo::kSecondTeacherAccount, demo::kSecondTeacherPassword);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(*outcome, (Outcome{ZUserObj::kMsgLoginEnded, ZUserObj::kLoginEndedNoRecord}))
      << "a teacher whose data was not copied";
  outcome = signin_test::SignIn(demo::kTeacherAccount, demo::kTeacherPassword);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(*outcome, (Outcome{ZUserObj::kMsgLoginEnded, -1}));
  EXPECT_EQ(user.IsOffline(), 1);
  EXPECT_EQ(user.GetUserId(), demo::kTeacherUserId);
  const std::string drive = std::getenv(kRemovableDrivesVariable);
  const std::string folder = signin_test::UserDataFolder(demo::kTeacherUserId);
  EXPECT_EQ(folder.rfind(drive + "/", 0), 0u) << folder;
  EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/userrelation.db")) << folder;
}

TEST(UDiskSignIn, AProgramOnARemovableDriveSignsInOfflineWithoutAskingTheService) {
  if (std::getenv(kChildVariable)) GTEST_SKIP() << "the copy runs the other case";
  standin::testing::StandinServiceProcess service{{testenv::MakeTempDir("standin"), true, true}};
  ASSERT_TRUE(service.IsRunning()) << service.error();

  const std::string drive = testenv::MakeTempDir("drive");
  {
    // The teacher's data and record, copied to the drive after an online
    // sign-in as the copy page does.
    signin_test::LoadLinkedBrand();
    signin_test::StopWorkersAtEnd stopWorkers;
    signin_test::FreshClient();
    ASSERT_EQ(signin_test::SignIn(demo::kTeacherAccount, demo::kTeacherPassword),
              (std::optional<Outcome>{Outcome{ZUserObj::kMsgLoginSucceeded, 0}}));
    ZWorkSynchronizMng copy;
    copy.SetTargetDrive(drive);
    copy.SetUserId(demo::kTeacherUserId);
    copy.CopyUserDatabases();
    ASSERT_TRUE(std::filesystem::is_regular_file(ZWorkSynchronizMng::DriveDataFolder(drive, demo::kTeacherUserId) +
                                                 "/signin.json"));
  }
  const std::size_t grantsBefore = service.RequestsTo("/oauth/token").size();
  const std::size_t infoBefore = service.RequestsTo("/v2/user/get_info_base").size();
  const std::string program = drive + "/brelo/user_obj_udisk_login_test";
  std::filesystem::create_directories(drive + "/brelo");
  std::filesystem::copy_file(std::filesystem::read_symlink("/proc/self/exe"), program);

  win::StartOptions options;
  options.environment = {{kRemovableDrivesVariable, drive}, {kChildVariable, "1"}};
  win::Process child = win::Process::Start({program, "--gtest_filter=UDiskSignInChild.*"}, options);
  ASSERT_TRUE(child.IsValid()) << child.Error();
  ASSERT_EQ(child.Wait(120'000), WAIT_OBJECT_0);
  EXPECT_EQ(child.ExitCode(), std::optional<int>(0)) << "the sign-in on the drive failed; see its output";

  EXPECT_EQ(service.RequestsTo("/oauth/token").size(), grantsBefore);
  EXPECT_EQ(service.RequestsTo("/v2/user/get_info_base").size(), infoBefore);
  const std::string project = CProjectModuleController::GetInstance()->projectname;
  ASSERT_FALSE(project.empty());
  EXPECT_TRUE(std::filesystem::is_regular_file(drive + "/" + project + "/Data/" +
                                               std::to_string(demo::kTeacherUserId) + "/userrelation.db"));
}

}  // namespace
