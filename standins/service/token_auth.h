// Tokens of the stand-in service: the password grant issues one, every API
// call presents it in its authentication query, a test may expire it. A new
// grant leaves earlier tokens valid until they expire, as OAuth servers do,
// so workers still holding the old query keep working through a re-sign-in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "standins/service/standin_call.h"
#include "standins/service/standin_store.h"

namespace standin {

inline constexpr std::int32_t kTokenLifetimeSeconds = 7200;

struct IssuedToken {
  std::string accessToken;
  std::string refreshToken;
  std::string openId;
};

// The user a sign-in name stands for: the account, the user id in decimal
// or the bound phone number.
std::optional<std::int64_t> FindUserBySignInName(StandinStore& store, std::string_view name);

std::optional<IssuedToken> IssueToken(StandinStore& store, std::int64_t userId, const std::string& clientId);

// The user of a valid authentication query: the brand's client id, an
// access token that has not expired and the open id it was issued with.
std::optional<std::int64_t> AuthenticatedUser(const Call& call, StandinStore& store);

// Expires every token of the user a sign-in name stands for; false when
// there is no such user.
bool ExpireTokensOf(StandinStore& store, std::string_view signInName);

}  // namespace standin
