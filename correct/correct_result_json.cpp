// Correction-result JSON and content totals; see correct_result_json.h.
#include "correct/correct_result_json.h"

#include <json/value.h>

#include "service/json_text.h"
#include "service/web_api_corrections.h"

namespace {

// The submission bodies write the same items; only the empty map differs.
template <typename Scores>
std::string ResultJson(const Scores& scores) {
  // An empty map never makes the array: the readers expect null then.
  if (scores.mapContentItem.empty()) return webapi::CompactJson(Json::Value());
  // Only a non-empty map reaches here, so the text is an array of at least one object, written by
  // the shared item writer for either answer type.
  return webapi::CompactJson(webapi::ContentItemsJson(scores));
}

// Adds the raw item scores in map order and rounds once at the end: items 1.25 and 2.004 sum to
// 3.254, and both fActualScore and the result become 3.25.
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
  // An empty content counts as fully mastered; otherwise 3 mastered of 4 gives 0.75.
  scores.fActualScore = count == 0 ? 1.0f : static_cast<float>(mastered) / static_cast<float>(count);
  return scores.fActualScore;
}

int GetMasteredPercent(const VideoExplainScores& scores) {
  std::size_t mastered = 0;
  for (const auto& [key, item] : scores.mapContentItem) mastered += item.masteredStatus == 1 ? 1 : 0;
  const std::size_t count = scores.mapContentItem.size();
  // Integer division on the counts: 2 of 3 gives 66, and no item gives 100 to match the rate
  // above.
  return count == 0 ? 100 : static_cast<int>(mastered * 100 / count);
}
