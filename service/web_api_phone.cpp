// Phone, verification and sign-up operations of the service client. Most
// run before anybody is signed in, so they carry no authentication query;
// they log a failure line when nothing arrives and, some of them, the
// answer, but never the URL, which carries codes and passwords.
#include "service/web_api_phone.h"

#include "service/json_fields.h"
#include "service/service_http.h"
#include "service/service_log.h"
#include "service/service_url.h"
#include "service/service_user_link.h"
#include "service/web_api_hosts.h"
#include "service/web_api_obj.h"
#include "shell/helpers_text.h"

namespace webapi {
namespace {

struct PhoneLog {
  std::string_view failureLine;  // when nothing arrived; empty: no line
  std::string_view answerLine;   // "<text>:" put before the answer; empty: no line
};

constexpr PhoneLog kSendCodeLog{"验证码发送失败", ""};
constexpr PhoneLog kCheckCodeLog{"验证码检测失败", ""};
constexpr PhoneLog kSilentLog{"", ""};
constexpr PhoneLog kSignInLog{"注册账号失败", "注册账号成功:"};
constexpr PhoneLog kResetPasswordLog{"密码重置失败", "密码重置成功:"};
constexpr PhoneLog kUserByMobileLog{"通过手机号获取用户信息失败", "通过手机号获取用户信息:"};
constexpr PhoneLog kAdviserLog{"获取教学顾问信息失败", "教学顾问信息:"};
constexpr char kAdviserRefusedLine[] = "获取教学顾问信息失败:";

// Writes at most one line per call. For example, with kSignInLog a non-empty answer logs
// answerLine followed by the raw answer, and an empty answer logs failureLine alone. With
// kSendCodeLog a non-empty answer logs nothing, because its answerLine is empty.
void LogPhoneAnswer(const PhoneLog& log, std::string_view answer) {
  std::string_view line = answer.empty() ? log.failureLine : log.answerLine;
  if (line.empty()) return;
  // An empty answer is logged as the prefix alone. Otherwise the answer follows the prefix
  // directly, since each answerLine already ends in its separator.
  WriteServiceLog(ServiceLog::kUser, answer.empty() ? std::string(line) : std::string(line) + std::string(answer));
}

// Logs before returning, so callers parse exactly the text that was logged; an empty string stands
// for no answer.
std::string PhoneGet(const std::string& url, const PhoneLog& log) {
  std::string answer = HttpGet(url);
  LogPhoneAnswer(log, answer);
  return answer;
}

// Pairs the reply's fault with the text ResultText picks from texts. The account windows compare
// that text with "success" and otherwise show it.
PhoneOutcome Outcome(const ServiceAnswer& reply, const FailureTexts& texts) {
  return {reply.fault(), reply.ResultText(texts)};
}

// Used when JSON arrived but a needed field could not be read. With kMalformed, accepted() is
// false, so callers write nothing back.
PhoneOutcome Malformed(const FailureTexts& texts) {
  return {AnswerFault::kMalformed, std::string(texts.malformed)};
}

// Reads an answer whose "data" is an object with read(fields), which keeps
// what it reads aside; the outcome tells the caller whether to use it.
template <typename ReadFields>
PhoneOutcome ReadDataObject(ServiceAnswer& reply, const FailureTexts& texts, ReadFields read) {
  // Succeeded is checked after RequireData, and data is dereferenced only when that check passes.
  const Json::Value* data = reply.RequireData();
  if (!reply.Succeeded()) return Outcome(reply, texts);
  JsonFields fields(*data);
  read(fields);
  // A field that fails to read rejects the whole answer, even when the service reported success.
  if (!fields.ok()) return Malformed(texts);
  return Outcome(reply, texts);
}

// Fills adviser field by field and reports through fields.ok() whether every field read. On false
// the record may be partly filled, so the caller drops it.
bool ReadAdviser(const Json::Value& element, EduAdviserRecord& adviser) {
  JsonFields fields(element);
  adviser.brandId = fields.Int("brandId");
  adviser.schoolId = fields.Int("schoolId");
  adviser.userId = fields.Int("userId");
  adviser.userName = fields.Text("userName");
  adviser.mobile = fields.Text("mobile");
  adviser.qq = fields.Text("qq");
  adviser.logo = fields.Text("logo");
  adviser.qrcode = fields.Text("qrcode");
  adviser.desc = fields.Text("desc");
  return fields.ok();
}

}  // namespace

// Only the verdict matters here; no field of "data" is read.
PhoneOutcome ReadPhoneStatusAnswer(std::string_view answer) {
  return Outcome(ServiceAnswer::Read(answer), kCannotConnectTexts);
}

PhoneOutcome ReadSignInAnswer(std::string_view answer, std::int32_t& userId) {
  ServiceAnswer reply = ServiceAnswer::Read(answer);
  // Reading into a local and copying only after acceptance leaves userId unchanged on any fault.
  std::int32_t read = 0;
  PhoneOutcome outcome =
      ReadDataObject(reply, kCannotConnectTexts, [&](JsonFields& data) { read = data.Int("user_id"); });
  if (outcome.accepted()) userId = read;
  return outcome;
}

PhoneOutcome ReadBindMobileAnswer(std::string_view answer, std::string& mobile) {
  ServiceAnswer reply = ServiceAnswer::Read(answer);
  std::string read;
  PhoneOutcome outcome = ReadDataObject(reply, kBindMobileTexts, [&](JsonFields& data) { read = data.Text("mobile"); });
  if (outcome.accepted()) mobile = std::move(read);
  return outcome;
}

// Collapses the outcome to a bool and drops the text, so the caller cannot tell a refusal from a
// malformed or missing answer.
bool ReadBindInfoAnswer(std::string_view answer, std::string& mobile) {
  return ReadBindMobileAnswer(answer, mobile).accepted();
}

PhoneOutcome ReadUserByMobileAnswer(std::string_view answer, std::int32_t& userId) {
  ServiceAnswer reply = ServiceAnswer::Read(answer);
  const Json::Value* data = reply.RequireData();
  // Checked before ReadDataObject so that nobody having that phone gets its own text. The outcome
  // has no fault, so accepted() is true, yet userId is left unchanged.
  if (data && data->isNull()) return {AnswerFault::kNone, kNoUserForMobileText};
  std::int32_t read = 0;
  PhoneOutcome outcome =
      ReadDataObject(reply, kCannotConnectTexts, [&](JsonFields& fields) { read = fields.Int("user_id"); });
  if (outcome.accepted()) userId = read;
  return outcome;
}

PhoneOutcome ReadVpaneAdvisorAnswer(std::string_view answer, std::vector<EduAdviserRecord>& advisers) {
  ServiceAnswer reply = ServiceAnswer::Read(answer);
  const Json::Value* data = reply.RequireData();
  if (!reply.Succeeded()) return Outcome(reply, kCannotConnectTexts);
  // A null "data" means no advisers and yields an empty result. Any other non-array, such as an
  // object, is malformed.
  if (!data->isArray() && !data->isNull()) return Malformed(kCannotConnectTexts);
  std::vector<EduAdviserRecord> read;
  for (const Json::Value& element : *data) {
    EduAdviserRecord adviser;
    // One bad element rejects the whole list, so advisers receives none of this answer's elements.
    if (!ReadAdviser(element, adviser)) return Malformed(kCannotConnectTexts);
    read.push_back(std::move(adviser));
  }
  // Appends rather than replaces, so existing entries stay: 2 already held plus 3 read gives 5.
  advisers.insert(advisers.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
  return Outcome(reply, kCannotConnectTexts);
}

}  // namespace webapi

namespace {

// The "/v5/user/" calls name the brand "business_id".
webapi::ServiceUrl UserCallUrl(std::string_view path, std::string_view authQuery = {}) {
  webapi::ServiceUrl url(webapi::WorkHost(), path, authQuery);
  // Every request built here carries the brand, added after the path and any authentication query.
  url.Add("business_id", webapi::BrandId());
  return url;
}

}  // namespace

std::string ZWebApiObj::SendVerifyCode(const std::string& mobile, std::int32_t templateId) {
  // templateId is widened to std::int64_t, the type used for each numeric query value in this
  // file.
  std::string url =
      UserCallUrl("/v5/user/sendVerifyCode?").Add("mobile", mobile).Add("template_id", std::int64_t{templateId}).str();
  return webapi::ReadPhoneStatusAnswer(webapi::PhoneGet(url, webapi::kSendCodeLog)).result;
}

std::string ZWebApiObj::CheckVerifyCode(const std::string& mobile, const std::string& verifyCode) {
  std::string url = UserCallUrl("/v5/user/checkVerifyCode?").Add("mobile", mobile).Add("verify_code", verifyCode).str();
  return webapi::ReadPhoneStatusAnswer(webapi::PhoneGet(url, webapi::kCheckCodeLog)).result;
}

std::string ZWebApiObj::BindMobile(const std::string& verifyCode, const std::string& mobile) {
  // Unlike the code and sign-up calls, binding sends the authentication query from GetAuthQuery.
  std::string url = UserCallUrl("/v5/user/bindMobile?", GetAuthQuery())
                        .Add("mobile", mobile)
                        .Add("verify_code", verifyCode)
                        .str();
  std::string bound;
  webapi::PhoneOutcome outcome = webapi::ReadBindMobileAnswer(webapi::PhoneGet(url, webapi::kSilentLog), bound);
  // The bound number is stored only on acceptance; a refused, malformed or missing answer leaves
  // the stored number as it was.
  if (outcome.accepted()) webapi::SetBoundMobile(bound);
  return outcome.result;
}

int ZWebApiObj::GetBindInfo() {
  std::string url = UserCallUrl("/v5/user/bindInfo?", GetAuthQuery()).str();
  std::string bound;
  // Returns 0 on any failure, including no answer, and 1 only after the number is stored.
  if (!webapi::ReadBindInfoAnswer(webapi::PhoneGet(url, webapi::kSilentLog), bound)) return 0;
  webapi::SetBoundMobile(bound);
  return 1;
}

std::string ZWebApiObj::SignIn(PhoneAccountInfo& account) {
  // The user name keeps the older encoding the registration call was made
  // with (a blank becomes "+").
  std::string url = UserCallUrl("/v5/user/signIn?")
                        .Add("mobile", account.mobile)
                        .Add("verify_code", account.verifyCode)
                        .AddEncoded("username", UrlEncodeString(account.realName))
                        .Add("sex", std::int64_t{0})
                        .Add("password", account.password)
                        .Add("confirmPassword", account.password)
                        .str();
  // Nobody is signed in yet, so a "401" here is an answer, not a refused token.
  std::string answer = webapi::HttpConnectGet(url);
  // This call fetches with HttpConnectGet instead of PhoneGet, so it logs here, with the same
  // empty-or-not rule.
  webapi::LogPhoneAnswer(webapi::kSignInLog, answer);
  // account.userId is written only when the service accepted the registration.
  return webapi::ReadSignInAnswer(answer, account.userId).result;
}

std::string ZWebApiObj::SetPasswordByMobile(const PhoneAccountInfo& account) {
  std::string url = UserCallUrl("/v5/user/setPassword?")
                        .Add("mobile", account.mobile)
                        .Add("verify_code", account.verifyCode)
                        .Add("password", account.password)
                        .Add("confirmPassword", account.password)
                        .str();
  return webapi::ReadPhoneStatusAnswer(webapi::PhoneGet(url, webapi::kResetPasswordLog)).result;
}

std::string ZWebApiObj::GetUserByMobile(PhoneAccountInfo& account) {
  // This path names the brand "brandId" rather than "business_id", so the URL is built directly
  // instead of through UserCallUrl.
  std::string url = webapi::ServiceUrl(webapi::WorkHost(), "/v5/service/get_user_by_mobile?")
                        .Add("brandId", webapi::BrandId())
                        .Add("mobile", account.mobile)
                        .str();
  // A null "data" returns kNoUserForMobileText, not "success", and leaves account.userId
  // unchanged.
  return webapi::ReadUserByMobileAnswer(webapi::PhoneGet(url, webapi::kUserByMobileLog), account.userId).result;
}

std::string ZWebApiObj::GetVpaneAdvisor(std::vector<EduAdviserRecord>& advisers, const std::string& schoolIds) {
  std::string url = webapi::ServiceUrl(webapi::WorkHost(), "/v5/service/get_vpane_advisor?", GetAuthQuery())
                        .Add("brandId", webapi::BrandId())
                        .Add("sIds", schoolIds)
                        .str();
  // Advisers are appended to whatever the caller's vector already holds.
  webapi::PhoneOutcome outcome = webapi::ReadVpaneAdvisorAnswer(webapi::PhoneGet(url, webapi::kAdviserLog), advisers);
  // Only a refusal gets this extra line with the returned text. Other failures log only what
  // kAdviserLog wrote for an empty answer.
  if (outcome.fault == webapi::AnswerFault::kRefused) {
    webapi::WriteServiceLog(webapi::ServiceLog::kUser, webapi::kAdviserRefusedLine + outcome.result);
  }
  return outcome.result;
}
