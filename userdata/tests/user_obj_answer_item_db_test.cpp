// The user object opens the teacher's exam results database in the
// teacher's own data folder.
#include <gtest/gtest.h>

#include <string>

#include "shell/project_module_controller.h"
#include "store/answer_item_db.h"
#include "userdata/user_obj.h"
#include "store/tests/table_sql.h"

namespace {

using store_test::TableSql;

TEST(UserObjAnswerItemDb, OpensTheFileInTheUsersDataFolder) {
  CProjectModuleController::GetInstance()->projectname = "BreloTest";
  ZUserObj user;
  sUserInfo info;
  info.userId = 10086;
  user.SetUserInfo(info);
  user.OpenAnswerItemDb();
  CreateExaminationTable(user.GetAnswerItemDb(), 5, 12, "x");
  const std::string expected =
      CProjectModuleController::GetInstance()->GetDataPath() + "/10086/" + kAnswerItemDbFileName;
  EXPECT_NE(TableSql(expected, "ExaminationTable"), "");
}

}  // namespace
