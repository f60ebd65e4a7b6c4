// Reading and writing the card progress file. The file comes from disk and
// may be cut short or damaged, so every count is checked against the bytes
// that are left before anything is taken from them.
#include "correct/card_progress_record.h"

#include <fstream>
#include <optional>
#include <string_view>

#include "platform/win/codepage.h"
#include "platform/win/shell_folders.h"
#include "shell/helpers_path.h"
#include "shell/project_module_controller.h"

namespace {

constexpr std::uint32_t kMagic1 = 0xBBAA8899u;
constexpr std::uint32_t kMagic2 = 0xFFEEDDCCu;
constexpr std::uint32_t kVersion = 0xFF000002u;
// A record is a few hundred bytes; anything this large is not one of ours.
constexpr std::size_t kMaxFileSize = 16u << 20;
// The smallest map entry: a key and an empty text (count and NUL unit).
constexpr std::size_t kMinEntrySize = 4 + 4 + 2;

void PutU32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFFu));
}

bool PutText(std::string& out, const std::string& text) {
  std::optional<std::string> units = win::Utf8ToUtf16LeBytes(text);
  if (!units) return false;
  units->append(2, '\0');
  PutU32(out, static_cast<std::uint32_t>(units->size()));
  out += *units;
  return true;
}

bool PutMap(std::string& out, const std::map<std::int32_t, std::string>& map) {
  PutU32(out, static_cast<std::uint32_t>(map.size()));
  for (const auto& [key, text] : map) {
    PutU32(out, static_cast<std::uint32_t>(key));
    if (!PutText(out, text)) return false;
  }
  return true;
}

// Reads from the bytes of the file, failing for good at the first thing that
// does not fit.
class ByteReader {
 public:
  explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

  std::size_t left() const { return bytes_.size() - pos_; }

  std::optional<std::uint32_t> U32() {
    if (left() < 4) return std::nullopt;
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes_[pos_ + static_cast<std::size_t>(i)]);
    pos_ += 4;
    return value;
  }

  // A text: its byte count, even, within the bytes left, holding a NUL unit.
  std::optional<std::string> Text() {
    std::optional<std::uint32_t> count = U32();
    if (!count || *count % 2 != 0 || *count > left()) return std::nullopt;
    const char* data = bytes_.data() + pos_;
    bool hasNul = false;
    for (std::size_t i = 0; i + 1 < *count && !hasNul; i += 2) hasNul = data[i] == '\0' && data[i + 1] == '\0';
    if (!hasNul) return std::nullopt;
    pos_ += *count;
    return win::Utf16LeBytesToUtf8(data, *count);
  }

  bool Map(std::map<std::int32_t, std::string>& map) {
    std::optional<std::uint32_t> count = U32();
    if (!count || *count > left() / kMinEntrySize) return false;
    for (std::uint32_t i = 0; i < *count; ++i) {
      std::optional<std::uint32_t> key = U32();
      if (!key) return false;
      std::optional<std::string> text = Text();
      if (!text) return false;
      map.try_emplace(static_cast<std::int32_t>(*key), std::move(*text));  // the first text stays
    }
    return true;
  }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

std::optional<std::string> ReadProgressFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes;
  char buffer[8192];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > kMaxFileSize) return std::nullopt;
  }
  if (in.bad()) return std::nullopt;
  return bytes;
}

// Empty stays empty: no picture is not a picture at the work root.
std::string UnderRoot(const std::string& stored, const std::string& workRoot) {
  return stored.empty() ? stored : workRoot + stored;
}

std::string WithoutRoot(std::string path, const std::string& workRoot) {
  if (workRoot.empty()) return path;
  for (std::size_t found; (found = path.find(workRoot)) != std::string::npos;) path.erase(found, workRoot.size());
  return path;
}

std::optional<CardProgressRecord> Parse(std::string_view bytes, const std::string& workRoot) {
  ByteReader in(bytes);
  if (in.U32() != kMagic1 || in.U32() != kMagic2 || in.U32() != kVersion) return std::nullopt;
  CardProgressRecord record;
  std::optional<std::uint32_t> number = in.U32();
  std::optional<std::uint32_t> version = in.U32();
  if (!number || !version) return std::nullopt;
  record.studentNumber = static_cast<std::int32_t>(*number);
  record.cardVersion = static_cast<std::int32_t>(*version);
  std::string* texts[] = {&record.packageUrl, &record.picA,        &record.picB,       &record.picC,
                          &record.reserved[0], &record.reserved[1], &record.reserved[2]};
  for (std::string* text : texts) {
    std::optional<std::string> read = in.Text();
    if (!read) return std::nullopt;
    *text = std::move(*read);
  }
  for (std::string* picture : {&record.picA, &record.picB, &record.picC}) *picture = UnderRoot(*picture, workRoot);
  if (!in.Map(record.objectiveAnswers) || !in.Map(record.sevenChooseFiveAnswers)) return std::nullopt;
  // Bytes after the maps mean the file is not what was saved.
  if (in.left() != 0) return std::nullopt;
  return record;
}

}  // namespace

int CardProgressRecord::Load(const std::string& path) { return Load(path, GetWorkRoot()); }

int CardProgressRecord::Load(const std::string& path, const std::string& workRoot) {
  std::optional<std::string> bytes = ReadProgressFile(path);
  std::optional<CardProgressRecord> record = bytes ? Parse(*bytes, workRoot) : std::nullopt;
  *this = record ? std::move(*record) : CardProgressRecord();
  return record ? 1 : 0;
}

bool CardProgressRecord::Save(const std::string& path) const { return Save(path, GetWorkRoot()); }

bool CardProgressRecord::Save(const std::string& path, const std::string& workRoot) const {
  std::string out;
  PutU32(out, kMagic1);
  PutU32(out, kMagic2);
  PutU32(out, kVersion);
  PutU32(out, static_cast<std::uint32_t>(studentNumber));
  PutU32(out, static_cast<std::uint32_t>(cardVersion));
  bool ok = PutText(out, packageUrl);
  for (const std::string* picture : {&picA, &picB, &picC})
    ok = ok && PutText(out, WithoutRoot(*picture, workRoot));
  for (const std::string& text : reserved) ok = ok && PutText(out, text);
  ok = ok && PutMap(out, objectiveAnswers) && PutMap(out, sevenChooseFiveAnswers);
  if (!ok) return false;  // a text that is not UTF-8 cannot be stored
  const std::string folder = GetParentFolder(path);
  if (!folder.empty() && !CreateDirectories(folder)) return false;
  return win::WriteFileAtomically(path, out);
}
