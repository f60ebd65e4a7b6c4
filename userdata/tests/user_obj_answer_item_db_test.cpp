// The user object opens the teacher's exam results database in the
// teacher's own data folder.
#include <gtest/gtest.h>

#include <string>

#include "platform/sqlbox/db_obj.h"
#include "shell/project_module_controller.h"
#include "store/answer_item_db.h"
#include "userdata/user_obj.h"

namespace {

std::string TableSql(const std::string& path, const std::string& table) {
  ZDbObj db;
  EXPECT_EQ(db.Open(path), 0);
  ZSqlite3_StmtObj stmt;
  EXPECT_TRUE(ZDbObj::IsOk(db.Select("SELECT sql FROM sqlite_master WHERE type='table' AND name=?", stmt, {table})));
  return stmt.Step() == ZSqlite3_StmtObj::kRow ? stmt.Column_Text(0) : std::string();
}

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
