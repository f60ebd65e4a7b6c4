// The user object of a program that runs from a removable drive: offline
// before any sign-in. The drive is played by naming the test's own folder
// in BRELO_REMOVABLE_DRIVES before anything asks where the program runs;
// the answer is kept for the run, so this executable holds this case alone.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "shell/usb_storage.h"
#include "testing/test_env.h"
#include "userdata/user_obj.h"

TEST(UserObjUDisk, ARemovableProgramDriveMeansOfflineBeforeAnySignIn) {
  ASSERT_EQ(setenv(kRemovableDrivesVariable, testenv::ExecutableDir().c_str(), 1), 0);
  ZUserObj user;
  EXPECT_EQ(user.IsUDiskMode(), 1);
  EXPECT_EQ(user.IsOffline(), 1);
  user.SetOfflineFlag(0);
  EXPECT_EQ(user.IsOffline(), 1);
}
