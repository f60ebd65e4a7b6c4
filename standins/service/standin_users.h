// Users of the stand-in service: the accounts that registration makes and
// the members every user-information answer carries. Teachers take ids
// below the students' range, students ids from it, so a new account never
// takes an id the demo world gave away.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <json/json.h>

#include "standins/service/standin_store.h"

namespace standin {

inline constexpr std::int64_t kRoleStudent = 1;
inline constexpr std::int64_t kRoleTeacher = 2;

struct NewUser {
  std::int64_t role = kRoleStudent;
  std::int64_t brandId = 0;
  std::string realName;
  std::int64_t sex = 0;
  std::string password;
  std::string mobile;  // empty: none bound
};

struct CreatedUser {
  std::int64_t userId = 0;
  std::string account;  // the name the user signs in with
};

// Stores the user under the next free id of its role's range; nothing when
// SQLite refuses. Run it inside a transaction with the checks it rests on.
std::optional<CreatedUser> CreateUser(StandinStore& store, const NewUser& user);

// The user whose phone this is, in the brand.
std::optional<std::int64_t> FindUserByMobile(StandinStore& store, std::int64_t brandId, const std::string& mobile);

// Every member the user-information calls answer, as the service spells
// them; nothing for an unknown user.
std::optional<Json::Value> UserInfoJson(StandinStore& store, std::int64_t userId);

// Exactly 11 ASCII digits, the first one "1".
bool IsPhoneNumber(const std::string& text);

}  // namespace standin
