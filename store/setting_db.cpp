// Setting.db and Upload.db on the SQLite wrapper. The table layouts are
// those of the files already on users' disks, so their column texts stay
// exactly as they are.
#include "store/setting_db.h"

#include "shell/helpers_path.h"
#include "shell/project_module_controller.h"
#include "store/db_tables.h"

namespace {

constexpr char kSettingFileName[] = "Setting.db";
constexpr char kUploadFileName[] = "Upload.db";

constexpr char kSchoolInfo[] = "SchoolInfo";
// Every column except Key is addable, so a SchoolInfo from any older layout can be brought up to
// the full set. Each column has a default for existing rows.
constexpr DbColumn kSchoolInfoAddable[] = {
    {"SchoolID", "SchoolID INT NOT NULL DEFAULT 0"},
    {"Period", "Period INT NOT NULL DEFAULT 0"},
    {"SchoolName", "SchoolName TEXT NOT NULL DEFAULT ''"},
    {"SchoolAvatar", "SchoolAvatar TEXT NOT NULL DEFAULT ''"},
    {"AreaCode", "AreaCode TEXT NOT NULL DEFAULT ''"},
    {"Phone", "Phone TEXT NOT NULL DEFAULT ''"},
    {"SchoolMaster", "SchoolMaster TEXT NOT NULL DEFAULT ''"},
};
constexpr DbTableLayout kSchoolInfoLayout{
    "Key                    TEXT      NOT NULL,"
    "SchoolID            INT      NOT NULL,"
    "Period                INT      NOT NULL,"
    "SchoolName     TEXT    NOT NULL,"
    "SchoolAvatar     TEXT    NOT NULL,"
    "AreaCode          TEXT    NOT NULL,"
    "Phone                TEXT    NOT NULL,"
    "SchoolMaster    TEXT    NOT NULL,"
    "PRIMARY KEY(Key)",
    kSchoolInfoAddable};

constexpr char kUploadRecord[] = "UploadRecord";
constexpr DbColumn kUploadRecordAddable[] = {
    {"Url", "Url TEXT NOT NULL DEFAULT ''"},
};
constexpr DbTableLayout kUploadRecordLayout{
    "DoWorkID    TEXT    NOT NULL,"
    "Describ     TEXT    NOT NULL,"
    "Url         TEXT    NOT NULL,"
    "PRIMARY KEY(DoWorkID,Describ)",
    kUploadRecordAddable};

// The data path comes from the project module controller; user 42, for example, gets <data
// path>/42.
std::string UserFolder(std::int32_t userId) {
  return CProjectModuleController::GetInstance()->GetDataPath() + "/" + std::to_string(userId);
}

}  // namespace

// ---- Setting.db ------------------------------------------------------------

ZLockedDbObj& SettingDb() {
  // A function-local static is built once, on the first call, even when threads race to it. Every
  // Setting.db routine goes through this one connection.
  static ZLockedDbObj handle;
  return handle;
}

std::string GetSettingDbPath(std::int32_t userId) { return UserFolder(userId) + "/" + kSettingFileName; }

bool OpenSettingDb(std::int32_t userId, const std::string& key) {
  const std::string path = GetSettingDbPath(userId);
  ZLockedDbObj& handle = SettingDb();
  // The section is recursive, so CreateSettingTables can take it again from this thread while it
  // is held here.
  ZAutoLock lock(&handle.section);
  // Closing before the folder check means a failed open leaves no file open, and later routines
  // fail instead of reaching the previous user's file.
  handle.db.Close();
  if (!EnsureParentFolder(path)) return false;
  if (handle.db.Open(path, key) != 0) return false;
  return CreateSettingTables();
}

void CloseSettingDb() {
  ZLockedDbObj& handle = SettingDb();
  ZAutoLock lock(&handle.section);
  handle.db.Close();
}

bool CreateSettingTables() {
  ZLockedDbObj& handle = SettingDb();
  ZAutoLock lock(&handle.section);
  // The table creation or column additions are committed together; an early return leaves them
  // uncommitted.
  ZDbTransaction transaction(handle.db);
  if (!transaction.IsActive()) return false;
  if (!EnsureDbTable(handle.db, kSchoolInfo, kSchoolInfoLayout)) return false;
  return ZDbObj::IsOk(transaction.Commit());
}

std::string SchoolInfoFromDb(SchoolRecord& school) {
  ZLockedDbObj& handle = SettingDb();
  ZAutoLock lock(&handle.section);
  ZSqlite3_StmtObj stmt;
  const std::string status = handle.db.Select(
      "SELECT Key,SchoolID,Period,SchoolName,SchoolAvatar,AreaCode,Phone,SchoolMaster FROM SchoolInfo WHERE Key=?",
      stmt, {std::string(kDefaultSchoolKey)});
  // A failed query returns its status and leaves the record as the caller filled it.
  if (!ZDbObj::IsOk(status)) return status;
  // Key is the primary key, so at most one row matches. Column 0 (Key) is selected but not copied.
  if (stmt.Step() == ZSqlite3_StmtObj::kRow) {
    school.schoolId = stmt.Column_Int(1);
    school.period = stmt.Column_Int(2);
    school.schoolName = stmt.Column_Text(3);
    school.schoolAvatar = stmt.Column_Text(4);
    school.areaCode = stmt.Column_Text(5);
    school.phone = stmt.Column_Text(6);
    school.schoolMaster = stmt.Column_Text(7);
  }
  return status;
}

std::string SaveDefaultSchool(const SchoolRecord& school) {
  ZLockedDbObj& handle = SettingDb();
  ZAutoLock lock(&handle.section);
  // Replacing on the primary key Key overwrites the single default-school row.
  return handle.db.ReplaceValue(
      kSchoolInfo, {"Key", "SchoolID", "Period", "SchoolName", "SchoolAvatar", "AreaCode", "Phone", "SchoolMaster"},
      {std::string(kDefaultSchoolKey), school.schoolId, school.period, school.schoolName, school.schoolAvatar,
       school.areaCode, school.phone, school.schoolMaster});
}

// ---- Upload.db -------------------------------------------------------------

std::string GetUploadDbPath(std::int32_t userId) { return UserFolder(userId) + "/" + kUploadFileName; }

int ReopenDbAt(ZDbObj& db, const std::string& path) {
  db.Close();
  const int result = db.Open(path, {});
  // An older file's table gets its missing column now; the table itself is
  // made by the first save.
  if (result == 0) AddMissingDbColumns(db, kUploadRecord, kUploadRecordLayout);
  return result;
}

int OpenUploadDb(ZDbObj& db, const std::string& path) {
  // A failure to make the folder is not checked here; whatever Open then answers is returned.
  EnsureParentFolder(path);
  return ReopenDbAt(db, path);
}

bool SaveUploadRecord(ZDbObj& db, const std::string& doWorkId, const std::string& describ, const std::string& url) {
  // Empty texts are refused before any table is made, so an empty address is never remembered.
  if (doWorkId.empty() || describ.empty() || url.empty()) return false;
  // The table is first created here, on the first save, and an older table gets its Url column
  // here if the open could not add it.
  if (!EnsureDbTable(db, kUploadRecord, kUploadRecordLayout)) return false;
  return ZDbObj::IsOk(db.ReplaceValue(kUploadRecord, {"DoWorkID", "Describ", "Url"}, {doWorkId, describ, url}));
}

std::string LoadUploadUrl(ZDbObj& db, const std::string& doWorkId, const std::string& describ) {
  ZSqlite3_StmtObj stmt;
  if (!ZDbObj::IsOk(db.Select("SELECT Url FROM UploadRecord WHERE DoWorkID=? AND Describ=?", stmt,
                              {doWorkId, describ})))
    return {};
  std::string url;
  while (stmt.Step() == ZSqlite3_StmtObj::kRow) url = stmt.Column_Text(0);
  return url;
}
