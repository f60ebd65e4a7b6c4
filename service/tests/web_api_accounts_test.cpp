// The account and user operations against the stand-in service: the sign-in
// call with a password grant or a stored query, the teacher's and any
// user's information with its cache and offline road, the password change,
// and every shape of answer each one must refuse.
#include <gtest/gtest.h>

#include <thread>

#include "service/service_url.h"
#include "service/tests/service_test_support.h"
#include "service/web_api_accounts.h"

namespace {

using service_test::StandinTest;
namespace demo = standin::demo;

constexpr char kInfoBasePath[] = "/v2/user/get_info_base";
constexpr char kUserInfoPath[] = "/v1/user/get_info";
constexpr char kSetPasswordPath[] = "/v2/user/set_pwd";
constexpr char kTokenPath[] = "/oauth/token";
// In milliseconds and wider than 32 bits, so the sign-in keeps only its low 32 bits, read as a
// signed number.
constexpr std::int64_t kDemoTeacherBirthdayMs = 574387200000;

// Wraps data in the envelope the client takes as success: ret and errcode are both 0 and msg is
// exactly lowercase "success". The case tables show that any other spelling of msg fails.
std::string SuccessWithData(const std::string& data) {
  return R"({"ret":0,"errcode":0,"msg":"success","data":)" + data + "}";
}

// A teacher record as a caller might hold it before a call.
sUserInfo SentinelInfo() {
  // The values differ from a default record, so a case can tell whether a failed call left the
  // record as it was or overwrote it with the client's current information.
  sUserInfo info;
  info.userId = 7;
  info.realName = "原来的名字";
  info.qq = "123";
  return info;
}

UserInfoRecord SentinelRecord() {
  // Used by the any-user reads, whose failures must leave the caller's record exactly like this.
  UserInfoRecord record;
  record.userId = 9;
  record.realName = "调用者的记录";
  return record;
}

// Answers of every wrong shape; each must fail the user-information reads.
struct BadAnswer {
  // Passed to SCOPED_TRACE, so a failing row of the table is named in the output.
  const char* name;
  std::string body;
  const char* infoBaseResult;  // what the sign-in call returns for it
};

// Built once on first use and shared by every loop. For the "msg in other case" and "refused" rows
// the sign-in returns the msg text itself, and every other row gives a fixed failure text. "sex
// out of range" uses 2^32, one past the 32-bit range, and "msg in other case" carries a valid
// userId, so only the spelling of msg makes it fail.
const std::vector<BadAnswer>& BadUserAnswers() {
  static const std::vector<BadAnswer> answers{
      {"empty body", "", "连接服务器失败"},
      {"not JSON", "<html>Bad Gateway</html>", "JSON解析失败"},
      {"top level a number", "401 ", "服务器应答格式错误"},
      {"top level an array", R"([{"ret":0,"errcode":0,"msg":"success","data":{}}])", "服务器应答格式错误"},
      {"top level null", "null", "服务器应答格式错误"},
      {"errcode missing", R"({"ret":0,"msg":"success","data":{}})", "服务器应答格式错误"},
      {"msg an object", R"({"ret":0,"errcode":0,"msg":{},"data":{}})", "服务器应答格式错误"},
      {"msg in other case", R"({"ret":0,"errcode":0,"msg":"Success","data":{"userId":5}})", "Success"},
      {"refused", R"({"ret":1,"errcode":10004,"msg":"用户密码错误","data":{}})", "用户密码错误"},
      {"data missing", R"({"ret":0,"errcode":0,"msg":"success"})", "服务器应答格式错误"},
      {"data null", SuccessWithData("null"), "服务器应答格式错误"},
      {"data an array", SuccessWithData(R"([{"userId":5}])"), "服务器应答格式错误"},
      {"userId a text", SuccessWithData(R"({"userId":"five"})"), "服务器应答格式错误"},
      {"realName an object", SuccessWithData(R"({"userId":5,"realName":{"a":1}})"), "服务器应答格式错误"},
      {"sex out of range", SuccessWithData(R"({"userId":5,"sex":4294967296})"), "服务器应答格式错误"},
  };
  return answers;
}

class AccountTest : public StandinTest {
 protected:
  // A password grant with no stored query, for cases that need the teacher's information loaded
  // before the call they check.
  void SignIn() { ASSERT_EQ(client_->GetInfoBase(demo::kTeacherAccount, demo::kTeacherPassword, ""), "success"); }
};

TEST_F(AccountTest, SignInWithPasswordGrantReadsTheWholeBaseInformation) {
  // Opened before the call, so the sign-in log holds what this case wrote.
  service_test::OpenedLogs logs = service_test::OpenServiceLogs();
  ASSERT_EQ(client_->GetInfoBase(demo::kTeacherAccount, demo::kTeacherPassword, ""), "success");
  EXPECT_EQ(client_->GetAccount(), demo::kTeacherAccount);
  EXPECT_FALSE(client_->GetTokenInfo().access_token.empty());

  sUserInfo info = client_->CopyUserInfo();
  EXPECT_EQ(info.userId, demo::kTeacherUserId);
  EXPECT_EQ(info.sex, 2);
  EXPECT_EQ(info.birthdayType, 1);
  EXPECT_EQ(info.birthdayTypeText, "1");
  // Only the low 32 bits of the millisecond value survive, reinterpreted as a signed 32-bit
  // number.
  EXPECT_EQ(info.birthday, static_cast<std::int32_t>(static_cast<std::uint32_t>(kDemoTeacherBirthdayMs)));
  EXPECT_EQ(info.realName, demo::kTeacherName);
  EXPECT_EQ(info.nickName, "丽华老师");
  EXPECT_EQ(info.avatar, "http://download.brelo.example/avatar/1000086.png");
  EXPECT_EQ(info.constellation, "双鱼座");
  EXPECT_EQ(info.nowAddress, "上海市黄浦区");
  EXPECT_EQ(info.homeTown, "浙江省杭州市");
  EXPECT_EQ(info.myselfintroduce, "教英语十二年，喜欢和孩子们一起读绘本。");
  EXPECT_EQ(info.qq, "2873340912");
  EXPECT_EQ(info.mobile, demo::kTeacherMobile);
  EXPECT_EQ(info.phone, "021-63218800");
  EXPECT_EQ(info.email, "demo@school.brelo.example");
  EXPECT_EQ(info.connAddress, "上海市黄浦区福州路210号");
  EXPECT_EQ(info.homePage, "");

  // Exactly one base-information request, sent to the api host, with the auth query as its whole
  // query string.
  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kInfoBasePath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].host, "api.brelo.example");
  EXPECT_EQ(sent[0].target, std::string(kInfoBasePath) + "?" + client_->GetAuthQuery());
  // The answer's JSON is logged, but the request URL, which carries the token, is not.
  std::string signInLog = testenv::ReadFile(logs.signInPath);
  EXPECT_NE(signInLog.find("登录返回结果@@@@@@@@@@{\"data\":{"), std::string::npos);
  EXPECT_EQ(signInLog.find("get_info_base"), std::string::npos) << "the URL with the token is not logged";
}

TEST_F(AccountTest, StoredQueryIsUsedAsItIsAndAStaleOneIsRefused) {
  SignIn();
  const std::string query = client_->GetAuthQuery();
  // Clears the record, so the token-path checks below see only what the next clients sent.
  ASSERT_TRUE(service_.ForgetRequests());

  ZWebApiObj& next = service_test::FreshClient();
  // With an empty account and password and a stored query, the client sends the query as it is and
  // asks for no token.
  EXPECT_EQ(next.GetInfoBase("", "", query), "success");
  EXPECT_EQ(next.GetAuthQuery(), query);
  EXPECT_EQ(next.CopyUserInfo().userId, demo::kTeacherUserId);
  EXPECT_TRUE(next.GetAccount().empty()) << "only a password grant names the account";
  EXPECT_TRUE(service_.RequestsTo(kTokenPath).empty());

  // Taken before the tokens expire, so count() holds only the notice from the stale call.
  service_test::TokenNotices notices;
  ASSERT_TRUE(service_.ExpireTokens(demo::kTeacherAccount));
  ZWebApiObj& stale = service_test::FreshClient();
  // The account and password are given too, yet the stored query is used, and no grant is tried
  // after the refusal.
  EXPECT_EQ(stale.GetInfoBase(demo::kTeacherAccount, demo::kTeacherPassword, query), "Token失效");
  EXPECT_EQ(notices.count(), 1);
  // The notice is given on the thread that made the call.
  EXPECT_EQ(notices.lastThread(), std::this_thread::get_id());
  // A refused call leaves the information at its default value.
  EXPECT_EQ(stale.CopyUserInfo(), sUserInfo());
  EXPECT_TRUE(service_.RequestsTo(kTokenPath).empty()) << "a stored query is never replaced by a grant";
}

TEST_F(AccountTest, WrongPasswordEndsBeforeTheInformationIsAsked) {
  // The grant is refused, so the base-information path is never requested and no account is
  // stored.
  EXPECT_EQ(client_->GetInfoBase(demo::kTeacherAccount, "wrong", ""), "用户密码错误");
  EXPECT_EQ(client_->GetLastError(), ZWebApiObj::kRefusedError);
  EXPECT_TRUE(client_->GetAccount().empty());
  EXPECT_TRUE(service_.RequestsTo(kInfoBasePath).empty());
}

TEST_F(AccountTest, SignInAnswersOfEveryWrongShapeLeaveTheInformationAlone) {
  for (const BadAnswer& bad : BadUserAnswers()) {
    SCOPED_TRACE(bad.name);
    // A fresh client per row keeps the information from an earlier row from hiding a failure.
    ZWebApiObj& client = service_test::FreshClient();
    ASSERT_TRUE(service_.QueueCannedAnswer(kInfoBasePath, 200, bad.body));
    EXPECT_EQ(client.GetInfoBase(demo::kTeacherAccount, demo::kTeacherPassword, ""), bad.infoBaseResult);
    EXPECT_EQ(client.CopyUserInfo(), sUserInfo());
    // The grant went through before the failing call.
    EXPECT_EQ(client.GetAccount(), demo::kTeacherAccount);
  }
}

TEST_F(AccountTest, SignInKeepsTheLowBitsOfTheBirthdayAndReadsNumbersAsTexts) {
  // 4294967297 is 2^32 + 1, so the kept low 32 bits give 1. The numeric qq comes back as the text
  // "12345", and birthdayType 2 also fills its text form.
  ASSERT_TRUE(service_.QueueCannedAnswer(
      kInfoBasePath, 200, SuccessWithData(R"({"userId":42,"birthday":4294967297,"birthdayType":2,"qq":12345})")));
  ASSERT_EQ(client_->GetInfoBase(demo::kTeacherAccount, demo::kTeacherPassword, ""), "success");
  sUserInfo info = client_->CopyUserInfo();
  EXPECT_EQ(info.userId, 42);
  EXPECT_EQ(info.birthday, 1);
  EXPECT_EQ(info.birthdayTypeText, "2");
  EXPECT_EQ(info.qq, "12345");
  EXPECT_EQ(info.realName, "") << "absent members read as empty";
}

TEST_F(AccountTest, UserInfoRefreshesEightFieldsAndKeepsTheRest) {
  SignIn();
  // The answer also holds qq and mobile, but the expected record keeps those from before. Only the
  // seven fields set below change, and userId matches the signed-in one.
  ASSERT_TRUE(service_.QueueCannedAnswer(
      kUserInfoPath, 200,
      SuccessWithData(R"({"userId":1000086,"sex":1,"birthdayType":3,"avatar":"a.png","nickName":"新昵称",)"
                      R"("realName":"王丽","nowAddress":"北京","myselfintroduce":"你好","qq":"999","mobile":"x"})")));
  service_test::OpenedLogs logs = service_test::OpenServiceLogs();
  sUserInfo before = client_->CopyUserInfo();
  sUserInfo out;
  // Returns 1 on success and fills out with the merged information, which also becomes the
  // client's own copy.
  ASSERT_EQ(client_->GetUserInfo(out), 1);
  sUserInfo expected = before;
  expected.sex = 1;
  expected.birthdayType = 3;
  expected.avatar = "a.png";
  expected.nickName = "新昵称";
  expected.realName = "王丽";
  expected.nowAddress = "北京";
  expected.myselfintroduce = "你好";
  EXPECT_EQ(out, expected);
  EXPECT_EQ(client_->CopyUserInfo(), expected);

  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kUserInfoPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].host, "api.brelo.example");
  EXPECT_EQ(sent[0].params["userId"], "1000086");
  std::string userLog = testenv::ReadFile(logs.userPath);
  // Unlike the sign-in log, the user log holds the full URL with the auth query and the userId,
  // ended by CRLF.
  EXPECT_NE(userLog.find("查询学生信息:http://api.brelo.example/v1/user/get_info?" + client_->GetAuthQuery() +
                         "&userId=1000086\r\n"),
            std::string::npos);
  EXPECT_NE(userLog.find("查询学生信息JSON:{\"ret\":0"), std::string::npos);
}

TEST_F(AccountTest, UserInfoFromTheRealEndpointMatchesTheSignIn) {
  SignIn();
  sUserInfo signedIn = client_->CopyUserInfo();
  sUserInfo out;
  ASSERT_EQ(client_->GetUserInfo(out), 1);
  EXPECT_EQ(out, signedIn);
}

TEST_F(AccountTest, UserInfoFailuresGiveTheCurrentInformation) {
  SignIn();
  const sUserInfo current = client_->CopyUserInfo();
  for (const BadAnswer& bad : BadUserAnswers()) {
    SCOPED_TRACE(bad.name);
    ASSERT_TRUE(service_.QueueCannedAnswer(kUserInfoPath, 200, bad.body));
    // Starts from the sentinel: a failure must overwrite it with the current information, not
    // leave it or clear it.
    sUserInfo out = SentinelInfo();
    EXPECT_EQ(client_->GetUserInfo(out), 0);
    EXPECT_EQ(out, current);
    EXPECT_EQ(client_->CopyUserInfo(), current);
  }
}

TEST_F(AccountTest, UserInfoOfflineAsksNothingAndLogsNoAnswer) {
  SignIn();
  service_test::OpenedLogs logs = service_test::OpenServiceLogs();
  // While offline, the URL line is still logged, but no request is sent and no answer line is
  // written; out still receives the current information.
  SetOffline(true);
  sUserInfo out;
  EXPECT_EQ(client_->GetUserInfo(out), 0);
  SetOffline(false);
  EXPECT_EQ(out, client_->CopyUserInfo());
  EXPECT_TRUE(service_.RequestsTo(kUserInfoPath).empty());
  std::string userLog = testenv::ReadFile(logs.userPath);
  EXPECT_NE(userLog.find("查询学生信息:"), std::string::npos);
  EXPECT_EQ(userLog.find("查询学生信息JSON:"), std::string::npos);
}

TEST_F(AccountTest, StudentInfoReadsAnyUserAndCachesTheAnswer) {
  SignIn();
  UserInfoRecord student;
  // Any user's information goes to a separate record and is cached as JSON under that user's id.
  ASSERT_EQ(client_->GetStudentInfo(demo::kFirstStudentUserId, student), 1);
  EXPECT_EQ(student.userId, demo::kFirstStudentUserId);
  EXPECT_FALSE(student.realName.empty());
  EXPECT_EQ(student.nickName, student.realName);
  EXPECT_TRUE(student.sex == 1 || student.sex == 2);
  EXPECT_EQ(student.avatar, "http://download.brelo.example/avatar/2000001.png");
  EXPECT_EQ(student.nowAddress, "上海市黄浦区");

  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kUserInfoPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].host, "work.brelo.example") << "product type 1 asks the work host";
  EXPECT_EQ(sent[0].params["userId"], std::to_string(demo::kFirstStudentUserId));
  // The cache holds the answer's JSON, so the student's name appears in it.
  EXPECT_NE(LoadStudentInfoJson(demo::kFirstStudentUserId).find(student.realName), std::string::npos);

  // Offline the cached answer is read; a user never looked up has none.
  ASSERT_TRUE(service_.ForgetRequests());
  // Offline, the client answers only from that cache. The id one above was never looked up, so its
  // read returns 0 and the record stays the sentinel.
  SetOffline(true);
  UserInfoRecord offline;
  EXPECT_EQ(client_->GetStudentInfo(demo::kFirstStudentUserId, offline), 1);
  EXPECT_EQ(offline, student);
  UserInfoRecord never = SentinelRecord();
  EXPECT_EQ(client_->GetStudentInfo(demo::kFirstStudentUserId + 1, never), 0);
  EXPECT_EQ(never, SentinelRecord());
  SetOffline(false);
  // Neither offline read sent a request.
  EXPECT_TRUE(service_.RequestsTo(kUserInfoPath).empty());

  UserInfoRecord unknown = SentinelRecord();
  EXPECT_EQ(client_->GetStudentInfo(99, unknown), 0) << "the service refuses an unknown user";
  EXPECT_EQ(unknown, SentinelRecord());
}

TEST_F(AccountTest, StudentInfoFailuresLeaveRecordAndCacheAlone) {
  SignIn();
  UserInfoRecord first;
  ASSERT_EQ(client_->GetStudentInfo(demo::kFirstStudentUserId, first), 1);
  // Kept to show that no bad answer overwrites the cached JSON.
  const std::string cached = LoadStudentInfoJson(demo::kFirstStudentUserId);
  for (const BadAnswer& bad : BadUserAnswers()) {
    SCOPED_TRACE(bad.name);
    ASSERT_TRUE(service_.QueueCannedAnswer(kUserInfoPath, 200, bad.body));
    UserInfoRecord out = SentinelRecord();
    EXPECT_EQ(client_->GetStudentInfo(demo::kFirstStudentUserId, out), 0);
    EXPECT_EQ(out, SentinelRecord());
    EXPECT_EQ(LoadStudentInfoJson(demo::kFirstStudentUserId), cached);
  }
}

TEST_F(AccountTest, StudentInfoPathFollowsTheProductType) {
  SignIn();
  CProjectModuleController& brand = *CProjectModuleController::GetInstance();
  // Type 0 asks /v2/user/get_info on the api host; type 2 sends nothing, and both of its reads
  // fail.
  brand.producttype = 0;
  UserInfoRecord viaUserHost;
  int typeZero = client_->GetStudentInfo(demo::kFirstStudentUserId, viaUserHost);
  brand.producttype = 2;
  UserInfoRecord none = SentinelRecord();
  int typeTwo = client_->GetStudentInfo(demo::kFirstStudentUserId, none);
  sUserInfo out;
  int userInfoTypeTwo = client_->GetUserInfo(out);
  // Restored before any assertion, so a failing one cannot skip the restore and leave the product
  // type changed.
  brand.producttype = 1;

  EXPECT_EQ(typeZero, 1);
  EXPECT_EQ(viaUserHost.userId, demo::kFirstStudentUserId);
  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo("/v2/user/get_info");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].host, "api.brelo.example");
  EXPECT_EQ(typeTwo, 0);
  EXPECT_EQ(none, SentinelRecord());
  EXPECT_EQ(userInfoTypeTwo, 0);
  EXPECT_TRUE(service_.RequestsTo(kUserInfoPath).empty());
}

TEST_F(AccountTest, PasswordChangeSendsBothPasswordsIntactAndTakesEffect) {
  SignIn();
  const std::string newPassword = "新密码&x=1+2 %";
  // The service refuses both a wrong old password and a new one of three characters, so all three
  // calls are recorded and the third is the success.
  EXPECT_EQ(client_->SetPwd("not the password", newPassword), 0);
  EXPECT_EQ(client_->SetPwd(demo::kTeacherPassword, "新密码"), 0) << "three characters are too short";
  ASSERT_EQ(client_->SetPwd(demo::kTeacherPassword, newPassword), 1);

  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kSetPasswordPath);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[2].host, "api.brelo.example");
  EXPECT_EQ(sent[2].params["newPwd"], newPassword);
  EXPECT_EQ(sent[2].params["oldPwd"], demo::kTeacherPassword);
  EXPECT_LT(sent[2].target.find("newPwd="), sent[2].target.find("oldPwd=")) << "the new password goes first";

  TokenRecord token;
  // After the change, the token path refuses the old password and the new one signs in.
  EXPECT_EQ(client_->RequestToken(demo::kTeacherAccount, demo::kTeacherPassword, token), "用户密码错误");
  EXPECT_EQ(client_->RequestToken(demo::kTeacherAccount, newPassword, token), "success");
}

TEST_F(AccountTest, PasswordChangeSucceedsOnlyOnTheFullSuccessRule) {
  SignIn();
  struct Case {
    const char* name;
    std::string body;
    int result;
  };
  // Success needs ret and errcode both to be the number 0 and msg to be exactly "success"; data
  // may be missing or null.
  const std::vector<Case> cases{
      {"success without data", R"({"ret":0,"errcode":0,"msg":"success"})", 1},
      {"success with data null", SuccessWithData("null"), 1},
      {"errcode set", R"({"ret":0,"errcode":3,"msg":"success"})", 0},
      {"msg in other case", R"({"ret":0,"errcode":0,"msg":"SUCCESS"})", 0},
      {"ret missing", R"({"errcode":0,"msg":"success"})", 0},
      {"ret a text", R"({"ret":"0","errcode":0,"msg":"success"})", 0},
      {"not JSON", "success", 0},
      {"empty body", "", 0},
      {"top level a text", R"("success")", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(service_.QueueCannedAnswer(kSetPasswordPath, 200, c.body));
    // Every row's answer is canned, so the result depends only on the body.
    EXPECT_EQ(client_->SetPwd(demo::kTeacherPassword, "whatever1"), c.result);
  }
  // A token the service no longer knows fails like any refusal.
  ASSERT_TRUE(service_.ExpireTokens(demo::kTeacherAccount));
  EXPECT_EQ(client_->SetPwd(demo::kTeacherPassword, "whatever1"), 0);
}

}  // namespace
