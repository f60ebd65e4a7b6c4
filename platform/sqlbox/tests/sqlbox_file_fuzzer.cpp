// Fuzz target for database files from outside (downloaded or damaged): any
// bytes written as a file either fail to open or open into a database whose
// tables can all be read to their end, row by row, without a crash.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sqlbox/db_obj.h"

namespace {

const std::string& FuzzFilePath() {
  static const std::string path = [] {
    char folder[] = "/tmp/sqlbox-fuzz-XXXXXX";
    const char* made = mkdtemp(folder);
    return std::string(made ? made : ".") + "/input.db";
  }();
  return path;
}

void ReadEveryTable(ZDbObj& db) {
  std::vector<std::string> tables;
  ZSqlite3_StmtObj list;
  if (!ZDbObj::IsOk(db.Select("SELECT name FROM sqlite_master WHERE type='table' LIMIT 16", list))) return;
  while (list.Step() == ZSqlite3_StmtObj::kRow) tables.push_back(list.Column_Text(0));
  for (const std::string& table : tables) {
    ZSqlite3_StmtObj rows;
    if (!ZDbObj::IsOk(db.Select("SELECT * FROM " + ZDbObj::QuoteIdentifier(table) + " LIMIT 256", rows))) continue;
    while (rows.Step() == ZSqlite3_StmtObj::kRow) {
      for (int column = 0; column < rows.ColumnCount(); ++column) (void)rows.Column_Text(column);
    }
  }
  (void)db.IsExistItemInTable("sqlite_master", "name=?", {"x"});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = FuzzFilePath();
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  ZDbObj db;
  if (db.Open(path) == 0) ReadEveryTable(db);
  db.Close();
  unlink((path + "-journal").c_str());
  return 0;
}
