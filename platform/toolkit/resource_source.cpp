/*
 * Reads skin resources from a folder and keeps one process-wide factory, guarded by a mutex, for
 * opening archive sources. Every folder lookup first passes the name through
 * NormalizeResourceName, which rejects empty, absolute and ".."-holding names. It then joins the
 * name to the folder path, which the constructor ends with '/'. Read stats the path before opening
 * it, so directories, other non-regular files and files over the size cap are refused unread.
 */
#include "platform/toolkit/resource_source.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <sstream>
#include <utility>

namespace toolkit {

namespace {

// Skin files and pictures are small; anything larger is bad input.
constexpr off_t kMaxResourceBytes = 16 * 1024 * 1024;

// Guards g_zipFactory, which may be set and used from different threads.
std::mutex g_factoryMutex;
ZipSourceFactory g_zipFactory;

}  // namespace

std::string NormalizeResourceName(const std::string& name) {
  std::string path = name;
  std::replace(path.begin(), path.end(), '\\', '/');
  while (path.rfind("./", 0) == 0) path.erase(0, 2);
  if (path.empty() || path.front() == '/') return {};
  size_t start = 0;
  // Walks each '/'-separated part, the last one included. For "a/../b" the part ".." at 2..4
  // rejects the whole name, while "a..b" or "..x" pass.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0 && end - start == 2) return {};
    start = end + 1;
  }
  return path;
}

FolderResourceSource::FolderResourceSource(std::string folder) : folder_(std::move(folder)) {
  std::replace(folder_.begin(), folder_.end(), '\\', '/');
  // The trailing '/' lets PathOf join folder_ and a relative name directly.
  if (folder_.empty() || folder_.back() != '/') folder_ += '/';
}

std::string FolderResourceSource::PathOf(const std::string& name) const {
  std::string relative = NormalizeResourceName(name);
  return relative.empty() ? std::string() : folder_ + relative;
}

bool FolderResourceSource::Exists(const std::string& name) const {
  std::string path = PathOf(name);
  struct stat st {};
  // Only regular files count, so a directory of that name does not exist here.
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FolderResourceSource::Read(const std::string& name, std::string* bytes) const {
  std::string path = PathOf(name);
  struct stat st {};
  if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxResourceBytes) {
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  // An error while reading leaves *bytes untouched, as the interface promises.
  if (in.bad()) return false;
  *bytes = std::move(all).str();
  return true;
}

void SetZipSourceFactory(ZipSourceFactory factory) {
  std::lock_guard lock(g_factoryMutex);
  g_zipFactory = std::move(factory);
}

ResourceSourcePtr OpenZipSource(const std::string& archivePath) {
  ZipSourceFactory factory;
  {
    std::lock_guard lock(g_factoryMutex);
    // The factory is copied under the lock and called outside it, so a slow archive open does not
    // block SetZipSourceFactory.
    factory = g_zipFactory;
  }
  return factory ? factory(archivePath) : nullptr;
}

}  // namespace toolkit
