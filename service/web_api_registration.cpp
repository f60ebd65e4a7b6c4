// Student account registration: a POST to the passport service whose only
// data is the signed form in its query. The service checks the code
// against its copy of the signing key, so a form changed on the way, or
// sent by a program without the key, is refused.
#include "service/web_api_registration.h"

#include "service/json_fields.h"
#include "service/service_http.h"
#include "service/service_log.h"
#include "service/service_url.h"
#include "service/web_api_hosts.h"
#include "service/web_api_obj.h"
#include "shell/helpers_digest.h"

namespace webapi {
namespace {

constexpr FailureTexts kRegistrationTexts{"无法连接服务器", kRegistrationNotJsonText, "服务器应答格式错误"};
constexpr char kNoAnswerLine[] = "创建学生账号失败";
constexpr char kAnswerLine[] = "创建学生账号:";
constexpr char kRefusedLine[] = "创建学生账号失败:";

}  // namespace

std::string StudentRegistrationCode(std::string_view fullName, std::int32_t sex, std::string_view password,
                                    std::string_view key) {
  std::string codeText;
  codeText.append(fullName).append("_").append(std::to_string(sex)).append("_").append(password).append("_").append(key);
  // The second digest is over the hexadecimal text of the first, not its bytes.
  return GetStdStringMd5(GetStdStringMd5(codeText));
}

RegistrationOutcome ReadRegisterStudentAnswer(std::string_view answer, std::string& userName, std::string& userId) {
  ServiceAnswer reply = ServiceAnswer::Read(answer);
  const Json::Value* data = reply.RequireData();
  if (!reply.Succeeded()) return {reply.fault(), reply.ResultText(kRegistrationTexts)};
  JsonFields fields(*data);
  std::string readId = fields.Text("userId");
  std::string readName = fields.Text("userName");
  if (!fields.ok()) return {AnswerFault::kMalformed, std::string(kRegistrationTexts.malformed)};
  userId = std::move(readId);
  userName = std::move(readName);
  return {AnswerFault::kNone, reply.msg()};
}

}  // namespace webapi

std::string ZWebApiObj::RegisterStudentUser(std::string& userName, std::int32_t sex, const std::string& fullName,
                                            const std::string& password, std::string& userId) {
  const std::string_view key = webapi::kStudentRegistrationKey;
  std::string url = webapi::ServiceUrl(webapi::PassportHost(), "/Register/RegisterUser?")
                        .Add("realName", fullName)
                        .Add("sex", std::int64_t{sex})
                        .Add("passWd", password)
                        .Add("key", key)
                        .Add("code", webapi::StudentRegistrationCode(fullName, sex, password, key))
                        .str();
  std::string answer = webapi::HttpPost(url, std::string(), nullptr);
  if (answer.empty()) {
    webapi::WriteServiceLog(webapi::ServiceLog::kUser, webapi::kNoAnswerLine);
    return std::string(webapi::kRegistrationTexts.noAnswer);
  }
  webapi::WriteServiceLog(webapi::ServiceLog::kUser, webapi::kAnswerLine + answer);
  webapi::RegistrationOutcome outcome = webapi::ReadRegisterStudentAnswer(answer, userName, userId);
  if (outcome.fault == webapi::AnswerFault::kRefused) {
    webapi::WriteServiceLog(webapi::ServiceLog::kUser, webapi::kRefusedLine + outcome.result);
  }
  return outcome.result;
}
