// Phone, verification and sign-up endpoints of the stand-in: SMS codes
// (kept in the sms_codes table and written to the stand-in's log instead of
// being texted; tests read them through the test control), teacher registration, password reset and phone binding by code,
// the user of a phone number and the brand's education advisers.
#include <charconv>
#include <cstdio>
#include <ctime>
#include <random>
#include <set>
#include <string>

#include "shell/helpers_text.h"
#include "standins/service/endpoints.h"
#include "standins/service/standin_users.h"

namespace standin {
namespace {

// Every refusal in this file uses ret 1. The 3000x errcodes tell the client which check failed.
constexpr int kRefusedRet = 1;
constexpr int kTooSoonCode = 30001;
constexpr int kBadMobileCode = 30002;
constexpr int kUnknownTemplateCode = 30003;
constexpr int kMobileRegisteredCode = 30004;
constexpr int kMobileUnknownCode = 30005;
constexpr int kMobileBoundCode = 30006;
constexpr int kWrongCodeCode = 30007;
constexpr int kPasswordsDifferCode = 30008;
constexpr int kBadFieldCode = 30009;

// What each SMS text is for; a code only serves the purpose it was sent for.
enum SmsTemplate : std::int64_t { kBindTemplate = 1, kRegisterTemplate = 2, kResetTemplate = 3 };
// A code is valid for 600 s. A new code of the same purpose to the same phone needs 60 s since the
// last one.
constexpr std::int64_t kCodeLifetimeSeconds = 600;
constexpr std::int64_t kResendIntervalSeconds = 60;

std::int64_t PhoneNow() { return static_cast<std::int64_t>(std::time(nullptr)); }

// Six digits: 100000 plus a value below 900000 gives 100000..999999.
std::string RandomCode() {
  std::random_device source;
  return std::to_string(100000 + source() % 900000);
}

// The brand id under the key each family uses; refuses and gives nothing
// when it is missing or names another brand.
std::optional<std::int64_t> CheckedBrand(Call& call, std::string_view key) {
  // The key differs by route ("business_id" or "brandId"). Only the brand the call came in for is
  // accepted.
  std::optional<std::int64_t> brandId = call.IntParam(key);
  if (!brandId) {
    call.AnswerRefusal(kRefusedRet, kMissingParameterCode, "缺少参数" + std::string(key));
    return std::nullopt;
  }
  if (*brandId != call.brand().brandId) {
    call.AnswerRefusal(kRefusedRet, kWrongBrandCode, "品牌不存在");
    return std::nullopt;
  }
  return brandId;
}

std::optional<std::string> CheckedMobile(Call& call) {
  std::string mobile = call.Param("mobile");
  if (!IsPhoneNumber(mobile)) {
    call.AnswerRefusal(kRefusedRet, kBadMobileCode, "手机号格式不正确");
    return std::nullopt;
  }
  return mobile;
}

// The passwords of a form, refused when missing or when the two differ.
std::optional<std::string> CheckedNewPassword(Call& call) {
  std::string password = call.Param("password");
  if (password.empty()) {
    call.AnswerRefusal(kRefusedRet, kMissingParameterCode, "缺少参数password");
    return std::nullopt;
  }
  // Must match password exactly; no other rule on the password is applied.
  if (call.Param("confirmPassword") != password) {
    call.AnswerRefusal(kRefusedRet, kPasswordsDifferCode, "两次输入的密码不一致");
    return std::nullopt;
  }
  return password;
}

// An unused code sent to the phone that has not expired; any purpose when
// smsTemplate is 0.
std::optional<std::int64_t> FindCode(StandinStore& store, const std::string& mobile, const std::string& code,
                                     std::int64_t smsTemplate) {
  // An empty code never matches, so a blank field cannot pass.
  if (code.empty()) return std::nullopt;
  // template 0 turns the purpose test into a wildcard. When several codes match, the newest wins.
  // A code whose expires_at equals now is already expired.
  std::optional<SqlRow> row = store.QueryOne(
      "SELECT sms_id FROM sms_codes WHERE mobile = ? AND code = ? AND used = 0 AND expires_at > ?"
      " AND (? = 0 OR template_id = ?) ORDER BY sms_id DESC LIMIT 1",
      {mobile, code, PhoneNow(), smsTemplate, smsTemplate});
  if (!row) return std::nullopt;
  return row->Int(0);
}

// Finds the code and marks it used; refuses when there is none.
bool TakeCode(Call& call, const std::string& mobile, std::int64_t smsTemplate) {
  // Reads the code from "verify_code" and requires the given purpose.
  std::optional<std::int64_t> smsId = FindCode(call.store(), mobile, call.Param("verify_code"), smsTemplate);
  if (!smsId) {
    call.AnswerRefusal(kRefusedRet, kWrongCodeCode, "验证码错误或已过期");
    return false;
  }
  // Marking the code used lets it serve one change only. The result is whether that update
  // succeeded.
  return call.store().Execute("UPDATE sms_codes SET used = 1 WHERE sms_id = ?", {*smsId});
}

void AnswerStoreFailure(Call& call) { call.AnswerBytes(500, "", "text/plain"); }

// Whether the phone may get a code of this purpose; refuses otherwise.
bool MayTextFor(Call& call, const std::string& mobile, std::int64_t smsTemplate) {
  // Registration is judged within the calling brand.
  bool registered = FindUserByMobile(call.store(), call.brand().brandId, mobile).has_value();
  // Register needs an unknown phone, reset a known one, and bind an unknown one. A phone any user
  // of the brand already holds is refused for binding here, whoever holds it.
  if (smsTemplate == kRegisterTemplate && registered) {
    call.AnswerRefusal(kRefusedRet, kMobileRegisteredCode, "该手机号已注册");
    return false;
  }
  if (smsTemplate == kResetTemplate && !registered) {
    call.AnswerRefusal(kRefusedRet, kMobileUnknownCode, "该手机号未注册");
    return false;
  }
  if (smsTemplate == kBindTemplate && registered) {
    call.AnswerRefusal(kRefusedRet, kMobileBoundCode, "该手机号已被其他账号绑定");
    return false;
  }
  return true;
}

void SendVerifyCode(Call& call) {
  // Read before the brand and mobile checks but judged after them, so a bad brand or phone is
  // reported first.
  std::optional<std::int64_t> smsTemplate = call.IntParam("template_id");
  std::optional<std::string> mobile;
  if (!CheckedBrand(call, "business_id") || !(mobile = CheckedMobile(call))) return;
  if (!smsTemplate || *smsTemplate < kBindTemplate || *smsTemplate > kResetTemplate) {
    call.AnswerRefusal(kRefusedRet, kUnknownTemplateCode, "短信模板不存在");
    return;
  }
  StandinStore::Transaction transaction(call.store());
  // Refusals here return without Commit; nothing has been written yet.
  if (!MayTextFor(call, *mobile, *smsTemplate)) return;
  // Rate limit per phone and purpose: with a code sent 30 s ago this refuses, with one sent 61 s
  // ago it passes.
  std::optional<SqlRow> recent = call.store().QueryOne(
      "SELECT 1 FROM sms_codes WHERE mobile = ? AND template_id = ? AND sent_at > ?",
      {*mobile, *smsTemplate, PhoneNow() - kResendIntervalSeconds});
  if (recent) {
    call.AnswerRefusal(kRefusedRet, kTooSoonCode, "发送过于频繁，请稍后再试");
    return;
  }
  std::string code = RandomCode();
  bool stored = call.store().Execute(
      "INSERT INTO sms_codes (mobile, template_id, code, sent_at, expires_at, used) VALUES (?,?,?,?,?,0)",
      {*mobile, *smsTemplate, code, PhoneNow(), PhoneNow() + kCodeLifetimeSeconds});
  if (!stored || !transaction.Commit()) return AnswerStoreFailure(call);
  // The text message a real service would send, for whoever tries the demo by hand.
  std::fprintf(stderr, "短信 %s (模板 %lld): 验证码 %s\n", mobile->c_str(), static_cast<long long>(*smsTemplate),
               code.c_str());
  call.AnswerSuccess(Json::Value(Json::objectValue));
}

// Checks without using the code up: the reset form sends it again.
void CheckVerifyCode(Call& call) {
  std::optional<std::string> mobile;
  if (!CheckedBrand(call, "business_id") || !(mobile = CheckedMobile(call))) return;
  // Template 0 accepts a code of any purpose. The code is not marked used, so the later reset call
  // can still take it.
  if (!FindCode(call.store(), *mobile, call.Param("verify_code"), 0)) {
    call.AnswerRefusal(kRefusedRet, kWrongCodeCode, "验证码错误或已过期");
    return;
  }
  call.AnswerSuccess(Json::Value(Json::objectValue));
}

void SignIn(Call& call) {
  std::optional<std::int64_t> brandId;
  std::optional<std::string> mobile;
  std::optional<std::string> password;
  // Checks run in the order brand, phone, name and sex, passwords. The first failure answers.
  if (!(brandId = CheckedBrand(call, "business_id")) || !(mobile = CheckedMobile(call))) return;
  std::string name = call.Param("username");
  // sex must be given as an integer; its value is not limited.
  if (name.empty() || !call.IntParam("sex")) {
    call.AnswerRefusal(kRefusedRet, kMissingParameterCode, "缺少参数username或sex");
    return;
  }
  if (!(password = CheckedNewPassword(call))) return;
  StandinStore::Transaction transaction(call.store());
  // The duplicate check comes before TakeCode, so a refused sign-up leaves the code unused.
  if (FindUserByMobile(call.store(), *brandId, *mobile)) {
    call.AnswerRefusal(kRefusedRet, kMobileRegisteredCode, "该手机号已注册");
    return;
  }
  if (!TakeCode(call, *mobile, kRegisterTemplate)) return;
  std::optional<CreatedUser> user =
      CreateUser(call.store(), {kRoleTeacher, *brandId, name, *call.IntParam("sex"), *password, *mobile});
  // A failed creation or commit answers a bare 500, not a refusal.
  if (!user || !transaction.Commit()) return AnswerStoreFailure(call);
  Json::Value data(Json::objectValue);
  data["user_id"] = Json::Int64(user->userId);
  data["username"] = name;
  call.AnswerSuccess(data);
}

void SetPasswordByMobile(Call& call) {
  std::optional<std::int64_t> brandId;
  std::optional<std::string> mobile;
  std::optional<std::string> password;
  if (!(brandId = CheckedBrand(call, "business_id")) || !(mobile = CheckedMobile(call)) ||
      !(password = CheckedNewPassword(call))) {
    return;
  }
  StandinStore::Transaction transaction(call.store());
  // Reset works only for a registered phone, and the code is taken only after that is confirmed.
  std::optional<std::int64_t> userId = FindUserByMobile(call.store(), *brandId, *mobile);
  if (!userId) {
    call.AnswerRefusal(kRefusedRet, kMobileUnknownCode, "该手机号未注册");
    return;
  }
  if (!TakeCode(call, *mobile, kResetTemplate)) return;
  // The password is stored as received.
  if (!call.store().Execute("UPDATE users SET password = ? WHERE user_id = ?", {*password, *userId}) ||
      !transaction.Commit()) {
    return AnswerStoreFailure(call);
  }
  call.AnswerSuccess(Json::Value(Json::objectValue));
}

void BindMobile(Call& call) {
  std::optional<std::int64_t> brandId;
  std::optional<std::string> mobile;
  if (!(brandId = CheckedBrand(call, "business_id")) || !(mobile = CheckedMobile(call))) return;
  StandinStore::Transaction transaction(call.store());
  std::optional<std::int64_t> owner = FindUserByMobile(call.store(), *brandId, *mobile);
  // A phone already held by the caller passes, so re-binding one's own number is not refused here.
  if (owner && *owner != call.userId()) {
    call.AnswerRefusal(kRefusedRet, kMobileBoundCode, "该手机号已被其他账号绑定");
    return;
  }
  if (!TakeCode(call, *mobile, kBindTemplate)) return;
  if (!call.store().Execute("UPDATE users SET mobile = ? WHERE user_id = ?", {*mobile, call.userId()}) ||
      !transaction.Commit()) {
    return AnswerStoreFailure(call);
  }
  Json::Value data(Json::objectValue);
  data["mobile"] = *mobile;
  call.AnswerSuccess(data);
}

void BindInfo(Call& call) {
  if (!CheckedBrand(call, "business_id")) return;
  // is_bind is 1 only when a non-empty mobile is stored; a missing user reads as unbound.
  std::optional<SqlRow> row = call.store().QueryOne("SELECT mobile FROM users WHERE user_id = ?", {call.userId()});
  Json::Value data(Json::objectValue);
  data["user_id"] = Json::Int64(call.userId());
  data["mobile"] = row ? row->Text(0) : std::string();
  data["is_bind"] = row && !row->Text(0).empty() ? 1 : 0;
  call.AnswerSuccess(data);
}

// Answers a null "data" for a phone nobody has.
void GetUserByMobile(Call& call) {
  std::optional<std::int64_t> brandId;
  std::optional<std::string> mobile;
  // This route takes the brand under "brandId", not "business_id".
  if (!(brandId = CheckedBrand(call, "brandId")) || !(mobile = CheckedMobile(call))) return;
  std::optional<std::int64_t> userId = FindUserByMobile(call.store(), *brandId, *mobile);
  if (!userId) {
    // An unknown phone is a success with null data, not a refusal.
    call.AnswerSuccess(Json::Value(Json::nullValue));
    return;
  }
  std::optional<SqlRow> row =
      call.store().QueryOne("SELECT real_name, role FROM users WHERE user_id = ?", {*userId});
  Json::Value data(Json::objectValue);
  data["user_id"] = Json::Int64(*userId);
  data["real_name"] = row ? row->Text(0) : std::string();
  // Role and name fall back to 0 and "" if the user row has gone since the lookup.
  data["role"] = Json::Int64(row ? row->Int(1) : 0);
  data["mobile"] = *mobile;
  call.AnswerSuccess(data);
}

// "3101,3102": the ids, or nothing when any piece is not a number.
std::optional<std::set<std::int64_t>> SchoolIdSet(const std::string& text) {
  std::set<std::int64_t> ids;
  // Empty text is a valid empty set, which lists no advisers. An empty piece, or one like "31a"
  // that from_chars does not consume fully, refuses the whole list.
  if (text.empty()) return ids;
  for (const std::string& piece : SplitString(text, ",")) {
    std::int64_t id = 0;
    auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), id);
    if (piece.empty() || error != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
    ids.insert(id);
  }
  return ids;
}

void GetVpaneAdvisor(Call& call) {
  std::optional<std::int64_t> brandId = CheckedBrand(call, "brandId");
  if (!brandId) return;
  std::optional<std::set<std::int64_t>> schools = SchoolIdSet(call.Param("sIds"));
  // Presence is checked separately: a missing sIds is refused, while a present but empty one gives
  // an empty list.
  if (!call.HasParam("sIds") || !schools) {
    call.AnswerRefusal(kRefusedRet, kBadFieldCode, "参数sIds格式错误");
    return;
  }
  std::vector<SqlRow> rows = call.store().Query(
      "SELECT brand_id, school_id, user_id, user_name, mobile, qq, logo, qrcode, description FROM advisers"
      " WHERE brand_id = ? ORDER BY user_id",
      {*brandId});
  Json::Value advisers(Json::arrayValue);
  for (const SqlRow& row : rows) {
    // Brand filtering is done in SQL and school filtering here, against the parsed set.
    if (!schools->contains(row.Int(1))) continue;
    Json::Value adviser(Json::objectValue);
    adviser["brandId"] = Json::Int64(row.Int(0));
    adviser["schoolId"] = Json::Int64(row.Int(1));
    adviser["userId"] = Json::Int64(row.Int(2));
    adviser["userName"] = row.Text(3);
    adviser["mobile"] = row.Text(4);
    adviser["qq"] = row.Text(5);
    adviser["logo"] = row.Text(6);
    adviser["qrcode"] = row.Text(7);
    adviser["desc"] = row.Text(8);
    advisers.append(adviser);
  }
  call.AnswerSuccess(advisers);
}

}  // namespace

// Codes, sign-up, reset and the phone lookup work without a token; binding, bind info and advisers
// need one.
void AddPhoneEndpoints(EndpointTable& table) {
  HostRoles work = static_cast<HostRoles>(HostRole::kWork);
  table.Add({"GET", "/v5/user/sendVerifyCode", work, Access::kOpen, SendVerifyCode});
  table.Add({"GET", "/v5/user/checkVerifyCode", work, Access::kOpen, CheckVerifyCode});
  table.Add({"GET", "/v5/user/signIn", work, Access::kOpen, SignIn});
  table.Add({"GET", "/v5/user/setPassword", work, Access::kOpen, SetPasswordByMobile});
  table.Add({"GET", "/v5/user/bindMobile", work, Access::kToken, BindMobile});
  table.Add({"GET", "/v5/user/bindInfo", work, Access::kToken, BindInfo});
  table.Add({"GET", "/v5/service/get_user_by_mobile", work, Access::kOpen, GetUserByMobile});
  table.Add({"GET", "/v5/service/get_vpane_advisor", work, Access::kToken, GetVpaneAdvisor});
}

}  // namespace standin
