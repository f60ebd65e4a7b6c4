// The password grant against the stand-in service: the granted token and
// the authentication query built from it, the refusals, a grant missing a
// member, a service that cannot be reached, and a password that holds the
// characters a query uses for its own structure.
#include <gtest/gtest.h>

#include "service/service_url.h"
#include "service/tests/service_test_support.h"

namespace {

using service_test::StandinTest;
namespace demo = standin::demo;

// Path of the grant request; RequestsTo picks the recorded grant requests by it.
constexpr char kTokenPath[] = "/oauth/token";

// A successful grant fills every member of the token record and sets the authentication query that
// later calls carry.
TEST_F(StandinTest, GrantGivesTheTokenAndTheQueryOfEveryLaterCall) {
  service_test::OpenedLogs logs = service_test::OpenServiceLogs();
  TokenRecord token;
  // RequestToken returns the service's text, and "success" marks a grant.
  ASSERT_EQ(client_->RequestToken(demo::kTeacherAccount, demo::kTeacherPassword, token), "success");
  EXPECT_EQ(token.expires_in, 7200);
  EXPECT_EQ(token.access_token.size(), 32u);
  EXPECT_FALSE(token.refresh_token.empty());
  EXPECT_EQ(token.token_type, "bearer");
  EXPECT_FALSE(token.openid.empty());
  // The stored query equals BuildAuthQuery over the client id, the granted access token and the
  // openid, so it changes with every new grant.
  EXPECT_EQ(client_->GetAuthQuery(), webapi::BuildAuthQuery("100115", token.access_token, token.openid));
  EXPECT_EQ(client_->GetLastError(), 0);

  // One request only, and its host follows the brand's product type.
  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kTokenPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].host, "api.brelo.example") << "product type 1 asks the user host";
  // The client secret sent is the one held by the brand controller singleton.
  EXPECT_EQ(sent[0].params["client_secret"], CProjectModuleController::GetInstance()->clientsecret);
  EXPECT_EQ(sent[0].params["grant_type"], "password");
  EXPECT_EQ(sent[0].params["scope"], "all");

  std::string signInLog = testenv::ReadFile(logs.signInPath);
  EXPECT_NE(signInLog.find("获取登录token结果@@@@@@@@@@{\"access_token\":\"" + token.access_token), std::string::npos);
  // The answer JSON is logged, but the password must not appear anywhere in the sign-in log.
  EXPECT_EQ(signInLog.find(demo::kTeacherPassword), std::string::npos) << "the URL with the password is not logged";
}

TEST_F(StandinTest, SignInByBoundPhoneNumberIsGrantedToo) {
  TokenRecord token;
  EXPECT_EQ(client_->RequestToken(demo::kTeacherMobile, demo::kTeacherPassword, token), "success");
}

TEST_F(StandinTest, RefusalGivesTheServiceTextAndLeavesTheQuery) {
  // Signs in first, so there is a query for the refusals to leave alone.
  ASSERT_EQ(service_test::SignInDemoTeacher(*client_), "success");
  const std::string query = client_->GetAuthQuery();
  struct Case {
    const char* account;
    const char* password;
  };
  for (const Case& c : {Case{demo::kTeacherAccount, "wrong"}, Case{"nobody", demo::kTeacherPassword}}) {
    SCOPED_TRACE(c.account);
    TokenRecord token;
    EXPECT_EQ(client_->RequestToken(c.account, c.password, token), "用户密码错误");
    // A refusal sets kRefusedError, whereas an unreachable service sets kNoAnswerError.
    EXPECT_EQ(client_->GetLastError(), ZWebApiObj::kRefusedError);
    EXPECT_TRUE(token.access_token.empty());
    EXPECT_EQ(client_->GetAuthQuery(), query);
  }
}

// The grant lacks refresh_token. Members read before the gap stay in the record, later ones stay
// empty, and no query is set.
TEST_F(StandinTest, GrantWithoutRefreshTokenIsMalformedAfterTheFirstMembersWereRead) {
  ASSERT_TRUE(service_.QueueCannedAnswer(
      kTokenPath, 200, R"({"access_token":"abc","expires_in":60,"token_type":"bearer","openid":"oid"})"));
  TokenRecord token;
  EXPECT_EQ(client_->RequestToken(demo::kTeacherAccount, demo::kTeacherPassword, token), "服务器应答格式错误");
  EXPECT_EQ(token.access_token, "abc");
  EXPECT_EQ(token.expires_in, 60);
  EXPECT_TRUE(token.refresh_token.empty());
  EXPECT_TRUE(token.openid.empty()) << "reading stops at the first missing member";
  EXPECT_TRUE(client_->GetAuthQuery().empty());
  // A malformed grant counts neither as a refusal nor as no answer, so the last error stays 0.
  EXPECT_EQ(client_->GetLastError(), 0);
}

TEST_F(StandinTest, PasswordWithQueryCharactersArrivesIntact) {
  // The password holds &, =, +, a space, a percent escape and non-ASCII text. Each of these would
  // be read as query structure if it were sent unencoded.
  const std::string password = "a&b=c+d %20 一&二";
  ASSERT_TRUE(service_.SetPassword(demo::kTeacherAccount, password));
  TokenRecord token;
  EXPECT_EQ(client_->RequestToken(demo::kTeacherAccount, password, token), "success");
  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kTokenPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params["password"], password);
  EXPECT_EQ(sent[0].params["username"], demo::kTeacherAccount);
}

TEST_F(StandinTest, UnreachableServiceIsAConnectionFailure) {
  // Stopping the service makes the grant fail before any answer arrives.
  service_.Stop();
  TokenRecord token;
  EXPECT_EQ(client_->RequestToken(demo::kTeacherAccount, demo::kTeacherPassword, token), "连接服务器失败");
  EXPECT_EQ(client_->GetLastError(), ZWebApiObj::kNoAnswerError);
}

TEST_F(StandinTest, UnknownProductTypeSendsNothing) {
  CProjectModuleController& brand = *CProjectModuleController::GetInstance();
  // Product type 2 has no host, so the call fails as a connection failure without sending
  // anything. The type is set back to 1 right after the call, before any check runs.
  brand.producttype = 2;
  TokenRecord token;
  std::string result = client_->RequestToken(demo::kTeacherAccount, demo::kTeacherPassword, token);
  brand.producttype = 1;
  EXPECT_EQ(result, "连接服务器失败");
  EXPECT_EQ(client_->GetLastError(), ZWebApiObj::kNoAnswerError);
  EXPECT_TRUE(service_.RequestsTo(kTokenPath).empty());
}

TEST_F(StandinTest, ProductTypeZeroAsksTheWorkHost) {
  CProjectModuleController& brand = *CProjectModuleController::GetInstance();
  // A brand parsed with product type 0 sends the grant to the tools host. LoadLinkedBrand restores
  // the linked brand straight after the call.
  ASSERT_TRUE(brand.ParseJson(R"({"producttype":0,"clientid":"100115","clientsecret":"7c1e94a0d35b28f6e04a9b71c2d58e3f"})"));
  TokenRecord token;
  std::string result = client_->RequestToken(demo::kTeacherAccount, demo::kTeacherPassword, token);
  service_test::LoadLinkedBrand();
  EXPECT_EQ(result, "success");
  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kTokenPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].host, "tools.brelo.example");
}

}  // namespace
