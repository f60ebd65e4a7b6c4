// TokenRecord: the token endpoint's answer to a password grant.
#pragma once

#include <cstdint>
#include <string>

struct TokenRecord {
  std::int32_t expires_in = 0;  // seconds, as answered
  std::string access_token;
  std::string refresh_token;
  std::string openid;
  std::string token_type;
};
