// Tests of the work records database on real "workrecords.db" files: the
// file and its tables, the column migration of an older file, the insert-only
// list saves and their receive dates, the page answers rebuilt offline, every
// single-answer cache and the correction results stored and read back byte
// for byte, damaged and foreign files, a second handle at another path, and
// threads sharing the one connection.
#include "store/work_records_db.h"

#include <gtest/gtest.h>
#include <json/json.h>
#include <stdlib.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "shell/helpers_path.h"
#include "shell/project_module_controller.h"
#include "testing/test_env.h"

namespace {

constexpr std::int32_t kTeacher = 10086;

// Texts that a cache must give back unchanged.
const std::string kQuoted = R"({"workName":"O'Neil's \"快乐\" 作业","note":"a ''; DROP TABLE MyFixUpJob; --"})";
const std::string kTexts[] = {
    kQuoted,
    "'",
    "{\"a\":\"\\u4e00 😀 \\\\ \\n\"}",
    "not JSON at all",
};

// Every free function here works on the handle returned by WorkRecordsDb(), which SetUp opens on
// kTeacher's file and TearDown closes.
class WorkRecordsDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each case's file lives in the data home it started with.
    ForgetWorkRootForTesting();
    CProjectModuleController::GetInstance()->projectname = "BreloTest";
    ASSERT_TRUE(OpenWorkRecordsDb(kTeacher));
  }
  void TearDown() override { CloseWorkRecordsDb(); }
};

// Uses EXPECT, so a text that does not parse fails the case, but the value is still returned and
// the caller goes on.
Json::Value Parse(const std::string& text) {
  Json::Value value;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << text;
  return value;
}

// name -> CREATE statement, in creation order, read through a connection of
// its own.
std::vector<std::pair<std::string, std::string>> TablesOf(const std::string& path) {
  ZDbObj db;
  EXPECT_EQ(db.Open(path), 0);
  ZSqlite3_StmtObj stmt;
  EXPECT_TRUE(ZDbObj::IsOk(db.Select("SELECT name, sql FROM sqlite_master WHERE type='table' ORDER BY rowid", stmt)));
  std::vector<std::pair<std::string, std::string>> tables;
  while (stmt.Step() == ZSqlite3_StmtObj::kRow) tables.emplace_back(stmt.Column_Text(0), stmt.Column_Text(1));
  return tables;
}

std::vector<std::string> ColumnsOf(const std::string& path, const std::string& table) {
  ZDbObj db;
  EXPECT_EQ(db.Open(path), 0);
  ZSqlite3_StmtObj stmt;
  EXPECT_TRUE(ZDbObj::IsOk(db.Select("SELECT name FROM pragma_table_info(?)", stmt, {table})));
  std::vector<std::string> columns;
  while (stmt.Step() == ZSqlite3_StmtObj::kRow) columns.push_back(stmt.Column_Text(0));
  return columns;
}

// json carries batchId and workName, workInfo carries workId and reviceObject, and batchId and
// createTime are copied into the record's own fields. The names are pasted in unescaped, so
// callers pass names without double quotes.
JobCacheRecord Work(std::int32_t batchId, std::int32_t createTime, const std::string& workName,
                    const std::string& workId) {
  JobCacheRecord row;
  row.json = R"({"batchId":)" + std::to_string(batchId) + R"(,"workName":")" + workName + R"("})";
  row.workInfo = R"({"workId":")" + workId + R"(","reviceObject":"三年级'2班"})";
  row.createTime = createTime;
  row.batchId = batchId;
  return row;
}

TEST_F(WorkRecordsDbTest, OpeningMakesTheUsersFileWithItsFifteenTablesOnce) {
  const std::string path = GetWorkRecordsDbPath(kTeacher);
  EXPECT_EQ(path, std::string(getenv("XDG_DATA_HOME")) + "/UDisck/BreloTest/Data/10086/workrecords.db");
  const std::vector<std::pair<std::string, std::string>> made = TablesOf(path);
  const std::vector<std::string> names = {
      "MyFixUpJob",           "MyFixUpJob_Batch",
      "StudentSubmitWorks",   "UnitTestJob",
      "AutoLearningBooks",    "AutoLearningBooks_Catalogues",
      "AutoLearningBooks_ChapterContent", "AutoLearning_LastRecvDate",
      "StudentSubmitWorks_UnitTest",      "StudentSubmitWorks_AutoLearning",
      "WorkMembers",          "ReferAnswers_DanYuanCeShi",
      "CorrectResultJson_UnitTest",       "CorrectResultJson_FixMyJob",
      "CorrectResultJson_AutoLearning",
  };
  ASSERT_EQ(made.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(made[i].first, names[i]);
  // Column texts as files on users' disks have them.
  EXPECT_EQ(made[0].second,
            "CREATE TABLE \"MyFixUpJob\"(WorkID    TEXT    NOT NULL,BatchID    INT    NOT NULL,Json      TEXT    "
            "NOT NULL,WorkInfo      TEXT    NOT NULL,CreateTime    TEXT    NOT NULL,LastRecvDate    TEXT    NOT "
            "NULL,PRIMARY KEY(WorkID))");
  // Only two CREATE texts are pinned; the rest are checked by name and creation order. Index 13 is
  // CorrectResultJson_FixMyJob in the names list.
  EXPECT_EQ(made[13].second,
            "CREATE TABLE \"CorrectResultJson_FixMyJob\"(DoWorkID    TEXT    NOT NULL,WorkID    TEXT    NOT "
            "NULL,VersionKey    TEXT    NOT NULL,VALIDATE    INT    NOT NULL,Json        TEXT    NOT NULL,PRIMARY "
            "KEY(DoWorkID))");

  ASSERT_TRUE(SaveMyFixUpJob(WorkRecordsDb(), {{"w1", Work(1, 100, "a", "w1")}}));
  ASSERT_TRUE(OpenWorkRecordsDb(kTeacher));  // again: nothing new, nothing lost
  EXPECT_EQ(TablesOf(path), made);
  EXPECT_EQ(LoadMyFixUpJob("w1").batchId, 1);
}

// An older file: the three list tables without the columns added later,
// holding rows of their own.
void MakeOlderFile(const std::string& path) {
  // The tables lack BatchID, WorkInfo, CreateTime and LastRecvDate, which the migration must add.
  // ASSERT failures here return only from this helper.
  ZDbObj db;
  ASSERT_EQ(db.Open(path), 0);
  ASSERT_TRUE(ZDbObj::IsOk(
      db.CreateTable("MyFixUpJob", "WorkID    TEXT    NOT NULL,Json      TEXT    NOT NULL,PRIMARY KEY(WorkID)")));
  ASSERT_TRUE(ZDbObj::IsOk(db.CreateTable(
      "UnitTestJob", "CodeClassKey    TEXT    NOT NULL,Json      TEXT    NOT NULL,PRIMARY KEY(CodeClassKey)")));
  ASSERT_TRUE(ZDbObj::IsOk(db.CreateTable(
      "AutoLearningBooks",
      "ProductID     INT    NOT NULL,ClassID    TEXT    NOT NULL,Json       TEXT   NOT NULL,PRIMARY KEY(ProductID)")));
  // A table of the old layout that already had one of the later columns.
  ASSERT_TRUE(ZDbObj::IsOk(db.CreateTable("WorkMembers", "WorkID TEXT NOT NULL,Json TEXT NOT NULL,PRIMARY KEY(WorkID)")));
  // One row per table, so the migration can be checked not to lose rows; kQuoted has quotes that
  // must survive.
  ASSERT_TRUE(ZDbObj::IsOk(db.InsertValue("MyFixUpJob", {"old-work", kQuoted})));
  ASSERT_TRUE(ZDbObj::IsOk(db.InsertValue("UnitTestJob", {"7_501", R"({"codeId":7,"classId":"501"})"})));
  ASSERT_TRUE(ZDbObj::IsOk(db.InsertValue("AutoLearningBooks", {30, "501,502", R"({"productId":30})"})));
  ASSERT_TRUE(ZDbObj::IsOk(db.InsertValue("WorkMembers", {"old-work", "[1]"})));
}

TEST_F(WorkRecordsDbTest, AnOlderFileGainsTheMissingColumnsOnceAndKeepsItsRows) {
  CloseWorkRecordsDb();
  const std::int32_t olderUser = 20001;
  const std::string path = GetWorkRecordsDbPath(olderUser);
  // MakeOlderFile opens the path directly, so its folder must already exist.
  ASSERT_TRUE(EnsureParentFolder(path));
  MakeOlderFile(path);

  ASSERT_TRUE(OpenWorkRecordsDb(olderUser));
  // The missing columns are added after the old ones in the order listed; WorkMembers already had
  // its only later column and keeps its layout.
  const struct {
    const char* table;
    std::vector<std::string> columns;
  } expected[] = {
      {"MyFixUpJob", {"WorkID", "Json", "BatchID", "WorkInfo", "CreateTime", "LastRecvDate"}},
      {"UnitTestJob", {"CodeClassKey", "Json", "CreateTime", "LastRecvDate"}},
      {"AutoLearningBooks", {"ProductID", "ClassID", "Json", "CreateTime"}},
      {"WorkMembers", {"WorkID", "Json"}},
  };
  for (const auto& table : expected) EXPECT_EQ(ColumnsOf(path, table.table), table.columns) << table.table;
  const auto migrated = TablesOf(path);
  // The migration also makes the eleven tables the old file lacked, for 15 in all.
  EXPECT_EQ(migrated.size(), 15u) << "the missing tables are made beside the older ones";

  // The old rows are there; a work stored before the migration has no date.
  EXPECT_EQ(LoadMyFixUpJob("old-work").json, kQuoted);
  // A row stored before the migration has no BatchID value and loads as batch 0.
  EXPECT_EQ(LoadMyFixUpJob("old-work").batchId, 0);
  EXPECT_EQ(GetMyFixUpJobLastRecvDate("old-work"), kNoRecvDate);
  EXPECT_EQ(GetUnitTestJobLastRecvDate("7_501"), kNoRecvDate);
  EXPECT_EQ(LoadUnitTestJob("7_501"), R"({"codeId":7,"classId":"501"})");
  EXPECT_EQ(LoadWorkMembers("old-work"), "[1]");

  // Rows written after the migration land in the right columns although
  // the column order differs from a new file's.
  ASSERT_TRUE(SaveMyFixUpJob(WorkRecordsDb(), {{"new-work", Work(9, 900, "新", "new-work")}}));
  const JobCacheRecord stored = LoadMyFixUpJob("new-work");
  EXPECT_EQ(stored.batchId, 9);
  EXPECT_EQ(stored.json, Work(9, 900, "新", "new-work").json);
  EXPECT_EQ(stored.workInfo, Work(9, 900, "新", "new-work").workInfo);
  EXPECT_EQ(GetMyFixUpJobLastRecvDate("new-work"), kNewRowRecvDate);
  // Updating the date of a migrated row works like updating a new one.
  ASSERT_TRUE(UpdateMyFixUpJobLastRecvDate("old-work", "2026-12-01 08:00:00"));
  EXPECT_EQ(GetMyFixUpJobLastRecvDate("old-work"), "2026-12-01 08:00:00");

  JobCacheRecord book;
  book.productId = 31;
  book.classIds = "501";
  book.json = R"({"productId":31})";
  book.createTime = 5;
  ASSERT_TRUE(SaveAutoLearningBooks({book}));
  // Seeded with -1 so the check sees the load really wrote the page count.
  std::int32_t pageCount = -1;
  const Json::Value page = Parse(LoadAutoLearningBooksPage("501", 1, 4, pageCount));
  EXPECT_EQ(pageCount, 1);
  // Both books match class 501: the new one, at time 5, and the migrated one, whose ClassID is
  // "501,502".
  ASSERT_EQ(page["data"]["pageList"].size(), 2u);
  EXPECT_EQ(page["data"]["pageList"][0]["productId"].asInt(), 31) << "newest first; the old row has no time";

  // Opening again adds nothing and loses nothing.
  ASSERT_TRUE(OpenWorkRecordsDb(olderUser));
  EXPECT_EQ(TablesOf(path), migrated);
  EXPECT_EQ(LoadMyFixUpJob("old-work").json, kQuoted);
}

TEST_F(WorkRecordsDbTest, PublishedWorksAreStoredOnceWithTheirBatchAndReceiveDates) {
  ASSERT_TRUE(SaveMyFixUpJob(WorkRecordsDb(), {{"w1", Work(1, 100, "first", "w1")}, {"w2", Work(1, 100, "first", "w2")}}));
  // Saving again changes nothing, not even the JSON or the date.
  ASSERT_TRUE(UpdateMyFixUpJobLastRecvDate("w1", "2026-12-12 10:00:00"));
  // The list save only inserts: an existing WorkID keeps its first json and its updated date.
  ASSERT_TRUE(SaveMyFixUpJob(WorkRecordsDb(), {{"w1", Work(1, 100, "changed", "w1")}}));
  EXPECT_EQ(LoadMyFixUpJob("w1").json, Work(1, 100, "first", "w1").json);
  EXPECT_EQ(GetMyFixUpJobLastRecvDate("w1"), "2026-12-12 10:00:00");
  EXPECT_EQ(GetMyFixUpJobLastRecvDate("w2"), kNewRowRecvDate);

  // An empty id gives "" rather than kNoRecvDate, while an unknown id gives kNoRecvDate.
  const struct {
    const char* workId;
    std::string date;
  } dates[] = {
      {"", ""},                    // no id, no query
      {"unknown", kNoRecvDate},    // nothing stored
      {"w2", kNewRowRecvDate},
  };
  for (const auto& c : dates) EXPECT_EQ(GetMyFixUpJobLastRecvDate(c.workId), c.date) << c.workId;
  // The update returns false when no row has that id.
  EXPECT_FALSE(UpdateMyFixUpJobLastRecvDate("unknown", "2026-12-12 10:00:00"));
  EXPECT_EQ(GetMyFixUpJobLastRecvDate("unknown"), kNoRecvDate) << "an update writes no new row";
  EXPECT_EQ(LoadMyFixUpJob("unknown").json, "");
  // An empty id gives a record with empty texts and batch 0.
  const JobCacheRecord none = LoadMyFixUpJob("");
  EXPECT_EQ(none.json + none.workInfo, "");
  EXPECT_EQ(none.batchId, 0);

  // A batch goes with the last of its works.
  std::int32_t pageCount = 0;
  // Works w1 and w2 share batch 1, so the page counts one batch.
  EXPECT_EQ(Parse(LoadMyFixUpJobPage(1, pageCount))["data"]["totalCount"].asInt(), 1);
  EXPECT_EQ(DeleteMyFixUpJob("w1", 1), 1);
  EXPECT_EQ(Parse(LoadMyFixUpJobPage(1, pageCount))["data"]["totalCount"].asInt(), 1) << "w2 keeps the batch";
  EXPECT_EQ(DeleteMyFixUpJob("w2", 1), 1);
  EXPECT_EQ(Parse(LoadMyFixUpJobPage(1, pageCount))["data"]["totalCount"].asInt(), 0);
  // With the last work gone, the batch goes too and the page count falls to 0.
  EXPECT_EQ(pageCount, 0);
  EXPECT_EQ(LoadMyFixUpJob("w2").json, "");
  EXPECT_EQ(DeleteMyFixUpJob("never", 77), 1);
}

TEST_F(WorkRecordsDbTest, PublishedWorkPagesHoldTenBatchesNewestFirstWithTheirWorks) {
  // 25 batches; batch b was published at time 1000 + b and has works
  // "b-a" and, for even b, "b-b".
  std::map<std::string, JobCacheRecord> works;
  // Each batch b has time 1000 + b; the twelve even batches get a second work, so 37 works make 25
  // batches.
  for (int b = 1; b <= 25; ++b) {
    const std::string id = std::to_string(b);
    works[id + "-a"] = Work(b, 1000 + b, "作业'" + id, id + "-a");
    if (b % 2 == 0) works[id + "-b"] = Work(b, 1000 + b, "作业'" + id, id + "-b");
  }
  ASSERT_TRUE(SaveMyFixUpJob(WorkRecordsDb(), works));

  // Ten batches a page makes 3 pages for 25 (10, 10, 5). Pages 4, 0 and -3 still report the counts
  // and echo the asked page number, but have no "pageList".
  const struct {
    std::int32_t page;
    std::vector<int> batches;  // expected batch ids in page order; empty: no "pageList"
  } pages[] = {
      {1, {25, 24, 23, 22, 21, 20, 19, 18, 17, 16}},
      {2, {15, 14, 13, 12, 11, 10, 9, 8, 7, 6}},
      {3, {5, 4, 3, 2, 1}},
      {4, {}},
      {0, {}},
      {-3, {}},
  };
  for (const auto& c : pages) {
    std::int32_t pageCount = -1;
    const Json::Value answer = Parse(LoadMyFixUpJobPage(c.page, pageCount));
    EXPECT_EQ(pageCount, 3) << c.page;
    EXPECT_EQ(answer["ret"].asInt() + answer["errcode"].asInt(), 0);
    EXPECT_EQ(answer["msg"].asString(), "success");
    const Json::Value& data = answer["data"];
    EXPECT_EQ(data["page"].asInt(), c.page);
    EXPECT_EQ(data["pageSize"].asInt(), 10);
    EXPECT_EQ(data["totalCount"].asInt(), 25);
    EXPECT_EQ(data["pageCount"].asInt(), 3);
    EXPECT_EQ(data.isMember("pageList"), !c.batches.empty()) << c.page;
    std::vector<int> batches;
    // A page without "pageList" gives a null value, and iterating it yields nothing, so batches
    // stays empty.
    for (const Json::Value& batch : data["pageList"]) {
      const int b = batch["batchId"].asInt();
      batches.push_back(b);
      EXPECT_EQ(batch["workName"].asString(), "作业'" + std::to_string(b));
      const Json::Value& list = batch["workList"];
      // An even batch lists both works, "-a" first.
      ASSERT_EQ(list.size(), b % 2 == 0 ? 2u : 1u) << b;
      EXPECT_EQ(list[0]["workId"].asString(), std::to_string(b) + "-a");
      EXPECT_EQ(list[0]["reviceObject"].asString(), "三年级'2班");
    }
    EXPECT_EQ(batches, c.batches) << c.page;
  }
}

// Sorted as text, the times would come out 999, 5, 20000, 1000, 100, -3; the expected 20000, 1000,
// 999, 100, 5, -3 is only right for numeric order.
TEST_F(WorkRecordsDbTest, BatchesAreOrderedByTheirTimeAsANumber) {
  // The batch table keeps its time in a text column.
  const std::int32_t times[] = {999, 1000, 5, -3, 20000, 100};
  std::map<std::string, JobCacheRecord> works;
  for (std::int32_t time : times) works["t" + std::to_string(time)] = Work(time, time, "w", "t" + std::to_string(time));
  ASSERT_TRUE(SaveMyFixUpJob(WorkRecordsDb(), works));
  std::int32_t pageCount = 0;
  const Json::Value answer = Parse(LoadMyFixUpJobPage(1, pageCount));
  std::vector<int> order;
  for (const Json::Value& batch : answer["data"]["pageList"]) order.push_back(batch["batchId"].asInt());
  EXPECT_EQ(order, (std::vector<int>{20000, 1000, 999, 100, 5, -3}));
}

TEST_F(WorkRecordsDbTest, ABatchWhoseRowsHoldNoJsonIsListedAsNull) {
  JobCacheRecord noJson = Work(5, 50, "x", "n1");
  // The json is an array, not an object.
  noJson.json = "[1,2]";  // not an object: cannot carry a work list
  JobCacheRecord noWork = Work(5, 50, "x", "n2");
  // workInfo is not JSON.
  noWork.workInfo = "plain";
  JobCacheRecord broken = Work(6, 60, "y", "n3");
  broken.json = "{broken";
  ASSERT_TRUE(SaveMyFixUpJob(WorkRecordsDb(), {{"n1", noJson}, {"n2", noWork}, {"n3", broken}}));
  std::int32_t pageCount = 0;
  // Batch 6 (time 60) comes before batch 5 (time 50).
  const Json::Value list = Parse(LoadMyFixUpJobPage(1, pageCount))["data"]["pageList"];
  ASSERT_EQ(list.size(), 2u);
  EXPECT_TRUE(list[0].isNull()) << "batch 6: no row holds JSON";
  // Batch 5: its object row stands for the batch, though no work came with it.
  EXPECT_EQ(list[1]["workName"].asString(), "x");
  // n1's workInfo is valid JSON, yet batch 5 has no workList, because n1's json is not an object.
  EXPECT_FALSE(list[1].isMember("workList"));
}

TEST_F(WorkRecordsDbTest, UnitTestAndBookPagesFollowTheCallersPageSize) {
  std::map<std::string, JobCacheRecord> tests;
  // createTime equals the code, so newer pages show higher codes.
  for (int code = 1; code <= 7; ++code) {
    JobCacheRecord row;
    row.json = R"({"codeId":)" + std::to_string(code) + R"(,"resourceName":"Unit'测试"})";
    row.createTime = code;
    tests[MakeCodeClassKey(code, 501)] = row;
  }
  // This row has the latest time (100) but its json cannot be parsed, so it is counted but never
  // listed.
  JobCacheRecord skipped;
  skipped.json = "no braces";
  skipped.createTime = 100;
  tests["99_501"] = skipped;
  ASSERT_TRUE(SaveUnitTestJob(WorkRecordsDb(), tests));
  EXPECT_EQ(GetUnitTestJobLastRecvDate("3_501"), kNewRowRecvDate);
  ASSERT_TRUE(UpdateUnitTestJobLastRecvDate("3_501", "2026-12-11 09:09:09"));
  EXPECT_EQ(GetUnitTestJobLastRecvDate("3_501"), "2026-12-11 09:09:09");
  EXPECT_FALSE(UpdateUnitTestJobLastRecvDate("3_502", "2026-12-11 09:09:09"));
  EXPECT_EQ(GetUnitTestJobLastRecvDate("3_502"), kNoRecvDate);
  // An empty key gives "" rather than kNoRecvDate.
  EXPECT_EQ(GetUnitTestJobLastRecvDate(""), "");
  EXPECT_EQ(LoadUnitTestJob(""), "");
  EXPECT_EQ(LoadUnitTestJob("3_501"), tests["3_501"].json);

  // Sorted by time, the order is 99, 7, 6 | 5, 4, 3 | 2, 1, so 8 rows in pages of 3 make 3 pages,
  // and page 1 lists only 7 and 6. Sizes 8 and 10 give one page, and size 0 or below gives page
  // count 0 and no list.
  const struct {
    std::int32_t page, pageSize, pageCount;
    std::vector<int> codes;  // "99_501" holds no JSON: counted, never listed
  } cases[] = {
      {1, 3, 3, {7, 6}},
      {2, 3, 3, {5, 4, 3}},
      {3, 3, 3, {2, 1}},
      {1, 10, 1, {7, 6, 5, 4, 3, 2, 1}},
      {2, 10, 1, {}},
      {1, 8, 1, {7, 6, 5, 4, 3, 2, 1}},
      {1, 0, 0, {}},
      {1, -5, 0, {}},
  };
  for (const auto& c : cases) {
    std::int32_t pageCount = -1;
    const Json::Value data = Parse(LoadUnitTestJobPage(c.page, c.pageSize, pageCount))["data"];
    EXPECT_EQ(pageCount, c.pageCount) << c.page << "/" << c.pageSize;
    EXPECT_EQ(data["totalCount"].asInt(), 8);
    std::vector<int> codes;
    for (const Json::Value& element : data["pageList"]) codes.push_back(element["codeId"].asInt());
    EXPECT_EQ(codes, c.codes) << c.page << "/" << c.pageSize;
  }
  // The unit-test delete returns 1 on success.
  EXPECT_EQ(DeleteUnitTestJob("3_501"), 1);
  EXPECT_EQ(LoadUnitTestJob("3_501"), "");

  // Books all come with time 0: pages keep the order the books were last
  // written in, whatever class list they are asked with.
  std::vector<JobCacheRecord> books;
  // Products 20 down to 11, all for classes "501,502", with createTime left at its default.
  for (int product = 20; product > 10; --product) {
    JobCacheRecord book;
    book.productId = product;
    book.classIds = "501,502";
    book.json = R"({"productId":)" + std::to_string(product) + "}";
    books.push_back(book);
  }
  ASSERT_TRUE(SaveAutoLearningBooks(books));
  // Writing product 20 again moves it behind the others with the same time, and it still appears
  // only once, so ten books make 3 pages of 4.
  ASSERT_TRUE(SaveAutoLearningBooks({books[0]}));  // written again, not twice
  std::vector<int> seen;
  for (std::int32_t page = 1; page <= 3; ++page) {
    std::int32_t pageCount = 0;
    const std::string answer = LoadAutoLearningBooksPage("501", page, 4, pageCount);
    // The class list "999,1000" shares no class with the books, yet gives the same page.
    EXPECT_EQ(answer, LoadAutoLearningBooksPage("999,1000", page, 4, pageCount));
    EXPECT_EQ(pageCount, 3);
    const Json::Value parsed = Parse(answer);
    for (const Json::Value& book : parsed["data"]["pageList"]) seen.push_back(book["productId"].asInt());
  }
  // 19 to 11 in insertion order, then 20, which was written last.
  EXPECT_EQ(seen, (std::vector<int>{19, 18, 17, 16, 15, 14, 13, 12, 11, 20}));
}

// A cache that keeps one answer per key.
struct JsonCache {
  // Names the cache in failure messages.
  const char* name;
  std::function<bool(const std::string&)> save;
  std::function<std::string()> load;
  std::function<std::string()> loadOther;  // the same table under another key
  std::function<int()> remove;             // empty: the cache has no delete
};

std::vector<JsonCache> Caches() {
  ZLockedDbObj& db = WorkRecordsDb();
  return {
      {"StudentSubmitWorks", [&db](const std::string& j) { return SaveStudentSubmitWorks(db, "w'1", j); },
       [] { return LoadStudentSubmitWorks("w'1"); }, [] { return LoadStudentSubmitWorks("w1"); },
       [] { return DeleteStudentSubmitWorks("w'1"); }},
      {"WorkMembers", [&db](const std::string& j) { return SaveWorkMembers(db, "w'1", j); },
       [] { return LoadWorkMembers("w'1"); }, [] { return LoadWorkMembers("w"); },
       [] { return DeleteWorkMembers("w'1"); }},
      {"UnitTestSubmitWorks", [&db](const std::string& j) { return SaveUnitTestSubmitWorks(db, 501, 7, j); },
       [] { return LoadUnitTestSubmitWorks(501, 7); }, [] { return LoadUnitTestSubmitWorks(7, 501); },
       [] { return DeleteUnitTestSubmitWorks(501, 7); }},
      {"ReferAnswers", [&db](const std::string& j) { return SaveUnitTestReferAnswers(db, 7, j); },
       [] { return LoadUnitTestReferAnswers(7); }, [] { return LoadUnitTestReferAnswers(8); },
       [] { return DeleteUnitTestReferAnswers(7); }},
      {"BookCatalogues", [](const std::string& j) { return SaveBookCatalogues(30, j); },
       [] { return LoadBookCatalogues(30); }, [] { return LoadBookCatalogues(31); }, nullptr},
      {"ChapterContent", [](const std::string& j) { return SaveChapterContent(30, "c'1", j); },
       [] { return LoadChapterContent(30, "c'1"); }, [] { return LoadChapterContent(31, "c'1"); }, nullptr},
      {"AutoLearningSubmitWorks", [](const std::string& j) { return SaveAutoLearningSubmitWorks(501, "c1", 30, j); },
       [] { return LoadAutoLearningSubmitWorks(501, "c1", 30); },
       [] { return LoadAutoLearningSubmitWorks(30, "c1", 501); }, nullptr},
      {"ExaminationData", [](const std::string& j) { return SaveExaminationData("v-1' OR '1'='1", j); },
       [] { return LoadExaminationData("v-1' OR '1'='1"); }, [] { return LoadExaminationData("1"); }, nullptr},
      {"MyFixUpJobCorrectResult",
       [&db](const std::string& j) { return SaveMyFixUpJobCorrectResult(db, "d'1", "w1", "v1", j, 1); },
       [] { return LoadMyFixUpJobCorrectResult("d'1"); }, [] { return LoadMyFixUpJobCorrectResult("d1"); }, nullptr},
      {"UnitTestCorrectResult",
       [&db](const std::string& j) { return SaveUnitTestCorrectResult(db, "d'1", 7, 501, j, 1); },
       [] { return LoadUnitTestCorrectResult("d'1"); }, [] { return LoadUnitTestCorrectResult("d1"); }, nullptr},
      {"AutoLearningCorrectResult",
       [](const std::string& j) { return SaveAutoLearningCorrectResult("d'1", "501_30_c1", j, 1); },
       [] { return LoadAutoLearningCorrectResult("d'1"); }, [] { return LoadAutoLearningCorrectResult("d1"); },
       nullptr},
  };
}

TEST_F(WorkRecordsDbTest, EveryAnswerCacheGivesBackItsTextByteForByteUnderItsOwnKey) {
  for (const JsonCache& cache : Caches()) {
    EXPECT_EQ(cache.load(), "") << cache.name << ": nothing stored yet";
    for (const std::string& text : kTexts) {
      ASSERT_TRUE(cache.save(text)) << cache.name;
      EXPECT_EQ(cache.load(), text) << cache.name;
    }
    // An empty answer returns false and keeps the last text stored.
    EXPECT_FALSE(cache.save("")) << cache.name << ": an empty answer is not kept";
    EXPECT_EQ(cache.load(), kTexts[3]) << cache.name;
    EXPECT_EQ(cache.loadOther(), "") << cache.name;
    if (cache.remove) {
      // When the cache has a delete, it returns 1 and empties the key.
      EXPECT_EQ(cache.remove(), 1) << cache.name;
      EXPECT_EQ(cache.load(), "") << cache.name;
    }
  }
  // An empty id is refused even for a valid text.
  EXPECT_FALSE(SaveStudentSubmitWorks(WorkRecordsDb(), "", "[]"));
  EXPECT_FALSE(SaveWorkMembers(WorkRecordsDb(), "", "[]"));
  EXPECT_EQ(LoadStudentSubmitWorks(""), "");
}

TEST_F(WorkRecordsDbTest, PaperDataHasATableOnlyOnceAPaperIsStored) {
  const std::string path = GetWorkRecordsDbPath(kTeacher);
  auto hasTable = [&path] {
    for (const auto& table : TablesOf(path))
      if (table.first == "ExaminationData") return true;
    return false;
  };
  EXPECT_FALSE(hasTable());
  // Loading before any paper is stored gives "".
  EXPECT_EQ(LoadExaminationData("123"), "");
  const struct {
    const char* versionId;
    const char* json;
  } papers[] = {
      {"123", R"({"data":{"paper":"one"}})"},
      {"0123", R"({"data":{"paper":"leading zero is another id"}})"},
      {"ab-cd", R"({"data":{"paper":"not a number"}})"},
      {"1 OR 1=1", R"({"data":{"paper":"a condition is only a text"}})"},
  };
  for (const auto& paper : papers) ASSERT_TRUE(SaveExaminationData(paper.versionId, paper.json)) << paper.versionId;
  EXPECT_TRUE(hasTable());
  for (const auto& paper : papers) EXPECT_EQ(LoadExaminationData(paper.versionId), paper.json) << paper.versionId;
  EXPECT_EQ(LoadExaminationData("12"), "");
}

TEST_F(WorkRecordsDbTest, CorrectionResultsAreListedCountedAndDeletedPerWork) {
  ZLockedDbObj& db = WorkRecordsDb();
  ASSERT_TRUE(SaveMyFixUpJobCorrectResult(db, "d1", "w1", "v'1", "{\"score\":1}", 1));
  ASSERT_TRUE(SaveMyFixUpJobCorrectResult(db, "d2", "w1", "v2", "{\"score\":2}", 0));
  ASSERT_TRUE(SaveMyFixUpJobCorrectResult(db, "d3", "w2", "v3", "{\"score\":3}", 1));
  // The same DoWorkID replaces its row, so w1 keeps two results. Rows are looked up by id because
  // their order is not checked.
  ASSERT_TRUE(SaveMyFixUpJobCorrectResult(db, "d1", "w1", "v'1", "{\"score\":10}", 1));  // replaces
  std::vector<CorrectResultRow> rows = LoadMyFixUpJobCorrectResults("w1");
  ASSERT_EQ(rows.size(), 2u);
  std::map<std::string, CorrectResultRow> byId;
  for (const CorrectResultRow& row : rows) byId[row.doWorkId] = row;
  EXPECT_EQ(byId["d1"].json, "{\"score\":10}");
  EXPECT_EQ(byId["d1"].versionKey, "v'1");
  EXPECT_EQ(byId["d1"].validate, 1);
  EXPECT_EQ(byId["d2"].validate, 0);
  EXPECT_EQ(DeleteMyFixUpJobCorrectResults("w1"), 1);
  EXPECT_TRUE(LoadMyFixUpJobCorrectResults("w1").empty());
  EXPECT_EQ(LoadMyFixUpJobCorrectResults("w2").size(), 1u);

  ASSERT_TRUE(SaveUnitTestCorrectResult(db, "u1", 7, 501, "{}", 1));
  ASSERT_TRUE(SaveUnitTestCorrectResult(db, "u2", 7, 501, "{}", 0));
  ASSERT_TRUE(SaveUnitTestCorrectResult(db, "u3", 7, 501, "{}", 1));
  ASSERT_TRUE(SaveUnitTestCorrectResult(db, "u4", 501, 7, "{}", 1));  // the other way round is another test
  // Counts only rows saved with validate 1: u1 and u3, not u2.
  EXPECT_EQ(CountUnitTestCorrectResults(7, 501), 2);
  EXPECT_EQ(CountUnitTestCorrectResults(501, 7), 1);
  EXPECT_EQ(CountUnitTestCorrectResults(8, 501), 0);
  // Rows come in save order. The unit-test save takes no version key, so versionKey is empty.
  rows = LoadUnitTestCorrectResults(7, 501);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].doWorkId, "u1");
  EXPECT_EQ(rows[1].validate, 0);
  EXPECT_EQ(rows[2].versionKey, "");
  EXPECT_EQ(DeleteUnitTestCorrectResults(7, 501), 1);
  EXPECT_EQ(CountUnitTestCorrectResults(7, 501), 0);
  // Deleting (7, 501) left u4 alone.
  EXPECT_EQ(LoadUnitTestCorrectResult("u4"), "{}");

  ASSERT_TRUE(SaveAutoLearningCorrectResult("a1", "501_30_c1", "{\"a\":1}", 1));
  ASSERT_TRUE(SaveAutoLearningCorrectResult("a2", "501_30_c2", "{\"a\":2}", 0));
  rows = LoadAutoLearningCorrectResults("501_30_c1");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].json, "{\"a\":1}");
  // Only the rows under "501_30_c1" go; a2, under a different key, stays.
  EXPECT_EQ(DeleteAutoLearningCorrectResults("501_30_c1"), 1);
  EXPECT_EQ(LoadAutoLearningCorrectResult("a1"), "");
  EXPECT_EQ(LoadAutoLearningCorrectResult("a2"), "{\"a\":2}");
}

TEST_F(WorkRecordsDbTest, SelfStudyReceiveDatesAreInsertedThenUpdatedPerClassAndBook) {
  EXPECT_EQ(GetAutoLearningLastRecvDate(501, 30), kNoRecvDate);
  ASSERT_TRUE(SaveAutoLearningLastRecvDate(501, 30, "2026-12-01 08:00:00"));
  ASSERT_TRUE(SaveAutoLearningLastRecvDate(501, 31, "2026-12-02 08:00:00"));
  // A second save for the same class and book overwrites the date rather than adding a row, and
  // the trailing quote is kept.
  ASSERT_TRUE(SaveAutoLearningLastRecvDate(501, 30, "2026-12-03 08:00:00'"));
  EXPECT_EQ(GetAutoLearningLastRecvDate(501, 30), "2026-12-03 08:00:00'");
  EXPECT_EQ(GetAutoLearningLastRecvDate(501, 31), "2026-12-02 08:00:00");
  // Class and book in the other order are a different key.
  EXPECT_EQ(GetAutoLearningLastRecvDate(30, 501), kNoRecvDate);
}

TEST_F(WorkRecordsDbTest, ASecondHandleWritesItsOwnFileWhileTheUsersStaysAsItWas) {
  const std::string drivePath = testenv::MakeTempDir("drive") + "/P/Data/10086/workrecords.db";
  ZLockedDbObj drive;
  ASSERT_TRUE(OpenWorkRecordsDbAt(drive, drivePath));
  EXPECT_EQ(TablesOf(drivePath).size(), 15u);
  ASSERT_TRUE(SaveMyFixUpJob(WorkRecordsDb(), {{"local", Work(1, 1, "l", "local")}}));
  // Copy one work as the removable-drive copy does: read here, write there.
  const JobCacheRecord local = LoadMyFixUpJob("local");
  JobCacheRecord copy = local;
  // The copy gets a createTime of its own before it is written to the drive file.
  copy.createTime = 1;
  ASSERT_TRUE(SaveMyFixUpJob(drive, {{"local", copy}}));
  ASSERT_TRUE(SaveStudentSubmitWorks(drive, "local", "[\"copied\"]"));
  EXPECT_EQ(LoadStudentSubmitWorks("local"), "") << "the user's file is untouched";
  // The Load functions read only the shared handle, so it is reopened on the drive file to check
  // what was written there.
  CloseWorkRecordsDb();
  ASSERT_TRUE(OpenWorkRecordsDbAt(WorkRecordsDb(), drivePath));
  EXPECT_EQ(LoadStudentSubmitWorks("local"), "[\"copied\"]");
  EXPECT_EQ(LoadMyFixUpJob("local").json, local.json);
}

TEST_F(WorkRecordsDbTest, WithNoOpenFileEverythingFailsQuietly) {
  CloseWorkRecordsDb();
  EXPECT_FALSE(SaveMyFixUpJob(WorkRecordsDb(), {{"w", Work(1, 1, "w", "w")}}));
  EXPECT_FALSE(SaveStudentSubmitWorks(WorkRecordsDb(), "w", "[]"));
  EXPECT_FALSE(SaveExaminationData("1", "{}"));
  EXPECT_EQ(LoadStudentSubmitWorks("w"), "");
  EXPECT_EQ(GetMyFixUpJobLastRecvDate("w"), kNoRecvDate);
  // Delete returns 1 even with nothing open.
  EXPECT_EQ(DeleteWorkMembers("w"), 1);
  EXPECT_EQ(CountUnitTestCorrectResults(1, 2), 0);
  std::int32_t pageCount = -1;
  // The empty page keeps the envelope with zero counts and page size 10, and leaves out
  // "pageList".
  EXPECT_EQ(LoadMyFixUpJobPage(1, pageCount),
            R"({"data":{"page":1,"pageCount":0,"pageSize":10,"totalCount":0},"errcode":0,"msg":"success","ret":0})");
  EXPECT_EQ(pageCount, 0);
}

TEST_F(WorkRecordsDbTest, ABrokenOrForeignFileIsAnErrorNotACrash) {
  CloseWorkRecordsDb();
  const struct {
    const char* name;
    std::function<void(const std::string&)> make;
    bool opens;  // a database that is merely foreign opens; its saves fail
  } files[] = {
      {"garbage", [](const std::string& path) { testenv::WriteFile(path, "SQLite format 3" + std::string(5000, '\x01')); },
       false},
      {"text", [](const std::string& path) { testenv::WriteFile(path, "hello, this is no database\n"); }, false},
      {"a view where a table belongs",
       [](const std::string& path) {
         ZDbObj db;
         ASSERT_EQ(db.Open(path), 0);
         // A view named like one of the tables makes the open fail.
         ASSERT_TRUE(ZDbObj::IsOk(db.Execute("CREATE VIEW MyFixUpJob AS SELECT 1 AS WorkID")));
       },
       false},
      {"a table of another program under the same name",
       [](const std::string& path) {
         ZDbObj db;
         ASSERT_EQ(db.Open(path), 0);
         // A table named MyFixUpJob with other columns: the open succeeds, but the save fails and
         // the load finds nothing.
         ASSERT_TRUE(ZDbObj::IsOk(db.CreateTable("MyFixUpJob", "Name TEXT, Size INT")));
         ASSERT_TRUE(ZDbObj::IsOk(db.InsertValue("MyFixUpJob", {"x", 1})));
       },
       true},
  };
  // Each file gets a fresh user, 40001 to 40004.
  std::int32_t user = 40000;
  for (const auto& file : files) {
    ++user;
    const std::string path = GetWorkRecordsDbPath(user);
    ASSERT_TRUE(EnsureParentFolder(path));
    file.make(path);
    // Read before the open, so files that fail to open can be checked to be unchanged.
    const std::string before = testenv::ReadFile(path);
    EXPECT_EQ(OpenWorkRecordsDb(user), file.opens) << file.name;
    EXPECT_FALSE(SaveMyFixUpJob(WorkRecordsDb(), {{"w", Work(1, 1, "w", "w")}})) << file.name;
    EXPECT_EQ(LoadMyFixUpJob("w").json, "") << file.name;
    std::int32_t pageCount = -1;
    EXPECT_EQ(Parse(LoadMyFixUpJobPage(1, pageCount))["data"]["totalCount"].asInt(), 0) << file.name;
    if (!file.opens) {
      EXPECT_EQ(testenv::ReadFile(path), before) << file.name << ": the file is left as it was";
    }
  }
  // A failed open does not block the next one.
  ASSERT_TRUE(OpenWorkRecordsDb(kTeacher));  // the next opening works again
  ASSERT_TRUE(SaveStudentSubmitWorks(WorkRecordsDb(), "w", "[1]"));
  EXPECT_EQ(LoadStudentSubmitWorks("w"), "[1]");
}

TEST_F(WorkRecordsDbTest, ThreadsShareTheConnectionAndPagesStayWhole) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 40;
  std::vector<std::thread> threads;
  std::vector<int> mismatches(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &mismatches] {
      for (int round = 0; round < kRounds; ++round) {
        const std::string workId = std::to_string(t) + "-" + std::to_string(round);
        // Each thread and round gets a distinct batch, for example thread 2, round 5 gives 2005,
        // so the final count is 4 × 40 = 160.
        const int batchId = t * 1000 + round;
        SaveMyFixUpJob(WorkRecordsDb(), {{workId, Work(batchId, batchId, "t", workId)}});
        const std::string text = "{\"thread\":" + std::to_string(t) + ",\"round\":" + std::to_string(round) + "}";
        SaveUnitTestSubmitWorks(WorkRecordsDb(), t, 1, text);
        if (LoadUnitTestSubmitWorks(t, 1) != text) ++mismatches[t];
        // The work just saved must be found with its own batch despite the other threads writing.
        if (LoadMyFixUpJob(workId).batchId != batchId) ++mismatches[t];
        std::int32_t pageCount = 0;
        const Json::Value data = Parse(LoadMyFixUpJobPage(1, pageCount))["data"];
        // Every listed batch is whole: its one work is there.
        for (const Json::Value& batch : data["pageList"])
          if (batch["workList"].size() != 1) ++mismatches[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(kThreads, 0));
  std::int32_t pageCount = 0;
  // Every work from every thread ended up as its own batch.
  EXPECT_EQ(Parse(LoadMyFixUpJobPage(1, pageCount))["data"]["totalCount"].asInt(), kThreads * kRounds);
}

}  // namespace
