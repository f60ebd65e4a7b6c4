// Special folders from the environment, the user-dirs file and /proc.
#include "platform/win/shell_folders.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <cstdlib>
#include <fstream>
#include <linux/magic.h>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>

namespace win {

namespace {

// A relative value is treated as unset, so callers never build paths relative to the working
// folder.
std::string AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  return (value && value[0] == '/') ? std::string(value) : std::string();
}

std::string XdgHome(const char* variable, const char* fallbackUnderHome) {
  std::string value = AbsoluteEnv(variable);
  return value.empty() ? HomeFolder() + fallbackUnderHome : value;
}

// A lone "/" is kept, so the root never becomes an empty path.
std::string TrimTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The quoted value of one line, with backslash escapes undone; nullopt when
// the line has no closing quote.
std::optional<std::string> UnquoteValue(std::string_view rest) {
  if (rest.empty() || rest.front() != '"') return std::nullopt;
  std::string value;
  for (std::size_t i = 1; i < rest.size(); ++i) {
    char c = rest[i];
    if (c == '"') return value;
    // A backslash takes the next character literally: "\"a\\\"b\"" gives a"b. A backslash as the
    // last character is kept, and the missing closing quote then gives nullopt.
    if (c == '\\' && i + 1 < rest.size()) c = rest[++i];
    value += c;
  }
  return std::nullopt;
}

std::string_view TrimLeft(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// "$HOME", "$HOME/sub" or "/absolute"; anything else is not a folder.
std::optional<std::string> ExpandUserDir(const std::string& value, const std::string& home) {
  constexpr std::string_view kHome = "$HOME";
  if (value.compare(0, kHome.size(), kHome) == 0) {
    std::string rest = value.substr(kHome.size());
    // "$HOMEX" is refused; "$HOME" alone or "$HOME/Docs/" with home "/home/u" gives "/home/u" or
    // "/home/u/Docs".
    if (!rest.empty() && rest.front() != '/') return std::nullopt;
    return TrimTrailingSlashes(home + rest);
  }
  if (!value.empty() && value.front() == '/') return TrimTrailingSlashes(value);
  return std::nullopt;
}

std::string UserDir(std::string_view name, const char* fallback) {
  std::string home = HomeFolder();
  // A missing or unreadable file leaves the text empty, so the entry is not found and the fallback
  // under home is used.
  std::ifstream file(ConfigHome() + "/user-dirs.dirs", std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  auto folder = ParseUserDirsEntry(text.str(), name, home);
  return folder ? *folder : home + fallback;
}

bool IsSafePrefix(std::string_view prefix) {
  if (prefix.empty() || prefix.size() > 64) return false;
  for (char c : prefix) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_' || c == '.';
    if (!ok) return false;
  }
  return prefix != "." && prefix != "..";
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    // EINTR is retried; a return of zero counts as a failure, so the loop cannot spin forever.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Makes the rename itself durable; a failure here loses nothing already
// written, so it is not reported.
void SyncFolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  // "name" gives ".", "/name" gives "/" and "/x/y" gives "/x".
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Atomic because the test setter and writing threads may touch it at the same time.
std::atomic<ModeRefusal> g_modeRefusal{ModeRefusal::kNone};

int ChangeModeOfNewFile(int fd, unsigned mode) {
  if (g_modeRefusal.load() != ModeRefusal::kNone) {
    errno = EPERM;
    return -1;
  }
  return fchmod(fd, static_cast<mode_t>(mode));
}

// The old kernel NTFS driver's magic, which linux/magic.h does not hold.
constexpr long kNtfsSuperMagic = 0x5346544e;

// vfat and msdos, exfat and the old ntfs driver give every file the mode of
// the mount. ntfs3 and FUSE are not among them: they may keep modes.
bool FileSystemKeepsNoModes(int fd) {
  // When fstatfs fails, the file system is taken as one that keeps modes, so the refusal stays a
  // failure.
  if (g_modeRefusal.load() == ModeRefusal::kOnModelessDrive) return true;
  struct statfs info {};
  if (fstatfs(fd, &info) != 0) return false;
  const long type = static_cast<long>(info.f_type);
  return type == MSDOS_SUPER_MAGIC || type == EXFAT_SUPER_MAGIC || type == kNtfsSuperMagic;
}

}  // namespace

std::string HomeFolder() {
  std::string home = AbsoluteEnv("HOME");
  if (!home.empty()) return TrimTrailingSlashes(home);
  struct passwd entry {};
  struct passwd* found = nullptr;
  // A lookup that fails, finds no entry or needs a larger buffer falls back to "/".
  char buffer[4096];
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found &&
      found->pw_dir && found->pw_dir[0] == '/') {
    return TrimTrailingSlashes(found->pw_dir);
  }
  return "/";
}

std::string DataHome() { return XdgHome("XDG_DATA_HOME", "/.local/share"); }
std::string ConfigHome() { return XdgHome("XDG_CONFIG_HOME", "/.config"); }
std::string CacheHome() { return XdgHome("XDG_CACHE_HOME", "/.cache"); }

std::string DocumentsFolder() { return UserDir("DOCUMENTS", "/Documents"); }
std::string DesktopFolder() { return UserDir("DESKTOP", "/Desktop"); }
std::string DownloadFolder() { return UserDir("DOWNLOAD", "/Downloads"); }

std::optional<std::string> ParseUserDirsEntry(std::string_view fileText, std::string_view name,
                                              const std::string& home) {
  std::string key = "XDG_" + std::string(name) + "_DIR";
  std::optional<std::string> found;  // the last valid line wins, as in other readers
  std::istringstream lines{std::string(fileText)};
  std::string line;
  while (std::getline(lines, line)) {
    std::string_view rest = TrimLeft(line);
    // A longer key such as XDG_DOCUMENTS_DIRX also matches this prefix, but the '=' test below
    // then skips it.
    if (rest.substr(0, key.size()) != key) continue;
    rest = TrimLeft(rest.substr(key.size()));
    if (rest.empty() || rest.front() != '=') continue;
    auto value = UnquoteValue(TrimLeft(rest.substr(1)));
    if (!value) continue;
    if (auto folder = ExpandUserDir(*value, home)) found = folder;
  }
  return found;
}

std::string MakePrivateTempFolder(std::string_view prefix) {
  if (!IsSafePrefix(prefix)) return {};
  std::string base = AbsoluteEnv("TMPDIR");
  if (base.empty()) base = "/tmp";
  // With TMPDIR "/var/tmp/" this is "/var/tmp/brelo-XXXXXX"; mkdtemp rewrites the X's in place, so
  // pattern ends up as the created path.
  std::string pattern = TrimTrailingSlashes(base) + "/" + std::string(prefix) + "-XXXXXX";
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
}

bool MakeFolders(const std::string& path, unsigned mode) {
  if (path.empty()) return false;
  // Starting at index 1 keeps a leading '/' from giving an empty prefix. "/a/b" tries "/a" and
  // then "/a/b". An existing prefix passes even when it is a file; the stat below catches that for
  // the final folder.
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    std::string prefix = path.substr(0, slash);
    if (mkdir(prefix.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, unsigned mode) {
  std::string temporary = path + ".tmp-XXXXXX";
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // The mode is set before the rename, so the path never shows the file with another mode. The
  // errno of the first failing step is kept.
  bool ok = WriteAll(fd, bytes) && SetModeOfNewFile(fd, mode) && fsync(fd) == 0;
  int savedErrno = errno;
  // A close error counts only when nothing failed before, so the earlier errno is not overwritten.
  if (close(fd) != 0 && ok) {
    ok = false;
    savedErrno = errno;
  }
  if (ok && rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    savedErrno = errno;
  }
  if (!ok) {
    unlink(temporary.c_str());
    // unlink may change errno, so the saved value is put back.
    errno = savedErrno;
    return false;
  }
  SyncFolderOf(path);
  return true;
}

bool SetModeOfNewFile(int fd, unsigned mode) {
  if (ChangeModeOfNewFile(fd, mode) == 0) return true;
  const int refusal = errno;
  // EOPNOTSUPP (ENOTSUP on Linux): the old NTFS driver's answer to any mode.
  const bool refused = refusal == EPERM || refusal == EOPNOTSUPP;
  if (refused && FileSystemKeepsNoModes(fd)) return true;
  errno = refusal;
  return false;
}

void SetModeRefusalForTesting(ModeRefusal refusal) { g_modeRefusal.store(refusal); }

std::string ProgramPath() {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  std::string path(buffer, static_cast<std::size_t>(n));
  // An updater may have replaced the file while we run; the link then says so.
  constexpr std::string_view kDeleted = " (deleted)";
  // The size test keeps a path that is nothing but " (deleted)".
  if (path.size() > kDeleted.size() && path.ends_with(kDeleted)) {
    path.resize(path.size() - kDeleted.size());
  }
  return path;
}

std::string ProgramFolder() {
  std::string path = ProgramPath();
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  // A program at "/prog" lies in the folder "/".
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace win
