/*
 * Turns the option flags the card library reports into letter strings and scores a unit-test
 * paper's objective and seven-choose-five questions against them. ConvertCardAnswers fills the
 * maps, a public entry point picks how objective rows are keyed, and ScoreObjective walks the
 * paper once, writing each matched question's answer, verdict and score into the record and saving
 * the collected exam rows at the end.
 */
#include "correct/objective_scoring.h"

#include <cstdio>

#include "records/do_work_record.h"
#include "shell/log_file.h"
#include "shell/project_module_controller.h"
#include "store/answer_item_db.h"

namespace {

enum class RowKey { kByNumber, kByType };

// nAssess and fDecideScore of one question for the student's letters.
void Assess(PaperQuestionItem& item, const std::string& letters) {
  // Right means every reference letter is among the student's letters and no extra letter was
  // filled: with reference "AC", "CA" is right, while "A" and "ACD" are wrong.
  const std::size_t correctCount = item.vtAnswer.size();
  // A question without reference letters is marked as such and scores 0, whatever was filled.
  if (correctCount == 0) {
    item.nAssess = kAssessNoReference;
    item.fDecideScore = 0.0f;
    return;
  }
  // More letters than correct options is guessing, and wrong.
  bool right = letters.size() <= correctCount;
  for (std::size_t k = 0; right && k < correctCount; ++k) {
    right = letters.find(item.vtAnswer[k]) != std::string::npos;
  }
  item.nAssess = right ? kAssessRight : kAssessWrong;
  item.fDecideScore = right ? item.nScore : 0.0f;
}

float ScoreObjective(const CardAnswerMap& mapA, const CardAnswerMap& mapB, DoWorkRecord& record, RowKey by,
                     ZLockedDbObj* answerItemDb) {
  float total = 0.0f;
  std::vector<ExamResultRow> rows;
  std::int32_t objectiveCount = 0;
  std::int32_t blankCount = 0;
  std::vector<PaperQuestionItem>& items = record.scorrectresult.ReferAnswer.AnswersObj;
  for (std::size_t i = 0; i < items.size(); ++i) {
    PaperQuestionItem& item = items[i];
    // Type 701 lies above the objective limit, so it must be tested before the skip below.
    const bool blank = item.nQtype == kQtypeSevenChooseFive;
    if (!blank && item.nQtype >= kQtypeObjectiveBelow) continue;
    // A question without a card row is skipped whole: its item stays unchanged and it gets no exam
    // row.
    CardAnswerMap::const_iterator found;
    if (blank) {
      // The counter advances for every blank question, found or not, so the paper's third blank
      // always reads row 3 of map B.
      found = mapB.find(++blankCount);
      if (found == mapB.end()) continue;
    } else if (by == RowKey::kByNumber) {
      found = mapA.find(item.nSid);
      if (found == mapA.end()) continue;
    } else {
      // Counts objective questions only, so with a subjective question between them the paper's
      // second objective question still takes row 2.
      found = mapA.find(++objectiveCount);
      if (found == mapA.end()) continue;
    }
    item.strUserAnswer = found->second;
    Assess(item, found->second);
    if (item.nAssess == kAssessRight) total += item.nScore;

    ExamResultRow row;
    row.Version = item.strVersionId;
    row.Desc = item.strKnowledgePoints;
    row.ShowId = item.strShowId;
    row.StudentId = record.nUserId;
    row.Score = static_cast<std::int32_t>(item.fDecideScore);  // 1.5 is stored as 1
    row.Result = item.nAssess;
    row.Number = by == RowKey::kByNumber ? static_cast<std::int32_t>(i) : objectiveCount;
    rows.push_back(std::move(row));
  }
  // A removable drive carries the program to other machines; the exam
  // database stays with the teacher's own.
  if (answerItemDb && !IsRunFromRemovableDisk()) {
    SaveExamResults(*answerItemDb, record.nClassID, record.nCodeId, rows);
  }
  return total;
}

}  // namespace

std::string OptionFlagsToLetters(const std::map<int, int>& options) {
  std::string letters;
  for (const auto& [option, flag] : options) {
    // Option numbers beyond "Z" cannot be a letter; no card has them.
    if (flag == 1 && option >= 1 && option <= 26) letters.push_back(static_cast<char>(0x40 + option));
  }
  return letters;
}

void ConvertCardAnswers(const std::map<int, std::map<int, int>>& cardAnswers, CardAnswerMap& target) {
  // emplace leaves an existing key untouched, so the first text for a question wins.
  for (const auto& [question, options] : cardAnswers) target.emplace(question, OptionFlagsToLetters(options));
}

float ScoreObjectiveByNumber(const CardAnswerMap& mapA, const CardAnswerMap& mapB, DoWorkRecord& record,
                             ZLockedDbObj* answerItemDb) {
  return ScoreObjective(mapA, mapB, record, RowKey::kByNumber, answerItemDb);
}

float ScoreObjectiveByType(const CardAnswerMap& mapA, const CardAnswerMap& mapB, DoWorkRecord& record,
                           ZLockedDbObj* answerItemDb) {
  return ScoreObjective(mapA, mapB, record, RowKey::kByType, answerItemDb);
}

void CollectSubjectiveItems(const sReferAnswer_DanYuanCeShi& answers, std::vector<RationalClozeItem>& items) {
  for (const PaperQuestionItem& question : answers.AnswersObj) {
    if (question.nQtype != kQtypeSubjective) continue;
    RationalClozeItem item;
    item.Sid = question.nSid;
    item.Score = question.nScore;
    // Reference answers are joined with commas: {"A", "B"} becomes "A,B".
    for (std::size_t k = 0; k < question.vtAnswer.size(); ++k) {
      if (k > 0) item.Answer += ",";
      item.Answer += question.vtAnswer[k];
    }
    item.ShowId = question.strShowId;
    items.push_back(std::move(item));
  }
}

void LoadWrittenExpressionItem(const sReferAnswer_DanYuanCeShi& answers, UnitTestCorrectResult& result) {
  for (const PaperQuestionItem& question : answers.AnswersObj) {
    if (question.nQtype != kQtypeWrittenExpression) continue;
    result.nSidOfPicC = question.nSid;
    result.nScoreValueOfPicC = question.nScore;
    if (!question.vtAnswer.empty()) {
      result.strDescrip = question.vtAnswer.front();
      char line[128];
      std::snprintf(line, sizeof line, "书面表达--题号:%ld---分值:%f", static_cast<long>(result.nSidOfPicC),
                    static_cast<double>(result.nScoreValueOfPicC));
      UserLog().WriteLog(line);
    }
    // Stops at the first written-expression question even when it has no reference text, so later
    // ones are never looked at.
    return;
  }
}
