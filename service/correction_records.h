// The stored correction result of one answer-card (unit-test) submission, as
// the service answers it and as the unit-test correction body sends it back.
// The reference answers of a paper and the listening-speaking and
// online-answer results use the correction engine's records
// (correct/unit_test_result.h, correct/work_content.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/unit_test_result.h"
#include "records/work_content.h"

// The reference answers of a unit-test paper, as GetPaperAnswers fills them.
using ReferAnswerRecord = sReferAnswer_DanYuanCeShi;
// The stored result of a listening-speaking / online-answer submission.
using ListenSpeakItemScore = ContentItemScore<AnswerContentItem<AnswerTextItem>>;
using OnlineAnswerItemScore = ContentItemScore<AnswerContentItem<OnlineAnswerTextItem>>;

// One corrected question of an answer card.
struct sWorkCorrectContent {
  std::string versionId;
  std::string userAnswer;
  std::string doodleUrl;
  std::string showId;
  float score = 0.0f;
  std::int32_t assess = 0;
  std::int32_t sid = 0;

  bool operator==(const sWorkCorrectContent&) const = default;
};

struct WorkCorrectResult {
  std::string doWorkId;
  std::int32_t submitUserId = 0;
  std::int32_t codeId = 0;
  float actualScore = 0.0f;
  std::vector<sWorkCorrectContent> correctContents;

  bool operator==(const WorkCorrectResult&) const = default;
};
