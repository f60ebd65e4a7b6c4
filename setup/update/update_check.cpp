// The update check: the two XML documents, the uninstall entry and the
// installed program's version note. Nothing here keeps state; each call
// reads the registry and the network afresh.
#include "setup/update/update_check.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "platform/http/http_get_text.h"
#include "platform/markup/markup.h"
#include "platform/win/registry.h"
#include "platform/win/version_stamp.h"
#include "shell/project_module_controller.h"

namespace update {
namespace {

// Spells out the same six blanks that isspace accepts in the C locale, so the result does not
// depend on the current locale.
bool IsNumberBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// One decimal number at pos as strtol and "%d" read it: blanks, a sign,
// digits. A value beyond int's range is clamped rather than wrapped, so a
// hostile document or version note cannot reach undefined behaviour.
// nullopt when no digit follows; pos then stays where it was.
std::optional<std::int32_t> ReadNumberAt(std::string_view text, size_t& pos) {
  size_t at = pos;
  while (at < text.size() && IsNumberBlank(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  if (at >= text.size() || !IsDecimalDigit(text[at])) return std::nullopt;
  // kLimit is 2^31, which is the magnitude of INT32_MIN and one past INT32_MAX. Digits stop
  // accumulating once value reaches it, so value stays below 10 * 2^31 + 10 and cannot overflow
  // int64. "99999999999" gives 2147483647, and "-99999999999" gives -2147483648.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t value = 0;
  for (; at < text.size() && IsDecimalDigit(text[at]); ++at) {
    if (value < kLimit) value = value * 10 + (text[at] - '0');
  }
  // pos moves past the digits only on success. Any trailing text is left for the caller to
  // inspect.
  pos = at;
  if (negative) return static_cast<std::int32_t>(-std::min(value, kLimit));
  return static_cast<std::int32_t>(std::min(value, kLimit - 1));
}

// Case-insensitive equality for ASCII letters only, so "displayname" matches "DisplayName". All
// other bytes must be identical.
bool SameValueName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Each lookup starts again at the first child, so the children's order does
// not matter and only the first of a name counts.
bool FindFirstChildNamed(CMarkup& xml, const std::string& name) {
  xml.ResetChildPos();
  return xml.FindChildElem(name);
}

// The entry's InstallPath when it belongs to this brand, else empty.
std::string BrandInstallPath() {
  const CProjectModuleController& brand = *CProjectModuleController::GetInstance();
  sUninstallInfo entry;
  if (!ReadUninstallEntry(brand.projectname, entry)) return {};
  // The match against the brand name is exact and case-sensitive, so an entry of another product
  // under the same key name yields no folder.
  if (entry.DisplayName != brand.brandname) return {};
  return entry.InstallPath;
}

}  // namespace

std::int32_t ReadSizeAttrib(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size() && IsNumberBlank(text[pos])) ++pos;
  // A minus sign means no size at once, while a leading "+12" still passes.
  if (pos < text.size() && text[pos] == '-') return 0;
  const std::optional<std::int32_t> value = ReadNumberAt(text, pos);
  while (pos < text.size() && IsNumberBlank(text[pos])) ++pos;
  // The whole text must be the number. For "12 KB", reading stops at the space, the blank is
  // skipped and "KB" remains, so pos != size and the result is 0.
  if (!value || pos != text.size() || *value <= 0) return 0;
  return *value;
}

int ParseUpdateDescription(std::string_view text, sUpdateInfo& info) {
  CMarkup xml;
  // FindElem settles on the root element without checking its tag, unlike ParseFileList.
  if (text.empty() || !xml.SetDoc(std::string(text)) || !xml.FindElem()) return 0;

  if (!FindFirstChildNamed(xml, "Header")) return 0;
  info.Version = xml.GetChildAttrib("Version");
  info.LowestVersion = xml.GetChildAttrib("LowestVersion");
  info.UpdateType = xml.GetChildAttrib("UpdateType");

  if (!FindFirstChildNamed(xml, "SetupPackURL")) return 0;
  info.SetupPackURL = xml.GetChildAttrib("URL");
  // A missing or malformed Size becomes 0, which PackageIsWhole treats as no size to check.
  info.SetupPackSize = ReadSizeAttrib(xml.GetChildAttrib("Size"));
  info.SetupPackMD5 = xml.GetChildAttrib("MD5");

  if (!FindFirstChildNamed(xml, "UpdateDescribeList")) return 0;
  // A record read twice must not show its lines twice.
  info.DescribeList.clear();
  // IntoElem steps into UpdateDescribeList, so each FindChildElem call yields its next Describe
  // child. OutOfElem returns to the root, so the next lookup searches the root's children again.
  xml.IntoElem();
  while (xml.FindChildElem("Describe")) info.DescribeList.push_back(xml.GetChildAttrib("Value"));
  xml.OutOfElem();

  info.OperateList.clear();
  // EndHandle is optional. Without it, OperateList stays empty and the description still counts as
  // read.
  if (FindFirstChildNamed(xml, "EndHandle")) {
    xml.IntoElem();
    while (xml.FindChildElem("Operate")) {
      info.OperateList.push_back({xml.GetChildAttrib("Cmd"), xml.GetChildAttrib("Param1"),
                                  xml.GetChildAttrib("Param2"), xml.GetChildAttrib("Param3")});
    }
    xml.OutOfElem();
  }
  return 1;
}

int ParseFileList(std::string_view text, std::vector<sUpdateFileItem>& items, std::int64_t& total) {
  CMarkup xml;
  if (text.empty() || !xml.SetDoc(std::string(text)) || !xml.FindElem()) return 0;
  // Any other root returns 0 before items or total are touched.
  if (xml.GetTagName() != "FileList") return 0;
  while (xml.FindChildElem("File")) {
    sUpdateFileItem item;
    item.MD5 = xml.GetChildAttrib("MD5");
    // An entry without an MD5 is skipped whole, so its Size is not added to total either.
    if (item.MD5.empty()) continue;
    item.FullPathName = xml.GetChildAttrib("FullPathName");
    item.DownUrl = xml.GetChildAttrib("DownUrl");
    item.Size = ReadSizeAttrib(xml.GetChildAttrib("Size"));
    // total and items are added to and never reset, so a caller reusing them across calls sums
    // both lists. An unknown size adds 0.
    total += item.Size;
    items.push_back(std::move(item));
  }
  return 1;
}

int FetchUpdateDescription(sUpdateInfo& info) {
  const std::string text = http::HttpGetText(CProjectModuleController::GetInstance()->updatedescurl);
  // An empty body is reported as 0, the same as text that does not parse.
  if (text.empty()) return 0;
  return ParseUpdateDescription(text, info);
}

int FetchFileList(std::vector<sUpdateFileItem>& items, std::int64_t& total) {
  const std::string text = http::HttpGetText(CProjectModuleController::GetInstance()->updatefilelisturl);
  if (text.empty()) return 0;
  return ParseFileList(text, items, total);
}

std::string UninstallKeyPath(const std::string& name) {
  return "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + name;
}

int ReadUninstallEntry(const std::string& name, sUninstallInfo& info) {
  // Values come whole, however long: a long one does not hide those after it.
  std::vector<win::RegValue> values;
  // Any status other than kOk returns 0 and leaves info untouched.
  if (win::RegListValues(UninstallKeyPath(name), values) != win::RegStatus::kOk) return 0;
  for (const win::RegValue& value : values) {
    // Only EstimatedSize is taken from a numeric value. A numeric value under any other name, or a
    // text value named EstimatedSize, is ignored.
    if (value.type == win::RegType::kNumber) {
      if (SameValueName(value.name, "EstimatedSize")) {
        info.EstimatedSize = static_cast<std::int32_t>(value.number);
        info.hasEstimatedSize = true;
      }
      continue;
    }
    // Names match case-insensitively, as registry value names do. Fields whose values are absent
    // from the key keep what they held.
    if (SameValueName(value.name, "DisplayName")) {
      info.DisplayName = value.text;
      info.DisplayName2 = value.text;
    } else if (SameValueName(value.name, "DisplayVersion")) {
      info.DisplayVersion = value.text;
    } else if (SameValueName(value.name, "InstallDate")) {
      info.InstallDate = value.text;
    } else if (SameValueName(value.name, "Publisher")) {
      info.Publisher = value.text;
    } else if (SameValueName(value.name, "InstallPath")) {
      info.InstallPath = value.text;
    }
  }
  return 1;
}

std::string GetMainProgramPath() {
  std::string folder = BrandInstallPath();
  if (folder.empty()) return {};
  // A separator is added only when absent, so "/opt/Brelo" and "/opt/Brelo/" both give
  // "/opt/Brelo/brelo".
  if (folder.back() != '/') folder += '/';
  return folder + kMainProgramName;
}

std::string GetInstallFolder() { return BrandInstallPath(); }

std::string GetInstalledVersion(const std::string& path) {
  if (path.empty()) return {};
  const std::optional<std::string> stamp = win::ReadVersionStamp(path);
  if (!stamp) return {};
  // "2, 1, 0, 5 " is 2.1.0.5: the blanks are dropped, never turned into
  // digits.
  std::string version;
  for (char c : *stamp) {
    if (c == ' ') continue;
    version += c == ',' ? '.' : c;
  }
  return version;
}

std::array<int, 4> ParseVersion(std::string_view text) {
  std::array<int, 4> parts{0, 0, 0, 0};
  size_t pos = 0;
  // Each part after the first must follow a '.'. The first break in that pattern ends the loop and
  // leaves the rest 0: "3.2" gives {3,2,0,0}, "3.x.1" gives {3,0,0,0}, and text after a fourth
  // part is ignored.
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) {
      if (pos >= text.size() || text[pos] != '.') break;
      ++pos;
    }
    const std::optional<std::int32_t> part = ReadNumberAt(text, pos);
    if (!part) break;
    parts[i] = *part;
  }
  return parts;
}

int CompareVersions(const sUpdateInfo& info, const std::string& installed) {
  if (installed.empty()) return kNoUpdate;
  const std::array<int, 4> have = ParseVersion(installed);
  if (have < ParseVersion(info.Version)) {
    return have < ParseVersion(info.LowestVersion) ? kForcedUpdate : kOptionalUpdate;
  }
  return kNoUpdate;
}

InstalledProgram FindInstalledProgram() {
  InstalledProgram program;
  const std::string folder = BrandInstallPath();
  struct stat st {};
  // present needs a non-empty brand path that stat finds and that is a directory. stat follows
  // symbolic links, so a link to a folder counts.
  program.present = !folder.empty() && stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  // GetMainProgramPath reads the uninstall entry again instead of reusing folder. version stays
  // empty when the folder is absent or the program has no stamp.
  if (program.present) program.version = GetInstalledVersion(GetMainProgramPath());
  return program;
}

int CompareInstalled(const sUpdateInfo& info, const InstalledProgram& installed) {
  // Absence is checked before the empty version, so a missing install gives 0 rather than a forced
  // update.
  if (!installed.present) return kNoUpdate;
  if (installed.version.empty()) return kForcedUpdate;
  return CompareVersions(info, installed.version);
}

int CheckForUpdate(sUpdateInfo& info, std::string& installed) {
  // A failed fetch returns before installed is assigned. On success, installed is assigned even
  // when the version is empty.
  if (!FetchUpdateDescription(info)) return kNoUpdate;
  const InstalledProgram program = FindInstalledProgram();
  installed = program.version;
  return CompareInstalled(info, program);
}

}  // namespace update
