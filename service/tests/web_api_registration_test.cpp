// Student account registration at the passport service: the code that
// signs the form, an account the stand-in makes and that can then sign in,
// the stand-in refusing forms whose code or key is wrong, the request's
// shape, and every shape of answer with its result and log lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "service/service_http.h"
#include "service/service_url.h"
#include "service/tests/service_test_support.h"
#include "service/web_api_hosts.h"
#include "service/web_api_registration.h"
#include "shell/helpers_digest.h"

namespace {

using service_test::StandinTest;
namespace demo = standin::demo;

// Checks the code that signs a student registration form, then registers through a running test
// service. Two tests without a fixture pin the digest for fixed inputs and show that each field,
// the key and their order change it. The fixture calls RegisterStudentUser through the client and
// can also post a hand-built form, so the service's refusals of a bad code, an unknown key or a
// missing code can be seen. The last test queues one canned answer per case and checks the result,
// the userId written back, and the exact lines added to the per-user log, in order.
constexpr char kRegisterPath[] = "/Register/RegisterUser";
// Has the same length, 34 characters, as the real registration key, but the service never issued
// it.
constexpr char kOtherKey[] = "0123456789abcdef0123456789abcdef01";

TEST(StudentRegistrationCode, IsTheDoubleHexDigestOfTheJoinedFields) {
  struct Case {
    const char* fullName;
    std::int32_t sex;
    const char* password;
    const char* key;
    const char* code;
  };
  // Digests computed apart from this code, over the UTF-8 bytes.
  const Case cases[] = {
      {"张三", 2, "470385", kOtherKey, "71f3465f3f3753f9826e527b95f1814f"},
      {"Tom", 1, "pw", kOtherKey, "ac454d3f299e5d7a7c7669dcaaf1b55c"},
      {"", 0, "", "", "84e9418b4d6357cd52f3fe914812749e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fullName);
    // Only the name is traced; the rows are told apart by it.
    EXPECT_EQ(webapi::StudentRegistrationCode(c.fullName, c.sex, c.password, c.key), c.code);
  }
}

TEST(StudentRegistrationCode, EveryFieldAndTheirOrderMatter) {
  const std::string base = webapi::StudentRegistrationCode("张三", 2, "470385", kOtherKey);
  EXPECT_NE(webapi::StudentRegistrationCode("张四", 2, "470385", kOtherKey), base);
  EXPECT_NE(webapi::StudentRegistrationCode("张三", 1, "470385", kOtherKey), base);
  EXPECT_NE(webapi::StudentRegistrationCode("张三", 2, "470386", kOtherKey), base);
  EXPECT_NE(webapi::StudentRegistrationCode("张三", 2, "470385", webapi::kStudentRegistrationKey), base);
  // The same values with name and password swapped give another code, so the order of the fields
  // is part of it.
  EXPECT_NE(webapi::StudentRegistrationCode("470385", 2, "张三", kOtherKey), base);
  EXPECT_EQ(std::string(webapi::kStudentRegistrationKey).size(), 34u);
}

class RegistrationTest : public StandinTest {
 protected:
  // Writes the new account's name and id into userName_ and userId_; sex is always 2.
  std::string Register(const std::string& fullName, const std::string& password) {
    return client_->RegisterStudentUser(userName_, 2, fullName, password, userId_);
  }

  // A form sent by hand, to see what the stand-in makes of it.
  std::string PostForm(const std::string& fullName, const std::string& key, const std::string& code) {
    std::string url = webapi::ServiceUrl(webapi::PassportHost(), "/Register/RegisterUser?")
                          .Add("realName", fullName)
                          .Add("sex", 2)
                          .Add("passWd", demo::kStudentPassword)
                          .Add("key", key)
                          .Add("code", code)
                          .str();
    return webapi::HttpPost(url, "", nullptr);
  }

  // The "before" and "0" values show whether a call wrote its outputs.
  std::string userName_ = "before";
  std::string userId_ = "0";
};

TEST_F(RegistrationTest, NewStudentAccountIsMadeAndCanSignIn) {
  const std::string fullName = "欧阳 小明&B=1";
  ASSERT_EQ(Register(fullName, demo::kStudentPassword), "success");
  // The service names a new student "s" followed by its id.
  EXPECT_EQ(userName_, "s" + userId_);
  EXPECT_GT(std::stoll(userId_), demo::kFirstStudentUserId);

  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kRegisterPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(sent[0].host, "passport.brelo.example");
  // Every field travels in the query of a POST with an empty body.
  EXPECT_EQ(sent[0].body, "");
  EXPECT_EQ(sent[0].params["realName"], fullName);
  EXPECT_EQ(sent[0].params["sex"], "2");
  EXPECT_EQ(sent[0].params["passWd"], demo::kStudentPassword);
  EXPECT_EQ(sent[0].params["key"], webapi::kStudentRegistrationKey);
  EXPECT_EQ(sent[0].params["code"], webapi::StudentRegistrationCode(fullName, 2, demo::kStudentPassword,
                                                                    webapi::kStudentRegistrationKey));
  EXPECT_EQ(sent[0].params.count("client_id"), 0u);

  TokenRecord token;
  EXPECT_EQ(client_->RequestToken(userName_, demo::kStudentPassword, token), "success");
  // Signing in with the new account and reading its base info shows that the service stored the
  // name and sex as they were sent.
  ASSERT_EQ(client_->GetInfoBase("", "", client_->GetAuthQuery()), "success");
  EXPECT_EQ(client_->CopyUserInfo().realName, fullName);
  EXPECT_EQ(client_->CopyUserInfo().sex, 2);

  std::string firstId = userId_;
  ASSERT_EQ(Register("第二个学生", "abc123"), "success");
  EXPECT_NE(userId_, firstId);
}

TEST_F(RegistrationTest, StandInRefusesFormsItCannotVerify) {
  const std::string name = "王五";
  const std::string code =
      webapi::StudentRegistrationCode(name, 2, demo::kStudentPassword, webapi::kStudentRegistrationKey);
  struct Case {
    const char* what;
    std::string fullName;
    std::string key;
    std::string code;
    const char* msg;
  };
  // Each form is checked for its msg and for "ret":1; the last line of the test shows that the
  // unchanged signed form is accepted.
  const std::vector<Case> cases{
      {"name changed after signing", "王六", webapi::kStudentRegistrationKey, code, "签名校验失败"},
      {"code over the raw digest", name, webapi::kStudentRegistrationKey,
       GetStdStringMd5(name + "_2_" + demo::kStudentPassword + "_" + webapi::kStudentRegistrationKey), "签名校验失败"},
      {"key the service never issued", name, kOtherKey,
       webapi::StudentRegistrationCode(name, 2, demo::kStudentPassword, kOtherKey), "注册密钥无效"},
      {"no code", name, webapi::kStudentRegistrationKey, "", "缺少参数code"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string answer = PostForm(c.fullName, c.key, c.code);
    EXPECT_NE(answer.find(std::string("\"msg\":\"") + c.msg + "\""), std::string::npos) << answer;
    EXPECT_NE(answer.find("\"ret\":1"), std::string::npos);
  }
  EXPECT_NE(PostForm(name, webapi::kStudentRegistrationKey, code).find("\"msg\":\"success\""), std::string::npos);
}

TEST_F(RegistrationTest, EachAnswerGivesItsResultAndLogLines) {
  service_test::OpenedLogs logs = service_test::OpenServiceLogs();
  service_test::TokenNotices notices;
  struct Case {
    const char* name;
    int status;
    std::string body;
    const char* result;
    // Checked in order: each line is searched from where the previous one was found.
    std::vector<std::string> logLines;  // what the call adds to the per-user log
    // The string form of the id; Register writes a number as its decimal text, 2000999 becoming
    // "2000999".
    const char* userId;                 // after the call; "0" when untouched
  };
  const std::vector<Case> cases{
      {"server error", 500, "oops", "无法连接服务器", {"创建学生账号失败"}, "0"},
      {"empty body", 200, "", "无法连接服务器", {"创建学生账号失败"}, "0"},
      {"refused token", 401, "", "创建学生账号-JSON解析错误", {"创建学生账号:Token失效"}, "0"},
      {"not JSON", 200, "<html/>", "创建学生账号-JSON解析错误", {"创建学生账号:<html/>"}, "0"},
      {"top level a number", 200, "7", "服务器应答格式错误", {"创建学生账号:7"}, "0"},
      {"top level null", 200, "null", "服务器应答格式错误", {"创建学生账号:null"}, "0"},
      {"msg missing", 200, R"({"ret":0,"errcode":0})", "服务器应答格式错误", {"创建学生账号:{\"ret\":0,\"errcode\":0}"}, "0"},
      {"refused", 200, R"({"ret":1,"errcode":40002,"msg":"签名校验失败"})", "签名校验失败",
       {"创建学生账号:{\"ret\":1,\"errcode\":40002,\"msg\":\"签名校验失败\"}", "创建学生账号失败:签名校验失败"}, "0"},
      {"accepted without data", 200, R"({"ret":0,"errcode":0,"msg":"success"})", "服务器应答格式错误",
       {"创建学生账号:{\"ret\":0,\"errcode\":0,\"msg\":\"success\"}"}, "0"},
      {"userId an object", 200, R"({"ret":0,"errcode":0,"msg":"success","data":{"userId":{}}})", "服务器应答格式错误",
       {"创建学生账号:{\"ret\":0,\"errcode\":0,\"msg\":\"success\",\"data\":{\"userId\":{}}}"}, "0"},
      {"numeric userId", 200, R"({"ret":0,"errcode":0,"msg":"success","data":{"userId":2000999,"userName":"s2000999"}})",
       "success",
       {"创建学生账号:{\"ret\":0,\"errcode\":0,\"msg\":\"success\",\"data\":{\"userId\":2000999,\"userName\":\"s2000999\"}}"},
       "2000999"},
  };
  std::string before = testenv::ReadFile(logs.userPath);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(service_.QueueCannedAnswer(kRegisterPath, c.status, c.body));
    // Reset for each case so that a call that leaves the id untouched shows "0".
    userId_ = "0";
    EXPECT_EQ(Register("赵六", demo::kStudentPassword), c.result);
    EXPECT_EQ(userId_, c.userId);
    std::string now = testenv::ReadFile(logs.userPath);
    std::string added = now.substr(before.size());
    before = now;
    std::size_t at = 0;
    for (const std::string& line : c.logLines) {
      at = added.find(line + "\r\n", at);
      EXPECT_NE(at, std::string::npos) << line << " in " << added;
    }
    // The number of newlines must equal the number of expected lines, so the call added no other
    // log line.
    EXPECT_EQ(std::count(added.begin(), added.end(), '\n'), static_cast<long>(c.logLines.size())) << added;
  }
  // Only the 401 case announces a refused token, once, on this thread.
  EXPECT_EQ(notices.count(), 1);
  EXPECT_EQ(notices.lastThread(), std::this_thread::get_id());
}

}  // namespace
