// The statement object over sqlite3_stmt. Reads are guarded so that a caller
// asking for a column the row does not have gets an empty value.
#include "platform/sqlbox/stmt_obj.h"

#include <sqlite3.h>

// Finalize releases the statement when the object leaves scope; this still works after the
// connection was closed, as the tests rely on.
ZSqlite3_StmtObj::~ZSqlite3_StmtObj() { Finalize(); }

// Finalizing first releases any statement held before. It also clears hasRow_ and endResult_, so a
// reused object starts at the new statement's first row instead of repeating an old end answer.
void ZSqlite3_StmtObj::Attach(sqlite3_stmt* stmt) {
  Finalize();
  stmt_ = stmt;
}

// Clearing hasRow_ makes every column read return an empty value. The null stmt_ makes Step answer
// SQLITE_MISUSE until another statement is attached.
void ZSqlite3_StmtObj::Finalize() {
  if (stmt_) sqlite3_finalize(stmt_);
  stmt_ = nullptr;
  hasRow_ = false;
  endResult_ = 0;
}

int ZSqlite3_StmtObj::Step() {
  if (!stmt_) return SQLITE_MISUSE;
  // SQLite would start the statement over after its end; a caller looping
  // until "not a row" must not see the rows again.
  if (endResult_) return endResult_;
  // Only SQLITE_ROW makes a row current. Any other answer is kept in endResult_: DONE (101), or an
  // error such as a corruption code, which then sticks for later calls.
  int result = sqlite3_step(stmt_);
  hasRow_ = result == SQLITE_ROW;
  if (!hasRow_) endResult_ = result;
  return result;
}

int ZSqlite3_StmtObj::ColumnCount() const { return stmt_ ? sqlite3_column_count(stmt_) : 0; }

std::string ZSqlite3_StmtObj::ColumnName(int index) const {
  // Indexes outside 0 to ColumnCount()-1 give an empty name; for example, index 2 of a two-column
  // result.
  if (!stmt_ || index < 0 || index >= ColumnCount()) return {};
  const char* name = sqlite3_column_name(stmt_, index);
  return name ? name : "";
}

// hasRow_ is false before the first Step and after the rows end, so reads there return empty
// values.
bool ZSqlite3_StmtObj::IsReadable(int index) const { return hasRow_ && index >= 0 && index < ColumnCount(); }

std::string ZSqlite3_StmtObj::Column_Text(int index) const {
  if (!IsReadable(index)) return {};
  const unsigned char* text = sqlite3_column_text(stmt_, index);
  // A NULL value comes back as a null pointer and reads as empty text.
  if (!text) return {};
  // The length comes from sqlite3_column_bytes, taken after the text conversion, so bytes after an
  // embedded NUL are kept.
  return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index)));
}

int ZSqlite3_StmtObj::Column_Int(int index) const { return IsReadable(index) ? sqlite3_column_int(stmt_, index) : 0; }

std::int64_t ZSqlite3_StmtObj::Column_Int64(int index) const {
  return IsReadable(index) ? sqlite3_column_int64(stmt_, index) : 0;
}

double ZSqlite3_StmtObj::Column_Double(int index) const {
  return IsReadable(index) ? sqlite3_column_double(stmt_, index) : 0.0;
}

SqlValue::Blob ZSqlite3_StmtObj::Column_Blob(int index) const {
  if (!IsReadable(index)) return {};
  const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, index));
  // A zero-length blob also yields a null pointer, so it reads as an empty vector.
  if (!bytes) return {};
  return SqlValue::Blob(bytes, bytes + sqlite3_column_bytes(stmt_, index));
}

bool ZSqlite3_StmtObj::Column_IsNull(int index) const {
  // A missing row or an out-of-range index counts as NULL.
  return !IsReadable(index) || sqlite3_column_type(stmt_, index) == SQLITE_NULL;
}

int ZSqlite3_StmtObj::ColumnIndex(const std::string& name) const {
  // A linear scan in which the first match wins when names repeat. An absent name gives -1, which
  // IsReadable rejects.
  for (int index = 0; index < ColumnCount(); ++index) {
    const char* columnName = sqlite3_column_name(stmt_, index);
    if (columnName && sqlite3_stricmp(columnName, name.c_str()) == 0) return index;
  }
  return -1;
}

std::string ZSqlite3_StmtObj::ColumnName_Text(const std::string& name) const { return Column_Text(ColumnIndex(name)); }

int ZSqlite3_StmtObj::ColumnName_Int(const std::string& name) const { return Column_Int(ColumnIndex(name)); }
