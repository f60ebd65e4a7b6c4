// The mastery table of one class for one video resource, as plain data: a
// row per student (first score, score after tutoring and, per question of
// the paper, whether it was mastered and how often its explanation was
// studied), merged from the service's first scores and answers, and the
// class rows drawn from them (the rates, the average scores, the tutoring
// counts). No window here; ZKnowRatePanel shows and exports the result.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/video_work_records.h"

// The service's "masteredStatus": only kMastered counts; 0 is "no item".
inline constexpr std::int32_t kMastered = 1;
inline constexpr std::int32_t kNotMastered = 2;

// One question of one student.
struct KnowRateQuestionItem {
  std::int32_t masteredStatus = 0;
  std::int32_t learnCount = 0;  // times the explanation was studied in the app
  std::string versionId;
  std::int32_t orderNo = 0;

  bool operator==(const KnowRateQuestionItem&) const = default;
};

// One student row. Rows are matched by the exact (case-sensitive) user id.
struct KnowRateStudentRecord {
  std::string userName;
  std::string userId;
  float firstScore = 0.0f;
  float tutoredScore = 0.0f;
  std::vector<KnowRateQuestionItem> questions;  // one per question of the paper, in its order

  bool operator==(const KnowRateStudentRecord&) const = default;
};

// The class's mastery rate of one question, in whole percent.
struct KnowRateItem {
  std::int32_t orderNo = 0;
  std::int32_t rate = 0;

  bool operator==(const KnowRateItem&) const = default;
};

// A row per first score, in the service's order, its questions not yet
// answered.
std::vector<KnowRateStudentRecord> RowsOfFirstScores(const std::vector<UserFirstScoreRecord>& scores,
                                                     const std::vector<ExaminationOrderItem>& order);

// Each student's answers go into every row of that user id: the tutored
// score, and per question the status and learn count of the last answer
// item of the question's version id. A student without a row gets one at
// the end (first score 0) that takes the answers the same way.
void MergeVideoAnswers(std::vector<KnowRateStudentRecord>& students,
                       const std::vector<UserVideoAnswersRecord>& answers,
                       const std::vector<ExaminationOrderItem>& order);

// What the table's last two rows show and the chart and export read.
struct MasteryClassRows {
  std::vector<KnowRateItem> rates;            // per question: mastered rows × 100 / rows, truncated
  float averageFirstScore = 0.0f;             // 0 without rows
  float averageTutoredScore = 0.0f;
  std::vector<std::int32_t> tutoringCounts;   // per question: learn counts of the rows that mastered it
  std::int64_t totalTutoring = 0;

  bool operator==(const MasteryClassRows&) const = default;
};

MasteryClassRows BuildClassRows(const std::vector<KnowRateStudentRecord>& students,
                                const std::vector<ExaminationOrderItem>& order);
