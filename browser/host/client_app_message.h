// A word of the host's command text that web processes learn after their
// start: the host window's "framelong=" exists only once the window does,
// and the host starts its first web process before that. Both sides use
// this header: the browser side sends the word, the extension adds it.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win/command_line.h"

namespace tasklane {

// To every web process of the context (page id 0): [word].
inline constexpr char kAppendArgumentMessage[] = "ClientApp.AppendArgument";

// One word: not empty, no blank.
inline bool IsArgumentWord(const std::string& argument) {
  return !argument.empty() && argument.find_first_of(" \t\r\n") == std::string::npos;
}

// Adds `argument` to `text` as one more word. False, and `text` unchanged,
// for an argument that is not one word or is a word of `text` already.
inline bool AppendArgumentWord(std::string& text, const std::string& argument) {
  if (!IsArgumentWord(argument)) return false;
  const std::vector<std::string> words = win::SplitArgumentText(text);
  if (std::find(words.begin(), words.end(), argument) != words.end()) return false;
  if (!text.empty() && text.back() != ' ') text += ' ';
  text += argument;
  return true;
}

}  // namespace tasklane
