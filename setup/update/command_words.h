// The words `brelo` passes to `update`: two questions answered by exit code
// alone (no window, no relaunch, no mutex), and everything else the window
// flow.
#pragma once

#include <string>

namespace update {

inline constexpr int kExitYes = 44;
inline constexpr int kExitNo = 33;

enum class CommandWord {
  kNone,               // the window flow
  kIsNeedForceUpdate,  // "Cmd_IsNeedForceUpdata": 44 when a forced update is due
  kIsHasNewVersion,    // "Cmd_IsHasNewVersion": 44 when any newer version exists
  kStartForceUpdate,   // "Cmd_StartForceUpdata": the window flow as well
};

// argv[0] included, joined by single blanks: the words are searched for in
// the whole line, as they were in the system's command line.
std::string JoinCommandLine(int argc, char** argv);
// The first word of the table found anywhere in the line (case-sensitive).
CommandWord FindCommandWord(const std::string& commandLine);

// 1 when the check gives 2, else 0.
int AnswerIsNeedForceUpdate();
// 1 when the check gives 1 or 2, else 0.
int AnswerIsHasNewVersion();
// kExitYes or kExitNo for a query word. Without an installed `brelo` the
// answer is kExitNo and nothing is asked of the network.
int AnswerQuery(CommandWord word);

}  // namespace update
