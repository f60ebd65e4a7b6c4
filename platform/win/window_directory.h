// The file through which a process shows its top-level windows to the other
// processes of the user: one file per process in the runtime folder,
// rewritten atomically whenever one of those windows changes. Readers treat
// the file as untrusted: a malformed file is ignored as a whole.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/win/window.h"

namespace win {

struct WindowDirectory {
  int pid = 0;
  unsigned long long startTime = 0;  // field 22 of /proc/<pid>/stat, against pid reuse
  std::vector<WindowInfo> windows;
};

std::string FormatWindowDirectory(const WindowDirectory& directory);
std::optional<WindowDirectory> ParseWindowDirectory(const std::string& text);

// The start time of a live process, or nullopt when it does not run.
std::optional<unsigned long long> ProcessStartTime(int pid);

}  // namespace win
