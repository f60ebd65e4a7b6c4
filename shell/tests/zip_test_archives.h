// Test archives for the archive reader's tests, written by /usr/bin/python3's
// zipfile module (through zip_fixture.py) or by Info-ZIP's zip, and helpers
// to look at what an unpacking left on disk.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ziptest {

struct Entry {
  std::string name;
  std::string data;  // any bytes
  int repeat = 1;    // data is stored this many times over
  bool stored = false;
  bool gbk = false;  // name stored as GBK with the UTF-8 flag clear
  bool dir = false;
  int mode = -1;          // Unix st_mode with the file type; -1: the default
  std::string nameBytes;  // raw stored name instead of name, when set
  int utf8Flag = -1;      // -1: as the name needs
};

// A change made to the written archive: "crc", "uncomp_size", "comp_size",
// "flip_data" (value: offset into the data), "local_name", "truncate" (value:
// bytes kept, or when negative: bytes dropped from the end).
struct Change {
  std::string kind;
  int entry = 0;
  std::int64_t value = 0;
};

struct Recipe {
  std::vector<Entry> entries;
  std::string prefix;   // bytes in front of the archive
  std::string comment;  // archive comment
  std::size_t trailing = 0;  // zero bytes after it
  bool streamed = false;     // entries with data descriptors
  std::vector<Change> corrupt;

  Recipe WithPrefix(std::string bytes) const;
  Recipe WithComment(std::string text) const;
  Recipe WithTrailing(std::size_t count) const;
  Recipe Streamed() const;
};

// An archive of these entries, changed afterwards by corrupt.
Recipe Of(std::vector<Entry> entries, std::vector<Change> corrupt = {});

// Writes the archive; false (with a test failure added) when the maker fails.
bool MakeArchive(const Recipe& recipe, const std::string& path);
// The same in a new folder of its own; returns the archive's path.
std::string MakeArchive(const Recipe& recipe);

// Runs a program (no shell) in cwd and waits for it; its exit status, or -1.
int RunProgram(const std::vector<std::string>& argv, const std::string& cwd = "");

// Short files as they are; longer ones as their size and CRC-32, so that a
// failed comparison prints something readable.
std::string Content(const std::string& bytes);

// Everything under folder: files map to their Content(), folders to "<dir>",
// links to "<link>" followed by their target.
std::map<std::string, std::string> Tree(const std::string& folder);

// The names directly inside folder.
std::vector<std::string> ListFolder(const std::string& folder);

// Bytes that deflate poorly, the same for a given seed.
std::string NoiseBytes(std::size_t size, std::uint32_t seed);

}  // namespace ziptest
