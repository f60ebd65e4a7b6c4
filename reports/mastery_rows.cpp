/*
 * Builds the per-student mastery rows in two passes and then sums them into the class rows.
 * RowsOfFirstScores makes a row per first-score record with a blank question per paper entry.
 * MergeVideoAnswers writes tutored scores, statuses and learn counts into those rows and adds rows
 * for students who have only answers. BuildClassRows reads the finished rows by question position,
 * so all three calls need the same paper order.
 */
#include "reports/mastery_rows.h"

namespace {

std::vector<KnowRateQuestionItem> UnansweredQuestions(const std::vector<ExaminationOrderItem>& order) {
  std::vector<KnowRateQuestionItem> questions;
  questions.reserve(order.size());
  // Status 0 and count 0 mark a question as not yet answered, which MasteryCellOf turns into an
  // empty cell.
  for (const ExaminationOrderItem& entry : order) questions.push_back({0, 0, entry.versionId, entry.orderNo});
  return questions;
}

// Items the student has no answer for keep what they held.
void TakeAnswers(KnowRateStudentRecord& row, const UserVideoAnswersRecord& answers) {
  row.tutoredScore = answers.actualScore;
  for (KnowRateQuestionItem& question : row.questions) {
    // Every answer item is scanned without stopping, so when several items share a version id the
    // last one wins.
    for (const VideoWorkAnswerItem& item : answers.userAnswers) {
      if (item.versionId != question.versionId) continue;
      question.masteredStatus = item.masteredStatus;
      question.learnCount = item.learnCount;
    }
  }
}

}  // namespace

std::vector<KnowRateStudentRecord> RowsOfFirstScores(const std::vector<UserFirstScoreRecord>& scores,
                                                     const std::vector<ExaminationOrderItem>& order) {
  std::vector<KnowRateStudentRecord> rows;
  rows.reserve(scores.size());
  for (const UserFirstScoreRecord& score : scores)
    rows.push_back({score.userName, score.userId, score.actualScore, 0.0f, UnansweredQuestions(order)});
  return rows;
}

void MergeVideoAnswers(std::vector<KnowRateStudentRecord>& students,
                       const std::vector<UserVideoAnswersRecord>& answers,
                       const std::vector<ExaminationOrderItem>& order) {
  for (const UserVideoAnswersRecord& entry : answers) {
    bool matched = false;
    for (KnowRateStudentRecord& row : students) {
      if (row.userId != entry.userId) continue;
      TakeAnswers(row, entry);
      matched = true;
    }
    if (matched) continue;
    // A row appended here is searched by later entries too, so a second entry with the same user
    // id updates it rather than adding another row.
    students.push_back({entry.userName, entry.userId, 0.0f, 0.0f, UnansweredQuestions(order)});
    TakeAnswers(students.back(), entry);
  }
}

MasteryClassRows BuildClassRows(const std::vector<KnowRateStudentRecord>& students,
                                const std::vector<ExaminationOrderItem>& order) {
  MasteryClassRows result;
  const auto rows = static_cast<std::uint32_t>(students.size());
  result.rates.reserve(order.size());
  result.tutoringCounts.reserve(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    std::uint32_t mastered = 0;
    std::int32_t tutoring = 0;
    for (const KnowRateStudentRecord& row : students) {
      // A row built for this paper has a question per entry; one short of
      // it counts as not mastered.
      if (i >= row.questions.size() || row.questions[i].masteredStatus != kMastered) continue;
      ++mastered;
      // Negative learn counts are left out of the sum.
      if (row.questions[i].learnCount > 0) tutoring += row.questions[i].learnCount;
    }
    // Truncating division: 2 of 3 rows mastered gives 200 / 3 = 66. With no rows every rate is 0.
    const std::uint32_t rate = rows == 0 ? 0 : mastered * 100u / rows;
    result.rates.push_back({order[i].orderNo, static_cast<std::int32_t>(rate)});
    result.tutoringCounts.push_back(tutoring);
    result.totalTutoring += tutoring;
  }
  // Without rows the averages keep their 0 defaults rather than dividing by zero.
  if (rows > 0) {
    float first = 0.0f;
    float tutored = 0.0f;
    for (const KnowRateStudentRecord& row : students) {
      first += row.firstScore;
      tutored += row.tutoredScore;
    }
    result.averageFirstScore = first / static_cast<float>(rows);
    result.averageTutoredScore = tutored / static_cast<float>(rows);
  }
  return result;
}
