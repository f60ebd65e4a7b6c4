// All-or-nothing replacement of program files. Every file is downloaded
// and checked beside its target first; then each existing target gets a
// backup (a second link, or a copy where the file system has no links,
// shell/keep_old_bytes.h) and the new file is renamed over it. When one
// rename fails, every file already moved is put back from its backup (a
// file that was new goes back to its temporary name), so the install
// folder holds the old version whole or the new one whole.
//
// The caller orders the items: the one moved last (the main program) is the
// one whose old copy survives a crash midway, and a later run, finding the
// others already new, finishes the job. A running program keeps its old
// file, since a rename never touches an open inode.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace update {

// A download waits beside its target as "<target>temp"; a replaced file's
// backup is "<target>.updbak".
inline constexpr char kTemporarySuffix[] = "temp";
inline constexpr char kBackupSuffix[] = ".updbak";

struct SwapItem {
  std::string temporary;  // the checked download, in the target's folder
  std::string target;
};

// Modes: a replaced file keeps its mode, a new one gets 0755 when it starts
// with "\x7fELF" or "#!", else 0644. True when every file moved; otherwise
// false with the reason in *error and the targets as they were.
bool SwapFilesIn(const std::vector<SwapItem>& items, std::string* error);

// The mode a new file gets from its first bytes.
unsigned ModeForNewFile(const std::string& path);

// Test seam: called after each successful rename with the target.
void SetAfterMoveHookForTesting(std::function<void(const std::string& target)> hook);

}  // namespace update
