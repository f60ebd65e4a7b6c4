// The sign-in window's rules that need no window: what the typed account
// and password must be, when an account is a phone number, the name of the
// per-account lock, the texts of the failures, the order of the remembered
// accounts, how an account is shown, which head image is shown, and which
// local folder belongs to a remembered account.
#pragma once

#include <string>
#include <vector>

#include "shell/login_history.h"

namespace login_rules {

inline constexpr char kAccountPrompt[] = "账号或手机号";
inline constexpr char kPasswordPrompt[] = "密码";

inline constexpr char kEmptyAccountText[] = "手机号或用户名不能为空！";
inline constexpr char kEmptyPasswordText[] = "密码不能为空！";
inline constexpr char kPhoneLookupFailedText[] = "登录失败！";
inline constexpr char kDuplicateAccountText[] = "不能登录重复账号！";
inline constexpr char kWrongPasswordText[] = "用户名或密码错误！";
inline constexpr char kNetworkFailureText[] = "网络异常,请重新登录";
// Offline without a usable sign-in record, or with a damaged one: only an
// online sign-in writes it, on a computer (a drive gets it with its copy).
inline constexpr char kNoRecordText[] = "此账号在本机没有可用的登录记录，请联网登录一次后再离线使用。";
inline constexpr char kDamagedRecordText[] = "此账号在本机的登录记录已损坏，请联网登录一次后再离线使用。";
inline constexpr char kNoRecordOnDriveText[] = "此账号在U盘上没有可用的登录记录，请在电脑上联网登录一次，再拷贝到U盘。";
inline constexpr char kDamagedRecordOnDriveText[] = "此账号在U盘上的登录记录已损坏，请在电脑上联网登录一次，再拷贝到U盘。";

// The account with every blank (" ") removed.
std::string RemoveBlanks(const std::string& account);
// The toast that refuses the inputs, or empty when they may be signed in:
// the account (already without blanks) is checked first.
std::string CheckInputs(const std::string& account, const std::string& password);
// Exactly eleven characters (code points), whatever they are.
bool IsPhoneAccount(const std::string& account);
// "<project name>@<account>".
std::string AccountLockName(const std::string& projectName, const std::string& account);
// The toast of 1125 with a code other than -1 (ZUserObj::kLoginEnded*);
// onDrive: the program runs from a removable drive.
std::string FailureText(long code, bool onDrive = false);

// A non-empty run of ASCII digits: the only account ids that name folders.
bool IsDecimalAccountId(const std::string& id);
// "<documents project folder>/<id>", or empty when id is not decimal.
std::string AccountFilesFolder(const std::string& documentsProjectFolder, const std::string& id);
// Deletes the files directly inside the account's folder (links are removed,
// never followed; subfolders stay) and the folder when it became empty.
// False, touching nothing, for an id that is not decimal.
bool DeleteAccountFiles(const std::string& documentsProjectFolder, const std::string& id);

// Newest "logintime" first (read as a decimal number, anything else 0);
// equal times keep their order.
void SortNewestFirst(std::vector<sLoginUser>& users);
// The phone number when it has eleven characters and the last sign-in used
// it ("LastLoginType" "1"), else the id.
std::string DisplayAccount(const sLoginUser& user);
// The candidate when a file exists there and its name does not end in
// "log.png", else the fallback.
std::string ChooseHeadImage(const std::string& candidate, const std::string& fallback);

}  // namespace login_rules
