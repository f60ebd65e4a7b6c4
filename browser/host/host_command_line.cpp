/*
 * Turns the host's command text into a start address, a task page and a project name, and reads
 * switches out of the same text. ParseHostCommandLine finds the settype word with FindTypeField
 * and TypeValue, and maps its last character through kTaskPages to a page in the taskwebpage
 * folder beside the program folder. It builds a file address with FileAddress, then cuts the
 * project name out between "projname=" and the settype that follows it. Switches are read
 * differently: the platform's argument splitter first breaks the text into words.
 */
#include "browser/host/host_command_line.h"

#include <charconv>
#include <vector>

#include "browser/components/public/helper.h"
#include "platform/win/command_line.h"

namespace tasklane {

namespace {

constexpr std::string_view kProjectField = "projname=";
constexpr std::string_view kTypeField = "settype=";

struct TaskPage {
  char type;
  const char* file;
  const char* title;
};

// Looked up by the settype's last character; the three types differ, so at most one entry matches.
constexpr TaskPage kTaskPages[] = {
    {'0', "fllowReadWord.html", "选择单词"},
    {'1', "fllowReadSentence.html", "选择段落"},
    {'2', "listenspeak.html", "选择大题"},
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The last "settype=" that starts the text or follows a blank, at or after
// `from`; npos when there is none.
std::size_t FindTypeField(std::string_view text, std::size_t from) {
  std::size_t found = std::string_view::npos;
  for (std::size_t at = text.find(kTypeField, from); at != std::string_view::npos;
       at = text.find(kTypeField, at + 1)) {
    // Requiring the start of the text or a blank in front keeps a word such as "mysettype=" from
    // counting, and the loop runs on so the last qualifying field wins.
    if (at == 0 || IsBlank(text[at - 1])) found = at;
  }
  return found;
}

// The settype word: up to the next blank, quotes dropped.
std::string TypeValue(std::string_view text, std::size_t field) {
  std::string_view rest = text.substr(field + kTypeField.size());
  std::size_t end = 0;
  while (end < rest.size() && !IsBlank(rest[end])) ++end;
  std::string value;
  // Example: settype="1" gives 1, and settype=12 gives 12, whose last character later picks page
  // '2'.
  for (char c : rest.substr(0, end))
    if (c != '"') value.push_back(c);
  return value;
}

// Drops "." and "x/.." segments of an absolute path, as an address's path
// is resolved; the program folder is a real path, so the file stays the same.
std::string NormalisePath(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Using <= lets the text after the last slash be read as a final part, and empty parts from "//"
  // or a trailing slash are skipped. Example: /opt/app/../taskwebpage/a.html becomes
  // /opt/taskwebpage/a.html, and ".." at the root is dropped.
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(start, slash - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = slash + 1;
  }
  std::string out;
  for (const std::string& part : parts) out += "/" + part;
  return out.empty() ? "/" : out;
}

std::string FileAddress(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string address = "file://";
  for (unsigned char c : NormalisePath(path)) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                       c == '-' || c == '_' || c == '.' || c == '~';
    // Letters, digits and -._~/ pass through unchanged. Every other byte, including each byte of a
    // multi-byte UTF-8 character, becomes %XX in upper-case hex, so a space gives %20.
    if (plain) {
      address.push_back(static_cast<char>(c));
    } else {
      address.push_back('%');
      address.push_back(kHex[c >> 4]);
      address.push_back(kHex[c & 15]);
    }
  }
  return address;
}

}  // namespace

HostCommandLine ParseHostCommandLine(std::string_view commandText, const std::string& programFolder) {
  HostCommandLine result;

  const std::size_t typeField = FindTypeField(commandText, 0);
  if (typeField != std::string_view::npos) {
    const std::string type = TypeValue(commandText, typeField);
    if (!type.empty()) {
      for (const TaskPage& page : kTaskPages) {
        if (page.type != type.back()) continue;
        result.pageType = page.type;
        // pagePath keeps the "..", which NormalisePath inside FileAddress resolves only for the
        // address.
        result.pagePath = programFolder + "/../taskwebpage/" + page.file;
        result.pageTitle = page.title;
      }
    }
  }
  result.startAddress = FileAddress(result.pagePath.empty() ? programFolder : result.pagePath);

  const std::size_t project = commandText.find(kProjectField);
  // Example: in "projname=abc settype=1" the name starts at 9 and the settype field is found at
  // 13, so end becomes 12 and the name is "abc".
  if (commandText.size() >= 10 && project != std::string_view::npos) {
    const std::size_t begin = project + kProjectField.size();
    std::size_t end = commandText.size();
    // The name ends at the blank before the settype that follows it.
    const std::size_t after = FindTypeField(commandText, begin);
    // end = after - 1 stops before the blank that FindTypeField requires in front of "settype=",
    // and TrimBlanks drops any other blanks.
    if (after != std::string_view::npos && after > begin) end = after - 1;
    result.projectName = std::string(TrimBlanks(commandText.substr(begin, end - begin)));
  }
  return result;
}

HostCommandLine ParseHostCommandLine() {
  const std::string folder = Helper::GetModuleDirectory();
  return ParseHostCommandLine(Helper::GetCommandText(), folder);
}

std::string HostMutexName(const std::string& projectName) { return kMutexPrefix + projectName; }

std::optional<std::string> FindSwitchValue(std::string_view commandText, std::string_view name) {
  std::optional<std::string> value;
  for (const std::string& word : win::SplitArgumentText(commandText)) {
    std::string_view w = word;
    if (w.size() < 2 || w[0] != '-') continue;
    // One or two leading dashes are accepted and the name must follow at once. A longer word that
    // only starts with the name, such as --portx when looking for port, leaves a rest that is
    // neither empty nor '=', so it is skipped.
    w.remove_prefix(w[1] == '-' ? 2 : 1);
    if (w.substr(0, name.size()) != name) continue;
    w.remove_prefix(name.size());
    if (w.empty()) {
      value = std::string();
    } else if (w[0] == '=') {
      value = std::string(w.substr(1));
    }
  }
  return value;
}

std::optional<int> RemoteDebuggingPort(std::string_view commandText) {
  const std::optional<std::string> value = FindSwitchValue(commandText, "remote-debugging-port");
  if (!value || value->empty()) return std::nullopt;
  int port = 0;
  const char* first = value->data();
  const char* last = first + value->size();
  // from_chars must use the whole value and the result must lie in range: "9222" gives 9222, while
  // "9222x", "-1" and "0" all give nullopt.
  auto [end, error] = std::from_chars(first, last, port);
  if (error != std::errc() || end != last || port < 1 || port > 65535) return std::nullopt;
  return port;
}

}  // namespace tasklane
