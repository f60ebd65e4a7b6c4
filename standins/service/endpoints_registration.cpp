// Student account registration at the passport host: a POST whose form is
// in the query, signed with a code made from the form and a registration
// key the service has issued. The code is checked before anything is made,
// so a changed field or an unknown key makes no account.
#include <string>

#include "shell/helpers_digest.h"
#include "standins/service/endpoints.h"
#include "standins/service/standin_users.h"

namespace standin {
namespace {

constexpr int kRegistrationRefusedRet = 1;
constexpr int kUnknownKeyCode = 40001;
constexpr int kBadCodeCode = 40002;
constexpr int kBadSexCode = 40003;

constexpr const char* kFormFields[] = {"realName", "sex", "passWd", "key", "code"};

bool KnownKey(StandinStore& store, const std::string& key) {
  return store.QueryOne("SELECT 1 FROM registration_keys WHERE registration_key = ?", {key}).has_value();
}

// The code the form must carry: MD5 of the hexadecimal MD5 of the fields
// joined by "_", the sex as it was sent.
std::string ExpectedCode(const Call& call) {
  std::string text = call.Param("realName") + "_" + call.Param("sex") + "_" + call.Param("passWd") + "_" +
                     call.Param("key");
  return GetStdStringMd5(GetStdStringMd5(text));
}

void RegisterUser(Call& call) {
  for (const char* field : kFormFields) {
    if (call.Param(field).empty()) {
      call.AnswerRefusal(kRegistrationRefusedRet, kMissingParameterCode, std::string("缺少参数") + field);
      return;
    }
  }
  if (!KnownKey(call.store(), call.Param("key"))) {
    call.AnswerRefusal(kRegistrationRefusedRet, kUnknownKeyCode, "注册密钥无效");
    return;
  }
  if (call.Param("code") != ExpectedCode(call)) {
    call.AnswerRefusal(kRegistrationRefusedRet, kBadCodeCode, "签名校验失败");
    return;
  }
  std::optional<std::int64_t> sex = call.IntParam("sex");
  if (!sex || (*sex != 1 && *sex != 2)) {
    call.AnswerRefusal(kRegistrationRefusedRet, kBadSexCode, "性别参数错误");
    return;
  }
  StandinStore::Transaction transaction(call.store());
  std::optional<CreatedUser> user = CreateUser(
      call.store(), {kRoleStudent, call.brand().brandId, call.Param("realName"), *sex, call.Param("passWd"), ""});
  if (!user || !transaction.Commit()) {
    call.AnswerBytes(500, "", "text/plain");
    return;
  }
  Json::Value data(Json::objectValue);
  data["userId"] = Json::Int64(user->userId);
  data["userName"] = user->account;
  call.AnswerSuccess(data);
}

}  // namespace

void AddRegistrationEndpoints(EndpointTable& table) {
  table.Add({"POST", "/Register/RegisterUser", static_cast<HostRoles>(HostRole::kPassport), Access::kOpen,
             RegisterUser});
}

}  // namespace standin
