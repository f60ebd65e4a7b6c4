// A database file damaged as disks and cut downloads damage them, for the
// tests of whatever opens SQLite files the program wrote or fetched: cut at
// every page boundary, a wrong page size, a changed schema cookie. Bytes
// only: what a test drops with its own database code comes on top.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testenv {

struct DamagedFile {
  std::string name;
  std::string bytes;
  // Whether SQLite can still read every row: only the schema cookie, which
  // makes it read the schema again.
  bool rowsIntact = false;
};

// The page size the file's header gives.
std::size_t SqlitePageSizeOf(const std::string& file);

// `file` with `width` bytes at `offset` replaced by `value`, big-endian as
// SQLite's header holds its numbers.
std::string WithBigEndian(std::string file, std::size_t offset, std::size_t width, std::uint32_t value);
std::uint32_t BigEndianAt(const std::string& file, std::size_t offset);

// Every cut at a page boundary (the empty file too), the page size field
// set to 1024 and to 65536, and the schema cookie changed.
std::vector<DamagedFile> SqliteDamages(const std::string& file);

}  // namespace testenv
