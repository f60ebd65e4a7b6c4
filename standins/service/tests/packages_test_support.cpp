// Helpers of the homework package tests.
#include "standins/service/tests/packages_test_support.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <memory>

#include "shell/zip_reader.h"

namespace packages_test {

// The error text is not asked for, and a failed parse returns a fresh value rather than whatever
// root held so far.
Json::Value ParseJson(const std::string& text) {
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  if (!reader->parse(text.data(), text.data() + text.size(), &root, nullptr)) return Json::Value();
  return root;
}

std::vector<std::vector<std::string>> Rows(const std::string& folder, const std::string& sql) {
  std::vector<std::vector<std::string>> rows;
  sqlite3* db = nullptr;
  // The database file in the folder is opened read-only. sqlite3_close below runs on both paths
  // because SQLite can hand back a handle even when the open fails, and closing a null handle does
  // nothing.
  if (sqlite3_open_v2((folder + "/standin.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 5000);
    // Every statement in sql is run, and each result row reaches the callback with its values
    // already as text. Errors are not reported, so rows gathered before a failing statement are
    // kept.
    sqlite3_exec(
        db, sql.c_str(),
        [](void* out, int columns, char** values, char**) {
          auto& list = *static_cast<std::vector<std::vector<std::string>>*>(out);
          list.emplace_back();
          for (int i = 0; i < columns; ++i) list.back().push_back(values[i] ? values[i] : "");
          return 0;
        },
        &rows, nullptr);
  }
  sqlite3_close(db);
  return rows;
}

std::map<std::string, std::string> Unpack(const std::string& bytes) {
  std::map<std::string, std::string> files;
  ZipHandle* zip = ZipOpenMemory(bytes.data(), bytes.size());
  if (!zip) return files;
  ZipEntry count;
  // Index -1 asks for the archive's summary, whose nIndex the loop takes as the number of entries.
  ZipGetEntry(zip, -1, &count);
  for (std::int32_t i = 0; i < count.nIndex; ++i) {
    ZipEntry entry;
    // Entries that cannot be read add no file, and neither do folder entries, whose names end in
    // '/'.
    if (ZipGetEntry(zip, i, &entry) != kZipOk || entry.strName.ends_with('/')) continue;
    std::string data;
    char buffer[8192];
    std::uint32_t read = 0;
    std::int32_t result = kZipMore;
    // kZipMore means more bytes follow. Chunks of up to 8192 bytes are appended until any other
    // result comes back, and only kZipOk counts as a whole read.
    while (result == kZipMore) {
      result = ZipReadEntry(zip, i, buffer, sizeof buffer, &read);
      if (result == kZipMore || result == kZipOk) data.append(buffer, read);
    }
    EXPECT_EQ(result, kZipOk) << entry.strName;
    // Names as they lie below the package's one top folder.
    const std::size_t slash = entry.strName.find('/');
    EXPECT_NE(slash, std::string::npos) << entry.strName << " lies outside a top folder";
    if (slash == std::string::npos) continue;
    // For example, 'pkg/lessons/a.mp3' is stored as 'lessons/a.mp3'. When two entries strip to the
    // same name, the later one's bytes are kept.
    files[entry.strName.substr(slash + 1)] = data;
  }
  ZipClose(zip);
  return files;
}

}  // namespace packages_test
