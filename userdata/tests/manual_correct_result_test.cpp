// Hand-correction reports merged into listening-speaking and online-answer
// records (scores and assessments read in the C form whatever the locale,
// anything but a finite number taken as 0), and the write-out of changed
// records: the answer file byte for byte, replaced whole; the record stored
// into the user object's details and saved in a real "workrecords.db"; a
// second write-out without reports doing nothing; and a file that cannot be
// written logged and reported, its record keeping the changed mark (stored
// and saved so) until a later write-out writes the file; and answer files on
// a drive that refuses modes.
#include "userdata/manual_correct_result.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "correct/correct_result_json.h"
#include "platform/win/tests/mode_refusal.h"
#include "shell/project_module_controller.h"
#include "userdata/tests/work_details_test_support.h"
#include "userdata/user_obj.h"
#include "store/work_records_db.h"
#include "testing/locales.h"

namespace {

using details_test::Record;
using details_test::UserLogLines;

constexpr std::int32_t kTeacher = 10086;

// The two kinds of hand-corrected work, handled alike through these.
struct Kind {
  const char* name;
  std::int32_t moduleId;
  void (*apply)(const ManualCorrectReport&, DoWorkRecord&);
  bool (*writeOut)(DoWorkRecord*);
};

const Kind kKinds[] = {
    {"listening-speaking", kModuleListenSpeak, ApplyListenSpeakCorrectContents, ApplyManualCorrectResult},
    {"online answer", kModuleOnlineAnswer, ApplyWorkAnswers, ApplyManualCorrectResult2},
};

// Any module other than listening-speaking reaches the online-answer content, so the helpers rely
// on the record's module id.
template <typename Visit>
void WithContent(DoWorkRecord& record, Visit visit) {
  if (record.nModuleId == kModuleListenSpeak)
    visit(record.AnswersContentOfTingShuoMoKao);
  else
    visit(record.AnswersContentOfOnlineAnswer);
}

struct Item {
  float score;
  std::int32_t assess;
  bool operator==(const Item&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Item& item) {
  return out << "(" << item.score << ", " << item.assess << ")";
}

// Takes the record by value so WithContent can bind a non-const reference; it also checks that
// each item's version id matches its key.
std::map<std::string, Item> Items(DoWorkRecord record) {
  std::map<std::string, Item> items;
  WithContent(record, [&](auto& content) {
    for (const auto& [key, item] : content.scores.mapContentItem) {
      EXPECT_EQ(item.strVersionID, key);
      items[key] = {item.nScore, item.nAssess};
    }
  });
  return items;
}

float Total(DoWorkRecord record) {
  float total = 0.0f;
  WithContent(record, [&](auto& content) { total = content.scores.fActualScore; });
  return total;
}

// operator[] creates the item when it is absent, so this adds or overwrites.
void AddItem(DoWorkRecord& record, const std::string& versionId, float score, std::int32_t assess) {
  WithContent(record, [&](auto& content) {
    auto& item = content.scores.mapContentItem[versionId];
    item.strVersionID = versionId;
    item.nScore = score;
    item.nAssess = assess;
  });
}

void SetAnswersFile(DoWorkRecord& record, const std::string& path) {
  WithContent(record, [&](auto& content) { content.strUserAnswersJsonFile = path; });
}

// The assessment text, the score text and the version id fill the report's second, third and sixth
// fields; the others are fixed, with "dw" as the doWork id.
ManualCorrectReport Report(const std::string& assess, const std::string& score, const std::string& versionId) {
  return {"5", assess, score, "", "", versionId, "", "dw"};
}

// A submission of a published homework with two corrected items and a
// stored total that is not their sum, as a service's total may be.
DoWorkRecord Submission(const Kind& kind, const std::string& doWorkId) {
  // Items a (2.0, 1) and b (3.5, 2) sum to 5.5, while the stored total is 10.0, so the cases can
  // show when the total is summed anew and when it is only raised.
  DoWorkRecord record = Record(kind.moduleId, doWorkId, 5, "v");
  record.eWorkType = kWorkTypeMyJob;
  record.strWorkId = std::string("w-") + doWorkId;
  AddItem(record, "a", 2.0f, 1);
  AddItem(record, "b", 3.5f, 2);
  WithContent(record, [](auto& content) { content.scores.fActualScore = 10.0f; });
  return record;
}

TEST(ManualCorrectMerge, ReportsSetOrAddItemsAndMarkTheRecord) {
  struct Case {
    const char* name;
    std::vector<ManualCorrectReport> reports;
    std::map<std::string, Item> items;
    float total;
  } cases[] = {
      {"a report overwrites score and assessment; the total is summed anew",
       {Report("3", "4.25", "a")}, {{"a", {4.25f, 3}}, {"b", {3.5f, 2}}}, 7.75f},
      {"a second report for the item overwrites the first",
       {Report("3", "4.25", "a"), Report("2", "1.5", "a")}, {{"a", {1.5f, 2}}, {"b", {3.5f, 2}}}, 5.0f},
      {"the sum is taken to cents",
       {Report("1", "1.004", "a"), Report("1", "1.004", "b")}, {{"a", {1.004f, 1}}, {"b", {1.004f, 1}}}, 2.01f},
      {"a new item raises the total by its score only",
       {Report("4", "2.5", "c")}, {{"a", {2.0f, 1}}, {"b", {3.5f, 2}}, {"c", {2.5f, 4}}}, 12.5f},
      {"a new item, then a report for an old one: summed anew",
       {Report("4", "2.5", "c"), Report("1", "2", "a")}, {{"a", {2.0f, 1}}, {"b", {3.5f, 2}}, {"c", {2.5f, 4}}}, 8.0f},
      {"texts that hold no number count as 0",
       {Report("x", "abc", "a")}, {{"a", {0.0f, 0}}, {"b", {3.5f, 2}}}, 3.5f},
      {"empty texts count as 0", {Report("", "", "b")}, {{"a", {2.0f, 1}}, {"b", {0.0f, 0}}}, 2.0f},
      {"nan counts as 0", {Report("1", "nan", "a")}, {{"a", {0.0f, 1}}, {"b", {3.5f, 2}}}, 3.5f},
      {"inf counts as 0", {Report("1", "inf", "a")}, {{"a", {0.0f, 1}}, {"b", {3.5f, 2}}}, 3.5f},
      {"-INFINITY counts as 0", {Report("1", "-INFINITY", "a")}, {{"a", {0.0f, 1}}, {"b", {3.5f, 2}}}, 3.5f},
      {"a number past a float's range counts as 0",
       {Report("1", "1e39", "a")}, {{"a", {0.0f, 1}}, {"b", {3.5f, 2}}}, 3.5f},
      {"a number past a double's range counts as 0",
       {Report("1", "1e400", "a")}, {{"a", {0.0f, 1}}, {"b", {3.5f, 2}}}, 3.5f},
      {"a new item with a non-finite score adds 0",
       {Report("2", "nan", "c")}, {{"a", {2.0f, 1}}, {"b", {3.5f, 2}}, {"c", {0.0f, 2}}}, 10.0f},
      {"blanks and '+' before a number are read as a C reader would",
       {Report(" 3", " +2.5", "a")}, {{"a", {2.5f, 3}}, {"b", {3.5f, 2}}}, 6.0f},
      {"what follows the number is ignored; an assessment is whole",
       {Report("2.9", "7.5分", "a")}, {{"a", {7.5f, 2}}, {"b", {3.5f, 2}}}, 11.0f},
      {"an assessment past 32 bits counts as 0",
       {Report("99999999999", "1", "a")}, {{"a", {1.0f, 0}}, {"b", {3.5f, 2}}}, 4.5f},
      {"negative texts are taken as they are",
       {Report("-1", "-0.5", "a")}, {{"a", {-0.5f, -1}}, {"b", {3.5f, 2}}}, 3.0f},
  };
  for (const Kind& kind : kKinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kind.name) + ": " + c.name);
      DoWorkRecord record = Submission(kind, "dw");
      const DoWorkRecord before = record;
      // The reports are applied in order to a fresh submission, so each case starts from the same
      // items and total.
      for (const ManualCorrectReport& report : c.reports) kind.apply(report, record);
      EXPECT_EQ(Items(record), c.items);
      EXPECT_FLOAT_EQ(Total(record), c.total);
      EXPECT_EQ(record.bSubjectiveHadCorrected, 1);
      EXPECT_EQ(record.bCorrectResultHasModify, 1);
      // Nothing else of the record moves.
      DoWorkRecord rest = record;
      rest.bSubjectiveHadCorrected = before.bSubjectiveHadCorrected;
      rest.bCorrectResultHasModify = before.bCorrectResultHasModify;
      rest.AnswersContentOfTingShuoMoKao.scores = before.AnswersContentOfTingShuoMoKao.scores;
      rest.AnswersContentOfOnlineAnswer.scores = before.AnswersContentOfOnlineAnswer.scores;
      EXPECT_EQ(rest, before);
    }
  }
}

TEST(ManualCorrectMerge, ARecordOfAnotherModuleIsLeftUntouched) {
  for (const Kind& kind : kKinds) {
    for (std::int32_t moduleId : {kModuleListenSpeak, kModuleOnlineAnswer, kModuleUnitTest, kModuleFollowRead}) {
      if (moduleId == kind.moduleId) continue;
      SCOPED_TRACE(std::string(kind.name) + " given module " + std::to_string(moduleId));
      // Starts from a listening-speaking submission and changes only the module id; neither an
      // existing nor a new item may change.
      DoWorkRecord record = Submission(kKinds[0], "dw");
      record.nModuleId = moduleId;
      AddItem(record, "a", 2.0f, 1);
      const DoWorkRecord before = record;
      kind.apply(Report("3", "9", "a"), record);
      kind.apply(Report("3", "9", "new"), record);
      EXPECT_EQ(record, before);
    }
  }
}

TEST(ManualCorrectMerge, NumbersReadAndWriteWithADotUnderACommaLocale) {
  testenv::ScopedLocale locale(testenv::CommaDecimalLocale());
  // With no decimal-comma locale the case is skipped, not failed.
  if (!locale.ok()) GTEST_SKIP() << "no locale with a decimal comma is installed and localedef could not make one";
  const std::string folder = testenv::MakeTempDir("comma");
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    DoWorkRecord record = Submission(kind, "dw");
    kind.apply(Report("3", "4.25", "a"), record);
    EXPECT_EQ(Items(record).at("a"), (Item{4.25f, 3}));
    EXPECT_FLOAT_EQ(Total(record), 7.75f);
    const std::string path = folder + "/" + std::to_string(kind.moduleId) + ".json";
    SetAnswersFile(record, path);
    kind.writeOut(&record);
    // The written file must show the score with a dot under the comma locale.
    EXPECT_NE(testenv::ReadFile(path).find("\"score\":4.25"), std::string::npos) << testenv::ReadFile(path);
  }
}

// ---- Write-out ---------------------------------------------------------------

class ManualCorrectWriteOut : public ::testing::Test {
 protected:
  void SetUp() override {
    // The project name and a fresh, cleared set of details are set before every case; the details
    // are cleared again in TearDown.
    CProjectModuleController::GetInstance()->projectname = "BreloTest";
    ASSERT_TRUE(OpenWorkRecordsDb(kTeacher));
    GetUserObj().WorkDetails().ClearDetails();
    folder_ = testenv::MakeTempDir("answers");
  }
  void TearDown() override {
    GetUserObj().WorkDetails().ClearDetails();
    CloseWorkRecordsDb();
  }

  // A changed record whose stale copy is in the details already, as the
  // collection left it.
  DoWorkRecord Collected(const Kind& kind, const std::string& doWorkId, const std::string& answersPath) {
    // The unchanged submission is merged into the details first, and the report is applied
    // afterwards, so the returned record carries the mark and differs from its stored copy.
    DoWorkRecord record = Submission(kind, doWorkId);
    SetAnswersFile(record, answersPath);
    DetailMergeContext context;
    GetUserObj().WorkDetails().MergeWorkDetails(record.strWorkId, {record}, context);
    kind.apply(Report("3", "4.25", "a"), record);
    return record;
  }

  std::vector<DoWorkRecord> Details(const DoWorkRecord& record) {
    std::vector<DoWorkRecord> out;
    GetUserObj().GetWorkDetails(record.strWorkId, record.strVersionId, out);
    return out;
  }

  std::string folder_;
};

// Four zero bytes that follow the JSON in every written answer file.
const std::string kNuls(4, '\0');

TEST_F(ManualCorrectWriteOut, WritesTheJsonAndFourZeroBytesThenStoresAndSaves) {
  const std::map<std::int32_t, std::string> expected = {
      {kModuleListenSpeak,
       R"([{"answers":[{"answerType":1,"content":"I'm \"fine\""}],"assess":3,"score":4.25,"versionId":"a"},)"
       R"({"answers":[],"assess":2,"score":3.5,"versionId":"b"}])"},
      {kModuleOnlineAnswer,
       R"([{"answers":[{"answerType":2,"assess":1,"content":"是","score":0.5}],"assess":3,"score":4.25,"versionId":"a"},)"
       R"({"answers":[],"assess":2,"score":3.5,"versionId":"b"}])"},
  };
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    const std::string path = folder_ + "/" + std::to_string(kind.moduleId) + "-answers.json";
    // An older file of over 500 bytes: the exact match shows that the new text replaces it whole,
    // with no tail left.
    testenv::WriteFile(path, std::string(500, 'x') + " an older, longer answer file");
    DoWorkRecord record = Collected(kind, "write-" + std::to_string(kind.moduleId), path);
    // The answers are set on the listening-speaking content for both kinds; only the online-answer
    // record also gets answers in its own content, and each file holds only its own module's
    // content.
    record.AnswersContentOfTingShuoMoKao.scores.mapContentItem["a"].vtAnswersItem = {{"I'm \"fine\"", 1}};
    if (kind.moduleId == kModuleOnlineAnswer)
      record.AnswersContentOfOnlineAnswer.scores.mapContentItem["a"].vtAnswersItem = {{"是", 2, 1, 0.5f}};

    EXPECT_TRUE(kind.writeOut(&record));
    EXPECT_EQ(testenv::ReadFile(path), expected.at(kind.moduleId) + kNuls);
    EXPECT_EQ(record.bCorrectResultHasModify, 0);
    EXPECT_EQ(Details(record), std::vector<DoWorkRecord>{record}) << "stored into the details";
    EXPECT_EQ(LoadMyFixUpJobCorrectResult(record.strDoWorkId), record.ToJson()) << "saved";
    std::vector<CorrectResultRow> rows = LoadMyFixUpJobCorrectResults(record.strWorkId);
    ASSERT_EQ(rows.size(), 1u) << "saved under the record's work id";
    EXPECT_EQ(rows[0].doWorkId, record.strDoWorkId);
  }
  // Only the two answer files remain in the folder.
  const std::vector<std::string> left = testenv::FolderEntries(folder_);
  EXPECT_EQ(left, (std::vector<std::string>{"124-answers.json", "15-answers.json"})) << "no temporary file left";
}

TEST_F(ManualCorrectWriteOut, AnEmptyMapWritesNullAndANewFileIsCreated) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    const std::string path = folder_ + "/empty-" + std::to_string(kind.moduleId) + ".json";
    DoWorkRecord record = Collected(kind, "empty-" + std::to_string(kind.moduleId), path);
    WithContent(record, [](auto& content) { content.scores.mapContentItem.clear(); });
    kind.writeOut(&record);
    // An empty item map is written as null, and the file is created where none was.
    EXPECT_EQ(testenv::ReadFile(path), "null" + kNuls);
  }
}

TEST_F(ManualCorrectWriteOut, ASecondWriteOutWithoutNewReportsDoesNothing) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    const std::string path = folder_ + "/twice-" + std::to_string(kind.moduleId) + ".json";
    DoWorkRecord record = Collected(kind, "twice-" + std::to_string(kind.moduleId), path);
    kind.writeOut(&record);
    const std::string saved = LoadMyFixUpJobCorrectResult(record.strDoWorkId);
    const std::vector<DoWorkRecord> stored = Details(record);
    ASSERT_FALSE(saved.empty());

    testenv::WriteFile(path, "the correcting program's own text");
    record.strCommentContent = "changed after the write-out";
    // The mark was cleared by the first write-out, so this call returns true and leaves the file,
    // the saved row and the details as they were, even though the comment changed.
    EXPECT_TRUE(kind.writeOut(&record)) << "nothing to write is no failure";
    EXPECT_EQ(testenv::ReadFile(path), "the correcting program's own text");
    EXPECT_EQ(LoadMyFixUpJobCorrectResult(record.strDoWorkId), saved);
    EXPECT_EQ(Details(record), stored);

    // A new report sets the mark again, so the next write-out rewrites the file and saves the
    // record.
    kind.apply(Report("1", "1", "b"), record);  // a new report: written again
    kind.writeOut(&record);
    EXPECT_NE(testenv::ReadFile(path), "the correcting program's own text");
    EXPECT_EQ(LoadMyFixUpJobCorrectResult(record.strDoWorkId), record.ToJson());
  }
}

TEST_F(ManualCorrectWriteOut, ARecordOfTheOtherModuleOrNoRecordIsLeftAlone) {
  for (const Kind& kind : kKinds) {
    const Kind& other = kind.moduleId == kModuleListenSpeak ? kKinds[1] : kKinds[0];
    SCOPED_TRACE(std::string(kind.name) + " given " + other.name);
    const std::string path = folder_ + "/other-" + std::to_string(other.moduleId) + ".json";
    DoWorkRecord record = Collected(other, "other-" + std::to_string(other.moduleId), path);
    const std::vector<DoWorkRecord> stored = Details(record);
    const DoWorkRecord before = record;
    // A write-out for the other module writes no file, saves nothing and leaves the record and its
    // details unchanged; a null record is passed as well and changes nothing.
    kind.writeOut(&record);
    EXPECT_EQ(record, before);
    EXPECT_TRUE(testenv::FolderEntries(folder_).empty());
    EXPECT_EQ(LoadMyFixUpJobCorrectResult(record.strDoWorkId), "");
    EXPECT_EQ(Details(record), stored);
    kind.writeOut(nullptr);
  }
}

TEST_F(ManualCorrectWriteOut, AFileThatCannotBeWrittenKeepsTheMarkUntilALaterWriteOutWritesIt) {
  UserLogLines log;
  const std::string blocked = folder_ + "/not-a-folder";
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    // A plain file stands where the folder should be, so writing beneath it fails and the log line
    // ends in "Not a directory".
    testenv::WriteFile(blocked, "a file where a folder should be");
    const std::string path = blocked + "/" + std::to_string(kind.moduleId) + ".json";
    DoWorkRecord record = Collected(kind, "unwritable-" + std::to_string(kind.moduleId), path);
    log.Mark();
    EXPECT_FALSE(kind.writeOut(&record));
    EXPECT_EQ(log.Since(), std::vector<std::string>{"------------写入批改结果文件失败:" + path + "  Not a directory"});
    EXPECT_EQ(record.bCorrectResultHasModify, 1) << "kept for the next write-out";
    EXPECT_EQ(Items(record).at("a"), (Item{4.25f, 3}));
    // The record is still stored and saved, with its mark set, and no partial file is left beside
    // the blocking file.
    EXPECT_EQ(Details(record), std::vector<DoWorkRecord>{record}) << "stored with its mark";
    EXPECT_EQ(LoadMyFixUpJobCorrectResult(record.strDoWorkId), record.ToJson()) << "saved with its mark";
    EXPECT_EQ(testenv::FolderEntries(folder_), std::vector<std::string>{"not-a-folder"}) << "no partial file";

    // The folder is there again: the next write-out writes what was kept.
    ASSERT_TRUE(std::filesystem::remove(blocked));
    ASSERT_TRUE(std::filesystem::create_directory(blocked));
    EXPECT_TRUE(kind.writeOut(&record));
    EXPECT_NE(testenv::ReadFile(path).find("\"score\":4.25"), std::string::npos);
    EXPECT_EQ(record.bCorrectResultHasModify, 0);
    EXPECT_EQ(LoadMyFixUpJobCorrectResult(record.strDoWorkId), record.ToJson());
    std::filesystem::remove_all(blocked);
  }
}

// A program run from a FAT drive of another owner writes its answer files
// there, and the drive refuses any mode: the marks are written all the same.
// Where a file system with modes refuses one, the write fails and the mark
// stays for the next write-out.
TEST_F(ManualCorrectWriteOut, MarksAreWrittenWhereOnlyADriveWithoutModesRefusesTheMode) {
  // Where the place keeps modes, a refused mode fails the write, leaves no file and keeps the
  // mark; on a drive without modes the refusal is ignored and the file is written; either way the
  // record is saved.
  for (const testmodes::Place& place : testmodes::kPlaces) {
    for (const Kind& kind : kKinds) {
      SCOPED_TRACE(std::string(place.name) + ", " + kind.name);
      const std::string name = std::to_string(kind.moduleId) + (place.keepsModes ? "-modes" : "-drive");
      const std::string path = folder_ + "/" + name + ".json";
      DoWorkRecord record = Collected(kind, "refused-" + name, path);
      bool written = false;
      {
        testmodes::RefusedModes refused(place.refusal);
        written = kind.writeOut(&record);
      }
      EXPECT_EQ(written, !place.keepsModes);
      EXPECT_EQ(record.bCorrectResultHasModify, place.keepsModes ? 1 : 0);
      EXPECT_EQ(LoadMyFixUpJobCorrectResult(record.strDoWorkId), record.ToJson()) << "saved either way";
      const bool hasFile = std::filesystem::exists(path);
      EXPECT_EQ(hasFile, !place.keepsModes);
      if (hasFile) {
        EXPECT_NE(testenv::ReadFile(path).find("\"score\":4.25"), std::string::npos);
      }
    }
  }
  // No name containing ".tmp-" may remain in the folder after any of the places.
  for (const std::string& name : testenv::FolderEntries(folder_))
    EXPECT_EQ(name.find(".tmp-"), std::string::npos) << "a temporary left: " << name;
}

}  // namespace
