/*
 * Holds the sign-in window's rules that need no window, as free functions sharing no state: input
 * checks, the phone test, the lock name, failure texts, the account folder's path and deletion,
 * the order and shown name of remembered accounts, and the head-image choice. DeleteAccountFiles
 * gets its path only through AccountFilesFolder, so an id that is not decimal never reaches the
 * file system.
 */
#include "account/login_rules.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>

#include "userdata/user_obj.h"

namespace login_rules {

namespace {

namespace fs = std::filesystem;

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so each multi-byte character
// counts once: "手机" is 6 bytes but 2.
std::size_t CodePoints(const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::int64_t LoginTime(const sLoginUser& user) {
  std::int64_t value = 0;
  const char* first = user.logintime.data();
  const char* last = first + user.logintime.size();
  // "17a" stops early (end != last), while an empty or overflowing value sets an error; each of
  // these gives 0.
  auto [end, error] = std::from_chars(first, last, value);
  return error == std::errc() && end == last ? value : 0;
}

}  // namespace

std::string RemoveBlanks(const std::string& account) {
  std::string result = account;
  result.erase(std::remove(result.begin(), result.end(), ' '), result.end());
  return result;
}

std::string CheckInputs(const std::string& account, const std::string& password) {
  // The prompt text counts as empty; the account is tested first, so with both empty only the
  // account message comes back.
  if (account.empty() || account == kAccountPrompt) return kEmptyAccountText;
  if (password.empty() || password == kPasswordPrompt) return kEmptyPasswordText;
  return {};
}

// The count is of code points, not digits: "1380013800a" also passes.
bool IsPhoneAccount(const std::string& account) { return CodePoints(account) == 11; }

std::string AccountLockName(const std::string& projectName, const std::string& account) {
  return projectName + "@" + account;
}

std::string FailureText(long code, bool onDrive) {
  switch (code) {
    case ZUserObj::kLoginEndedWrongPassword:
      return kWrongPasswordText;
    case ZUserObj::kLoginEndedNoRecord:
      return onDrive ? kNoRecordOnDriveText : kNoRecordText;
    case ZUserObj::kLoginEndedDamagedRecord:
      return onDrive ? kDamagedRecordOnDriveText : kDamagedRecordText;
    default:
      return kNetworkFailureText;
  }
}

bool IsDecimalAccountId(const std::string& id) {
  return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string AccountFilesFolder(const std::string& documentsProjectFolder, const std::string& id) {
  if (documentsProjectFolder.empty() || !IsDecimalAccountId(id)) return {};
  return documentsProjectFolder + "/" + id;
}

bool DeleteAccountFiles(const std::string& documentsProjectFolder, const std::string& id) {
  const std::string folder = AccountFilesFolder(documentsProjectFolder, id);
  if (folder.empty()) return false;
  std::error_code ec;
  // A link in the folder's place is not followed into somewhere else.
  if (fs::symlink_status(folder, ec).type() != fs::file_type::directory) return true;
  // The loop stops at the first error from opening or advancing; failed removals are ignored, and
  // a link to a folder is removed itself because symlink_status reports it as a link.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind;
    if (it->symlink_status(kind).type() == fs::file_type::directory) continue;
    std::error_code removed;
    fs::remove(it->path(), removed);
  }
  std::error_code left;
  // The folder stays while anything remains in it, such as a subfolder or a file that would not
  // go; true is returned either way.
  if (fs::is_empty(folder, left) && !left) fs::remove(folder, left);
  return true;
}

void SortNewestFirst(std::vector<sLoginUser>& users) {
  // stable_sort keeps equal times, including every unparsed 0, in their given order.
  std::stable_sort(users.begin(), users.end(),
                   [](const sLoginUser& a, const sLoginUser& b) { return LoginTime(a) > LoginTime(b); });
}

std::string DisplayAccount(const sLoginUser& user) {
  if (CodePoints(user.PhoneNumber) == 11 && user.LastLoginType == "1") return user.PhoneNumber;
  return user.id;
}

std::string ChooseHeadImage(const std::string& candidate, const std::string& fallback) {
  if (candidate.empty()) return fallback;
  // This is a suffix test only, so "catalog.png" also falls back.
  if (candidate.size() >= 7 && candidate.compare(candidate.size() - 7, 7, "log.png") == 0) return fallback;
  std::error_code ec;
  return fs::is_regular_file(candidate, ec) ? candidate : fallback;
}

}  // namespace login_rules
