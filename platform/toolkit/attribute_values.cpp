/*
 * Parses attribute text with std::from_chars. Each parser trims blanks first and accepts the text
 * only when all of what remains is consumed; anything else gives nullopt. ParseRect and ParseSize
 * split on commas and run ParseInt on each field, so blanks are allowed around every number.
 */
#include "platform/toolkit/attribute_values.h"

#include <charconv>
#include <vector>

namespace toolkit {

std::string_view TrimBlanks(std::string_view text) {
  const char* blanks = " \t\r\n";
  size_t first = text.find_first_not_of(blanks);
  // Empty or all-blank input gives an empty view.
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

std::optional<int> ParseInt(std::string_view text) {
  text = TrimBlanks(text);
  // from_chars does not accept a leading '+', so one is removed here; it handles a minus sign
  // itself.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // An out-of-range number such as "99999999999" fails with result_out_of_range and is refused.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<DWORD> ParseColor(std::string_view text) {
  text = TrimBlanks(text);
  if (text.starts_with('#'))
    text.remove_prefix(1);
  else if (text.starts_with("0x") || text.starts_with("0X"))
    text.remove_prefix(2);
  // At most eight hex digits, the AARRGGBB form. A shorter "#FF0000" still parses, as 0x00FF0000,
  // with a zero alpha byte.
  if (text.empty() || text.size() > 8) return std::nullopt;
  DWORD value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

namespace {

// Exactly `count` integers separated by commas.
std::optional<std::vector<int>> ParseInts(std::string_view text, size_t count) {
  std::vector<int> values;
  for (;;) {
    size_t comma = text.find(',');
    // substr(0, npos) takes the rest of the text for the last field. An empty field, as in "1,,2"
    // or "1,2,", fails because ParseInt refuses empty text.
    std::optional<int> value = ParseInt(text.substr(0, comma));
    if (!value) return std::nullopt;
    values.push_back(*value);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  // The count is checked only after every field has parsed, so "1,2,3" for a size is refused as a
  // whole.
  if (values.size() != count) return std::nullopt;
  return values;
}

}  // namespace

std::optional<RECT> ParseRect(std::string_view text) {
  auto v = ParseInts(text, 4);
  if (!v) return std::nullopt;
  return RECT{(*v)[0], (*v)[1], (*v)[2], (*v)[3]};
}

std::optional<SIZE> ParseSize(std::string_view text) {
  auto v = ParseInts(text, 2);
  if (!v) return std::nullopt;
  return SIZE{(*v)[0], (*v)[1]};
}

std::optional<bool> ParseBool(std::string_view text) {
  text = TrimBlanks(text);
  if (text == "true") return true;
  if (text == "false") return false;
  return std::nullopt;
}

}  // namespace toolkit
