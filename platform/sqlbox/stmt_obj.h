// ZSqlite3_StmtObj: one prepared statement and its current row. ZDbObj::Select
// prepares it with its values bound; Step then moves from row to row. Reading
// a column that does not exist, or reading when no row is current, gives an
// empty text or 0 rather than undefined behaviour.
#pragma once

#include <cstdint>
#include <string>

#include "platform/sqlbox/sql_value.h"

struct sqlite3_stmt;

class ZSqlite3_StmtObj {
 public:
  static constexpr int kRow = 100;   // SQLITE_ROW: a row is current
  static constexpr int kDone = 101;  // SQLITE_DONE: no more rows

  ZSqlite3_StmtObj() = default;
  ~ZSqlite3_StmtObj();
  ZSqlite3_StmtObj(const ZSqlite3_StmtObj&) = delete;
  ZSqlite3_StmtObj& operator=(const ZSqlite3_StmtObj&) = delete;

  // kRow while a row is current; kDone after the last one, or an SQLite error
  // code. Once the rows have ended, further calls repeat that answer instead
  // of running the statement again.
  int Step();

  bool IsPrepared() const { return stmt_ != nullptr; }
  int ColumnCount() const;
  std::string ColumnName(int index) const;

  // Columns of the current row, counted from 0.
  std::string Column_Text(int index) const;  // all bytes, also past a NUL
  int Column_Int(int index) const;
  std::int64_t Column_Int64(int index) const;
  double Column_Double(int index) const;
  SqlValue::Blob Column_Blob(int index) const;
  bool Column_IsNull(int index) const;

  // The same by column name (compared as SQLite does, ignoring ASCII case).
  std::string ColumnName_Text(const std::string& name) const;
  int ColumnName_Int(const std::string& name) const;

  // Releases the statement; the object can be prepared again.
  void Finalize();

 private:
  friend class ZDbObj;

  void Attach(sqlite3_stmt* stmt);
  bool IsReadable(int index) const;
  int ColumnIndex(const std::string& name) const;  // -1 when absent

  sqlite3_stmt* stmt_ = nullptr;
  bool hasRow_ = false;
  int endResult_ = 0;  // the answer that ended the rows; 0 while they go on
};
