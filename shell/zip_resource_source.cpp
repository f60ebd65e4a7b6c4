/*
 * Serves files from a skin archive, opened from a path or from bytes in memory, to the toolkit as
 * a resource source. Index walks the central directory once and records each readable entry under
 * two keys: its normalised relative path and the same path with ASCII letters folded to lower
 * case. Folders, links, lossy names, unsafe paths and entries declared above kMaxEntryBytes are
 * left out. Find tries the exact key first and the folded key second. Read streams the entry
 * through the one archive object under mutex_ and checks the size cap as bytes arrive.
 */
#include "shell/zip_resource_source.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "shell/zip_names.h"
#include "shell/zip_reader.h"

namespace {

// Only A to Z are folded; other bytes, UTF-8 included, stay as they are, so case differences
// outside ASCII do not match.
std::string FoldAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The one form of a name that index and look-up share: '/' between parts,
// no empty or "." parts; nothing for names that must not be read.
std::string IndexName(const std::string& name) {
  // Example: "a//./B" gives "a/B"; an unsafe name gives an empty string, which Index and Find
  // treat as no file.
  std::optional<std::string> relative = SafeRelativePath(name);
  return relative ? *relative : std::string();
}

std::string Absolute(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  // A relative path is made absolute; if realpath fails, the path is kept as given.
  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved) return path;
  std::string absolute = resolved;
  std::free(resolved);
  return absolute;
}

}  // namespace

std::shared_ptr<ZipResourceSource> ZipResourceSource::Open(const std::string& archivePath) {
  std::shared_ptr<ZipResourceSource> source(new ZipResourceSource(Absolute(archivePath)));
  std::int32_t rc = source->archive_.OpenFile(source->path_);
  if (rc != kZipOk) {
    std::fprintf(stderr, "shell: the skin archive %s cannot be opened (%#x)\n", archivePath.c_str(),
                 static_cast<unsigned>(rc));
    return nullptr;
  }
  if (!source->Index()) {
    std::fprintf(stderr, "shell: the skin archive %s has an unreadable directory\n", archivePath.c_str());
    return nullptr;
  }
  return source;
}

std::shared_ptr<ZipResourceSource> ZipResourceSource::OpenBytes(std::string_view bytes, std::string id) {
  std::shared_ptr<ZipResourceSource> source(new ZipResourceSource(std::move(id)));
  // Empty bytes count as no archive, and OpenMemory is not called.
  std::int32_t rc = bytes.empty() ? kZipNoFile : source->archive_.OpenMemory(bytes.data(), bytes.size());
  if (rc != kZipOk) {
    std::fprintf(stderr, "shell: the skin archive %s cannot be opened (%#x)\n", source->path_.c_str(),
                 static_cast<unsigned>(rc));
    return nullptr;
  }
  if (!source->Index()) {
    std::fprintf(stderr, "shell: the skin archive %s has an unreadable directory\n", source->path_.c_str());
    return nullptr;
  }
  return source;
}

void ZipResourceSource::Install() {
  toolkit::SetZipSourceFactory(
      [](const std::string& path) -> toolkit::ResourceSourcePtr { return ZipResourceSource::Open(path); });
}

bool ZipResourceSource::Index() {
  for (std::int32_t i = 0; i < archive_.EntryCount(); ++i) {
    ZipEntry entry;
    if (archive_.GetEntry(i, &entry) != kZipOk) return false;
    bool folder = (entry.nAttr & kZipAttrDirectory) != 0 || (!entry.strName.empty() && entry.strName.back() == '/');
    // Archives from systems that do not fill in a Unix mode give 0 here, which is not a link.
    bool link = S_ISLNK(entry.nUnixMode);
    // A negative size is one that does not fit in the signed field.
    bool tooLarge = entry.nUncompSize < 0 || static_cast<std::uint32_t>(entry.nUncompSize) > kMaxEntryBytes;
    if (folder || link || tooLarge || entry.bNameLossy) continue;
    // SafeRelativePath already refuses absolute names and ".." parts; a
    // name made only of "." parts means no file.
    std::string name = IndexName(entry.strName);
    if (name.empty()) continue;
    // try_emplace keeps the first entry when names collide; e.g. "A.png" and "a.png" both fold to
    // "a.png", and the earlier index wins the folded key.
    exact_.try_emplace(name, i);
    folded_.try_emplace(FoldAscii(name), i);
  }
  return true;
}

std::int32_t ZipResourceSource::Find(const std::string& name) const {
  std::string wanted = IndexName(name);
  // Names that are unsafe or made only of "." parts are never found.
  if (wanted.empty()) return -1;
  if (auto it = exact_.find(wanted); it != exact_.end()) return it->second;
  if (auto it = folded_.find(FoldAscii(wanted)); it != folded_.end()) return it->second;
  return -1;
}

bool ZipResourceSource::Exists(const std::string& name) const { return Find(name) >= 0; }

bool ZipResourceSource::Read(const std::string& name, std::string* bytes) const {
  std::int32_t index = Find(name);
  if (index < 0) return false;
  // The maps are only read after Index, so only the shared archive read needs the lock.
  std::lock_guard lock(mutex_);
  std::string data;
  std::vector<char> chunk(64 * 1024);
  for (;;) {
    std::uint32_t got = 0;
    std::int32_t rc = archive_.ReadEntry(index, chunk.data(), static_cast<std::uint32_t>(chunk.size()), &got);
    data.append(chunk.data(), got);
    // The stored size may lie: the cap holds for the data as it comes.
    if (data.size() > kMaxEntryBytes) {
      // The half-read entry is closed before the early return.
      archive_.CloseEntry();
      return false;
    }
    if (rc == kZipMore) continue;
    if (rc != kZipOk) return false;  // a CRC or size mismatch among them
    break;
  }
  *bytes = std::move(data);
  return true;
}
