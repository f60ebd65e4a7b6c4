// Digest helpers against the MD5 test vectors, and the whole-file read.
#include "shell/helpers_digest.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "testing/test_env.h"

namespace {

// Lowercase hex digests of "abc" and of empty input, used by the text, byte and file checks.
constexpr char kMd5OfAbc[] = "900150983cd24fb0d6963f7d28e17f72";
constexpr char kMd5OfNothing[] = "d41d8cd98f00b204e9800998ecf8427e";

TEST(HelpersDigest, TextsAndBytes) {
  EXPECT_EQ(GetStdStringMd5("abc"), kMd5OfAbc);
  EXPECT_EQ(GetMd5Hex("abc", 3), kMd5OfAbc);
  EXPECT_EQ(GetMd5HexA("abc", 3), kMd5OfAbc);
  // A null pointer with length 0 hashes as empty input. A null pointer with a nonzero length gives
  // "" rather than a digest.
  EXPECT_EQ(GetMd5Hex(nullptr, 0), kMd5OfNothing);
  EXPECT_EQ(GetMd5Hex(nullptr, 3), "");
}

TEST(HelpersDigest, StringMd5IsOfTheUtf16LeBytes) {
  // GetStringMd5 hashes the UTF-16LE form of the text, with the low byte of each unit first. For
  // example, "abc" hashes the six bytes of 'a', 0, 'b', 0, 'c', 0.
  EXPECT_EQ(GetStringMd5("abc"), GetMd5Hex("a\0b\0c\0", 6));
  EXPECT_EQ(GetStringMd5("abc"), "ce1473cf80c6b3fda8e3dfc006adc315");
  EXPECT_EQ(GetStringMd5("中文"), GetMd5Hex("\x2D\x4E\x87\x65", 4));
  // Input that is not valid UTF-8 gives "".
  EXPECT_EQ(GetStringMd5("\xFF"), "");
}

TEST(HelpersDigest, FilesAndWhatIsNotARegularFile) {
  const std::string folder = testenv::MakeTempDir("digest");
  testenv::WriteFile(folder + "/abc", "abc");
  testenv::WriteFile(folder + "/empty", "");
  // The explicit length keeps both zero bytes, so the read below must return all 4 bytes.
  const std::string withZeros("a\0b\0", 4);
  testenv::WriteFile(folder + "/zeros", withZeros);
  // The named pipe is a path that exists but is not a regular file.
  ASSERT_EQ(mkfifo((folder + "/fifo").c_str(), 0600), 0);

  EXPECT_EQ(GetFileMd5(folder + "/abc"), kMd5OfAbc);
  EXPECT_EQ(ReadWholeFile(folder + "/zeros"), withZeros);
  // The cases are an empty file, a missing path, the pipe and the folder itself (folder + "").
  // Each gives an empty digest and a read result that tests false.
  for (const char* name : {"/empty", "/missing", "/fifo", ""}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(GetFileMd5(folder + name), "");
    EXPECT_FALSE(ReadWholeFile(folder + name));
  }
}

}  // namespace
