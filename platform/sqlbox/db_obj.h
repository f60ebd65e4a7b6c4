// ZDbObj: one SQLite database connection, and ZDbTransaction, the scope
// guard of a transaction on it.
//
// Operations that change data answer with a status text: kOk, or "ERROR: "
// followed by SQLite's message. Every value goes in as a bound parameter;
// table and column names are quoted as identifiers. A statement text holds
// one statement: anything after it is refused, so text that reaches a
// statement can never add a second one.
//
// A connection used by several threads is paired by its owner with a lock
// held around every call and every row loop; the connection itself is also
// opened in SQLite's serialised mode.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sqlbox/sql_value.h"
#include "platform/sqlbox/stmt_obj.h"

struct sqlite3;

class ZDbObj {
 public:
  static constexpr char kOk[] = "OK";
  static constexpr char kYes[] = "YES";
  static constexpr char kNo[] = "NO";

  ZDbObj() = default;
  ~ZDbObj();
  ZDbObj(const ZDbObj&) = delete;
  ZDbObj& operator=(const ZDbObj&) = delete;

  static bool IsOk(const std::string& status) { return status == kOk; }

  // Opens (creating an absent file) and checks that the file is a database:
  // 0 (SQLITE_OK), or an SQLite error code such as 26 (SQLITE_NOTADB) with
  // the connection left closed. An open connection is closed first. Keys
  // are not supported: a non-empty key is refused with 21 (SQLITE_MISUSE).
  int Open(const std::string& path, const std::string& key = {});
  // Statements still alive keep the file open until they are finalized.
  void Close();
  bool IsOpen() const { return db_ != nullptr; }
  // The message of the last failure on this connection.
  const std::string& LastError() const { return lastError_; }

  // Tables and columns.
  std::string CreateTable(const std::string& table, const std::string& columns);
  int IsExistTable(const std::string& table);                               // 1 present, 0 absent or failed
  int IsExistColumn(const std::string& table, const std::string& column);  // 1 present
  std::string AddColumn(const std::string& table, const std::string& columnDefinition);

  // kYes when a row of the table matches the condition (an SQL expression
  // whose values are '?' parameters), kNo when none does, else an error.
  std::string IsExistItemInTable(const std::string& table, const std::string& condition,
                                 const SqlParams& params = {});

  // Prepares the whole statement into stmt with its values bound; the rows
  // are then read with stmt.Step().
  std::string Select(const std::string& statement, ZSqlite3_StmtObj& stmt, const SqlParams& params = {});

  // A whole row, values in the table's column order, replacing the row with
  // the same key; then the same for the named columns.
  std::string ReplaceValue(const std::string& table, const SqlParams& values);
  std::string ReplaceValue(const std::string& table, const std::vector<std::string>& columns,
                           const SqlParams& values);
  // A new row; fails when its key is taken.
  std::string InsertValue(const std::string& table, const SqlParams& values);
  // "UPDATE table SET " followed by the assignments and where clause given.
  std::string UpdateValue(const std::string& table, const std::string& assignmentsAndWhere,
                          const SqlParams& params = {});
  std::string DeleteRecord(const std::string& statement, const SqlParams& params = {});
  // Any other statement that returns no rows.
  std::string Execute(const std::string& statement, const SqlParams& params = {});

  std::string BeginTransaction();
  std::string Commit();
  std::string Rollback();
  bool InTransaction() const;

  // Writes a whole copy of the open database into the file at path
  // (created, or overwritten when it is a database), through SQLite's online
  // backup, so the copy is consistent while other connections write: the
  // copy waits for their locks as statements do. The caller holds the
  // connection's lock. kOk or an error; the file may be half-written after
  // an error, so callers give a temporary name and rename on success.
  std::string BackupTo(const std::string& path);

  std::int64_t LastInsertRowId() const;
  int Changes() const;  // rows changed by the last statement

  static std::string QuoteIdentifier(const std::string& name);

 private:
  // Prepares one statement and binds params; false with lastError_ set.
  bool Prepare(const std::string& statement, const SqlParams& params, ZSqlite3_StmtObj& stmt);
  std::string Run(const std::string& statement, const SqlParams& params);
  std::string Fail(const std::string& message);  // sets lastError_, returns the status
  bool Refuse(const std::string& message);       // the same for boolean answers
  static std::string Placeholders(std::size_t count);

  sqlite3* db_ = nullptr;
  std::string lastError_;
};

// Begins a transaction on construction and rolls it back on destruction
// unless Commit succeeded, so an early return or an exception leaves the
// database as it was.
class ZDbTransaction {
 public:
  explicit ZDbTransaction(ZDbObj& db);
  ~ZDbTransaction();
  ZDbTransaction(const ZDbTransaction&) = delete;
  ZDbTransaction& operator=(const ZDbTransaction&) = delete;

  bool IsActive() const { return active_; }
  std::string Commit();

 private:
  ZDbObj& db_;
  bool active_ = false;
};
