#include "store/sign_in_record.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <json/value.h>
#include <json/writer.h>

#include <filesystem>
#include <map>
#include <optional>
#include <system_error>

#include "platform/win/shell_folders.h"
#include "shell/helpers_digest.h"
#include "shell/helpers_text.h"
#include "shell/json_document.h"

namespace signin_record {
namespace {

// About a tenth of a second here: slow for guessing, short for a sign-in.
constexpr int kIterations = 200'000;
// A record asking for more would stall every offline sign-in it names.
constexpr int kMostIterations = 5'000'000;
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;

struct StoredRecord {
  std::int32_t userId = 0;
  std::map<std::string, std::int64_t> accounts;  // as typed -> last online sign-in
  int iterations = kIterations;
  std::string salt;
  std::string hash;
};

std::string BytesAsHex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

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
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

std::optional<std::string> DeriveHash(const std::string& password, const std::string& salt, int iterations) {
  std::string hash(kHashBytes, '\0');
  const int ok = PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                                   reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                                   iterations, EVP_sha256(), static_cast<int>(hash.size()),
                                   reinterpret_cast<unsigned char*>(hash.data()));
  if (ok != 1) return std::nullopt;
  return hash;
}

bool PasswordMatches(const StoredRecord& record, const std::string& password) {
  const std::optional<std::string> hash = DeriveHash(password, record.salt, record.iterations);
  return hash && CRYPTO_memcmp(hash->data(), record.hash.data(), kHashBytes) == 0;
}

bool ReadAccounts(const Json::Value& object, std::map<std::string, std::int64_t>& accounts) {
  if (!object.isObject()) return false;
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (!it->isInt64()) return false;
    accounts[it.name()] = it->asInt64();
  }
  return true;
}

std::optional<StoredRecord> ParseRecord(const std::string& text) {
  const std::optional<Json::Value> root = ParseJsonDocument(text);
  if (!root || !root->isObject()) return std::nullopt;
  const Json::Value& userId = (*root)["userId"];
  const Json::Value& iterations = (*root)["iterations"];
  const Json::Value& salt = (*root)["salt"];
  const Json::Value& hash = (*root)["hash"];
  if (!userId.isInt() || !iterations.isInt() || !salt.isString() || !hash.isString()) return std::nullopt;
  StoredRecord record;
  record.userId = userId.asInt();
  record.iterations = iterations.asInt();
  if (record.iterations < 1 || record.iterations > kMostIterations) return std::nullopt;
  if (!ReadAccounts((*root)["accounts"], record.accounts)) return std::nullopt;
  std::optional<std::string> saltBytes = HexAsBytes(salt.asString(), kSaltBytes);
  std::optional<std::string> hashBytes = HexAsBytes(hash.asString(), kHashBytes);
  if (!saltBytes || !hashBytes) return std::nullopt;
  record.salt = std::move(*saltBytes);
  record.hash = std::move(*hashBytes);
  return record;
}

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

// The user's record; nothing when it is missing, damaged or names another
// user (a file moved between folders opens nobody).
std::optional<StoredRecord> LoadRecord(const std::string& dataPath, std::int32_t userId) {
  const std::optional<std::string> text = ReadWholeFile(RecordPath(dataPath, userId));
  if (!text) return std::nullopt;
  std::optional<StoredRecord> record = ParseRecord(*text);
  if (!record || record->userId != userId) return std::nullopt;
  return record;
}

// The user id a folder below the data path is named after; 0 for others.
std::int32_t UserIdOfFolder(const std::string& name) {
  const std::int32_t userId = AccountAsUserId(name);
  return userId > 0 && std::to_string(userId) == name ? userId : 0;
}

// The newest record among the user folders that lists the account.
std::optional<StoredRecord> FindByAccount(const std::string& dataPath, const std::string& account) {
  std::optional<StoredRecord> newest;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dataPath, error)) {
    const std::int32_t userId = UserIdOfFolder(entry.path().filename().string());
    if (userId == 0) continue;
    std::optional<StoredRecord> record = LoadRecord(dataPath, userId);
    if (!record) continue;
    auto listed = record->accounts.find(account);
    if (listed == record->accounts.end()) continue;
    if (!newest || listed->second > newest->accounts.at(account)) newest = std::move(record);
  }
  return newest;
}

}  // namespace

std::string RecordPath(const std::string& dataPath, std::int32_t userId) {
  return dataPath + "/" + std::to_string(userId) + "/" + kFileName;
}

bool Remember(const std::string& dataPath, std::int32_t userId, const std::string& account,
              const std::string& password, std::int64_t now) {
  StoredRecord record = LoadRecord(dataPath, userId).value_or(StoredRecord{});
  record.userId = userId;
  record.accounts[account] = now;
  record.iterations = kIterations;
  record.salt.assign(kSaltBytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(record.salt.data()), kSaltBytes) != 1) return false;
  std::optional<std::string> hash = DeriveHash(password, record.salt, record.iterations);
  if (!hash) return false;
  record.hash = std::move(*hash);
  const std::string path = RecordPath(dataPath, userId);
  return win::MakeFolders(std::filesystem::path(path).parent_path().string()) &&
         win::WriteFileAtomically(path, RecordText(record), 0600);
}

Decision Decide(const std::string& dataPath, const std::string& account, const std::string& password) {
  std::optional<StoredRecord> record = FindByAccount(dataPath, account);
  const std::int32_t typedId = AccountAsUserId(account);
  if (!record && typedId > 0) record = LoadRecord(dataPath, typedId);
  if (record) {
    return {PasswordMatches(*record, password) ? Verdict::kRightPassword : Verdict::kWrongPassword, record->userId};
  }
  std::error_code error;
  if (typedId > 0 && std::filesystem::exists(RecordPath(dataPath, typedId), error)) {
    return {Verdict::kUnreadable, typedId};
  }
  return {Verdict::kNoRecord, typedId};
}

}  // namespace signin_record
