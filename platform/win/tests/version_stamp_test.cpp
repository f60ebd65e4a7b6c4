// Version notes read from program files without running them: a stamped
// helper, its stripped copy, this test program itself, and files that are
// cut short, not ELF, unstamped or damaged in their headers.
#include "platform/win/version_stamp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "testing/test_env.h"
#include "testing/tree_paths.h"

namespace {

// Expected note text of the stamped helper, used both as the wanted result of every successful
// read and as part of the byte pattern NoteHeaderOffset searches for; its non-ASCII characters
// mean a successful read must pass valid multibyte UTF-8 through.
const std::string kStampedVersion = "3.2.1-测试 (build 7)";

// Writes the low width bytes of value at offset at, least significant byte first, with no bounds
// check; for example value 0x1234 with width 2 writes 0x34 then 0x12.
void PutLittle(std::string& bytes, std::size_t at, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// Offset of our note's header (name size, desc size, type) in the file.
std::size_t NoteHeaderOffset(const std::string& file) {
  // Finds the owner name padded with NUL bytes to 8, immediately followed by the stamped text,
  // which pins down this one note in the file.
  std::size_t owner = file.find(std::string("Brelo\0\0\0", 8) + kStampedVersion);
  // The note header (name size, text size, type, 4 bytes each) lies 12 bytes before the owner;
  // npos when the pattern is missing or an offset below 12 would put the header before the start
  // of the file.
  return owner == std::string::npos || owner < 12 ? std::string::npos : owner - 12;
}

TEST(VersionStamp, ReadsTheVersionOfAnotherProgram) {
  // The same text must come from the built helper, from its stripped copy, and from its bytes
  // parsed in memory without a path.
  EXPECT_EQ(win::ReadVersionStamp(testenv::BuildPath(STAMPED_PROGRAM)), kStampedVersion);
  EXPECT_EQ(win::ReadVersionStamp(testenv::BuildPath(STAMPED_PROGRAM) + ".stripped"), kStampedVersion);
  EXPECT_EQ(win::ParseVersionStamp(testenv::ReadFile(testenv::BuildPath(STAMPED_PROGRAM))), kStampedVersion);
}

TEST(VersionStamp, ReadsItsOwnVersion) { EXPECT_EQ(win::OwnVersionStamp(), "9.8.7"); }

TEST(VersionStamp, FilesWithoutAVersionGiveNothing) {
  std::string text = testenv::Root() + "/text";
  testenv::WriteFile(text, "#!/bin/sh\necho not a program\n");
  std::string empty = testenv::Root() + "/empty";
  testenv::WriteFile(empty, "");
  // A program built without a stamp, a shell script, an empty file, a path that does not exist and
  // a directory must all give nullopt rather than an error.
  const std::string paths[] = {testenv::BuildPath(PLAIN_PROGRAM), text, empty, testenv::Root() + "/missing",
                               testenv::Root()};
  for (const std::string& path : paths) {
    EXPECT_EQ(win::ReadVersionStamp(path), std::nullopt) << path;
  }
}

TEST(VersionStamp, TruncatedCopiesGiveNothing) {
  std::string whole = testenv::ReadFile(testenv::BuildPath(STAMPED_PROGRAM));
  ASSERT_GT(whole.size(), 1000u);
  std::string copy = testenv::Root() + "/copy";
  // Sizes chosen around the 64-byte ELF64 file header: 0 and 4 stop inside the magic, 63 is one
  // byte short of the header, 64 is the header alone, and the last two cut off the section table
  // or the note.
  for (std::size_t size : {std::size_t{0}, std::size_t{4}, std::size_t{63}, std::size_t{64},
                           whole.size() / 2, whole.size() - 1}) {
    SCOPED_TRACE(size);
    testenv::WriteFile(copy, whole.substr(0, size));
    EXPECT_EQ(win::ReadVersionStamp(copy), std::nullopt);
    EXPECT_EQ(win::ParseVersionStamp(whole.substr(0, size)), std::nullopt);
  }
}

TEST(VersionStamp, DamagedHeadersGiveNothing) {
  const std::string whole = testenv::ReadFile(testenv::BuildPath(STAMPED_PROGRAM));
  ASSERT_EQ(win::ParseVersionStamp(whole), kStampedVersion);
  const std::size_t note = NoteHeaderOffset(whole);
  ASSERT_NE(note, std::string::npos);
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
  };
  // Offsets follow the ELF64 header: byte 4 is the class, byte 5 the data encoding, 0x28 the
  // section table offset, 0x3A entry size, 0x3C entry count, 0x3E name table index; note + 12 is
  // the first owner byte and note + 20 the first text byte after the 8-byte padded name.
  const Case cases[] = {
      {"32-bit class", [](std::string& f) { f[4] = 1; }},
      {"big-endian", [](std::string& f) { f[5] = 2; }},
      {"not ELF", [](std::string& f) { f[1] = 'X'; }},
      {"section table past the end", [&](std::string& f) { PutLittle(f, 0x28, whole.size(), 8); }},
      {"section table offset overflowing", [](std::string& f) { PutLittle(f, 0x28, ~0ull - 8, 8); }},
      {"no section table", [](std::string& f) { PutLittle(f, 0x28, 0, 8); }},
      {"section entries too small", [](std::string& f) { PutLittle(f, 0x3A, 16, 2); }},
      {"too many sections", [](std::string& f) { PutLittle(f, 0x3C, 0xFFFF, 2); }},
      {"name table index out of range", [](std::string& f) { PutLittle(f, 0x3E, 0xFFF0, 2); }},
      {"note name size huge", [&](std::string& f) { PutLittle(f, note, 0xFFFFFFFF, 4); }},
      {"note text size huge", [&](std::string& f) { PutLittle(f, note + 4, 0xFFFFFFF0, 4); }},
      {"note text size zero", [&](std::string& f) { PutLittle(f, note + 4, 0, 4); }},
      {"other note type", [&](std::string& f) { PutLittle(f, note + 8, 2, 4); }},
      {"other owner", [&](std::string& f) { f[note + 12] = 'b'; }},
      {"control character in the text", [&](std::string& f) { f[note + 20] = '\n'; }},
      {"invalid UTF-8 in the text", [&](std::string& f) { f[note + 20] = '\xFF'; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string damaged = whole;
    c.damage(damaged);
    EXPECT_EQ(win::ParseVersionStamp(damaged), std::nullopt);
  }
}

}  // namespace
