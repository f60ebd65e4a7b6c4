// The query words `brelo` passes to `update`, answered by exit code alone.
#include "setup/update/command_words.h"

#include <utility>

#include "setup/update/update_check.h"

namespace update {
namespace {

// In the order they are tested: the first found decides, wherever it is in
// the line.
constexpr std::pair<const char*, CommandWord> kCommandWords[] = {
    {"Cmd_IsNeedForceUpdata", CommandWord::kIsNeedForceUpdate},
    {"Cmd_IsHasNewVersion", CommandWord::kIsHasNewVersion},
    {"Cmd_StartForceUpdata", CommandWord::kStartForceUpdate},
};

// The check with the install looked up first: without one there is nothing
// to compare, so the network is not asked at all (and the answer at
// `brelo`'s start costs no time-out when the host is unreachable).
int CheckInstalledFirst() {
  const InstalledProgram installed = FindInstalledProgram();
  if (!installed.present) return kNoUpdate;
  sUpdateInfo info;
  if (!FetchUpdateDescription(info)) return kNoUpdate;
  return CompareInstalled(info, installed);
}

}  // namespace

std::string JoinCommandLine(int argc, char** argv) {
  std::string line;
  for (int i = 0; i < argc; ++i) {
    if (i > 0) line += ' ';
    if (argv[i] != nullptr) line += argv[i];
  }
  return line;
}

CommandWord FindCommandWord(const std::string& commandLine) {
  for (const auto& [text, word] : kCommandWords) {
    if (commandLine.find(text) != std::string::npos) return word;
  }
  return CommandWord::kNone;
}

int AnswerIsNeedForceUpdate() { return CheckInstalledFirst() == kForcedUpdate ? 1 : 0; }

int AnswerIsHasNewVersion() { return CheckInstalledFirst() != kNoUpdate ? 1 : 0; }

int AnswerQuery(CommandWord word) {
  switch (word) {
    case CommandWord::kIsNeedForceUpdate:
      return AnswerIsNeedForceUpdate() ? kExitYes : kExitNo;
    case CommandWord::kIsHasNewVersion:
      return AnswerIsHasNewVersion() ? kExitYes : kExitNo;
    case CommandWord::kStartForceUpdate:
    case CommandWord::kNone:
      break;
  }
  return kExitNo;
}

}  // namespace update
