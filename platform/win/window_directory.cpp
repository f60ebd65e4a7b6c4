/*
 * Converts a process's window list to a line-based text and back. FormatWindowDirectory writes a
 * header line with format version, pid and start time, then one "w" line per window, then an "end"
 * line with the window count. ParseWindowDirectory accepts only that exact shape and rejects the
 * whole text on any bad line, a missing or wrong end line, or text after it. Texts go through
 * EscapeField, so splitting on blanks recovers each field. ProcessStartTime reads from /proc the
 * start time that the header carries.
 */
#include "platform/win/window_directory.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace win {

namespace {

// These caps bound how much a malformed file can make the parser hold.
constexpr std::size_t kMaxWindows = 10000;
constexpr std::size_t kMaxProps = 1000;

// Every text is written as ':' and its bytes, with blanks, controls and '%'
// as %XX, so a field never holds a separator and an empty text survives.
std::string EscapeField(const std::string& text) {
  std::string out = ":";
  for (unsigned char c : text) {
    if (c <= 0x20 || c == '%' || c == 0x7F) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::string> UnescapeField(const std::string& field) {
  if (field.empty() || field[0] != ':') return std::nullopt;
  std::string out;
  for (std::size_t i = 1; i < field.size(); ++i) {
    if (field[i] != '%') {
      out += field[i];
      continue;
    }
    // Two characters must follow '%', so ":%4" and ":%" both fail while ":%41" passes.
    if (i + 2 >= field.size()) return std::nullopt;
    int hi = HexValue(field[i + 1]), lo = HexValue(field[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // Lowercase hex is accepted as well, although EscapeField writes uppercase.
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

template <typename T>
std::optional<T> ParseNumber(const std::string& text) {
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::vector<std::string> SplitBlanks(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

std::optional<WindowInfo> ParseWindowLine(const std::vector<std::string>& w, int pid) {
  // w <hwnd> <activation> <flags> <class> <title> <count> (<name> <value>)*
  if (w.size() < 7 || w[0] != "w") return std::nullopt;
  auto hwnd = ParseNumber<std::uint64_t>(w[1]);
  auto activation = ParseNumber<std::uint64_t>(w[2]);
  auto flags = ParseNumber<unsigned>(w[3]);
  auto className = UnescapeField(w[4]);
  auto title = UnescapeField(w[5]);
  auto count = ParseNumber<std::size_t>(w[6]);
  if (!hwnd || !activation || !flags || !className || !title || !count) return std::nullopt;
  // Each property takes two words, so a line with 2 properties has exactly 11 words.
  if (*count > kMaxProps || w.size() != 7 + 2 * *count) return std::nullopt;
  // The handle must carry the file's pid in its upper half and a nonzero low half, as Add builds
  // handles. A file can therefore only list handles of its own process.
  if (static_cast<int>(*hwnd >> 32) != pid || (*hwnd & 0xFFFFFFFFu) == 0) return std::nullopt;
  WindowInfo info;
  info.hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(*hwnd));
  info.pid = pid;
  info.activation = *activation;
  // The flag bits are 1 visible, 2 minimized and 4 maximized, as FormatWindowDirectory writes
  // them; other bits are ignored.
  info.visible = *flags & 1;
  info.minimized = *flags & 2;
  info.maximized = *flags & 4;
  info.className = *className;
  info.title = *title;
  for (std::size_t i = 0; i < *count; ++i) {
    auto name = UnescapeField(w[7 + 2 * i]);
    auto value = ParseNumber<std::intptr_t>(w[8 + 2 * i]);
    if (!name || !value) return std::nullopt;
    info.props[*name] = *value;
  }
  return info;
}

}  // namespace

std::string FormatWindowDirectory(const WindowDirectory& directory) {
  std::ostringstream out;
  out << "brelo-windows 1 " << directory.pid << ' ' << directory.startTime << '\n';
  for (const WindowInfo& info : directory.windows) {
    unsigned flags = (info.visible ? 1 : 0) | (info.minimized ? 2 : 0) | (info.maximized ? 4 : 0);
    out << "w " << reinterpret_cast<std::uintptr_t>(info.hwnd) << ' ' << info.activation << ' ' << flags << ' '
        << EscapeField(info.className) << ' ' << EscapeField(info.title) << ' ' << info.props.size();
    for (const auto& [name, value] : info.props) out << ' ' << EscapeField(name) << ' ' << value;
    out << '\n';
  }
  out << "end " << directory.windows.size() << '\n';
  return out.str();
}

std::optional<WindowDirectory> ParseWindowDirectory(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  auto head = SplitBlanks(line);
  // The header must be exactly four words with format version 1, and its pid must be positive.
  if (head.size() != 4 || head[0] != "brelo-windows" || head[1] != "1") return std::nullopt;
  auto pid = ParseNumber<int>(head[2]);
  auto start = ParseNumber<unsigned long long>(head[3]);
  if (!pid || *pid <= 0 || !start) return std::nullopt;
  WindowDirectory directory{*pid, *start, {}};
  while (std::getline(in, line)) {
    auto words = SplitBlanks(line);
    if (words.size() == 2 && words[0] == "end") {
      auto count = ParseNumber<std::size_t>(words[1]);
      // The closing line proves the file is whole.
      if (!count || *count != directory.windows.size() || std::getline(in, line)) return std::nullopt;
      return directory;
    }
    // This is checked before parsing, so the 10001st window line fails the whole file.
    if (directory.windows.size() >= kMaxWindows) return std::nullopt;
    auto info = ParseWindowLine(words, *pid);
    if (!info) return std::nullopt;
    directory.windows.push_back(std::move(*info));
  }
  // Reached when the text ends without an end line, as in a partly written file.
  return std::nullopt;
}

std::optional<unsigned long long> ProcessStartTime(int pid) {
  if (pid <= 0) return std::nullopt;
  // For a process that is gone, the file does not open, getline fails and the result is nullopt.
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return std::nullopt;
  // The command name may hold blanks and parentheses: count from the last ')'.
  auto close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  // Counting starts at 3 because the pid and the parenthesized name are fields 1 and 2.
  for (int index = 3; fields >> field; ++index) {
    if (index == 22) return ParseNumber<unsigned long long>(field);
  }
  return std::nullopt;
}

}  // namespace win
