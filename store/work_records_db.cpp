// The work records database on the SQLite wrapper. Keys, texts and numbers
// are bound as statement values; the table layouts are those of the files
// already on users' disks, so their column texts stay exactly as they are.
// Rows are written with named columns, because the migration appends columns
// to older tables and leaves their order different from a new file's.
#include "shell/json_document.h"
#include "store/work_records_db.h"

#include <json/json.h>

#include <exception>
#include <memory>
#include <optional>

#include "shell/helpers_data_paths.h"
#include "shell/helpers_path.h"
#include "shell/project_module_controller.h"

namespace {

// Keeps a per-user cache of teaching work in the file named below, through the process-wide
// connection from WorkRecordsDb or a handle the caller passes. OpenWorkRecordsDbAt closes the
// handle, opens the file and runs CreateWorkRecordsTables, which creates missing tables and
// appends the kAddedColumns columns to older ones; the other routines assume that has succeeded.
// Each routine locks the handle for its call, and several call helpers that lock it again. Saves
// write rows by named columns and loads read columns by name. List tables keep their first text
// per key, and the page loaders rebuild the service's page answer from stored rows.
constexpr char kWorkRecordsFileName[] = "workrecords.db";

// The table names of existing files. They are spliced into statement text through Table, while
// keys and values are always bound.
constexpr char kMyFixUpJob[] = "MyFixUpJob";
constexpr char kMyFixUpJobBatch[] = "MyFixUpJob_Batch";
constexpr char kStudentSubmitWorks[] = "StudentSubmitWorks";
constexpr char kUnitTestJob[] = "UnitTestJob";
constexpr char kAutoLearningBooks[] = "AutoLearningBooks";
constexpr char kBookCatalogues[] = "AutoLearningBooks_Catalogues";
constexpr char kChapterContent[] = "AutoLearningBooks_ChapterContent";
constexpr char kAutoLearningLastRecvDate[] = "AutoLearning_LastRecvDate";
constexpr char kUnitTestSubmitWorks[] = "StudentSubmitWorks_UnitTest";
constexpr char kAutoLearningSubmitWorks[] = "StudentSubmitWorks_AutoLearning";
constexpr char kWorkMembers[] = "WorkMembers";
constexpr char kReferAnswers[] = "ReferAnswers_DanYuanCeShi";
constexpr char kUnitTestCorrectResults[] = "CorrectResultJson_UnitTest";
constexpr char kMyFixUpJobCorrectResults[] = "CorrectResultJson_FixMyJob";
constexpr char kAutoLearningCorrectResults[] = "CorrectResultJson_AutoLearning";
constexpr char kExaminationData[] = "ExaminationData";
// Only SaveExaminationData uses these, and it creates the table on its first save.
constexpr char kExaminationDataColumns[] =
    "VersionID    TEXT    PRIMARY KEY NOT NULL,"
    "Json             TEXT    NOT NULL";

// One new-file table: its name and the column text CreateTable receives.
struct WorkTableLayout {
  const char* name;
  const char* columns;
};

// In creation order. ExaminationData is not among them: its first save
// makes it.
constexpr WorkTableLayout kWorkTables[] = {
    {kMyFixUpJob,
     "WorkID    TEXT    NOT NULL,"
     "BatchID    INT    NOT NULL,"
     "Json      TEXT    NOT NULL,"
     "WorkInfo      TEXT    NOT NULL,"
     "CreateTime    TEXT    NOT NULL,"
     "LastRecvDate    TEXT    NOT NULL,"
     "PRIMARY KEY(WorkID)"},
    {kMyFixUpJobBatch,
     "BatchID    INT    PRIMARY KEY NOT NULL,"
     "CreateTime    TEXT    NOT NULL"},
    {kStudentSubmitWorks,
     "WorkID    TEXT    PRIMARY KEY NOT NULL,"
     "Json      TEXT                NOT NULL"},
    {kUnitTestJob,
     "CodeClassKey    TEXT    NOT NULL,"
     "Json      TEXT    NOT NULL,"
     "CreateTime      INT    NOT NULL,"
     "LastRecvDate    TEXT    NOT NULL,"
     "PRIMARY KEY(CodeClassKey)"},
    {kAutoLearningBooks,
     "ProductID     INT    NOT NULL,"
     "ClassID    TEXT    NOT NULL,"
     "Json       TEXT   NOT NULL,"
     "CreateTime       INT   NOT NULL,"
     "PRIMARY KEY(ProductID)"},
    {kBookCatalogues,
     "ProductID     INT    NOT NULL,"
     "Json       TEXT   NOT NULL,"
     "PRIMARY KEY(ProductID)"},
    {kChapterContent,
     "ProductID     INT    NOT NULL,"
     "ChapterID     TEXT    NOT NULL,"
     "Json       TEXT   NOT NULL,"
     "PRIMARY KEY(ChapterID,ProductID)"},
    {kAutoLearningLastRecvDate,
     "ClassID                 INT    NOT NULL,"
     "BookID                 INT    NOT NULL,"
     "LastRecvDate       TEXT  NOT NULL,"
     "PRIMARY KEY(ClassID,BookID)"},
    {kUnitTestSubmitWorks,
     "ClassID    INT    NOT NULL,"
     "CodeID     INT    NOT NULL,"
     "Json       TEXT   NOT NULL,"
     "PRIMARY KEY(ClassID,CodeID)"},
    {kAutoLearningSubmitWorks,
     "KeyID     TEXT    NOT NULL,"
     "Json       TEXT   NOT NULL,"
     "PRIMARY KEY(KeyID)"},
    {kWorkMembers,
     "WorkID    TEXT    NOT NULL,"
     "Json      TEXT    NOT NULL,"
     "PRIMARY KEY(WorkID)"},
    {kReferAnswers,
     "CodeID      INT     NOT NULL,"
     "Json        TEXT    NOT NULL,"
     "PRIMARY KEY(CodeID)"},
    {kUnitTestCorrectResults,
     "DoWorkID    TEXT    NOT NULL,"
     "CodeClassKey    TEXT    NOT NULL,"
     "VALIDATE    INT    NOT NULL,"
     "Json        TEXT    NOT NULL,"
     "PRIMARY KEY(DoWorkID)"},
    {kMyFixUpJobCorrectResults,
     "DoWorkID    TEXT    NOT NULL,"
     "WorkID    TEXT    NOT NULL,"
     "VersionKey    TEXT    NOT NULL,"
     "VALIDATE    INT    NOT NULL,"
     "Json        TEXT    NOT NULL,"
     "PRIMARY KEY(DoWorkID)"},
    {kAutoLearningCorrectResults,
     "DoWorkID    TEXT    NOT NULL,"
     "KeyID    TEXT    NOT NULL,"
     "VALIDATE    INT    NOT NULL,"
     "Json        TEXT    NOT NULL,"
     "PRIMARY KEY(DoWorkID)"},
};

// Columns that files of an older layout lack, added in this order.
struct AddedColumn {
  const char* table;
  const char* name;
  const char* definition;
};

// Only tables that already exist get these, each column added when IsExistColumn does not report
// it. The definitions carry no NOT NULL, which SQLite refuses for an added column without a
// default, so rows from before the migration hold NULL there. CreateTime is added as INT even
// where a new file declares it TEXT.
constexpr AddedColumn kAddedColumns[] = {
    {kMyFixUpJob, "BatchID", "BatchID INT"},
    {kMyFixUpJob, "WorkInfo", "WorkInfo TEXT"},
    {kMyFixUpJob, "CreateTime", "CreateTime INT"},
    {kMyFixUpJob, "LastRecvDate", "LastRecvDate TEXT"},
    {kUnitTestJob, "CreateTime", "CreateTime INT"},
    {kUnitTestJob, "LastRecvDate", "LastRecvDate TEXT"},
    {kAutoLearningBooks, "CreateTime", "CreateTime INT"},
};

// Quotes a table name for splicing into statement text, since names cannot be bound like values.
std::string Table(const char* name) { return ZDbObj::QuoteIdentifier(name); }


// A stored text worth listing: one JSON document that holds an object or
// array somewhere (bare numbers and texts are what broken rows hold).
std::optional<Json::Value> ParseListedJson(const std::string& text) {
  // Texts without a '{' are refused before parsing: "5" and "[1,2]" are dropped, while "[{...}]"
  // and any object go on to ParseJsonDocument.
  if (text.find('{') == std::string::npos) return std::nullopt;
  return ParseJsonDocument(text);
}

std::string WriteCompactJson(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, value);
}

// Stores one row by column names under the handle's lock.
bool SaveRow(ZLockedDbObj& handle, const char* table, const std::vector<std::string>& columns,
             const SqlParams& values) {
  // ReplaceValue pairs columns with values by position, so the two lists must have the same length
  // and order. A row with the same primary key is replaced.
  ZAutoLock lock(&handle.section);
  return ZDbObj::IsOk(handle.db.ReplaceValue(table, columns, values));
}

// The "Json" column of the first row the statement selects, or "".
std::string LoadJson(ZLockedDbObj& handle, const std::string& statement, const SqlParams& params) {
  // Reading by column name finds Json wherever the migration left it. A failed select or no row
  // answers the empty text.
  ZAutoLock lock(&handle.section);
  ZSqlite3_StmtObj stmt;
  if (!ZDbObj::IsOk(handle.db.Select(statement, stmt, params))) return {};
  if (stmt.Step() != ZSqlite3_StmtObj::kRow) return {};
  return stmt.ColumnName_Text("Json");
}

// Column 0 of the first row as a number; 0 when there is none.
std::int64_t CountRows(ZLockedDbObj& handle, const std::string& statement, const SqlParams& params) {
  // Also answers 0 when the select fails, so callers treat an error as an empty result.
  ZAutoLock lock(&handle.section);
  ZSqlite3_StmtObj stmt;
  if (!ZDbObj::IsOk(handle.db.Select(statement, stmt, params))) return 0;
  if (stmt.Step() != ZSqlite3_StmtObj::kRow) return 0;
  return stmt.Column_Int64(0);
}

// A stored receive date, or kNoRecvDate when there is none or it is empty.
std::string LoadRecvDate(ZLockedDbObj& handle, const std::string& statement, const SqlParams& params) {
  // A failed select, no row and an empty stored date all answer kNoRecvDate.
  ZAutoLock lock(&handle.section);
  ZSqlite3_StmtObj stmt;
  std::string date;
  if (ZDbObj::IsOk(handle.db.Select(statement, stmt, params)) && stmt.Step() == ZSqlite3_StmtObj::kRow) {
    date = stmt.Column_Text(0);
  }
  return date.empty() ? kNoRecvDate : date;
}

// Answers 1 whatever DeleteRecord reports.
int DeleteRows(const std::string& statement, const SqlParams& params) {
  ZLockedDbObj& handle = WorkRecordsDb();
  ZAutoLock lock(&handle.section);
  handle.db.DeleteRecord(statement, params);
  return 1;
}

// Rows come in rowid order. VersionKey is read only when withVersionKey is set, because only the
// fix-up results table has that column. A failed select answers an empty vector.
std::vector<CorrectResultRow> LoadCorrectResults(const char* table, const char* keyColumn, const std::string& key,
                                                 bool withVersionKey) {
  std::vector<CorrectResultRow> rows;
  ZLockedDbObj& handle = WorkRecordsDb();
  ZAutoLock lock(&handle.section);
  ZSqlite3_StmtObj stmt;
  if (!ZDbObj::IsOk(
          handle.db.Select("SELECT * FROM " + Table(table) + " WHERE " + keyColumn + "=? ORDER BY rowid", stmt, {key})))
    return rows;
  while (stmt.Step() == ZSqlite3_StmtObj::kRow) {
    CorrectResultRow row;
    row.doWorkId = stmt.ColumnName_Text("DoWorkID");
    row.validate = stmt.ColumnName_Int("VALIDATE");
    row.json = stmt.ColumnName_Text("Json");
    if (withVersionKey) row.versionKey = stmt.ColumnName_Text("VersionKey");
    rows.push_back(std::move(row));
  }
  return rows;
}

// The frame of a rebuilt page answer, without its "pageList".
Json::Value PageAnswer(std::int32_t page, std::int32_t pageSize, std::int64_t totalCount, std::int32_t pageCount) {
  Json::Value answer(Json::objectValue);
  answer["ret"] = 0;
  answer["errcode"] = 0;
  answer["msg"] = "success";
  Json::Value& data = answer["data"];
  data["page"] = page;
  data["pageSize"] = pageSize;
  data["totalCount"] = static_cast<Json::Int64>(totalCount);
  data["pageCount"] = pageCount;
  return answer;
}

// Rounds up in 64-bit arithmetic: 25 rows at 10 per page give (25 + 9) / 10 = 3 pages. No rows, or
// a page size below 1, give 0.
std::int32_t PageCountOf(std::int64_t totalCount, std::int32_t pageSize) {
  if (pageSize < 1 || totalCount < 1) return 0;
  return static_cast<std::int32_t>((totalCount + pageSize - 1) / pageSize);
}

// Newest first; rows created at the same time keep the order they were
// stored in, so pages neither repeat nor skip a row. The batch table declares
// its time as text, which would sort 999 after 1000: times compare as numbers.
const char kPageOrder[] = " ORDER BY CAST(CreateTime AS INTEGER) DESC, rowid ASC LIMIT ?,?";

// A page of a table whose rows each hold one list element in "Json".
std::string LoadElementPage(const char* table, std::int32_t page, std::int32_t pageSize, std::int32_t& pageCount) {
  // The count and the page select run under one lock, so totalCount and the listed rows come from
  // the same state of the table.
  ZLockedDbObj& handle = WorkRecordsDb();
  ZAutoLock lock(&handle.section);
  const std::int64_t total = CountRows(handle, "SELECT COUNT(*) AS ROWCOUNT FROM " + Table(table), {});
  pageCount = PageCountOf(total, pageSize);
  Json::Value answer = PageAnswer(page, pageSize, total, pageCount);
  // A page or page size below 1 answers the frame with its counts and no "pageList".
  if (page >= 1 && pageSize >= 1) {
    ZSqlite3_StmtObj stmt;
    // Page 3 at 10 per page skips (3 - 1) * 10 = 20 rows; the product is taken in 64 bits so a
    // large page number cannot overflow.
    const std::int64_t offset = (static_cast<std::int64_t>(page) - 1) * pageSize;
    if (ZDbObj::IsOk(handle.db.Select("SELECT * FROM " + Table(table) + kPageOrder, stmt, {offset, pageSize}))) {
      while (stmt.Step() == ZSqlite3_StmtObj::kRow) {
        // Rows whose Json is not listable are left out, so a page can hold fewer than pageSize
        // elements while totalCount still counts them.
        if (std::optional<Json::Value> element = ParseListedJson(stmt.ColumnName_Text("Json"))) {
          answer["data"]["pageList"].append(*element);
        }
      }
    }
  }
  return WriteCompactJson(answer);
}

// A batch as the service lists it: the first row's batch JSON with the work
// JSON of every row in its "workList"; null when no row qualifies.
Json::Value LoadBatch(ZLockedDbObj& handle, std::int32_t batchId) {
  // Until a work has been appended, each row whose Json is an object replaces the batch text. The
  // batch JSON therefore comes from the first such row that also has a listable WorkInfo, or from
  // the last object row when none has. A failed select or no object row answers a null value.
  Json::Value batch;
  bool workAdded = false;
  ZSqlite3_StmtObj stmt;
  if (!ZDbObj::IsOk(
          handle.db.Select("SELECT * FROM " + Table(kMyFixUpJob) + " WHERE BatchID=? ORDER BY rowid", stmt, {batchId})))
    return batch;
  while (stmt.Step() == ZSqlite3_StmtObj::kRow) {
    if (!workAdded) {
      // Only an object can carry the list; anything else is a broken row.
      std::optional<Json::Value> json = ParseListedJson(stmt.ColumnName_Text("Json"));
      // A row skipped here adds no work either, even if its WorkInfo parses.
      if (!json || !json->isObject()) continue;
      batch = std::move(*json);
    }
    if (std::optional<Json::Value> work = ParseListedJson(stmt.ColumnName_Text("WorkInfo"))) {
      // A stored batch text that already held a "workList" of another kind
      // gives way to the list rebuilt from its rows.
      if (!batch["workList"].isArray()) batch["workList"] = Json::Value(Json::arrayValue);
      // After the first work, every later row adds its WorkInfo whatever its Json holds.
      batch["workList"].append(*work);
      workAdded = true;
    }
  }
  return batch;
}

// Stores only keys not yet in the table, so a stored row keeps its text and receive date, and new
// rows start with kNewRowRecvDate. publishedWorks picks the fix-up layout, which also records the
// batch, over the unit-test layout. Any failure returns before Commit, leaving all of the map's
// rows unwritten.
bool SaveNewListRows(ZLockedDbObj& handle, const char* table, const char* keyColumn,
                     const std::map<std::string, JobCacheRecord>& rows, bool publishedWorks) {
  ZAutoLock lock(&handle.section);
  ZDbTransaction transaction(handle.db);
  if (!transaction.IsActive()) return false;
  for (const auto& [key, row] : rows) {
    ZSqlite3_StmtObj stmt;
    if (!ZDbObj::IsOk(handle.db.Select(
            "SELECT COUNT(*) AS ROWCOUNT FROM " + Table(table) + " WHERE " + keyColumn + "=?", stmt, {key})))
      return false;
    // A key already stored keeps its row, and the map's text for it is dropped.
    if (stmt.Step() == ZSqlite3_StmtObj::kRow && stmt.Column_Int64(0) > 0) continue;
    // The count statement is ended before the table is written.
    stmt.Finalize();
    if (publishedWorks) {
      if (!ZDbObj::IsOk(handle.db.ReplaceValue(
              table, {"WorkID", "BatchID", "Json", "WorkInfo", "CreateTime", "LastRecvDate"},
              {key, row.batchId, row.json, row.workInfo, row.createTime, kNewRowRecvDate})))
        return false;
      // The batch row joins the same transaction; SaveMyFixUpJobBatch takes the lock this call
      // already holds.
      if (!SaveMyFixUpJobBatch(handle, row.batchId, row.createTime)) return false;
    } else if (!ZDbObj::IsOk(handle.db.ReplaceValue(table, {"CodeClassKey", "Json", "CreateTime", "LastRecvDate"},
                                                    {key, row.json, row.createTime, kNewRowRecvDate}))) {
      return false;
    }
  }
  return ZDbObj::IsOk(transaction.Commit());
}

// Changes a list row's receive date when the row is stored.
bool UpdateRecvDate(const char* table, const char* keyColumn, const std::string& key, const std::string& date) {
  ZLockedDbObj& handle = WorkRecordsDb();
  ZAutoLock lock(&handle.section);
  if (CountRows(handle, "SELECT COUNT(*) AS ROWCOUNT FROM " + Table(table) + " WHERE " + keyColumn + "=?", {key}) <
      1)
    return false;
  return ZDbObj::IsOk(
      handle.db.UpdateValue(table, std::string("LastRecvDate=? WHERE ") + keyColumn + "=?", {date, key}));
}

}  // namespace

// ---- Opening -------------------------------------------------------------------

ZLockedDbObj& WorkRecordsDb() {
  // Function-local static, built on first call with thread-safe initialization since C++11, and
  // shared by all callers.
  static ZLockedDbObj handle;
  return handle;
}

std::string GetWorkRecordsDbPath(std::int32_t userId) {
  return CProjectModuleController::GetInstance()->GetDataPath() + "/" + std::to_string(userId) + "/" + kWorkRecordsFileName;
}

bool OpenWorkRecordsDb(std::int32_t userId, const std::string& key) {
  return OpenWorkRecordsDbAt(WorkRecordsDb(), GetWorkRecordsDbPath(userId), key);
}

// Takes any handle and path, so a second handle can hold another file. The handle is closed before
// the checks, so a failed opening leaves it closed.
bool OpenWorkRecordsDbAt(ZLockedDbObj& handle, const std::string& path, const std::string& key) {
  ZAutoLock lock(&handle.section);
  handle.db.Close();
  if (!EnsureParentFolder(path)) return false;
  if (handle.db.Open(path, key) != 0) return false;
  return CreateWorkRecordsTables(handle);
}

void CloseWorkRecordsDb() {
  ZLockedDbObj& handle = WorkRecordsDb();
  ZAutoLock lock(&handle.section);
  handle.db.Close();
}

// A table made here already has its full layout and skips the column additions. An existing table
// gets each missing column of kAddedColumns, in list order. Only a result of 1 from IsExistColumn
// counts as present, so any other answer leads to an AddColumn attempt.
bool CreateWorkRecordsTables(ZLockedDbObj& handle) {
  ZAutoLock lock(&handle.section);
  // A file gets all of its tables and columns or none of them.
  ZDbTransaction transaction(handle.db);
  if (!transaction.IsActive()) return false;
  for (const WorkTableLayout& table : kWorkTables) {
    if (!handle.db.IsExistTable(table.name)) {
      if (!ZDbObj::IsOk(handle.db.CreateTable(table.name, table.columns))) return false;
      continue;
    }
    for (const AddedColumn& column : kAddedColumns) {
      if (std::string(column.table) != table.name) continue;
      if (handle.db.IsExistColumn(table.name, column.name) == 1) continue;
      if (!ZDbObj::IsOk(handle.db.AddColumn(table.name, column.definition))) return false;
    }
  }
  return ZDbObj::IsOk(transaction.Commit());
}

// Codes 12 and 345 give "12_345"; unit-test rows and their correction results are keyed this way.
std::string MakeCodeClassKey(long codeId, long classId) {
  return std::to_string(codeId) + "_" + std::to_string(classId);
}

// ---- Published works -----------------------------------------------------------------

bool SaveMyFixUpJob(ZLockedDbObj& handle, const std::map<std::string, JobCacheRecord>& works) {
  return SaveNewListRows(handle, kMyFixUpJob, "WorkID", works, true);
}

// A batch already stored answers true unchanged, so its CreateTime stays that of its first saved
// work and later works do not reorder the batch pages.
bool SaveMyFixUpJobBatch(ZLockedDbObj& handle, std::int32_t batchId, std::int32_t createTime) {
  ZAutoLock lock(&handle.section);
  if (CountRows(handle, "SELECT COUNT(*) AS ROWCOUNT FROM " + Table(kMyFixUpJobBatch) + " WHERE BatchID=?",
                {batchId}) > 0)
    return true;
  return ZDbObj::IsOk(handle.db.ReplaceValue(kMyFixUpJobBatch, {"BatchID", "CreateTime"}, {batchId, createTime}));
}

// An empty id or a missing row answers a default record; CreateTime and LastRecvDate are not read.
JobCacheRecord LoadMyFixUpJob(const std::string& workId) {
  JobCacheRecord record;
  if (workId.empty()) return record;
  ZLockedDbObj& handle = WorkRecordsDb();
  ZAutoLock lock(&handle.section);
  ZSqlite3_StmtObj stmt;
  if (!ZDbObj::IsOk(handle.db.Select("SELECT * FROM " + Table(kMyFixUpJob) + " WHERE WorkID=?", stmt, {workId})) ||
      stmt.Step() != ZSqlite3_StmtObj::kRow)
    return record;
  record.batchId = stmt.ColumnName_Int("BatchID");
  record.json = stmt.ColumnName_Text("Json");
  record.workInfo = stmt.ColumnName_Text("WorkInfo");
  return record;
}

// Drops the work, then its batch row once no work of that batch remains, so batch pages do not
// list an empty batch. Answers 1 in every case, also when the transaction or the delete fails.
// DeleteMyFixUpJobBatch locks the handle already held here, inside the open transaction.
int DeleteMyFixUpJob(const std::string& workId, std::int32_t batchId) {
  ZLockedDbObj& handle = WorkRecordsDb();
  ZAutoLock lock(&handle.section);
  ZDbTransaction transaction(handle.db);
  if (!transaction.IsActive()) return 1;
  if (!ZDbObj::IsOk(handle.db.DeleteRecord("DELETE FROM " + Table(kMyFixUpJob) + " WHERE WorkID=?", {workId})))
    return 1;
  if (CountRows(handle, "SELECT COUNT(*) AS ROWCOUNT FROM " + Table(kMyFixUpJob) + " WHERE BatchID=?", {batchId}) < 1)
    DeleteMyFixUpJobBatch(batchId);
  transaction.Commit();
  return 1;
}

int DeleteMyFixUpJobBatch(std::int32_t batchId) {
  return DeleteRows("DELETE FROM " + Table(kMyFixUpJobBatch) + " WHERE BatchID=?", {batchId});
}

bool UpdateMyFixUpJobLastRecvDate(const std::string& workId, const std::string& date) {
  return UpdateRecvDate(kMyFixUpJob, "WorkID", workId, date);
}

// An empty id answers the empty text, not kNoRecvDate, so callers can tell a missing key from a
// missing date.
std::string GetMyFixUpJobLastRecvDate(const std::string& workId) {
  if (workId.empty()) return {};
  return LoadRecvDate(WorkRecordsDb(), "SELECT LastRecvDate FROM " + Table(kMyFixUpJob) + " WHERE WorkID=?",
                      {workId});
}

// Pages count batches, not works: totalCount and pageCount come from the batch table at
// kMyFixUpJobPageSize per page, and each listed batch carries all its works.
std::string LoadMyFixUpJobPage(std::int32_t page, std::int32_t& pageCount) {
  ZLockedDbObj& handle = WorkRecordsDb();
  ZAutoLock lock(&handle.section);
  const std::int64_t total = CountRows(handle, "SELECT COUNT(*) AS ROWCOUNT FROM " + Table(kMyFixUpJobBatch), {});
  pageCount = PageCountOf(total, kMyFixUpJobPageSize);
  Json::Value answer = PageAnswer(page, kMyFixUpJobPageSize, total, pageCount);
  // A page below 1 answers the frame with its counts and no list.
  if (page < 1) return WriteCompactJson(answer);
  std::vector<std::int32_t> batchIds;
  {
    ZSqlite3_StmtObj stmt;
    const std::int64_t offset = (static_cast<std::int64_t>(page) - 1) * kMyFixUpJobPageSize;
    if (ZDbObj::IsOk(handle.db.Select("SELECT * FROM " + Table(kMyFixUpJobBatch) + kPageOrder, stmt,
                                      {offset, kMyFixUpJobPageSize}))) {
      while (stmt.Step() == ZSqlite3_StmtObj::kRow) batchIds.push_back(stmt.ColumnName_Int("BatchID"));
    }
  }
  // A batch with no object row appends null to the page.
  for (std::int32_t batchId : batchIds) answer["data"]["pageList"].append(LoadBatch(handle, batchId));
  return WriteCompactJson(answer);
}

// An empty key or text writes nothing and answers false; otherwise the row for the work is
// replaced.
bool SaveStudentSubmitWorks(ZLockedDbObj& handle, const std::string& workId, const std::string& json) {
  if (workId.empty() || json.empty()) return false;
  return SaveRow(handle, kStudentSubmitWorks, {"WorkID", "Json"}, {workId, json});
}

std::string LoadStudentSubmitWorks(const std::string& workId) {
  return LoadJson(WorkRecordsDb(), "SELECT * FROM " + Table(kStudentSubmitWorks) + " WHERE WorkID=?", {workId});
}

int DeleteStudentSubmitWorks(const std::string& workId) {
  return DeleteRows("DELETE FROM " + Table(kStudentSubmitWorks) + " WHERE WorkID=?", {workId});
}

// Same rules as SaveStudentSubmitWorks, applied to the members table.
bool SaveWorkMembers(ZLockedDbObj& handle, const std::string& workId, const std::string& json) {
  if (workId.empty() || json.empty()) return false;
  return SaveRow(handle, kWorkMembers, {"WorkID", "Json"}, {workId, json});
}

std::string LoadWorkMembers(const std::string& workId) {
  return LoadJson(WorkRecordsDb(), "SELECT * FROM " + Table(kWorkMembers) + " WHERE WorkID=?", {workId});
}

int DeleteWorkMembers(const std::string& workId) {
  return DeleteRows("DELETE FROM " + Table(kWorkMembers) + " WHERE WorkID=?", {workId});
}

bool SaveMyFixUpJobCorrectResult(ZLockedDbObj& handle, const std::string& doWorkId, const std::string& workId,
                                 const std::string& versionKey, const std::string& json, std::int32_t validate) {
  // Only an empty text is refused; the ids and version key are stored as given.
  if (json.empty()) return false;
  return SaveRow(handle, kMyFixUpJobCorrectResults, {"DoWorkID", "WorkID", "VersionKey", "VALIDATE", "Json"},
                 {doWorkId, workId, versionKey, validate, json});
}

std::string LoadMyFixUpJobCorrectResult(const std::string& doWorkId) {
  return LoadJson(WorkRecordsDb(), "SELECT * FROM " + Table(kMyFixUpJobCorrectResults) + " WHERE DoWorkID=?",
                  {doWorkId});
}

// All results of a work with their version keys, in rowid order.
std::vector<CorrectResultRow> LoadMyFixUpJobCorrectResults(const std::string& workId) {
  return LoadCorrectResults(kMyFixUpJobCorrectResults, "WorkID", workId, true);
}

int DeleteMyFixUpJobCorrectResults(const std::string& workId) {
  return DeleteRows("DELETE FROM " + Table(kMyFixUpJobCorrectResults) + " WHERE WorkID=?", {workId});
}

// ---- Unit tests ------------------------------------------------------------------------

bool SaveUnitTestJob(ZLockedDbObj& handle, const std::map<std::string, JobCacheRecord>& tests) {
  // Unit-test rows are keyed by code-class keys such as "12_345"; existing keys keep their row, as
  // in SaveNewListRows.
  return SaveNewListRows(handle, kUnitTestJob, "CodeClassKey", tests, false);
}

// An empty key answers the empty text without a query.
std::string LoadUnitTestJob(const std::string& codeClassKey) {
  if (codeClassKey.empty()) return {};
  return LoadJson(WorkRecordsDb(), "SELECT * FROM " + Table(kUnitTestJob) + " WHERE CodeClassKey=?", {codeClassKey});
}

int DeleteUnitTestJob(const std::string& codeClassKey) {
  return DeleteRows("DELETE FROM " + Table(kUnitTestJob) + " WHERE CodeClassKey=?", {codeClassKey});
}

bool UpdateUnitTestJobLastRecvDate(const std::string& codeClassKey, const std::string& date) {
  return UpdateRecvDate(kUnitTestJob, "CodeClassKey", codeClassKey, date);
}

std::string GetUnitTestJobLastRecvDate(const std::string& codeClassKey) {
  if (codeClassKey.empty()) return {};
  return LoadRecvDate(WorkRecordsDb(), "SELECT LastRecvDate FROM " + Table(kUnitTestJob) + " WHERE CodeClassKey=?",
                      {codeClassKey});
}

// Pages through unit-test rows by CreateTime, newest first.
std::string LoadUnitTestJobPage(std::int32_t page, std::int32_t pageSize, std::int32_t& pageCount) {
  return LoadElementPage(kUnitTestJob, page, pageSize, pageCount);
}

// Keyed by the class and code pair; an existing pair's row is replaced.
bool SaveUnitTestSubmitWorks(ZLockedDbObj& handle, std::int32_t classId, std::int32_t codeId,
                             const std::string& json) {
  if (json.empty()) return false;
  return SaveRow(handle, kUnitTestSubmitWorks, {"ClassID", "CodeID", "Json"}, {classId, codeId, json});
}

std::string LoadUnitTestSubmitWorks(std::int32_t classId, std::int32_t codeId) {
  return LoadJson(WorkRecordsDb(), "SELECT * FROM " + Table(kUnitTestSubmitWorks) + " WHERE ClassID=? AND CodeID=?",
                  {classId, codeId});
}

int DeleteUnitTestSubmitWorks(std::int32_t classId, std::int32_t codeId) {
  return DeleteRows("DELETE FROM " + Table(kUnitTestSubmitWorks) + " WHERE ClassID=? AND CodeID=?",
                    {classId, codeId});
}

// Reference answers are keyed by code alone, with no class in the key.
bool SaveUnitTestReferAnswers(ZLockedDbObj& handle, std::int32_t codeId, const std::string& json) {
  if (json.empty()) return false;
  return SaveRow(handle, kReferAnswers, {"CodeID", "Json"}, {codeId, json});
}

std::string LoadUnitTestReferAnswers(std::int32_t codeId) {
  return LoadJson(WorkRecordsDb(), "SELECT * FROM " + Table(kReferAnswers) + " WHERE CodeID=?", {codeId});
}

int DeleteUnitTestReferAnswers(std::int32_t codeId) {
  return DeleteRows("DELETE FROM " + Table(kReferAnswers) + " WHERE CodeID=?", {codeId});
}

// The key is built code first, then class, the same way LoadUnitTestCorrectResults and
// CountUnitTestCorrectResults build it, so all three meet on the same rows.
bool SaveUnitTestCorrectResult(ZLockedDbObj& handle, const std::string& doWorkId, std::int32_t codeId,
                               std::int32_t classId, const std::string& json, std::int32_t validate) {
  if (json.empty()) return false;
  return SaveRow(handle, kUnitTestCorrectResults, {"DoWorkID", "CodeClassKey", "VALIDATE", "Json"},
                 {doWorkId, MakeCodeClassKey(codeId, classId), validate, json});
}

std::string LoadUnitTestCorrectResult(const std::string& doWorkId) {
  return LoadJson(WorkRecordsDb(), "SELECT * FROM " + Table(kUnitTestCorrectResults) + " WHERE DoWorkID=?",
                  {doWorkId});
}

std::vector<CorrectResultRow> LoadUnitTestCorrectResults(std::int32_t codeId, std::int32_t classId) {
  return LoadCorrectResults(kUnitTestCorrectResults, "CodeClassKey", MakeCodeClassKey(codeId, classId), false);
}

int DeleteUnitTestCorrectResults(std::int32_t codeId, std::int32_t classId) {
  return DeleteRows("DELETE FROM " + Table(kUnitTestCorrectResults) + " WHERE CodeClassKey=?",
                    {MakeCodeClassKey(codeId, classId)});
}

// Counts only results stored with validate 1; LoadUnitTestCorrectResults still lists the others.
int CountUnitTestCorrectResults(std::int32_t codeId, std::int32_t classId) {
  return static_cast<int>(CountRows(
      WorkRecordsDb(),
      "SELECT COUNT(*) AS ROWCOUNT FROM " + Table(kUnitTestCorrectResults) + " WHERE CodeClassKey=? AND VALIDATE=1",
      {MakeCodeClassKey(codeId, classId)}));
}

// ---- Self-study and papers ---------------------------------------------------------------

bool SaveAutoLearningBooks(const std::vector<JobCacheRecord>& books) {
  // Unlike the list saves, an existing book is replaced with the new text and time. An empty
  // vector writes nothing and answers the commit's result; a failure returns before Commit.
  ZLockedDbObj& handle = WorkRecordsDb();
  ZAutoLock lock(&handle.section);
  ZDbTransaction transaction(handle.db);
  if (!transaction.IsActive()) return false;
  for (const JobCacheRecord& book : books) {
    if (!ZDbObj::IsOk(handle.db.ReplaceValue(kAutoLearningBooks, {"ProductID", "ClassID", "Json", "CreateTime"},
                                             {book.productId, book.classIds, book.json, book.createTime})))
      return false;
  }
  return ZDbObj::IsOk(transaction.Commit());
}

std::string LoadAutoLearningBooksPage(const std::string& /*classIds*/, std::int32_t page, std::int32_t pageSize,
                                      std::int32_t& pageCount) {
  return LoadElementPage(kAutoLearningBooks, page, pageSize, pageCount);
}

// Catalogues are keyed by product alone and chapters by product and chapter. An empty text is
// refused, and an existing key's row is replaced.
bool SaveBookCatalogues(std::int32_t productId, const std::string& json) {
  if (json.empty()) return false;
  return SaveRow(WorkRecordsDb(), kBookCatalogues, {"ProductID", "Json"}, {productId, json});
}

std::string LoadBookCatalogues(std::int32_t productId) {
  return LoadJson(WorkRecordsDb(), "SELECT * FROM " + Table(kBookCatalogues) + " WHERE ProductID=?", {productId});
}

bool SaveChapterContent(std::int32_t productId, const std::string& chapterId, const std::string& json) {
  if (json.empty()) return false;
  return SaveRow(WorkRecordsDb(), kChapterContent, {"ProductID", "ChapterID", "Json"}, {productId, chapterId, json});
}

std::string LoadChapterContent(std::int32_t productId, const std::string& chapterId) {
  return LoadJson(WorkRecordsDb(), "SELECT * FROM " + Table(kChapterContent) + " WHERE ProductID=? AND ChapterID=?",
                  {productId, chapterId});
}

// The key is built from class, package and chapter in that order, though the parameters come as
// class, chapter, package. LoadAutoLearningSubmitWorks builds it the same way, so the two meet.
bool SaveAutoLearningSubmitWorks(std::int32_t classId, const std::string& chapterId, std::int32_t packageId,
                                 const std::string& json) {
  if (json.empty()) return false;
  return SaveRow(WorkRecordsDb(), kAutoLearningSubmitWorks, {"KeyID", "Json"},
                 {MakeRecordKey(classId, packageId, chapterId), json});
}

std::string LoadAutoLearningSubmitWorks(std::int32_t classId, const std::string& chapterId, std::int32_t packageId) {
  return LoadJson(WorkRecordsDb(), "SELECT * FROM " + Table(kAutoLearningSubmitWorks) + " WHERE KeyID=?",
                  {MakeRecordKey(classId, packageId, chapterId)});
}

// The record key is stored as given; LoadAutoLearningCorrectResults and
// DeleteAutoLearningCorrectResults match on that same text.
bool SaveAutoLearningCorrectResult(const std::string& doWorkId, const std::string& recordKey, const std::string& json,
                                   std::int32_t validate) {
  if (json.empty()) return false;
  return SaveRow(WorkRecordsDb(), kAutoLearningCorrectResults, {"DoWorkID", "KeyID", "VALIDATE", "Json"},
                 {doWorkId, recordKey, validate, json});
}

std::string LoadAutoLearningCorrectResult(const std::string& doWorkId) {
  return LoadJson(WorkRecordsDb(), "SELECT * FROM " + Table(kAutoLearningCorrectResults) + " WHERE DoWorkID=?",
                  {doWorkId});
}

std::vector<CorrectResultRow> LoadAutoLearningCorrectResults(const std::string& recordKey) {
  return LoadCorrectResults(kAutoLearningCorrectResults, "KeyID", recordKey, false);
}

int DeleteAutoLearningCorrectResults(const std::string& recordKey) {
  return DeleteRows("DELETE FROM " + Table(kAutoLearningCorrectResults) + " WHERE KeyID=?", {recordKey});
}

// Inserts when the class and book pair has no row and updates its date otherwise. The insert
// passes values by position, in the table's column order of class, book, date.
bool SaveAutoLearningLastRecvDate(std::int32_t classId, std::int32_t bookId, const std::string& date) {
  ZLockedDbObj& handle = WorkRecordsDb();
  ZAutoLock lock(&handle.section);
  if (CountRows(handle,
                "SELECT COUNT(*) AS ROWCOUNT FROM " + Table(kAutoLearningLastRecvDate) + " WHERE ClassID=? AND BookID=?",
                {classId, bookId}) < 1)
    return ZDbObj::IsOk(handle.db.InsertValue(kAutoLearningLastRecvDate, {classId, bookId, date}));
  return ZDbObj::IsOk(handle.db.UpdateValue(kAutoLearningLastRecvDate, "LastRecvDate=? WHERE ClassID=? AND BookID=?",
                                            {date, classId, bookId}));
}

// No row answers kNoRecvDate.
std::string GetAutoLearningLastRecvDate(std::int32_t classId, std::int32_t bookId) {
  return LoadRecvDate(WorkRecordsDb(),
                      "SELECT LastRecvDate FROM " + Table(kAutoLearningLastRecvDate) + " WHERE ClassID=? AND BookID=?",
                      {classId, bookId});
}

// The table is created on the first save, since CreateWorkRecordsTables does not make it; an empty
// text writes nothing.
bool SaveExaminationData(const std::string& versionId, const std::string& json) {
  if (json.empty()) return false;
  ZLockedDbObj& handle = WorkRecordsDb();
  ZAutoLock lock(&handle.section);
  if (!handle.db.IsExistTable(kExaminationData) &&
      !ZDbObj::IsOk(handle.db.CreateTable(kExaminationData, kExaminationDataColumns)))
    return false;
  return ZDbObj::IsOk(handle.db.ReplaceValue(kExaminationData, {"VersionID", "Json"}, {versionId, json}));
}

// Before the first save the table is missing, so the select fails and the answer is the empty
// text.
std::string LoadExaminationData(const std::string& versionId) {
  // The id is matched as the text it is stored as, whatever it holds.
  return LoadJson(WorkRecordsDb(), "SELECT * FROM " + Table(kExaminationData) + " WHERE VersionID=?", {versionId});
}
