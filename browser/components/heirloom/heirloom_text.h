// The texts the service object reads and writes, apart from the script
// engine so that they can be tested and fuzzed alone: the command text of
// the browser host or the correcting program, the score record sent to the
// main program, the task server's answer and the correcting program's
// parameter file.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace heirloom {

// What a command text tells the object. Parsing stops at the first key
// that is missing: the value that key would end, and all later ones, stay
// empty.
struct CommandFields {
  std::string resourceAddress;   // "resurl="
  std::string selectedSections;  // "sectedsection="
  std::string projectName;       // "projname="
  std::string parameterFile;     // "paramfile="
  std::string typeCharacter;     // first character of "settype=" or "correcttype=", or empty
};

// Either form: "resurl=%s sectedsection=%s projname=%s settype=%s" (the
// browser host) or "paramfile=%s projname=%s correcttype=%ld" (the
// correcting program); double quotes are dropped first.
CommandFields ParseCommandText(std::string commandText);

// The wParam of score records: 4 for correcting type "1", else 0.
int ModeOf(const std::string& typeCharacter);

// "first&assess&score&&&versionId&moduleId&taskText5" from the script's two
// texts. Text that is not JSON leaves the values empty; an object or array
// value throws the JSON library's std::exception, which the page sees.
std::string BuildScoreRecord(const std::string& first, const std::string& json, const std::string& taskText5);

// The task server's answer as LoadCompleted reads it: the body up to its
// first NUL for 200 and 3xx, "Token失效" for 401, empty otherwise.
std::string AnswerTextOf(long status, const std::string& body);

// The values of "PostDataToShowContent" for an answer: the answer itself,
// then the chosen sections split at every ','. Nothing when the answer is
// not JSON with "ret", "errcode", "msg" and "data", or not a success (ret
// and errcode 0, msg "success"). A "ret" that is not a number throws.
std::optional<std::vector<std::string>> ShowContentValues(const std::string& answer,
                                                          const std::string& selectedSections);

// Every piece between commas, the empty ones and the last one included.
std::vector<std::string> SplitSections(const std::string& text);

// The correcting program's parameter file: the last element's
// "refanswerjsonfile" of the JSON array it holds (empty when no element
// has one). Nothing when the content is not JSON.
std::optional<std::string> RefAnswerFileOf(const std::string& parameterFileContent);

}  // namespace heirloom
