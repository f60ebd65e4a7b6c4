// The password grant and the authentication query it yields.
#include "service/web_api_token.h"

#include "service/json_fields.h"
#include "service/json_text.h"
#include "service/service_answer.h"
#include "service/service_http.h"
#include "service/service_log.h"
#include "service/service_url.h"
#include "service/web_api_hosts.h"
#include "service/web_api_obj.h"
#include "shell/project_module_controller.h"

namespace webapi {
namespace {

constexpr char kLogAction[] = "获取登录token结果";
constexpr char kLogSeparator[] = "@@@@@@@@@@";

TokenAnswer Failure(std::string_view text, std::int32_t lastError = 0) {
  return {false, std::string(text), lastError};
}

// "ret" and "errcode" are read only to check that they are readable; their values play no part.
// Example: {"ret":1,"errcode":5,"msg":"bad"} yields the result "bad" with kRefusedError.
TokenAnswer Refusal(const Json::Value& root) {
  JsonFields fields(root);
  fields.Int("ret");
  fields.Int("errcode");
  std::string msg = fields.Text("msg");
  // Any of the three failing to read is treated as malformed. lastError stays 0, so the client's
  // last error is not changed.
  if (!fields.ok()) return Failure(kConnectFailedTexts.malformed);
  // An answer in the service's own shape grants nothing; one that says
  // "success" all the same must not read as a grant to the caller.
  if (msg == kSuccessText) return Failure(kConnectFailedTexts.malformed);
  return Failure(msg, ZWebApiObj::kRefusedError);
}

// Reads one required member; false when it is missing or of the wrong kind.
template <typename T>
bool ReadRequired(JsonFields& fields, std::string_view key, T& into, T (JsonFields::*read)(std::string_view)) {
  // A missing key fails before any read, so it never reaches the value read.
  if (!fields.Has(key)) return false;
  T value = (fields.*read)(key);
  if (!fields.ok()) return false;
  // into is assigned only after a good read, so a member that fails keeps the token's earlier
  // value.
  into = std::move(value);
  return true;
}

}  // namespace

TokenAnswer ReadTokenAnswer(std::string_view answer, TokenRecord& token) {
  // This also covers an empty TokenHost, since RequestToken then never sends a request and answer
  // stays empty.
  if (answer.empty()) return Failure(kConnectFailedTexts.noAnswer, ZWebApiObj::kNoAnswerError);
  std::optional<Json::Value> root = ParseJsonText(answer);
  if (!root) return Failure(kConnectFailedTexts.notJson);
  if (!root->isObject()) return Failure(kConnectFailedTexts.malformed);
  // The presence of "ret" alone decides: even an answer that also carries every token member goes
  // to Refusal.
  if (FindMember(*root, "ret")) return Refusal(*root);

  JsonFields fields(*root);
  // The && chain stops at the first member that fails. Members before it are already written into
  // token, while the outcome is not granted.
  bool complete = ReadRequired(fields, "access_token", token.access_token, &JsonFields::Text) &&
                  ReadRequired(fields, "expires_in", token.expires_in, &JsonFields::Int) &&
                  ReadRequired(fields, "refresh_token", token.refresh_token, &JsonFields::Text) &&
                  ReadRequired(fields, "token_type", token.token_type, &JsonFields::Text) &&
                  ReadRequired(fields, "openid", token.openid, &JsonFields::Text);
  if (!complete) return Failure(kConnectFailedTexts.malformed);
  return {true, kSuccessText, 0};
}

}  // namespace webapi

std::string ZWebApiObj::RequestToken(const std::string& account, const std::string& password, TokenRecord& token) {
  const CProjectModuleController& brand = *CProjectModuleController::GetInstance();
  std::string host = webapi::TokenHost();
  std::string answer;
  // Without a token host no request is made and nothing is logged.
  if (!host.empty()) {
    std::string url = webapi::ServiceUrl(host, "/oauth/token?")
                          .Add("scope", "all")
                          .Add("client_id", brand.clientid)
                          .Add("client_secret", brand.clientsecret)
                          .Add("grant_type", "password")
                          .Add("username", account)
                          .Add("password", password)
                          .str();
    answer = webapi::HttpGet(url);
    // The URL carries the password, so only the answer is logged.
    webapi::WriteServiceLog(webapi::ServiceLog::kSignIn, std::string(webapi::kLogAction) + webapi::kLogSeparator + answer);
  }
  webapi::TokenAnswer outcome = webapi::ReadTokenAnswer(answer, token);
  // Only the no-answer and refusal cases carry a nonzero code; a malformed answer leaves the
  // stored last error alone.
  if (outcome.lastError != 0) lastError_.store(outcome.lastError);
  if (outcome.granted) {
    // The authentication query is replaced only on a grant; a failed sign-in keeps the previous
    // query in place.
    SetAuthQuery(webapi::BuildAuthQuery(brand.clientid, token.access_token, token.openid));
  }
  // The text is "success" on a grant, or otherwise the failure text or the service's "msg".
  return outcome.result;
}
