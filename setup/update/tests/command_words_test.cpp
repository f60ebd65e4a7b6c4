// The command line `update` is given, joined as the system would show it, and
// the word that decides what it does.
#include "setup/update/command_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace update {
namespace {

std::string Join(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return JoinCommandLine(static_cast<int>(words.size()), argv.data());
}

TEST(JoinCommandLine, JoinsEveryArgumentProgramIncludedBySingleBlanks) {
  EXPECT_EQ(Join({"/opt/Brelo/update"}), "/opt/Brelo/update");
  EXPECT_EQ(Join({"/opt/Brelo/update", "Cmd_IsNeedForceUpdata"}), "/opt/Brelo/update Cmd_IsNeedForceUpdata");
  EXPECT_EQ(Join({"./update", "a b", "", "c"}), "./update a b  c");
  EXPECT_EQ(Join({}), "");
}

TEST(FindCommandWord, FirstWordOfTheTableAnywhereInTheLineCaseSensitive) {
  const std::pair<std::string, CommandWord> cases[] = {
      {"/opt/Brelo/update", CommandWord::kNone},
      {"/opt/Brelo/update Cmd_IsNeedForceUpdata", CommandWord::kIsNeedForceUpdate},
      {"/opt/Brelo/update Cmd_IsHasNewVersion", CommandWord::kIsHasNewVersion},
      {"/opt/Brelo/update Cmd_StartForceUpdata", CommandWord::kStartForceUpdate},
      // Both questions: the forced one is tested first, wherever it stands.
      {"update Cmd_IsHasNewVersion Cmd_IsNeedForceUpdata", CommandWord::kIsNeedForceUpdate},
      {"update Cmd_StartForceUpdata Cmd_IsHasNewVersion", CommandWord::kIsHasNewVersion},
      // Glued to other characters, or in the program's own path.
      {"update xxCmd_IsHasNewVersionyy", CommandWord::kIsHasNewVersion},
      {"/tmp/Cmd_IsNeedForceUpdata/update", CommandWord::kIsNeedForceUpdate},
      {"updateCmd_StartForceUpdata", CommandWord::kStartForceUpdate},
      // Another case, or cut short: no word, the window flow.
      {"update cmd_isneedforceupdata", CommandWord::kNone},
      {"update CMD_ISHASNEWVERSION", CommandWord::kNone},
      {"update Cmd_IsNeedForceUpdate", CommandWord::kNone},
      {"update Cmd_IsHasNewVersio", CommandWord::kNone},
      {"", CommandWord::kNone},
  };
  for (const auto& [line, word] : cases) {
    EXPECT_EQ(FindCommandWord(line), word) << line;
  }
}

}  // namespace
}  // namespace update
