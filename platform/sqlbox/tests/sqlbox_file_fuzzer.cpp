// Fuzz target for database files from outside (downloaded or damaged): any
// bytes written as a file either fail to open or open into a database whose
// tables can all be read to their end, row by row, without a crash.
//
// SQLite itself is not instrumented and refuses random bytes at its header
// check, so the mutator below damages whole files as disks and downloads do
// (cut short, pages zeroed or torn, header fields wrong), starting from the
// stores' own files the fuzz build writes as seeds (fuzz-seeds/); the
// generic mutations come in now and then.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/sqlbox/db_obj.h"
#include "testing/scratch_folder.h"

namespace {

const std::string& FuzzFilePath() {
  static const testenv::ScratchFolder folder("sqlbox-fuzz");
  static const std::string path = (folder.path().empty() ? std::string(".") : folder.path()) + "/input.db";
  return path;
}

void ReadEveryTable(ZDbObj& db) {
  std::vector<std::string> tables;
  ZSqlite3_StmtObj list;
  if (!ZDbObj::IsOk(db.Select("SELECT name FROM sqlite_master WHERE type='table' LIMIT 16", list))) return;
  while (list.Step() == ZSqlite3_StmtObj::kRow) tables.push_back(list.Column_Text(0));
  for (const std::string& table : tables) {
    ZSqlite3_StmtObj rows;
    if (!ZDbObj::IsOk(db.Select("SELECT * FROM " + ZDbObj::QuoteIdentifier(table) + " LIMIT 256", rows))) continue;
    while (rows.Step() == ZSqlite3_StmtObj::kRow) {
      for (int column = 0; column < rows.ColumnCount(); ++column) (void)rows.Column_Text(column);
    }
  }
  (void)db.IsExistItemInTable("sqlite_master", "name=?", {"x"});
}

constexpr char kMagic[] = "SQLite format 3";  // with its NUL, the first 16 bytes
constexpr std::size_t kHeaderSize = 100;
constexpr std::size_t kSectorSize = 512;  // what a torn write leaves whole

// Offsets of the big-endian header fields a damaged file gets wrong.
struct HeaderField {
  std::size_t offset;
  std::size_t width;
};
constexpr HeaderField kHeaderFields[] = {
    {16, 2},  // page size
    {28, 4},  // page count
    {32, 4},  // first freelist trunk page
    {36, 4},  // freelist page count
    {40, 4},  // schema cookie
    {24, 4},  // change counter, which decides whether the page count is trusted
};

std::uint32_t ReadBigEndian(const uint8_t* at, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value = value << 8 | at[i];
  return value;
}

void WriteBigEndian(uint8_t* at, std::size_t width, std::uint32_t value) {
  for (std::size_t i = width; i-- > 0; value >>= 8) at[i] = static_cast<uint8_t>(value);
}

// The header's page size, or 0 when the input does not start as a database.
std::size_t PageSize(const uint8_t* data, std::size_t size) {
  if (size < kHeaderSize || std::memcmp(data, kMagic, sizeof kMagic) != 0) return 0;
  const std::uint32_t stored = ReadBigEndian(data + 16, 2);
  const std::size_t pageSize = stored == 1 ? 65536 : stored;
  const bool powerOfTwo = pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0;
  return powerOfTwo ? pageSize : 4096;
}

void ChangeHeaderField(uint8_t* data, std::minstd_rand& random) {
  const HeaderField field = kHeaderFields[random() % std::size(kHeaderFields)];
  const std::uint32_t value = ReadBigEndian(data + field.offset, field.width);
  switch (random() % 4) {
    case 0: WriteBigEndian(data + field.offset, field.width, value + 1); break;
    case 1: WriteBigEndian(data + field.offset, field.width, value - 1); break;
    case 2: WriteBigEndian(data + field.offset, field.width, 1u << (random() % (8 * field.width))); break;
    default: WriteBigEndian(data + field.offset, field.width, static_cast<std::uint32_t>(random())); break;
  }
}

// One damage of a database file; the new size.
std::size_t Damage(uint8_t* data, std::size_t size, std::size_t pageSize, std::minstd_rand& random) {
  const std::size_t pages = size / pageSize;
  const std::size_t page = pages ? random() % pages : 0;
  const std::size_t other = pages ? random() % pages : 0;
  switch (random() % 6) {
    case 0:  // cut at a page boundary, the file's header page kept
      return pages > 1 ? pageSize * (1 + random() % (pages - 1)) : size;
    case 1:  // cut inside a page
      return random() % size;
    case 2:  // a page that never reached the disk
      if (pages > 1) std::memset(data + pageSize * (page ? page : 1), 0, pageSize);
      return size;
    case 3:  // a page written where another belongs
      if (pages > 1 && page != other) std::memcpy(data + pageSize * page, data + pageSize * other, pageSize);
      return size;
    case 4: {  // a torn write: one sector of a page from another page
      const std::size_t sectors = pageSize / kSectorSize;
      const std::size_t at = random() % sectors * kSectorSize;
      if (pages > 1 && page != other) std::memcpy(data + pageSize * page + at, data + pageSize * other + at, kSectorSize);
      return size;
    }
    default:
      ChangeHeaderField(data, random);
      return size;
  }
}

}  // namespace

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
  std::minstd_rand random(seed);
  const std::size_t pageSize = PageSize(data, size);
  // A quarter of the time, and for anything that lost its header, the
  // generic byte mutations.
  if (pageSize == 0 || random() % 4 == 0) return LLVMFuzzerMutate(data, size, maxSize);
  return std::min(Damage(data, size, pageSize, random), maxSize);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = FuzzFilePath();
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  ZDbObj db;
  if (db.Open(path) == 0) ReadEveryTable(db);
  db.Close();
  unlink((path + "-journal").c_str());
  return 0;
}
