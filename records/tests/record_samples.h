// Filled correction records for the tests: every field holds a value that
// differs from its default, texts include Chinese, quotes and a backslash,
// and paths lie under the given work root.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/writer.h>

#include "records/do_work_record.h"

namespace samples {

// Compact text of a value, texts as UTF-8, as the records are stored.
inline std::string Compact(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  // With an empty indentation the writer emits no spaces or line breaks, so the output can be
  // compared with the one-line expected strings in the tests.
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, value);
}

// The value of a JSON text; the test fails on a text that is not JSON.
inline Json::Value Parse(const std::string& text) {
  Json::Value value;
  std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
  std::string errors;
  // The failure is recorded but the test is not stopped, so the caller goes on with whatever value
  // the reader left.
  if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors)) ADD_FAILURE() << errors << text;
  return value;
}

// Every path is built from root. Calling this with each of the two roots therefore gives the
// expected result before and after the data moves between roots.
inline UnitTestCorrectResult UnitTestResult(const std::string& root) {
  UnitTestCorrectResult result;
  result.strPicALocalPath = root + "/Brelo/Data/7/UnitTest/3/9/A.jpg";
  result.nScoreOfPicA = 41.5f;
  result.strCard2OriginalPath = root + "/Brelo/Data/7/UnitTest/3/9/scan2.jpg";
  result.strPicBLocalPath = root + "/Brelo/Data/7/UnitTest/3/9/B.jpg";
  // The second cloze has an empty answer, a zero decided score and a show id with a suffix, so
  // empty and zero members are checked next to filled ones.
  result.RationalClozes = {{21, 2.0f, "went,go", "21", 1.5f, 1}, {22, 3.0f, "", "22(1)", 0.0f, 2}};
  result.strPicCLocalPath = root + "/Brelo/Data/7/UnitTest/3/9/C.jpg";
  result.strPicCGraffitiPath = root + "/Brelo/Data/7/UnitTest/3/9/Doodle.png";
  // Quotes, a newline, Chinese text and a backslash check that text escaping survives the round
  // trip.
  result.strDescrip = "My \"best\" friend\n我的朋友 \\ end";
  result.nScoreValueOfPicC = 15.0f;
  result.nSidOfPicC = 60;
  result.nScoreOfPicC = 12.5f;
  result.ReferAnswer.strVersionId = "v-paper-1";
  result.ReferAnswer.strResourceName = "第一单元测试";
  result.ReferAnswer.strResourceType = "paper";
  result.ReferAnswer.strCodeId = "9";
  result.ReferAnswer.strCardTypeId = "2";
  PaperQuestionItem first;
  first.nSid = 1;
  first.nScore = 1.5f;
  first.nQtype = 0;
  first.nIsObjective = 1;
  first.strVersionId = "q1";
  first.strKnowledgePoints = "past tense";
  first.strShowId = "1";
  first.vtAnswer = {"A"};
  first.fDecideScore = 1.5f;
  first.nAssess = kAssessRight;
  first.strUserAnswer = "A";
  PaperQuestionItem second;
  second.nSid = 701;
  second.nScore = 2.0f;
  second.nQtype = 701;
  second.strVersionId = "q2";
  second.strShowId = "2";
  // An empty string between two answers checks that an empty list element is kept in its place
  // rather than dropped.
  second.vtAnswer = {"B", "", "b"};
  second.fDecideScore = 0.1f;
  second.nAssess = kAssessWrong;
  second.strUserAnswer = "C";
  second.strDoodelUrl = "http://img.example/d/2.png";
  // The third question is left default, so its nAssess is kAssessNotYet and a default entry must
  // round-trip as well.
  result.ReferAnswer.AnswersObj = {first, second, PaperQuestionItem()};
  return result;
}

// Each member gets a value that differs from its default. The module id is a parameter, so every
// content sample carries its own module.
inline WorkContentHead Head(std::int32_t moduleId) {
  WorkContentHead head;
  head.nModuleId = moduleId;
  head.nWorkLong = 600;
  head.nCreateTime = 1700000000;
  head.strWorkId = "w-1";
  head.strPackageId = "p-2";
  head.strCID = "c-3";
  head.strVersionId = "v-4";
  head.strResourceName = "听说模考 1";
  head.strParentVersionId = "pv-5";
  head.strResourceType = "type-6";
  head.strJsonVersion = "1.2";
  head.strUserAnswer = "answer.json";
  head.strRefAnswer = "refAnswer.json";
  return head;
}

// Shared by the three content types that have these path fields; every path is placed under root,
// below the same work folder.
template <typename Content>
void FillPaths(Content& content, const std::string& root, std::int32_t moduleId) {
  content.head = Head(moduleId);
  content.strMediaDir = root + "/Brelo/Data/7/MyJob/w-1/v-4/55/Res/media";
  content.strMainJsonFile = root + "/Brelo/Data/7/MyJob/w-1/v-4/55/Res/main.json";
  content.strUserAnswersJsonFile = root + "/Brelo/Data/7/MyJob/w-1/v-4/55/Res/answer.json";
}

// The scores hold no paths, so the same values fit either root.
template <typename Content>
void FillScores(Content& content) {
  content.scores.strDoWorkID = "dw-9";
  content.scores.nSubmitUserID = 55;
  content.scores.nCodeID = 77;
  content.scores.fActualScore = 0.75f;
}

inline ListenSpeakContent ListenSpeak(const std::string& root) {
  ListenSpeakContent content;
  FillPaths(content, root, kModuleListenSpeak);
  content.strRefAnswerJsonFile = root + "/Brelo/Data/7/MyJob/w-1/v-4/55/Res/refAnswer.json";
  FillScores(content);
  // Keys are inserted out of order, and one item's answers mix a file name with Chinese text.
  content.scores.mapContentItem["b-2"] = {"b-2", 3.5f, 1, {{"speech.mp3", 2}, {"听", 1}}};
  // An item with no answers checks that an empty list is written and read back.
  content.scores.mapContentItem["a-1"] = {"a-1", 0.5f, 2, {}};
  return content;
}

inline OnlineAnswerContent OnlineAnswer(const std::string& root) {
  OnlineAnswerContent content;
  FillPaths(content, root, kModuleOnlineAnswer);
  content.strRefAnswerJsonFile = root + "/Brelo/Data/7/MyJob/w-1/v-4/55/Res/ref.json";
  FillScores(content);
  // The quotes in the answer text check escaping inside an item list.
  content.scores.mapContentItem["q"] = {"q", 2.5f, 1, {{"It's \"fine\"", 3, 2, 1.5f}}};
  return content;
}

inline VideoExplainContent VideoExplain(const std::string& root) {
  VideoExplainContent content;
  FillPaths(content, root, kModuleVideoExplain);
  FillScores(content);
  // The second item is all zero with no records, so zero counts must survive as well as non-zero
  // ones.
  content.scores.mapContentItem["v1"] = {"v1", 1, 3, {{2, 1}, {1, 4}}};
  content.scores.mapContentItem["v2"] = {"v2", 0, 0, {}};
  return content;
}

// Filled like FillPaths, but with no reference-answer file and no scores object.
inline FollowReadContent FollowRead(const std::string& root) {
  FollowReadContent content;
  content.head = Head(kModuleFollowRead);
  content.strMediaDir = root + "/Brelo/Data/7/MyJob/w-1/v-4/55/Res/media";
  content.strMainJsonFile = root + "/Brelo/Data/7/MyJob/w-1/v-4/55/Res/main.json";
  content.strUserAnswersJsonFile = root + "/Brelo/Data/7/MyJob/w-1/v-4/55/Res/answer.json";
  // The audio counts are set directly rather than derived from the words.
  content.lAudioDuration = 12345;  // deliberately not the sum of the words
  content.lAudioCounts = 9;
  // Two items share "s-1", so a list that merged them by id would lose one. The second item's
  // first audio sits outside the media folder, its second word has an empty path, and the third
  // item has no words at all.
  content.vtItem = {
      {"s-1", 88.5f, 1, {{"apple", root + "/Brelo/Data/7/MyJob/w-1/v-4/55/Res/media/1.mp3", 2, 1500}}},
      {"s-1", 60.0f, 2, {{"I like apples.", root + "/Brelo/Data/7/x/2.mp3", 1, 3200}, {"苹果", "", 0, 0}}},
      {"s-3", 0.0f, 0, {}},
  };
  return content;
}

// A record of the given module with every scalar set and all five results
// filled, so a test can see which result travels.
inline DoWorkRecord Record(std::int32_t moduleId, const std::string& root) {
  // Every scalar gets a non-default value, so a member that is lost on the way becomes visible as
  // a mismatch.
  DoWorkRecord record;
  record.nUserId = 55;
  record.nModuleId = moduleId;
  record.nWorkStatus = 4;
  record.nSubmitDate = 1700000123;
  record.nWorkLong = 321;
  record.nSubmitCount = 2;
  record.nCodeId = 9;
  record.fActualScore = 87.3f;
  record.eUploadStatus = kUploadFailed;
  // The work type follows the module: only the unit-test module gets the unit-test type.
  record.eWorkType = moduleId == kModuleUnitTest ? kWorkTypeUnitTest : kWorkTypeMyJob;
  record.strDoWorkId = "dw-9";
  record.strUserName = "王小明 \"Tom\"";
  record.strPackageId = "p-2";
  record.strCId = "c-3";
  record.strVersionId = "v-4";
  record.strResourceName = "Unit 1 & 2";
  record.strParentVersionId = "pv-5";
  record.strResourceType = "type-6";
  record.strWorkId = "w-1";
  // The query string with '&' and '=' checks that these characters pass through the stored text
  // unaltered.
  record.strDoWorkPackageUrl = "http://files.example/res/dw-9/Res.zip?a=1&b=2";
  // '#', '&' and an embedded newline check that the comment text is kept byte for byte.
  record.strCommentContent = "Good # work & more\nline two";
  record.nDate = 20240105;
  record.nClassID = 3;
  record.nCorrectCode = 6;
  record.nResRecvStatu = kResUnreadable;
  record.bObjectiveHadCorrected = 1;
  record.bSubjectiveHadCorrected = 1;
  record.bCorrectResultHasModify = 1;
  record.bIsValide = 0;
  record.bFinishLoadUploadResult = 1;
  // All five results are filled whatever the module is, each against the same root.
  record.scorrectresult = UnitTestResult(root);
  record.AnswersContentOfTingShuoMoKao = ListenSpeak(root);
  record.AnswersContentOfTongBuGenDu = FollowRead(root);
  record.AnswersContentOfOnlineAnswer = OnlineAnswer(root);
  record.AnswersContentOfVideoExplan = VideoExplain(root);
  return record;
}

}  // namespace samples
