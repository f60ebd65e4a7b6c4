// Tests of the SQLite wrapper on real files: values of every type go in as
// bound parameters and come back unchanged, text that looks like SQL stays a
// value, transactions commit or roll back as a whole, and files that are not
// databases (or are damaged) give errors instead of crashes.
#include "platform/sqlbox/db_obj.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "testing/test_env.h"

namespace {

// These are compared against Open's return codes.
constexpr int kNotADatabase = 26;  // SQLITE_NOTADB
constexpr int kCannotOpen = 14;    // SQLITE_CANTOPEN
constexpr int kMisuse = 21;        // SQLITE_MISUSE

// Mixes single quotes, a doubled quote, a statement separator and a comment marker with non-ASCII
// text. If any write spliced it into SQL, the statement would fail or drop Items, so an unchanged
// round trip shows the value was bound.
const std::string kQuoted = "老师's \"作业\" O'Brien''; DROP TABLE Items; --";

std::string NewDbPath(const std::string& name = "test.db") { return testenv::MakeTempDir("db") + "/" + name; }

// stat succeeding means the path exists; this checks that a refused open or backup created no
// file.
bool PathExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// Each test starts with an open database holding Items (ID key, Name). path is kept so a second
// connection can open the same file.
class Sqlbox : public ::testing::Test {
 protected:
  void SetUp() override {
    path = NewDbPath();
    ASSERT_EQ(db.Open(path), 0) << db.LastError();
    ASSERT_TRUE(ZDbObj::IsOk(db.CreateTable("Items", "ID INT PRIMARY KEY NOT NULL, Name TEXT NOT NULL")));
  }

  // Takes the connection as a parameter so a test can read through a connection other than the
  // writer. Ordering by ID makes the expected vectors exact.
  std::vector<std::string> Names(ZDbObj& connection) {
    ZSqlite3_StmtObj stmt;
    EXPECT_TRUE(ZDbObj::IsOk(connection.Select("SELECT Name FROM Items ORDER BY ID", stmt)));
    std::vector<std::string> names;
    while (stmt.Step() == ZSqlite3_StmtObj::kRow) names.push_back(stmt.Column_Text(0));
    return names;
  }

  std::string path;
  ZDbObj db;
};

// Reads a value back in the storage class SQLite kept for it.
SqlValue::Variant ReadBack(ZDbObj& db, std::int64_t key) {
  ZSqlite3_StmtObj stmt;
  // typeof(V) is read first to choose the matching Column_ reader. SQLite's 'null' falls through
  // to monostate.
  EXPECT_TRUE(ZDbObj::IsOk(db.Select("SELECT typeof(V), V FROM AnyValue WHERE K=?", stmt, {key})));
  // The "<no row>" text matches none of the expected values, so a missing row fails the
  // comparison.
  if (stmt.Step() != ZSqlite3_StmtObj::kRow) return std::string("<no row>");
  const std::string type = stmt.Column_Text(0);
  if (type == "integer") return stmt.Column_Int64(1);
  if (type == "real") return stmt.Column_Double(1);
  if (type == "text") return stmt.Column_Text(1);
  if (type == "blob") return stmt.Column_Blob(1);
  return std::monostate{};
}

TEST(SqlboxValues, BoundValuesOfEveryTypeComeBackUnchanged) {
  ZDbObj db;
  ASSERT_EQ(db.Open(NewDbPath()), 0);
  // No declared type: SQLite keeps each value in the class it was bound as.
  ASSERT_TRUE(ZDbObj::IsOk(db.CreateTable("AnyValue", "K INTEGER PRIMARY KEY, V")));
  struct Case {
    const char* what;
    SqlValue value;
    SqlValue::Variant expected;
  };
  // 4000000000u fits in int64, so it does not wrap. 0.5f is exact in binary, so it equals 0.5. The
  // NUL case checks that Column_Text keeps bytes past the NUL. The empty blob reads back through
  // Column_Blob's null-pointer path as an empty vector.
  const Case cases[] = {
      {"null", SqlValue(), std::monostate{}},
      {"nullptr", nullptr, std::monostate{}},
      {"int", -42, std::int64_t{-42}},
      {"bool", true, std::int64_t{1}},
      {"unsigned", 4000000000u, std::int64_t{4000000000}},
      {"int64 max", std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max()},
      {"int64 min", std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::min()},
      {"double", 3.25, 3.25},
      {"float", 0.5f, 0.5},
      {"empty text", "", std::string()},
      {"quotes and Chinese", kQuoted, kQuoted},
      {"four-byte UTF-8", std::string("作业 😀 ü"), std::string("作业 😀 ü")},
      {"text with a NUL", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"blob", SqlValue::Blob{0, 1, 0xFF, 0, 39}, SqlValue::Blob{0, 1, 0xFF, 0, 39}},
      {"empty blob", SqlValue::Blob{}, SqlValue::Blob{}},
  };
  // key is incremented before use, so the 15 cases get keys 1 to 15, one row each.
  std::int64_t key = 0;
  for (const Case& c : cases) {
    ++key;
    // Values go in the table's column order, K then V.
    ASSERT_TRUE(ZDbObj::IsOk(db.InsertValue("AnyValue", {key, c.value}))) << c.what << ": " << db.LastError();
    EXPECT_EQ(ReadBack(db, key), c.expected) << c.what;
  }
}

TEST_F(Sqlbox, TextWithQuotesRoundTripsThroughEveryWriteOperation) {
  ASSERT_TRUE(ZDbObj::IsOk(db.InsertValue("Items", {1, kQuoted})));
  ASSERT_TRUE(ZDbObj::IsOk(db.ReplaceValue("Items", {2, "二" + kQuoted})));
  // The columns are named in the reverse of the table's order, so the values must follow the
  // names: ID 3, Name "三'".
  ASSERT_TRUE(ZDbObj::IsOk(db.ReplaceValue("Items", {"Name", "ID"}, {"三'", 3})));
  EXPECT_EQ(Names(db), (std::vector<std::string>{kQuoted, "二" + kQuoted, "三'"}));

  EXPECT_EQ(db.IsExistItemInTable("Items", "Name=?", {kQuoted}), ZDbObj::kYes);
  // "O'Brien" is only part of kQuoted, so the exact comparison finds no row.
  EXPECT_EQ(db.IsExistItemInTable("Items", "Name=?", {"O'Brien"}), ZDbObj::kNo);

  // Two parameters, one for the assignment and one for the where clause. Changes() == 1 shows only
  // ID 1 was touched.
  ASSERT_TRUE(ZDbObj::IsOk(db.UpdateValue("Items", "Name=? WHERE ID=?", {"一'改", 1})));
  EXPECT_EQ(db.Changes(), 1);
  ASSERT_TRUE(ZDbObj::IsOk(db.DeleteRecord("DELETE FROM Items WHERE Name=?", {"二" + kQuoted})));
  EXPECT_EQ(db.Changes(), 1);
  EXPECT_EQ(Names(db), (std::vector<std::string>{"一'改", "三'"}));

  ZSqlite3_StmtObj stmt;
  ASSERT_TRUE(ZDbObj::IsOk(db.Select("SELECT ID, Name FROM Items WHERE Name=?", stmt, {"三'"})));
  ASSERT_EQ(stmt.Step(), ZSqlite3_StmtObj::kRow);
  // Names match ignoring ASCII case: "id" finds ID and "NAME" finds Name.
  EXPECT_EQ(stmt.ColumnName_Int("id"), 3);
  EXPECT_EQ(stmt.ColumnName_Text("NAME"), "三'");
  EXPECT_EQ(stmt.ColumnName_Text("NoSuchColumn"), "");
}

TEST_F(Sqlbox, ReplaceKeepsOneRowPerKeyAndInsertRefusesATakenKey) {
  ASSERT_TRUE(ZDbObj::IsOk(db.ReplaceValue("Items", {7, "old"})));
  ASSERT_TRUE(ZDbObj::IsOk(db.ReplaceValue("Items", {7, "new"})));
  // Two replaces of key 7 leave one row holding the later value.
  EXPECT_EQ(Names(db), std::vector<std::string>{"new"});
  std::string status = db.InsertValue("Items", {7, "again"});
  EXPECT_FALSE(ZDbObj::IsOk(status));
  // rfind at position 0 checks that the status starts with "ERROR: ".
  EXPECT_EQ(status.rfind("ERROR: ", 0), 0u) << status;
  EXPECT_EQ(Names(db), std::vector<std::string>{"new"});
}

TEST_F(Sqlbox, StatementTextHoldsOneStatementAndEveryParameterNeedsAValue) {
  ASSERT_TRUE(ZDbObj::IsOk(db.InsertValue("Items", {1, "kept"})));
  struct Case {
    const char* what;
    std::string statement;
    SqlParams params;
  };
  // If the first half of the "second statement" case had run, row 1 would be gone. The checks
  // after the loop show that every case was refused whole.
  const Case cases[] = {
      {"second statement", "DELETE FROM Items WHERE ID=?; DROP TABLE Items", {1}},
      {"too few values", "DELETE FROM Items WHERE ID=? AND Name=?", {1}},
      {"too many values", "DELETE FROM Items WHERE ID=?", {1, 2}},
      {"not SQL", "this is not a statement", {}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) {
    std::string status = db.DeleteRecord(c.statement, c.params);
    EXPECT_FALSE(ZDbObj::IsOk(status)) << c.what;
    EXPECT_FALSE(db.LastError().empty()) << c.what;
  }
  EXPECT_EQ(db.IsExistTable("Items"), 1);
  EXPECT_EQ(Names(db), std::vector<std::string>{"kept"});
  EXPECT_TRUE(ZDbObj::IsOk(db.Execute("DELETE FROM Items WHERE ID=?;  \n", {1})));  // a closing ';' is fine
  EXPECT_TRUE(Names(db).empty());
}

TEST_F(Sqlbox, TablesAndColumnsAreFoundCreatedAndAdded) {
  EXPECT_EQ(db.IsExistTable("Items"), 1);
  EXPECT_EQ(db.IsExistTable("items"), 1);  // SQLite names ignore case
  EXPECT_EQ(db.IsExistTable("Other"), 0);
  EXPECT_EQ(db.IsExistColumn("Items", "Name"), 1);
  // Only 1 is defined as present, so absence is checked as "not 1".
  EXPECT_NE(db.IsExistColumn("Items", "Grade"), 1);
  ASSERT_TRUE(ZDbObj::IsOk(db.AddColumn("Items", "Grade INT NOT NULL DEFAULT 3")));
  EXPECT_EQ(db.IsExistColumn("Items", "Grade"), 1);
  EXPECT_FALSE(ZDbObj::IsOk(db.CreateTable("Items", "ID INT")));  // exists already
  // A name with a quote in it is still one identifier.
  ASSERT_TRUE(ZDbObj::IsOk(db.CreateTable("We\"ird 表", "K INT")));
  EXPECT_EQ(db.IsExistTable("We\"ird 表"), 1);
  ASSERT_TRUE(ZDbObj::IsOk(db.InsertValue("We\"ird 表", {5})));
  EXPECT_EQ(db.IsExistItemInTable("We\"ird 表", "K=?", {5}), ZDbObj::kYes);
}

TEST_F(Sqlbox, CommittedTransactionsPersistAndRolledBackOnesLeaveNoTrace) {
  ZDbObj other;
  // A second connection to the same file sees only committed data.
  ASSERT_EQ(other.Open(path), 0);

  ASSERT_TRUE(ZDbObj::IsOk(db.BeginTransaction()));
  EXPECT_TRUE(db.InTransaction());
  ASSERT_TRUE(ZDbObj::IsOk(db.InsertValue("Items", {1, "一"})));
  ASSERT_TRUE(ZDbObj::IsOk(db.InsertValue("Items", {2, "二"})));
  EXPECT_TRUE(Names(other).empty());  // nothing is visible before the commit
  ASSERT_TRUE(ZDbObj::IsOk(db.Commit()));
  EXPECT_FALSE(db.InTransaction());
  EXPECT_EQ(Names(other), (std::vector<std::string>{"一", "二"}));

  ASSERT_TRUE(ZDbObj::IsOk(db.BeginTransaction()));
  ASSERT_TRUE(ZDbObj::IsOk(db.InsertValue("Items", {3, "三"})));
  ASSERT_TRUE(ZDbObj::IsOk(db.DeleteRecord("DELETE FROM Items WHERE ID=?", {1})));
  // The rollback undoes both the insert of 3 and the delete of 1.
  ASSERT_TRUE(ZDbObj::IsOk(db.Rollback()));
  EXPECT_EQ(Names(db), (std::vector<std::string>{"一", "二"}));

  {
    ZDbTransaction transaction(db);
    ASSERT_TRUE(transaction.IsActive());
    ASSERT_TRUE(ZDbObj::IsOk(db.InsertValue("Items", {4, "四"})));
    // Key 2 is taken, so the insert fails. The scope then ends without Commit, and the destructor
    // rolls back row 4 as well.
    ASSERT_FALSE(ZDbObj::IsOk(db.InsertValue("Items", {2, "taken"})));  // a step fails: no commit
  }
  EXPECT_EQ(Names(db), (std::vector<std::string>{"一", "二"}));

  {
    ZDbTransaction transaction(db);
    ASSERT_TRUE(ZDbObj::IsOk(db.InsertValue("Items", {5, "五"})));
    ASSERT_TRUE(ZDbObj::IsOk(transaction.Commit()));
    // After a successful Commit the guard is inactive, so its destructor leaves the committed row
    // alone.
    EXPECT_FALSE(transaction.IsActive());
  }
  // Reopening shows the committed rows reached the file.
  db.Close();
  ASSERT_EQ(db.Open(path), 0);
  EXPECT_EQ(Names(db), (std::vector<std::string>{"一", "二", "五"}));
}

TEST_F(Sqlbox, RowsEndOnceAndReadsOutsideARowGiveEmptyValues) {
  ASSERT_TRUE(ZDbObj::IsOk(db.InsertValue("Items", {1, "one"})));
  ZSqlite3_StmtObj stmt;
  EXPECT_EQ(stmt.Step(), kMisuse);  // never prepared
  ASSERT_TRUE(ZDbObj::IsOk(db.Select("SELECT ID, Name FROM Items", stmt)));
  EXPECT_EQ(stmt.Column_Text(1), "");  // before the first step
  ASSERT_EQ(stmt.Step(), ZSqlite3_StmtObj::kRow);
  EXPECT_EQ(stmt.Column_Int(0), 1);
  // Column 2 is past the two-column result.
  EXPECT_EQ(stmt.Column_Text(2), "");
  EXPECT_EQ(stmt.Column_Int(-1), 0);
  // An out-of-range index counts as NULL.
  EXPECT_TRUE(stmt.Column_IsNull(9));
  EXPECT_EQ(stmt.Step(), ZSqlite3_StmtObj::kDone);
  EXPECT_EQ(stmt.Step(), ZSqlite3_StmtObj::kDone);  // not started over
  // After the end no row is current, so even a valid column reads empty.
  EXPECT_EQ(stmt.Column_Text(1), "");
}

TEST_F(Sqlbox, AStatementMayOutliveItsConnectionAndAClosedConnectionRefusesWork) {
  ASSERT_TRUE(ZDbObj::IsOk(db.InsertValue("Items", {1, "one"})));
  ZSqlite3_StmtObj stmt;
  ASSERT_TRUE(ZDbObj::IsOk(db.Select("SELECT Name FROM Items", stmt)));
  // The statement stays prepared after Close and still yields its row.
  db.Close();
  EXPECT_FALSE(db.IsOpen());
  ASSERT_EQ(stmt.Step(), ZSqlite3_StmtObj::kRow);
  EXPECT_EQ(stmt.Column_Text(0), "one");
  stmt.Finalize();

  EXPECT_FALSE(ZDbObj::IsOk(db.InsertValue("Items", {2, "two"})));
  // A closed connection fails before SQLite is reached, with this fixed message.
  EXPECT_EQ(db.LastError(), "database is not open");
  // 0 also covers failure, so a closed connection reports the table absent.
  EXPECT_EQ(db.IsExistTable("Items"), 0);
  EXPECT_FALSE(ZDbObj::IsOk(db.Select("SELECT Name FROM Items", stmt)));
  // The failed Select leaves stmt without a row to step to.
  EXPECT_NE(stmt.Step(), ZSqlite3_StmtObj::kRow);
}

TEST(SqlboxOpen, AKeyIsRefusedAndAnAbsentFileIsCreated) {
  const std::string path = NewDbPath("new.db");
  ZDbObj db;
  EXPECT_EQ(db.Open(path, "secret"), kMisuse);
  EXPECT_FALSE(db.IsOpen());
  // The key is refused before the file is touched, so no file appears.
  EXPECT_FALSE(PathExists(path));
  EXPECT_EQ(db.Open(path), 0);
  EXPECT_TRUE(db.IsOpen());
}

struct BadFile {
  const char* what;
  std::string bytes;
};

// gtest uses this to print the case's description instead of its bytes.
void PrintTo(const BadFile& file, std::ostream* out) { *out << file.what; }

class SqlboxBadFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(SqlboxBadFile, IsAnErrorAndIsLeftAsItWas) {
  const std::string path = NewDbPath("bad.db");
  testenv::WriteFile(path, GetParam().bytes);
  ZDbObj db;
  EXPECT_EQ(db.Open(path), kNotADatabase);
  EXPECT_FALSE(db.IsOpen());
  EXPECT_FALSE(db.LastError().empty());
  // The connection was left closed, so later work fails too.
  EXPECT_FALSE(ZDbObj::IsOk(db.CreateTable("T", "K INT")));
  // A refused open leaves the file byte for byte as it was.
  EXPECT_EQ(testenv::ReadFile(path), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SqlboxBadFile,
    ::testing::Values(BadFile{"text", "这不是数据库 at all, just words\n"},
                      BadFile{"filler", std::string(8192, '\xAB')},
                      BadFile{"header then garbage", std::string("SQLite format 3\0", 16) + std::string(4080, '\x7F')}),
    [](const auto& info) {
      // gtest parameter names allow only letters, digits and '_'. For example, "header then
      // garbage" becomes header_then_garbage.
      std::string name;
      for (char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST(SqlboxOpen, PathsThatCannotHoldADatabaseAreErrors) {
  const std::string folder = testenv::MakeTempDir("folder");
  // A folder, a path under absent folders, a path with an embedded NUL, and an empty path.
  const std::string cases[] = {folder, folder + "/missing/sub/x.db", std::string("a\0b", 3), ""};
  for (const std::string& path : cases) {
    ZDbObj db;
    EXPECT_NE(db.Open(path), 0) << path;
    EXPECT_FALSE(db.IsOpen()) << path;
  }
  ZDbObj db;
  // Only the folder case is checked for its exact code.
  EXPECT_EQ(db.Open(folder), kCannotOpen);
}

TEST(SqlboxOpen, ADamagedTableGivesAnErrorWhileItsRowsAreRead) {
  const std::string path = NewDbPath("damaged.db");
  {
    ZDbObj db;
    ASSERT_EQ(db.Open(path), 0);
    ASSERT_TRUE(ZDbObj::IsOk(db.CreateTable("Big", "ID INT PRIMARY KEY, Payload TEXT")));
    ZDbTransaction transaction(db);
    // One transaction holds all 400 rows of 300 bytes, enough to fill many pages.
    for (int id = 0; id < 400; ++id) ASSERT_TRUE(ZDbObj::IsOk(db.InsertValue("Big", {id, std::string(300, 'x')})));
    ASSERT_TRUE(ZDbObj::IsOk(transaction.Commit()));
  }
  // Page 2 is the table's root page (page size 4096): overwrite it.
  std::string bytes = testenv::ReadFile(path);
  // More than three pages, so the bytes 4096 to 8191 replaced next lie inside the file.
  ASSERT_GT(bytes.size(), 3u * 4096);
  bytes.replace(4096, 4096, std::string(4096, '\xCD'));
  testenv::WriteFile(path, bytes);

  ZDbObj db;
  ASSERT_EQ(db.Open(path), 0) << db.LastError();  // the schema page is intact
  ZSqlite3_StmtObj stmt;
  ASSERT_TRUE(ZDbObj::IsOk(db.Select("SELECT ID, Payload FROM Big", stmt)));
  int result = stmt.Step();
  int rows = 0;
  // The cap of 1000 ends the loop even if the damage made rows repeat.
  while (result == ZSqlite3_StmtObj::kRow && rows < 1000) {
    ++rows;
    result = stmt.Step();
  }
  // The loop must end with an error code, neither DONE nor a row, before all 400 rows are read.
  EXPECT_NE(result, ZSqlite3_StmtObj::kDone);
  EXPECT_NE(result, ZSqlite3_StmtObj::kRow);
  EXPECT_LT(rows, 400);
}

}  // namespace

TEST_F(Sqlbox, ABackupHoldsEveryCommittedRowAndReplacesWhatTheTargetHeld) {
  for (int id = 1; id <= 300; ++id) ASSERT_TRUE(ZDbObj::IsOk(db.InsertValue("Items", {id, kQuoted + std::to_string(id)})));
  const std::string target = NewDbPath("copy.db");
  {
    ZDbObj old;
    // The target already holds a database with a Stale table. Its absence in the copy shows the
    // backup replaced it.
    ASSERT_EQ(old.Open(target), 0);
    ASSERT_TRUE(ZDbObj::IsOk(old.CreateTable("Stale", "K INT")));
  }
  ASSERT_TRUE(ZDbObj::IsOk(db.BackupTo(target))) << db.LastError();
  // Rows written after the copy are not in it.
  ASSERT_TRUE(ZDbObj::IsOk(db.InsertValue("Items", {301, "later"})));
  ZDbObj copy;
  ASSERT_EQ(copy.Open(target), 0);
  EXPECT_EQ(Names(copy).size(), 300u);
  EXPECT_EQ(Names(copy).back(), kQuoted + "300");
  EXPECT_EQ(copy.IsExistTable("Stale"), 0);
  ZSqlite3_StmtObj check;
  // SQLite's integrity_check answers a single "ok" row for a sound file.
  ASSERT_TRUE(ZDbObj::IsOk(copy.Select("PRAGMA integrity_check", check)));
  ASSERT_EQ(check.Step(), ZSqlite3_StmtObj::kRow);
  EXPECT_EQ(check.Column_Text(0), "ok");
}

TEST_F(Sqlbox, ABackupTakenWhileAnotherConnectionWritesHoldsTheLastCommittedState) {
  ASSERT_TRUE(ZDbObj::IsOk(db.InsertValue("Items", {1, "one"})));
  ZDbObj writer;
  ASSERT_EQ(writer.Open(path), 0);
  const std::string target = NewDbPath("copy.db");
  {
    // writer holds an open transaction with row 7 uncommitted while db takes the backup.
    ZDbTransaction open(writer);
    ASSERT_TRUE(open.IsActive());
    ASSERT_TRUE(ZDbObj::IsOk(writer.InsertValue("Items", {7, "seven"})));
    ASSERT_TRUE(ZDbObj::IsOk(db.BackupTo(target))) << db.LastError();
    EXPECT_TRUE(ZDbObj::IsOk(open.Commit()));
  }
  ZDbObj copy;
  ASSERT_EQ(copy.Open(target), 0);
  // The copy has only the row committed before the backup, not the writer's pending row 7.
  EXPECT_EQ(Names(copy), std::vector<std::string>{"one"});
  // After the writer commits, the source connection sees both rows.
  EXPECT_EQ(Names(db), (std::vector<std::string>{"one", "seven"}));
}

TEST(SqlboxBackup, NeedsAnOpenDatabaseAndATargetThatCanHoldOne) {
  const std::string folder = testenv::MakeTempDir("folder");
  ZDbObj closed;
  // A closed connection fails the backup without creating the target file.
  EXPECT_FALSE(ZDbObj::IsOk(closed.BackupTo(folder + "/x.db")));
  EXPECT_FALSE(PathExists(folder + "/x.db"));

  ZDbObj db;
  ASSERT_EQ(db.Open(folder + "/source.db"), 0);
  ASSERT_TRUE(ZDbObj::IsOk(db.CreateTable("T", "K INT")));
  const std::string text = folder + "/text.db";
  testenv::WriteFile(text, std::string(8192, '\xAB'));
  // The targets are a folder, a path under an absent folder, a file of non-database bytes, and an
  // empty path.
  for (const std::string& target : {folder, folder + "/missing/x.db", text, std::string()}) {
    EXPECT_FALSE(ZDbObj::IsOk(db.BackupTo(target))) << target;
  }
}
