// The password grant's answer reader, apart from the request so that tests
// and the answer fuzzer can feed it any body.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "service/token_record.h"

namespace webapi {

struct TokenAnswer {
  bool granted = false;        // every member was read
  std::string result;          // "success" or the error text
  std::int32_t lastError = 0;  // 0 leaves the client's lastError as it was
};

// Reads the token endpoint's answer into token, field by field in the order
// access_token, expires_in, refresh_token, token_type, openid; the first one
// missing (or of the wrong kind) ends the reading with what came before kept.
// An answer carrying "ret" is a refusal whatever its value, with its "msg"
// as the result; one whose "msg" is "success" is malformed instead, so no
// caller takes it for a grant.
TokenAnswer ReadTokenAnswer(std::string_view answer, TokenRecord& token);

}  // namespace webapi
