// Token issue and validation of the stand-in; see token_auth.h.
#include "standins/service/token_auth.h"

#include <cstdio>
#include <ctime>
#include <random>

namespace standin {
namespace {

// Packs four 32-bit draws from std::random_device into two 64-bit halves and prints each as 16
// lowercase hex digits, so the text is always 32 characters long; the buffer holds those 32 plus
// the terminator.
std::string RandomHex128() {
  std::random_device source;
  std::uint64_t high = (static_cast<std::uint64_t>(source()) << 32) | source();
  std::uint64_t low = (static_cast<std::uint64_t>(source()) << 32) | source();
  char text[33];
  std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(high),
                static_cast<unsigned long long>(low));
  return text;
}

// Whole seconds since the epoch, the same scale as the expires_at column that issue and validation
// compare against.
std::int64_t Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

}  // namespace

std::optional<std::int64_t> FindUserBySignInName(StandinStore& store, std::string_view name) {
  // An empty name is refused before the query, so no user with an empty account can ever be found
  // by it.
  if (name.empty()) return std::nullopt;
  // ?1 is tried as an account, as the decimal user id and as a non-empty mobile number. The ORDER
  // BY puts an account match first: if "1001" is one user's account and another user's id, the
  // account's user is returned.
  std::optional<SqlRow> row = store.QueryOne(
      "SELECT user_id FROM users WHERE account = ?1 OR CAST(user_id AS TEXT) = ?1 OR (mobile <> '' AND mobile = ?1)"
      " ORDER BY account = ?1 DESC LIMIT 1",
      {std::string(name)});
  if (!row) return std::nullopt;
  return row->Int(0);
}

std::optional<IssuedToken> IssueToken(StandinStore& store, std::int64_t userId, const std::string& clientId) {
  // The user must exist, and the token is bound to that user's openid so AuthenticatedUser can
  // demand the same openid back.
  std::optional<SqlRow> user = store.QueryOne("SELECT openid FROM users WHERE user_id = ?", {userId});
  if (!user) return std::nullopt;
  IssuedToken token{RandomHex128(), RandomHex128(), user->Text(0)};
  // The insert is positional: access, refresh, openid, user id, client id, expiry, in the table's
  // column order. A token issued at t expires at t + kTokenLifetimeSeconds.
  bool stored = store.Execute("INSERT INTO tokens VALUES (?,?,?,?,?,?)",
                              {token.accessToken, token.refreshToken, token.openId, userId, clientId,
                               Now() + kTokenLifetimeSeconds});
  // When the row cannot be stored no token is returned, so a caller never hands out a token the
  // store does not hold.
  if (!stored) return std::nullopt;
  return token;
}

std::optional<std::int64_t> AuthenticatedUser(const Call& call, StandinStore& store) {
  // The client id must be the brand's before the store is touched at all.
  if (call.Param("client_id") != call.brand().clientId) return std::nullopt;
  std::string accessToken = call.Param("access_token");
  if (accessToken.empty()) return std::nullopt;
  // All four conditions must hold at once. The expiry comparison is strict, so a token stops
  // working in its expiry second.
  std::optional<SqlRow> token = store.QueryOne(
      "SELECT user_id FROM tokens WHERE access_token = ? AND openid = ? AND client_id = ? AND expires_at > ?",
      {accessToken, call.Param("openid"), call.brand().clientId, Now()});
  if (!token) return std::nullopt;
  return token->Int(0);
}

bool ExpireTokensOf(StandinStore& store, std::string_view signInName) {
  std::optional<std::int64_t> userId = FindUserBySignInName(store, signInName);
  if (!userId) return false;
  // Tokens are not deleted: their expiry is set to 0, which the strict comparison in
  // AuthenticatedUser always rejects.
  return store.Execute("UPDATE tokens SET expires_at = 0 WHERE user_id = ?", {*userId});
}

}  // namespace standin
