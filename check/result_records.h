// The records the results pages build their lists from: one line per
// student (StudentResultRow), and the title of a follow-read item's mode.
#pragma once

#include <cstdint>
#include <string>

#include "correct/correct_result_json.h"

struct DoWorkRecord;
struct WorkInfo4;

// One line of a results list, from a member of the class or work and the
// first of its submissions. New rows have empty texts, zeros and false flags.
struct StudentResultRow {
  std::string doWorkId;  // the submission's strDoWorkId; empty without one
  // Follow-read fActualScore, the total of a module 15 or 124 content, the
  // mastered rate (0 to 1) of a 123 content, a unit test's total.
  float score = 0.0f;
  // Objective and subjective scores of the unit-test results page; 0 elsewhere.
  float scores[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  std::string name;
  std::int32_t userId = 0;
  std::int32_t serviceFlag = 0;  // 0 none, 1 trial service, 2 paid service
  std::int32_t submitDate = 0;   // nSubmitDate, seconds since 1970
  bool submitted = false;
  bool commented = false;
  bool uploaded = false;     // nWorkStatus 4
  bool correctable = false;  // uploaded, or the subjective part corrected
  std::int32_t count = 0;       // follow-read nSubmitCount
  std::int32_t recordings = 0;  // follow-read recordings
  std::int32_t recvStatus = 0;  // nResRecvStatu: 1 receive failed, 5 being pulled
  std::int32_t masteredPercent = 0;  // a 123 content's whole percent (GetMasteredPercent)

  bool operator==(const StudentResultRow&) const = default;
};

// The submission's part of its student's row: id, date, states, score.
// The submission is left as it is.
void FillFromSubmission(StudentResultRow& row, const DoWorkRecord& record);

// GetMasteredRate without storing the rate in the scores.
float MasteredRate(const VideoExplainScores& scores);

// One unit test of one class in the unit-test list: the service's record
// and the new submissions since the last receive (0 from the service, 0
// again when a receive starts).
struct UnitTestListItem {
  std::int32_t codeId = 0;
  std::int32_t classId = 0;
  std::string name;
  std::int32_t newCount = 0;
  std::int32_t reserved = 0;

  bool operator==(const UnitTestListItem&) const = default;
};

// "[逐句跟读/%ld次]" and the like for a follow-read item's speaking type and
// reading count; word reading has its own two; empty for any other type.
std::string FollowReadModeTitle(const WorkInfo4& item);
