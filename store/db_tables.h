// Creating and migrating the tables of the small per-user databases: a
// table is made from its fixed column text when absent, and an older file's
// table gets the columns its layout lacks. Reads and writes name their
// columns, so a column added at the end of an older table is found by name.
#pragma once

#include <span>
#include <string>

#include "platform/sqlbox/db_obj.h"

struct DbColumn {
  const char* name;
  const char* definition;  // as ALTER TABLE ... ADD COLUMN takes it
};

struct DbTableLayout {
  const char* columns;  // the creation text, kept as older files have it
  std::span<const DbColumn> addable;  // columns an older file may lack
};

// Creates the table when absent, else adds the missing addable columns.
// True when the table exists with every addable column afterwards.
bool EnsureDbTable(ZDbObj& db, const std::string& table, const DbTableLayout& layout);

// Adds the missing addable columns of a table that exists; true when none
// is missing afterwards (also when the table is absent).
bool AddMissingDbColumns(ZDbObj& db, const std::string& table, const DbTableLayout& layout);
