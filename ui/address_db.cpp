/*
 * Reads the table "ptregion" into three lists, one per level, and keeps a process-wide copy in a
 * function-local static. LoadRegionLists does the reading for any file. OpenAddressDbAt fills the
 * static copy through it until one load succeeds. GetAddressRegions hands out that same static.
 */
#include "ui/address_db.h"

#include <filesystem>
#include <system_error>

#include "platform/sqlbox/db_obj.h"
#include "platform/sqlbox/stmt_obj.h"
#include "shell/helpers_path.h"
#include "shell/helpers_text.h"

namespace {

constexpr int kCodeColumn = 0;
constexpr int kNameColumn = 1;
constexpr int kProvinceColumn = 3;
constexpr int kCityColumn = 4;
constexpr int kLevelColumn = 8;
constexpr int kColumnsNeeded = kLevelColumn + 1;

sRegionLists& Regions() {
  static sRegionLists lists;
  return lists;
}

bool g_loaded = false;

}  // namespace

bool LoadRegionLists(const std::string& path, sRegionLists& lists) {
  // Emptied first, so that every early false return leaves the caller's lists empty.
  lists = {};
  // Opening a missing file would create an empty one in the program folder.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;

  ZDbObj db;
  if (db.Open(path) != 0) return false;
  if (db.IsExistTable("ptregion") != 1) return false;

  ZSqlite3_StmtObj stmt;
  db.Select("SELECT * from ptregion ", stmt);
  if (!stmt.IsPrepared() || stmt.ColumnCount() < kColumnsNeeded) return false;

  // Rows collect here and reach the caller's lists in one move after the loop.
  sRegionLists read;
  while (stmt.Step() == ZSqlite3_StmtObj::kRow) {
    sRegionRecord record;
    record.code = stmt.Column_Text(kCodeColumn);
    record.name = stmt.Column_Text(kNameColumn);
    record.level = DecimalPrefix(stmt.Column_Text(kLevelColumn));
    switch (record.level) {
      case 1:
        read.provinces.push_back(std::move(record));
        break;
      case 2:
        record.parent = DecimalPrefix(stmt.Column_Text(kProvinceColumn));
        read.cities.push_back(std::move(record));
        break;
      case 3:
        record.parent = DecimalPrefix(stmt.Column_Text(kCityColumn));
        read.districts.push_back(std::move(record));
        break;
      default:
        break;  // not a level the picker shows
    }
  }
  stmt.Finalize();
  db.Close();
  lists = std::move(read);
  return true;
}

std::string AddressDbPath() { return GetModuleDirectory() + "/config/address.db"; }

bool OpenAddressDb() { return OpenAddressDbAt(AddressDbPath()); }

bool OpenAddressDbAt(const std::string& path) {
  // Once a load has succeeded, any path answers true without being read: after
  // OpenAddressDbAt("a") succeeds, OpenAddressDbAt("b") never opens "b".
  if (g_loaded) return true;
  // A failed load leaves the flag false, so the next call reads the file again.
  g_loaded = LoadRegionLists(path, Regions());
  return g_loaded;
}

const sRegionLists& GetAddressRegions() { return Regions(); }
