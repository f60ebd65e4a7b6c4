// Correction-result JSON and content totals; see correct_result_json.h.
#include "correct/correct_result_json.h"

#include <json/value.h>

#include "service/json_text.h"
#include "service/web_api_corrections.h"

namespace {

Json::Value AnswerJson(const AnswerTextItem& answer) {
  Json::Value out(Json::objectValue);
  out["content"] = answer.strScontent;
  out["answerType"] = answer.nAnswerType;
  return out;
}

Json::Value AnswerJson(const OnlineAnswerTextItem& answer) {
  Json::Value out(Json::objectValue);
  out["content"] = answer.strScontent;
  out["answerType"] = answer.nAnswerType;
  out["assess"] = answer.nAssess;
  out["score"] = static_cast<double>(answer.nScore);
  return out;
}

template <typename Answer>
std::string ResultJson(const ContentItemScore<AnswerContentItem<Answer>>& scores) {
  // An empty map never makes the array: the readers expect null then.
  Json::Value list;
  for (const auto& [key, item] : scores.mapContentItem) {
    Json::Value out(Json::objectValue);
    out["versionId"] = item.strVersionID;
    out["score"] = webapi::RoundedToCents(item.nScore);
    out["assess"] = item.nAssess;
    Json::Value answers(Json::arrayValue);
    for (const Answer& answer : item.vtAnswersItem) answers.append(AnswerJson(answer));
    out["answers"] = std::move(answers);
    list.append(std::move(out));
  }
  return webapi::CompactJson(list);
}

template <typename Item>
float SumScores(ContentItemScore<Item>& scores) {
  float sum = 0.0f;
  for (const auto& [key, item] : scores.mapContentItem) sum += item.nScore;
  scores.fActualScore = static_cast<float>(webapi::RoundedToCents(sum));
  return scores.fActualScore;
}

}  // namespace

std::string BuildCorrectResultJson(const ListenSpeakScores& scores) { return ResultJson(scores); }

std::string BuildCorrectResultJson2(const OnlineAnswerScores& scores) { return ResultJson(scores); }

float SumContentScores(ListenSpeakScores& scores) { return SumScores(scores); }

float SumContentScores(OnlineAnswerScores& scores) { return SumScores(scores); }

float GetMasteredRate(VideoExplainScores& scores) {
  std::size_t mastered = 0;
  for (const auto& [key, item] : scores.mapContentItem) mastered += item.masteredStatus == 1 ? 1 : 0;
  const std::size_t count = scores.mapContentItem.size();
  scores.fActualScore = count == 0 ? 1.0f : static_cast<float>(mastered) / static_cast<float>(count);
  return scores.fActualScore;
}

int GetMasteredPercent(const VideoExplainScores& scores) {
  std::size_t mastered = 0;
  for (const auto& [key, item] : scores.mapContentItem) mastered += item.masteredStatus == 1 ? 1 : 0;
  const std::size_t count = scores.mapContentItem.size();
  return count == 0 ? 100 : static_cast<int>(mastered * 100 / count);
}
