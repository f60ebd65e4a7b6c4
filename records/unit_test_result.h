// The result of a unit test written on a printed answer card (module 5): the
// card images, the scores of side A, of the subjective questions and of the
// written expression (picture C), the text of the paper's answer page, and
// the paper's reference answers with the student's answer to each question.
// Lives in a DoWorkRecord under the key "scorrectresult".
//
// JSON form:
//   {"nScoreValueOfPicC", "nSidOfPicC", "nScoreOfPicC", "nScoreOfPicA",
//    "strPicALocalPath", "strCard2OriginalPath", "strPicBLocalPath",
//    "strPicCLocalPath", "strPicCGraffitiPath": paths without the work root,
//    "strDescrip",
//    "RationalClozes": [{"Sid", "Score", "Answer", "ShowId", "DecideScore", "Assess"}],
//    "ReferAnswer": {"strVersionId", "strResourceName", "strResourceType",
//                    "strCodeId", "strCardTypeId",
//                    "AnswersObj": [{"nSid", "nScore", "nQtype", "nIsObjective",
//                                    "nAssess", "fDecideScore", "strVersionId",
//                                    "strKnowledgePoints", "strShowId",
//                                    "strUserAnswer", "strDoodelUrl",
//                                    "vtAnswer": [{"strAnswer"}]}]}}
// Missing members read as 0, empty text or an empty list (so a question
// without "nAssess" reads 0, not the constructor's 4); a member of the wrong
// kind makes FromJson false and leaves the record as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <json/value.h>

// One subjective question.
struct RationalClozeItem {
  std::int32_t Sid = 0;
  float Score = 0.0f;  // full score
  std::string Answer;  // the reference answers joined with ","
  std::string ShowId;
  float DecideScore = 0.0f;  // score given
  std::int32_t Assess = 0;

  bool operator==(const RationalClozeItem&) const = default;
};

// Values of PaperQuestionItem::nAssess.
inline constexpr std::int32_t kAssessNoReference = 0;
inline constexpr std::int32_t kAssessRight = 1;
inline constexpr std::int32_t kAssessWrong = 2;
inline constexpr std::int32_t kAssessNotYet = 4;

// One question of a paper. nQtype: 0 to 2 objective, 3 subjective, 6 written
// expression, 701 a blank of a seven-choose-five task.
struct PaperQuestionItem {
  std::int32_t nSid = 0;
  float nScore = 0.0f;
  std::int32_t nQtype = 0;
  std::int32_t nIsObjective = 0;
  std::string strVersionId;
  std::string strKnowledgePoints;
  std::string strShowId;
  std::vector<std::string> vtAnswer;
  float fDecideScore = 0.0f;
  std::int32_t nAssess = kAssessNotYet;
  std::string strUserAnswer;
  std::string strDoodelUrl;

  bool operator==(const PaperQuestionItem&) const = default;
};

// The reference answers of one paper; also the entry of the process-wide
// reference-answer cache, keyed by paper id.
struct sReferAnswer_DanYuanCeShi {
  std::string strVersionId;
  std::string strResourceName;
  std::string strResourceType;
  std::string strCodeId;
  std::string strCardTypeId;
  std::vector<PaperQuestionItem> AnswersObj;

  // The "ReferAnswer" object.
  void ToJson(Json::Value& out) const;
  bool FromJson(const Json::Value& in);

  bool operator==(const sReferAnswer_DanYuanCeShi&) const = default;
};

struct UnitTestCorrectResult {
  std::string strPicALocalPath;      // the scan recognised as side A
  float nScoreOfPicA = 0.0f;         // objective score read from side A
  std::string strCard2OriginalPath;  // the other scan, unchanged
  std::string strPicBLocalPath;      // picture B, the first area cut out
  std::vector<RationalClozeItem> RationalClozes;
  std::string strPicCLocalPath;     // picture C, the written-expression area
  std::string strPicCGraffitiPath;  // the teacher's drawing over picture C
  // Reference answer of the written expression; also the answer page's text.
  std::string strDescrip;
  float nScoreValueOfPicC = 0.0f;  // full score of the written expression
  std::int32_t nSidOfPicC = 0;
  float nScoreOfPicC = 0.0f;  // score given for the written expression
  sReferAnswer_DanYuanCeShi ReferAnswer;

  // The five image paths are stored without the work root and read back under
  // it: the program's work root, or the one given.
  void ToJson(Json::Value& out) const;
  void ToJson(Json::Value& out, const std::string& workRoot) const;
  bool FromJson(const Json::Value& in);
  bool FromJson(const Json::Value& in, const std::string& workRoot);

  bool operator==(const UnitTestCorrectResult&) const = default;
};
