// SQLite access of the stand-in service; see standin_store.h.
#include "standins/service/standin_store.h"

#include <cstdlib>

namespace standin {
namespace {

struct StatementCloser {
  // Finalizing in the deleter means every early return in Run still releases the prepared
  // statement.
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementCloser>;

int BindValue(sqlite3_stmt* statement, int index, const SqlValue& value) {
  if (const auto* number = std::get_if<std::int64_t>(&value)) return sqlite3_bind_int64(statement, index, *number);
  if (const auto* real = std::get_if<double>(&value)) return sqlite3_bind_double(statement, index, *real);
  if (const auto* text = std::get_if<std::string>(&value)) {
    // SQLITE_TRANSIENT makes SQLite copy the text at bind time, so the string need not outlive the
    // call; the explicit size keeps embedded zero bytes.
    return sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
  }
  return sqlite3_bind_null(statement, index);
}

SqlValue ColumnValue(sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
      return static_cast<std::int64_t>(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
      return sqlite3_column_double(statement, column);
    case SQLITE_NULL:
      return nullptr;
    default: {
      // TEXT and BLOB columns both land here as a string; the text pointer is fetched before the
      // byte count, and a null pointer becomes an empty string.
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
    }
  }
}

}  // namespace

std::int64_t SqlRow::Int(std::size_t column) const {
  // A column past the row's end reads as 0, as does NULL; text is parsed as a decimal prefix, so
  // "42abc" gives 42 and "abc" 0, and a double is truncated toward zero, 2.9 giving 2.
  if (column >= values_.size()) return 0;
  const SqlValue& value = values_[column];
  if (const auto* number = std::get_if<std::int64_t>(&value)) return *number;
  if (const auto* real = std::get_if<double>(&value)) return static_cast<std::int64_t>(*real);
  if (const auto* text = std::get_if<std::string>(&value)) return std::strtoll(text->c_str(), nullptr, 10);
  return 0;
}

double SqlRow::Double(std::size_t column) const {
  if (column >= values_.size()) return 0;
  const SqlValue& value = values_[column];
  if (const auto* real = std::get_if<double>(&value)) return *real;
  if (const auto* number = std::get_if<std::int64_t>(&value)) return static_cast<double>(*number);
  if (const auto* text = std::get_if<std::string>(&value)) return std::strtod(text->c_str(), nullptr);
  return 0;
}

std::string SqlRow::Text(std::size_t column) const {
  if (column >= values_.size()) return {};
  const SqlValue& value = values_[column];
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* number = std::get_if<std::int64_t>(&value)) return std::to_string(*number);
  // std::to_string prints six decimals, so 2.5 comes back as "2.500000".
  if (const auto* real = std::get_if<double>(&value)) return std::to_string(*real);
  return {};
}

bool SqlRow::IsNull(std::size_t column) const {
  return column >= values_.size() || std::holds_alternative<std::nullptr_t>(values_[column]);
}

std::unique_ptr<StandinStore> StandinStore::Open(const std::string& path, std::string* error) {
  sqlite3* db = nullptr;
  // FULLMUTEX serializes use of the handle inside SQLite, and NOFOLLOW makes the open fail when
  // the path is a symbolic link.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    // A failed open can still hand back a handle carrying the message, which must be closed; no
    // handle at all means SQLite could not allocate one.
    if (error) *error = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    return nullptr;
  }
  // A statement meeting a lock held by another connection retries for up to 5000 ms before failing
  // as busy.
  sqlite3_busy_timeout(db, 5000);
  std::unique_ptr<StandinStore> store(new StandinStore(db));
  // Many small writes (a token per sign-in): the write-ahead log keeps each
  // one atomic without a full sync.
  if (!store->ExecuteScript("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;")) {
    if (error) *error = store->LastError();
    return nullptr;
  }
  return store;
}

StandinStore::~StandinStore() { sqlite3_close(db_); }

bool StandinStore::ExecuteScript(std::string_view sql) {
  std::lock_guard hold(lock_);
  char* message = nullptr;
  // sqlite3_exec needs a zero-terminated string, which a string_view does not promise, hence the
  // copy.
  std::string script(sql);
  if (sqlite3_exec(db_, script.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
  lastError_ = message ? message : "script failed";
  sqlite3_free(message);
  return false;
}

bool StandinStore::Execute(std::string_view sql, std::initializer_list<SqlValue> params) {
  return Run(sql, params, nullptr);
}

std::vector<SqlRow> StandinStore::Query(std::string_view sql, std::initializer_list<SqlValue> params) {
  std::vector<SqlRow> rows;
  // A failure gives an empty vector, the same as a query with no rows; the cause stays in
  // LastError().
  if (!Run(sql, params, &rows)) rows.clear();
  return rows;
}

std::optional<SqlRow> StandinStore::QueryOne(std::string_view sql, std::initializer_list<SqlValue> params) {
  std::vector<SqlRow> rows = Query(sql, params);
  if (rows.empty()) return std::nullopt;
  // Further rows are dropped, so the query should order or limit them when more than one can
  // match.
  return std::move(rows.front());
}

std::int64_t StandinStore::LastInsertRowId() {
  std::lock_guard hold(lock_);
  return sqlite3_last_insert_rowid(db_);
}

bool StandinStore::Run(std::string_view sql, std::initializer_list<SqlValue> params, std::vector<SqlRow>* rows) {
  std::lock_guard hold(lock_);
  sqlite3_stmt* raw = nullptr;
  // The length is passed, so sql needn't end in a zero byte; only the first statement in it is
  // compiled.
  if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK) {
    lastError_ = sqlite3_errmsg(db_);
    return false;
  }
  StatementPtr statement(raw);
  // SQLite numbers parameters from 1, in the order of the ? marks.
  int index = 1;
  for (const SqlValue& value : params) {
    if (BindValue(statement.get(), index++, value) != SQLITE_OK) {
      lastError_ = sqlite3_errmsg(db_);
      return false;
    }
  }
  for (;;) {
    int step = sqlite3_step(statement.get());
    if (step == SQLITE_DONE) return true;
    if (step != SQLITE_ROW) {
      lastError_ = sqlite3_errmsg(db_);
      return false;
    }
    // Without a rows vector, as for Execute, result rows are stepped through and discarded.
    if (!rows) continue;
    int columns = sqlite3_column_count(statement.get());
    std::vector<SqlValue> values;
    values.reserve(static_cast<std::size_t>(columns));
    for (int column = 0; column < columns; ++column) values.push_back(ColumnValue(statement.get(), column));
    rows->emplace_back(std::move(values));
  }
}

// The recursive mutex is held for the whole scope, so other threads wait while this thread's own
// store calls, each locking again, still go through.
StandinStore::Transaction::Transaction(StandinStore& store) : store_(store), hold_(store.lock_) {
  store_.ExecuteScript("BEGIN IMMEDIATE");
}

StandinStore::Transaction::~Transaction() {
  // The destructor body runs before hold_ is destroyed, so the rollback still happens under the
  // lock.
  if (!finished_) store_.ExecuteScript("ROLLBACK");
}

bool StandinStore::Transaction::Commit() {
  // A failed COMMIT leaves finished_ false, so the destructor then rolls back.
  finished_ = store_.ExecuteScript("COMMIT");
  return finished_;
}

}  // namespace standin
