/*
 * Finds or creates the per-user private runtime folder and its sub-folders, and turns object names
 * into file names inside them. RuntimeDir and RuntimeSubDir build a path and pass it through
 * EnsurePrivateFolder; a sub-folder is only tried once its root passed. EscapeObjectName works on
 * the name alone.
 */
#include "platform/win/runtime_dir.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

namespace {

// Creates (or accepts) a private folder: ours, a real folder, mode 0700.
bool EnsurePrivateFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  // lstat does not follow a link, so a link in the folder's place fails the directory test below.
  if (lstat(path.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode) || st.st_uid != getuid()) return false;
  if ((st.st_mode & 0077) != 0 && chmod(path.c_str(), 0700) != 0) return false;
  return true;
}

}  // namespace

std::string RuntimeDir() {
  const char* base = std::getenv("XDG_RUNTIME_DIR");
  std::string path = (base && *base) ? std::string(base) + "/brelo-win"
                                     : "/tmp/brelo-win-" + std::to_string(getuid());
  return EnsurePrivateFolder(path) ? path : std::string();
}

std::string RuntimeSubDir(const std::string& name) {
  std::string root = RuntimeDir();
  if (root.empty()) return {};
  std::string path = root + "/" + name;
  return EnsurePrivateFolder(path) ? path : std::string();
}

std::optional<std::string> EscapeObjectName(const std::string& name) {
  std::string body = name;
  // Only the first matching prefix goes: "Global\Local\x" keeps "Local\x", whose backslash becomes
  // %5C.
  for (const char* prefix : {"Global\\", "Local\\"}) {
    std::string p(prefix);
    if (body.compare(0, p.size(), p) == 0) {
      body = body.substr(p.size());
      break;
    }
  }
  if (body.empty() || body.size() > 200) return std::nullopt;
  if (body.find('/') != std::string::npos || body.find("..") != std::string::npos) return std::nullopt;
  std::string out;
  for (unsigned char c : body) {
    if (c < 0x20 || c == 0x7F) return std::nullopt;
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '_' || c == '-';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      // The three characters and the closing zero fill hex[4]; '%' itself becomes "%25", so an
      // escape never looks like a plain byte.
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

}  // namespace win
