// Keeping what a file holds under a second name before the file is
// replaced, so that renaming the second name back undoes the change (the
// installer's journal, the updater's swap). A second hard link costs
// nothing; where the file system has none (FAT, exFAT, some network homes)
// the bytes are copied instead.
#pragma once

#include <string>

// Makes kept, a new name in path's folder, hold what path holds now: a hard
// link, or where links are not to be had a copy with path's permission
// bits (on a drive that keeps no modes, the drive's), written and synced
// before this returns (a symbolic link is copied as a link to the same
// target). 0, or -1 with errno as link() sets it:
// ENOENT when path is missing, EEXIST when kept is taken; no copy is left
// behind on a failure.
int KeepOldBytes(const std::string& path, const std::string& kept);

// Test only: the call that makes the hard link, link() unless replaced
// (nullptr puts link() back). A test passes one that fails with EPERM, as
// FAT does, to run the copies on any file system. Set it before the code
// under test runs; no program calls it.
using HardLinkCall = int (*)(const char* existing, const char* added);
void SetHardLinkCallForTesting(HardLinkCall call);
