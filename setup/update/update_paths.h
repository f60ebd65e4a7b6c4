// The updater's own folders. The work folder is private to the user: a copy
// of `update` runs from it and downloads wait in it between runs, so a
// folder that someone else could have planted is never used.
#pragma once

#include <string>

namespace update {

// "$XDG_CACHE_HOME/<project name>", made 0700 when missing. Empty when the
// path is a link, not a folder, belongs to another user or is open to
// others (group or world bits), or cannot be made.
std::string GetUpdateWorkFolder();
// The work folder + "/Down" (the setup package), made 0700 when missing.
std::string GetDownFolder();
// The work folder + "/DownFileList" (an optional update's files); not made.
std::string GetDownFileListFolder();

// The same checks for any folder: made 0700 when missing, else accepted
// only when it is a real folder of ours without group or world bits.
bool EnsurePrivateFolder(const std::string& path);

}  // namespace update
