// Answer readers of the phone, verification and sign-up operations, apart
// from the requests so that tests and the answer fuzzer can feed them any
// body. Each gives the text the account windows compare with "success" and
// otherwise show, and whether the service really accepted the call: only
// then is anything written back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "service/edu_adviser_record.h"
#include "service/service_answer.h"

namespace webapi {

struct PhoneOutcome {
  AnswerFault fault = AnswerFault::kNone;
  std::string result;  // "success" or the text to show

  bool accepted() const { return fault == AnswerFault::kNone; }
};

// Binding answers its parse failures with the other spelling, and an empty
// answer fails there too.
inline constexpr FailureTexts kBindMobileTexts{"JSON解析失败", "JSON解析失败", "服务器应答格式错误"};
inline constexpr char kNoUserForMobileText[] = "通过手机号获取用户信息---空数据信息";

// Sending and checking a code, resetting the password: only the verdict.
PhoneOutcome ReadPhoneStatusAnswer(std::string_view answer);
// Teacher registration: "data"'s "user_id" on success.
PhoneOutcome ReadSignInAnswer(std::string_view answer, std::int32_t& userId);
// Binding: "data"'s "mobile" on success.
PhoneOutcome ReadBindMobileAnswer(std::string_view answer, std::string& mobile);
// The bound phone; true when it was read.
bool ReadBindInfoAnswer(std::string_view answer, std::string& mobile);
// The user of a phone number: "data"'s "user_id"; a null "data" (nobody
// has that phone) is its own text.
PhoneOutcome ReadUserByMobileAnswer(std::string_view answer, std::int32_t& userId);
// The advisers, appended only when every element reads; a null "data" is
// no adviser.
PhoneOutcome ReadVpaneAdvisorAnswer(std::string_view answer, std::vector<EduAdviserRecord>& advisers);

}  // namespace webapi
