// Splitting and joining Windows-style command texts (see command_line.h).
#include "platform/win/command_line.h"

#include <cstdlib>

namespace win {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

size_t SkipBlanks(std::string_view text, size_t pos) {
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  return pos;
}

// The program word: quotes toggle grouping, nothing is escaped.
size_t ReadProgramWord(std::string_view text, size_t pos, std::string& word) {
  bool quoted = false;
  for (; pos < text.size(); ++pos) {
    char c = text[pos];
    if (c == '"') {
      quoted = !quoted;
    } else if (IsBlank(c) && !quoted) {
      break;
    } else {
      word += c;
    }
  }
  return pos;
}

// One argument word by the backslash and quote rules; returns the position
// after it.
size_t ReadArgumentWord(std::string_view text, size_t pos, std::string& word) {
  bool quoted = false;
  while (pos < text.size()) {
    char c = text[pos];
    if (IsBlank(c) && !quoted) break;
    if (c == '\\') {
      size_t slashes = 0;
      while (pos < text.size() && text[pos] == '\\') {
        ++slashes;
        ++pos;
      }
      bool beforeQuote = pos < text.size() && text[pos] == '"';
      if (!beforeQuote) {
        word.append(slashes, '\\');
        continue;
      }
      word.append(slashes / 2, '\\');
      if (slashes % 2 == 1) {
        word += '"';
        ++pos;
      }
      continue;  // an even count leaves the quote to the grouping rule below
    }
    if (c == '"') {
      if (quoted && pos + 1 < text.size() && text[pos + 1] == '"') {
        word += '"';
        pos += 2;
      } else {
        quoted = !quoted;
        ++pos;
      }
      continue;
    }
    word += c;
    ++pos;
  }
  return pos;
}

void AppendArguments(std::string_view text, size_t pos, std::vector<std::string>& words) {
  for (pos = SkipBlanks(text, pos); pos < text.size(); pos = SkipBlanks(text, pos)) {
    std::string word;
    pos = ReadArgumentWord(text, pos, word);
    words.push_back(std::move(word));
  }
}

}  // namespace

std::vector<std::string> SplitCommandText(std::string_view commandText) {
  std::vector<std::string> words;
  size_t pos = SkipBlanks(commandText, 0);
  if (pos == commandText.size()) return words;
  std::string program;
  pos = ReadProgramWord(commandText, pos, program);
  words.push_back(std::move(program));
  AppendArguments(commandText, pos, words);
  return words;
}

std::vector<std::string> SplitArgumentText(std::string_view argumentText) {
  std::vector<std::string> words;
  AppendArguments(argumentText, 0, words);
  return words;
}

std::string QuoteArgument(std::string_view word) {
  if (!word.empty() && word.find_first_of(" \t\n\v\"") == std::string_view::npos) {
    return std::string(word);
  }
  std::string out = "\"";
  size_t slashes = 0;
  for (char c : word) {
    if (c == '\\') {
      ++slashes;
      continue;
    }
    // Backslashes count only before a quote: double them there.
    out.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
    slashes = 0;
    out += c;
  }
  out.append(slashes * 2, '\\');  // they now stand before the closing quote
  out += '"';
  return out;
}

std::string JoinArguments(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& word : words) {
    if (!out.empty()) out += ' ';  // a quoted word is never empty
    out += QuoteArgument(word);
  }
  return out;
}

std::string GetCommandText(int argc, char** argv) {
  if (const char* handedOver = std::getenv(kCommandTextVariable)) {
    std::string text = handedOver;
    unsetenv(kCommandTextVariable);
    return text;
  }
  std::vector<std::string> words;
  for (int i = 1; i < argc && argv[i]; ++i) words.emplace_back(argv[i]);
  return JoinArguments(words);
}

}  // namespace win
