// A browser host for the section chooser's tests, built as
// "vuRaduviv/tasklane" beside the test. It takes the single-instance mutex of
// its project as the real host does and appends one line to the file named
// by BRELO_TASKLANE_LOG: "start <argc> <command text>" when it got the mutex,
// "busy <argc> <command text>" when another host still held it (it then
// quits, as the real one does). It then waits to be ended, for two minutes
// at most, and ends with its parent.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/win/command_line.h"
#include "platform/win/named_mutex.h"

namespace {

std::string ProjectName(const std::string& commandText) {
  const std::string key = " projname=";
  std::size_t from = commandText.find(key);
  if (from == std::string::npos) return {};
  from += key.size();
  std::size_t end = commandText.find(" settype=", from);
  return commandText.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// One write per line, so lines of hosts that overlap do not mix.
void Record(const std::string& line) {
  const char* path = std::getenv("BRELO_TASKLANE_LOG");
  if (!path) return;
  const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const std::string text = line + "\n";
  (void)!write(fd, text.data(), text.size());
  close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  const std::string commandText = win::GetCommandText(argc, argv);
  const std::string words = std::to_string(argc) + " " + commandText;
  win::NamedMutex instance =
      win::NamedMutex::Create("Global\\pelioBrowserUniqueMutex" + ProjectName(commandText), false);
  if (!instance.IsValid() || instance.AlreadyExisted()) {
    Record("busy " + words);
    return 3;
  }
  Record("start " + words);
  for (int i = 0; i < 120; ++i) sleep(1);
  return 0;
}
