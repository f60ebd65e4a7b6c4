// Stores arbitrary texts where the page readers find them (a batch's JSON,
// its works' JSON, a unit test's JSON) and rebuilds the pages: nothing may
// crash, and every page answer must be one JSON object of the service's
// shape whose "pageList", when present, is an array.
#include <json/json.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/work_records_db.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

void RequirePage(const std::string& answer) {
  Json::CharReaderBuilder builder;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value value;
  Require(reader->parse(answer.data(), answer.data() + answer.size(), &value, nullptr));
  Require(value.isObject() && value["data"].isObject());
  const Json::Value& data = value["data"];
  Require(!data.isMember("pageList") || data["pageList"].isArray());
}

// The input cut at NUL bytes into up to eight texts.
std::vector<std::string> Texts(std::string_view bytes) {
  std::vector<std::string> texts;
  while (texts.size() < 8) {
    const std::size_t end = bytes.find('\0');
    texts.emplace_back(bytes.substr(0, end));
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return texts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool opened = [] {
    static std::string folder = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/work_records_fuzz_XXXXXX";
    Require(mkdtemp(folder.data()) != nullptr);
    std::atexit([] {
      CloseWorkRecordsDb();
      std::remove((folder + "/workrecords.db").c_str());
      std::remove(folder.c_str());
    });
    if (!OpenWorkRecordsDbAt(WorkRecordsDb(), folder + "/workrecords.db")) return false;
    // A scratch file: no waiting for the disk between runs.
    WorkRecordsDb().db.Execute("PRAGMA synchronous=OFF");
    WorkRecordsDb().db.Execute("PRAGMA journal_mode=MEMORY");
    return true;
  }();
  Require(opened);

  const std::vector<std::string> texts = Texts(std::string_view(reinterpret_cast<const char*>(data), size));
  std::map<std::string, JobCacheRecord> works;
  std::map<std::string, JobCacheRecord> tests;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    JobCacheRecord row;
    row.json = texts[i];
    row.workInfo = texts[(i + 1) % texts.size()];
    row.batchId = static_cast<std::int32_t>(i % 3);
    row.createTime = static_cast<std::int32_t>(i);
    works["w" + std::to_string(i)] = row;
    tests[MakeCodeClassKey(static_cast<long>(i), 1)] = row;
  }
  Require(SaveMyFixUpJob(WorkRecordsDb(), works));
  Require(SaveUnitTestJob(WorkRecordsDb(), tests));
  std::int32_t pageCount = 0;
  RequirePage(LoadMyFixUpJobPage(1, pageCount));
  RequirePage(LoadUnitTestJobPage(1, 3, pageCount));
  for (const auto& [workId, row] : works) DeleteMyFixUpJob(workId, row.batchId);
  for (const auto& [key, row] : tests) DeleteUnitTestJob(key);
  return 0;
}
