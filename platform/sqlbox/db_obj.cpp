// The connection object over sqlite3. Every statement is prepared from
// constant text with '?' parameters and run with its values bound.
#include "platform/sqlbox/db_obj.h"

#include <sqlite3.h>

#include <climits>
#include <type_traits>
#include <variant>

namespace {

// How long a statement waits for another connection's lock on the file.
constexpr int kBusyTimeoutMs = 5000;

// Returns true when only whitespace and semicolons remain between the prepare tail and the end of
// the text; an empty range is true. So "SELECT 1;\n" passes, but "SELECT 1; SELECT 2" fails.
bool IsStatementEnd(const char* rest, const char* end) {
  for (; rest < end; ++rest) {
    char c = *rest;
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != ';') return false;
  }
  return true;
}

// Binds one value at a 1-based position according to the alternative it holds: none as NULL,
// 64-bit integers, doubles, strings as UTF-8 text, and any other alternative as bytes.
// SQLITE_TRANSIENT makes sqlite copy the data, so the value need not outlive the call.
int BindOne(sqlite3_stmt* stmt, int position, const SqlValue& value) {
  return std::visit(
      [&](const auto& v) -> int {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return sqlite3_bind_null(stmt, position);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          return sqlite3_bind_int64(stmt, position, v);
        } else if constexpr (std::is_same_v<T, double>) {
          return sqlite3_bind_double(stmt, position, v);
        } else if constexpr (std::is_same_v<T, std::string>) {
          return sqlite3_bind_text64(stmt, position, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        } else if (v.empty()) {
          // A null pointer would bind NULL; an empty blob is still a blob.
          return sqlite3_bind_zeroblob(stmt, position, 0);
        } else {
          return sqlite3_bind_blob64(stmt, position, v.data(), v.size(), SQLITE_TRANSIENT);
        }
      },
      value.Get());
}

// Settings for files that may come from outside: schema code in the file is
// not trusted and corruption is looked for as pages are read. The first
// read of the schema tells a database from any other file.
int ConfigureConnection(sqlite3* db) {
  // A statement waits up to kBusyTimeoutMs for a lock held by another connection before giving
  // SQLITE_BUSY.
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  int result = sqlite3_exec(db, "PRAGMA cell_size_check=ON", nullptr, nullptr, nullptr);
  if (result == SQLITE_OK) result = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  return result;
}

}  // namespace

ZDbObj::~ZDbObj() { Close(); }

// Any open connection is closed first, so a failed Open leaves the object closed with a message in
// lastError_. A non-empty key is refused.
int ZDbObj::Open(const std::string& path, const std::string& key) {
  Close();
  lastError_.clear();
  if (!key.empty()) {
    lastError_ = "encrypted databases are not supported";
    return SQLITE_MISUSE;
  }
  // A path with a NUL byte would be cut short by c_str, so it is refused rather than opening a
  // different file.
  if (path.empty() || path.find('\0') != std::string::npos) {
    lastError_ = "invalid database path";
    return SQLITE_CANTOPEN;
  }
  sqlite3* db = nullptr;
  // CREATE turns a missing file into a new database, and FULLMUTEX serializes use of the
  // connection across threads.
  int result = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                               nullptr);
  if (result == SQLITE_OK) result = ConfigureConnection(db);
  if (result != SQLITE_OK) {
    // sqlite3_open_v2 can return a handle even when it fails, and that handle's message is more
    // specific. Without a handle only the code's text is available. Closing a null handle does
    // nothing.
    lastError_ = db ? sqlite3_errmsg(db) : sqlite3_errstr(result);
    sqlite3_close_v2(db);
    return result;
  }
  // db_ is set only after configuration succeeds, so a connection that failed a setting is never
  // kept.
  db_ = db;
  return SQLITE_OK;
}

// Copies the open database into the file at path with sqlite's backup API, creating the file when
// missing. Returns kOk, or "ERROR: " plus the message that is also kept as the last error.
std::string ZDbObj::BackupTo(const std::string& path) {
  if (!db_) return Fail("the database is not open");
  if (path.empty() || path.find('\0') != std::string::npos) return Fail("invalid database path");
  sqlite3* target = nullptr;
  int result = sqlite3_open_v2(path.c_str(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (result != SQLITE_OK) {
    std::string message = target ? sqlite3_errmsg(target) : sqlite3_errstr(result);
    sqlite3_close_v2(target);
    return Fail(message);
  }
  sqlite3_busy_timeout(target, kBusyTimeoutMs);
  sqlite3_backup* backup = sqlite3_backup_init(target, "main", db_, "main");
  if (!backup) {
    std::string message = sqlite3_errmsg(target);
    sqlite3_close_v2(target);
    return Fail(message);
  }
  // One step copies every page under one read lock; a writer of another
  // connection holding the file makes the step busy, so it is tried again
  // for as long as a statement would wait.
  int waitedMs = 0;
  // Passing -1 asks for all remaining pages at once. BUSY or LOCKED sleeps 10 ms and retries,
  // giving up after 5000 ms (500 retries) with BUSY still in `result`. DONE or any other error
  // ends the loop.
  do {
    result = sqlite3_backup_step(backup, -1);
    if (result == SQLITE_BUSY || result == SQLITE_LOCKED) {
      if (waitedMs >= kBusyTimeoutMs) break;
      sqlite3_sleep(10);
      waitedMs += 10;
    }
  } while (result == SQLITE_OK || result == SQLITE_BUSY || result == SQLITE_LOCKED);
  // finish is called on every path to release the backup. Its code replaces DONE, so a failure
  // while finishing is still reported, while an earlier error is kept.
  const int finished = sqlite3_backup_finish(backup);
  if (result == SQLITE_DONE) result = finished;
  std::string message = result == SQLITE_OK ? std::string() : std::string(sqlite3_errstr(result));
  // The target is closed on every path, and a close failure is reported only when nothing failed
  // before it.
  if (sqlite3_close_v2(target) != SQLITE_OK && message.empty()) message = "the copy could not be closed";
  if (!message.empty()) return Fail(message);
  return kOk;
}

void ZDbObj::Close() {
  // close_v2 defers the close until the last statement is finalized, so a
  // statement object outliving its connection stays safe.
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

// Stores the message and returns it with the "ERROR: " prefix; Refuse does the same for callers
// that return bool.
std::string ZDbObj::Fail(const std::string& message) {
  lastError_ = message;
  return "ERROR: " + message;
}

// Wraps a name in double quotes and doubles each quote inside it. For example, a"b becomes "a""b",
// so the name cannot end the identifier early.
std::string ZDbObj::QuoteIdentifier(const std::string& name) {
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// Placeholders(3) gives "?,?,?", and a count of zero gives empty text.
std::string ZDbObj::Placeholders(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += i ? ",?" : "?";
  return text;
}

bool ZDbObj::Refuse(const std::string& message) {
  Fail(message);
  return false;
}

// stmt is finalized first and again on every later failure, so a failure leaves it empty. On
// success stmt holds the prepared statement with every value bound. The length must fit the int
// that sqlite takes, the text must hold one statement, and the value count must match the
// parameter count.
bool ZDbObj::Prepare(const std::string& statement, const SqlParams& params, ZSqlite3_StmtObj& stmt) {
  stmt.Finalize();
  if (!db_) return Refuse("database is not open");
  if (statement.size() > INT_MAX) return Refuse("statement too long");
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(db_, statement.data(), static_cast<int>(statement.size()), &raw, &tail) != SQLITE_OK)
    return Refuse(sqlite3_errmsg(db_));
  // Text with only whitespace or comments prepares without error but yields no statement.
  if (!raw) return Refuse("no statement in the text");
  // Attached before the checks, so each failure below can release it through Finalize.
  stmt.Attach(raw);
  if (!IsStatementEnd(tail, statement.data() + statement.size())) {
    stmt.Finalize();
    return Refuse("text after the statement");
  }
  const int expected = sqlite3_bind_parameter_count(raw);
  // For example, "WHERE ID=?" with two values is refused with "the statement has 1 parameters, 2
  // values were given".
  if (expected != static_cast<int>(params.size())) {
    stmt.Finalize();
    return Refuse("the statement has " + std::to_string(expected) + " parameters, " + std::to_string(params.size()) +
                  " values were given");
  }
  for (std::size_t i = 0; i < params.size(); ++i) {
    // sqlite numbers parameters from 1, so value i binds at i + 1.
    if (BindOne(raw, static_cast<int>(i + 1), params[i]) != SQLITE_OK) {
      std::string message = sqlite3_errmsg(db_);
      stmt.Finalize();
      return Refuse(message);
    }
  }
  return true;
}

// Steps the statement to the end, discarding any rows, and returns kOk only on SQLITE_DONE.
// Prepare already stored its message in lastError_, so here it only gets the prefix.
std::string ZDbObj::Run(const std::string& statement, const SqlParams& params) {
  ZSqlite3_StmtObj stmt;
  if (!Prepare(statement, params, stmt)) return "ERROR: " + lastError_;
  int result = stmt.Step();
  while (result == SQLITE_ROW) result = stmt.Step();
  if (result != SQLITE_DONE) return Fail(sqlite3_errmsg(db_));
  return kOk;
}

// Only the table name is quoted; the column definitions go into the statement as written.
std::string ZDbObj::CreateTable(const std::string& table, const std::string& columns) {
  return Run("CREATE TABLE " + QuoteIdentifier(table) + "(" + columns + ")", {});
}

int ZDbObj::IsExistTable(const std::string& table) {
  ZSqlite3_StmtObj stmt;
  // The name is compared case-insensitively. A failed prepare also returns 0, so an error reads as
  // "no such table".
  if (!Prepare("SELECT 1 FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE", {table}, stmt)) return 0;
  return stmt.Step() == SQLITE_ROW ? 1 : 0;
}

int ZDbObj::IsExistColumn(const std::string& table, const std::string& column) {
  ZSqlite3_StmtObj stmt;
  if (!Prepare("SELECT 1 FROM pragma_table_info(?) WHERE name=? COLLATE NOCASE", {table, column}, stmt)) return 0;
  return stmt.Step() == SQLITE_ROW ? 1 : 0;
}

std::string ZDbObj::AddColumn(const std::string& table, const std::string& columnDefinition) {
  return Run("ALTER TABLE " + QuoteIdentifier(table) + " ADD COLUMN " + columnDefinition, {});
}

// The condition goes inside parentheses, its '?' are bound from params, and LIMIT 1 stops at the
// first match. Returns kYes, kNo or an error.
std::string ZDbObj::IsExistItemInTable(const std::string& table, const std::string& condition,
                                       const SqlParams& params) {
  std::string statement = "SELECT 1 FROM " + QuoteIdentifier(table);
  if (!condition.empty()) statement += " WHERE (" + condition + ")";
  ZSqlite3_StmtObj stmt;
  if (!Prepare(statement + " LIMIT 1", params, stmt)) return "ERROR: " + lastError_;
  int result = stmt.Step();
  if (result == SQLITE_ROW) return kYes;
  if (result == SQLITE_DONE) return kNo;
  return Fail(sqlite3_errmsg(db_));
}

// Only prepares and binds; the caller steps stmt to read the rows.
std::string ZDbObj::Select(const std::string& statement, ZSqlite3_StmtObj& stmt, const SqlParams& params) {
  return Prepare(statement, params, stmt) ? kOk : "ERROR: " + lastError_;
}

// The values fill the columns in table order. INSERT OR REPLACE removes a row whose unique key
// clashes before inserting the new one.
std::string ZDbObj::ReplaceValue(const std::string& table, const SqlParams& values) {
  return Run("INSERT OR REPLACE INTO " + QuoteIdentifier(table) + " VALUES(" + Placeholders(values.size()) + ")",
             values);
}

// Column names are quoted. The counts of columns and values are not compared here; sqlite refuses
// a mismatch when preparing.
std::string ZDbObj::ReplaceValue(const std::string& table, const std::vector<std::string>& columns,
                                 const SqlParams& values) {
  std::string names;
  for (const std::string& column : columns) names += (names.empty() ? "" : ",") + QuoteIdentifier(column);
  return Run("INSERT OR REPLACE INTO " + QuoteIdentifier(table) + "(" + names + ") VALUES(" +
                 Placeholders(values.size()) + ")",
             values);
}

std::string ZDbObj::InsertValue(const std::string& table, const SqlParams& values) {
  return Run("INSERT INTO " + QuoteIdentifier(table) + " VALUES(" + Placeholders(values.size()) + ")", values);
}

std::string ZDbObj::UpdateValue(const std::string& table, const std::string& assignmentsAndWhere,
                                const SqlParams& params) {
  // The assignments and any WHERE clause follow SET as written, and their '?' are bound from
  // params.
  return Run("UPDATE " + QuoteIdentifier(table) + " SET " + assignmentsAndWhere, params);
}

std::string ZDbObj::DeleteRecord(const std::string& statement, const SqlParams& params) {
  return Run(statement, params);
}

std::string ZDbObj::Execute(const std::string& statement, const SqlParams& params) { return Run(statement, params); }

// IMMEDIATE takes the write lock at once, so two connections that both
// write never deadlock halfway through their transactions.
std::string ZDbObj::BeginTransaction() { return Run("BEGIN IMMEDIATE", {}); }

std::string ZDbObj::Commit() { return Run("COMMIT", {}); }

std::string ZDbObj::Rollback() { return Run("ROLLBACK", {}); }

// sqlite3_get_autocommit is zero while a transaction is open; a closed connection reports none.
bool ZDbObj::InTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }

std::int64_t ZDbObj::LastInsertRowId() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

int ZDbObj::Changes() const { return db_ ? sqlite3_changes(db_) : 0; }

// active_ is true only when BEGIN succeeded, so the destructor rolls back only a transaction this
// guard started.
ZDbTransaction::ZDbTransaction(ZDbObj& db) : db_(db), active_(ZDbObj::IsOk(db.BeginTransaction())) {}

ZDbTransaction::~ZDbTransaction() {
  // A transaction left uncommitted, by an early return or an exception, is rolled back when the
  // guard leaves scope.
  if (active_) db_.Rollback();
}

std::string ZDbTransaction::Commit() {
  if (!active_) return "ERROR: no transaction is active";
  std::string status = db_.Commit();
  // Only a successful commit clears active_. After a failed commit the destructor still rolls
  // back.
  if (ZDbObj::IsOk(status)) active_ = false;
  return status;
}
