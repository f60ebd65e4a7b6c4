// The exam results database on the SQLite wrapper. The table layouts are
// those of the files already on users' disks, so their column texts stay
// exactly as they are.
#include "store/answer_item_db.h"

#include "store/db_tables.h"

namespace {

constexpr char kExaminationTable[] = "ExaminationTable";
// Columns an older ExaminationTable may lack. Each has a default so that existing rows satisfy NOT
// NULL when the column is added.
constexpr DbColumn kExaminationAddable[] = {
    {"Name", "Name TEXT NOT NULL DEFAULT ''"},
};
constexpr DbTableLayout kExaminationLayout{
    "ClassID    INT    NOT NULL,"
    "CodeID     INT    NOT NULL,"
    "Name       TEXT   NOT NULL,"
    "PRIMARY KEY(ClassID,CodeID)",
    kExaminationAddable};

// Desc is quoted because DESC is an SQL keyword; the update and load statements below quote it the
// same way.
constexpr DbColumn kResultAddable[] = {
    {"Desc", "\"Desc\" TEXT NOT NULL DEFAULT ''"},
    {"ShowId", "ShowId TEXT NOT NULL DEFAULT ''"},
    {"Score", "Score INT NOT NULL DEFAULT 0"},
    {"Result", "Result INT NOT NULL DEFAULT 0"},
    {"Number", "Number INT NOT NULL DEFAULT 0"},
};
constexpr DbTableLayout kResultLayout{
    "StudentId  INT    NOT NULL,"
    "Version    TEXT   NOT NULL,"
    "Desc       TEXT   NOT NULL,"
    "ShowId     TEXT   NOT NULL,"
    "Score      INT    NOT NULL,"
    "Result     INT    NOT NULL,"
    "Number     INT    NOT NULL,"
    "PRIMARY KEY(StudentId,Version)",
    kResultAddable};

// The per-exam result tables of the file.
std::vector<std::string> ResultTables(ZDbObj& db) {
  std::vector<std::string> tables;
  ZSqlite3_StmtObj stmt;
  // The name is bound, and the GLOB pattern matches what MakeExamResultTableName produces, for
  // example ClassID_3_CodeID_12. A failed query yields an empty list, so migration then skips the
  // result tables.
  if (!ZDbObj::IsOk(db.Select("SELECT name FROM sqlite_master WHERE type='table' AND name GLOB ?", stmt,
                              {"ClassID_*_CodeID_*"})))
    return tables;
  while (stmt.Step() == ZSqlite3_StmtObj::kRow) tables.push_back(stmt.Column_Text(0));
  return tables;
}

}  // namespace

int OpenAnswerItemDbAt(ZLockedDbObj& handle, const std::string& path, const std::string& key) {
  // Holding the section across the close and reopen keeps other threads off the connection while
  // it is being swapped.
  ZAutoLock lock(&handle.section);
  handle.db.Close();
  const int result = handle.db.Open(path, key);
  if (result != 0) return result;
  // An older file gets all of its missing columns or none of them.
  ZDbTransaction transaction(handle.db);
  // When no transaction can begin, the file stays open without migration and the open still
  // answers 0.
  if (!transaction.IsActive()) return result;
  bool migrated = AddMissingDbColumns(handle.db, kExaminationTable, kExaminationLayout);
  for (const std::string& table : ResultTables(handle.db)) {
    // The first table whose ALTER fails stops the loop, so later tables are not touched.
    if (!migrated) break;
    migrated = AddMissingDbColumns(handle.db, table, kResultLayout);
  }
  // Without the commit, none of the columns added in this transaction is kept.
  if (migrated) transaction.Commit();
  return result;
}

std::string CreateExaminationTable(ZLockedDbObj& handle, std::int32_t classId, std::int32_t codeId,
                                   const std::string& name) {
  ZAutoLock lock(&handle.section);
  // The table is created only for the first exam stored. ReplaceValue then overwrites a row with
  // the same (ClassID, CodeID) primary key, so renaming an exam keeps a single row.
  if (!handle.db.IsExistTable(kExaminationTable)) {
    const std::string created = handle.db.CreateTable(kExaminationTable, kExaminationLayout.columns);
    if (!ZDbObj::IsOk(created)) return created;
  }
  return handle.db.ReplaceValue(kExaminationTable, {"ClassID", "CodeID", "Name"}, {classId, codeId, name});
}

std::string LoadExaminations(ZLockedDbObj& handle, std::int32_t classId, std::vector<ExamRecord>& exams) {
  ZAutoLock lock(&handle.section);
  exams.clear();
  ZSqlite3_StmtObj stmt;
  // A failed select, for example when there is no ExaminationTable yet, still answers
  // kLoadSucceeded with the cleared list.
  if (!ZDbObj::IsOk(
          handle.db.Select("SELECT CodeID,Name FROM ExaminationTable WHERE ClassID=? ORDER BY rowid", stmt, {classId})))
    return kLoadSucceeded;
  while (stmt.Step() == ZSqlite3_StmtObj::kRow) exams.push_back({stmt.Column_Int(0), stmt.Column_Text(1)});
  return kLoadSucceeded;
}

std::string MakeExamResultTableName(std::int32_t classId, std::int32_t codeId) {
  // For example, class 7 and code 42 give ClassID_7_CodeID_42; a negative id keeps the minus sign
  // that std::to_string writes.
  return "ClassID_" + std::to_string(classId) + "_CodeID_" + std::to_string(codeId);
}

std::string SaveExamResults(ZLockedDbObj& handle, std::int32_t classId, std::int32_t codeId,
                            const std::vector<ExamResultRow>& rows) {
  ZAutoLock lock(&handle.section);
  const std::string table = MakeExamResultTableName(classId, codeId);
  // last stays empty when the table already existed and rows is empty, and that empty text is what
  // the caller receives.
  std::string last;
  if (!handle.db.IsExistTable(table)) {
    last = handle.db.CreateTable(table, kResultLayout.columns);
    if (!ZDbObj::IsOk(last)) return last;
  }
  // One commit for the whole save; a failing row does not undo the others.
  const bool began = ZDbObj::IsOk(handle.db.BeginTransaction());
  for (const ExamResultRow& row : rows) {
    // Updating a found row in place keeps its rowid, so LoadExamResults keeps returning rows in
    // the order they were first saved.
    const std::string exists =
        handle.db.IsExistItemInTable(table, "StudentId=? AND Version=?", {row.StudentId, row.Version});
    if (exists == ZDbObj::kYes) {
      last = handle.db.UpdateValue(table,
                                   "\"Desc\"=?,ShowId=?,Score=?,Result=?,Number=? WHERE StudentId=? AND Version=?",
                                   {row.Desc, row.ShowId, row.Score, row.Result, row.Number, row.StudentId,
                                    row.Version});
    } else {
      last = handle.db.ReplaceValue(table, {"StudentId", "Version", "Desc", "ShowId", "Score", "Result", "Number"},
                                    {row.StudentId, row.Version, row.Desc, row.ShowId, row.Score, row.Result,
                                     row.Number});
    }
  }
  // On a failed commit the batch is rolled back, while the returned status is still the last row
  // statement's and not the commit's.
  if (began && !ZDbObj::IsOk(handle.db.Commit())) handle.db.Rollback();
  return last;
}

std::string LoadExamResults(ZLockedDbObj& handle, std::int32_t classId, std::int32_t codeId,
                            std::vector<ExamResultRow>& rows) {
  ZAutoLock lock(&handle.section);
  rows.clear();
  ZSqlite3_StmtObj stmt;
  const std::string statement = "SELECT StudentId,Version,\"Desc\",ShowId,Score,Result,Number FROM " +
                                ZDbObj::QuoteIdentifier(MakeExamResultTableName(classId, codeId)) +
                                " ORDER BY rowid";
  if (!ZDbObj::IsOk(handle.db.Select(statement, stmt))) return kLoadSucceeded;
  while (stmt.Step() == ZSqlite3_StmtObj::kRow) {
    ExamResultRow row;
    // The column indices follow the order of the SELECT list above.
    row.StudentId = stmt.Column_Int(0);
    row.Version = stmt.Column_Text(1);
    row.Desc = stmt.Column_Text(2);
    row.ShowId = stmt.Column_Text(3);
    row.Score = stmt.Column_Int(4);
    row.Result = stmt.Column_Int(5);
    row.Number = stmt.Column_Int(6);
    rows.push_back(std::move(row));
  }
  return kLoadSucceeded;
}
