// The registry file: a strict line format, read afresh for every call and
// replaced atomically under a lock for every change.
#include "platform/win/registry.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/shell_folders.h"

namespace win {

namespace {

// Parse rejects any file whose first line is not exactly this.
constexpr std::string_view kHeader = "BRELO-REGISTRY 1";
// The last line is this prefix followed by a decimal count of the lines between the header and it.
// A truncated file therefore fails the count check instead of silently losing keys.
constexpr std::string_view kEndPrefix = "END ";
constexpr std::size_t kMaxKeyPath = 4096;
constexpr std::size_t kMaxValueName = 16383;
// 64 MiB, checked both against the file's stated size and against the bytes actually read.
constexpr off_t kMaxFileSize = 64 << 20;

// Each root's canonical spelling, which is what stored paths use, and a short alias that callers
// may write instead.
struct Root {
  std::string_view name;
  std::string_view shortName;
};
constexpr Root kRoots[] = {
    {"HKEY_CURRENT_USER", "HKCU"},
    {"HKEY_LOCAL_MACHINE", "HKLM"},
    {"HKEY_CLASSES_ROOT", "HKCR"},
    {"HKEY_USERS", "HKU"},
};

// Folds only ASCII A–Z, so lookups ignore case for those letters while every other byte, UTF-8
// included, must match exactly.
std::string Fold(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

// Control bytes, DEL, '%' itself, and the quote and brackets that delimit names and keys. Escaping
// these keeps one record per line and lets a parser find a name's end by searching for the next
// '"'.
bool MustEscape(unsigned char c) {
  return c < 0x20 || c == 0x7F || c == '%' || c == '"' || c == '[' || c == ']';
}

// Each escaped byte becomes '%' plus two uppercase hex digits; a newline, for instance, is written
// as %0A.
std::string Escape(std::string_view raw) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : raw) {
    if (MustEscape(c)) {
      out += '%';
      out += kDigits[c >> 4];
      out += kDigits[c & 0x0F];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Only uppercase digits are accepted, so "%0a" is refused and each string has exactly one escaped
// form.
int UpperHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Undoes Escape; nullopt for a malformed escape or a byte left unescaped
// that the writer always escapes.
std::optional<std::string> Unescape(std::string_view escaped) {
  std::string out;
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    auto c = static_cast<unsigned char>(escaped[i]);
    if (c != '%') {
      if (MustEscape(c)) return std::nullopt;
      out += static_cast<char>(c);
      continue;
    }
    // An escape needs two more characters. For "%41" i is 0 and the size is 3, so 0 + 2 >= 3 is
    // false and the escape is read.
    if (i + 2 >= escaped.size()) return std::nullopt;
    int high = UpperHexDigit(escaped[i + 1]);
    int low = UpperHexDigit(escaped[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

// Always eight lowercase hex digits: 42 becomes 0000002a, and ParseNumber accepts only that exact
// shape.
std::string FormatNumber(std::uint32_t number) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", number);
  return text;
}

std::optional<std::uint32_t> ParseNumber(std::string_view text) {
  if (text.size() != 8) return std::nullopt;
  std::uint32_t number = 0;
  for (char c : text) {
    int digit = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
    if (digit < 0) return std::nullopt;
    number = number * 16 + static_cast<std::uint32_t>(digit);
  }
  return number;
}

std::string FormatValueLine(const RegValue& value) {
  std::string line = "\"" + Escape(value.name) + "\"=";
  if (value.type == RegType::kText) return line + "sz:\"" + Escape(value.text) + "\"";
  return line + "dword:" + FormatNumber(value.number);
}

// Parses '"name"=sz:"text"' or '"name"=dword:0000002a'.
std::optional<RegValue> ParseValueLine(std::string_view line) {
  // The name ends at the first quote after the opening one, which works because Escape never
  // leaves a quote inside a name. For an empty line, find starts past the end and returns npos.
  std::size_t nameEnd = line.find('"', 1);
  if (line.empty() || line.front() != '"' || nameEnd == std::string_view::npos) return std::nullopt;
  auto name = Unescape(line.substr(1, nameEnd - 1));
  std::string_view rest = line.substr(nameEnd + 1);
  if (!name || name->size() > kMaxValueName) return std::nullopt;
  RegValue value;
  value.name = *name;
  // At least 6 characters are needed for =sz:"" with an empty text; the text is whatever lies
  // between the fifth character and the final quote.
  if (rest.starts_with("=sz:\"") && rest.size() >= 6 && rest.back() == '"') {
    auto text = Unescape(rest.substr(5, rest.size() - 6));
    if (!text) return std::nullopt;
    value.text = *text;
    return value;
  }
  if (rest.starts_with("=dword:")) {
    auto number = ParseNumber(rest.substr(7));
    if (!number) return std::nullopt;
    value.type = RegType::kNumber;
    value.number = *number;
    return value;
  }
  return std::nullopt;
}

// Rejects leading zeros and more than 12 digits, so "END 007" is malformed rather than a count of
// 7.
std::optional<std::size_t> ParseCount(std::string_view text) {
  if (text.empty() || text.size() > 12 || (text.size() > 1 && text.front() == '0')) return std::nullopt;
  std::size_t count = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    count = count * 10 + static_cast<std::size_t>(c - '0');
  }
  return count;
}

// Splits text into lines; nullopt unless it ends with a newline.
std::optional<std::vector<std::string_view>> SplitLines(std::string_view text) {
  // Because the text must end with '\n', every find below succeeds and no trailing partial line is
  // produced; "a\nb\n" gives the two lines "a" and "b".
  if (text.empty() || text.back() != '\n') return std::nullopt;
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace

const char* RegStatusText(RegStatus status) {
  switch (status) {
    case RegStatus::kOk: return "ok";
    case RegStatus::kNotFound: return "no such key or value";
    case RegStatus::kWrongType: return "the value has another type";
    case RegStatus::kInvalidName: return "invalid key or value name";
    case RegStatus::kCorrupt: return "the registry file is malformed";
    case RegStatus::kIoError: return "the registry file cannot be read or written";
  }
  return "unknown registry status";
}

// Empty parts are dropped and the root may use either spelling in any ASCII case. For example,
// "hkcu\\Software\\\\App\\" becomes "HKEY_CURRENT_USER\\Software\\App"; the parts after the root
// keep their case.
std::optional<std::string> CanonicalKeyPath(std::string_view key) {
  if (key.size() > kMaxKeyPath) return std::nullopt;
  std::string path;
  bool first = true;
  std::size_t start = 0;
  // Using <= lets the last part, which has no backslash after it, be taken when find returns npos
  // and min turns that into key.size().
  while (start <= key.size()) {
    std::size_t end = std::min(key.find('\\', start), key.size());
    std::string_view part = key.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    if (first) {
      std::string folded = Fold(part);
      auto root = std::find_if(std::begin(kRoots), std::end(kRoots), [&](const Root& r) {
        return folded == Fold(r.name) || folded == Fold(r.shortName);
      });
      if (root == std::end(kRoots)) return std::nullopt;
      path = root->name;
      first = false;
    } else {
      path += '\\';
      path += part;
    }
  }
  // No part was found at all: an empty string, or one made only of backslashes.
  if (first) return std::nullopt;
  return path;
}

// The lines are parsed into a local copy, so out is replaced only when the whole file is valid and
// is left untouched on any error.
RegStatus RegistryData::Parse(std::string_view bytes, RegistryData& out, std::string* error) {
  RegistryData data;
  std::string reason;
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return RegStatus::kCorrupt;
  };
  auto lines = SplitLines(bytes);
  if (!lines) return fail("the file does not end with a complete line");
  if (lines->front() != kHeader) return fail("the first line is not the registry header");
  std::string_view last = lines->back();
  // The closing line is checked before the body. A file holding only the header has one line and
  // fails here.
  auto count = last.starts_with(kEndPrefix) ? ParseCount(last.substr(kEndPrefix.size())) : std::nullopt;
  if (lines->size() < 2 || !count) return fail("the closing line is missing");
  // Example: a header, one key, one value and "END 2" make four lines, and 4 - 2 = 2 matches.
  if (*count != lines->size() - 2) return fail("the closing line counts other lines than the file has");
  std::string currentKey;
  for (std::size_t i = 1; i + 1 < lines->size(); ++i) {
    if (data.ParseLine((*lines)[i], currentKey, reason) != RegStatus::kOk) {
      return fail("line " + std::to_string(i + 1) + ": " + reason);
    }
  }
  out = std::move(data);
  return RegStatus::kOk;
}

RegStatus RegistryData::ParseLine(std::string_view line, std::string& currentKey, std::string& error) {
  // A key line makes the key it names current for the value lines that follow it. A key with no
  // values is still recorded.
  if (line.starts_with("[")) {
    auto raw = line.ends_with("]") && line.size() >= 2 ? Unescape(line.substr(1, line.size() - 2))
                                                       : std::nullopt;
    auto path = raw ? CanonicalKeyPath(*raw) : std::nullopt;
    if (!path) {
      error = "a malformed key";
      return RegStatus::kCorrupt;
    }
    // Keys are indexed by their folded path, so "[HKCU\\A]" and "[HKEY_CURRENT_USER\\a]" in one
    // file count as the same key written twice.
    currentKey = Fold(*path);
    if (!keys_.emplace(currentKey, Key{*path, {}}).second) {
      error = "a key written twice";
      return RegStatus::kCorrupt;
    }
    return RegStatus::kOk;
  }
  auto value = ParseValueLine(line);
  // A value line is valid only after some key line, which also guarantees that keys_[currentKey]
  // below finds an existing key.
  if (!value || currentKey.empty()) {
    error = value ? "a value before any key" : "a malformed value";
    return RegStatus::kCorrupt;
  }
  // Value names are indexed in folded form as well, while the stored RegValue keeps the spelling
  // as written.
  if (!keys_[currentKey].values.emplace(Fold(value->name), *value).second) {
    error = "a value written twice";
    return RegStatus::kCorrupt;
  }
  return RegStatus::kOk;
}

// Keys come out in the map's order of folded paths and each key's values follow its key line; the
// count tracks exactly the lines written between header and END.
std::string RegistryData::Serialize() const {
  std::string text = std::string(kHeader) + "\n";
  std::size_t lines = 0;
  for (const auto& [folded, key] : keys_) {
    text += "[" + Escape(key.path) + "]\n";
    ++lines;
    for (const auto& [name, value] : key.values) {
      text += FormatValueLine(value) + "\n";
      ++lines;
    }
  }
  return text + std::string(kEndPrefix) + std::to_string(lines) + "\n";
}

RegStatus RegistryData::SetValue(std::string_view key, const RegValue& value) {
  auto path = CanonicalKeyPath(key);
  if (!path || value.name.size() > kMaxValueName) return RegStatus::kInvalidName;
  // Creates the key when it is missing, and the path is overwritten so the key keeps the latest
  // caller's spelling.
  Key& entry = keys_[Fold(*path)];
  entry.path = *path;
  RegValue stored = value;
  // Only the field that matches the type is kept, so a value that changes type returns no stale
  // text or number from GetValue.
  if (stored.type == RegType::kText) stored.number = 0;
  else stored.text.clear();
  entry.values[Fold(value.name)] = std::move(stored);
  return RegStatus::kOk;
}

RegStatus RegistryData::GetValue(std::string_view key, std::string_view name, RegValue& value) const {
  auto path = CanonicalKeyPath(key);
  if (!path) return RegStatus::kInvalidName;
  auto entry = keys_.find(Fold(*path));
  if (entry == keys_.end()) return RegStatus::kNotFound;
  auto found = entry->second.values.find(Fold(name));
  if (found == entry->second.values.end()) return RegStatus::kNotFound;
  value = found->second;
  return RegStatus::kOk;
}

RegStatus RegistryData::DeleteValue(std::string_view key, std::string_view name) {
  auto path = CanonicalKeyPath(key);
  if (!path) return RegStatus::kInvalidName;
  auto entry = keys_.find(Fold(*path));
  if (entry == keys_.end() || entry->second.values.erase(Fold(name)) == 0) return RegStatus::kNotFound;
  return RegStatus::kOk;
}

RegStatus RegistryData::DeleteKey(std::string_view key) {
  auto path = CanonicalKeyPath(key);
  if (!path) return RegStatus::kInvalidName;
  // A bare root such as "HKCU" has no backslash once canonical and is refused.
  if (path->find('\\') == std::string::npos) return RegStatus::kInvalidName;  // a root stays
  std::string folded = Fold(*path);
  std::string subKeyPrefix = folded + "\\";
  std::size_t removed = 0;
  // Starting at the key's own folded path, entries are erased while they equal that path or begin
  // with path plus backslash, and the loop stops at the first key that does neither.
  for (auto it = keys_.lower_bound(folded); it != keys_.end();) {
    if (it->first != folded && !it->first.starts_with(subKeyPrefix)) break;
    it = keys_.erase(it);
    ++removed;
  }
  return removed > 0 ? RegStatus::kOk : RegStatus::kNotFound;
}

RegStatus RegistryData::ListValues(std::string_view key, std::vector<RegValue>& values) const {
  values.clear();
  auto path = CanonicalKeyPath(key);
  if (!path) return RegStatus::kInvalidName;
  auto entry = keys_.find(Fold(*path));
  if (entry == keys_.end()) return RegStatus::kNotFound;
  for (const auto& [name, value] : entry->second.values) values.push_back(value);
  return RegStatus::kOk;
}

namespace {

std::string RegistryFolder() { return ConfigHome() + "/brelo"; }

// Reads the file into data; a missing file is an empty registry.
RegStatus LoadRegistry(const std::string& path, RegistryData& data) {
  // Cleared first, so every failure and a missing file all leave an empty registry behind.
  data = RegistryData();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? RegStatus::kOk : RegStatus::kIoError;
  std::string bytes;
  struct stat st {};
  // A non-regular file or one already over the limit is an I/O error, not a corrupt one.
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxFileSize;
  char buffer[64 * 1024];
  while (ok) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
    // Checked again while reading, because the file may grow after fstat.
    ok = bytes.size() <= static_cast<std::size_t>(kMaxFileSize);
  }
  close(fd);
  if (!ok) return RegStatus::kIoError;
  return RegistryData::Parse(bytes, data);
}

// Holds the writers' lock for as long as it lives.
class WriterLock {
 public:
  explicit WriterLock(const std::string& folder)
      : fd_(open((folder + "/registry.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    // Retries only when a signal interrupted the wait; any other failure closes the file, so
    // held() reports false.
    while (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        close(fd_);
        fd_ = -1;
      }
    }
  }
  ~WriterLock() {
    if (fd_ >= 0) close(fd_);  // closing releases the lock
  }
  WriterLock(const WriterLock&) = delete;
  WriterLock& operator=(const WriterLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Moves a malformed file aside so that the next write cannot destroy it.
RegStatus SetAsideBrokenFile(const std::string& path) {
  // Renaming the file aside lets the next write start a fresh file while the malformed bytes are
  // kept for inspection.
  std::string aside = path + ".bad";
  if (rename(path.c_str(), aside.c_str()) != 0) return RegStatus::kIoError;
  std::fprintf(stderr, "registry: %s was malformed and is kept as %s\n", path.c_str(), aside.c_str());
  return RegStatus::kOk;
}

// Every change runs under the writers' lock, from loading through writing, so concurrent writers
// in any process apply their changes one after another instead of losing some.
RegStatus ChangeRegistry(const std::function<RegStatus(RegistryData&)>& change) {
  std::string folder = RegistryFolder();
  if (!MakeFolders(folder)) return RegStatus::kIoError;
  WriterLock lock(folder);
  if (!lock.held()) return RegStatus::kIoError;
  std::string path = RegistryFilePath();
  RegistryData data;
  RegStatus status = LoadRegistry(path, data);
  // After a malformed file is set aside, data is still the empty registry left by LoadRegistry, so
  // the change applies to a new, empty registry.
  if (status == RegStatus::kCorrupt) status = SetAsideBrokenFile(path);
  if (status != RegStatus::kOk) return status;
  status = change(data);
  // A failed change, such as deleting a value that is absent, returns before anything is written,
  // leaving the file as it was.
  if (status != RegStatus::kOk) return status;
  return WriteFileAtomically(path, data.Serialize(), 0600) ? RegStatus::kOk : RegStatus::kIoError;
}

// Checked before the file is touched, so a bad name changes nothing.
bool IsValidTarget(std::string_view key, std::string_view valueName) {
  // Doing this check first means a bad name neither creates the folder nor takes the lock.
  return CanonicalKeyPath(key).has_value() && valueName.size() <= kMaxValueName;
}

// Readers take no writers' lock; a malformed file is reported as kCorrupt and is not set aside by
// a read.
RegStatus ReadValue(std::string_view key, std::string_view name, RegValue& value) {
  RegistryData data;
  RegStatus status = LoadRegistry(RegistryFilePath(), data);
  return status == RegStatus::kOk ? data.GetValue(key, name, value) : status;
}

}  // namespace

std::string RegistryFilePath() { return RegistryFolder() + "/registry"; }

RegStatus RegSetText(std::string_view key, std::string_view name, std::string_view value) {
  if (!IsValidTarget(key, name)) return RegStatus::kInvalidName;
  RegValue entry{std::string(name), RegType::kText, std::string(value), 0};
  return ChangeRegistry([&](RegistryData& data) { return data.SetValue(key, entry); });
}

RegStatus RegSetNumber(std::string_view key, std::string_view name, std::uint32_t value) {
  if (!IsValidTarget(key, name)) return RegStatus::kInvalidName;
  RegValue entry{std::string(name), RegType::kNumber, {}, value};
  return ChangeRegistry([&](RegistryData& data) { return data.SetValue(key, entry); });
}

RegStatus RegGetText(std::string_view key, std::string_view name, std::string& value) {
  RegValue entry;
  RegStatus status = ReadValue(key, name, entry);
  if (status != RegStatus::kOk) return status;
  if (entry.type != RegType::kText) return RegStatus::kWrongType;
  value = entry.text;
  return RegStatus::kOk;
}

RegStatus RegGetNumber(std::string_view key, std::string_view name, std::uint32_t& value) {
  RegValue entry;
  RegStatus status = ReadValue(key, name, entry);
  if (status != RegStatus::kOk) return status;
  if (entry.type != RegType::kNumber) return RegStatus::kWrongType;
  value = entry.number;
  return RegStatus::kOk;
}

RegStatus RegDeleteValue(std::string_view key, std::string_view name) {
  if (!IsValidTarget(key, name)) return RegStatus::kInvalidName;
  return ChangeRegistry([&](RegistryData& data) { return data.DeleteValue(key, name); });
}

RegStatus RegDeleteKey(std::string_view key) {
  // Only the path shape is checked here; refusing a bare root happens inside DeleteKey, under the
  // lock, with nothing written.
  if (!CanonicalKeyPath(key)) return RegStatus::kInvalidName;
  return ChangeRegistry([&](RegistryData& data) { return data.DeleteKey(key); });
}

RegStatus RegListValues(std::string_view key, std::vector<RegValue>& values) {
  values.clear();
  RegistryData data;
  RegStatus status = LoadRegistry(RegistryFilePath(), data);
  return status == RegStatus::kOk ? data.ListValues(key, values) : status;
}

}  // namespace win
