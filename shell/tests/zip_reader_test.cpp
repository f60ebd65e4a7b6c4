// The archive reader's handle routines: opening, entry records, reading data
// in pieces, and the result codes of misuse and damage.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "shell/tests/zip_test_archives.h"
#include "shell/zip_reader.h"
#include "testing/test_env.h"

namespace {

using ziptest::Entry;
using ziptest::Of;
using ziptest::Recipe;

// Builds a recipe entry; stored turns off compression, which the size checks below detect by
// comparing the compressed and uncompressed sizes.
Entry File(std::string name, std::string data, bool stored = false) {
  Entry e;
  e.name = std::move(name);
  e.data = std::move(data);
  e.stored = stored;
  return e;
}

// Deleter that passes every handle opened in a test to ZipClose when it leaves scope, including
// after a failed ASSERT returns early.
struct Closer {
  void operator()(ZipHandle* h) const { ZipClose(h); }
};
using Handle = std::unique_ptr<ZipHandle, Closer>;

// A null from ZipOpen gives an empty Handle, which the tests check with ASSERT_TRUE before using
// it.
Handle Open(const std::string& path) { return Handle(ZipOpen(path)); }

// Reads a whole entry in pieces of pieceSize; the final code goes to *rc.
std::string ReadAll(ZipHandle* h, std::int32_t index, std::uint32_t pieceSize, std::int32_t* rc) {
  std::string out;
  std::vector<char> buffer(pieceSize);
  // The guard caps the loop, so a reader that keeps answering kZipMore fails the test instead of
  // hanging it.
  for (int guard = 0; guard < 1000000; ++guard) {
    std::uint32_t got = 0;
    *rc = ZipReadEntry(h, index, buffer.data(), pieceSize, &got);
    // Bytes are appended before the code is looked at, so data handed back together with the final
    // code is kept.
    out.append(buffer.data(), got);
    if (*rc != kZipMore) return out;
    // Each kZipMore must deliver at least one byte; otherwise the loop could spin without making
    // progress.
    EXPECT_GT(got, 0u);
  }
  ADD_FAILURE() << "reading never ended";
  return out;
}

std::string LessonText() {
  std::string text;
  // 3000 numbered lines come to 40890 bytes of repetitive text (110 + 1080 + 11700 + 28000), which
  // deflates well and takes many pieces to read.
  for (int i = 0; i < 3000; ++i) text += "sentence " + std::to_string(i) + "\n";
  return text;
}

TEST(ZipReader, DescribesEntries) {
  Entry folder;
  folder.name = "unit/";
  folder.dir = true;
  Entry readOnly = File("unit/key.txt", "k");
  readOnly.mode = S_IFREG | 0444;
  std::string text = LessonText();
  // Four entries: an explicit folder, a deflated text, a file given mode 0444, and a stored
  // two-byte file.
  Handle h = Open(ziptest::MakeArchive(Of({folder, File("unit/a.txt", text), readOnly, File("b.bin", "bb", true)})));
  ASSERT_TRUE(h);

  ZipEntry entry;
  // Index -1 describes the archive itself: nIndex carries the entry count and the name is empty.
  ASSERT_EQ(ZipGetEntry(h.get(), -1, &entry), kZipOk);
  EXPECT_EQ(entry.nIndex, 4);
  EXPECT_TRUE(entry.strName.empty());

  // The expected rows show that entries given no mode come back as 0755 for folders and 0644 for
  // files, and that the 0444 file also carries kZipAttrReadOnly.
  struct {
    std::int32_t index;
    std::string name;
    std::uint32_t attr;
    std::int32_t size;
    std::uint32_t mode;
  } expected[] = {
      {0, "unit/", kZipAttrNormal | kZipAttrDirectory, 0, S_IFDIR | 0755},
      {1, "unit/a.txt", kZipAttrNormal, static_cast<std::int32_t>(text.size()), S_IFREG | 0644},
      {2, "unit/key.txt", kZipAttrNormal | kZipAttrReadOnly, 1, S_IFREG | 0444},
      {3, "b.bin", kZipAttrNormal, 2, S_IFREG | 0644},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.name);
    ASSERT_EQ(ZipGetEntry(h.get(), e.index, &entry), kZipOk);
    EXPECT_EQ(entry.nIndex, e.index);
    EXPECT_EQ(entry.strName, e.name);
    EXPECT_EQ(entry.nAttr, e.attr);
    EXPECT_EQ(entry.nUncompSize, e.size);
    EXPECT_EQ(entry.nUnixMode, e.mode);
    EXPECT_FALSE(entry.bNameLossy);
  }
  ASSERT_EQ(ZipGetEntry(h.get(), 1, &entry), kZipOk);
  EXPECT_LT(entry.nCompSize, entry.nUncompSize);  // deflated
  ASSERT_EQ(ZipGetEntry(h.get(), 3, &entry), kZipOk);
  EXPECT_EQ(entry.nCompSize, entry.nUncompSize);  // stored
}

TEST(ZipReader, RefusesBadArguments) {
  Handle h = Open(ziptest::MakeArchive(Of({File("a.txt", "a")})));
  ASSERT_TRUE(h);
  ZipEntry entry;
  char buffer[16];
  // notReader shares h's reader pointer but has 7 as its first field; every routine below answers
  // it with kZipNotReader.
  ZipHandle notReader{7, h->pReader};
  // -2 lies below the archive record at -1, and 1 is one past the only entry.
  EXPECT_EQ(ZipGetEntry(h.get(), -2, &entry), kZipBadArgument);
  EXPECT_EQ(ZipGetEntry(h.get(), 1, &entry), kZipBadArgument);
  EXPECT_EQ(ZipGetEntry(h.get(), 0, nullptr), kZipBadArgument);
  EXPECT_EQ(ZipGetEntry(nullptr, 0, &entry), kZipBadArgument);
  EXPECT_EQ(ZipGetEntry(&notReader, 0, &entry), kZipNotReader);
  // ZipLastResult repeats the code of the call just made.
  EXPECT_EQ(ZipLastResult(), kZipNotReader);
  // The byte-count pointer is left out here; these calls fail on their arguments before any
  // reading happens.
  EXPECT_EQ(ZipReadEntry(h.get(), 1, buffer, sizeof buffer), kZipBadArgument);
  // -1 is accepted for describing the archive but refused for reading.
  EXPECT_EQ(ZipReadEntry(h.get(), -1, buffer, sizeof buffer), kZipBadArgument);
  EXPECT_EQ(ZipReadEntry(h.get(), 0, nullptr, sizeof buffer), kZipBadArgument);
  EXPECT_EQ(ZipReadEntry(&notReader, 0, buffer, sizeof buffer), kZipNotReader);
  EXPECT_EQ(ZipClose(nullptr), kZipBadArgument);
  EXPECT_EQ(ZipClose(&notReader), kZipNotReader);
}

TEST(ZipReader, ReadsAnEntryInPiecesOfAnySize) {
  std::string text = LessonText();
  // 70000 seeded bytes that deflate poorly, stored uncompressed.
  std::string noise = ziptest::NoiseBytes(70000, 11);
  Handle h = Open(ziptest::MakeArchive(Of({File("text.txt", text), File("noise.bin", noise, true)})));
  ASSERT_TRUE(h);
  // Piece sizes range from one byte to far above either entry; 1 << 20 takes a whole entry in a
  // single piece.
  for (std::uint32_t piece : {1u, 1000u, 16384u, 1u << 20}) {
    SCOPED_TRACE(piece);
    std::int32_t rc = 0;
    EXPECT_EQ(ReadAll(h.get(), 0, piece, &rc), text);
    EXPECT_EQ(rc, kZipOk);
    EXPECT_EQ(ReadAll(h.get(), 1, piece, &rc), noise);
    EXPECT_EQ(rc, kZipOk);
  }
}

TEST(ZipReader, ABufferOfTheEntrysSizeTakesItAllThenTheEndIsReported) {
  std::string text = LessonText();
  Handle h = Open(ziptest::MakeArchive(Of({File("text.txt", text)})));
  ASSERT_TRUE(h);
  std::string buffer(text.size(), '\0');
  std::uint32_t got = 0;
  // Even a buffer that holds the whole entry gets kZipMore; the end is reported only by the next
  // call, with kZipOk and zero bytes.
  EXPECT_EQ(ZipReadEntry(h.get(), 0, buffer.data(), buffer.size(), &got), kZipMore);
  EXPECT_EQ(got, text.size());
  EXPECT_EQ(buffer, text);
  EXPECT_EQ(ZipReadEntry(h.get(), 0, buffer.data(), buffer.size(), &got), kZipOk);
  EXPECT_EQ(got, 0u);
}

TEST(ZipReader, ReadsEntriesInAnyOrderAndStartsOverAfterGetEntry) {
  Handle h = Open(ziptest::MakeArchive(Of({File("0.txt", "zero"), File("1.txt", "one"), File("2.txt", "two")})));
  ASSERT_TRUE(h);
  std::int32_t rc = 0;
  // Reading out of directory order still yields each entry's own bytes.
  EXPECT_EQ(ReadAll(h.get(), 2, 64, &rc), "two");
  EXPECT_EQ(ReadAll(h.get(), 0, 64, &rc), "zero");
  EXPECT_EQ(ReadAll(h.get(), 1, 64, &rc), "one");

  // Reading two bytes leaves entry 0 open part way through.
  char first[2];
  ASSERT_EQ(ZipReadEntry(h.get(), 0, first, sizeof first), kZipMore);
  ZipEntry entry;
  ASSERT_EQ(ZipGetEntry(h.get(), 0, &entry), kZipOk);  // closes the open entry
  // After ZipGetEntry, the next read starts the entry from its first byte again instead of going
  // on from the third.
  EXPECT_EQ(ReadAll(h.get(), 0, 64, &rc), "zero");
}

TEST(ZipReader, ReportsDamageWhenTheEntryEnds) {
  std::string text = LessonText();
  struct {
    const char* label;
    ziptest::Change change;
    std::int32_t code;
  } cases[] = {
      {"CRC", {"crc", 0, 0}, kZipCrcMismatch},
      {"declared smaller", {"uncomp_size", 0, 100}, kZipSizeMismatch},
      {"declared larger", {"uncomp_size", 0, static_cast<std::int64_t>(text.size()) + 1}, kZipSizeMismatch},
      {"broken deflate data", {"flip_data", 0, 3}, kZipInflateFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case builds a fresh archive with one change applied after writing: the CRC set to 0,
    // the declared size made too small or one byte too large, or a data byte at offset 3 flipped.
    Handle h = Open(ziptest::MakeArchive(Of({File("t.txt", text)}, {c.change})));
    ASSERT_TRUE(h);
    ZipEntry entry;
    ASSERT_EQ(ZipGetEntry(h.get(), 0, &entry), kZipOk);
    std::int32_t rc = 0;
    // The damage code arrives as ReadAll's final code, after any bytes that came before it.
    std::string data = ReadAll(h.get(), 0, 4096, &rc);
    EXPECT_EQ(rc, c.code);
    EXPECT_LE(data.size(), static_cast<std::size_t>(entry.nUncompSize));  // never past the declared size
  }
}

TEST(ZipReader, FindsTheEndRecordOnlyNearTheEnd) {
  struct {
    const char* label;
    Recipe recipe;
    bool opens;
  } cases[] = {
      {"20-byte comment", Of({File("a.txt", "a")}).WithComment(std::string(20, 'c')), true},
      {"a self-extracting stub in front", Of({File("a.txt", "a")}).WithPrefix(std::string(70000, 'S')), true},
      {"end record 70000 bytes before the end", Of({File("a.txt", "a")}).WithTrailing(70000), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Handle h = Open(ziptest::MakeArchive(c.recipe));
    // A 70000-byte prefix still opens while 70000 trailing bytes do not, so the end record is
    // searched for back from the end of the file, within a bounded distance.
    EXPECT_EQ(h != nullptr, c.opens);
    if (h) {
      std::int32_t rc = 0;
      EXPECT_EQ(ReadAll(h.get(), 0, 16, &rc), "a");
    } else {
      EXPECT_EQ(ZipLastResult(), kZipNoEndRecord);
    }
  }
}

// Changes the end record's fields in place.
std::string PatchEndRecord(std::string bytes, std::size_t field, std::uint16_t value) {
  // rfind takes the last copy of the signature, which is where the end record lies.
  std::size_t end = bytes.rfind("PK\x05\x06");
  // Writes value little-endian, low byte first: 3 becomes the bytes 3 and 0.
  bytes[end + field] = static_cast<char>(value & 0xFF);
  bytes[end + field + 1] = static_cast<char>(value >> 8);
  return bytes;
}

TEST(ZipReader, RefusesAnInconsistentDirectory) {
  std::string sound = testenv::ReadFile(ziptest::MakeArchive(Of({File("a.txt", "a"), File("b.txt", "b")})));
  // Offsets 8 and 10 hold the entry counts on this disk and in total; setting both to 3 keeps them
  // consistent while the directory holds only two records.
  std::string moreEntries = PatchEndRecord(PatchEndRecord(sound, 8, 3), 10, 3);
  // Offset 4 is this disk's number, so 1 claims a second disk; changing only offset 10 makes the
  // two counts differ; 0xFFFF at offset 12 enlarges the directory size until it would reach past
  // the end record.
  struct {
    const char* label;
    std::string bytes;
    std::int32_t openCode;
  } cases[] = {
      {"second disk", PatchEndRecord(sound, 4, 1), kZipBadDirectory},
      {"entries here and in total differ", PatchEndRecord(sound, 10, 3), kZipBadDirectory},
      {"directory past the end record", PatchEndRecord(sound, 12, 0xFFFF), kZipBadDirectory},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ZipOpenMemory(c.bytes.data(), c.bytes.size()), nullptr);
    EXPECT_EQ(ZipLastResult(), c.openCode);
  }
  // A count larger than the directory holds opens, and the missing entry is refused.
  Handle h(ZipOpenMemory(moreEntries.data(), moreEntries.size()));
  ASSERT_TRUE(h);
  ZipEntry entry;
  // Index 2 passes the count check but finds no record; entry 0 still reads afterwards, so the
  // failure leaves the handle usable.
  EXPECT_EQ(ZipGetEntry(h.get(), 1, &entry), kZipOk);
  EXPECT_EQ(ZipGetEntry(h.get(), 2, &entry), kZipBadDirectory);
  EXPECT_EQ(ZipGetEntry(h.get(), 0, &entry), kZipOk);
}

TEST(ZipReader, MemoryAndFileArchivesReadAlike) {
  std::string text = LessonText();
  std::string path = ziptest::MakeArchive(Of({File("x/a.txt", text), File("b.txt", "b")}));
  std::string bytes = testenv::ReadFile(path);
  Handle fromFile = Open(path);
  Handle fromMemory(ZipOpenMemory(bytes.data(), bytes.size()));
  ASSERT_TRUE(fromFile && fromMemory);
  for (std::int32_t i = 0; i < 2; ++i) {
    ZipEntry a, b;
    ASSERT_EQ(ZipGetEntry(fromFile.get(), i, &a), kZipOk);
    ASSERT_EQ(ZipGetEntry(fromMemory.get(), i, &b), kZipOk);
    EXPECT_EQ(a.strName, b.strName);
    std::int32_t rc1 = 0, rc2 = 0;
    // A piece size of 777 puts the piece borders where no power of two would.
    EXPECT_EQ(ReadAll(fromFile.get(), i, 777, &rc1), ReadAll(fromMemory.get(), i, 777, &rc2));
    EXPECT_EQ(rc1, kZipOk);
    EXPECT_EQ(rc2, kZipOk);
  }
}

TEST(ZipReader, TakesTimesFromDosFieldsAndExtendedTimestamps) {
  // TZ is set for the whole process so the DOS date fields, which hold local time, are read as UTC
  // and compare against timegm.
  setenv("TZ", "UTC", 1);
  tzset();
  Handle fromPython = Open(ziptest::MakeArchive(Of({File("a.txt", "a")})));  // 2020-05-17 10:30:44
  ASSERT_TRUE(fromPython);
  ZipEntry entry;
  ASSERT_EQ(ZipGetEntry(fromPython.get(), 0, &entry), kZipOk);
  std::tm tm{};
  // tm_year counts from 1900 and tm_mon from 0.
  tm.tm_year = 120;
  tm.tm_mon = 4;
  tm.tm_mday = 17;
  tm.tm_hour = 10;
  tm.tm_min = 30;
  tm.tm_sec = 44;
  EXPECT_EQ(entry.ftModify, timegm(&tm));
  // With only DOS fields, the access and creation times equal the modification time.
  EXPECT_EQ(entry.ftAccess, entry.ftModify);
  EXPECT_EQ(entry.ftCreate, entry.ftModify);

  // Info-ZIP stores the modification and access times as Unix times.
  std::string source = testenv::MakeTempDir("src");
  testenv::WriteFile(source + "/t.txt", "t");
  // utimbuf takes the access time first and the modification time second; the checks below expect
  // them back in ftAccess and ftModify.
  struct utimbuf times {1500000001, 1600000003};
  ASSERT_EQ(utime((source + "/t.txt").c_str(), &times), 0);
  std::string archive = testenv::MakeTempDir("zips") + "/t.zip";
  // zip runs inside source, so the stored name is the bare t.txt.
  ASSERT_EQ(ziptest::RunProgram({"/usr/bin/zip", "-q", archive, "t.txt"}, source), 0);
  Handle fromInfoZip = Open(archive);
  ASSERT_TRUE(fromInfoZip);
  ASSERT_EQ(ZipGetEntry(fromInfoZip.get(), 0, &entry), kZipOk);
  EXPECT_EQ(entry.ftModify, 1600000003);
  EXPECT_EQ(entry.ftAccess, 1500000001);
}

TEST(ZipReader, OpensOnlyRegularFiles) {
  std::string folder = testenv::MakeTempDir("f");
  std::string fifo = folder + "/pipe.zip";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A missing path, a folder and a FIFO all fail with kZipNoFile.
  for (const std::string& path : {folder + "/missing.zip", folder, fifo}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(ZipOpen(path), nullptr);
    EXPECT_EQ(ZipLastResult(), kZipNoFile);
  }
}

}  // namespace
