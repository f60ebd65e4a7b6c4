// The phone, verification and sign-up operations against the stand-in
// service: registration, password reset and phone binding by SMS code as a
// teacher goes through them, the user of a phone number, the education
// advisers, the log lines of the family, and one table of answers of every
// shape for all eight operations.
#include <gtest/gtest.h>

#include <array>
#include <thread>

#include "service/tests/service_test_support.h"
#include "service/web_api_phone.h"
#include "standins/service/standin_store.h"

namespace {

using service_test::StandinTest;
namespace demo = standin::demo;

// Runs the phone-number operations of the client through a running test service and checks both
// the result text of each call and the request the service recorded for it. The fixture reads the
// SMS codes the service stored in its own database, so a test can send a code and then use it for
// sign-up, password reset or binding. Other tests queue canned answers and then read the growth of
// the per-user log or count token notices. The last test crosses fifteen answer shapes with all
// eight operations and checks what each call writes back into the form, the bound phone and the
// adviser list.
constexpr char kSendCodePath[] = "/v5/user/sendVerifyCode";
constexpr char kCheckCodePath[] = "/v5/user/checkVerifyCode";
constexpr char kSignInPath[] = "/v5/user/signIn";
constexpr char kResetPath[] = "/v5/user/setPassword";
constexpr char kBindPath[] = "/v5/user/bindMobile";
constexpr char kBindInfoPath[] = "/v5/user/bindInfo";
constexpr char kUserByMobilePath[] = "/v5/service/get_user_by_mobile";
constexpr char kAdviserPath[] = "/v5/service/get_vpane_advisor";
// Sent as business_id or brandId on these calls, and equal to the brandId (556353970) the adviser
// records carry back.
constexpr char kBrandIdText[] = "556353970";
// A number already bound to another demo account, so a bind code sent to it is refused.
constexpr char kSecondTeacherMobile[] = "13812340087";
constexpr char kWrongCodeText[] = "验证码错误或已过期";

// The template_id sent with sendVerifyCode; the register template shows up as "template_id=2" in
// the recorded target.
enum SmsTemplate : std::int32_t { kBindTemplate = 1, kRegisterTemplate = 2, kResetTemplate = 3 };

class PhoneTest : public StandinTest {
 protected:
  // The code the stand-in "texted" last to the phone, from its outbox table.
  std::string LastCodeSentTo(const std::string& mobile) {
    std::string error;
    std::unique_ptr<standin::StandinStore> store =
        standin::StandinStore::Open(service_.dataFolder() + "/standin.db", &error);
    EXPECT_TRUE(store) << error;
    if (!store) return {};
    std::optional<standin::SqlRow> row =
        store->QueryOne("SELECT code FROM sms_codes WHERE mobile = ? ORDER BY sms_id DESC LIMIT 1", {mobile});
    EXPECT_TRUE(row) << "no code was sent to " << mobile;
    return row ? row->Text(0) : std::string();
  }

  // The name holds a blank, Chinese and an "&" so that the encoding of the sign-up form is
  // exercised; the picture code is fixed.
  PhoneAccountInfo Form(const std::string& mobile, const std::string& code, const std::string& password) {
    PhoneAccountInfo form;
    form.realName = "李 老师&A";
    form.mobile = mobile;
    form.verifyCode = code;
    form.password = password;
    form.pictureCode = "x7k2";
    return form;
  }
};

TEST_F(PhoneTest, TeacherRegistersWithTheTextedCodeAndCanSignIn) {
  const std::string mobile = "13700001111";
  // The recorded target lists business_id, mobile and template_id in that order after the path, on
  // the work host.
  ASSERT_EQ(client_->SendVerifyCode(mobile, kRegisterTemplate), "success");
  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kSendCodePath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].host, "work.brelo.example");
  EXPECT_EQ(sent[0].target,
            std::string(kSendCodePath) + "?business_id=" + kBrandIdText + "&mobile=" + mobile + "&template_id=2");
  // An immediate second request for the same number is refused as too frequent, so only one code
  // exists for it.
  EXPECT_EQ(client_->SendVerifyCode(mobile, kRegisterTemplate), "发送过于频繁，请稍后再试");

  PhoneAccountInfo form = Form(mobile, "wrong", "pw&1 2=");
  // A wrong code is refused and userId keeps its 0, since only an accepted sign-in writes it.
  EXPECT_EQ(client_->SignIn(form), kWrongCodeText);
  EXPECT_EQ(form.userId, 0);

  form.verifyCode = LastCodeSentTo(mobile);
  ASSERT_EQ(client_->SignIn(form), "success");
  // A new account gets an id past the demo teachers' ids.
  EXPECT_GT(form.userId, demo::kSecondTeacherUserId);

  sent = service_.RequestsTo(kSignInPath);
  // Both sign-in attempts are recorded; the second, index 1, is the accepted one.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].params["username"], form.realName);
  EXPECT_EQ(sent[1].params["password"], form.password);
  // The form's password is sent twice, as password and confirmPassword, and no client_id goes with
  // it.
  EXPECT_EQ(sent[1].params["confirmPassword"], form.password);
  EXPECT_EQ(sent[1].params["sex"], "0");
  EXPECT_EQ(sent[1].params.count("client_id"), 0u);
  // The name keeps the older encoding: UTF-8 bytes, a blank as "+".
  EXPECT_NE(sent[1].target.find("&username=%E6%9D%8E+%E8%80%81%E5%B8%88%26A&sex=0&"), std::string::npos);

  TokenRecord token;
  // The new account can take a token with the mobile as its login name.
  EXPECT_EQ(client_->RequestToken(mobile, form.password, token), "success");
  PhoneAccountInfo lookup;
  lookup.mobile = mobile;
  EXPECT_EQ(client_->GetUserByMobile(lookup), "success");
  EXPECT_EQ(lookup.userId, form.userId);
  // Once the number is registered, a register code is refused; a seven-digit number is refused for
  // its format.
  EXPECT_EQ(client_->SendVerifyCode(mobile, kRegisterTemplate), "该手机号已注册");
  EXPECT_EQ(client_->SendVerifyCode("1380000", kRegisterTemplate), "手机号格式不正确");
}

TEST_F(PhoneTest, PasswordIsResetWithTheCodeOnce) {
  const std::string mobile = demo::kTeacherMobile;
  // The reset template only goes to registered numbers.
  EXPECT_EQ(client_->SendVerifyCode("13700002222", kResetTemplate), "该手机号未注册");
  ASSERT_EQ(client_->SendVerifyCode(mobile, kResetTemplate), "success");
  const std::string code = LastCodeSentTo(mobile);
  EXPECT_EQ(client_->CheckVerifyCode(mobile, "000000"), kWrongCodeText);
  EXPECT_EQ(client_->CheckVerifyCode(mobile, code), "success");
  // Checking a code leaves it usable, so the reset below can still use it.
  EXPECT_EQ(client_->CheckVerifyCode(mobile, code), "success") << "checking does not use the code up";

  PhoneAccountInfo form = Form(mobile, code, "重置&pw 9");
  ASSERT_EQ(client_->SetPasswordByMobile(form), "success");
  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kResetPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params["password"], form.password);
  EXPECT_EQ(sent[0].params["verify_code"], code);
  // The reset is made without a signed-in user, so no access_token goes with it.
  EXPECT_EQ(sent[0].params.count("access_token"), 0u);

  TokenRecord token;
  EXPECT_EQ(client_->RequestToken(demo::kTeacherAccount, form.password, token), "success");
  form.password = "again123";
  // Reusing the code for a second reset is refused, because the first reset consumed it.
  EXPECT_EQ(client_->SetPasswordByMobile(form), kWrongCodeText) << "a code serves once";
}

TEST_F(PhoneTest, SignedInTeacherBindsANewPhone) {
  ASSERT_EQ(service_test::SignInDemoTeacher(*client_), "success");
  // GetBindInfo returns 1 on success and stores the bound phone into the user object.
  ASSERT_EQ(client_->GetBindInfo(), 1);
  EXPECT_EQ(service_test::FakeUser().BoundMobile(), demo::kTeacherMobile);

  EXPECT_EQ(client_->SendVerifyCode(kSecondTeacherMobile, kBindTemplate), "该手机号已被其他账号绑定");
  const std::string mobile = "13700003333";
  ASSERT_EQ(client_->SendVerifyCode(mobile, kBindTemplate), "success");
  EXPECT_EQ(client_->BindMobile("wrong", mobile), kWrongCodeText);
  // A refused bind leaves the user's bound phone as it was.
  EXPECT_EQ(service_test::FakeUser().BoundMobile(), demo::kTeacherMobile);
  ASSERT_EQ(client_->BindMobile(LastCodeSentTo(mobile), mobile), "success");
  EXPECT_EQ(service_test::FakeUser().BoundMobile(), mobile);

  // Clearing the local phone shows that GetBindInfo reads the number back from the service, not
  // from the local copy.
  service_test::FakeUser().SetBoundMobile("");
  ASSERT_EQ(client_->GetBindInfo(), 1);
  EXPECT_EQ(service_test::FakeUser().BoundMobile(), mobile);
  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kBindPath);
  ASSERT_EQ(sent.size(), 2u);
  // The bind target starts with the auth query and then has business_id, mobile and verify_code,
  // with the code taken from the service's store.
  EXPECT_EQ(sent[1].target, std::string(kBindPath) + "?" + client_->GetAuthQuery() + "&business_id=" + kBrandIdText +
                                "&mobile=" + mobile + "&verify_code=" + LastCodeSentTo(mobile));
}

TEST_F(PhoneTest, BindingWithoutAValidTokenIsRefusedAsTheServiceRefusesTokens) {
  // No one is signed in, so each call made with the missing token is refused; TokenNotices counts
  // each announcement of that.
  service_test::TokenNotices notices;
  service_test::FakeUser().SetBoundMobile(demo::kTeacherMobile);
  // A refused BindMobile yields this JSON failure text, and GetBindInfo yields 0; each adds one
  // notice.
  EXPECT_EQ(client_->BindMobile("123456", "13700004444"), "JSON解析失败");
  EXPECT_EQ(notices.count(), 1);
  EXPECT_EQ(client_->GetBindInfo(), 0);
  EXPECT_EQ(notices.count(), 2);
  EXPECT_EQ(notices.lastThread(), std::this_thread::get_id()) << "announced on the thread of the refused call";
  EXPECT_EQ(service_test::FakeUser().BoundMobile(), demo::kTeacherMobile);
}

TEST_F(PhoneTest, UserOfAPhoneNumberAndTheAdvisersOfSchools) {
  PhoneAccountInfo teacher;
  teacher.mobile = demo::kTeacherMobile;
  EXPECT_EQ(client_->GetUserByMobile(teacher), "success");
  EXPECT_EQ(teacher.userId, demo::kTeacherUserId);
  PhoneAccountInfo nobody;
  nobody.mobile = "13700005555";
  nobody.userId = 3;
  // An unknown number gives the no-user text and leaves the userId that was already there (3).
  EXPECT_EQ(client_->GetUserByMobile(nobody), webapi::kNoUserForMobileText);
  EXPECT_EQ(nobody.userId, 3);
  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kUserByMobilePath);
  ASSERT_EQ(sent.size(), 2u);
  // The lookup sends brandId before mobile.
  EXPECT_EQ(sent[0].target, std::string(kUserByMobilePath) + "?brandId=" + kBrandIdText + "&mobile=" + teacher.mobile);

  ASSERT_EQ(service_test::SignInDemoTeacher(*client_), "success");
  EduAdviserRecord kept;
  kept.userName = "已有";
  // Advisers are appended: the record already in the vector stays first and the two schools'
  // advisers follow in the order of the sIds.
  std::vector<EduAdviserRecord> advisers{kept};
  ASSERT_EQ(client_->GetVpaneAdvisor(advisers, "3101,3102"), "success");
  ASSERT_EQ(advisers.size(), 3u);
  EXPECT_EQ(advisers[0], kept);
  EXPECT_EQ(advisers[1].userId, 3001);
  EXPECT_EQ(advisers[1].brandId, 556353970);
  EXPECT_EQ(advisers[1].schoolId, 3101);
  EXPECT_EQ(advisers[1].userName, "周晓明");
  EXPECT_EQ(advisers[1].mobile, "13700003001");
  EXPECT_EQ(advisers[1].qq, "3001300130");
  EXPECT_EQ(advisers[1].logo, "http://download.brelo.example/adviser/3001.png");
  EXPECT_EQ(advisers[1].qrcode, "http://download.brelo.example/adviser/3001-qr.png");
  EXPECT_EQ(advisers[1].desc, "负责黄浦区小学的教学服务");
  EXPECT_EQ(advisers[2].schoolId, 3102);

  std::vector<EduAdviserRecord> one;
  ASSERT_EQ(client_->GetVpaneAdvisor(one, "3102"), "success");
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].userName, "孙蕾");
  // An sIds list with a non-number is refused and the vector stays at one entry; the refused
  // request is still recorded, which makes three.
  EXPECT_EQ(client_->GetVpaneAdvisor(one, "3101,abc"), "参数sIds格式错误");
  EXPECT_EQ(one.size(), 1u);
  sent = service_.RequestsTo(kAdviserPath);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].params["sIds"], "3101,3102");
  EXPECT_EQ(sent[0].params["brandId"], kBrandIdText);
}

TEST_F(PhoneTest, LogLinesNameFailuresAndAnswersButNeverTheUrl) {
  service_test::OpenedLogs logs = service_test::OpenServiceLogs();
  service_test::TokenNotices notices;
  // Returns what the user log gained since the previous call, starting from the file as it was
  // when the lambda was made.
  auto logGrowth = [&, before = testenv::ReadFile(logs.userPath)]() mutable {
    std::string now = testenv::ReadFile(logs.userPath);
    std::string added = now.substr(before.size());
    before = now;
    return added;
  };

  ASSERT_TRUE(service_.QueueCannedAnswer(kCheckCodePath, 500, ""));
  EXPECT_EQ(client_->CheckVerifyCode(demo::kTeacherMobile, "1"), "无法连接服务器");
  // A 500 on checkVerifyCode reads as "cannot reach the server" and adds a check-failure line.
  EXPECT_NE(logGrowth().find("验证码检测失败\r\n"), std::string::npos);

  ASSERT_TRUE(service_.QueueCannedAnswer(kBindPath, 500, ""));
  EXPECT_EQ(client_->BindMobile("1", demo::kTeacherMobile), "JSON解析失败");
  // A 500 on bindMobile adds no log line at all.
  EXPECT_EQ(logGrowth(), "");

  const std::string resetAnswer = R"({"ret":0,"errcode":0,"msg":"success","data":{}})";
  ASSERT_TRUE(service_.QueueCannedAnswer(kResetPath, 200, resetAnswer));
  EXPECT_EQ(client_->SetPasswordByMobile(Form(demo::kTeacherMobile, "1", "p")), "success");
  // An accepted reset logs the raw answer after its success label.
  EXPECT_NE(logGrowth().find("密码重置成功:" + resetAnswer + "\r\n"), std::string::npos);

  const std::string refusal = R"({"ret":1,"errcode":9,"msg":"顾问服务暂停","data":null})";
  ASSERT_TRUE(service_.QueueCannedAnswer(kAdviserPath, 200, refusal));
  std::vector<EduAdviserRecord> advisers;
  EXPECT_EQ(client_->GetVpaneAdvisor(advisers, "3101"), "顾问服务暂停");
  std::string added = logGrowth();
  EXPECT_NE(added.find("教学顾问信息:" + refusal + "\r\n"), std::string::npos);
  // A refusal from the adviser call logs the raw answer and then a failure line carrying the
  // service's msg.
  EXPECT_NE(added.find("获取教学顾问信息失败:顾问服务暂停\r\n"), std::string::npos);

  // Nobody is signed in while registering: a "401" is an answer like any other.
  ASSERT_TRUE(service_.QueueCannedAnswer(kSignInPath, 200, "401", "text/plain"));
  PhoneAccountInfo form = Form("13700006666", "1", "p");
  // "401" is not an answer object, so sign-in reports a format error, logs the raw body and
  // announces no token notice.
  EXPECT_EQ(client_->SignIn(form), "服务器应答格式错误");
  EXPECT_NE(logGrowth().find("注册账号成功:401\r\n"), std::string::npos);
  EXPECT_EQ(notices.count(), 0);

  ASSERT_TRUE(service_.QueueCannedAnswer(kUserByMobilePath, 200, "401", "text/plain"));
  PhoneAccountInfo lookup = Form("13700006666", "", "");
  // The same body on the user lookup counts as a refused token: a JSON error result, a
  // token-invalid log line and one notice on this thread.
  EXPECT_EQ(client_->GetUserByMobile(lookup), "JSON解析错误");
  EXPECT_NE(logGrowth().find("通过手机号获取用户信息:Token失效\r\n"), std::string::npos);
  EXPECT_EQ(notices.count(), 1);
  EXPECT_EQ(notices.lastThread(), std::this_thread::get_id());

  // No URL path of these calls ever reaches the user log.
  EXPECT_EQ(testenv::ReadFile(logs.userPath).find("/v5/"), std::string::npos);
}

// One row per answer; the expected result of each of the eight operations.
enum Op { kSend, kCheck, kReset, kSignIn, kUserByMobile, kAdviser, kBind, kBindInfo, kOpCount };
// Indexed by Op, so its order must stay the same as the enum's and as each row's results.
constexpr const char* kOpPaths[kOpCount] = {kSendCodePath, kCheckCodePath,    kResetPath, kSignInPath,
                                            kUserByMobilePath, kAdviserPath, kBindPath,  kBindInfoPath};

struct AnswerRow {
  const char* name;
  std::string body;
  // One expected result per Op; the bind-info entry is the number GetBindInfo returns, written as
  // text.
  std::array<const char*, kOpCount> results;
  // How many advisers the adviser call appends for this body; the list starts with one entry.
  std::size_t advisersAdded = 0;
};

// Wraps a data value in an accepted envelope with errcode 0 and msg "success".
std::string Data(const std::string& data) { return R"({"ret":0,"errcode":0,"msg":"success","data":)" + data + "}"; }

// Short names keep the table one row per answer.
constexpr const char* M = "服务器应答格式错误";
constexpr const char* S = "success";

// Sign-in is the only operation that reads a "401" body as a format error; every other
// JSON-reading call reads it as a parse error, and bind always reports its own JSON failure text.
TEST_F(PhoneTest, EveryOperationReadsEachShapeOfAnswerByItsRules) {
  const char* noUser = webapi::kNoUserForMobileText;
  const std::vector<AnswerRow> rows{
      {"empty body", "", {"无法连接服务器", "无法连接服务器", "无法连接服务器", "无法连接服务器", "无法连接服务器", "无法连接服务器", "JSON解析失败", "0"}},
      {"not JSON", "<html>", {"JSON解析错误", "JSON解析错误", "JSON解析错误", "JSON解析错误", "JSON解析错误", "JSON解析错误", "JSON解析失败", "0"}},
      {"body 401", "401", {"JSON解析错误", "JSON解析错误", "JSON解析错误", M, "JSON解析错误", "JSON解析错误", "JSON解析失败", "0"}},
      {"top level null", "null", {M, M, M, M, M, M, M, "0"}},
      {"top level an array", "[" + Data("{}") + "]", {M, M, M, M, M, M, M, "0"}},
      {"errcode missing", R"({"ret":0,"msg":"success","data":{}})", {M, M, M, M, M, M, M, "0"}},
      {"refused", R"({"ret":1,"errcode":30007,"msg":"验证码错误","data":{}})",
       {"验证码错误", "验证码错误", "验证码错误", "验证码错误", "验证码错误", "验证码错误", "验证码错误", "0"}},
      {"msg in other case", R"({"ret":0,"errcode":0,"msg":"Success","data":{"user_id":1}})",
       {"Success", "Success", "Success", "Success", "Success", "Success", "Success", "0"}},
      {"data missing", R"({"ret":0,"errcode":0,"msg":"success"})", {S, S, S, M, M, M, M, "0"}},
      {"data null", Data("null"), {S, S, S, M, noUser, S, M, "0"}},
      {"members of the wrong kind", Data(R"({"user_id":{},"mobile":[]})"), {S, S, S, M, M, M, M, "0"}},
      {"data an array", Data(R"([{"userId":"x"}])"), {S, S, S, M, M, M, M, "0"}},
      {"adviser of the wrong kind", Data("[1]"), {S, S, S, M, M, M, M, "0"}},
      {"good object", Data(R"({"user_id":812,"mobile":"13800000000"})"), {S, S, S, S, S, M, S, "1"}},
      {"good list", Data(R"([{"userId":5,"userName":"顾问"}])"), {S, S, S, M, M, S, M, "0"}, 1},
  };
  for (const AnswerRow& row : rows) {
    for (int op = 0; op < kOpCount; ++op) {
      SCOPED_TRACE(std::string(row.name) + " to " + kOpPaths[op]);
      ASSERT_TRUE(service_.QueueCannedAnswer(kOpPaths[op], 200, row.body));
      // Every run starts with userId 5, bound phone 13900000000 and one adviser, so any write by
      // the call can be seen.
      PhoneAccountInfo form = Form("13700007777", "1", "p");
      form.userId = 5;
      service_test::FakeUser().SetBoundMobile("13900000000");
      std::vector<EduAdviserRecord> advisers(1);
      std::string result;
      switch (static_cast<Op>(op)) {
        case kSend: result = client_->SendVerifyCode(form.mobile, kRegisterTemplate); break;
        case kCheck: result = client_->CheckVerifyCode(form.mobile, "1"); break;
        case kReset: result = client_->SetPasswordByMobile(form); break;
        case kSignIn: result = client_->SignIn(form); break;
        case kUserByMobile: result = client_->GetUserByMobile(form); break;
        case kAdviser: result = client_->GetVpaneAdvisor(advisers, "3101"); break;
        case kBind: result = client_->BindMobile("1", form.mobile); break;
        case kBindInfo: result = std::to_string(client_->GetBindInfo()); break;
        case kOpCount: break;
      }
      EXPECT_EQ(result, row.results[op]);
      // A call counts as accepted only when it returns "success" or 1; "Success" with another case
      // is passed through as a refusal.
      bool accepted = result == S || result == "1";
      bool writesUser = op == kSignIn || op == kUserByMobile;
      // Only the "good object" row carries user_id 812, so only an accepted sign-in or lookup on
      // it moves userId from 5 to 812.
      EXPECT_EQ(form.userId, accepted && writesUser ? 812 : 5);
      bool writesPhone = op == kBind || op == kBindInfo;
      // For the "good object" row, bind returns success and bind-info returns 1, so both store its
      // mobile 13800000000; every other row leaves 13900000000.
      EXPECT_EQ(service_test::FakeUser().BoundMobile(), accepted && writesPhone ? "13800000000" : "13900000000");
      // Only the adviser call may grow the list; "good list" adds one, while "data null" is
      // accepted and adds none.
      EXPECT_EQ(advisers.size(), 1 + (op == kAdviser ? row.advisersAdded : 0));
    }
  }
}

}  // namespace
