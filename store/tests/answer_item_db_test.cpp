// Tests of the exam results database on real "AnswerItemV3.db" files: the
// tables with their column texts, exam names and result rows saved and read
// back (quotes, Chinese), updates against inserts, one transaction per
// save, older layouts migrated, and the silent answers of a closed or
// damaged file.
#include "store/answer_item_db.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "shell/project_module_controller.h"
#include "testing/test_env.h"
#include "store/tests/table_sql.h"

namespace {

using store_test::TableSql;

// Each test gets a fresh temporary folder with a database opened in it, so no test sees another's
// tables.
class AnswerItemDb : public ::testing::Test {
 protected:
  void SetUp() override {
    path = testenv::MakeTempDir("exam") + "/" + kAnswerItemDbFileName;
    ASSERT_EQ(OpenAnswerItemDbAt(handle, path), 0);
  }
  std::string path;
  ZLockedDbObj handle;
};

TEST_F(AnswerItemDb, TablesAreMadeByTheFirstSavesWithTheirColumnTexts) {
  // Opening alone makes no ExaminationTable, so its schema text is expected to be empty.
  EXPECT_EQ(TableSql(path, "ExaminationTable"), "");
  // Table names carry the class and code ids as signed decimals, so a negative id stays in the
  // name.
  EXPECT_EQ(MakeExamResultTableName(5, 12), "ClassID_5_CodeID_12");
  EXPECT_EQ(MakeExamResultTableName(-1, 0), "ClassID_-1_CodeID_0");

  EXPECT_TRUE(ZDbObj::IsOk(CreateExaminationTable(handle, 5, 12, "第一单元")));
  EXPECT_EQ(TableSql(path, "ExaminationTable"),
            "CREATE TABLE \"ExaminationTable\"(ClassID    INT    NOT NULL,CodeID     INT    NOT NULL,"
            "Name       TEXT   NOT NULL,PRIMARY KEY(ClassID,CodeID))");
  EXPECT_EQ(SaveExamResults(handle, 5, 12, {}), ZDbObj::kOk) << "no rows: the creation's answer";
  EXPECT_EQ(SaveExamResults(handle, 5, 12, {}), "") << "no rows, table there: the empty text";
  // The result table's columns must match exactly, spacing included, with (StudentId, Version) as
  // the key that later saves update by.
  EXPECT_EQ(TableSql(path, "ClassID_5_CodeID_12"),
            "CREATE TABLE \"ClassID_5_CodeID_12\"(StudentId  INT    NOT NULL,Version    TEXT   NOT NULL,"
            "Desc       TEXT   NOT NULL,ShowId     TEXT   NOT NULL,Score      INT    NOT NULL,"
            "Result     INT    NOT NULL,Number     INT    NOT NULL,PRIMARY KEY(StudentId,Version))");
}

TEST_F(AnswerItemDb, ExamNamesAreKeptPerClassWithTheLastNameWinning) {
  // Loading clears the vector first: the stale entry must not survive even when there is no table.
  std::vector<ExamRecord> exams{{99, "stale"}};
  EXPECT_EQ(LoadExaminations(handle, 5, exams), kLoadSucceeded);
  EXPECT_TRUE(exams.empty()) << "no table yet";

  CreateExaminationTable(handle, 5, 12, "first");
  // A name with quotes, a semicolon and SQL words must come back unchanged and must not run as
  // SQL.
  CreateExaminationTable(handle, 5, 13, "O'Neil's \"单元\" 测试; DROP TABLE x");
  CreateExaminationTable(handle, 6, 12, "other class");
  // Saving (5, 12) again replaces its name instead of adding a row; the expected list then puts 13
  // before 12.
  CreateExaminationTable(handle, 5, 12, "renamed");

  EXPECT_EQ(LoadExaminations(handle, 5, exams), kLoadSucceeded);
  EXPECT_EQ(exams, (std::vector<ExamRecord>{{13, "O'Neil's \"单元\" 测试; DROP TABLE x"}, {12, "renamed"}}));
  EXPECT_EQ(LoadExaminations(handle, 6, exams), kLoadSucceeded);
  EXPECT_EQ(exams, (std::vector<ExamRecord>{{12, "other class"}}));
  EXPECT_EQ(LoadExaminations(handle, 7, exams), kLoadSucceeded);
  EXPECT_TRUE(exams.empty());
}

TEST_F(AnswerItemDb, ResultsUpdateStoredItemsAndInsertNewOnes) {
  const std::vector<ExamResultRow> first = {
      {"1.1", "选择'题", "1", 90001, 2, 1, 1},
      {"1.2", "填空", "2", 90001, 0, 0, 2},
      {"1.1", "选择'题", "1", 90002, 2, 1, 1},
  };
  EXPECT_TRUE(ZDbObj::IsOk(SaveExamResults(handle, 5, 12, first)));
  // The placeholder row checks that loading replaces the vector's contents.
  std::vector<ExamResultRow> rows{{"x", "", "", 0, 0, 0, 0}};
  EXPECT_EQ(LoadExamResults(handle, 5, 12, rows), kLoadSucceeded);
  EXPECT_EQ(rows, first);

  const std::vector<ExamResultRow> second = {
      {"1.2", "填空 corrected", "2b", 90001, 3, 1, 7},  // stored: updated in place
      {"2.1", "作文", "3", 90002, 10, 1, 3},           // new pair: inserted
  };
  EXPECT_TRUE(ZDbObj::IsOk(SaveExamResults(handle, 5, 12, second)));
  EXPECT_EQ(LoadExamResults(handle, 5, 12, rows), kLoadSucceeded);
  // The updated row keeps first[1]'s position, while the new pair follows all the stored rows.
  EXPECT_EQ(rows, (std::vector<ExamResultRow>{first[0], second[0], first[2], second[1]}));

  EXPECT_EQ(LoadExamResults(handle, 5, 99, rows), kLoadSucceeded);
  EXPECT_TRUE(rows.empty()) << "an exam without a table reads as no rows";
}

TEST_F(AnswerItemDb, ALargeSaveStoresEveryRowAndLeavesNoTransactionOpen) {
  std::vector<ExamResultRow> many;
  // 500 rows over 50 students with a distinct version each, so every row is its own key and none
  // overwrites another.
  for (int i = 0; i < 500; ++i) many.push_back({"v" + std::to_string(i), "d", "s", 1000 + i % 50, i, i % 2, i});
  // The save's answer is not checked here: what matters is that all 500 rows land and no
  // transaction stays open.
  SaveExamResults(handle, 1, 1, many);
  EXPECT_FALSE(handle.db.InTransaction());
  std::vector<ExamResultRow> rows;
  LoadExamResults(handle, 1, 1, rows);
  EXPECT_EQ(rows, many);
}

TEST_F(AnswerItemDb, AFailingRowDoesNotStopTheOthers) {
  SaveExamResults(handle, 5, 12, {});
  // A trigger refuses one student's row, as a damaged or foreign file might.
  ASSERT_TRUE(ZDbObj::IsOk(handle.db.Execute(
      "CREATE TRIGGER refuse BEFORE INSERT ON ClassID_5_CodeID_12 WHEN NEW.StudentId=2 "
      "BEGIN SELECT RAISE(ABORT,'refused'); END")));
  // Three rows for students 1, 2 and 3; only the middle one meets the trigger.
  const std::vector<ExamResultRow> rows = {{"a", "", "", 1, 1, 1, 1}, {"a", "", "", 2, 1, 1, 1}, {"a", "", "", 3, 1, 1, 1}};
  EXPECT_TRUE(ZDbObj::IsOk(SaveExamResults(handle, 5, 12, rows))) << "the last row's answer";
  std::vector<ExamResultRow> stored;
  LoadExamResults(handle, 5, 12, stored);
  // The refused row is skipped while the rows before and after it are kept, and the transaction
  // still ends.
  EXPECT_EQ(stored, (std::vector<ExamResultRow>{rows[0], rows[2]}));
  EXPECT_FALSE(handle.db.InTransaction());
}

TEST(AnswerItemDbMigration, OlderTablesGetTheirMissingColumnsAndReadByName) {
  // Builds a file in an older layout by hand: the exam table without Name, and the result table
  // without Desc, ShowId and Number.
  const std::string path = testenv::MakeTempDir("old") + "/" + kAnswerItemDbFileName;
  {
    ZDbObj old;
    ASSERT_EQ(old.Open(path), 0);
    ASSERT_TRUE(ZDbObj::IsOk(old.Execute("CREATE TABLE ExaminationTable(ClassID INT NOT NULL, CodeID INT NOT NULL, "
                                         "PRIMARY KEY(ClassID,CodeID))")));
    ASSERT_TRUE(ZDbObj::IsOk(old.Execute("INSERT INTO ExaminationTable VALUES(5,12)")));
    ASSERT_TRUE(ZDbObj::IsOk(old.Execute("CREATE TABLE ClassID_5_CodeID_12(StudentId INT NOT NULL, Version TEXT NOT "
                                         "NULL, Score INT NOT NULL, Result INT NOT NULL, PRIMARY KEY(StudentId,Version))")));
    ASSERT_TRUE(ZDbObj::IsOk(old.Execute("INSERT INTO ClassID_5_CodeID_12 VALUES(90001,'1.1',4,1)")));
  }
  ZLockedDbObj handle;
  ASSERT_EQ(OpenAnswerItemDbAt(handle, path), 0);
  std::vector<ExamRecord> exams;
  LoadExaminations(handle, 5, exams);
  // Opening adds the missing columns; the old exam row reads with an empty name.
  EXPECT_EQ(exams, (std::vector<ExamRecord>{{12, ""}}));
  std::vector<ExamResultRow> rows;
  LoadExamResults(handle, 5, 12, rows);
  // Columns are read by name, so the old row's added text columns read empty and Number reads 0.
  EXPECT_EQ(rows, (std::vector<ExamResultRow>{{"1.1", "", "", 90001, 4, 1, 0}}));

  const ExamResultRow updated{"1.1", "选择", "7", 90001, 5, 0, 3};
  // Saving and naming work on the migrated tables, replacing the old row and giving the exam its
  // name.
  EXPECT_TRUE(ZDbObj::IsOk(SaveExamResults(handle, 5, 12, {updated})));
  EXPECT_TRUE(ZDbObj::IsOk(CreateExaminationTable(handle, 5, 12, "named")));
  LoadExamResults(handle, 5, 12, rows);
  EXPECT_EQ(rows, std::vector<ExamResultRow>{updated});
  LoadExaminations(handle, 5, exams);
  EXPECT_EQ(exams, (std::vector<ExamRecord>{{12, "named"}}));
}

TEST(AnswerItemDbFailures, ClosedOrDamagedFilesAnswerSilently) {
  const std::string folder = testenv::MakeTempDir("bad");
  // A file of 4,096 'x' bytes stands for a foreign file that is not a database.
  testenv::WriteFile(folder + "/notadb", std::string(4096, 'x'));
  struct Case {
    const char* label;
    std::string path;  // empty: never opened
    bool opens;
  };
  // A handle never opened, a non-database file and a folder must all fail to open and then answer
  // every call the same way.
  const std::vector<Case> cases = {
      {"never opened", "", false},
      {"not a database", folder + "/notadb", false},
      {"a folder", folder, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ZLockedDbObj handle;
    if (!c.path.empty()) {
      EXPECT_EQ(OpenAnswerItemDbAt(handle, c.path) == 0, c.opens);
    }
    std::vector<ExamRecord> exams{{1, "x"}};
    std::vector<ExamResultRow> rows{{"x", "", "", 0, 0, 0, 0}};
    // Loads still report success with emptied vectors, while creating and saving report failure.
    EXPECT_EQ(LoadExaminations(handle, 5, exams), kLoadSucceeded);
    EXPECT_TRUE(exams.empty());
    EXPECT_EQ(LoadExamResults(handle, 5, 12, rows), kLoadSucceeded);
    EXPECT_TRUE(rows.empty());
    EXPECT_FALSE(ZDbObj::IsOk(CreateExaminationTable(handle, 5, 12, "n")));
    EXPECT_FALSE(ZDbObj::IsOk(SaveExamResults(handle, 5, 12, {{"a", "", "", 1, 1, 1, 1}})));
  }
  EXPECT_EQ(testenv::ReadFile(folder + "/notadb"), std::string(4096, 'x')) << "a foreign file is not overwritten";
}

TEST(AnswerItemDbThreads, SavesFromSeveralThreadsAllArrive) {
  ZLockedDbObj handle;
  ASSERT_EQ(OpenAnswerItemDbAt(handle, testenv::MakeTempDir("threads") + "/" + kAnswerItemDbFileName), 0);
  std::vector<std::thread> threads;
  // Four threads share one handle; each saves 25 rows to (1, 1) under its own student id t with
  // versions 0 to 24, and makes 25 exams for class t.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&handle, t] {
      for (int i = 0; i < 25; ++i) {
        SaveExamResults(handle, 1, 1, {{std::to_string(i), "d", "s", t, i, 0, 0}});
        CreateExaminationTable(handle, t, i, "exam");
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::vector<ExamResultRow> rows;
  LoadExamResults(handle, 1, 1, rows);
  // 4 × 25 distinct (StudentId, Version) pairs give 100 rows, so no save was lost.
  EXPECT_EQ(rows.size(), 100u);
  std::vector<ExamRecord> exams;
  LoadExaminations(handle, 3, exams);
  // Class 3 received codes 0 to 24, from thread 3 alone.
  EXPECT_EQ(exams.size(), 25u);
}

}  // namespace
