// This process's running children whose name (as the kernel keeps it, at
// most 15 characters) starts with a prefix: WebKit's helper processes, for
// instance, which a test may need to see start or end.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace testenv {

// Sorted pids; zombies left out.
inline std::vector<int> OwnChildrenNamed(std::string_view prefix) {
  std::vector<int> pids;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "stat");
    std::string stat;
    std::getline(in, stat);
    // "pid (name) state ppid ...": the name may hold blanks, never ") ".
    const std::size_t open = stat.find('('), close = stat.rfind(") ");
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    std::istringstream rest(stat.substr(close + 2));
    char state = 0;
    int parent = 0;
    rest >> state >> parent;
    const std::string_view name = std::string_view(stat).substr(open + 1, close - open - 1);
    if (parent == getpid() && state != 'Z' && name.substr(0, prefix.size()) == prefix) pids.push_back(std::stoi(pid));
  }
  std::sort(pids.begin(), pids.end());
  return pids;
}

}  // namespace testenv
