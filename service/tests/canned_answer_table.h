// Tables of canned answers for the service client's tests: each case makes
// the stand-in answer one request of a path with fixed bytes, calls the
// operation of that path and compares its result, whether the caller's
// records changed, and (for cached operations) whether the answer replaced
// the cached copy: only an accepted answer may, and a refused one must leave
// the records and the cache exactly as they were.
//
// Also a way to read the stand-in's own tables, so a test compares what the
// client read with what the service keeps rather than with copied numbers.
#pragma once

#include <sqlite3.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "service/web_api_obj.h"
#include "standins/service/testing/standin_service_process.h"

namespace service_test {

struct CallOutcome {
  std::string result;            // "1", "0", "-1" or the operation's text
  bool touchedRecords = false;   // the caller's list or record changed
  std::string cacheBefore;       // cached operations only
  std::string cacheAfter;
};

// The outcome of an operation without a cache.
inline CallOutcome Uncached(std::string result, bool touchedRecords = false) {
  CallOutcome outcome;
  outcome.result = std::move(result);
  outcome.touchedRecords = touchedRecords;
  return outcome;
}

struct CannedOperation {
  std::function<CallOutcome(ZWebApiObj&)> run;
  bool cached = false;  // accepted ("1") answers replace the cached copy
};

struct CannedCase {
  const char* name;
  std::string path;
  std::string body;  // "" is an empty answer
  std::string expected;
  bool fills = false;  // an accepted answer that adds to or changes the records
};

inline void RunCannedCases(standin::testing::StandinServiceProcess& service, ZWebApiObj& client,
                           const std::map<std::string, CannedOperation>& operations,
                           const std::vector<CannedCase>& cases) {
  for (const CannedCase& c : cases) {
    SCOPED_TRACE(c.path + ": " + c.name);
    auto operation = operations.find(c.path);
    ASSERT_NE(operation, operations.end()) << "no operation for the path";
    ASSERT_TRUE(service.QueueCannedAnswer(c.path, 200, c.body));
    CallOutcome outcome = operation->second.run(client);
    EXPECT_EQ(outcome.result, c.expected);
    EXPECT_EQ(outcome.touchedRecords, c.fills);
    if (operation->second.cached) {
      EXPECT_EQ(outcome.cacheAfter, outcome.result == "1" ? c.body : outcome.cacheBefore);
    }
  }
}

inline std::string SuccessWithData(const std::string& data) {
  return R"({"ret":0,"errcode":0,"msg":"success","data":)" + data + "}";
}

// Rows of the stand-in's database, read beside the running program; every
// value as text ("" for NULL).
inline std::vector<std::vector<std::string>> StandinRows(const standin::testing::StandinServiceProcess& service,
                                                         const std::string& sql) {
  std::vector<std::vector<std::string>> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2((service.dataFolder() + "/standin.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
      SQLITE_OK) {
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

}  // namespace service_test
