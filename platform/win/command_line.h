// Windows-style command texts: one string that the receiving program splits
// into words by the C runtime's quoting rules. Our programs pass their
// arguments to each other in this form, and a command text that carries a
// credential travels in the environment instead of on the command line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace win {

// The variable that carries a command text kept off the command line, which
// other users can read in /proc/<pid>/cmdline.
inline constexpr char kCommandTextVariable[] = "BRELO_COMMAND_TEXT";

// Splits a whole command line. The first word is the program: quotes group
// it and are dropped, backslashes are plain. The other words follow
// SplitArgumentText. Leading blanks are skipped; an empty text gives no words.
std::vector<std::string> SplitCommandText(std::string_view commandText);

// Splits arguments only: words end at a blank or tab outside quotes; a quote
// starts or ends a quoted part; inside quotes "" is one literal quote; 2n
// backslashes before a quote give n backslashes and the quote groups, 2n+1
// give n backslashes and a literal quote; other backslashes are plain.
std::vector<std::string> SplitArgumentText(std::string_view argumentText);

// Quotes one word so that SplitArgumentText gives it back unchanged.
std::string QuoteArgument(std::string_view word);

// The words quoted and joined by single blanks.
std::string JoinArguments(const std::vector<std::string>& words);

// The command text this process was given, without the program name: the
// value of kCommandTextVariable when set (the variable is then removed, so it
// does not reach our own children), else argv[1..] joined by JoinArguments.
// Call it early in main, before other threads read the environment.
std::string GetCommandText(int argc, char** argv);

}  // namespace win
