// The unit-test correction result: its stored form, work roots, the reading
// of missing members and round trips.
#include "records/unit_test_result.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/tests/record_samples.h"

namespace {

// The same pair of roots as the other tests: written against the first, read against the second.
const std::string kUnitFixedRoot = "/home/t/.local/share/UDisck";
const std::string kUnitStickRoot = "/media/t/E";

// Even a default result writes every member: the empty lists as [], the reference answers as an
// object of empty strings, and the scores as 0.0, so the stored form never omits a member.
TEST(UnitTestResultJson, DefaultResultText) {
  Json::Value out;
  UnitTestCorrectResult().ToJson(out, kUnitFixedRoot);
  EXPECT_EQ(samples::Compact(out),
            "{\"RationalClozes\":[],\"ReferAnswer\":{\"AnswersObj\":[],\"strCardTypeId\":\"\",\"strCodeId\":\"\","
            "\"strResourceName\":\"\",\"strResourceType\":\"\",\"strVersionId\":\"\"},\"nScoreOfPicA\":0.0,"
            "\"nScoreOfPicC\":0.0,\"nScoreValueOfPicC\":0.0,\"nSidOfPicC\":0,\"strCard2OriginalPath\":\"\","
            "\"strDescrip\":\"\",\"strPicALocalPath\":\"\",\"strPicBLocalPath\":\"\",\"strPicCGraffitiPath\":\"\","
            "\"strPicCLocalPath\":\"\"}");
}

TEST(UnitTestResultJson, QuestionText) {
  UnitTestCorrectResult result;
  PaperQuestionItem question;
  question.nSid = 3;
  question.nScore = 2.5f;
  question.vtAnswer = {"A", "a"};
  result.ReferAnswer.AnswersObj = {question};
  result.RationalClozes = {{21, 2.0f, "went", "21", 1.5f, 1}};
  Json::Value out;
  result.ToJson(out, kUnitFixedRoot);
  // An untouched question writes nAssess as 4, the constructor's kAssessNotYet. Each answer is
  // wrapped as an object with strAnswer rather than written as a bare string.
  EXPECT_EQ(samples::Compact(out["ReferAnswer"]["AnswersObj"]),
            "[{\"fDecideScore\":0.0,\"nAssess\":4,\"nIsObjective\":0,\"nQtype\":0,\"nScore\":2.5,\"nSid\":3,"
            "\"strDoodelUrl\":\"\",\"strKnowledgePoints\":\"\",\"strShowId\":\"\",\"strUserAnswer\":\"\","
            "\"strVersionId\":\"\",\"vtAnswer\":[{\"strAnswer\":\"A\"},{\"strAnswer\":\"a\"}]}]");
  // Cloze members are stored under short names such as Sid and Answer, and the initializer order
  // is Sid, Score, Answer, ShowId, DecideScore, Assess.
  EXPECT_EQ(samples::Compact(out["RationalClozes"]),
            "[{\"Answer\":\"went\",\"Assess\":1,\"DecideScore\":1.5,\"Score\":2.0,\"ShowId\":\"21\",\"Sid\":21}]");
}

TEST(UnitTestResultJson, RoundTripAcrossWorkRoots) {
  Json::Value out;
  samples::UnitTestResult(kUnitFixedRoot).ToJson(out, kUnitFixedRoot);
  // Through text, as it is stored.
  const Json::Value stored = samples::Parse(samples::Compact(out));
  UnitTestCorrectResult read;
  ASSERT_TRUE(read.FromJson(stored, kUnitStickRoot));
  EXPECT_EQ(read, samples::UnitTestResult(kUnitStickRoot));
  // 0.1f has no exact binary form. The stored text must therefore carry enough digits to rebuild
  // the very same float, not a nearby double.
  EXPECT_EQ(read.ReferAnswer.AnswersObj.at(1).fDecideScore, 0.1f) << "a float survives as the float";
}

// Each case shows how one path is stored and how it reads back on the stick. A path equal to the
// root is stored as "" and reads back as "", so empty means no image. A path outside the root is
// stored unchanged, yet reading still prepends the stick root: "/tmp/x/B.jpg" reads as
// kUnitStickRoot + "/tmp/x/B.jpg".
TEST(UnitTestResultJson, PathsAreKeptWithoutTheWorkRoot) {
  const struct {
    const char* name;
    std::string path;
    std::string stored;
    std::string readOnStick;
  } cases[] = {
      {"under the root", kUnitFixedRoot + "/Brelo/Data/7/B.jpg", "/Brelo/Data/7/B.jpg", kUnitStickRoot + "/Brelo/Data/7/B.jpg"},
      {"the root itself", kUnitFixedRoot, "", ""},
      {"elsewhere", "/tmp/x/B.jpg", "/tmp/x/B.jpg", kUnitStickRoot + "/tmp/x/B.jpg"},
      // An image that is not there stays not there, wherever the data moved.
      {"no image", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UnitTestCorrectResult result;
    // The chained assignment gives all five path fields the same case value.
    result.strPicALocalPath = result.strCard2OriginalPath = result.strPicBLocalPath = result.strPicCLocalPath =
        result.strPicCGraffitiPath = c.path;
    result.strDescrip = c.path;  // not a path: kept as it is
    Json::Value out;
    result.ToJson(out, kUnitFixedRoot);
    for (const char* key :
         {"strPicALocalPath", "strCard2OriginalPath", "strPicBLocalPath", "strPicCLocalPath", "strPicCGraffitiPath"})
      EXPECT_EQ(out[key].asString(), c.stored) << key;
    EXPECT_EQ(out["strDescrip"].asString(), c.path);
    UnitTestCorrectResult read;
    ASSERT_TRUE(read.FromJson(out, kUnitStickRoot));
    for (const std::string* path : {&read.strPicALocalPath, &read.strCard2OriginalPath, &read.strPicBLocalPath,
                                    &read.strPicCLocalPath, &read.strPicCGraffitiPath})
      EXPECT_EQ(*path, c.readOnStick);
    EXPECT_EQ(read.strDescrip, c.path);
  }
}

// Every absent member reads as zero or empty, even where the constructor gives another value. A
// null element in a list reads as a default entry or an empty string, and the list keeps its
// length.
TEST(UnitTestResultJson, MissingMembersReadAsZeroAndEmpty) {
  EXPECT_EQ(PaperQuestionItem().nAssess, kAssessNotYet);
  UnitTestCorrectResult read;
  ASSERT_TRUE(read.FromJson(samples::Parse(
      "{\"RationalClozes\":[{},{\"Sid\":4}],"
      "\"ReferAnswer\":{\"AnswersObj\":[{\"nSid\":2,\"vtAnswer\":[{},{\"strAnswer\":\"B\"},null]},null]}}"),
                            kUnitFixedRoot));
  ASSERT_EQ(read.RationalClozes.size(), 2u);
  EXPECT_EQ(read.RationalClozes[0], RationalClozeItem());
  EXPECT_EQ(read.RationalClozes[1].Sid, 4);
  ASSERT_EQ(read.ReferAnswer.AnswersObj.size(), 2u);
  const PaperQuestionItem& question = read.ReferAnswer.AnswersObj[0];
  EXPECT_EQ(question.nSid, 2);
  EXPECT_EQ(question.nAssess, 0) << "read, not the constructor's 4";
  EXPECT_EQ(question.vtAnswer, (std::vector<std::string>{"", "B", ""}));
  EXPECT_EQ(read.ReferAnswer.AnswersObj[1].nAssess, 0);
  EXPECT_EQ(read.strPicALocalPath, "");
  EXPECT_EQ(read.nScoreOfPicC, 0.0f);

  UnitTestCorrectResult empty;
  // A null value counts as an object with no members: it is accepted and yields a default result.
  ASSERT_TRUE(empty.FromJson(Json::Value(), kUnitFixedRoot));
  EXPECT_EQ(empty, UnitTestCorrectResult());
}

TEST(UnitTestResultJson, WrongKindsAreRefused) {
  // Numbers given as strings are refused rather than converted. So are objects or arrays where
  // text is expected, and a top value that is not an object.
  const std::vector<std::string> texts = {
      "[]",
      "5",
      "{\"nSidOfPicC\":\"3\"}",
      "{\"strDescrip\":[]}",
      "{\"RationalClozes\":\"x\"}",
      "{\"RationalClozes\":[{\"Answer\":{}}]}",
      "{\"ReferAnswer\":[]}",
      "{\"ReferAnswer\":{\"AnswersObj\":[{\"nScore\":\"2\"}]}}",
      "{\"ReferAnswer\":{\"AnswersObj\":[{\"vtAnswer\":{}}]}}",
      "{\"ReferAnswer\":{\"AnswersObj\":[{\"vtAnswer\":[{\"strAnswer\":[]}]}]}}",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    // The result is refilled on each pass, so each refusal is checked against an unchanged sample.
    UnitTestCorrectResult result = samples::UnitTestResult(kUnitFixedRoot);
    EXPECT_FALSE(result.FromJson(samples::Parse(text), kUnitFixedRoot));
    EXPECT_EQ(result, samples::UnitTestResult(kUnitFixedRoot));
  }
  // The reference answers have their own reader, which takes no root, and they keep the same rule:
  // a refused read leaves them as they were.
  sReferAnswer_DanYuanCeShi answers = samples::UnitTestResult(kUnitFixedRoot).ReferAnswer;
  EXPECT_FALSE(answers.FromJson(samples::Parse("{\"strCodeId\":{}}")));
  EXPECT_EQ(answers, samples::UnitTestResult(kUnitFixedRoot).ReferAnswer);
}

// ToJson first clears its target. A stale member disappears, an existing value is overwritten, and
// a target that held an array becomes an object.
TEST(UnitTestResultJson, TargetIsEmptiedFirst) {
  Json::Value out = samples::Parse("{\"stale\":1,\"nSidOfPicC\":9}");
  UnitTestCorrectResult().ToJson(out, kUnitFixedRoot);
  EXPECT_FALSE(out.isMember("stale"));
  EXPECT_EQ(out["nSidOfPicC"].asInt(), 0);
  Json::Value array = samples::Parse("[1,2]");
  UnitTestCorrectResult().ToJson(array, kUnitFixedRoot);
  EXPECT_TRUE(array.isObject());
}

// The reference answers hold no paths, so they are written and read without a root; the round trip
// goes through text, as it would be stored.
TEST(UnitTestResultJson, ReferenceAnswersAlone) {
  const sReferAnswer_DanYuanCeShi answers = samples::UnitTestResult(kUnitFixedRoot).ReferAnswer;
  Json::Value out;
  answers.ToJson(out);
  sReferAnswer_DanYuanCeShi read;
  ASSERT_TRUE(read.FromJson(samples::Parse(samples::Compact(out))));
  EXPECT_EQ(read, answers);
}

}  // namespace
