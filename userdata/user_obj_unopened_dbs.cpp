// The per-user databases a sign-in opens, and those it could not: a damaged
// file is never replaced or repaired here, only named to the teacher.
#include <map>

#include "shell/log_file.h"
#include "store/setting_db.h"
#include "store/user_relation_db.h"
#include "store/work_records_db.h"
#include "userdata/unopened_dbs.h"
#include "userdata/user_obj.h"

void ZUserObj::OpenUserDatabases(std::int32_t userId) {
  {
    std::lock_guard lock(dataLock_);
    // The list is cleared at each sign-in so it names only this sign-in's failures. Each of the
    // three opens below is tried even after an earlier one fails.
    unopenedDbs_.clear();
  }
  if (!OpenUserRelationDb(userId)) LogUnopenedDb("userrelation.db", userId);
  if (!OpenWorkRecordsDb(userId)) LogUnopenedDb("workrecords.db", userId);
  if (!OpenSettingDb(userId)) LogUnopenedDb("Setting.db", userId);
}

void ZUserObj::LogUnopenedDb(const std::string& name, std::int32_t userId) {
  UserLog().WriteLog("登录:数据库打开失败:" + name + " 用户ID:" + std::to_string(userId));
  std::lock_guard lock(dataLock_);
  unopenedDbs_.push_back(name);
}

std::vector<std::string> ZUserObj::TakeUnopenedDbs() {
  std::lock_guard lock(dataLock_);
  // The names are handed out once: the list stays empty until the next failure is logged.
  return std::exchange(unopenedDbs_, {});
}

std::string UnopenedDbsNotice(const std::vector<std::string>& fileNames) {
  static const std::map<std::string, std::string> kRecords = {
      {"userrelation.db", "班级、学校和学生的本地记录"},
      {"workrecords.db", "收取和批改过的作业记录"},
      {"Setting.db", "本机的设置记录"},
      {"AnswerItemV3.db", "答题卡的批改结果"},
  };
  // An empty list gives an empty notice, not the header.
  if (fileNames.empty()) return {};
  std::string notice = "以下本地数据文件无法打开，其中的记录本次不可用：\n";
  for (const std::string& name : fileNames) {
    const auto known = kRecords.find(name);
    // A name without a table entry is listed bare. For example, {"Setting.db", "x.db"} gives the
    // header, then Setting.db with its table text in brackets, then x.db alone, then the closing
    // line.
    notice += known == kRecords.end() ? name + "\n" : name + "（" + known->second + "）\n";
  }
  return notice + "这些文件保持原样，未作任何改动。";
}
