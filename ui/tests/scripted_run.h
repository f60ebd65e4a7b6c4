// Runs one of our programs worked by a UI script, as the on-screen tests
// of the programs do: the script in a file named by BRELO_UI_SCRIPT, the
// program's standard output and error kept, the program killed when it
// outlives its time.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace uitest {

struct ScriptedRun {
  int code = -1;       // the exit code; -1 when killed
  std::string output;  // standard output and error
};

ScriptedRun RunScripted(const std::vector<std::string>& argv, const std::string& script, unsigned timeoutMs,
                        const std::vector<std::pair<std::string, std::string>>& environment = {});

}  // namespace uitest
