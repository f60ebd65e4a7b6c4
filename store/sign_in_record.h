// What lets a sign-in without the service check a password: each user's
// folder below the data path keeps "signin.json", the accounts that signed
// in online to that user (each as typed, with the time of its last online
// sign-in) and a salted PBKDF2-HMAC-SHA256 hash of the password; never the
// password itself. Written whole to a temporary name and renamed.
//
// An offline sign-in opens a user's data only through that user's record:
// data without one, or with something else in its place, opens nobody. The
// file is read as outside input (a removable drive carries it, any local
// user may have put something there): no link is followed, nothing but a
// regular file is read, and nothing past kMostRecordBytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace signin_record {

inline constexpr char kFileName[] = "signin.json";

// The hash's cost in the records written now. Each record keeps its own
// count, so records of 200,000 (the first count written) still check, and
// the next online sign-in rewrites them at this one.
inline constexpr int kIterations = 600'000;
// A count outside these is a damaged record: below what any version wrote,
// or so high that every offline sign-in naming it would stall.
inline constexpr int kFewestIterations = 200'000;
inline constexpr int kMostIterations = 5'000'000;

// A record larger than this is damaged and is not read. A record is about
// 190 bytes and 20 to 140 more for each listed account (name, phone or
// user id, escaped as the JSON writer escapes them): a teacher's few fit
// many times over. Remember keeps a record below it by dropping the
// accounts that signed in longest ago.
inline constexpr std::size_t kMostRecordBytes = 8 * 1024;

// <data path>/<user id>/signin.json
std::string RecordPath(const std::string& dataPath, std::int32_t userId);

// After an online sign-in or a password change: the account joins the
// user's record (stamped now, seconds since 1970) and the record's hash
// becomes one of this password with a new salt, at kIterations. A record
// that cannot be used is replaced (a link in its place too, never followed).
// False when the folder or the file cannot be written.
bool Remember(const std::string& dataPath, std::int32_t userId, const std::string& account,
              const std::string& password, std::int64_t now);

// Why a record cannot be used.
enum class Fault {
  kNone,        // a usable record
  kMissing,     // nothing there
  kLink,        // a symbolic link in its place (not followed)
  kNotAFile,    // a folder, a pipe, a socket: anything but a regular file
  kUnreadable,  // a file that cannot be opened or read
  kTooLarge,    // larger than kMostRecordBytes; not read
  kMalformed,   // not a record: empty, cut short, not JSON, a field missing or of the wrong form
  kIterations,  // a hash cost outside kFewestIterations .. kMostIterations
  kOtherUser,   // a record of another user than its folder's
};

// True for kTooLarge and the faults after it: a record is there and damaged;
// false for kMissing to kUnreadable: there is no usable record. Either way
// the next online sign-in writes a new one, unless a folder stands there.
bool IsDamage(Fault fault);
// The fault in a few words, for logs (Chinese, as the logs are).
std::string Describe(Fault fault);

// The user's record, read and checked as a sign-in reads it: text holds its
// bytes when it is usable (fault kNone), else nothing. A file larger than
// the limit is refused by its size before any byte is read.
struct RecordFile {
  Fault fault = Fault::kMissing;
  std::string text;
};
RecordFile ReadRecord(const std::string& dataPath, std::int32_t userId);

// Whether text is a usable record of userId (kNone) or what is wrong with it.
Fault CheckRecordText(std::string_view text, std::int32_t userId);

enum class Verdict {
  kRightPassword,  // the record's hash matches: open userId
  kWrongPassword,  // a record names the account, the hash does not match
  kNoRecord,       // no usable record names the account, and the user id it
                   // reads as has none: fault says what is at its place
  kDamaged,        // the record of the user id the account reads as is damaged: fault says how
};

struct Decision {
  Verdict verdict = Verdict::kNoRecord;
  std::int32_t userId = 0;  // the user opened or refused; for kNoRecord the account read as a number
  Fault fault = Fault::kNone;
};

// Which user an offline sign-in with this account and password may open:
// the newest usable record that lists the account as typed, else the
// record of the user id the account reads as (so a user id opens the data
// of the teacher who signed in online by name or phone). Records that
// cannot be used are passed over by the search at the cost of one open.
Decision Decide(const std::string& dataPath, const std::string& account, const std::string& password);

}  // namespace signin_record
