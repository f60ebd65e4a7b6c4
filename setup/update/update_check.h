// Whether the installed product needs an update, and of which kind: the
// update description and the file list (two XML documents at the brand's
// addresses), the uninstall entry that names the install folder, and the
// version note of the installed `brelo`.
//
// Check results: 0 no update, 1 an update the user may postpone, 2 a forced
// update (the installed version is below LowestVersion).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace update {

inline constexpr int kNoUpdate = 0;
inline constexpr int kOptionalUpdate = 1;
inline constexpr int kForcedUpdate = 2;

struct sUpdateOperate {
  std::string Cmd;
  std::string Param1;
  std::string Param2;
  std::string Param3;
};

// The update description.
struct sUpdateInfo {
  std::string Version;        // the newest version, "a.b.c.d"
  std::string LowestVersion;  // below it, the update is forced
  std::string UpdateType;     // exactly "0": the setup package; else the file list
  std::vector<std::string> DescribeList;
  // The package's size as the description gives it; 0 when it gives none
  // or no positive whole number (see sUpdateFileItem::Size).
  std::int32_t SetupPackSize = 0;
  std::string SetupPackURL;
  // The package's MD5, when the description gives one: checked before the
  // package runs. Without it only its size is checked.
  std::string SetupPackMD5;
  std::vector<sUpdateOperate> OperateList;  // kept; no flow acts on it
};

// One file of the file list, or one local file found by a scan.
struct sUpdateFileItem {
  // Relative to the install folder's parent, parts joined by '\' (as the
  // list writes them) and its first part the install folder's own name:
  // "Brelo\config\address.db".
  std::string FullPathName;
  std::string MD5;
  std::string DownUrl;
  // The size the list gives, an upper bound of the download (the digest
  // decides whether the file is right). 0 means unknown: the list gives
  // none, or no positive whole number ("", "0", "-5", "12 KB"); services
  // leave sizes out, and a list must not lock the update out for it.
  std::int32_t Size = 0;
};

struct sUninstallInfo {
  std::string DisplayName;
  std::string DisplayName2;  // receives DisplayName too
  std::string Publisher;
  std::string InstallDate;
  std::string DisplayVersion;
  std::int32_t EstimatedSize = 0;
  bool hasEstimatedSize = false;
  std::string InstallPath;
};

// The documents' readers, apart from the network for tests and fuzzing.
// Description: 1, or 0 for text that is no XML or lacks "Header",
// "SetupPackURL" or "UpdateDescribeList" (fields read before stay).
int ParseUpdateDescription(std::string_view text, sUpdateInfo& info);
// File list: 1 when the root is "FileList", else 0 and no items. Items
// without an MD5 are dropped; their known sizes are added to total.
int ParseFileList(std::string_view text, std::vector<sUpdateFileItem>& items, std::int64_t& total);

// The same over HTTP (http::HttpGetText) from the brand's addresses.
int FetchUpdateDescription(sUpdateInfo& info);
int FetchFileList(std::vector<sUpdateFileItem>& items, std::int64_t& total);

// A size attribute: blanks, an optional '+' and decimal digits, blanks,
// nothing else; beyond int's range it is clamped. 0 (unknown) for every
// other text, zero and negative numbers included.
std::int32_t ReadSizeAttrib(std::string_view text);

// "HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall\<name>"
std::string UninstallKeyPath(const std::string& name);
// 0 when the key cannot be read (info unchanged), else fills info and returns 1.
int ReadUninstallEntry(const std::string& name, sUninstallInfo& info);

// The program file's name in an install folder; shared with the installer.
inline constexpr char kMainProgramName[] = "brelo";
// "<InstallPath>/brelo" when the entry's DisplayName is the brand name
// exactly, else empty.
std::string GetMainProgramPath();
// The entry's InstallPath under the same test, else empty.
std::string GetInstallFolder();
// The version note of the program file (win::ReadVersionStamp) with ","
// read as "." and blanks dropped; empty when it has none.
std::string GetInstalledVersion(const std::string& path);

// What the uninstall entry says is installed: whether it names an existing
// install folder of this brand, and the version note of its `brelo`
// (empty when that cannot be read).
struct InstalledProgram {
  bool present = false;
  std::string version;
};
InstalledProgram FindInstalledProgram();

// "%d.%d.%d.%d": parts that cannot be read stay 0; a part beyond int's
// range is clamped.
std::array<int, 4> ParseVersion(std::string_view text);
// 0, 1 or 2 for an installed version against the description.
int CompareVersions(const sUpdateInfo& info, const std::string& installed);
// CompareVersions for what is installed, except that an install whose
// `brelo` has no readable version is due a forced update: it is broken, and
// only an update repairs it. Nothing installed: 0.
int CompareInstalled(const sUpdateInfo& info, const InstalledProgram& installed);
// 0 when the description cannot be fetched (installed unchanged); otherwise
// installed := the installed version and CompareInstalled.
int CheckForUpdate(sUpdateInfo& info, std::string& installed);

}  // namespace update
