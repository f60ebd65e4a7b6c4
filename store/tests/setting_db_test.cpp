// Tests of "Setting.db" and "Upload.db" on real files: where they lie, their
// tables and column texts, the default school and the upload addresses
// saved and read back (quotes, Chinese), replacing rows, the saves that
// write nothing, older layouts migrated and the silent answers of files that
// cannot be used.
#include "store/setting_db.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

#include "shell/helpers_path.h"
#include "shell/project_module_controller.h"
#include "testing/test_env.h"
#include "store/tests/table_sql.h"

namespace {

// The user id whose folder appears in the expected paths below; the cases also use kTeacher + 1
// and kTeacher + 2 as other users, each of whom gets a file of their own.
constexpr std::int32_t kTeacher = 10086;

using store_test::TableSql;

// The name and master fields hold both single and double quotes, so the whole-record comparison
// after a read-back shows any quote that was lost, doubled or escaped in the stored text.
const SchoolRecord kSchool{7, 6, "实验'小学 \"一\"", "http://img.example/s.png", "110105", "010-8888", "王'校长"};

class SettingDbTest : public ::testing::Test {
 protected:
  // The project name must be set before any path is built, because it is one of the folders in the
  // expected Setting.db and Upload.db paths.
  void SetUp() override {
    // Each case's file lives in the data home it started with.
    ForgetWorkRootForTesting();
    CProjectModuleController::GetInstance()->projectname = "BreloTest";
  }
  // Opening, reading and saving share one connection that the caller never sees, so each case
  // closes it here and the next case starts with nothing open.
  void TearDown() override { CloseSettingDb(); }
};

TEST_F(SettingDbTest, OpeningMakesTheUsersFolderAndTheSchoolTable) {
  const std::string path = GetSettingDbPath(kTeacher);
  // The path is XDG_DATA_HOME, then fixed folders, then the project name from SetUp, then the user
  // id.
  EXPECT_EQ(path, std::string(getenv("XDG_DATA_HOME")) + "/UDisck/BreloTest/Data/10086/Setting.db");
  // The file is opened here with an explicit second argument and again below without one. Both
  // opens must succeed on the same file.
  ASSERT_TRUE(OpenSettingDb(kTeacher, ""));
  // The stored CREATE text is compared whole, spacing included, so any change to a column's name,
  // type, constraint or order fails here.
  EXPECT_EQ(TableSql(path, "SchoolInfo"),
            "CREATE TABLE \"SchoolInfo\"(Key                    TEXT      NOT NULL,SchoolID            INT      "
            "NOT NULL,Period                INT      NOT NULL,SchoolName     TEXT    NOT NULL,SchoolAvatar     TEXT "
            "   NOT NULL,AreaCode          TEXT    NOT NULL,Phone                TEXT    NOT NULL,SchoolMaster    "
            "TEXT    NOT NULL,PRIMARY KEY(Key))");
  // A second open on an existing file keeps the table and does not fail, and creating the tables
  // again also succeeds.
  ASSERT_TRUE(OpenSettingDb(kTeacher)) << "opening again keeps the table";
  EXPECT_TRUE(CreateSettingTables());
}

TEST_F(SettingDbTest, TheDefaultSchoolIsStoredReplacedAndReadBack) {
  ASSERT_TRUE(OpenSettingDb(kTeacher));
  // A file with no row still reads as success and leaves every field of the caller's record as it
  // was, so callers fill in their defaults before reading.
  SchoolRecord school{1, 2, "caller's", "", "", "", ""};
  EXPECT_TRUE(ZDbObj::IsOk(SchoolInfoFromDb(school)));
  EXPECT_EQ(school, (SchoolRecord{1, 2, "caller's", "", "", "", ""})) << "a new user has no default school";

  EXPECT_TRUE(ZDbObj::IsOk(SaveDefaultSchool(kSchool)));
  SchoolRecord read;
  SchoolInfoFromDb(read);
  EXPECT_EQ(read, kSchool);

  const SchoolRecord other{8, 4, "二中", "", "", "", ""};
  EXPECT_TRUE(ZDbObj::IsOk(SaveDefaultSchool(other)));
  SchoolInfoFromDb(read);
  EXPECT_EQ(read, other);
  // A separate connection counts the rows directly. With a single row, count(*) is 1 and Key comes
  // from that row, which shows a second save replaces the row under kDefaultSchoolKey instead of
  // adding one.
  ZDbObj db;
  ASSERT_EQ(db.Open(GetSettingDbPath(kTeacher)), 0);
  ZSqlite3_StmtObj stmt;
  ASSERT_TRUE(ZDbObj::IsOk(db.Select("SELECT Key, count(*) FROM SchoolInfo", stmt)));
  ASSERT_EQ(stmt.Step(), ZSqlite3_StmtObj::kRow);
  EXPECT_EQ(stmt.Column_Text(0), kDefaultSchoolKey);
  EXPECT_EQ(stmt.Column_Int(1), 1);

  // Each user has a file of their own.
  ASSERT_TRUE(OpenSettingDb(kTeacher + 1));
  // The second user's new file has no row, so the default-constructed record stays default.
  SchoolRecord fresh;
  SchoolInfoFromDb(fresh);
  EXPECT_EQ(fresh, SchoolRecord());
}

TEST_F(SettingDbTest, AnOlderSchoolTableGetsItsMissingColumns) {
  const std::string path = GetSettingDbPath(kTeacher);
  ASSERT_TRUE(OpenSettingDb(kTeacher));
  // The module's connection is closed so the raw connection below is the only one changing the
  // file.
  CloseSettingDb();
  {
    ZDbObj old;
    ASSERT_EQ(old.Open(path), 0);
    ASSERT_TRUE(ZDbObj::IsOk(old.Execute("DROP TABLE SchoolInfo")));
    ASSERT_TRUE(ZDbObj::IsOk(old.Execute(
        "CREATE TABLE SchoolInfo(Key TEXT NOT NULL, SchoolID INT NOT NULL, SchoolName TEXT NOT NULL, PRIMARY KEY(Key))")));
    // The key of this row must be the one the reader looks up, since the expected read-back below
    // holds its id and name. The columns the old layout lacked read back as empty text, and Period
    // reads back as 0.
    ASSERT_TRUE(ZDbObj::IsOk(old.Execute("INSERT INTO SchoolInfo VALUES('默认学校', 3, '老学校')")));
  }
  ASSERT_TRUE(OpenSettingDb(kTeacher));
  SchoolRecord read;
  SchoolInfoFromDb(read);
  EXPECT_EQ(read, (SchoolRecord{3, 0, "老学校", "", "", "", ""}));
  // After the migration, a full record saves into the added columns and reads back whole.
  EXPECT_TRUE(ZDbObj::IsOk(SaveDefaultSchool(kSchool)));
  SchoolInfoFromDb(read);
  EXPECT_EQ(read, kSchool);
}

TEST_F(SettingDbTest, FilesThatCannotBeUsedLeaveTheCallersRecordAlone) {
  struct Case {
    const char* label;
    std::function<void()> prepare;  // leaves the connection as the case needs
  };
  const std::string path = GetSettingDbPath(kTeacher);
  // The cases run in order. The garbage file that "not a database" writes stays in place, and the
  // key case uses a different user, so it does not depend on that file.
  const std::vector<Case> cases = {
      {"never opened", [] { CloseSettingDb(); }},
      {"not a database",
       [&] {
         testenv::WriteFile(path, std::string(2048, 'z'));
         EXPECT_FALSE(OpenSettingDb(kTeacher));
       }},
      {"a key the wrapper refuses", [] { EXPECT_FALSE(OpenSettingDb(kTeacher + 2, "secret")); }},
  };
  // The folder has to exist so that the garbage file can be written into it.
  ASSERT_TRUE(EnsureParentFolder(path));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    c.prepare();
    SchoolRecord school{1, 2, "caller's", "a", "b", "c", "d"};
    // Every case must fail both the read and the save, and the caller's record must come back
    // field for field as it went in.
    EXPECT_FALSE(ZDbObj::IsOk(SchoolInfoFromDb(school)));
    EXPECT_EQ(school, (SchoolRecord{1, 2, "caller's", "a", "b", "c", "d"}));
    EXPECT_FALSE(ZDbObj::IsOk(SaveDefaultSchool(kSchool)));
  }
  // Neither the failed open nor the failed saves repaired or overwrote the foreign bytes.
  EXPECT_EQ(testenv::ReadFile(path), std::string(2048, 'z'));
}

// ---- Upload.db -------------------------------------------------------------

TEST(UploadDb, AddressesAreStoredPerSubmissionAndKindAndReplaced) {
  // This suite has no fixture, so it does the same setup that SetUp does.
  ForgetWorkRootForTesting();
  CProjectModuleController::GetInstance()->projectname = "BreloTest";
  const std::string path = GetUploadDbPath(kTeacher);
  EXPECT_EQ(path, std::string(getenv("XDG_DATA_HOME")) + "/UDisck/BreloTest/Data/10086/Upload.db");
  ZDbObj db;
  // A result of 0 means success. The open also creates the missing user folder.
  ASSERT_EQ(OpenUploadDb(db, path), 0) << "the folder is made";
  // Before the first save there is no table, and a lookup answers with the empty address instead
  // of failing.
  EXPECT_EQ(LoadUploadUrl(db, "d1", "B卡"), "") << "no table yet";

  EXPECT_TRUE(SaveUploadRecord(db, "d1", "B卡", "http://img.example/a'1.jpg"));
  EXPECT_TRUE(SaveUploadRecord(db, "d1", "C卡", "http://img.example/c.jpg"));
  EXPECT_TRUE(SaveUploadRecord(db, "d2", "B卡", "http://img.example/d2.jpg"));
  EXPECT_EQ(TableSql(path, "UploadRecord"),
            "CREATE TABLE \"UploadRecord\"(DoWorkID    TEXT    NOT NULL,Describ     TEXT    NOT NULL,Url         "
            "TEXT    NOT NULL,PRIMARY KEY(DoWorkID,Describ))");
  EXPECT_EQ(LoadUploadUrl(db, "d1", "B卡"), "http://img.example/a'1.jpg");
  EXPECT_EQ(LoadUploadUrl(db, "d1", "C卡"), "http://img.example/c.jpg");
  EXPECT_EQ(LoadUploadUrl(db, "d1", "涂鸦"), "");
  // Quotes and an OR clause in the id are matched as plain text, so no row is found.
  EXPECT_EQ(LoadUploadUrl(db, "d1' OR '1'='1", "B卡"), "");

  // A save under an existing id and kind replaces the address, because the primary key is the pair
  // of the two.
  EXPECT_TRUE(SaveUploadRecord(db, "d1", "B卡", "http://img.example/new.jpg"));
  EXPECT_EQ(LoadUploadUrl(db, "d1", "B卡"), "http://img.example/new.jpg");

  // A second connection of a later upload reads what the first stored.
  ZDbObj later;
  // A second connection opened on the same path sees the rows the first one stored.
  ASSERT_EQ(ReopenDbAt(later, path), 0);
  EXPECT_EQ(LoadUploadUrl(later, "d2", "B卡"), "http://img.example/d2.jpg");
}

TEST(UploadDb, SavesWithAnEmptyTextWriteNothingAndMakeNoTable) {
  const std::string path = testenv::MakeTempDir("upload") + "/Upload.db";
  ZDbObj db;
  ASSERT_EQ(OpenUploadDb(db, path), 0);
  // Each of the three texts is left empty in turn. A save with any empty text returns false.
  const std::vector<std::vector<std::string>> cases = {{"", "B卡", "u"}, {"d", "", "u"}, {"d", "B卡", ""}};
  for (const auto& c : cases) EXPECT_FALSE(SaveUploadRecord(db, c[0], c[1], c[2])) << c[0] << "|" << c[1] << "|" << c[2];
  // A value of 0 means no table exists, so the refused saves did not even create the table.
  EXPECT_EQ(db.IsExistTable("UploadRecord"), 0);
}

TEST(UploadDb, AnOlderTableGetsItsAddressColumn) {
  const std::string path = testenv::MakeTempDir("upload") + "/Upload.db";
  {
    ZDbObj old;
    ASSERT_EQ(old.Open(path), 0);
    ASSERT_TRUE(ZDbObj::IsOk(old.Execute(
        "CREATE TABLE UploadRecord(DoWorkID TEXT NOT NULL, Describ TEXT NOT NULL, PRIMARY KEY(DoWorkID,Describ))")));
    ASSERT_TRUE(ZDbObj::IsOk(old.Execute("INSERT INTO UploadRecord VALUES('d1','B卡')")));
  }
  ZDbObj db;
  ASSERT_EQ(ReopenDbAt(db, path), 0);
  // Reopening added the Url column to the old table. The old row, which has no address, reads back
  // as empty text.
  EXPECT_EQ(db.IsExistColumn("UploadRecord", "Url"), 1);
  EXPECT_EQ(LoadUploadUrl(db, "d1", "B卡"), "");
  EXPECT_TRUE(SaveUploadRecord(db, "d1", "B卡", "http://x.example/1.jpg"));
  EXPECT_EQ(LoadUploadUrl(db, "d1", "B卡"), "http://x.example/1.jpg");
}

TEST(UploadDb, FilesThatCannotBeUsedAnswerTheEmptyAddress) {
  const std::string folder = testenv::MakeTempDir("upload");
  testenv::WriteFile(folder + "/foreign.db", std::string(1024, 'q'));
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"never opened", ""}, {"not a database", folder + "/foreign.db"}, {"a folder", folder}};
  for (const auto& [label, path] : cases) {
    SCOPED_TRACE(label);
    ZDbObj db;
    if (!path.empty()) {
      EXPECT_NE(ReopenDbAt(db, path), 0);
    }
    EXPECT_FALSE(SaveUploadRecord(db, "d1", "B卡", "u"));
    EXPECT_EQ(LoadUploadUrl(db, "d1", "B卡"), "");
  }
  // The failed reopen and save left the foreign file's bytes unchanged.
  EXPECT_EQ(testenv::ReadFile(folder + "/foreign.db"), std::string(1024, 'q'));
}

}  // namespace
