/*
 * Chooses where a download is saved, behind a COM-style download-task object. SafeFileName reduces
 * a suggested name to one path component of bounded length that is valid UTF-8, with no control or
 * direction characters and no "..". FreeFilePath then finds a name not yet taken in the folder.
 * StartDownload joins the two under the download folder, and FetchtaskCreateObject makes the
 * object that answers for IDownloadTask.
 */
#include "standins/fetchtask/fetchtask.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/win/codepage.h"
#include "platform/win/shell_folders.h"

namespace fetchtask {
namespace {

// Leaves room for " (9999)" and a partial-download suffix within NAME_MAX.
constexpr std::size_t kMaxNameBytes = 200;
// After "(9999)" FreeFilePath gives up and returns an empty path.
constexpr int kMaxCopies = 9999;

// Length of the valid UTF-8 character at s[i], 0 when none starts there.
std::size_t CharacterAt(std::string_view s, std::size_t i) {
  // Tries lengths 1 to 4 and takes the first valid one: C3 A9 gives 2, while a lone 0xFF gives 0.
  for (std::size_t n = 1; n <= 4 && i + n <= s.size(); ++n)
    if (win::IsValidUtf8(s.substr(i, n))) return n;
  return 0;
}

// Cuts s to at most max bytes without splitting a character.
std::string CutUtf8(const std::string& s, std::size_t max) {
  if (s.size() <= max) return s;
  std::size_t end = max;
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
  return s.substr(0, end);
}

// C0 and C1 controls, and the marks that turn the direction of what
// follows ("\u202Etxt.exe" shows as "exe.txt").
bool IsControl(std::string_view character) {
  auto c = [&](std::size_t i) { return static_cast<unsigned char>(character[i]); };
  if (character.size() == 1) return c(0) < 0x20 || c(0) == 0x7F;
  if (character.size() == 2) return c(0) == 0xC2 && c(1) >= 0x80 && c(1) <= 0x9F;
  if (character.size() == 3 && c(0) == 0xE2) {
    // U+202E (E2 80 AE) gives 0x2E; the three ranges are U+200E–U+200F, U+202A–U+202E and
    // U+2066–U+2069.
    const unsigned code = ((c(1) & 0x3Fu) << 6) | (c(2) & 0x3Fu);  // within U+2000..U+2FFF
    return (code >= 0x0E && code <= 0x0F) || (code >= 0x2A && code <= 0x2E) || (code >= 0x66 && code <= 0x69);
  }
  return false;
}

bool Exists(const std::string& path) {
  struct stat info {};
  // lstat counts a dangling symbolic link as taken, because the link's own entry exists.
  return lstat(path.c_str(), &info) == 0;
}

}  // namespace

std::string SafeFileName(const std::string& suggested) {
  // Only what follows the last '/' or '\' is kept, so "..\b/c.txt" becomes "c.txt".
  std::size_t start = suggested.find_last_of("/\\");
  std::string last = start == std::string::npos ? suggested : suggested.substr(start + 1);

  std::string name;
  for (std::size_t i = 0; i < last.size();) {
    std::size_t n = CharacterAt(last, i);
    // A byte that starts no valid character becomes one '_', and the scan moves on by one byte.
    if (n == 0) {
      name += '_';
      ++i;
      continue;
    }
    unsigned char c = static_cast<unsigned char>(last[i]);
    if (IsControl(std::string_view(last).substr(i, n))) {
      name += '_';
    } else if (c == '.' && !name.empty() && name.back() == '.') {
      // ".." never survives, wherever it stands
    } else {
      name.append(last, i, n);
    }
    i += n;
  }
  // Leading dots and spaces go, so ".bashrc" becomes "bashrc"; trailing spaces and dots go next.
  std::size_t first = name.find_first_not_of(". ");
  name = first == std::string::npos ? std::string() : name.substr(first);
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
  if (name.empty()) return "download";

  if (name.size() > kMaxNameBytes) {
    std::size_t dot = name.rfind('.');
    // An extension of up to 16 bytes, counting the dot, is kept whole; a 250-byte name ending
    // ".pdf" becomes 196 bytes of stem plus ".pdf".
    std::string extension = dot != std::string::npos && name.size() - dot <= 16 ? name.substr(dot) : "";
    name = CutUtf8(name.substr(0, name.size() - extension.size()), kMaxNameBytes - extension.size()) + extension;
  }
  return name;
}

std::string FreeFilePath(const std::string& folder, const std::string& name) {
  std::string path = folder + "/" + name;
  if (!Exists(path)) return path;
  // "report.tar.gz" is a rare case; "(2)" goes before the last extension,
  // and a name that is all extension (".x" cannot reach here) has none.
  std::size_t dot = name.rfind('.');
  if (dot == 0) dot = std::string::npos;
  std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  std::string extension = dot == std::string::npos ? "" : name.substr(dot);
  for (int copy = 2; copy <= kMaxCopies; ++copy) {
    // For "a.txt" this tries "a (2).txt", then "a (3).txt", and so on.
    path = folder + "/" + stem + " (" + std::to_string(copy) + ")" + extension;
    if (!Exists(path)) return path;
  }
  return {};
}

Dorvik::HRESULT Fetchtask::InternalQueryInterface(Dorvik::REFIID iid, void** object) {
  // Both interfaces get the same IDownloadTask pointer; any other leaves *object untouched.
  if (!(iid == Dorvik::IID_IUnknown) && !(iid == IID_IDownloadTask)) return Dorvik::E_NOINTERFACE;
  *object = static_cast<Dorvik::IDownloadTask*>(this);
  return Dorvik::S_OK;
}

bool Fetchtask::StartDownload(HWND, const std::string& url, std::string& savePath, std::string suggestedName,
                              bool& flag, std::int32_t) {
  const char* refuse = std::getenv(kRefuseVariable);
  // Only the exact value "1" refuses; any other value lets the download go ahead.
  if (refuse && std::strcmp(refuse, "1") == 0) {
    std::fprintf(stderr, "Fetchtask: refused %s (%s=1)\n", url.c_str(), kRefuseVariable);
    return false;
  }
  if (url.empty()) {
    std::fprintf(stderr, "Fetchtask: refused a download without an address\n");
    return false;
  }
  const std::string folder = win::DownloadFolder();
  if (!win::MakeFolders(folder, 0755)) {
    std::fprintf(stderr, "Fetchtask: cannot make the download folder %s: %s\n", folder.c_str(),
                 std::strerror(errno));
    return false;
  }
  std::string path = FreeFilePath(folder, SafeFileName(suggestedName));
  if (path.empty()) {
    std::fprintf(stderr, "Fetchtask: no free file name for %s in %s\n", suggestedName.c_str(), folder.c_str());
    return false;
  }
  // savePath and flag change only on success; every refusal leaves them as they were.
  savePath = std::move(path);
  flag = true;
  return true;
}

}  // namespace fetchtask

Dorvik::HRESULT FetchtaskCreateObject(const Dorvik::GUID* iid, void** object) {
  if (!object) return Dorvik::E_INVALIDARG;
  // Unlike InternalQueryInterface, creation accepts IDownloadTask alone and refuses IUnknown.
  if (!iid || !(*iid == IID_IDownloadTask)) return Dorvik::E_NOINTERFACE;
  *object = static_cast<Dorvik::IDownloadTask*>(new ComObject<fetchtask::Fetchtask>());
  return Dorvik::S_OK;
}
