// Tests of the relation cache on real "userrelation.db" files: the file and
// its tables where the data-path rules put them, every cache text stored and
// read back byte for byte (quotes, Chinese, escapes), empty answers that keep
// the last good one, the rebuilt service-state answer, damaged files and
// threads sharing the one connection.
#include "store/user_relation_db.h"

#include <gtest/gtest.h>
#include <json/json.h>
#include <stdlib.h>

#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "shell/project_module_controller.h"
#include "testing/test_env.h"

namespace {

constexpr std::int32_t kTeacher = 10086;

// Answers as the service gives them and the client stores them.
const std::string kClassListAnswer =
    R"({"ret":0,"errcode":0,"msg":"success","data":[{"classId":501,"classType":1,"userRole":2,)"
    R"("className":"三年级(2)班 O'Neil's \"快乐\" 班","classAvatar":"http://img.example/a.png","gradeId":3}]})";
const std::string kMembersAnswer =
    R"({"ret":0,"errcode":0,"msg":"success","data":[{"userId":90001,"userRole":1,"userName":"李小'明",)"
    R"("avatar":"","phone":"13800000000","email":"x@example.com","duties":"班长\\副班长 \u4e00 😀"}]})";
// Newlines and spaces are part of this text, so reading back equal bytes shows the cache keeps the
// text as given and does not parse and rewrite it.
const std::string kSchoolAnswer =
    "{\n  \"ret\": 0, \"errcode\": 0, \"msg\": \"success\",\n  \"data\": [{\"schoolId\": 7, \"schoolName\": "
    "\"实验'小学\", \"period\": 6}]\n}";

// The Save and Load functions take no handle and act on whichever file OpenUserRelationDb opened
// last, so every case works on kTeacher's file unless it reopens or closes.
class UserRelationDb : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each case's file lives in the data home it started with.
    ForgetWorkRootForTesting();
    CProjectModuleController::GetInstance()->projectname = "BreloTest";
    ASSERT_TRUE(OpenUserRelationDb(kTeacher));
  }
  // Some cases close the file themselves, so closing must also work when nothing is open.
  void TearDown() override { CloseUserRelationDb(); }
};

// Reads the file through a connection of its own.
std::vector<std::pair<std::string, std::string>> TablesOf(const std::string& path) {
  // The file is opened through a second connection, so the result shows what the cache's
  // connection wrote to the file rather than what that connection alone sees.
  ZDbObj db;
  EXPECT_EQ(db.Open(path), 0);
  ZSqlite3_StmtObj stmt;
  // The sql column holds each CREATE statement exactly as it was run, and ordering by rowid gives
  // creation order, so comparing whole vectors checks names, order and column spacing.
  EXPECT_TRUE(ZDbObj::IsOk(db.Select("SELECT name, sql FROM sqlite_master WHERE type='table' ORDER BY rowid", stmt)));
  std::vector<std::pair<std::string, std::string>> tables;
  while (stmt.Step() == ZSqlite3_StmtObj::kRow) tables.emplace_back(stmt.Column_Text(0), stmt.Column_Text(1));
  return tables;
}

TEST_F(UserRelationDb, OpeningMakesTheUsersFolderAndTheSevenTablesOnceWithTheirColumnTexts) {
  const std::string path = GetUserRelationDbPath(kTeacher);
  // The path is the data home, two fixed folders, the project name, Data, the user id and the file
  // name, for example ".../Data/10086/userrelation.db" for kTeacher.
  EXPECT_EQ(path, std::string(getenv("XDG_DATA_HOME")) + "/UDisck/BreloTest/Data/10086/userrelation.db");
  const std::string user = "UserID    INT    PRIMARY KEY NOT NULL,Json      TEXT               NOT NULL";
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"SchoolList", user},
      {"MyClassList", user},
      {"StudentList", "ClassID   INT    PRIMARY KEY NOT NULL,Json      TEXT               NOT NULL"},
      {"StudentInfo", user},
      {"UserServices", "UserID    TEXT    NOT NULL,Json      TEXT    NOT NULL,PRIMARY KEY(UserID)"},
      {"ClassInfo", "ClassID    INT    NOT NULL,Json      TEXT    NOT NULL,PRIMARY KEY(ClassID)"},
      {"SelSchoolInfo",
       "ID    INT    NOT NULL,SchoolID    INT    NOT NULL,Period    INT    NOT NULL,SchoolName    TEXT    NOT NULL,"
       "SchoolAvator    TEXT    NOT NULL,AreaCode    TEXT    NOT NULL,Phone    TEXT    NOT NULL,"
       "SchoolMaster    TEXT    NOT NULL,PRIMARY KEY(ID)"},
  };
  std::vector<std::pair<std::string, std::string>> made;
  // SQLite stores each statement as CREATE TABLE, the name in double quotes, then the column text
  // in parentheses.
  for (const auto& [name, columns] : expected) made.emplace_back(name, "CREATE TABLE \"" + name + "\"(" + columns + ")");
  EXPECT_EQ(TablesOf(path), made);

  ASSERT_TRUE(SaveSchoolListJson(kTeacher, kSchoolAnswer));
  // Opening a file that already exists must neither create tables again nor drop rows, which the
  // school list saved just before shows.
  ASSERT_TRUE(OpenUserRelationDb(kTeacher));  // again: nothing new, nothing lost
  EXPECT_EQ(TablesOf(path), made);
  EXPECT_EQ(LoadSchoolListJson(kTeacher), kSchoolAnswer);
}

// Binds one keyed table's save and load so the loops below can run the same checks over five
// tables; emptyKeepsRow records whether saving "" returns false and keeps the old row, or returns
// true and leaves the key empty.
struct JsonCache {
  const char* table;
  std::function<bool(std::int32_t, const std::string&)> save;
  std::function<std::string(std::int32_t)> load;
  bool emptyKeepsRow;
};

// Only ClassInfo gives up its row on an empty answer; UserServices has a different call shape and
// is tested on its own below.
const JsonCache kCaches[] = {
    {"SchoolList", SaveSchoolListJson, LoadSchoolListJson, true},
    {"MyClassList", SaveMyClassListJson, LoadMyClassListJson, true},
    {"StudentList", SaveStudentListJson, LoadStudentListJson, true},
    {"StudentInfo", SaveStudentInfoJson, LoadStudentInfoJson, true},
    {"ClassInfo", SaveClassInfoJson, LoadClassInfoJson, false},
};

TEST_F(UserRelationDb, EveryCacheGivesBackItsTextByteForByteAndReplacesItPerKey) {
  // The lone quote and the text that looks like a statement must be stored as data. Each save to
  // key 501 replaces the previous one, so after the loop key 501 holds texts[4].
  const std::string texts[] = {kClassListAnswer, kMembersAnswer, kSchoolAnswer, "'", "''; DROP TABLE SchoolList; --"};
  for (const JsonCache& cache : kCaches) {
    // A key that was never stored loads as an empty string, not as an error.
    EXPECT_EQ(cache.load(501), "") << cache.table << ": nothing stored yet";
    for (const std::string& text : texts) {
      ASSERT_TRUE(cache.save(501, text)) << cache.table;
      EXPECT_EQ(cache.load(501), text) << cache.table;
    }
    // A negative key is stored like any other.
    ASSERT_TRUE(cache.save(-7, kMembersAnswer)) << cache.table;
    EXPECT_EQ(cache.load(-7), kMembersAnswer) << cache.table;
    EXPECT_EQ(cache.load(501), texts[4]) << cache.table << ": other keys stay";
    EXPECT_EQ(cache.load(502), "") << cache.table;
  }
  // Each table keeps its own rows under the same key.
  for (const JsonCache& cache : kCaches) ASSERT_TRUE(cache.save(1, std::string("from ") + cache.table));
  for (const JsonCache& cache : kCaches) EXPECT_EQ(cache.load(1), std::string("from ") + cache.table);
  // Still seven tables after every text, so the statement-like text removed no table and created
  // none.
  EXPECT_EQ(TablesOf(GetUserRelationDbPath(kTeacher)).size(), 7u);
}

TEST_F(UserRelationDb, AnEmptyAnswerKeepsTheLastGoodOneExceptForClassDetails) {
  for (const JsonCache& cache : kCaches) {
    ASSERT_TRUE(cache.save(8, kClassListAnswer)) << cache.table;
    // For example, ClassInfo: saving "" returns true and the next load gives ""; SchoolList: the
    // save returns false and the load still gives kClassListAnswer.
    EXPECT_EQ(cache.save(8, ""), !cache.emptyKeepsRow) << cache.table;
    EXPECT_EQ(cache.load(8), cache.emptyKeepsRow ? kClassListAnswer : "") << cache.table;
  }
}

// Uses EXPECT rather than ASSERT, so a text that does not parse fails the case but still returns
// whatever value the reader filled in, and the caller goes on.
Json::Value Parse(const std::string& text) {
  Json::Value value;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << text;
  return value;
}

TEST_F(UserRelationDb, ServiceStateAnswerIsRebuiltFromTheStoredUsersInTheServicesShape) {
  const std::string user12 = R"({"userId":12,"services":[{"ServiceTypeName":"同步'练习","IsVip":true}]})";
  const std::string user34 = R"({"userId":34,"services":[{"bExpired":false,"Price":9.5}]})";
  ASSERT_TRUE(SaveUserServicesJson({{12, user12}, {34, user34}, {56, "not JSON {"}, {78, "{} trailing"}}));

  // Keys come out sorted (data, errcode, msg, ret; IsVip before ServiceTypeName) and without
  // whitespace, so the answer is rebuilt from parsed values rather than pasted; the Chinese text
  // stays unescaped, and a trailing comma in the list is accepted.
  EXPECT_EQ(LoadUserServicesJson("12,"),
            R"({"data":[{"services":[{"IsVip":true,"ServiceTypeName":"同步'练习"}],"userId":12}],)"
            R"("errcode":0,"msg":"success","ret":0})");

  // With no matching user the answer leaves out "data" entirely instead of giving an empty array.
  const std::string noData = R"({"errcode":0,"msg":"success","ret":0})";
  struct Case {
    const char* list;
    std::set<int> users;  // empty: the answer has no "data"
  };
  // Spaces around ids and a leading zero ("012" matches 12) are accepted, and unknown ids are
  // dropped. An empty item, letters, parentheses or a semicolon anywhere make the whole list give
  // no data, even for the valid ids in it.
  const Case cases[] = {
      {"12,34,", {12, 34}},
      {"34,12", {12, 34}},
      {" 12 , 34", {12, 34}},
      {"012,99", {12}},
      {"12,56,78", {12}},  // stored texts that are not one JSON document are left out
      {"99,", {}},
      {"56", {}},
      {"", {}},
      {"12,,34", {}},
      {"12) OR 1=1 --", {}},
      {"12;DROP TABLE UserServices", {}},
      {"12,abc", {}},
  };
  for (const Case& c : cases) {
    const std::string answer = LoadUserServicesJson(c.list);
    if (c.users.empty()) {
      EXPECT_EQ(answer, noData) << c.list;
      continue;
    }
    // The order of the "data" elements is not checked, so users are compared as a set.
    const Json::Value parsed = Parse(answer);
    std::set<int> users;
    for (const Json::Value& element : parsed["data"]) users.insert(element["userId"].asInt());
    EXPECT_EQ(users, c.users) << c.list;
    // The size check catches a user listed twice, which the set alone would hide.
    EXPECT_EQ(parsed["data"].size(), c.users.size()) << c.list;
  }
  // A list with and without a trailing comma must give the same answer.
  EXPECT_EQ(LoadUserServicesJson("12,34"), LoadUserServicesJson("12,34,"));  // the table is still there
}

TEST_F(UserRelationDb, SavingServicesReplacesTheGivenUsersAndKeepsTheOthers) {
  ASSERT_TRUE(SaveUserServicesJson({{1, "[1]"}, {2, "[2]"}}));
  // An empty map returns false and changes nothing.
  EXPECT_FALSE(SaveUserServicesJson({}));
  // User 2 is replaced, user 3 is added and user 1 is left alone, so the values are 1, 22 and 3.
  ASSERT_TRUE(SaveUserServicesJson({{2, "[22]"}, {3, "[3]"}}));
  const Json::Value data = Parse(LoadUserServicesJson("1,2,3"))["data"];
  std::set<int> values;
  // Each stored text is a one-element array, so its first element shows which text that user
  // holds.
  for (const Json::Value& element : data) values.insert(element[0].asInt());
  EXPECT_EQ(values, (std::set<int>{1, 22, 3}));
}

TEST_F(UserRelationDb, ATextNestedTooDeeplyForTheReaderIsLeftOut) {
  // 100000 opening brackets followed by as many closing ones; the load drops this user alone and
  // still answers with user 6.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  ASSERT_TRUE(SaveUserServicesJson({{5, deep}, {6, "{\"ok\":1}"}}));
  EXPECT_EQ(LoadUserServicesJson("5,6"), R"({"data":[{"ok":1}],"errcode":0,"msg":"success","ret":0})");
}

TEST_F(UserRelationDb, EachUserHasAFileOfHisOwnAndOpeningAnotherClosesTheFirst) {
  ASSERT_TRUE(SaveMyClassListJson(kTeacher, "first teacher"));
  // Opening user 20000 while kTeacher's file is open switches every call to the new file, where
  // the key kTeacher has no row.
  ASSERT_TRUE(OpenUserRelationDb(20000));
  EXPECT_EQ(LoadMyClassListJson(kTeacher), "");
  ASSERT_TRUE(SaveMyClassListJson(kTeacher, "second file"));
  ASSERT_TRUE(OpenUserRelationDb(kTeacher));
  EXPECT_EQ(LoadMyClassListJson(kTeacher), "first teacher");
}

TEST_F(UserRelationDb, WithNoOpenFileLoadsAreEmptyAndSavesFail) {
  CloseUserRelationDb();
  // With no file open, saves return false, loads give "", and the service-state load still answers
  // with the envelope without "data".
  EXPECT_FALSE(SaveSchoolListJson(kTeacher, kSchoolAnswer));
  EXPECT_EQ(LoadSchoolListJson(kTeacher), "");
  EXPECT_FALSE(SaveUserServicesJson({{1, "[]"}}));
  EXPECT_EQ(LoadUserServicesJson("1"), R"({"errcode":0,"msg":"success","ret":0})");
}

TEST_F(UserRelationDb, ADamagedFileIsAnErrorThatLeavesTheFileAndLaterCallsSilentlyFail) {
  CloseUserRelationDb();
  const std::int32_t damagedUser = 30000;
  const std::string path = GetUserRelationDbPath(damagedUser);
  // Opening and closing once makes the folder and the file at that path, which are then
  // overwritten with the SQLite header string followed by filler bytes.
  ASSERT_TRUE(OpenUserRelationDb(damagedUser));
  CloseUserRelationDb();
  const std::string garbage = "SQLite format 3" + std::string(5000, '\x01');
  testenv::WriteFile(path, garbage);

  // The open fails, and after it every call behaves as if no file were open.
  EXPECT_FALSE(OpenUserRelationDb(damagedUser));
  EXPECT_FALSE(SaveStudentListJson(1, kMembersAnswer));
  EXPECT_EQ(LoadStudentListJson(1), "");
  EXPECT_EQ(LoadUserServicesJson("1,"), R"({"errcode":0,"msg":"success","ret":0})");
  // The failed open left the damaged bytes exactly as they were.
  EXPECT_EQ(testenv::ReadFile(path), garbage);

  // A failed open does not block the next one.
  ASSERT_TRUE(OpenUserRelationDb(kTeacher));  // the next opening works again
  ASSERT_TRUE(SaveStudentListJson(1, kMembersAnswer));
  EXPECT_EQ(LoadStudentListJson(1), kMembersAnswer);
}

TEST_F(UserRelationDb, ThreadsShareTheConnectionAndEachReadsWhatItLastWrote) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 60;
  std::vector<std::thread> threads;
  // One counter per thread, indexed by t, so no two threads write the same element.
  std::vector<int> mismatches(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &mismatches] {
      for (int round = 0; round < kRounds; ++round) {
        const std::string text = "{\"thread\":" + std::to_string(t) + ",\"round\":" + std::to_string(round) + "}";
        // The results of the saves are ignored; only the reads count. Each thread uses its own key
        // t, so the read must give back its own latest write even while other threads write.
        SaveStudentListJson(t, text);
        SaveUserServicesJson({{t, text}});
        if (LoadStudentListJson(t) != text) ++mismatches[t];
        const Json::Value data = Parse(LoadUserServicesJson(std::to_string(t)))["data"];
        if (data.size() != 1 || data[0]["round"].asInt() != round) ++mismatches[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Every thread must finish all 60 rounds with no mismatch.
  EXPECT_EQ(mismatches, std::vector<int>(kThreads, 0));
}

}  // namespace
