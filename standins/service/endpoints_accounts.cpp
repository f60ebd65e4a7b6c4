// Account endpoints of the stand-in: the password grant.
#include <string>

#include "standins/service/endpoints.h"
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

}  // namespace

void AddAccountEndpoints(EndpointTable& table) {
  // The token host is the user host or the work host, by product type.
  HostRoles tokenHosts = HostRole::kUser | HostRole::kWork;
  table.Add({"GET", "/oauth/token", tokenHosts, Access::kOpen, GrantToken});
  table.Add({"POST", "/oauth/token", tokenHosts, Access::kOpen, GrantToken});
}

}  // namespace standin
