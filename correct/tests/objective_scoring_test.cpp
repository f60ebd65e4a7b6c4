// Objective scoring of answer cards: letters from option flags, the two ways
// of matching card rows to questions with their edge cases as a table (items
// updated, total, rows read back from the teacher's real "AnswerItemV3.db"),
// the subjective list and the written expression.
#include "correct/objective_scoring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "records/do_work_record.h"
#include "correct/tests/card_correct_support.h"
#include "shell/log_file.h"
#include "testing/test_env.h"
#include "store/answer_item_db.h"

namespace {

using cardtest::Question;

// Only a flag of exactly 1 adds a letter, option n giving the nth letter from A (5 gives E, 7
// gives G); letters follow map key order, so options 4 and 2 give BD, and option 0 gives none.
TEST(OptionFlagsToLetters, OnlyFlagsOfExactlyOneInOptionOrder) {
  const struct {
    const char* name;
    std::map<int, int> options;
    std::string letters;
  } cases[] = {
      {"none", {}, ""},
      {"one", {{1, 1}, {2, 0}, {3, 0}, {4, 0}}, "A"},
      {"two, map order not fill order", {{4, 1}, {2, 1}}, "BD"},
      {"other flags add nothing", {{1, 2}, {2, -1}, {3, 1}}, "C"},
      {"seven options", {{5, 1}, {7, 1}}, "EG"},
      {"no letter for option 0", {{0, 1}, {1, 1}}, "A"},
  };
  for (const auto& c : cases) EXPECT_EQ(OptionFlagsToLetters(c.options), c.letters) << c.name;
}

// Question 3, whose only flag is 0, still gets an entry with no letters, while question 2, already
// in the target, keeps its text instead of becoming B.
TEST(ConvertCardAnswers, EveryQuestionGetsItsLettersAndAKeyPresentKeepsItsText) {
  CardAnswerMap target{{2, "kept"}};
  ConvertCardAnswers({{1, {{1, 1}}}, {2, {{2, 1}}}, {3, {{1, 0}}}}, target);
  EXPECT_EQ(target, (CardAnswerMap{{1, "A"}, {2, "kept"}, {3, ""}}));
}

enum class By { kNumber, kType };

// The expected state of one paper item after scoring.
struct ItemAfter {
  std::int32_t nAssess;
  float fDecideScore;
  std::string strUserAnswer;
};

// One table row: which scorer to call, the paper, the two card maps in the order they are passed,
// each item afterwards, the returned total and the rows the database must then hold; in the blank
// cases map B holds the rows the type 701 questions read.
struct ScoringCase {
  const char* name;
  By by;
  std::vector<PaperQuestionItem> paper;
  CardAnswerMap mapA;
  CardAnswerMap mapB;
  std::vector<ItemAfter> items;  // every paper item afterwards, in order
  float total;
  // Score, Result, Number per version id, as stored.
  std::vector<ExamResultRow> rows;
};

// Builds an expected stored row; Desc and ShowId are kp- and s- with the version appended, and the
// student is the one every scoring case records.
ExamResultRow Row(const char* version, std::int32_t score, std::int32_t result, std::int32_t number) {
  ExamResultRow row;
  row.Version = version;
  row.Desc = std::string("kp-") + version;
  row.ShowId = std::string("s-") + version;
  row.StudentId = cardtest::kStudent;
  row.Score = score;
  row.Result = result;
  row.Number = number;
  return row;
}

// An item the card does not reach: left as an earlier marking left it.
PaperQuestionItem Marked(PaperQuestionItem item) {
  // These values differ from what scoring would give (3 against 2, D against B), so an item the
  // scorer touched would show.
  item.nAssess = kAssessRight;
  item.fDecideScore = 3;
  item.strUserAnswer = "D";
  return item;
}

// Result is 1 for right, 2 for wrong and 0 without a reference answer, and a score of 1.5 is
// stored as the whole 1. By number, Number is the item's place in the paper; by type, objective
// questions take card rows 1, 2, 3 in paper order whatever their own numbers. Types 3, 5 and 6 are
// left unscored and get no row, while blanks of type 701 take their answers from map B.
std::vector<ScoringCase> ScoringCases() {
  // The state of an item no scorer reaches: not yet assessed, no score, no answer.
  const ItemAfter untouched{kAssessNotYet, 0, ""};
  return {
      {"one option, its bubble: right, full score", By::kNumber, {Question("v1", 1, 1, 2, {"A"})}, {{1, "A"}}, {},
       {{kAssessRight, 2, "A"}}, 2, {Row("v1", 2, 1, 0)}},
      {"one option, two bubbles: wrong", By::kNumber, {Question("v1", 1, 1, 2, {"A"})}, {{1, "AB"}}, {},
       {{kAssessWrong, 0, "AB"}}, 0, {Row("v1", 0, 2, 0)}},
      {"no bubble on a row the card has: wrong", By::kNumber, {Question("v1", 1, 0, 2, {"A"})}, {{1, ""}}, {},
       {{kAssessWrong, 0, ""}}, 0, {Row("v1", 0, 2, 0)}},
      {"two options, both bubbles: right", By::kNumber, {Question("v1", 1, 2, 4, {"A", "C"})}, {{1, "AC"}}, {},
       {{kAssessRight, 4, "AC"}}, 4, {Row("v1", 4, 1, 0)}},
      {"two options, one bubble: wrong", By::kNumber, {Question("v1", 1, 2, 4, {"A", "C"})}, {{1, "A"}}, {},
       {{kAssessWrong, 0, "A"}}, 0, {Row("v1", 0, 2, 0)}},
      {"two options, three bubbles: wrong", By::kNumber, {Question("v1", 1, 2, 4, {"A", "C"})}, {{1, "ABC"}}, {},
       {{kAssessWrong, 0, "ABC"}}, 0, {Row("v1", 0, 2, 0)}},
      {"no reference answer: not assessed, a row of 0 and 0", By::kNumber, {Question("v1", 1, 1, 2, {})},
       {{1, "B"}}, {}, {{kAssessNoReference, 0, "B"}}, 0, {Row("v1", 0, 0, 0)}},
      {"a row the card lacks: the item keeps its marks, no row", By::kNumber,
       {Marked(Question("v1", 1, 1, 2, {"A"})), Question("v2", 2, 1, 2, {"B"})}, {{2, "B"}}, {},
       {{kAssessRight, 3, "D"}, {kAssessRight, 2, "B"}}, 2, {Row("v2", 2, 1, 1)}},
      {"by type, questions 5 6 7 take card rows 1 2 3", By::kType,
       {Question("v5", 5, 1, 1, {"A"}), Question("v6", 6, 1, 1, {"B"}), Question("v7", 7, 1, 1, {"C"})},
       {{1, "A"}, {2, "B"}, {3, "D"}, {5, "C"}, {6, "C"}, {7, "C"}}, {},
       {{kAssessRight, 1, "A"}, {kAssessRight, 1, "B"}, {kAssessWrong, 0, "D"}}, 2,
       {Row("v5", 1, 1, 1), Row("v6", 1, 1, 2), Row("v7", 0, 2, 3)}},
      {"by number, questions 5 6 7 take card rows 5 6 7", By::kNumber,
       {Question("v5", 5, 1, 1, {"A"}), Question("v6", 6, 1, 1, {"B"}), Question("v7", 7, 1, 1, {"C"})},
       {{1, "A"}, {2, "B"}, {3, "D"}, {5, "C"}, {6, "C"}, {7, "C"}}, {},
       {{kAssessWrong, 0, "C"}, {kAssessWrong, 0, "C"}, {kAssessRight, 1, "C"}}, 1,
       {Row("v5", 0, 2, 0), Row("v6", 0, 2, 1), Row("v7", 1, 1, 2)}},
      {"by type, blanks count apart from objective rows", By::kType,
       {Question("b1", 21, 701, 2, {"C"}), Question("o1", 1, 1, 1, {"A"}), Question("b2", 22, 701, 2, {"G"}),
        Question("b3", 23, 701, 2, {"E"})},
       {{1, "A"}, {21, "C"}}, {{1, "C"}, {2, "G"}, {3, "A"}},
       {{kAssessRight, 2, "C"}, {kAssessRight, 1, "A"}, {kAssessRight, 2, "G"}, {kAssessWrong, 0, "A"}}, 5,
       {Row("b1", 2, 1, 0), Row("o1", 1, 1, 1), Row("b2", 2, 1, 1), Row("b3", 0, 2, 1)}},
      {"by number, blanks take map B rows in paper order, not their ids", By::kNumber,
       {Question("b1", 21, 701, 2, {"C"}), Question("b2", 22, 701, 2, {"G"})}, {{21, "G"}, {22, "C"}},
       {{1, "C"}, {2, "G"}}, {{kAssessRight, 2, "C"}, {kAssessRight, 2, "G"}}, 4,
       {Row("b1", 2, 1, 0), Row("b2", 2, 1, 1)}},
      {"a score of 1.5 is stored as 1", By::kNumber, {Question("v1", 1, 1, 1.5f, {"B"})}, {{1, "B"}}, {},
       {{kAssessRight, 1.5f, "B"}}, 1.5f, {Row("v1", 1, 1, 0)}},
      {"subjective, written expression and other types are not scored", By::kType,
       {Question("s3", 1, 3, 5, {"x"}), Question("w6", 2, 6, 15, {"y"}), Question("o5", 3, 5, 2, {"A"}),
        Question("o2", 4, 2, 2, {"A"})},
       {{1, "A"}, {2, "A"}, {3, "A"}, {4, "A"}}, {}, {untouched, untouched, untouched, {kAssessRight, 2, "A"}}, 2,
       {Row("o2", 2, 1, 1)}},
  };
}

// Lets gtest print a case by its name in failure messages instead of its raw bytes.
void PrintTo(const ScoringCase& c, std::ostream* out) { *out << c.name; }

class ObjectiveScoring : public cardtest::TeacherTest, public testing::WithParamInterface<ScoringCase> {};

TEST_P(ObjectiveScoring, UpdatesTheItemsAddsTheTotalAndStoresOneRowPerScoredQuestion) {
  const ScoringCase& c = GetParam();
  DoWorkRecord record = cardtest::CardRecord("dw-1");
  record.nUserId = cardtest::kStudent;
  record.scorrectresult.ReferAnswer.AnswersObj = c.paper;
  // Both scorers return the summed score of the questions they scored, and they write the items
  // and the rows of the fixture's database.
  const float total = c.by == By::kNumber ? ScoreObjectiveByNumber(c.mapA, c.mapB, record, &AnswerItemDb())
                                          : ScoreObjectiveByType(c.mapA, c.mapB, record, &AnswerItemDb());
  EXPECT_FLOAT_EQ(total, c.total);

  const std::vector<PaperQuestionItem>& items = record.scorrectresult.ReferAnswer.AnswersObj;
  ASSERT_EQ(items.size(), c.items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE("item " + std::to_string(i));
    EXPECT_EQ(items[i].nAssess, c.items[i].nAssess);
    EXPECT_FLOAT_EQ(items[i].fDecideScore, c.items[i].fDecideScore);
    EXPECT_EQ(items[i].strUserAnswer, c.items[i].strUserAnswer);
    EXPECT_EQ(items[i].vtAnswer, c.paper[i].vtAnswer) << "the reference answers stay";
  }

  std::vector<ExamResultRow> stored;
  // Rows are read back for the record's class and code; the call reports success as the string
  // SUCCESS.
  EXPECT_EQ(LoadExamResults(AnswerItemDb(), record.nClassID, record.nCodeId, stored), "SUCCESS");
  auto byVersion = [](const ExamResultRow& a, const ExamResultRow& b) { return a.Version < b.Version; };
  std::vector<ExamResultRow> expected = c.rows;
  // Sorting both sides by version makes the comparison independent of the order in which rows were
  // stored or read.
  std::sort(stored.begin(), stored.end(), byVersion);
  std::sort(expected.begin(), expected.end(), byVersion);
  EXPECT_EQ(stored, expected);
}

// One test runs per table row.
INSTANTIATE_TEST_SUITE_P(Cases, ObjectiveScoring, testing::ValuesIn(ScoringCases()));

class ObjectiveRows : public cardtest::TeacherTest {};

// The first student scores 2 (v1 right, v2 wrong), the second 3 (v1 wrong, v2 right), then the
// first again 5; only four rows remain, so a new scoring replaces that student's rows per version
// rather than adding more, and the other student's rows stay.
TEST_F(ObjectiveRows, ScoringAgainUpdatesTheStudentsRowsAndLeavesOtherStudentsAlone) {
  DoWorkRecord first = cardtest::CardRecord("dw-1");
  first.nUserId = 11;
  first.scorrectresult.ReferAnswer.AnswersObj = {Question("v1", 1, 1, 2, {"A"}), Question("v2", 2, 1, 3, {"B"})};
  DoWorkRecord second = first;
  second.nUserId = 12;
  EXPECT_FLOAT_EQ(ScoreObjectiveByNumber({{1, "A"}, {2, "C"}}, {}, first, &AnswerItemDb()), 2);
  EXPECT_FLOAT_EQ(ScoreObjectiveByNumber({{1, "B"}, {2, "B"}}, {}, second, &AnswerItemDb()), 3);
  EXPECT_FLOAT_EQ(ScoreObjectiveByNumber({{1, "A"}, {2, "B"}}, {}, first, &AnswerItemDb()), 5);

  std::vector<ExamResultRow> stored;
  LoadExamResults(AnswerItemDb(), cardtest::kClass, cardtest::kCode, stored);
  std::vector<std::tuple<std::int32_t, std::string, std::int32_t, std::int32_t>> seen;
  // Only student, version, score and result are compared; sorting gives a fixed order.
  for (const ExamResultRow& row : stored) seen.emplace_back(row.StudentId, row.Version, row.Score, row.Result);
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (decltype(seen){{11, "v1", 2, 1}, {11, "v2", 3, 1}, {12, "v1", 0, 2}, {12, "v2", 3, 1}}));
}

// Only the type 3 questions b and d are appended, after the entry already present; c of type 6 is
// skipped, reference answers are joined with commas, and d keeps its show id s-d.
TEST(CollectSubjectiveItems, AppendsTheSubjectiveQuestionsWithJoinedAnswers) {
  sReferAnswer_DanYuanCeShi paper;
  paper.AnswersObj = {Question("a", 1, 1, 2, {"A"}), Question("b", 7, 3, 5, {"I am", "I'm"}),
                      Question("c", 8, 6, 15, {"essay"}), Question("d", 9, 3, 4, {})};
  paper.AnswersObj[1].strShowId = "三.1";
  std::vector<RationalClozeItem> items{{99, 1, "old", "0", 1, 1}};
  CollectSubjectiveItems(paper, items);
  EXPECT_EQ(items, (std::vector<RationalClozeItem>{{99, 1, "old", "0", 1, 1},
                                                   {7, 5, "I am,I'm", "三.1", 0, 0},
                                                   {9, 4, "", "s-d", 0, 0}}));
}

using cardtest::LogPath;

class WrittenExpression : public cardtest::TeacherTest {};

// The first type 6 question sets the picture C number, score and text, the text being its first
// reference answer, and logs one line. With no such question nothing changes and nothing is
// logged; without a reference answer the number and score change but the text and the log do not.
TEST_F(WrittenExpression, TheFirstOneGivesPictureCItsQuestionScoreAndText) {
  const struct {
    const char* name;
    std::vector<PaperQuestionItem> paper;
    std::int32_t sid;
    float score;
    std::string descrip;
    std::string logged;  // "" when no line is written
  } cases[] = {
      {"none: nothing changes", {Question("a", 1, 1, 2, {"A"})}, 77, 7.0f, "kept", ""},
      {"the first of two", {Question("w", 12, 6, 15, {"My family", "x"}), Question("z", 13, 6, 5, {"other"})}, 12,
       15.0f, "My family", "书面表达--题号:12---分值:15.000000"},
      {"without a reference text the text stays", {Question("w", 14, 6, 10, {})}, 14, 10.0f, "kept", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the part of the log added during this case is checked, since the log keeps what earlier
    // cases wrote.
    const std::string before = testenv::ReadFile(LogPath());
    sReferAnswer_DanYuanCeShi paper;
    paper.AnswersObj = c.paper;
    UnitTestCorrectResult result;
    result.nSidOfPicC = 77;
    result.nScoreValueOfPicC = 7;
    result.strDescrip = "kept";
    LoadWrittenExpressionItem(paper, result);
    EXPECT_EQ(result.nSidOfPicC, c.sid);
    EXPECT_FLOAT_EQ(result.nScoreValueOfPicC, c.score);
    EXPECT_EQ(result.strDescrip, c.descrip);
    const std::string added = testenv::ReadFile(LogPath()).substr(before.size());
    if (c.logged.empty()) {
      EXPECT_EQ(added, "");
    } else {
      // The logged line ends with CR LF.
      EXPECT_NE(added.find(c.logged + "\r\n"), std::string::npos) << added;
    }
  }
}

}  // namespace
