// The update's checks before its first byte; see update_plan.h.
#include "setup/update/update_plan.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <set>

#include "platform/win/md5.h"
#include "setup/update/file_swap.h"
#include "setup/update/update_names.h"
#include "shell/helpers_digest.h"

namespace update {

namespace {

// 0 means no test ceiling is set. Atomic because it is read without a lock.
std::atomic<std::int64_t> g_ceilingForTesting{0};
// Guards both function seams, since a std::function is not safe to read while another thread
// assigns it.
std::mutex g_freeSpaceLock;
FreeSpaceQuery g_freeSpaceForTesting;
StatvfsCall g_statvfsForTesting;

// The log line that refuses the item, or empty.
std::string RefusalOf(const sUpdateFileItem& item, const std::optional<std::string>& target,
                      std::set<std::string>& targets) {
  // A null target means JoinBelow turned the name down. The checks run in order: invalid name,
  // then a suffix clash, then a duplicate. Duplicates are found by joined target, so two names
  // that join to one path are refused too.
  const std::string shown = ShownText(item.FullPathName);
  if (!target) return "文件名无效:" + shown;
  if (target->ends_with(kTemporarySuffix) || target->ends_with(kBackupSuffix)) {
    return "文件名与升级临时文件冲突:" + shown;
  }
  if (!targets.insert(*target).second) return "文件名重复:" + shown;
  return {};
}

std::int64_t PartSize(const std::string& path) {
  struct stat st {};
  // A link or folder at the path counts as no part (-1), so the full bound is counted for it.
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

int AskStatvfs(const std::string& path, struct statvfs* answer) {
  {
    std::lock_guard<std::mutex> lock(g_freeSpaceLock);
    // The seam is called with the lock held.
    if (g_statvfsForTesting) return g_statvfsForTesting(path.c_str(), answer);
  }
  return statvfs(path.c_str(), answer);
}

std::optional<std::uint64_t> StatvfsFreeSpace(const std::string& folder) {
  // The folder a flow writes to may not be made yet: its volume is that of
  // the nearest parent that is.
  std::string path = folder.empty() ? "." : folder;
  for (;;) {
    struct statvfs vfs {};
    if (AskStatvfs(path, &vfs) == 0) {
      if (vfs.f_blocks == 0) return std::nullopt;
      return static_cast<std::uint64_t>(vfs.f_bavail) * static_cast<std::uint64_t>(vfs.f_frsize);
    }
    // Only a missing path or path component walks up a level. For example "/a/b/c" tries "/a/b",
    // then "/a", then "/". A relative name without a slash ends with nothing.
    if (errno != ENOENT && errno != ENOTDIR) return std::nullopt;
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || path == "/") return std::nullopt;
    path = slash == 0 ? "/" : path.substr(0, slash);
  }
}

// Megabytes with one decimal, rounded up for what is needed and down for
// what is there, so the text never understates the shortage.
std::string Megabytes(std::uint64_t bytes, bool roundUp) {
  // For 1100000 bytes, tenths is 10.49, so needed shows "1.1MB" and available shows "1.0MB".
  const double tenths = static_cast<double>(bytes) * 10.0 / 1048576.0;
  const double shown = (roundUp ? std::ceil(tenths) : std::floor(tenths)) / 10.0;
  char text[64];
  std::snprintf(text, sizeof text, "%.1fMB", shown);
  return text;
}

}  // namespace

// Every listed item is checked first, unchanged ones too, so a bad list is refused whole before
// anything is planned. With listed empty, *refused is left as given. The plan points into changed,
// so changed must outlive it.
std::optional<std::vector<PlannedFile>> PlanFiles(const std::string& base, std::string_view firstPart,
                                                  const std::vector<sUpdateFileItem>& listed,
                                                  const std::vector<sUpdateFileItem>& changed, std::string* refused) {
  std::set<std::string> targets;
  for (const sUpdateFileItem& item : listed) {
    *refused = RefusalOf(item, JoinBelow(base, item.FullPathName, firstPart), targets);
    if (!refused->empty()) return std::nullopt;
  }
  std::vector<PlannedFile> plan;
  for (const sUpdateFileItem& item : changed) {
    const auto target = JoinBelow(base, item.FullPathName, firstPart);
    if (!target) {
      *refused = "文件名无效:" + ShownText(item.FullPathName);
      return std::nullopt;
    }
    plan.push_back({&item, *target});
  }
  return plan;
}

std::int64_t DownloadCeiling() {
  const std::int64_t forTesting = g_ceilingForTesting.load();
  // A test value of 0 falls back to the constant.
  return forTesting > 0 ? forTesting : kDownloadCeiling;
}

std::int64_t DownloadBound(std::int32_t listedSize) {
  const std::int64_t ceiling = DownloadCeiling();
  // Listed size 5000 gives 5000. A size of 0 or below gives the ceiling. An int32 size above 1 GiB
  // is cut to the ceiling.
  return listedSize > 0 ? std::min<std::int64_t>(listedSize, ceiling) : ceiling;
}

std::int64_t BytesStillToFetch(std::int32_t listedSize, const std::string& temporary) {
  // An unknown size adds nothing here; kFreeSpaceMargin is meant to cover it.
  if (listedSize <= 0) return 0;
  const std::int64_t bound = DownloadBound(listedSize);
  // A part below the bound is continued; one at or past it is fetched anew
  // after the task empties it, which frees its room first.
  const std::int64_t part = PartSize(temporary);
  // With a bound of 5000: a part of 3000 gives 2000, a part of 5000 gives 5000, and no part (-1)
  // gives 5000.
  return part > 0 && part < bound ? bound - part : bound;
}

bool IsFetchedAlready(const sUpdateFileItem& item, const std::string& temporary) {
  struct stat st {};
  // A file past the bound is turned down before it is hashed.
  if (stat(temporary.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > DownloadBound(item.Size)) return false;
  return SameDigest(win::FileMd5Hex(temporary), item.MD5);
}

bool AnythingToFetch(const std::vector<PlannedFile>& plan) {
  return std::any_of(plan.begin(), plan.end(), [](const PlannedFile& file) {
    // An empty plan gives false.
    return !IsFetchedAlready(*file.item, file.target + kTemporarySuffix);
  });
}

std::int64_t BytesToFetch(const std::vector<PlannedFile>& plan) {
  std::int64_t bytes = 0;
  for (const PlannedFile& file : plan) {
    const std::string temporary = file.target + kTemporarySuffix;
    if (!IsFetchedAlready(*file.item, temporary)) bytes += BytesStillToFetch(file.item->Size, temporary);
  }
  return bytes;
}

std::optional<std::uint64_t> FreeSpaceOf(const std::string& folder) {
  {
    std::lock_guard<std::mutex> lock(g_freeSpaceLock);
    if (g_freeSpaceForTesting) return g_freeSpaceForTesting(folder);
  }
  return StatvfsFreeSpace(folder);
}

std::optional<RoomShortage> CheckRoom(const std::string& folder, std::int64_t bytes) {
  const std::optional<std::uint64_t> available = FreeSpaceOf(folder);
  if (!available) return std::nullopt;
  // Negative bytes count as 0, so the margin is always asked for. Example: 2 MiB to fetch needs 34
  // MiB, which fails against 12.5 MiB free. Needed equal to available still fits.
  const std::uint64_t needed = static_cast<std::uint64_t>(std::max<std::int64_t>(bytes, 0)) + kFreeSpaceMargin;
  if (needed <= *available) return std::nullopt;
  return RoomShortage{needed, *available};
}

std::string RoomLogLine(const RoomShortage& shortage, const std::string& folder) {
  return "磁盘空间不足:需要" + Megabytes(shortage.needed, true) + "，可用" + Megabytes(shortage.available, false) +
         ":" + folder;
}

std::string RoomMessage(const RoomShortage& shortage) {
  return "磁盘空间不足，更新需要" + Megabytes(shortage.needed, true) + "可用空间，现有" +
         Megabytes(shortage.available, false) + "。请清理磁盘后重试。";
}

// A value of 0 or below is stored as 0, which restores kDownloadCeiling.
void SetDownloadCeilingForTesting(std::int64_t bytes) { g_ceilingForTesting = bytes > 0 ? bytes : 0; }

void SetFreeSpaceQueryForTesting(FreeSpaceQuery query) {
  std::lock_guard<std::mutex> lock(g_freeSpaceLock);
  g_freeSpaceForTesting = std::move(query);
}

void SetStatvfsForTesting(StatvfsCall call) {
  std::lock_guard<std::mutex> lock(g_freeSpaceLock);
  g_statvfsForTesting = std::move(call);
}

}  // namespace update
