// What the store's tests read back from a database file of their own.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/sqlbox/db_obj.h"

namespace store_test {

// The CREATE statement of a table in the file, empty when it has none.
inline std::string TableSql(const std::string& path, const std::string& table) {
  ZDbObj db;
  EXPECT_EQ(db.Open(path), 0);
  ZSqlite3_StmtObj stmt;
  EXPECT_TRUE(ZDbObj::IsOk(db.Select("SELECT sql FROM sqlite_master WHERE type='table' AND name=?", stmt, {table})));
  return stmt.Step() == ZSqlite3_StmtObj::kRow ? stmt.Column_Text(0) : std::string();
}

}  // namespace store_test
