/*
 * Turns script text into commands one line at a time. Text after "#" is dropped and blank lines
 * are skipped. Each remaining line must be a known command word followed by exactly the number of
 * words its form expects. The first bad line stops parsing and leaves commands unchanged.
 */
#include "standins/gradewell/gradewell_script.h"

#include <map>
#include <sstream>

namespace gradewell {

bool ParseScript(std::string_view text, std::vector<ScriptCommand>& commands, std::string& error) {
  using Kind = ScriptCommand::Kind;
  struct Form {
    Kind kind;
    bool takesArgument;
  };
  // Command words are matched case-sensitively.
  static const std::map<std::string, Form> kForms = {
      {"student", {Kind::kStudent, true}}, {"item", {Kind::kItem, true}},   {"score", {Kind::kScore, true}},
      {"assess", {Kind::kAssess, true}},   {"play", {Kind::kPlay, true}},   {"finish", {Kind::kFinish, false}},
      {"state", {Kind::kState, false}},    {"shot", {Kind::kShot, true}},   {"quit", {Kind::kQuit, false}}};
  std::vector<ScriptCommand> read;
  std::istringstream in{std::string(text)};
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (std::size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string word, argument, extra;
    if (!(words >> word)) continue;
    // Only a second and a third word are read; any third word means an extra argument.
    words >> argument >> extra;
    auto form = kForms.find(word);
    const std::string where = "script line " + std::to_string(number) + ": ";
    if (form == kForms.end()) {
      error = where + "unknown command \"" + word + "\"";
      return false;
    }
    // takesArgument == argument.empty() is true exactly when the argument's presence is wrong, as
    // in "finish now" or a bare "score".
    if (form->second.takesArgument == argument.empty() || !extra.empty()) {
      error = where + "\"" + word + "\" takes " + (form->second.takesArgument ? "one word" : "nothing");
      return false;
    }
    // line keeps the physical line number, which counts blank and comment lines too.
    read.push_back({form->second.kind, argument, number});
  }
  commands = std::move(read);
  return true;
}

}  // namespace gradewell
