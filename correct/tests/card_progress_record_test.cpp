// The card progress file: its bytes, round trips across work roots, and
// files cut short or damaged, which must load as nothing.
#include "correct/card_progress_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "shell/project_module_controller.h"
#include "testing/test_env.h"

namespace {

// Two work roots: saving under one and loading under the other shows that stored picture paths do
// not carry the root.
const std::string kFixedRoot = "/home/t/.local/share/UDisck";
const std::string kStickRoot = "/media/t/E";

// Four bytes, lowest first: 815 is 0x32F and gives 2F 03 00 00, the bytes that follow the header
// in the seventy-byte example.
std::string U32(std::uint32_t value) {
  std::string out;
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFFu));
  return out;
}

// The UTF-16LE units of an ASCII text.
std::string Units16(const std::string& ascii) {
  // Each char becomes two bytes, itself and then a zero byte, so "AB" gives 41 00 42 00.
  std::string units;
  for (char c : ascii) units += std::string{c, '\0'};
  return units;
}

// A text as the file holds it: count, units, NUL unit.
std::string Text16(const std::string& ascii) {
  // The count is in bytes and includes the NUL unit: "" gives count 2 and six bytes in all, while
  // "AB" gives count 6 and ten bytes.
  const std::string units = Units16(ascii) + std::string(2, '\0');
  return U32(static_cast<std::uint32_t>(units.size())) + units;
}

// The twelve leading bytes the reader accepts, the same ones Save writes at the start of the
// seventy-byte example.
std::string HeaderBytes() { return std::string("\x99\x88\xAA\xBB\xCC\xDD\xEE\xFF\x02\x00\x00\xFF", 12); }

// A file of the given numbers, seven texts and raw map bytes.
std::string FileBytes(std::int32_t number, std::int32_t version, const std::vector<std::string>& texts,
                      const std::string& maps) {
  // The header comes first, then the two numbers as 32-bit values; a negative number goes in as
  // its two's-complement bits.
  std::string out = HeaderBytes() + U32(static_cast<std::uint32_t>(number)) + U32(static_cast<std::uint32_t>(version));
  for (const std::string& text : texts) out += Text16(text);
  return out + maps;
}

// Seven empty texts, as an empty record saves them; each is six bytes.
const std::vector<std::string> kEmptyTexts(7);

// A record with every field set: a non-ASCII package address, pictures under the given root, a
// negative key and an empty answer.
CardProgressRecord Sample(const std::string& root) {
  CardProgressRecord record;
  record.studentNumber = 20230815;
  record.cardVersion = 1;
  record.packageUrl = "http://files.brelo.example/pkg/作业 7.zip";
  record.picA = root + "/Brelo/Data/7/UnitTest/3/9/ab/A.jpg";
  record.picB = root + "/Brelo/Data/7/UnitTest/3/9/ab/B.jpg";
  record.picC = root + "/Brelo/Data/7/UnitTest/3/9/ab/C.jpg";
  record.objectiveAnswers = {{12, "AB"}, {-1, ""}, {3, "D"}};
  record.sevenChooseFiveAnswers = {{71, "G"}, {70, "F"}};
  return record;
}

// Saves into a fresh folder and returns the file's bytes; a failed save is reported, but the test
// goes on.
std::string SavedBytes(const CardProgressRecord& record, const std::string& root) {
  const std::string path = testenv::MakeTempDir("card") + "/VezezeVora.ac";
  EXPECT_TRUE(record.Save(path, root));
  return testenv::ReadFile(path);
}

// Loads bytes from a file into a record that held the sample before.
int LoadBytes(const std::string& bytes, CardProgressRecord& record) {
  const std::string path = testenv::MakeTempDir("card") + "/VezezeVora.ac";
  testenv::WriteFile(path, bytes);
  // The record is filled first so that a failed load has to clear it; a fresh record afterwards
  // shows that Load reset every field.
  record = Sample(kFixedRoot);
  return record.Load(path, kFixedRoot);
}

// A record with only its two numbers: 12 header bytes, 8 for the numbers, 7 empty texts of 6 bytes
// and two zero map counts make 70 bytes.
TEST(CardProgressFile, SeventyByteExampleByteForByte) {
  CardProgressRecord record;
  record.studentNumber = 815;
  record.cardVersion = 3;
  const std::string bytes = SavedBytes(record, kFixedRoot);
  std::string expected("\x99\x88\xAA\xBB\xCC\xDD\xEE\xFF\x02\x00\x00\xFF\x2F\x03\x00\x00\x03\x00\x00\x00", 20);
  for (int i = 0; i < 7; ++i) expected += std::string("\x02\x00\x00\x00\x00\x00", 6);
  expected += std::string(8, '\0');
  ASSERT_EQ(bytes.size(), 70u);
  EXPECT_EQ(bytes, expected);
  // The helpers build the same bytes, so the other tests can rely on them.
  EXPECT_EQ(bytes, FileBytes(815, 3, kEmptyTexts, U32(0) + U32(0)));

  CardProgressRecord read;
  EXPECT_EQ(LoadBytes(bytes, read), 1);
  EXPECT_EQ(read, record) << "empty picture paths stay empty";
}

TEST(CardProgressFile, RoundTripAcrossWorkRoots) {
  CardProgressRecord record = Sample(kFixedRoot);
  record.picC = "/elsewhere/C.jpg";  // not under the root: stored as it is
  const std::string bytes = SavedBytes(record, kFixedRoot);
  // A path under the root is stored without the root, and no part of the file holds the root's
  // units.
  EXPECT_NE(bytes.find(Text16("/Brelo/Data/7/UnitTest/3/9/ab/A.jpg")), std::string::npos);
  EXPECT_EQ(bytes.find(Units16(kFixedRoot)), std::string::npos);
  EXPECT_NE(bytes.find(Text16("/elsewhere/C.jpg")), std::string::npos);

  const std::string path = testenv::MakeTempDir("card") + "/VezezeVora.ac";
  testenv::WriteFile(path, bytes);
  CardProgressRecord read;
  // Loaded under another root, every picture path gains that root, including the one that was
  // stored whole.
  ASSERT_EQ(read.Load(path, kStickRoot), 1);
  CardProgressRecord expected = Sample(kStickRoot);
  expected.picC = kStickRoot + "/elsewhere/C.jpg";
  EXPECT_EQ(read, expected);
}

// Save and Load without a root use GetWorkRoot(); the bytes match a save under the fixed root
// because the root is cut out of the paths.
TEST(CardProgressFile, ProgramWorkRootByDefault) {
  const std::string root = GetWorkRoot();
  ASSERT_FALSE(root.empty());
  const std::string path = testenv::MakeTempDir("card") + "/sub/folder/VezezeVora.ac";
  ASSERT_TRUE(Sample(root).Save(path)) << "folders are created on the way";
  EXPECT_EQ(testenv::ReadFile(path), SavedBytes(Sample(kFixedRoot), kFixedRoot));
  CardProgressRecord read;
  ASSERT_EQ(read.Load(path), 1);
  EXPECT_EQ(read, Sample(root));
}

// Maps are written by ascending key, each as a count followed by a key and a text per entry; -2 is
// stored as 0xFFFFFFFE and still comes first.
TEST(CardProgressFile, MapsInAscendingKeyOrder) {
  CardProgressRecord record;
  record.objectiveAnswers[7] = "B";
  record.objectiveAnswers[-2] = "AC";
  record.objectiveAnswers[2] = "";
  record.sevenChooseFiveAnswers[9] = "E";
  record.sevenChooseFiveAnswers[1] = "A";
  const std::string maps = U32(3) + U32(0xFFFFFFFEu) + Text16("AC") + U32(2) + Text16("") + U32(7) + Text16("B") +
                           U32(2) + U32(1) + Text16("A") + U32(9) + Text16("E");
  EXPECT_EQ(SavedBytes(record, kFixedRoot), FileBytes(0, 0, kEmptyTexts, maps));

  // Read in any order; a key met twice keeps its first text.
  const std::string shuffled = U32(3) + U32(7) + Text16("B") + U32(2) + Text16("X") + U32(2) + Text16("Y") + U32(0);
  CardProgressRecord read;
  // The shuffled first map has keys 7, 2 and 2, and the second map is empty: the result holds 2 as
  // "X" and 7 as "B".
  ASSERT_EQ(LoadBytes(FileBytes(0, 0, kEmptyTexts, shuffled), read), 1);
  EXPECT_EQ(read.objectiveAnswers, (std::map<std::int32_t, std::string>{{2, "X"}, {7, "B"}}));
  EXPECT_TRUE(read.sevenChooseFiveAnswers.empty());
}

// Every proper prefix of a full sample file, from zero bytes up to one byte short of the end, must
// fail and leave a fresh record.
TEST(CardProgressFile, EveryTruncationLoadsAsNothing) {
  const std::string bytes = SavedBytes(Sample(kFixedRoot), kFixedRoot);
  CardProgressRecord read;
  ASSERT_EQ(LoadBytes(bytes, read), 1);
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    SCOPED_TRACE(size);
    EXPECT_EQ(LoadBytes(bytes.substr(0, size), read), 0);
    EXPECT_EQ(read, CardProgressRecord()) << "a failed load leaves a fresh record";
  }
}

TEST(CardProgressFile, DamagedFilesLoadAsNothing) {
  const std::string maps = U32(0) + U32(0);
  // Six empty texts and the empty maps: after start and one text this makes a whole file, as the
  // last check shows.
  const std::string tail = Text16("") + Text16("") + Text16("") + Text16("") + Text16("") + Text16("") + maps;
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The header and the two numbers; each case damages the first text or the maps after it.
  const std::string start = HeaderBytes() + U32(815) + U32(3);
  const std::vector<Case> cases = {
      {"missing file", ""},
      {"a text count beyond the file", start + U32(0xFFFFFFF0u) + std::string(20, '\0')},
      {"a text count past the end", start + U32(static_cast<std::uint32_t>(tail.size() + 2)) + tail},
      {"an odd text count", start + U32(3) + std::string("A\0\0", 3) + tail},
      {"a text without its NUL unit", start + U32(2) + "A" + std::string(1, '\0') + tail},
      {"a zero text count", start + U32(0) + tail},
      {"an unpaired surrogate", start + U32(4) + std::string("\x00\xD8\x00\x00", 4) + tail},
      {"a huge map count", FileBytes(1, 1, kEmptyTexts, U32(0x7FFFFFFFu) + U32(1) + Text16("A"))},
      {"a map count past its entries", FileBytes(1, 1, kEmptyTexts, U32(2) + U32(1) + Text16("A") + U32(0))},
      {"a second map missing", FileBytes(1, 1, kEmptyTexts, U32(0))},
      {"bytes after the maps", FileBytes(1, 1, kEmptyTexts, maps + "x")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CardProgressRecord read = Sample(kFixedRoot);
    const std::string folder = testenv::MakeTempDir("card");
    if (!c.bytes.empty()) testenv::WriteFile(folder + "/VezezeVora.ac", c.bytes);
    EXPECT_EQ(read.Load(folder + "/VezezeVora.ac", kFixedRoot), 0);
    EXPECT_EQ(read, CardProgressRecord());
  }
  // The same file with sound counts loads.
  CardProgressRecord read;
  // Count 4 for "A" plus its NUL unit: the same layout is accepted once the counts are sound.
  EXPECT_EQ(LoadBytes(start + Text16("A") + tail, read), 1);
  EXPECT_EQ(read.packageUrl, "A");
}

TEST(CardProgressFile, OtherMagicsAndVersionsAreRefused) {
  // The two numbers, then the 50 bytes of empty texts and maps that follow an empty file's first
  // 20 bytes.
  const std::string rest = U32(815) + U32(3) + std::string(FileBytes(0, 0, kEmptyTexts, U32(0) + U32(0))).substr(20);
  // The header as three 32-bit words; each refused triple changes exactly one word from the
  // accepted one.
  const std::vector<std::vector<std::uint32_t>> heads = {
      {0xBBAA8899u, 0xFFEEDDCCu, 0xFF000001u}, {0xBBAA8899u, 0xFFEEDDCCu, 0xFF000003u},
      {0xBBAA8899u, 0xFFEEDDCCu, 0x02000000u}, {0xBBAA8899u, 0xFFEEDDCCu, 0u},
      {0xBBAA8898u, 0xFFEEDDCCu, 0xFF000002u}, {0xBBAA8899u, 0xCCDDEEFFu, 0xFF000002u},
  };
  for (const auto& head : heads) {
    SCOPED_TRACE(testing::PrintToString(head));
    CardProgressRecord read;
    EXPECT_EQ(LoadBytes(U32(head[0]) + U32(head[1]) + U32(head[2]) + rest, read), 0);
    EXPECT_EQ(read, CardProgressRecord());
  }
  CardProgressRecord read;
  // Written lowest byte first, this triple gives the same twelve bytes as HeaderBytes.
  EXPECT_EQ(LoadBytes(U32(0xBBAA8899u) + U32(0xFFEEDDCCu) + U32(0xFF000002u) + rest, read), 1);
  EXPECT_EQ(read.studentNumber, 815);
}

// A second save replaces the first one whole: loading gives only the second record, not a mix of
// the two.
TEST(CardProgressFile, SaveReplacesWholeOrReportsFailure) {
  const std::string folder = testenv::MakeTempDir("card");
  const std::string path = folder + "/VezezeVora.ac";
  ASSERT_TRUE(Sample(kFixedRoot).Save(path, kFixedRoot));
  CardProgressRecord second;
  second.studentNumber = 9;
  ASSERT_TRUE(second.Save(path, kFixedRoot));
  CardProgressRecord read;
  ASSERT_EQ(read.Load(path, kFixedRoot), 1);
  EXPECT_EQ(read, second);

  // A text that is not UTF-8 cannot be stored: false, the old file stays.
  CardProgressRecord bad = Sample(kFixedRoot);
  bad.objectiveAnswers[4] = "\xFF";
  EXPECT_FALSE(bad.Save(path, kFixedRoot));
  ASSERT_EQ(read.Load(path, kFixedRoot), 1);
  EXPECT_EQ(read, second);

  // A file where the folder should be: nothing can be written.
  testenv::WriteFile(folder + "/plain", "x");
  // The path passes through a plain file, so neither the folder nor the file can be made.
  EXPECT_FALSE(second.Save(folder + "/plain/VezezeVora.ac", kFixedRoot));
  EXPECT_EQ(testenv::FolderEntries(folder), (std::vector<std::string>{"VezezeVora.ac", "plain"}))
      << "no temporary file is left";
}

}  // namespace
