// Build tool: turns the committed region rows (regions.csv: code, name,
// parent; '#' lines are comments) into the address picker's SQLite file,
// table "ptregion" with the nine columns the picker reads by position.
// The rows are checked first: numeric codes of 2, 4 or 6 digits, no code
// twice, every parent an earlier row one level up whose code prefixes the
// child's. A bad file fails the build with the line at fault; the database
// is written to a temporary name and renamed into place.
//
//   brelo_address_db_gen <regions.csv> <address.db>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/sqlbox/db_obj.h"

namespace {

struct Row {
  std::string code;
  std::string name;
  std::string parent;
  int level = 0;
  std::string province;  // column 3
  std::string city;      // column 4
  std::string fullName;  // column 2: the names from the province down
};

// Splits one CSV line; fields may be quoted with "" for a quote inside.
std::optional<std::vector<std::string>> SplitCsv(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c != '\r') {
      fields.back() += c;
    }
  }
  if (quoted) return std::nullopt;
  return fields;
}

bool IsDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

bool ReadRows(const std::string& path, std::vector<Row>& rows, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::map<std::string, size_t> byCode;
  bool header = true;
  int lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    const std::string at = path + ":" + std::to_string(lineNumber) + ": ";
    if (line.empty() || line[0] == '#') continue;
    auto fields = SplitCsv(line);
    if (!fields || fields->size() != 3) {
      error = at + "expected code,name,parent";
      return false;
    }
    if (header) {
      header = false;
      if ((*fields)[0] == "code") continue;
    }
    Row row;
    row.code = (*fields)[0];
    row.name = (*fields)[1];
    row.parent = (*fields)[2];
    const size_t digits = row.code.size();
    if (!IsDigits(row.code) || (digits != 2 && digits != 4 && digits != 6)) {
      error = at + "bad code '" + row.code + "'";
      return false;
    }
    if (row.name.empty()) {
      error = at + "empty name";
      return false;
    }
    if (byCode.count(row.code)) {
      error = at + "code " + row.code + " appears twice";
      return false;
    }
    if (row.parent.empty()) {
      if (digits != 2) {
        error = at + "only a 2-digit code may be a province";
        return false;
      }
      row.level = 1;
      row.fullName = row.name;
    } else {
      auto parent = byCode.find(row.parent);
      if (parent == byCode.end()) {
        error = at + "parent " + row.parent + " is not an earlier row";
        return false;
      }
      const Row& up = rows[parent->second];
      if (up.level > 2 || row.code.compare(0, up.code.size(), up.code) != 0 || digits <= up.code.size()) {
        error = at + "code " + row.code + " cannot lie under " + up.code;
        return false;
      }
      row.level = up.level + 1;
      row.province = up.level == 1 ? up.code : up.province;
      if (row.level == 3) row.city = up.code;
      row.fullName = up.fullName + " " + row.name;
    }
    byCode[row.code] = rows.size();
    rows.push_back(std::move(row));
  }
  if (rows.empty()) {
    error = path + ": no rows";
    return false;
  }
  return true;
}

bool WriteDatabase(const std::vector<Row>& rows, const std::string& path, std::string& error) {
  ZDbObj db;
  if (db.Open(path) != 0) {
    error = "cannot create " + path + ": " + db.LastError();
    return false;
  }
  // Nine columns; the picker reads 0, 1, 3, 4 and 8.
  std::string status = db.CreateTable(
      "ptregion",
      "code TEXT PRIMARY KEY NOT NULL, name TEXT NOT NULL, full_name TEXT, province TEXT, city TEXT, "
      "spare5 TEXT, spare6 TEXT, spare7 TEXT, level TEXT NOT NULL");
  if (!ZDbObj::IsOk(status)) {
    error = status;
    return false;
  }
  ZDbTransaction transaction(db);
  for (const Row& row : rows) {
    status = db.InsertValue("ptregion", {row.code, row.name, row.fullName, row.province, row.city, std::string(),
                                         std::string(), std::string(), std::to_string(row.level)});
    if (!ZDbObj::IsOk(status)) {
      error = "row " + row.code + ": " + status;
      return false;
    }
  }
  status = transaction.Commit();
  if (!ZDbObj::IsOk(status)) {
    error = status;
    return false;
  }
  db.Close();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <regions.csv> <address.db>\n", argv[0]);
    return 2;
  }
  namespace fs = std::filesystem;
  const std::string source = argv[1];
  const fs::path target = argv[2];
  std::string error;
  std::vector<Row> rows;
  if (!ReadRows(source, rows, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::error_code ec;
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  const fs::path temporary = target.string() + ".tmp";
  fs::remove(temporary, ec);
  if (!WriteDatabase(rows, temporary.string(), error)) {
    fs::remove(temporary, ec);
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  fs::rename(temporary, target, ec);
  if (ec) {
    std::fprintf(stderr, "cannot rename %s: %s\n", temporary.c_str(), ec.message().c_str());
    return 1;
  }
  return 0;
}
