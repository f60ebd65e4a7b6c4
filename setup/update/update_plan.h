// What an update will write, checked before the first byte is fetched.
//
// The files of an incremental update are checked as one list. Each
// download waits beside its target under the temporary suffix and each
// replaced file is backed up under the backup suffix, so a listed name that
// ends in either would have the swap move one download over another, or
// delete a listed file as if it were a backup: a list naming one is refused
// whole, as are names that leave their folder or hold a control character,
// and names listed twice.
//
// Every download is bounded: by its listed size when the list gives one,
// and never past one ceiling, so a host that lists no size, or an absurd
// one, cannot fill the disk. What the known sizes add up to must fit, with
// a margin, in the free space of the volume the downloads are written to;
// an update with nothing left to fetch writes no download and needs no room.
#pragma once

#include <sys/statvfs.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "setup/update/update_check.h"

namespace update {

struct PlannedFile {
  const sUpdateFileItem* item = nullptr;
  std::string target;
};

// Every listed item checked below base (each first part must be firstPart
// when that is not empty), then the changed items with their targets.
// Nothing, with the log line in *refused, when one listed item is refused.
std::optional<std::vector<PlannedFile>> PlanFiles(const std::string& base, std::string_view firstPart,
                                                  const std::vector<sUpdateFileItem>& listed,
                                                  const std::vector<sUpdateFileItem>& changed, std::string* refused);

// The most one download may write, listed size or not: far above any file
// of this product, and any setup package of it.
inline constexpr std::int64_t kDownloadCeiling = std::int64_t{1} << 30;
// Room left free beyond the downloads' known sizes: for the files of
// unknown size, the lists and logs the update writes, and the teacher.
inline constexpr std::int64_t kFreeSpaceMargin = std::int64_t{32} << 20;

// kDownloadCeiling, or what a test set.
std::int64_t DownloadCeiling();
// A download's bound: its listed size when known (positive), never more
// than the ceiling.
std::int64_t DownloadBound(std::int32_t listedSize);

// What a download of the listed size into temporary will still write: its
// bound less a part there that it would continue; 0 for an unknown size.
std::int64_t BytesStillToFetch(std::int32_t listedSize, const std::string& temporary);
// Whether temporary holds the item's download, finished and checked by an
// earlier run: it is used as it is, nothing fetched.
bool IsFetchedAlready(const sUpdateFileItem& item, const std::string& temporary);
// Whether any planned download (each beside its target under the temporary
// suffix) is still to be fetched.
bool AnythingToFetch(const std::vector<PlannedFile>& plan);
// BytesStillToFetch summed over the planned downloads; one fetched already
// counts 0.
std::int64_t BytesToFetch(const std::vector<PlannedFile>& plan);

// The free bytes an unprivileged writer has on the volume of folder (or of
// its nearest existing parent): statvfs's f_bavail * f_frsize. Nothing when
// it cannot be asked, or when the file system states no sizes at all
// (f_blocks 0, as a FUSE file system without a statfs handler answers):
// room it does not state is unknown, not none.
std::optional<std::uint64_t> FreeSpaceOf(const std::string& folder);

struct RoomShortage {
  std::uint64_t needed = 0;  // the bytes to fetch and the margin
  std::uint64_t available = 0;
};
// For downloads about to be fetched, bytes their known sizes (0 when none
// is known, the margin still asked): nothing when bytes and the margin fit
// in folder's free space, or the free space cannot be told; else how much is
// needed and how much there is. Not asked when nothing is left to fetch.
std::optional<RoomShortage> CheckRoom(const std::string& folder, std::int64_t bytes);
// "磁盘空间不足:需要34.0MB，可用12.5MB:<folder>" for the update log.
std::string RoomLogLine(const RoomShortage& shortage, const std::string& folder);
// What the failure box tells the teacher.
std::string RoomMessage(const RoomShortage& shortage);

// Test seams, called by tests only: a lower ceiling, so that a test streams
// a few MB rather than 1 GiB (0 restores kDownloadCeiling); a free-space
// query in place of FreeSpaceOf's (null restores it); and a call in place of
// statvfs itself, for what a file system answers that the test's does not
// (null restores it).
void SetDownloadCeilingForTesting(std::int64_t bytes);
using FreeSpaceQuery = std::function<std::optional<std::uint64_t>(const std::string& folder)>;
void SetFreeSpaceQueryForTesting(FreeSpaceQuery query);
using StatvfsCall = std::function<int(const char* path, struct ::statvfs* answer)>;
void SetStatvfsForTesting(StatvfsCall call);

}  // namespace update
