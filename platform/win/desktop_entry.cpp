// Desktop entry files: writing with the two escaping layers (Exec quoting
// inside string-value escaping) and reading them back the same way.
#include "platform/win/desktop_entry.h"

#include <cerrno>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

#include "platform/win/codepage.h"
#include "platform/win/shell_folders.h"

namespace win {

namespace {

constexpr std::string_view kGroup = "[Desktop Entry]";
// Any of these characters in an argument makes QuoteExecArgument wrap it in double quotes; an
// argument without them is written bare.
constexpr std::string_view kExecReserved = " \t\n\"'\\><~|&;$*?#`()";

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// EscapeValue has escapes only for newline, tab and return, so any other control character would
// go into the file raw; such text is refused here instead of written.
bool IsWritableText(std::string_view text) {
  if (!IsValidUtf8(text)) return false;
  for (unsigned char c : text) {
    if (IsControl(c) && c != '\n' && c != '\t' && c != '\r') return false;
  }
  return true;
}

// String-value escaping of the desktop-entry format.
std::string EscapeValue(std::string_view value) {
  std::string out;
  // A space is escaped as \s only at the very start or end, where Trim would drop it on reading: "
  // a b " becomes "\sa b\s", and the inner space stays as it is.
  for (std::size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == '\r') out += "\\r";
    else if (c == ' ' && (i == 0 || i + 1 == value.size())) out += "\\s";  // readers trim blanks
    else out += c;
  }
  return out;
}

std::string UnescapeValue(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A backslash that ends the value has nothing to escape and is kept as a literal character.
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    char next = value[++i];
    switch (next) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      // An unknown escape such as "\;" keeps its backslash, so the Exec layer in SplitExecValue
      // still sees it.
      default: out += '\\', out += next;  // not ours to interpret
    }
  }
  return out;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // A trailing '\r' is dropped too, so a file with CRLF line ends reads like one with LF.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// Keys of the [Desktop Entry] group; nullopt when the group is missing.
std::optional<std::map<std::string, std::string>> ReadGroup(std::string_view text) {
  std::map<std::string, std::string> keys;
  bool inGroup = false;
  bool seenGroup = false;
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == '#') continue;
    if (trimmed.front() == '[') {
      // Once inside the first [Desktop Entry] group, the next header ends the reading, so a later
      // duplicate group is never merged in; groups before it are skipped.
      if (seenGroup && inGroup) break;  // only the first such group counts
      inGroup = trimmed == kGroup;
      seenGroup = seenGroup || inGroup;
      continue;
    }
    std::size_t equals = trimmed.find('=');
    if (!inGroup || equals == std::string_view::npos) continue;
    std::string key(Trim(trimmed.substr(0, equals)));
    // Keys such as Name[de] are left out, so only the unlocalised value is returned.
    if (key.find('[') != std::string::npos) continue;  // localised variants
    // emplace does not overwrite, so the first of two equal keys wins.
    keys.emplace(key, UnescapeValue(Trim(trimmed.substr(equals + 1))));
  }
  if (!seenGroup) return std::nullopt;
  return keys;
}

// A missing key reads as empty; for Exec that makes SplitExecValue return nullopt, since no word
// is found.
std::string Lookup(const std::map<std::string, std::string>& keys, const std::string& key) {
  auto it = keys.find(key);
  return it == keys.end() ? std::string() : it->second;
}

// Appends the character at exec[i], advancing past what it consumed: a
// backslash escape gives the next character as it is, "%%" gives '%', and a
// field code (%f, %U, ...) gives nothing and is reported.
void TakeExecChar(std::string_view exec, std::size_t& i, std::string& word, bool& fieldCode) {
  char c = exec[i];
  // A backslash or '%' that ends the text has no next character and falls to the last branch, so
  // it is kept literally.
  if (c == '\\' && i + 1 < exec.size()) {
    word += exec[++i];
  } else if (c == '%' && i + 1 < exec.size()) {
    // For a field code, the letter after '%' is consumed and nothing is appended; the caller drops
    // the word only if nothing else went into it.
    if (exec[++i] == '%') word += '%';
    else fieldCode = true;
  } else {
    word += c;
  }
}

bool IsExecBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

bool IsSafeEntryName(std::string_view name) {
  if (name.empty() || name.size() > 200 || name == "." || name == "..") return false;
  for (unsigned char c : name) {
    if (c == '/' || IsControl(c)) return false;
  }
  return true;
}

}  // namespace

std::string QuoteExecArgument(std::string_view argument) {
  // An empty argument is quoted so it still reads back as a word of its own: "" keeps hadQuotes
  // set in SplitExecValue.
  bool needsQuotes = argument.empty() || argument.find_first_of(kExecReserved) != std::string_view::npos;
  std::string out;
  if (needsQuotes) out += '"';
  for (char c : argument) {
    // Every character escaped here is also in kExecReserved, so escaping only ever happens inside
    // quotes. '%' is doubled in both cases: 50% becomes 50%%.
    if (needsQuotes && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
    if (c == '%') out += '%';
    out += c;
  }
  if (needsQuotes) out += '"';
  return out;
}

std::optional<std::vector<std::string>> SplitExecValue(std::string_view exec) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < exec.size()) {
    if (IsExecBlank(exec[i])) {
      ++i;
      continue;
    }
    std::string word;
    bool hadQuotes = false;
    bool hadFieldCode = false;
    // One word can mix quoted and bare parts: a"b c"d gives "ab cd".
    for (; i < exec.size() && !IsExecBlank(exec[i]); ++i) {
      if (exec[i] != '"') {
        TakeExecChar(exec, i, word, hadFieldCode);
        continue;
      }
      hadQuotes = true;
      // The inner loop stops on the closing quote, and the outer loop's ++i steps past it;
      // reaching the end first means the quote was never closed.
      for (++i; i < exec.size() && exec[i] != '"'; ++i) TakeExecChar(exec, i, word, hadFieldCode);
      if (i == exec.size()) return std::nullopt;  // unterminated quote
    }
    // A bare field code stands for files a launcher would pass: no word.
    if (!word.empty() || hadQuotes || !hadFieldCode) words.push_back(std::move(word));
  }
  // A first word that is empty (from a quoted "") leaves no program to run.
  if (words.empty() || words.front().empty()) return std::nullopt;
  return words;
}

std::optional<std::string> FormatDesktopEntry(const DesktopEntry& entry) {
  if (entry.program.empty() || entry.program.find('=') != std::string::npos) return std::nullopt;
  std::string exec = QuoteExecArgument(entry.program);
  for (const std::string& argument : entry.arguments) exec += ' ' + QuoteExecArgument(argument);
  for (std::string_view field : {std::string_view(entry.name), std::string_view(entry.icon),
                                 std::string_view(entry.comment), std::string_view(exec)}) {
    // The Exec text is checked after quoting, the form in which it is written.
    if (!IsWritableText(field)) return std::nullopt;
  }
  std::string text = std::string(kGroup) + "\nType=Application\nVersion=1.0\n";
  text += "Name=" + EscapeValue(entry.name) + "\n";
  if (!entry.comment.empty()) text += "Comment=" + EscapeValue(entry.comment) + "\n";
  // Two layers are applied in order: the argument a\b is quoted to "a\\b", then string escaping
  // makes it "a\\\\b" in the file. ParseDesktopEntry undoes them in reverse order.
  text += "Exec=" + EscapeValue(exec) + "\n";
  if (!entry.icon.empty()) text += "Icon=" + EscapeValue(entry.icon) + "\n";
  text += "Terminal=false\n";
  return text;
}

std::optional<DesktopEntry> ParseDesktopEntry(std::string_view text) {
  auto keys = ReadGroup(text);
  if (!keys) return std::nullopt;
  auto words = SplitExecValue(Lookup(*keys, "Exec"));
  if (!words) return std::nullopt;
  DesktopEntry entry;
  entry.name = Lookup(*keys, "Name");
  entry.comment = Lookup(*keys, "Comment");
  entry.icon = Lookup(*keys, "Icon");
  // SplitExecValue never returns an empty list or an empty first word, so front() is valid.
  entry.program = words->front();
  entry.arguments.assign(words->begin() + 1, words->end());
  return entry;
}

bool WriteDesktopEntry(const std::string& path, const DesktopEntry& entry, bool executable) {
  auto text = FormatDesktopEntry(entry);
  if (!text) {
    // A caller that reads errno on failure sees EINVAL for a refused entry rather than a left-over
    // value.
    errno = EINVAL;
    return false;
  }
  return WriteFileAtomically(path, *text, executable ? 0755 : 0644);
}

std::optional<DesktopEntry> ReadDesktopEntry(const std::string& path) {
  // Binary mode keeps the '\r' of CRLF lines, which Trim then removes.
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  return ParseDesktopEntry(text.str());
}

std::optional<std::vector<std::string>> ReadExecLine(const std::string& path) {
  auto entry = ReadDesktopEntry(path);
  if (!entry) return std::nullopt;
  std::vector<std::string> words{entry->program};
  words.insert(words.end(), entry->arguments.begin(), entry->arguments.end());
  return words;
}

std::optional<std::string> AutostartEntryPath(std::string_view name) {
  if (!IsSafeEntryName(name)) return std::nullopt;
  return ConfigHome() + "/autostart/" + std::string(name) + ".desktop";
}

bool EnableAutostart(std::string_view name, const DesktopEntry& entry) {
  auto path = AutostartEntryPath(name);
  if (!path) return false;
  // The autostart folder may not exist yet; it is made before the entry is written into it.
  if (!MakeFolders(ConfigHome() + "/autostart")) return false;
  return WriteDesktopEntry(*path, entry);
}

bool DisableAutostart(std::string_view name) {
  auto path = AutostartEntryPath(name);
  if (!path) return false;
  // ENOENT counts as success, since the result tells whether no entry remains.
  return unlink(path->c_str()) == 0 || errno == ENOENT;
}

bool IsAutostartEnabled(std::string_view name) {
  auto path = AutostartEntryPath(name);
  if (!path) return false;
  std::ifstream file(*path, std::ios::binary);
  if (!file) return false;
  std::ostringstream text;
  text << file.rdbuf();
  auto keys = ReadGroup(text.str());
  // The group is read directly rather than through ParseDesktopEntry, because DesktopEntry has no
  // field for the Hidden and X-GNOME-Autostart-enabled keys.
  if (!keys || !SplitExecValue(Lookup(*keys, "Exec"))) return false;
  // Only the exact values "true" and "false" switch the entry off; any other value leaves it
  // enabled.
  return Lookup(*keys, "Hidden") != "true" && Lookup(*keys, "X-GNOME-Autostart-enabled") != "false";
}

}  // namespace win
