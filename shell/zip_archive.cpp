// Walking an archive's end record, central directory and local headers (see
// zip_archive.h). Every offset read from the archive is checked against the
// bounds it must lie in before it is used.
#include "shell/zip_archive.h"

#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::uint64_t kEndSearchSpan = 65535;
constexpr std::uint16_t kFlagDataDescriptor = 0x8;
constexpr std::uint16_t kFlagUtf8Name = 0x800;
constexpr std::uint16_t kExtendedTimestampTag = 0x5455;  // "UT"

std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The external attribute's low byte holds DOS bits and its high 16 bits a Unix mode. A directory
// has either the Unix directory type or the DOS directory bit; an entry is read-only unless the
// Unix owner-write bit is set and the DOS read-only bit clear, so an archive with no Unix modes
// marks every entry read-only.
std::uint32_t AttributesOf(std::uint32_t external) {
  std::uint32_t attr = kZipAttrNormal;
  if (external & (0x40000000 | 0x10)) attr |= kZipAttrDirectory;
  if (external & 0x20) attr |= kZipAttrArchive;
  if (external & 0x2) attr |= kZipAttrHidden;
  if (!(external & 0x00800000) || (external & 0x1)) attr |= kZipAttrReadOnly;
  if (external & 0x4) attr |= kZipAttrSystem;
  return attr;
}

// DOS times are local wall-clock times.
std::int64_t DosTimeToUnix(std::uint32_t dosTime) {
  // From the high bit: 7 bits of years since 1980, 4 month, 5 day, 5 hour, 6 minute, 5 two-second
  // units; a year field of 45 gives tm_year 125, a seconds field of 17 gives 34 s. tm_isdst -1
  // lets mktime decide daylight time in the current TZ.
  std::tm tm{};
  tm.tm_year = static_cast<int>((dosTime >> 25) & 0x7F) + 80;
  tm.tm_mon = static_cast<int>((dosTime >> 21) & 0xF) - 1;
  tm.tm_mday = static_cast<int>((dosTime >> 16) & 0x1F);
  tm.tm_hour = static_cast<int>((dosTime >> 11) & 0x1F);
  tm.tm_min = static_cast<int>((dosTime >> 5) & 0x3F);
  tm.tm_sec = static_cast<int>(dosTime & 0x1F) * 2;
  tm.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&tm));
}

// The extended-timestamp block's flag byte says which Unix times follow:
// modification, access, creation, in that order.
void ApplyExtendedTimestamps(const std::uint8_t* extra, std::size_t size, ZipEntry* entry) {
  std::size_t pos = 0;
  // Walks tag-length blocks; a block whose stated length runs past the field ends the walk,
  // keeping times already applied.
  while (pos + 4 <= size) {
    std::uint16_t tag = Le16(extra + pos);
    std::size_t length = Le16(extra + pos + 2);
    const std::uint8_t* block = extra + pos + 4;
    if (length > size - pos - 4) return;
    if (tag == kExtendedTimestampTag && length >= 1) {
      std::int64_t* targets[] = {&entry->ftModify, &entry->ftAccess, &entry->ftCreate};
      std::size_t offset = 1;
      // Only times whose flag bit is set are stored, packed in bit order as signed 32-bit seconds;
      // a set bit without four bytes left stops the rest. Example: flags 0x05 with length 9 fills
      // ftModify from bytes 1-4 and ftCreate from 5-8, leaving ftAccess at the DOS time.
      for (int bit = 0; bit < 3; ++bit) {
        if (!(block[0] & (1 << bit))) continue;
        if (offset + 4 > length) break;
        *targets[bit] = static_cast<std::int32_t>(Le32(block + offset));
        offset += 4;
      }
    }
    pos += 4 + length;
  }
}

}  // namespace

CZipArchive::CZipArchive() = default;
CZipArchive::~CZipArchive() = default;

std::int32_t CZipArchive::OpenFile(const std::string& path) {
  if (!source_.OpenFile(path)) return kZipNoFile;
  return Open();
}

std::int32_t CZipArchive::OpenMemory(const void* data, std::size_t size) {
  source_.OpenMemory(data, size);
  return Open();
}

// Decoding entry 0 here makes an archive whose first central header is bad fail at open rather
// than at the first GetEntry.
std::int32_t CZipArchive::Open() {
  std::uint64_t endPosition = 0;
  std::int32_t rc = FindEndRecord(&endPosition);
  if (rc == kZipOk) rc = ReadEndRecord(endPosition);
  if (rc == kZipOk && entryCount_ > 0) rc = SeekCentral(0);
  return rc;
}

// The end record is the last one in the final 65535 bytes.
std::int32_t CZipArchive::FindEndRecord(std::uint64_t* position) {
  std::uint64_t size = source_.Size();
  std::uint64_t start = size > kEndSearchSpan ? size - kEndSearchSpan : 0;
  std::vector<std::uint8_t> tail(static_cast<std::size_t>(size - start));
  if (tail.size() < 4 || !source_.ReadAt(start, tail.data(), tail.size())) return kZipNoEndRecord;
  // Scans from the last offset where four bytes fit back to the start, so the match nearest the
  // end is taken; a match at offset 0 is refused.
  for (std::size_t i = tail.size() - 4 + 1; i-- > 0;) {
    if (Le32(&tail[i]) != kEndSignature) continue;
    *position = start + i;
    return *position == 0 ? kZipNoEndRecord : kZipOk;
  }
  return kZipNoEndRecord;
}

std::int32_t CZipArchive::ReadEndRecord(std::uint64_t position) {
  std::uint8_t record[kEndRecordSize];
  if (!source_.ReadAt(position, record, sizeof record)) return kZipNoEndRecord;
  std::uint16_t thisDisk = Le16(record + 4);
  std::uint16_t centralDisk = Le16(record + 6);
  std::uint16_t entriesHere = Le16(record + 8);
  std::uint16_t entriesTotal = Le16(record + 10);
  std::uint64_t centralSize = Le32(record + 12);
  std::uint64_t centralOffset = Le32(record + 16);
  // Archives split over disks or whose two counts disagree are refused, as is a directory that
  // would end past the end record.
  if (thisDisk != 0 || centralDisk != 0 || entriesHere != entriesTotal) return kZipBadDirectory;
  if (centralOffset + centralSize > position) return kZipBadDirectory;
  // Data in front of the archive (a self-extracting stub) moves every offset.
  shift_ = position - (centralOffset + centralSize);
  // Example: end record at 1100, directory offset 900 and size 150 give shift_ 50 and a directory
  // spanning 950 to 1100.
  centralStart_ = shift_ + centralOffset;
  centralEnd_ = position;
  entryCount_ = entriesTotal;
  return kZipOk;
}

std::int32_t CZipArchive::ReadCentral(std::uint64_t position, CentralEntry* entry) const {
  std::uint8_t h[kCentralHeaderSize];
  // The fixed header must lie wholly before the end record; the first test keeps the subtraction
  // from wrapping.
  if (position > centralEnd_ || centralEnd_ - position < sizeof h) return kZipBadDirectory;
  if (!source_.ReadAt(position, h, sizeof h)) return kZipReadFailed;
  if (Le32(h) != kCentralSignature) return kZipBadDirectory;
  entry->versionMadeBy = Le16(h + 4);
  entry->flags = Le16(h + 8);
  entry->method = Le16(h + 10);
  // The date word at offset 14 goes in the high half, the time at 12 in the low half, as
  // DosTimeToUnix reads them.
  entry->dosTime = (static_cast<std::uint32_t>(Le16(h + 14)) << 16) | Le16(h + 12);
  entry->crc = Le32(h + 16);
  entry->compSize = Le32(h + 20);
  entry->uncompSize = Le32(h + 24);
  std::uint64_t nameLength = Le16(h + 28);
  // Name, extra and comment lengths; the next header starts right after all three.
  std::uint64_t rest = nameLength + Le16(h + 30) + Le16(h + 32);
  entry->externalAttr = Le32(h + 38);
  entry->localOffset = Le32(h + 42);
  entry->nextPosition = position + sizeof h + rest;
  if (entry->nextPosition > centralEnd_) return kZipBadDirectory;
  // ZipEntry hands sizes out as int32, so larger values are refused.
  if (entry->compSize > INT32_MAX || entry->uncompSize > INT32_MAX) return kZipBadDirectory;
  entry->name.resize(static_cast<std::size_t>(nameLength));
  if (!source_.ReadAt(position + sizeof h, entry->name.data(), entry->name.size())) return kZipReadFailed;
  return kZipOk;
}

// Walks forward to index, from the first entry when it lies behind us. The
// walk starts over after a failure, so a bad entry leaves no half state.
std::int32_t CZipArchive::SeekCentral(std::int32_t index) {
  // A fresh start is needed when no entry is decoded (after open or a failure) or the index lies
  // behind; forward moves continue from current_.
  if (currentIndex_ < 0 || index < currentIndex_) {
    currentIndex_ = -1;
    std::int32_t rc = ReadCentral(centralStart_, &current_);
    if (rc != kZipOk) return rc;
    currentIndex_ = 0;
  }
  while (currentIndex_ < index) {
    // Decoding into a local means current_ is only ever replaced by a complete entry.
    CentralEntry next;
    std::int32_t rc = ReadCentral(current_.nextPosition, &next);
    if (rc != kZipOk) {
      currentIndex_ = -1;
      return rc;
    }
    current_ = std::move(next);
    ++currentIndex_;
  }
  return kZipOk;
}

std::int32_t CZipArchive::ReadLocal(const CentralEntry& central, ZipEntry* entry, ZipEntryData* data) {
  // Local offsets move by the same shift as the directory; a header at or past the directory's
  // start is refused.
  std::uint64_t position = shift_ + central.localOffset;
  std::uint8_t h[kLocalHeaderSize];
  if (position >= centralStart_ || !source_.ReadAt(position, h, sizeof h)) return kZipLocalMismatch;
  std::uint16_t flags = Le16(h + 6);
  std::uint16_t method = Le16(h + 8);
  std::uint16_t nameLength = Le16(h + 26);
  std::uint16_t extraLength = Le16(h + 28);
  // With a data descriptor the local CRC and sizes are not compared, since the real ones follow
  // the data, and the central values are used. Only stored (0) and deflated (8) entries pass, and
  // method and name length must equal the central ones.
  bool sizesFollow = flags & kFlagDataDescriptor;
  bool matches = Le32(h) == kLocalSignature && method == central.method && (method == 0 || method == 8) &&
                 nameLength == central.name.size() &&
                 (sizesFollow || (Le32(h + 14) == central.crc && Le32(h + 18) == central.compSize &&
                                  Le32(h + 22) == central.uncompSize));
  if (!matches) return kZipLocalMismatch;
  // Two different names for one entry would let tools disagree on where it goes.
  std::vector<std::uint8_t> nameAndExtra(nameLength + extraLength);
  if (!source_.ReadAt(position + sizeof h, nameAndExtra.data(), nameAndExtra.size())) return kZipReadFailed;
  if (nameLength > 0 && std::memcmp(central.name.data(), nameAndExtra.data(), nameLength) != 0) {
    return kZipLocalMismatch;
  }

  // Name and attributes come from the central entry; only the timestamps come from the local extra
  // field, overriding the DOS time for each time it carries.
  ZipNameDecoder::Name name = names_.Decode(central.name, central.flags & kFlagUtf8Name, kZipMaxNameChars);
  entry->strName = std::move(name.text);
  entry->bNameLossy = name.lossy;
  entry->nAttr = AttributesOf(central.externalAttr);
  entry->nUnixMode = central.externalAttr >> 16;
  entry->ftModify = entry->ftAccess = entry->ftCreate = DosTimeToUnix(central.dosTime);
  ApplyExtendedTimestamps(nameAndExtra.data() + nameLength, extraLength, entry);
  entry->nCompSize = static_cast<std::int32_t>(central.compSize);
  entry->nUncompSize = static_cast<std::int32_t>(central.uncompSize);

  // Data starts after the local name and extra field, whose lengths can differ from the central
  // ones.
  data->offset = position + sizeof h + nameAndExtra.size();
  data->method = method;
  data->flags = central.flags;
  data->compSize = central.compSize;
  data->uncompSize = central.uncompSize;
  data->crc = central.crc;
  return kZipOk;
}

std::int32_t CZipArchive::GetEntry(std::int32_t index, ZipEntry* entry) {
  // Index -1 asks for the count only: an empty entry whose nIndex is EntryCount.
  if (index == -1) {
    *entry = ZipEntry{};
    entry->nIndex = EntryCount();
    return kZipOk;
  }
  if (index < -1 || index >= EntryCount()) return kZipBadArgument;
  // Any open stream is closed first, even for the cached entry, so a ReadEntry after GetEntry
  // starts that entry's data over.
  CloseEntry();
  if (index == cachedIndex_) {
    *entry = cached_;
    return kZipOk;
  }
  std::int32_t rc = SeekCentral(index);
  if (rc != kZipOk) return rc;
  ZipEntry found;
  found.nIndex = index;
  ZipEntryData data;
  rc = ReadLocal(current_, &found, &data);
  if (rc != kZipOk) return rc;
  // Only the last entry read is cached, with its data location, which ReadEntry uses to open the
  // stream.
  cached_ = std::move(found);
  cachedData_ = data;
  cachedIndex_ = index;
  *entry = cached_;
  return kZipOk;
}

std::int32_t CZipArchive::ReadEntry(std::int32_t index, void* buffer, std::uint32_t size,
                                    std::uint32_t* bytesRead) {
  if (bytesRead) *bytesRead = 0;
  if (index < 0 || index >= EntryCount() || !buffer || size == 0) return kZipBadArgument;
  // A stream is opened for an index other than the open one; GetEntry leaves cachedData_
  // describing that index, whether freshly read or cached.
  if (index != openIndex_) {
    ZipEntry entry;
    std::int32_t rc = GetEntry(index, &entry);
    if (rc != kZipOk) return rc;
    stream_ = std::make_unique<ZipEntryStream>(source_, cachedData_);
    openIndex_ = index;
  }
  std::size_t got = stream_->Read(static_cast<std::uint8_t*>(buffer), size);
  if (bytesRead) *bytesRead = static_cast<std::uint32_t>(got);
  // kZipMore while bytes arrive; a read of zero ends the entry with the stream's result and closes
  // it, so a further call reads the entry from its start.
  if (got > 0) return kZipMore;
  std::int32_t rc = stream_->Result();
  CloseEntry();
  return rc;
}

void CZipArchive::CloseEntry() {
  // Resetting openIndex_ makes the next ReadEntry open a fresh stream.
  stream_.reset();
  openIndex_ = -1;
}
