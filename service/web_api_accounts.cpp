// Account and user operations of the service client: the sign-in call, the
// teacher's and any user's information, and the password change.
#include "service/web_api_accounts.h"

#include "service/json_fields.h"
#include "service/service_answer.h"
#include "service/service_cache.h"
#include "service/service_call.h"
#include "service/service_http.h"
#include "service/service_log.h"
#include "service/service_url.h"
#include "service/service_user_link.h"
#include "service/web_api_hosts.h"
#include "service/web_api_obj.h"
#include "shell/project_module_controller.h"

namespace webapi {
namespace {

// The action text and the separator are joined in front of the raw sign-in answer, so each sign-in
// log line reads action, separator, answer.
constexpr char kSignInLogAction[] = "登录返回结果";
constexpr char kSignInLogSeparator[] = "@@@@@@@@@@";
constexpr LogAction kUserInfoLog{ServiceLog::kUser, "查询学生信息"};

std::int32_t ProductType() { return CProjectModuleController::GetInstance()->producttype; }

// The path version of the user-information call follows the product type;
// other product types have no such call.
std::string_view UserInfoPath() {
  // Example: type 0 gives the v2 path, type 1 the v1 path, and type 2 an empty view, on which
  // GetUserInfo and GetStudentInfo return 0 without sending a request.
  switch (ProductType()) {
    case 0:
      return "/v2/user/get_info?";
    case 1:
      return "/v1/user/get_info?";
    default:
      return {};
  }
}

// The user's members; a null "data" (nobody) or one of another kind has none.
const Json::Value* RequireUserData(ServiceAnswer& reply) {
  // A null from RequireData and a data member of any kind other than an object both come back as
  // null, so callers test one pointer before reading members.
  const Json::Value* data = reply.RequireData();
  if (!data || !data->isObject()) return nullptr;
  return data;
}

// Reading goes on past a bad member, and only ok() at the end tells whether all eighteen read. The
// record can therefore be half written, which is why the caller reads into a fresh one.
bool ReadBaseInfo(const Json::Value& data, sUserInfo& info) {
  JsonFields fields(data);
  info.userId = fields.Int("userId");
  info.sex = fields.Int("sex");
  info.birthdayType = fields.Int("birthdayType");
  // Milliseconds do not fit: the low 32 bits are what the record keeps.
  info.birthday = static_cast<std::int32_t>(static_cast<std::uint32_t>(fields.Int64("birthday")));
  info.avatar = fields.Text("avatar");
  // The same member is read a second time, as text, into birthdayTypeText.
  info.birthdayTypeText = fields.Text("birthdayType");
  info.connAddress = fields.Text("connAddress");
  info.constellation = fields.Text("constellation");
  info.email = fields.Text("email");
  info.homePage = fields.Text("homePage");
  info.homeTown = fields.Text("homeTown");
  info.mobile = fields.Text("mobile");
  info.myselfintroduce = fields.Text("myselfintroduce");
  info.nickName = fields.Text("nickName");
  info.nowAddress = fields.Text("nowAddress");
  info.phone = fields.Text("phone");
  info.qq = fields.Text("qq");
  info.realName = fields.Text("realName");
  return fields.ok();
}

// The eight members the user-information call answers, into either record.
template <typename Record>
bool ReadUserFields(const Json::Value& data, Record& record) {
  // Fits sUserInfo and UserInfoRecord alike because both name these members the same; every other
  // member of the record keeps its value.
  JsonFields fields(data);
  record.userId = fields.Int("userId");
  record.sex = fields.Int("sex");
  record.birthdayType = fields.Int("birthdayType");
  record.avatar = fields.Text("avatar");
  record.nickName = fields.Text("nickName");
  record.realName = fields.Text("realName");
  record.nowAddress = fields.Text("nowAddress");
  record.myselfintroduce = fields.Text("myselfintroduce");
  return fields.ok();
}

template <typename Record>
bool ReadUserAnswer(std::string_view answer, Record& record) {
  ServiceAnswer reply = ServiceAnswer::Read(answer);
  const Json::Value* data = RequireUserData(reply);
  // Filled on a copy, so members the answer lacks keep their old values and the caller sees a
  // change only when the whole read succeeds.
  Record read = record;
  if (!data || !ReadUserFields(*data, read)) return false;
  record = std::move(read);
  return true;
}

}  // namespace

std::string ReadInfoBaseAnswer(std::string_view answer, sUserInfo& info) {
  // The raw answer is compared before any parsing, and the same text is handed back. This lets the
  // sign-in caller tell a refused stored query apart from other failures.
  if (answer == kTokenInvalidText) return kTokenInvalidText;
  ServiceAnswer reply = ServiceAnswer::Read(answer);
  const Json::Value* data = reply.RequireData();
  if (!reply.Succeeded()) return reply.ResultText(kConnectFailedTexts);
  sUserInfo read;
  if (!data->isObject() || !ReadBaseInfo(*data, read)) return std::string(kConnectFailedTexts.malformed);
  info = std::move(read);
  return kSuccessText;
}

bool ReadUserInfoAnswer(std::string_view answer, sUserInfo& info) { return ReadUserAnswer(answer, info); }

bool ReadStudentInfoAnswer(std::string_view answer, UserInfoRecord& record) { return ReadUserAnswer(answer, record); }

bool ReadSetPwdAnswer(std::string_view answer) { return ServiceAnswer::Read(answer).Succeeded(); }

}  // namespace webapi

std::string ZWebApiObj::GetInfoBase(const std::string& account, const std::string& password,
                                    const std::string& storedQuery) {
  // With a stored query the token step is skipped. With none, a password grant runs and its token
  // record is written back whatever RequestToken returned, while the account is remembered only
  // when the grant succeeded.
  SetAuthQuery(storedQuery);
  if (storedQuery.empty()) {
    TokenRecord token = GetTokenInfo();
    std::string granted = RequestToken(account, password, token);
    SetTokenInfo(token);
    if (granted != webapi::kSuccessText) return granted;
    SetAccount(account);
  }
  std::string url = webapi::ServiceUrl(webapi::UserHost(), "/v2/user/get_info_base?", GetAuthQuery()).str();
  std::string answer = webapi::HttpGet(url);
  // The URL carries the token, so only the answer is logged.
  webapi::WriteServiceLog(webapi::ServiceLog::kSignIn,
                          std::string(webapi::kSignInLogAction) + webapi::kSignInLogSeparator + answer);
  // The stored user is changed only when the answer reads as success; on any failure text it stays
  // as it was.
  sUserInfo info = CopyUserInfo();
  std::string result = webapi::ReadInfoBaseAnswer(answer, info);
  if (result == webapi::kSuccessText) SetUserInfo(info);
  return result;
}

int ZWebApiObj::GetUserInfo(sUserInfo& out) {
  // out gets the stored user first, so even a 0 return leaves it filled; the lookup asks for that
  // user's own id.
  out = CopyUserInfo();
  std::string_view path = webapi::UserInfoPath();
  if (path.empty()) return 0;
  std::string url =
      webapi::ServiceUrl(webapi::UserHost(), path, GetAuthQuery()).Add("userId", std::int64_t{out.userId}).str();
  webapi::LogRequest(webapi::kUserInfoLog, url);
  // The request is logged before the offline check, so offline a request line is written with no
  // answer line after it.
  if (webapi::IsOffline()) return 0;
  std::string answer = webapi::HttpGet(url);
  webapi::LogAnswer(webapi::kUserInfoLog, answer);
  sUserInfo refreshed = out;
  if (!webapi::ReadUserInfoAnswer(answer, refreshed)) return 0;
  SetUserInfo(refreshed);
  out = refreshed;
  return 1;
}

int ZWebApiObj::GetStudentInfo(std::int32_t userId, UserInfoRecord& out) {
  std::string_view path = webapi::UserInfoPath();
  if (path.empty()) return 0;
  // Type 0 asks the user host and type 1 the work host; other types have already returned 0.
  std::string host = webapi::ProductType() == 0 ? webapi::UserHost() : webapi::WorkHost();
  std::string url = webapi::ServiceUrl(host, path, GetAuthQuery()).Add("userId", std::int64_t{userId}).str();
  // The student-info cache is keyed by the student id, and the answer is remembered only after it
  // reads, so a malformed answer is never stored.
  const webapi::CacheEntry cache{webapi::CacheTable::kStudentInfo, userId};
  std::string answer = webapi::CachedGet(url, webapi::kUserInfoLog, cache);
  if (!webapi::ReadStudentInfoAnswer(answer, out)) return 0;
  webapi::RememberAnswer(cache, answer);
  return 1;
}

int ZWebApiObj::SetPwd(const std::string& oldPassword, const std::string& newPassword) {
  // Both passwords go as query parameters, the new one first; the result is 1 only for an answer
  // that reads as succeeded.
  std::string url = webapi::ServiceUrl(webapi::UserHost(), "/v2/user/set_pwd?", GetAuthQuery())
                        .Add("newPwd", newPassword)
                        .Add("oldPwd", oldPassword)
                        .str();
  return webapi::ReadSetPwdAnswer(webapi::HttpGet(url)) ? 1 : 0;
}
