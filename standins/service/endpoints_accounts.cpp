// Account endpoints of the stand-in: the password grant, the signed-in
// user's base information, any user's information and the password change.
#include <string>

#include "standins/service/endpoints.h"
#include "standins/service/standin_users.h"
#include "standins/service/token_auth.h"

namespace standin {
namespace {

constexpr int kRefusedRet = 1;
constexpr int kBadClientCode = 10001;
constexpr int kBadGrantCode = 10003;
constexpr int kWrongPasswordCode = 10004;
constexpr char kWrongPasswordText[] = "用户密码错误";

bool PasswordMatches(StandinStore& store, std::int64_t userId, const std::string& password) {
  return store.QueryOne("SELECT 1 FROM users WHERE user_id = ? AND password = ?", {userId, password}).has_value();
}

void GrantToken(Call& call) {
  const BrandInfo& brand = call.brand();
  if (call.Param("client_id") != brand.clientId || call.Param("client_secret") != brand.clientSecret) {
    call.AnswerRefusal(kRefusedRet, kBadClientCode, "客户端认证失败");
    return;
  }
  if (call.Param("grant_type") != "password") {
    call.AnswerRefusal(kRefusedRet, kBadGrantCode, "不支持的授权方式");
    return;
  }
  std::string username = call.Param("username");
  std::string password = call.Param("password");
  if (username.empty() || password.empty()) {
    call.AnswerRefusal(kRefusedRet, kMissingParameterCode, "缺少用户名或密码");
    return;
  }
  // An unknown account is refused like a wrong password: the answer must
  // not tell which accounts exist.
  std::optional<std::int64_t> userId = FindUserBySignInName(call.store(), username);
  if (!userId || !PasswordMatches(call.store(), *userId, password)) {
    call.AnswerRefusal(kRefusedRet, kWrongPasswordCode, kWrongPasswordText);
    return;
  }
  std::optional<IssuedToken> token = IssueToken(call.store(), *userId, brand.clientId);
  if (!token) {
    call.AnswerBytes(500, "", "text/plain");
    return;
  }
  Json::Value answer(Json::objectValue);
  answer["access_token"] = token->accessToken;
  answer["expires_in"] = kTokenLifetimeSeconds;
  answer["refresh_token"] = token->refreshToken;
  answer["token_type"] = "bearer";
  answer["openid"] = token->openId;
  answer["scope"] = "all";
  call.AnswerJson(answer);
}

constexpr int kWrongOldPasswordCode = 10005;
constexpr int kWeakPasswordCode = 10006;
constexpr std::size_t kShortestPassword = 6;

// Characters, not bytes: a password of two Chinese characters is short.
std::size_t CharacterCount(const std::string& text) {
  std::size_t count = 0;
  for (char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

void GetInfoBase(Call& call) {
  std::optional<Json::Value> info = UserInfoJson(call.store(), call.userId());
  if (!info) {
    call.AnswerRefusal(kRefusedRet, kNotFoundCode, "用户不存在");
    return;
  }
  call.AnswerSuccess(*info);
}

// Any user of the brand by id; the members the client reads and the rest.
void GetUserInfo(Call& call) {
  std::optional<std::int64_t> userId = call.IntParam("userId");
  if (!userId) {
    call.AnswerRefusal(kRefusedRet, kMissingParameterCode, "缺少参数userId");
    return;
  }
  std::optional<SqlRow> sameBrand = call.store().QueryOne(
      "SELECT 1 FROM users WHERE user_id = ? AND brand_id = ?", {*userId, std::int64_t{call.brand().brandId}});
  std::optional<Json::Value> info = sameBrand ? UserInfoJson(call.store(), *userId) : std::nullopt;
  if (!info) {
    call.AnswerRefusal(kRefusedRet, kNotFoundCode, "用户不存在");
    return;
  }
  call.AnswerSuccess(*info);
}

void SetPassword(Call& call) {
  if (!call.HasParam("newPwd") || !call.HasParam("oldPwd")) {
    call.AnswerRefusal(kRefusedRet, kMissingParameterCode, "缺少参数newPwd或oldPwd");
    return;
  }
  std::string newPassword = call.Param("newPwd");
  if (!PasswordMatches(call.store(), call.userId(), call.Param("oldPwd"))) {
    call.AnswerRefusal(kRefusedRet, kWrongOldPasswordCode, "原密码错误");
    return;
  }
  if (CharacterCount(newPassword) < kShortestPassword) {
    call.AnswerRefusal(kRefusedRet, kWeakPasswordCode, "新密码长度不能少于6位");
    return;
  }
  if (!call.store().Execute("UPDATE users SET password = ? WHERE user_id = ?", {newPassword, call.userId()})) {
    call.AnswerBytes(500, "", "text/plain");
    return;
  }
  call.AnswerSuccess(Json::Value(Json::objectValue));
}

}  // namespace

void AddAccountEndpoints(EndpointTable& table) {
  // The token host is the user host or the work host, by product type.
  HostRoles tokenHosts = HostRole::kUser | HostRole::kWork;
  table.Add({"GET", "/oauth/token", tokenHosts, Access::kOpen, GrantToken});
  table.Add({"POST", "/oauth/token", tokenHosts, Access::kOpen, GrantToken});
  HostRoles userHost = static_cast<HostRoles>(HostRole::kUser);
  table.Add({"GET", "/v2/user/get_info_base", userHost, Access::kToken, GetInfoBase});
  table.Add({"GET", "/v2/user/set_pwd", userHost, Access::kToken, SetPassword});
  // Product type 1 asks for other users' information on the work host.
  table.Add({"GET", "/v2/user/get_info", userHost, Access::kToken, GetUserInfo});
  table.Add({"GET", "/v1/user/get_info", HostRole::kUser | HostRole::kWork, Access::kToken, GetUserInfo});
}

}  // namespace standin
