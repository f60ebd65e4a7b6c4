// The WebKit helper processes (web and network) that this process started
// and that still run. They end some time after their context goes, and a
// network process may write the context's storage until it has: a test
// that must leave nothing behind waits for them.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace webkittest {

inline std::vector<int> OwnWebKitProcesses() {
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
    if (parent == getpid() && state != 'Z' && stat.compare(open + 1, 6, "WebKit") == 0) pids.push_back(std::stoi(pid));
  }
  return pids;
}

}  // namespace webkittest
