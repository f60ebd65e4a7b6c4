// Answer readers of the account and user operations, apart from the
// requests so that tests and the answer fuzzer can feed them any body.
#pragma once

#include <string>
#include <string_view>

#include "service/user_info_record.h"
#include "records/user_info.h"

namespace webapi {

// The sign-in answer. "success" with all eighteen fields of info replaced
// (a missing member gives 0 or the empty text); otherwise the failure text
// ("Token失效" when the stored query was refused) and info untouched.
std::string ReadInfoBaseAnswer(std::string_view answer, sUserInfo& info);

// The user-information answer into the eight fields it refreshes (userId,
// sex, birthdayType, avatar, nickName, realName, nowAddress,
// myselfintroduce); true on success, otherwise info is untouched.
bool ReadUserInfoAnswer(std::string_view answer, sUserInfo& info);
// The same answer read for any user.
bool ReadStudentInfoAnswer(std::string_view answer, UserInfoRecord& record);

// The password change: only whether the service accepted it.
bool ReadSetPwdAnswer(std::string_view answer);

}  // namespace webapi
