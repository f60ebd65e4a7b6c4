/*
 * Shared table helpers: EnsureDbTable creates an absent table from its creation text or hands off
 * to AddMissingDbColumns. That function adds each absent addable column and stops at the first
 * failed ALTER.
 */
#include "store/db_tables.h"

bool AddMissingDbColumns(ZDbObj& db, const std::string& table, const DbTableLayout& layout) {
  if (!db.IsExistTable(table)) return true;
  for (const DbColumn& column : layout.addable) {
    if (db.IsExistColumn(table, column.name) == 1) continue;
    if (!ZDbObj::IsOk(db.AddColumn(table, column.definition))) return false;
  }
  return true;
}

bool EnsureDbTable(ZDbObj& db, const std::string& table, const DbTableLayout& layout) {
  if (!db.IsExistTable(table)) return ZDbObj::IsOk(db.CreateTable(table, layout.columns));
  return AddMissingDbColumns(db, table, layout);
}
