/*
 * Builds damaged copies of a SQLite file, either by rewriting numbers in its 100-byte header or by
 * cutting it at page boundaries.
 */
#include "testing/sqlite_damage.h"

namespace testenv {

std::size_t SqlitePageSizeOf(const std::string& file) {
  if (file.size() < 18) return 0;
  const unsigned stored = static_cast<unsigned char>(file[16]) << 8 | static_cast<unsigned char>(file[17]);
  // Bytes 16 and 17 hold the size big-endian, and 1 stands for 65536: 0x10 0x00 gives 4096.
  return stored == 1 ? 65536 : stored;
}

std::string WithBigEndian(std::string file, std::size_t offset, std::size_t width, std::uint32_t value) {
  // Writes from the last byte backward, shifting value right each step: width 2 and value 1024
  // give 0x04 0x00.
  for (std::size_t i = width; i-- > 0; value >>= 8) file[offset + i] = static_cast<char>(value & 0xff);
  return file;
}

std::uint32_t BigEndianAt(const std::string& file, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(file[offset + i]);
  return value;
}

std::vector<DamagedFile> SqliteDamages(const std::string& file) {
  std::vector<DamagedFile> damages;
  const std::size_t pageSize = SqlitePageSizeOf(file);
  if (pageSize == 0 || file.size() < 100) return damages;
  // A 3-page file of 4096-byte pages gives cuts at 0, 4096 and 8192; the whole file is not among
  // them.
  for (std::size_t cut = 0; cut < file.size(); cut += pageSize) {
    damages.push_back({"cut to " + std::to_string(cut) + " bytes", file.substr(0, cut)});
  }
  for (std::uint32_t size : {1024u, 1u /* 65536 */}) {
    damages.push_back({"page size field " + std::to_string(size), WithBigEndian(file, 16, 2, size)});
  }
  damages.push_back({"schema cookie changed", WithBigEndian(file, 40, 4, BigEndianAt(file, 40) + 7), true});
  return damages;
}

}  // namespace testenv
