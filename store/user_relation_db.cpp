// The relation cache on the SQLite wrapper. Keys and texts are bound as
// statement values; the table layouts are those of the files already on
// users' disks, so their column texts stay exactly as they are.
#include "shell/json_document.h"
#include "store/user_relation_db.h"

#include <json/json.h>

#include <charconv>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "shell/helpers_path.h"
#include "shell/project_module_controller.h"

namespace {

// Keeps the per-user cache file named below through one process-wide connection.
// OpenUserRelationDb closes any open file, opens the user's file and creates the missing tables;
// after that the Save and Load routines read and write one JSON text per key. Each routine takes
// the connection's lock for its whole call. SaveJson and LoadJson serve the five single-key tables
// through a JsonTable that names the table and its key column. The service-state table is keyed by
// decimal text and read back as one rebuilt JSON answer.
constexpr char kFileName[] = "userrelation.db";

// The name and column text handed to CreateTable for one table of a new file.
struct TableLayout {
  const char* name;
  const char* columns;
};

// Shared by the tables keyed by one integer user id: the key comes first and the JSON text second,
// the column order SaveJson and LoadJson rely on.
#define USER_KEYED_COLUMNS                  \
  "UserID    INT    PRIMARY KEY NOT NULL," \
  "Json      TEXT               NOT NULL"

// In creation order. SelSchoolInfo is made for older files' sake and never
// used.
constexpr TableLayout kTables[] = {
    {"SchoolList", USER_KEYED_COLUMNS},
    {"MyClassList", USER_KEYED_COLUMNS},
    {"StudentList",
     "ClassID   INT    PRIMARY KEY NOT NULL,"
     "Json      TEXT               NOT NULL"},
    {"StudentInfo", USER_KEYED_COLUMNS},
    {"UserServices",
     "UserID    TEXT    NOT NULL,"
     "Json      TEXT    NOT NULL,"
     "PRIMARY KEY(UserID)"},
    {"ClassInfo",
     "ClassID    INT    NOT NULL,"
     "Json      TEXT    NOT NULL,"
     "PRIMARY KEY(ClassID)"},
    {"SelSchoolInfo",
     "ID    INT    NOT NULL,"
     "SchoolID    INT    NOT NULL,"
     "Period    INT    NOT NULL,"
     "SchoolName    TEXT    NOT NULL,"
     "SchoolAvator    TEXT    NOT NULL,"
     "AreaCode    TEXT    NOT NULL,"
     "Phone    TEXT    NOT NULL,"
     "SchoolMaster    TEXT    NOT NULL,"
     "PRIMARY KEY(ID)"},
};

#undef USER_KEYED_COLUMNS

// A table holding one JSON text per numeric key.
struct JsonTable {
  // Spliced into statement text, never bound, so it must be one of the names in kTables.
  const char* name;
  const char* keyColumn;
  // An empty answer is no answer worth keeping: the last good one stays.
  bool emptyKeepsRow;
};

// Every table here but ClassInfo keeps its stored row on an empty save; ClassInfo stores the empty
// text like any other.
constexpr JsonTable kSchoolList{"SchoolList", "UserID", true};
constexpr JsonTable kMyClassList{"MyClassList", "UserID", true};
constexpr JsonTable kStudentList{"StudentList", "ClassID", true};
constexpr JsonTable kStudentInfo{"StudentInfo", "UserID", true};
constexpr JsonTable kClassInfo{"ClassInfo", "ClassID", false};

// Writes key and text by position, key first, replacing any row with the same primary key. With an
// empty text and emptyKeepsRow set, it answers false before touching the file.
bool SaveJson(const JsonTable& table, std::int32_t key, const std::string& json) {
  if (json.empty() && table.emptyKeepsRow) return false;
  ZLockedDbObj& handle = UserRelationDb();
  ZAutoLock lock(&handle.section);
  return ZDbObj::IsOk(handle.db.ReplaceValue(table.name, {key, json}));
}

// Selects every column and reads column 1, which is Json because each layout puts the key first.
// The key is the primary key, so the loop sees at most one row. A failed select or a missing row
// answers the empty text, which callers cannot tell from a stored empty ClassInfo text.
std::string LoadJson(const JsonTable& table, std::int32_t key) {
  ZLockedDbObj& handle = UserRelationDb();
  ZAutoLock lock(&handle.section);
  ZSqlite3_StmtObj stmt;
  const std::string statement = std::string("SELECT * FROM ") + table.name + " WHERE " + table.keyColumn + "=?";
  if (!ZDbObj::IsOk(handle.db.Select(statement, stmt, {key}))) return {};
  std::string json;
  while (stmt.Step() == ZSqlite3_StmtObj::kRow) json = stmt.Column_Text(1);
  return json;
}

// Strips spaces and tabs at both ends; an empty text, or one made only of those, becomes empty.
// For " 12\t", first is 1 and the last kept index is 2, giving "12".
std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The ids of a list such as "12,34," as the stored keys spell them; none
// when an item is not a decimal number.
std::optional<std::vector<std::string>> ParseUserIdList(std::string list) {
  // Only one trailing comma is dropped: "12,34," becomes "12,34", but "12,," keeps an empty last
  // item and the whole list is refused.
  if (!list.empty() && list.back() == ',') list.pop_back();
  std::vector<std::string> ids;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list.find(',', start);
    const std::string item = Trim(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    long long id = 0;
    // from_chars takes an optional minus sign and digits but no plus sign. Trailing characters
    // leave end short, and a value beyond long long gives an error, so either refuses the list.
    const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), id);
    if (item.empty() || error != std::errc() || end != item.data() + item.size()) return std::nullopt;
    // Writing the parsed number back out normalizes its spelling, so "007" becomes "7" and matches
    // the key SaveUserServicesJson stored with std::to_string.
    ids.push_back(std::to_string(id));
    if (comma == std::string::npos) return ids;
    start = comma + 1;
  }
}


// An empty indentation writes the value on one line, and emitUTF8 writes non-ASCII text as UTF-8
// rather than as escapes.
std::string WriteCompact(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, value);
}

// Appends the stored elements of the listed users to answer["data"].
void AppendStoredServices(const std::vector<std::string>& ids, Json::Value& answer) {
  // ParseUserIdList never yields an empty list, so there is always at least one placeholder. Each
  // id is bound as text because the UserID column holds decimal text.
  std::string placeholders;
  SqlParams params;
  for (const std::string& id : ids) {
    placeholders += placeholders.empty() ? "?" : ",?";
    params.emplace_back(id);
  }
  ZLockedDbObj& handle = UserRelationDb();
  ZAutoLock lock(&handle.section);
  ZSqlite3_StmtObj stmt;
  // A failed select leaves the answer without "data". An id listed twice still matches its row
  // once, so duplicates give one element.
  if (!ZDbObj::IsOk(handle.db.Select("SELECT Json FROM UserServices WHERE UserID IN(" + placeholders + ")", stmt,
                                     params)))
    return;
  while (stmt.Step() == ZSqlite3_StmtObj::kRow) {
    // A stored text that ParseJsonDocument rejects is skipped; answer["data"] becomes an array
    // only at the first append.
    if (std::optional<Json::Value> element = ParseJsonDocument(stmt.Column_Text(0))) answer["data"].append(*element);
  }
}

}  // namespace

ZLockedDbObj& UserRelationDb() {
  // Function-local static: built on first use, with thread-safe initialization since C++11, and
  // shared by every caller for the life of the process.
  static ZLockedDbObj handle;
  return handle;
}

std::string GetUserRelationDbPath(std::int32_t userId) {
  return CProjectModuleController::GetInstance()->GetDataPath() + "/" + std::to_string(userId) + "/" + kFileName;
}

// Closing comes before the checks, so switching users never leaves the previous user's file open,
// even when this opening fails. A nonzero result from Open counts as failure.
bool OpenUserRelationDb(std::int32_t userId, const std::string& key) {
  const std::string path = GetUserRelationDbPath(userId);
  ZLockedDbObj& handle = UserRelationDb();
  ZAutoLock lock(&handle.section);
  handle.db.Close();
  if (!EnsureParentFolder(path)) return false;
  if (handle.db.Open(path, key) != 0) return false;
  return CreateUserRelationTables();
}

void CloseUserRelationDb() {
  ZLockedDbObj& handle = UserRelationDb();
  ZAutoLock lock(&handle.section);
  handle.db.Close();
}

// Existing tables are left as they are, columns included, so an older file only gains the tables
// it lacks.
bool CreateUserRelationTables() {
  ZLockedDbObj& handle = UserRelationDb();
  ZAutoLock lock(&handle.section);
  // A new file gets all of its tables or none.
  ZDbTransaction transaction(handle.db);
  if (!transaction.IsActive()) return false;
  for (const TableLayout& table : kTables) {
    if (handle.db.IsExistTable(table.name)) continue;
    if (!ZDbObj::IsOk(handle.db.CreateTable(table.name, table.columns))) return false;
  }
  return ZDbObj::IsOk(transaction.Commit());
}

bool SaveSchoolListJson(std::int32_t userId, const std::string& json) { return SaveJson(kSchoolList, userId, json); }
std::string LoadSchoolListJson(std::int32_t userId) { return LoadJson(kSchoolList, userId); }

bool SaveMyClassListJson(std::int32_t userId, const std::string& json) {
  return SaveJson(kMyClassList, userId, json);
}
std::string LoadMyClassListJson(std::int32_t userId) { return LoadJson(kMyClassList, userId); }

bool SaveStudentListJson(std::int32_t classId, const std::string& json) {
  return SaveJson(kStudentList, classId, json);
}
std::string LoadStudentListJson(std::int32_t classId) { return LoadJson(kStudentList, classId); }

bool SaveStudentInfoJson(std::int32_t userId, const std::string& json) {
  return SaveJson(kStudentInfo, userId, json);
}
std::string LoadStudentInfoJson(std::int32_t userId) { return LoadJson(kStudentInfo, userId); }

bool SaveClassInfoJson(std::int32_t classId, const std::string& json) { return SaveJson(kClassInfo, classId, json); }
std::string LoadClassInfoJson(std::int32_t classId) { return LoadJson(kClassInfo, classId); }

// Keys are written as decimal text to match the TEXT UserID column. The map gives each user once,
// in ascending id order, and a failed replace returns before Commit.
bool SaveUserServicesJson(const std::map<std::int32_t, std::string>& servicesByUser) {
  if (servicesByUser.empty()) return false;
  ZLockedDbObj& handle = UserRelationDb();
  ZAutoLock lock(&handle.section);
  ZDbTransaction transaction(handle.db);
  if (!transaction.IsActive()) return false;
  for (const auto& [userId, json] : servicesByUser) {
    if (!ZDbObj::IsOk(handle.db.ReplaceValue("UserServices", {std::to_string(userId), json}))) return false;
  }
  return ZDbObj::IsOk(transaction.Commit());
}

// The header fields are set before the ids are checked, so even a refused list answers ret 0 and
// msg success.
std::string LoadUserServicesJson(const std::string& userIdList) {
  Json::Value answer(Json::objectValue);
  answer["ret"] = 0;
  answer["errcode"] = 0;
  answer["msg"] = "success";
  if (std::optional<std::vector<std::string>> ids = ParseUserIdList(userIdList)) AppendStoredServices(*ids, answer);
  return WriteCompact(answer);
}
