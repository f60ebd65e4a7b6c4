// Finds the version note through the ELF section headers. The bytes come
// from outside (a downloaded program may be damaged), so each read is
// bounds-checked against the file's size before it is made.
#include "platform/win/version_stamp.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/codepage.h"

namespace win {

namespace {

// The section must have this name and the note type below. The note inside must carry this owner
// with its terminating NUL, because ELF note names count the NUL in their size.
constexpr std::string_view kSectionName = ".note.brelo.version";
constexpr std::string_view kOwner{"Brelo\0", 6};
constexpr std::uint32_t kNoteTypeVersion = 1;
// These are SHT_NOTE and SHT_NOBITS from the ELF standard. A NOBITS section takes no bytes in the
// file, so its offset and size must never be read.
constexpr std::uint32_t kSectionTypeNote = 7;
constexpr std::uint32_t kSectionTypeNoBits = 8;
constexpr std::uint64_t kElfHeaderSize = 64;
constexpr std::uint64_t kSectionHeaderSize = 64;
// These caps limit what a damaged file can make us allocate. At most 65536 headers with a 2-byte
// stride of at most 65535 keep count * stride below 2^32, so the product cannot wrap.
constexpr std::uint64_t kMaxSections = 65536;
constexpr std::uint64_t kMaxNoteSection = 64 * 1024;
constexpr std::uint64_t kMaxNameTable = 16 << 20;
constexpr std::size_t kMaxVersionText = 255;

// Reads size bytes at offset; nullopt when they are not all in the file.
using ReadAt = std::function<std::optional<std::string>(std::uint64_t offset, std::uint64_t size)>;

// The check is written as a subtraction so offset + size is never computed. With offset 10, size
// 2^64-1 and total 100, the sum would wrap; here size <= 90 fails as it should.
bool Fits(std::uint64_t offset, std::uint64_t size, std::uint64_t total) {
  return offset <= total && size <= total - offset;
}

// Precondition: the bytes from at to at + width lie inside bytes. The value is built from the
// highest byte down, so bytes 34 12 with width 2 give 0x1234.
std::uint64_t Little(std::string_view bytes, std::size_t at, int width) {
  std::uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

struct Section {
  std::uint32_t name = 0;
  std::uint32_t type = 0;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  std::uint32_t link = 0;
  std::uint64_t align = 0;
};

// Fields are read at the ELF64 section header offsets: name, type, offset, size, link and
// alignment. The caller provides (index + 1) * stride bytes, which covers the last read ending at
// 0x38 because stride is at least 64.
Section SectionAt(std::string_view headers, std::uint64_t index, std::uint64_t stride) {
  auto at = static_cast<std::size_t>(index * stride);
  Section s;
  s.name = static_cast<std::uint32_t>(Little(headers, at + 0x00, 4));
  s.type = static_cast<std::uint32_t>(Little(headers, at + 0x04, 4));
  s.offset = Little(headers, at + 0x18, 8);
  s.size = Little(headers, at + 0x20, 8);
  s.link = static_cast<std::uint32_t>(Little(headers, at + 0x28, 4));
  s.align = Little(headers, at + 0x30, 8);
  return s;
}

// An oversize section is rejected before read allocates a buffer for it. The read itself still
// checks the bounds against the file.
std::optional<std::string> SectionBytes(const Section& section, std::uint64_t limit, const ReadAt& read) {
  if (section.type == kSectionTypeNoBits || section.size > limit) return std::nullopt;
  return read(section.offset, section.size);
}

// An offset past the table, or a name with no terminating NUL, yields an empty view, which never
// equals the section name searched for.
std::string_view NameAt(std::string_view names, std::uint32_t offset) {
  if (offset >= names.size()) return {};
  std::string_view rest = names.substr(offset);
  std::size_t end = rest.find('\0');
  return end == std::string_view::npos ? std::string_view() : rest.substr(0, end);
}

// Trailing NULs are padding and are dropped first. A NUL inside the text is then caught by the
// control-character test, as are tabs and newlines.
std::optional<std::string> CheckedVersionText(std::string_view desc) {
  while (!desc.empty() && desc.back() == '\0') desc.remove_suffix(1);
  if (desc.empty() || desc.size() > kMaxVersionText || !IsValidUtf8(desc)) return std::nullopt;
  for (unsigned char c : desc) {
    if (c < 0x20 || c == 0x7F) return std::nullopt;
  }
  return std::string(desc);
}

// alignment must be nonzero. For example, AlignUp(6, 4) is 8.
std::uint64_t AlignUp(std::uint64_t value, std::uint64_t alignment) {
  return (value + alignment - 1) / alignment * alignment;
}

// Walks the notes of one note section for ours.
std::optional<std::string> FindNote(std::string_view notes, std::uint64_t alignment) {
  // Each note is a 12-byte header (name size, desc size, type) followed by the name and the desc,
  // each padded to the alignment. For our owner (name size 6) with alignment 4, the desc starts 20
  // bytes after the note's start.
  std::uint64_t pos = 0;
  while (Fits(pos, 12, notes.size())) {
    std::uint64_t nameSize = Little(notes, pos, 4);
    std::uint64_t descSize = Little(notes, pos + 4, 4);
    auto type = static_cast<std::uint32_t>(Little(notes, pos + 8, 4));
    std::uint64_t nameStart = pos + 12;
    std::uint64_t descStart = nameStart + AlignUp(nameSize, alignment);
    // A desc that runs past the section end means the layout is damaged. The search stops here
    // instead of guessing where the next note begins.
    if (!Fits(descStart, descSize, notes.size())) return std::nullopt;
    std::string_view name = notes.substr(nameStart, nameSize);
    if (name == kOwner && type == kNoteTypeVersion) {
      // The first matching note decides the result, even when its text is rejected.
      return CheckedVersionText(notes.substr(descStart, descSize));
    }
    pos = descStart + AlignUp(descSize, alignment);
  }
  return std::nullopt;
}

std::optional<std::string> FindVersionStamp(std::uint64_t fileSize, const ReadAt& read) {
  auto header = read(0, kElfHeaderSize);
  if (!header || header->compare(0, 4, "\x7f" "ELF") != 0) return std::nullopt;
  // EI_CLASS 2 means 64-bit and EI_DATA 1 means little-endian.
  if ((*header)[4] != 2 || (*header)[5] != 1) return std::nullopt;  // 64-bit, little-endian
  // These are e_shoff, e_shentsize, e_shnum and e_shstrndx of the ELF64 header.
  std::uint64_t tableOffset = Little(*header, 0x28, 8);
  std::uint64_t stride = Little(*header, 0x3A, 2);
  std::uint64_t count = Little(*header, 0x3C, 2);
  std::uint64_t namesIndex = Little(*header, 0x3E, 2);
  if (tableOffset == 0 || stride < kSectionHeaderSize) return std::nullopt;
  if (count == 0 || namesIndex == 0xFFFF) {  // counts too large for the header live in section 0
    auto first = read(tableOffset, kSectionHeaderSize);
    if (!first) return std::nullopt;
    // Only index 0 is read from the 64 bytes, and its fields end at 0x38.
    Section zero = SectionAt(*first, 0, stride);
    if (count == 0) count = zero.size;
    if (namesIndex == 0xFFFF) namesIndex = zero.link;
  }
  if (count == 0 || count > kMaxSections || namesIndex >= count) return std::nullopt;
  if (!Fits(tableOffset, count * stride, fileSize)) return std::nullopt;
  auto headers = read(tableOffset, count * stride);
  if (!headers) return std::nullopt;
  auto names = SectionBytes(SectionAt(*headers, namesIndex, stride), kMaxNameTable, read);
  if (!names) return std::nullopt;
  for (std::uint64_t i = 0; i < count; ++i) {
    Section section = SectionAt(*headers, i, stride);
    if (section.type != kSectionTypeNote || NameAt(*names, section.name) != kSectionName) continue;
    auto notes = SectionBytes(section, kMaxNoteSection, read);
    if (!notes) continue;
    // Alignment is 8 only when the section declares 8. Any other value, 0 included, falls back to
    // 4, which also keeps AlignUp away from zero.
    if (auto version = FindNote(*notes, section.align == 8 ? 8 : 4)) return version;
  }
  return std::nullopt;
}

// out's size is the number of bytes wanted, and pread may return fewer, so the call loops and
// retries on EINTR. A return of 0 is end of file, such as a file that shrank after fstat.
bool ReadExactly(int fd, std::uint64_t offset, std::string& out) {
  std::size_t done = 0;
  while (done < out.size()) {
    ssize_t n = pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // cut short while we read
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::optional<std::string> ParseVersionStamp(std::string_view fileBytes) {
  // The lambda copies the requested slice. The search therefore works on owned strings bounded by
  // the same Fits check.
  auto read = [&](std::uint64_t offset, std::uint64_t size) -> std::optional<std::string> {
    if (!Fits(offset, size, fileBytes.size())) return std::nullopt;
    return std::string(fileBytes.substr(offset, size));
  };
  return FindVersionStamp(fileBytes.size(), read);
}

std::optional<std::string> ReadVersionStamp(const std::string& path) {
  // O_CLOEXEC keeps the descriptor out of programs that other threads start while it is open.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<std::string> version;
  // Only regular files are read. For them, st_size is the byte count that Fits bounds every read
  // against.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    auto fileSize = static_cast<std::uint64_t>(st.st_size);
    auto read = [&](std::uint64_t offset, std::uint64_t size) -> std::optional<std::string> {
      if (!Fits(offset, size, fileSize)) return std::nullopt;
      std::string bytes(static_cast<std::size_t>(size), '\0');
      if (!ReadExactly(fd, offset, bytes)) return std::nullopt;
      return bytes;
    };
    version = FindVersionStamp(fileSize, read);
  }
  // The descriptor is closed on every path after a successful open, whether or not a version was
  // found.
  close(fd);
  return version;
}

// On Linux, /proc/self/exe opens the file the running program was started from.
std::optional<std::string> OwnVersionStamp() { return ReadVersionStamp("/proc/self/exe"); }

}  // namespace win
