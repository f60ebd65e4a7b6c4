// MD5 digests of bytes, of wide texts as UTF-16LE, and of files.
#include "platform/win/md5.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "testing/test_env.h"

namespace {

// Every case goes through both the string overload and the pointer-and-length overload, so the two
// must agree. The fourth case is built with an explicit length of 6 because it holds NUL bytes; a
// length found by strlen would stop after "a".
TEST(Md5, KnownDigests) {
  struct Case {
    std::string bytes;
    const char* hex;
  };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
      {std::string("a\0b\0c\0", 6), "ce1473cf80c6b3fda8e3dfc006adc315"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hex);
    EXPECT_EQ(win::Md5Hex(c.bytes), c.hex);
    EXPECT_EQ(win::Md5Hex(c.bytes.data(), c.bytes.size()), c.hex);
  }
}

TEST(Md5, WideTextIsDigestedAsUtf16LeBytes) {
  // "abc" widened to UTF-16LE is a,0,b,0,c,0, the same six bytes as the fourth known-digest case.
  EXPECT_EQ(win::Md5HexOfUtf16Le("abc"), win::Md5Hex(std::string("a\0b\0c\0", 6)));
  // 中 is U+4E2D, which UTF-16LE writes low byte first as 0x2D 0x4E.
  EXPECT_EQ(win::Md5HexOfUtf16Le("中"), win::Md5Hex(std::string("\x2D\x4E")));
  // A lone 0xFF byte is not valid UTF-8, and the expected result is an empty string rather than a
  // digest.
  EXPECT_EQ(win::Md5HexOfUtf16Le("\xFF"), "");
}

TEST(Md5, FileDigestMatchesItsBytes) {
  std::string bytes;
  // Truncating (i * 7919) >> 3 to a char spreads values over all byte values; for example, i = 1
  // gives 989, whose low byte is 221.
  for (unsigned i = 0; i < 300000; ++i) bytes += static_cast<char>((i * 7919u) >> 3);
  std::string path = testenv::Root() + "/data.bin";
  testenv::WriteFile(path, bytes);
  EXPECT_EQ(win::FileMd5Hex(path), win::Md5Hex(bytes));

  // Rewriting the same path must replace its content, down to an empty file.
  testenv::WriteFile(path, "abc");
  EXPECT_EQ(win::FileMd5Hex(path), "900150983cd24fb0d6963f7d28e17f72");
  testenv::WriteFile(path, "");
  EXPECT_EQ(win::FileMd5Hex(path), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(Md5, UnreadableFileGivesEmpty) {
  EXPECT_EQ(win::FileMd5Hex(testenv::Root() + "/missing"), "");
  EXPECT_EQ(win::FileMd5Hex(testenv::MakeTempDir()), "");
  EXPECT_EQ(win::FileMd5Hex(""), "");
  // Mode 0 makes the file unreadable only for a non-root effective user. ASSERT stops the test if
  // chmod fails, because an empty digest would then prove nothing.
  if (geteuid() != 0) {  // root reads any file
    std::string locked = testenv::Root() + "/locked";
    testenv::WriteFile(locked, "secret");
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    EXPECT_EQ(win::FileMd5Hex(locked), "");
  }
}

}  // namespace
