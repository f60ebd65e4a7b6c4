// The few commands that drive gradewell without clicks (--script <file>),
// one per line, "#" starting a comment:
//   student <userid>   select the student
//   item <versionId>   select the item
//   score <text>       type a score for the selected item and save it
//   assess <1-4>       choose the selected item's assess
//   play <n>           play the selected item's n-th recording to its end
//   finish             press 完成
//   state              log what the window shows
//   shot <file>        keep a screenshot of the window as PNG
//   quit               close the window
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace gradewell {

struct ScriptCommand {
  enum class Kind { kStudent, kItem, kScore, kAssess, kPlay, kFinish, kState, kShot, kQuit };
  Kind kind = Kind::kQuit;
  std::string argument;
  int line = 0;
};

// False with the line and reason in error for an unknown command or a
// missing or extra argument.
bool ParseScript(std::string_view text, std::vector<ScriptCommand>& commands, std::string& error);

}  // namespace gradewell
