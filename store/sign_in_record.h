// What lets a sign-in without the service check a password: each user's
// folder below the data path keeps "signin.json", the accounts that signed
// in online to that user (each as typed, with the time of its last online
// sign-in) and a salted PBKDF2-HMAC-SHA256 hash of the password; never the
// password itself. Written whole to a temporary name and renamed.
#pragma once

#include <cstdint>
#include <string>

namespace signin_record {

inline constexpr char kFileName[] = "signin.json";

// <data path>/<user id>/signin.json
std::string RecordPath(const std::string& dataPath, std::int32_t userId);

// After an online sign-in or a password change: the account joins the
// user's record (stamped now, seconds since 1970) and the record's hash
// becomes one of this password with a new salt. A record that cannot be
// read is replaced. False when the folder or the file cannot be written.
bool Remember(const std::string& dataPath, std::int32_t userId, const std::string& account,
              const std::string& password, std::int64_t now);

enum class Verdict {
  kRightPassword,  // the record's hash matches: open userId
  kWrongPassword,  // a record names the account, the hash does not match
  kNoRecord,       // nothing names the account; userId is the account read as a number
  kUnreadable,     // the record of userId exists but cannot be read
};

struct Decision {
  Verdict verdict = Verdict::kNoRecord;
  std::int32_t userId = 0;
};

// Which user an offline sign-in with this account and password may open:
// the newest record that lists the account as typed, else the record of
// the user id the account reads as (so a user id opens the data of the
// teacher who signed in online by name or phone).
Decision Decide(const std::string& dataPath, const std::string& account, const std::string& password);

}  // namespace signin_record
