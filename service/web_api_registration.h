// Student account registration at the passport service: the code that
// signs the form, and the answer reader apart from the request so that
// tests and the answer fuzzer can feed it any body.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "service/service_answer.h"

namespace webapi {

inline constexpr char kRegistrationNotJsonText[] = "创建学生账号-JSON解析错误";

// MD5 over the lowercase hexadecimal MD5 of "<fullName>_<sex>_<password>_<key>"
// (UTF-8 bytes), as 32 lowercase hexadecimal digits.
std::string StudentRegistrationCode(std::string_view fullName, std::int32_t sex, std::string_view password,
                                    std::string_view key);

struct RegistrationOutcome {
  AnswerFault fault = AnswerFault::kNone;
  std::string result;  // "success" or the text the class-member window shows
};

// On success "data"'s "userId" and "userName", both read as text; otherwise
// the two are untouched.
RegistrationOutcome ReadRegisterStudentAnswer(std::string_view answer, std::string& userName, std::string& userId);

}  // namespace webapi
