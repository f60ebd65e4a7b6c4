// The stand-in service's command line:
//   standin-service --data DIR [--port N] [--bind ADDRESS] [--test-control]
//                   [--log-requests] [--exit-with-parent]
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace standin {

struct StandinOptions {
  std::string dataFolder;
  int port = 0;  // 0: any free port
  std::string bindAddress = "127.0.0.1";
  bool testControl = false;
  bool logRequests = false;
  bool exitWithParent = false;
};

// Nothing, with the reason in *error, for an unknown flag, a missing value,
// a port outside 0..65535 or a missing data folder.
std::optional<StandinOptions> ParseOptions(const std::vector<std::string>& args, std::string* error);

}  // namespace standin
