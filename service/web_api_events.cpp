// Operations that change published homework on the service: the "checkWork"
// event after collecting, the assignment and the rejection of answer-card
// submissions, the teacher's comment and the withdrawal of a work. They go
// to the work host, have no offline road and keep no cache; their callers
// skip them offline where that matters.
#include "service/web_api_events.h"

#include "service/json_fields.h"
#include "service/json_text.h"
#include "service/service_answer.h"
#include "service/service_http.h"
#include "service/service_log.h"
#include "service/service_url.h"
#include "service/web_api_hosts.h"
#include "service/web_api_obj.h"

namespace webapi {
std::string WorkEventBody(std::string_view workId, const std::vector<std::string>& doWorkIds) {
  Json::Value ids(Json::arrayValue);
  for (const std::string& id : doWorkIds) ids.append(id);
  Json::Value args(Json::objectValue);
  args["addDoWorkIds"] = ids;
  args["workId"] = std::string(workId);
  Json::Value body(Json::objectValue);
  body["eventArgs"] = args;
  body["eventName"] = "checkWork";
  return CompactJson(body);
}

std::string UnitTestWorkStatusBody(std::string_view key, std::string_view value) {
  Json::Value item(Json::objectValue);
  item["key"] = std::string(key);
  item["value"] = std::string(value);
  Json::Value body(Json::arrayValue);
  body.append(item);
  return CompactJson(body);
}

bool IsJsonAnswer(std::string_view answer) { return ParseJsonText(answer).has_value(); }

bool ReadDataIsOneAnswer(std::string_view answer) {
  std::optional<Json::Value> root = ParseJsonText(answer);
  if (!root || !root->isObject()) return false;
  if (!root->isMember("data")) return false;
  const Json::Value* data = &(*root)["data"];
  std::optional<std::int64_t> value = ToInt64(*data);
  return value && *value == 1;
}

std::string ReadCommentWorkAnswer(std::string_view answer) {
  // Any "msg" the service sends is passed through: the comment window
  // compares it with "success" itself, without regard to case.
  ServiceAnswer reply = ServiceAnswer::Read(answer);
  switch (reply.fault()) {
    case AnswerFault::kNone:
    case AnswerFault::kRefused:
      return reply.msg();
    default:
      return reply.ResultText(kConnectFailedTexts);
  }
}

bool ReadDelWorkAnswer(std::string_view answer) {
  ServiceAnswer reply = ServiceAnswer::Read(answer, SuccessRule::kRetAndErrcode);
  const Json::Value* data = reply.RequireData();
  if (!data) return false;
  std::optional<std::int64_t> value = ToInt64(*data);
  return value && *value != 0;
}

}  // namespace webapi

void ZWebApiObj::WorkEventTrigger(const std::string& workId, const std::vector<std::string>& doWorkIds) {
  std::string url = webapi::WorkUrl("/v5/vestrawork/workEventTriggler?", *this).str();
  std::string body = webapi::WorkEventBody(workId, doWorkIds);
  webapi::WriteServiceLog(webapi::ServiceLog::kUser, "发送检查作业通知:" + url + "-Body:" + body);
  std::string answer = webapi::HttpPost(url, "Content-Type:application/json", &body);
  webapi::WriteServiceLog(webapi::ServiceLog::kUser, "发送检查作业通知结果JSON:" + answer);
  // A lost event is neither retried nor reported.
}

int ZWebApiObj::UpdateWorkUserInfo(const std::string& body) {
  std::string url = webapi::WorkUrl("/v1/vestrawork/update_work_user_info?", *this).str();
  return webapi::ReadDataIsOneAnswer(webapi::HttpPost(url, "", &body)) ? 1 : 0;
}

int ZWebApiObj::UpdateUnitTestWorkStatus(const std::string& key, const std::string& value) {
  std::string url = webapi::WorkUrl("/v1/vestrawork/update_unit_test_work_status?", *this).str();
  std::string body = webapi::UnitTestWorkStatusBody(key, value);
  webapi::WriteServiceLog(webapi::ServiceLog::kUser, "上传无效作业:" + url + "Body:" + body);
  std::string answer = webapi::HttpPost(url, "", &body);
  if (!webapi::IsJsonAnswer(answer)) {
    webapi::WriteServiceLog(webapi::ServiceLog::kUser, "上传无效作业结果解析失败");
    return 0;
  }
  if (!webapi::ReadDataIsOneAnswer(answer)) return 0;
  webapi::WriteServiceLog(webapi::ServiceLog::kUser, "上传无效作业成功");
  return 1;
}

std::string ZWebApiObj::CommentWork(const std::string& doWorkIds, const std::string& comment) {
  // Both values are percent-encoded so that "&", "#" or a line break in a
  // comment reaches the service as written instead of cutting the query.
  std::string url = webapi::WorkUrl("/v1/vestrawork/comment?", *this)
                        .Add("doWorkIds", doWorkIds)
                        .Add("content", comment)
                        .str();
  std::string answer = webapi::HttpPost(url, "", nullptr);
  if (answer.empty()) return std::string(webapi::kConnectFailedTexts.noAnswer);
  return webapi::ReadCommentWorkAnswer(answer);
}

int ZWebApiObj::DelWork(const std::string& workId) {
  std::string url = webapi::WorkUrl("/v2/vestrawork/del_work?", *this).Add("workId", workId).str();
  webapi::WriteServiceLog(webapi::ServiceLog::kUser, "撤回作业:" + url);
  std::string answer = webapi::HttpGet(url);
  webapi::WriteServiceLog(webapi::ServiceLog::kUser, "撤回作业结果JSON:" + answer);
  return webapi::ReadDelWorkAnswer(answer) ? 1 : 0;
}
