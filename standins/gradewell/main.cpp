// Stand-in for the outside correcting program. Started as
//   gradewell paramfile=<path> projname=<name> correcttype=<n>
// it opens the window "pelioVestraBrowser<name>" titled "批改作业" and
// appends one line per event to the file named by BRELO_GRADEWELL_LOG
// (standard error without it): the start line with its three values, and
// "score <wParam> <lParam>" for each score message 0x2B2D it receives.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win/command_line.h"
#include "platform/win/message.h"

namespace {

constexpr UINT kScoreMessage = 0x2B2D;

struct Arguments {
  std::string paramFile;
  std::string projectName;
  std::string correctType;
};

Arguments ParseArguments(const std::string& commandText) {
  Arguments arguments;
  for (const std::string& word : win::SplitArgumentText(commandText)) {
    auto take = [&](const char* key, std::string& into) {
      std::string prefix = std::string(key) + "=";
      if (word.compare(0, prefix.size(), prefix) == 0) into = word.substr(prefix.size());
    };
    take("paramfile", arguments.paramFile);
    take("projname", arguments.projectName);
    take("correcttype", arguments.correctType);
  }
  return arguments;
}

void Record(const std::string& line) {
  const char* path = std::getenv("BRELO_GRADEWELL_LOG");
  FILE* out = path ? std::fopen(path, "a") : stderr;
  if (!out) return;
  std::fprintf(out, "%s\n", line.c_str());
  if (out != stderr) std::fclose(out);
}

}  // namespace

int main(int argc, char** argv) {
  Arguments arguments = ParseArguments(win::GetCommandText(argc, argv));
  Record("start paramfile=" + arguments.paramFile + " projname=" + arguments.projectName +
         " correcttype=" + arguments.correctType);
  HWND window = win::CreateMessageWindow(
      {"pelioVestraBrowser" + arguments.projectName, "批改作业", nullptr, WS_VISIBLE, 0},
      [](HWND, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (msg == kScoreMessage) {
          Record("score " + std::to_string(wParam) + " " + std::to_string(lParam));
          return 1;
        }
        if (msg == WM_CLOSE) win::PostQuitMessage(0);
        return 0;
      });
  if (!window) return 1;
  return win::RunMessageLoop();
}
