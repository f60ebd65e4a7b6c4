// The correction-result JSON of listening-speaking and online-answer work,
// byte for byte, and the two totals: the score sum to two decimals and the
// mastered share of video work with its whole percentage.
#include <gtest/gtest.h>

#include <string>

#include "correct/correct_result_json.h"

namespace {

// Insertion puts b-2 first, yet the expected array lists a-1 first, so items come out in key
// order; 7.456 prints as 7.46, a whole score keeps one decimal as 1.0, and the quoted name and the
// Chinese text pass through with only the quotes escaped.
TEST(CorrectResultJsonTest, ListenSpeakAndOnlineBodies) {
  ListenSpeakScores listen;
  listen.mapContentItem["b-2"] = {"b-2", 7.456f, 3, {}};
  listen.mapContentItem["a-1"] = {"a-1", 1.0f, 1, {{"I'm \"Amy\"", 1}, {"第二行", 2}}};
  OnlineAnswerScores online;
  // The item score 0.126 is rounded to 0.13, while the answer scores 0.25 and 0.125 appear
  // unrounded, and an empty content still gives an empty string.
  online.mapContentItem["q"] = {"q", 0.126f, 2, {{"z", 2, 1, 0.25f}, {"", 1, 4, 0.125f}}};
  OnlineAnswerScores onlineNoAnswers;
  onlineNoAnswers.mapContentItem["Q9"] = {"Q9", 3.0f, 4, {}};
  struct Case {
    const char* name;
    std::string json;
    std::string expected;
  } cases[] = {
      {"no listening item gives null", BuildCorrectResultJson(ListenSpeakScores{}), "null"},
      {"no online item gives null", BuildCorrectResultJson2(OnlineAnswerScores{}), "null"},
      {"listening: key order, cents, answers as stored, empty answers as []", BuildCorrectResultJson(listen),
       R"([{"answers":[{"answerType":1,"content":"I'm \"Amy\""},{"answerType":2,"content":"第二行"}],)"
       R"("assess":1,"score":1.0,"versionId":"a-1"},{"answers":[],"assess":3,"score":7.46,"versionId":"b-2"}])"},
      {"online: answers keep their own assess and unrounded score", BuildCorrectResultJson2(online),
       R"([{"answers":[{"answerType":2,"assess":1,"content":"z","score":0.25},)"
       R"({"answerType":1,"assess":4,"content":"","score":0.125}],"assess":2,"score":0.13,"versionId":"q"}])"},
      {"online item without answers", BuildCorrectResultJson2(onlineNoAnswers),
       R"([{"answers":[],"assess":4,"score":3.0,"versionId":"Q9"}])"},
  };
  // Whole strings are compared, so any change in key order, spacing or escaping fails the case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.json, c.expected);
  }
}

TEST(CorrectResultJsonTest, SumContentScoresRoundsToCentsAndStores) {
  struct Case {
    std::vector<float> scores;
    float expected;
  } cases[] = {
      {{}, 0.0f}, {{2.5f}, 2.5f}, {{1.004f, 1.004f}, 2.01f}, {{3.333f, 3.333f, 3.333f}, 10.0f}, {{-1.0f, 0.5f}, -0.5f}};
  for (const Case& c : cases) {
    ListenSpeakScores listen;
    OnlineAnswerScores online;
    // Starting at 99 shows that the sum replaces the stored actual score instead of adding to it,
    // even when there are no items.
    listen.fActualScore = online.fActualScore = 99.0f;
    for (std::size_t i = 0; i < c.scores.size(); ++i) {
      std::string key = "v" + std::to_string(i);
      listen.mapContentItem[key] = {key, c.scores[i], 1, {}};
      online.mapContentItem[key] = {key, c.scores[i], 1, {}};
    }
    SCOPED_TRACE(testing::PrintToString(c.scores));
    EXPECT_FLOAT_EQ(SumContentScores(listen), c.expected);
    EXPECT_FLOAT_EQ(listen.fActualScore, c.expected);
    EXPECT_FLOAT_EQ(SumContentScores(online), c.expected);
    EXPECT_FLOAT_EQ(online.fActualScore, c.expected);
  }
}

// No items count as fully mastered, rate 1 and 100 percent; 1 of 3 gives 33 and 2 of 3 gives 66,
// so the percent is cut down, not rounded, while 29 and 57 of 100, whose rates have no exact float
// form, must still give 29 and 57.
TEST(CorrectResultJsonTest, MasteredRateAndPercentFromCounts) {
  struct Case {
    int mastered;
    int count;
    float rate;
    int percent;
  } cases[] = {{0, 0, 1.0f, 100}, {7, 10, 0.7f, 70}, {1, 3, 1.0f / 3.0f, 33}, {2, 3, 2.0f / 3.0f, 66},
               {10, 10, 1.0f, 100}, {0, 4, 0.0f, 0}, {29, 100, 0.29f, 29}, {57, 100, 0.57f, 57}};
  for (const Case& c : cases) {
    VideoExplainScores scores;
    for (int i = 0; i < c.count; ++i) {
      std::string key = "v" + std::to_string(100 + i);
      // Statuses other than 1 (0, 2) do not count as mastered.
      scores.mapContentItem[key] = {key, i < c.mastered ? 1 : (i % 2 ? 2 : 0), 1, {}};
    }
    SCOPED_TRACE(std::to_string(c.mastered) + " of " + std::to_string(c.count));
    EXPECT_EQ(GetMasteredPercent(scores), c.percent);
    EXPECT_FLOAT_EQ(GetMasteredRate(scores), c.rate);
    // Asking for the rate also stores it as the actual score.
    EXPECT_FLOAT_EQ(scores.fActualScore, c.rate);
  }
}

}  // namespace
