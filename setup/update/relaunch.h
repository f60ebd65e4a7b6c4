// The updater replaces the files of the install folder, its own among
// them, so the window flow runs from a copy in the private work folder
// (update_paths.h): the program file and the libbrelo_*.so it has loaded,
// which its run path ($ORIGIN first) finds beside it there.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace update {

enum class Relaunch {
  kAlreadyThere,  // this process runs from the work folder: go on
  kStarted,       // the copy runs: this process ends with 0
  kNotDone,       // no work folder, or a copy or start failed: go on from here
};

// The files a /proc/<pid>/maps text names whose file name starts with
// "libbrelo_" and ends with ".so", each once, in the order first seen.
std::vector<std::string> BreloLibrariesInMaps(std::string_view maps);

// Copies program and libraries into workFolder under temporary names (mode
// 0700), renames them into place and starts the program's copy there, with
// no arguments and the work folder as its working folder. Nothing is
// started when any file fails; temporary files are removed.
Relaunch RelaunchInto(const std::string& workFolder, const std::string& program,
                      const std::vector<std::string>& libraries);

// The start-up step: the work folder of GetUpdateWorkFolder(), the running
// program (/proc/self/exe) and its loaded libraries (/proc/self/maps).
Relaunch RelaunchFromTemp();

}  // namespace update
