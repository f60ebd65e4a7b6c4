// Correction operations of the service client: see web_api_corrections.h.
//
// The three result reads have no offline road and no cache, and log only
// the request line; the paper's reference answers are logged both ways and
// cached per paper. The submissions log the body with the request line.
#include "service/web_api_corrections.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <map>
#include <utility>

#include "service/json_fields.h"
#include "service/json_list.h"
#include "service/json_text.h"
#include "service/service_answer.h"
#include "service/service_http.h"
#include "service/service_log.h"
#include "service/service_url.h"
#include "service/service_user_link.h"
#include "service/web_api_hosts.h"
#include "service/web_api_obj.h"
#include "service/web_api_text.h"
#include "store/work_records_db.h"

namespace webapi {
namespace {

// A result read's "data" that holds nothing: null, or an empty array or object.
bool HoldsNothing(const Json::Value& data) {
  // A number or a text is not "nothing": it goes on to the element reader as it stands. Only null,
  // [] and {} end a result read early with success.
  return data.isNull() || ((data.isArray() || data.isObject()) && data.empty());
}

// Reads one question of the paper's "answers". All seven scalar fields are read before fields.ok()
// is asked, so an element that fails may leave the item partly filled. A missing or non-array
// "answer" gives a question without answers. One answer that ToText cannot read fails the whole
// question, after the earlier answers were already pushed.
bool ReadPaperQuestion(const Json::Value& element, PaperQuestionItem& item) {
  JsonFields fields(element);
  item.nSid = fields.Int("sid");
  item.nScore = static_cast<float>(fields.Double("score"));
  item.nQtype = fields.Int("qtype");
  item.nIsObjective = fields.Int("IsObjective");
  item.strVersionId = fields.Text("versionId");
  item.strKnowledgePoints = fields.Text("knowledgePoints");
  item.strShowId = fields.Text("showId");
  if (!fields.ok()) return false;
  const Json::Value* answers = fields.Find("answer");
  if (!answers || !answers->isArray()) return true;
  for (const Json::Value& answer : *answers) {
    std::optional<std::string> text = ToText(answer);
    if (!text) return false;
    item.vtAnswer.push_back(std::move(*text));
  }
  return true;
}

// One answer-card question result, as ReadWorkCorrectContentsAnswer appends it. It counts only
// when all seven fields read.
bool ReadCorrectContent(const Json::Value& element, sWorkCorrectContent& content) {
  JsonFields fields(element);
  content.versionId = fields.Text("versionId");
  content.userAnswer = fields.Text("userAnswer");
  content.doodleUrl = fields.Text("doodleUrl");
  content.showId = fields.Text("showId");
  content.score = static_cast<float>(fields.Double("score"));
  content.assess = fields.Int("assess");
  content.sid = fields.Int("sid");
  return fields.ok();
}

// The overload is picked by the Answer type of the item being read. This plain form takes content
// and answerType only.
bool ReadAnswerEntry(const Json::Value& element, AnswerTextItem& entry) {
  JsonFields fields(element);
  entry.strScontent = fields.Text("content");
  entry.nAnswerType = fields.Int("answerType");
  return fields.ok();
}

// The online form adds the answer's own assess and score to the two shared members.
bool ReadAnswerEntry(const Json::Value& element, OnlineAnswerTextItem& entry) {
  JsonFields fields(element);
  entry.strScontent = fields.Text("content");
  entry.nAnswerType = fields.Int("answerType");
  entry.nAssess = fields.Int("assess");
  entry.nScore = static_cast<float>(fields.Double("score"));
  return fields.ok();
}

// versionId, score and assess must all read. "answers" is optional, and when it is an array each
// entry goes through the ReadAnswerEntry overload for Answer, so one bad entry fails the item.
template <typename Answer>
bool ReadContentItem(const Json::Value& element, AnswerContentItem<Answer>& item) {
  JsonFields fields(element);
  item.strVersionID = fields.Text("versionId");
  item.nScore = static_cast<float>(fields.Double("score"));
  item.nAssess = fields.Int("assess");
  if (!fields.ok()) return false;
  const Json::Value* answers = fields.Find("answers");
  if (!answers || !answers->isArray()) return true;
  return AppendEachElement(*answers, item.vtAnswersItem,
                           [](const Json::Value& answer, Answer& entry) { return ReadAnswerEntry(answer, entry); });
}

// Shared by the listening-speaking and online-answer reads. Without "data" the read fails. A data
// that holds nothing succeeds and leaves the map as it was. Unlike the answer-card read, the map
// is never cleared, so items from an earlier call stay.
template <typename Item>
bool ReadContentMap(std::string_view answer, ContentItemScore<Item>& scores) {
  ServiceAnswer reply = ServiceAnswer::Read(answer);
  const Json::Value* data = reply.RequireData();
  if (!data) return false;
  if (HoldsNothing(*data)) return true;
  // Items gather in a local vector first, so a malformed element fails the read before anything
  // reaches the map.
  std::vector<Item> items;
  if (!AppendEachElement(*data, items, [](const Json::Value& element, Item& item) {
        return ReadContentItem(element, item);
      }))
    return false;
  // emplace keeps the item already under a version id: the first one wins.
  for (Item& item : items) scores.mapContentItem.emplace(item.strVersionID, std::move(item));
  return true;
}

// Widens a float unrounded: 7.46f goes out as its double value, about 7.460000038, not 7.46.
Json::Value Real(float value) { return Json::Value(static_cast<double>(value)); }

// Walks the map, so items go out in version-id order rather than the order the service sent. The
// map key itself is unused: each object takes versionId from the item.
template <typename Answer>
Json::Value ContentItemsJsonOf(const std::map<std::string, AnswerContentItem<Answer>>& items) {
  Json::Value list(Json::arrayValue);
  for (const auto& [versionId, item] : items) {
    Json::Value out(Json::objectValue);
    out["versionId"] = item.strVersionID;
    out["assess"] = item.nAssess;
    // Only the item score is rounded here. The answers' own scores and every actualScore go
    // through Real.
    out["score"] = RoundedToCents(item.nScore);
    Json::Value answers(Json::arrayValue);
    for (const Answer& entry : item.vtAnswersItem) answers.append(AnswerJson(entry));
    out["answers"] = std::move(answers);
    list.append(std::move(out));
  }
  return list;
}

// A result read: the request line only, sent whatever the offline state.
std::string ResultGet(const std::string& url, std::string_view action) {
  WriteServiceLog(ServiceLog::kUser, std::string(action) + url);
  return HttpGet(url);
}

// The three log texts of one submission: the request prefix, the answer prefix, and the line
// written only when the service accepts.
struct SubmissionTexts {
  std::string_view request;
  std::string_view answer;
  std::string_view accepted;
};

// Logs the URL with the body, posts, and logs the raw answer. Returns 1 only when
// IsCorrectionAccepted finds "data" equal to 1. Any other answer, an empty one included, gives 0
// with no log line of its own.
int PostCorrection(const std::string& url, const SubmissionTexts& texts, const std::string& headers,
                   const std::string& body) {
  WriteServiceLog(ServiceLog::kUser, std::string(texts.request) + url + "-Body:" + body);
  std::string answer = HttpPost(url, headers, &body);
  WriteServiceLog(ServiceLog::kUser, std::string(texts.answer) + answer);
  if (!IsCorrectionAccepted(answer)) return 0;
  WriteServiceLog(ServiceLog::kUser, texts.accepted);
  return 1;
}

}  // namespace

Json::Value AnswerJson(const AnswerTextItem& entry) {
  Json::Value out(Json::objectValue);
  out["content"] = entry.strScontent;
  out["answerType"] = entry.nAnswerType;
  return out;
}

Json::Value AnswerJson(const OnlineAnswerTextItem& entry) {
  // The two shared members come from the plain overload. Then the online ones are added, with the
  // score unrounded.
  Json::Value out = AnswerJson(AnswerTextItem{entry.strScontent, entry.nAnswerType});
  out["assess"] = entry.nAssess;
  out["score"] = Real(entry.nScore);
  return out;
}

Json::Value ContentItemsJson(const ListenSpeakItemScore& scores) { return ContentItemsJsonOf(scores.mapContentItem); }

Json::Value ContentItemsJson(const OnlineAnswerItemScore& scores) { return ContentItemsJsonOf(scores.mapContentItem); }

// Rounds by printing two fixed decimals and parsing back. For example, 7.456f (about 7.4559998)
// prints "7.46" and returns the double 7.46. If either step fails, the float comes back merely
// widened.
double RoundedToCents(float score) {
  // Printed and read back in the C locale's form whatever the process
  // locale says, so a comma-decimal locale cannot turn 7.46 into 7.
  char text[64];
  // 64 chars hold the widest finite float in fixed form: 39 integer digits, a sign, the point and
  // two decimals.
  std::to_chars_result printed =
      std::to_chars(std::begin(text), std::end(text), static_cast<double>(score), std::chars_format::fixed, 2);
  double rounded = 0.0;
  if (printed.ec != std::errc() || std::from_chars(text, printed.ptr, rounded).ec != std::errc()) return score;
  return rounded;
}

// The five header texts go into locals first, so an element that lacks one of them leaves the
// record untouched. Only once all five read are they moved in.
bool ReadPaperAnswersAnswer(std::string_view answer, ReferAnswerRecord& record) {
  ServiceAnswer reply = ServiceAnswer::Read(answer);
  const Json::Value* data = reply.RequireData();
  // A null "data" fails here, while the result reads take null as an empty result.
  if (!data || data->isNull()) return false;
  JsonFields fields(*data);
  std::string versionId = fields.Text("versionId");
  std::string resourceName = fields.Text("resourceName");
  std::string resourceType = fields.Text("resourceType");
  std::string codeId = fields.Text("codeId");
  std::string cardTypeId = fields.Text("cardTypeId");
  if (!fields.ok()) return false;
  record.strVersionId = std::move(versionId);
  record.strResourceName = std::move(resourceName);
  record.strResourceType = std::move(resourceType);
  record.strCodeId = std::move(codeId);
  record.strCardTypeId = std::move(cardTypeId);
  const Json::Value* answers = fields.Find("answers");
  // A missing "answers" fails the read after the header was already written. Questions are
  // appended, so reading twice into one record holds each question twice.
  return answers && AppendEachElement(*answers, record.AnswersObj, ReadPaperQuestion);
}

bool ReadWorkCorrectContentsAnswer(std::string_view answer, WorkCorrectResult& result) {
  ServiceAnswer reply = ServiceAnswer::Read(answer);
  // A refusal returns before the clear and keeps the previous list. From here on, a later failure
  // (no data, a bad element) leaves the list emptied or partly refilled.
  if (!reply.Succeeded()) return false;
  result.correctContents.clear();
  const Json::Value* data = reply.RequireData();
  if (!data) return false;
  if (HoldsNothing(*data)) return true;
  return AppendEachElement(*data, result.correctContents, ReadCorrectContent);
}

// The score type fixes which ReadAnswerEntry overload reads each answer. The two public reads
// differ in nothing else.
bool ReadListenCorrectContentsAnswer(std::string_view answer, ListenSpeakItemScore& scores) {
  return ReadContentMap(answer, scores);
}

bool ReadWorkAnswersAnswer(std::string_view answer, OnlineAnswerItemScore& scores) {
  return ReadContentMap(answer, scores);
}

// Every score here, actualScore and each question's, goes through Real unrounded. The contents
// keep the vector's order.
std::string UnitTestCorrectBody(const WorkCorrectResult& result) {
  Json::Value body(Json::objectValue);
  body["doWorkId"] = result.doWorkId;
  body["submitUserId"] = result.submitUserId;
  body["codeId"] = result.codeId;
  body["actualScore"] = Real(result.actualScore);
  Json::Value contents(Json::arrayValue);
  for (const sWorkCorrectContent& content : result.correctContents) {
    Json::Value out(Json::objectValue);
    out["versionId"] = content.versionId;
    out["score"] = Real(content.score);
    out["assess"] = content.assess;
    out["userAnswer"] = content.userAnswer;
    out["doodleUrl"] = content.doodleUrl;
    out["sid"] = content.sid;
    out["showId"] = content.showId;
    contents.append(std::move(out));
  }
  body["correctContents"] = std::move(contents);
  return CompactJson(body);
}

// Item scores are rounded to cents through ContentItemsJson. The total actualScore is not.
std::string ListenSpeakCorrectBody(const ListenSpeakItemScore& scores) {
  Json::Value body(Json::objectValue);
  body["doWorkId"] = scores.strDoWorkID;
  body["submitUserId"] = scores.nSubmitUserID;
  body["codeId"] = scores.nCodeID;
  body["actualScore"] = Real(scores.fActualScore);
  body["correctContents"] = ContentItemsJson(scores);
  return CompactJson(body);
}

// Unlike the listening-speaking body, it carries neither submitUserId nor codeId.
std::string OnlineAnswerCorrectBody(const OnlineAnswerItemScore& scores) {
  Json::Value body(Json::objectValue);
  body["doWorkId"] = scores.strDoWorkID;
  body["actualScore"] = Real(scores.fActualScore);
  body["correctContents"] = ContentItemsJson(scores);
  return CompactJson(body);
}

// Only "data" decides. An answer without it, or with 0 or 2, is not accepted.
bool IsCorrectionAccepted(std::string_view answer) {
  std::optional<Json::Value> root = ParseJsonText(answer);
  if (!root) return false;
  const Json::Value* data = FindMember(*root, "data");
  if (!data) return false;
  std::optional<std::int32_t> value = ToInt32(*data);
  return value && *value == 1;
}

}  // namespace webapi

// Offline, the cached answer for codeId replaces the request and goes through the same reader.
// Only an online answer that reads in full is written back, so a malformed answer never replaces
// the cached copy. The answer is logged on both roads.
int ZWebApiObj::GetPaperAnswers(std::int32_t codeId, ReferAnswerRecord& record) {
  std::string url =
      webapi::WorkUrl("/v1/vestrawork/examination/get_paper_answers?", *this).Add("codeId", codeId).str();
  webapi::WriteServiceLog(webapi::ServiceLog::kUser, "查询单元测试参考答案:" + url);
  const bool offline = webapi::IsOffline();
  std::string answer = offline ? LoadUnitTestReferAnswers(codeId) : webapi::HttpGet(url);
  webapi::WriteServiceLog(webapi::ServiceLog::kUser, "查询单元测试参考答案JSON:" + answer);
  if (!webapi::ReadPaperAnswersAnswer(answer, record)) return 0;
  if (!offline) SaveUnitTestReferAnswers(WorkRecordsDb(), codeId, webapi::Utf8JsonToWString(answer));
  return 1;
}

// The reader's bool becomes 1 or 0. The answer-card and listening reads log under the same action
// text.
int ZWebApiObj::GetWorkCorrectContents(const std::string& doWorkId, WorkCorrectResult& result) {
  std::string url =
      webapi::WorkUrl("/v1/vestrawork/examination/work_correct_contents?", *this).Add("doworkId", doWorkId).str();
  return webapi::ReadWorkCorrectContentsAnswer(webapi::ResultGet(url, "获取指定作业的答题卡批改结果:"), result);
}

int ZWebApiObj::GetListenWorkCorrectContents(const std::string& doWorkId, ListenSpeakItemScore& scores) {
  std::string url = webapi::WorkUrl("/v1/vestrawork/examination/listen_work_correct_contents?", *this)
                        .Add("doworkId", doWorkId)
                        .str();
  return webapi::ReadListenCorrectContentsAnswer(webapi::ResultGet(url, "获取指定作业的答题卡批改结果:"), scores);
}

// The v5 path spells the key "doWorkId", while the examination paths use "doworkId".
int ZWebApiObj::GetWorkAnswers(const std::string& doWorkId, OnlineAnswerItemScore& scores) {
  std::string url = webapi::WorkUrl("/v5/vestrawork/getWorkAnswers?", *this).Add("doWorkId", doWorkId).str();
  return webapi::ReadWorkAnswersAnswer(webapi::ResultGet(url, "获取在线作答批改结果:"), scores);
}

// Posted with no extra headers. Only SaveCorrectAnswer sends a JSON content type.
int ZWebApiObj::CorrectPaper(const std::string& body) {
  std::string url = webapi::WorkUrl("/v1/vestrawork/examination/correct_paper?", *this).str();
  return webapi::PostCorrection(url, {"提交单元测试批阅结果:", "提交单元测试批阅结果JSON:", "提交单元测试批阅结果成功"},
                                "", body);
}

int ZWebApiObj::CorrectListenSpeak(const std::string& body) {
  std::string url = webapi::WorkUrl("/v1/vestrawork/examination/correct_listenspeak?", *this).str();
  return webapi::PostCorrection(url, {"提交听说模考批阅结果:", "提交听说模考批阅结果JSON:", "提交听说模考批阅结果成功"},
                                "", body);
}

int ZWebApiObj::SaveCorrectAnswer(const std::string& body) {
  std::string url = webapi::WorkUrl("/v5/vestrawork/saveCorrectAnswer?", *this).str();
  return webapi::PostCorrection(url, {"提交线上作答批阅结果:", "提交线上作答批阅结果JSON:", "提交线上作答批阅结果成功"},
                                "Content-Type:application/json", body);
}
