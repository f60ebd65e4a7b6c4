/*
 * Keeps, for each user folder below the data path, a JSON record of the accounts that signed in
 * online and a salted PBKDF2 hash of the password, and decides from these records which user an
 * offline sign-in may open. Reading goes through ReadBoundedRecordFile, which refuses links,
 * non-regular files and oversized files, then through ParseRecordText, which checks every field
 * and that the record belongs to its folder's user. LoadRecord joins the two, and every public
 * entry point goes through it. Remember reloads the user's record, stamps the account, draws a new
 * salt, rehashes and rewrites the whole file, dropping old accounts to stay under the size limit.
 * Decide searches all user folders for the account before falling back to the folder of the user
 * id the account reads as.
 */
#include "store/sign_in_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nettle/pbkdf2.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <json/value.h>
#include <json/writer.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>

#include "platform/win/shell_folders.h"
#include "shell/helpers_text.h"
#include "shell/json_document.h"

namespace signin_record {
namespace {

// Sizes of the raw salt and hash; in the file each is stored as twice as many lowercase hex
// digits, so 32 and 64 characters.
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;

// The parsed form of one record; salt and hash hold raw bytes here and hex only in the file text.
// A default one carries kIterations and no accounts, which is what Remember starts from when no
// usable record exists.
struct StoredRecord {
  std::int32_t userId = 0;
  std::map<std::string, std::int64_t> accounts;  // as typed -> last online sign-in
  int iterations = kIterations;
  std::string salt;
  std::string hash;
};

// Two lowercase hex digits per byte, high nibble first: byte 171 gives kDigits[10] and
// kDigits[11], that is "ab".
std::string BytesAsHex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

// The inverse of BytesAsHex for exactly size bytes: the text must be 2*size characters of digits
// or lowercase a to f. Uppercase digits, a wrong length or any other character yields nullopt
// rather than a partial result.
std::optional<std::string> HexAsBytes(const std::string& text, std::size_t size) {
  if (text.size() != size * 2) return std::nullopt;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = nibble(text[i]);
    const int low = nibble(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // The pair "0a" gives 0*16+10, the byte 10.
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

// Nettle's PBKDF2 keeps its HMAC states on the stack; OpenSSL 3's copies
// them on the heap at every iteration, which made 600,000 iterations cost
// 0.2 s, and seconds to tens of seconds under the sanitizers' allocator.
std::optional<std::string> DeriveHash(const std::string& password, const std::string& salt, int iterations) {
  // A zero or negative count is refused before the cast to unsigned, which would otherwise turn it
  // into a huge count.
  if (iterations <= 0) return std::nullopt;
  // The output buffer fixes the derived length at kHashBytes, the same length PasswordMatches
  // compares.
  std::string hash(kHashBytes, '\0');
  pbkdf2_hmac_sha256(password.size(), reinterpret_cast<const std::uint8_t*>(password.data()),
                     static_cast<unsigned>(iterations), salt.size(), reinterpret_cast<const std::uint8_t*>(salt.data()),
                     hash.size(), reinterpret_cast<std::uint8_t*>(hash.data()));
  return hash;
}

bool PasswordMatches(const StoredRecord& record, const std::string& password) {
  const std::optional<std::string> hash = DeriveHash(password, record.salt, record.iterations);
  // Compares in constant time over kHashBytes; record.hash has that length here because
  // ParseRecordText accepts only a hash that decodes to exactly kHashBytes bytes.
  return hash && CRYPTO_memcmp(hash->data(), record.hash.data(), kHashBytes) == 0;
}

// Every member must be a 64-bit integer time, else false. The "accounts" member is required too,
// since an absent one reads as null, not as an object. Entries read before a bad one stay in
// accounts, but the record is then reported as malformed.
bool ReadAccounts(const Json::Value& object, std::map<std::string, std::int64_t>& accounts) {
  if (!object.isObject()) return false;
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (!it->isInt64()) return false;
    accounts[it.name()] = it->asInt64();
  }
  return true;
}

Fault ParseRecordText(std::string_view text, std::int32_t userId, StoredRecord& record) {
  // The size is checked before parsing, so CheckRecordText applies the same limit to text that
  // never came from a file.
  if (text.size() > kMostRecordBytes) return Fault::kTooLarge;
  const std::optional<Json::Value> root = ParseJsonDocument(text);
  if (!root || !root->isObject()) return Fault::kMalformed;
  const Json::Value& id = (*root)["userId"];
  const Json::Value& iterations = (*root)["iterations"];
  const Json::Value& salt = (*root)["salt"];
  const Json::Value& hash = (*root)["hash"];
  // All four scalar fields must be present with the right JSON type; a userId given as the string
  // "12" is malformed, not converted.
  if (!id.isInt() || !iterations.isInt() || !salt.isString() || !hash.isString()) return Fault::kMalformed;
  record.userId = id.asInt();
  record.iterations = iterations.asInt();
  if (!ReadAccounts((*root)["accounts"], record.accounts)) return Fault::kMalformed;
  std::optional<std::string> saltBytes = HexAsBytes(salt.asString(), kSaltBytes);
  std::optional<std::string> hashBytes = HexAsBytes(hash.asString(), kHashBytes);
  if (!saltBytes || !hashBytes) return Fault::kMalformed;
  record.salt = std::move(*saltBytes);
  record.hash = std::move(*hashBytes);
  // The checks run in a fixed order, so a record that is both foreign and malformed reports
  // kMalformed, and one with 100,000 iterations reports kIterations even when it also belongs to
  // another user. On any fault record may already hold some fields; callers use it only on kNone.
  if (record.iterations < kFewestIterations || record.iterations > kMostIterations) return Fault::kIterations;
  // A record moved or linked between folders opens nobody.
  if (record.userId != userId) return Fault::kOtherUser;
  return Fault::kNone;
}

// Writes the fields as one compact JSON line ending in a newline. Accounts come out in the map's
// sorted order, and the salt and hash go back to lowercase hex so that HexAsBytes accepts them.
std::string RecordText(const StoredRecord& record) {
  Json::Value root(Json::objectValue);
  root["userId"] = record.userId;
  Json::Value accounts(Json::objectValue);
  for (const auto& [account, time] : record.accounts) accounts[account] = static_cast<Json::Int64>(time);
  root["accounts"] = accounts;
  root["iterations"] = record.iterations;
  root["salt"] = BytesAsHex(record.salt);
  root["hash"] = BytesAsHex(record.hash);
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  return Json::writeString(builder, root) + "\n";
}

// The bytes at path when it is a regular file of at most kMostRecordBytes:
// the size is known before anything is read, and no more than one byte
// past the limit is ever read (a file that grew meanwhile).
RecordFile ReadBoundedRecordFile(const std::string& path) {
  // O_NONBLOCK: a pipe put in the record's place must not hold the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  // The open fails with ELOOP when the last component is a symbolic link (O_NOFOLLOW), and with
  // ENOTDIR when a component of the folder path is a file; both ENOENT and ENOTDIR count as no
  // record.
  if (fd < 0) {
    switch (errno) {
      case ENOENT:
      case ENOTDIR:
        return {Fault::kMissing, {}};
      case ELOOP:
        return {Fault::kLink, {}};
      case ENXIO:  // a socket
        return {Fault::kNotAFile, {}};
      default:
        return {Fault::kUnreadable, {}};
    }
  }
  RecordFile file{Fault::kNone, {}};
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    file.fault = Fault::kUnreadable;
  } else if (!S_ISREG(info.st_mode)) {
    file.fault = Fault::kNotAFile;
  } else if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > kMostRecordBytes) {
    file.fault = Fault::kTooLarge;
  } else {
    // One byte more than the limit is requested, so a file that grew past the limit after fstat
    // yields got = kMostRecordBytes + 1 and is refused below, instead of being cut to a prefix
    // that might parse.
    file.text.resize(kMostRecordBytes + 1);
    std::size_t got = 0;
    while (got < file.text.size()) {
      const ssize_t n = ::read(fd, file.text.data() + got, file.text.size() - got);
      // A read interrupted by a signal is retried; any other error ends the loop as unreadable.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        file.fault = Fault::kUnreadable;
        break;
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    if (file.fault == Fault::kNone && got > kMostRecordBytes) file.fault = Fault::kTooLarge;
    file.text.resize(got);
  }
  ::close(fd);
  // On any fault the caller gets no bytes, so text is non-empty only for a regular file within the
  // limit that was read without error.
  if (file.fault != Fault::kNone) file.text.clear();
  return file;
}

// Starts as kMissing; text stays empty unless the record parsed, and record means something only
// when fault is kNone.
struct LoadedRecord {
  Fault fault = Fault::kMissing;
  StoredRecord record;
  std::string text;
};

LoadedRecord LoadRecord(const std::string& dataPath, std::int32_t userId) {
  RecordFile file = ReadBoundedRecordFile(RecordPath(dataPath, userId));
  LoadedRecord loaded;
  loaded.fault = file.fault;
  // Parsing runs only on bytes the bounded read accepted, and it also rejects a record whose
  // userId is not the folder's.
  if (loaded.fault == Fault::kNone) loaded.fault = ParseRecordText(file.text, userId, loaded.record);
  if (loaded.fault == Fault::kNone) loaded.text = std::move(file.text);
  return loaded;
}

// The user id a folder below the data path is named after; 0 for others.
std::int32_t UserIdOfFolder(const std::string& name) {
  const std::int32_t userId = AccountAsUserId(name);
  // The round trip through to_string means only a name that is exactly the decimal form of a
  // positive id counts; a leading zero or a sign makes the texts differ, so such a folder gives 0
  // and is skipped.
  return userId > 0 && std::to_string(userId) == name ? userId : 0;
}

// The newest usable record among the user folders that lists the account.
std::optional<StoredRecord> FindByAccount(const std::string& dataPath, const std::string& account) {
  std::optional<StoredRecord> newest;
  std::error_code error;
  // A directory error, at the start or while stepping, ends the search quietly with what was found
  // so far; a missing data path thus finds nothing.
  for (std::filesystem::directory_iterator it(dataPath, error), end; !error && it != end; it.increment(error)) {
    const std::int32_t userId = UserIdOfFolder(it->path().filename().string());
    if (userId == 0) continue;
    LoadedRecord loaded = LoadRecord(dataPath, userId);
    if (loaded.fault != Fault::kNone) continue;
    auto listed = loaded.record.accounts.find(account);
    if (listed == loaded.record.accounts.end()) continue;
    // Only a strictly newer time wins, so between two records with the same time the one met first
    // in directory order stays. The at() lookup finds its key because newest is only ever set to a
    // record that lists the account.
    if (!newest || listed->second > newest->accounts.at(account)) newest = std::move(loaded.record);
  }
  return newest;
}

}  // namespace

// Builds the path only; nothing checks that dataPath exists or lacks a trailing slash.
std::string RecordPath(const std::string& dataPath, std::int32_t userId) {
  return dataPath + "/" + std::to_string(userId) + "/" + kFileName;
}

// Sorts faults into damaged records (true) and absent or unreachable ones (false); Decide uses it
// to tell kDamaged from kNoRecord for the typed user id.
bool IsDamage(Fault fault) {
  switch (fault) {
    case Fault::kTooLarge:
    case Fault::kMalformed:
    case Fault::kIterations:
    case Fault::kOtherUser:
      return true;
    default:
      return false;
  }
}

// The final return covers a value outside the enumerators, which the switch does not handle.
std::string Describe(Fault fault) {
  switch (fault) {
    case Fault::kNone:
      return "可用";
    case Fault::kMissing:
      return "不存在";
    case Fault::kLink:
      return "是符号链接";
    case Fault::kNotAFile:
      return "不是普通文件";
    case Fault::kUnreadable:
      return "无法读取";
    case Fault::kTooLarge:
      return "大于" + std::to_string(kMostRecordBytes) + "字节";
    case Fault::kMalformed:
      return "格式错误";
    case Fault::kIterations:
      return "迭代次数超出范围";
    case Fault::kOtherUser:
      return "属于其他用户";
  }
  return "未知";
}

// The same load a sign-in performs, exposing only the fault and, on kNone, the bytes read.
RecordFile ReadRecord(const std::string& dataPath, std::int32_t userId) {
  LoadedRecord loaded = LoadRecord(dataPath, userId);
  return {loaded.fault, std::move(loaded.text)};
}

// The parsed record is discarded; only the fault is returned.
Fault CheckRecordText(std::string_view text, std::int32_t userId) {
  StoredRecord record;
  return ParseRecordText(text, userId, record);
}

bool Remember(const std::string& dataPath, std::int32_t userId, const std::string& account,
              const std::string& password, std::int64_t now) {
  LoadedRecord loaded = LoadRecord(dataPath, userId);
  // A record that loads keeps its other accounts; anything else (missing, a link, damaged, another
  // user's) is replaced by a fresh record, and its accounts are lost.
  StoredRecord record = loaded.fault == Fault::kNone ? std::move(loaded.record) : StoredRecord{};
  record.userId = userId;
  record.accounts[account] = now;
  // Every write rehashes at kIterations with a newly drawn salt, so an older record's count and
  // salt do not survive a rewrite.
  record.iterations = kIterations;
  record.salt.assign(kSaltBytes, '\0');
  // If the random generator fails, Remember returns false before hashing and leaves the file as it
  // was.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(record.salt.data()), kSaltBytes) != 1) return false;
  std::optional<std::string> hash = DeriveHash(password, record.salt, record.iterations);
  if (!hash) return false;
  record.hash = std::move(*hash);
  std::string text = RecordText(record);
  // A record a sign-in would refuse by its size is never written: the
  // accounts that signed in longest ago give way to this one.
  while (text.size() > kMostRecordBytes && record.accounts.size() > 1) {
    auto oldest = record.accounts.end();
    for (auto it = record.accounts.begin(); it != record.accounts.end(); ++it) {
      if (it->first != account && (oldest == record.accounts.end() || it->second < oldest->second)) oldest = it;
    }
    record.accounts.erase(oldest);
    text = RecordText(record);
  }
  // Only account is left and the record is still too big, which only a very long account text can
  // cause; errno reports it as too large.
  if (text.size() > kMostRecordBytes) {
    errno = EFBIG;
    return false;
  }
  const std::string path = RecordPath(dataPath, userId);
  // Makes the user's folder first; the file is then written with mode 0600, read and write for its
  // owner only.
  return win::MakeFolders(std::filesystem::path(path).parent_path().string()) &&
         win::WriteFileAtomically(path, text, 0600);
}

Decision Decide(const std::string& dataPath, const std::string& account, const std::string& password) {
  // A record that lists the account as typed takes precedence over the folder named by the
  // account's number, even when that folder holds a usable record too.
  std::optional<StoredRecord> record = FindByAccount(dataPath, account);
  const std::int32_t typedId = AccountAsUserId(account);
  // The fallback runs only when no record lists the account and the account reads as a positive
  // id: for account "1234" with no listing record, folder 1234's record decides, whichever
  // accounts it lists.
  if (!record && typedId > 0) {
    LoadedRecord loaded = LoadRecord(dataPath, typedId);
    if (loaded.fault != Fault::kNone) {
      return {IsDamage(loaded.fault) ? Verdict::kDamaged : Verdict::kNoRecord, typedId, loaded.fault};
    }
    record = std::move(loaded.record);
  }
  // An account that is not a positive number and is listed nowhere; typedId is passed through as
  // it was read.
  if (!record) return {Verdict::kNoRecord, typedId, Fault::kMissing};
  // The userId reported comes from the record, which ParseRecordText has already matched to its
  // folder.
  return {PasswordMatches(*record, password) ? Verdict::kRightPassword : Verdict::kWrongPassword, record->userId,
          Fault::kNone};
}

}  // namespace signin_record
