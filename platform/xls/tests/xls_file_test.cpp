// Whole files: every fixture read back by python3-xlrd, the string table's
// continuation by our strict parser, the compound file by olefile (padding,
// FAT and DIFAT sectors), and saves that fail without harming an old file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/xls/tests/xls_fixtures.h"
#include "platform/xls/tests/xls_read_back.h"
#include "platform/xls/xls_workbook.h"
#include "testing/test_env.h"

namespace {

using xls_test::ExpectedCell;
using xls_test::Fixture;

// The fixtures, each written when a test first asks for its file (every
// test case runs in a process of its own).
class WrittenFixtures : public ::testing::Test {
 protected:
  // The statics are made on the heap once per suite and freed in TearDownTestSuite. paths_ caches
  // each fixture's file, so tests sharing a process write a fixture only once.
  static void SetUpTestSuite() {
    fixtures_ = new std::vector<Fixture>(xls_test::ReadBackFixtures());
    paths_ = new std::map<std::string, std::string>();
    folder_ = new std::string(testenv::MakeTempDir("fixtures"));
  }
  static void TearDownTestSuite() {
    delete fixtures_;
    delete paths_;
    delete folder_;
  }
  // The file of the fixture; empty when it could not be saved.
  static const std::string& PathOf(const std::string& name) {
    // The entry is made before writing is tried. A failed save is therefore cached as an empty
    // path and never retried, and a name that matches no fixture also gives an empty path. The
    // reference stays valid because std::map never moves its elements on insertion.
    auto known = paths_->find(name);
    if (known != paths_->end()) return known->second;
    std::string& path = (*paths_)[name];
    for (Fixture& fixture : *fixtures_) {
      if (fixture.name == name && !xls_test::WriteFixture(fixture, *folder_, &path)) path.clear();
    }
    return path;
  }

  static std::vector<Fixture>* fixtures_;
  static std::map<std::string, std::string>* paths_;
  static std::string* folder_;
};
std::vector<Fixture>* WrittenFixtures::fixtures_ = nullptr;
std::map<std::string, std::string>* WrittenFixtures::paths_ = nullptr;
std::string* WrittenFixtures::folder_ = nullptr;

// Saves every fixture, then reads all the files in one python run in "cells" mode. It checks each
// sheet's name and every cell's kind and value against the fixture. A cell the fixture lacks fails
// at once, and the count check catches cells that are missing.
TEST_F(WrittenFixtures, XlrdReadsEveryFixtureBack) {
  std::vector<std::string> paths;
  for (const Fixture& fixture : *fixtures_) {
    EXPECT_TRUE(fixture.problems.empty()) << fixture.name << ": " << fixture.problems.front();
    ASSERT_FALSE(PathOf(fixture.name).empty()) << fixture.name << " was not saved";
    paths.push_back(PathOf(fixture.name));
  }
  const Json::Value read = xls_test::ReadWithPython("cells", paths);
  ASSERT_TRUE(read.isObject()) << "xls_read.py failed";
  for (const Fixture& fixture : *fixtures_) {
    SCOPED_TRACE(fixture.name);
    const Json::Value& book = read[PathOf(fixture.name)];
    ASSERT_FALSE(book.isMember("error")) << book["error"].asString();
    const Json::Value& sheets = book["sheets"];
    ASSERT_EQ(sheets.size(), fixture.sheets.size());
    for (Json::ArrayIndex s = 0; s < sheets.size(); ++s) {
      const xls_test::ExpectedSheet& expected = fixture.sheets[s];
      EXPECT_EQ(sheets[s]["name"].asString(), expected.name) << "sheet " << s;
      const Json::Value& cells = sheets[s]["cells"];
      EXPECT_EQ(cells.size(), expected.cells.size()) << "sheet " << expected.name;
      for (const Json::Value& cell : cells) {
        // Each cell arrives as an array: row, column, kind, value.
        const std::pair<int, int> at{cell[0].asInt(), cell[1].asInt()};
        auto want = expected.cells.find(at);
        if (want == expected.cells.end()) {
          ADD_FAILURE() << expected.name << ": unexpected cell " << at.first << "," << at.second;
          continue;
        }
        const std::string kind = cell[2].asString();
        switch (want->second.kind) {
          case ExpectedCell::Kind::kText:
            EXPECT_EQ(kind, "text") << at.first << "," << at.second;
            // Texts are compared byte for byte. On a mismatch, the first 200 characters of the
            // read value are printed.
            EXPECT_TRUE(cell[3].isString() && cell[3].asString() == want->second.text)
                << at.first << "," << at.second << ": " << cell[3].toStyledString().substr(0, 200);
            break;
          case ExpectedCell::Kind::kNumber:
            EXPECT_EQ(kind, "number") << at.first << "," << at.second;
            // Numbers must come back exactly, not merely close.
            EXPECT_EQ(cell[3].asDouble(), want->second.number) << at.first << "," << at.second;
            break;
          case ExpectedCell::Kind::kNumError:
            EXPECT_EQ(kind, "error") << at.first << "," << at.second;
            EXPECT_EQ(cell[3].asInt(), 0x24) << at.first << "," << at.second;  // #NUM!
            break;
        }
      }
    }
  }
}

// Parses the raw Workbook stream with our own record reader. No record body may exceed 8224 bytes,
// and the SST must parse without problems. Its total must equal the fixture's text cells, and its
// unique count the distinct texts.
TEST_F(WrittenFixtures, StringTableFollowsTheContinuationRules) {
  for (const Fixture& fixture : *fixtures_) {
    SCOPED_TRACE(fixture.name);
    const std::string stream = xls_test::ReadWorkbookStream(PathOf(fixture.name));
    std::string error;
    const auto records = xls_test::ParseRecords(stream, &error);
    EXPECT_EQ(error, "");
    for (const auto& record : records) EXPECT_LE(record.body.size(), 8224u) << "type " << record.type;
    const xls_test::SharedStrings strings = xls_test::ReadSharedStrings(records);
    for (const std::string& problem : strings.problems) ADD_FAILURE() << problem;
    // Every distinct expected text once, in the order first set.
    std::size_t text_cells = 0;
    // Used as a set; only the keys count.
    std::map<std::string, int> distinct;
    for (const auto& sheet : fixture.sheets) {
      for (const auto& [at, cell] : sheet.cells) {
        if (cell.kind != ExpectedCell::Kind::kText) continue;
        ++text_cells;
        distinct[cell.text] = 1;
      }
    }
    EXPECT_EQ(strings.total, text_cells);
    EXPECT_EQ(strings.texts.size(), distinct.size());
  }
}

// One byte a character when every character is below U+0100.
TEST_F(WrittenFixtures, TextsAreCompressedWhenLatin1Holds) {
  const auto records = xls_test::ParseRecords(xls_test::ReadWorkbookStream(PathOf("texts")), nullptr);
  const xls_test::SharedStrings strings = xls_test::ReadSharedStrings(records);
  ASSERT_TRUE(strings.problems.empty()) << strings.problems.front();
  // ÿ (U+00FF) is the last character that still fits one byte, and Ā (U+0100) the first that needs
  // two. The 32,767 x's are longer than one record body, so they must stay compressed across
  // CONTINUE records as well.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"é café naïve", false}, {"ÿ", false}, {"Ā", true}, {"三年级二班 张伟", true}, {"😀 👩‍🏫 𠀀", true},
      {xls_test::Repeat("x", 32767), false}};
  for (const auto& [text, wide] : cases) {
    auto at = std::find(strings.texts.begin(), strings.texts.end(), text);
    ASSERT_NE(at, strings.texts.end()) << text.substr(0, 40);
    // wide runs parallel to texts, so the found text's index picks its flag.
    EXPECT_EQ(strings.wide[at - strings.texts.begin()], wide) << text.substr(0, 40);
  }
}

TEST_F(WrittenFixtures, SplitsLandWhereTheRulesPutThem) {
  // Each split case puts the middle string's header at header_at in the SST body. The whole header
  // then either moves to the first CONTINUE, or stays and is followed by as many whole characters
  // as fit.
  for (const xls_test::SplitCase& split : xls_test::SplitCases()) {
    SCOPED_TRACE(split.name);
    const auto records = xls_test::ParseRecords(xls_test::ReadWorkbookStream(PathOf(SplitFixtureName(split))), nullptr);
    const xls_test::SharedStrings strings = xls_test::ReadSharedStrings(records);
    ASSERT_TRUE(strings.problems.empty()) << strings.problems.front();
    ASSERT_EQ(strings.texts.size(), 3u);
    ASSERT_GE(strings.record_lengths.size(), 2u);
    EXPECT_EQ(strings.wide[1], split.wide);
    EXPECT_EQ(strings.record_of[0], 0u);
    // header_moves means the second string starts in the first CONTINUE, record 1.
    EXPECT_EQ(strings.record_of[1], split.header_moves ? 1u : 0u);
    if (split.header_moves) {
      // The SST ends with the padding string; nothing of the next header.
      EXPECT_EQ(strings.record_lengths[0], split.header_at);
    } else {
      // The SST is filled as far as whole characters go.
      const std::size_t unit = split.wide ? 2 : 1;
      // For example, a wide string with header_at = 8000 gives 8000 + 3 + (8224 - 8003) / 2 * 2 =
      // 8223. The last byte stays empty because half a character cannot be written.
      EXPECT_EQ(strings.record_lengths[0], split.header_at + 3 + (8224 - split.header_at - 3) / unit * unit);
    }
    const std::string b(split.wide ? "中" : "b");
    EXPECT_EQ(strings.texts[1], xls_test::Repeat(b, split.length));
  }
}

// xlrd decodes each record's part of a text on its own, so a pair split
// across records loses the whole file there; its read-back is in
// XlrdReadsEveryFixtureBack.
TEST_F(WrittenFixtures, SurrogatePairsStayInOneRecord) {
  // Each pair case brings a surrogate pair to the end of a record. The record's length must match
  // the case, and the text must read back whole, which it cannot if the pair's halves land in
  // different records.
  for (const xls_test::PairCase& pair : xls_test::PairCases()) {
    SCOPED_TRACE(pair.name);
    const auto records = xls_test::ParseRecords(xls_test::ReadWorkbookStream(PathOf(PairFixtureName(pair))), nullptr);
    const xls_test::SharedStrings strings = xls_test::ReadSharedStrings(records);
    for (const std::string& problem : strings.problems) ADD_FAILURE() << problem;
    ASSERT_EQ(strings.texts.size(), 3u);
    ASSERT_GT(strings.record_lengths.size(), pair.record);
    EXPECT_TRUE(strings.wide[1]);
    // header_record is the record in which the paired string's header is expected, which can
    // differ from the record whose length is checked.
    EXPECT_EQ(strings.record_of[1], pair.header_record);
    EXPECT_EQ(strings.record_lengths[pair.record], pair.record_length);
    EXPECT_EQ(strings.texts[1], xls_test::PairText(pair));
    EXPECT_EQ(strings.texts[2], "尾巴");
  }
}

// 3000 unique strings give 3000 / 128 + 1 = 24 strings to a group, and 125 groups. The last group
// starts at string 24 * 124 = 2976, which must lie in the final CONTINUE record, so EXTSST has to
// point into CONTINUE records.
TEST_F(WrittenFixtures, ExtSstGroupsStartInContinueRecords) {
  const auto records = xls_test::ParseRecords(xls_test::ReadWorkbookStream(PathOf("many_strings")), nullptr);
  const xls_test::SharedStrings strings = xls_test::ReadSharedStrings(records);
  for (const std::string& problem : strings.problems) ADD_FAILURE() << problem;
  ASSERT_EQ(strings.texts.size(), 3000u);
  EXPECT_EQ(strings.total, 6000u);
  // 3000 strings: 24 to a group, 125 groups over several records.
  EXPECT_GE(strings.record_lengths.size(), 5u);
  EXPECT_EQ(strings.record_of[24 * 124], strings.record_lengths.size() - 1);
}

// Little-endian header fields of a compound file.
std::uint32_t HeaderField(const std::string& file, std::size_t at) { return xls_test::U32(file, at); }

// olefile must see one Workbook stream in 512-byte sectors, with a size and a read length equal to
// the stream we extract. The size must also be at least the mini stream cutoff.
TEST_F(WrittenFixtures, CompoundFilesHoldTheStreamWhole) {
  std::vector<std::string> names = {"one_cell", "texts"};
  for (int fat : xls_test::FatSectorCases()) names.push_back("fat" + std::to_string(fat));
  std::vector<std::string> paths;
  for (const std::string& name : names) paths.push_back(PathOf(name));
  const Json::Value ole = xls_test::ReadWithPython("ole", paths);
  ASSERT_TRUE(ole.isObject()) << "xls_read.py failed";
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const Json::Value& file = ole[PathOf(name)];
    ASSERT_FALSE(file.isMember("error")) << file["error"].asString();
    const std::string stream = xls_test::ReadWorkbookStream(PathOf(name));
    EXPECT_EQ(file["streams"].size(), 1u);
    EXPECT_EQ(file["streams"][0].asString(), "Workbook");
    EXPECT_EQ(file["sector_size"].asInt(), 512);
    EXPECT_EQ(file["size"].asUInt64(), stream.size());
    EXPECT_EQ(file["read"].asUInt64(), stream.size());
    EXPECT_GE(file["size"].asUInt64(), file["mini_cutoff"].asUInt64());  // never in the mini stream
  }
  // A single cell still makes a 4096-byte stream, because the stream is padded to that size.
  EXPECT_EQ(ole[PathOf("one_cell")]["size"].asInt(), 4096);
  for (int fat : xls_test::FatSectorCases()) {
    SCOPED_TRACE(fat);
    const std::string bytes = xls_test::FileBytes(PathOf("fat" + std::to_string(fat)));
    ASSERT_GT(bytes.size(), 512u);
    // The header's DIFAT array holds 109 FAT sector numbers. Beyond that, one DIFAT sector is
    // needed, and its start at 0x44 is the end-of-chain mark 0xFFFFFFFE when there is none.
    EXPECT_EQ(HeaderField(bytes, 0x2C), static_cast<std::uint32_t>(fat));  // FAT sectors
    const std::uint32_t difat = fat > 109 ? 1 : 0;
    EXPECT_EQ(HeaderField(bytes, 0x48), difat);                            // DIFAT sectors
    EXPECT_EQ(HeaderField(bytes, 0x44) == 0xFFFFFFFEu, difat == 0);        // first DIFAT sector
    EXPECT_EQ(ole[PathOf("fat" + std::to_string(fat))]["fat_sectors"].asInt(), fat);
  }
}

// --- failures -----------------------------------------------------------

const std::string kOldBytes = "an old file the teacher keeps";

// One sheet named "s" with text in A1; the book is returned so calls can chain.
XlsWorkbook* SmallBook(XlsWorkbook& book) {
  XlsWorksheet* sheet = book.AddWorksheet("s");
  sheet->Cell(0, 0)->SetWString("value");
  return &book;
}

// A missing folder, a folder given as the file, or a book with no sheet all make the save return
// false. The first failure sets the compound file's error text. The old file's bytes survive, and
// the folder ends with no other entry.
TEST(XlsSaveFailures, MissingFolderOrNoSheetGivesFalseAndWritesNothing) {
  const std::string folder = testenv::MakeTempDir("fail");
  XlsWorkbook book;
  SmallBook(book);
  EXPECT_FALSE(SaveXlsWorkbook(book, folder + "/missing/x.xls"));
  EXPECT_FALSE(book.CompoundFile().ErrorText().empty());
  EXPECT_FALSE(SaveXlsWorkbook(book, folder));  // a folder is no file

  testenv::WriteFile(folder + "/old.xls", kOldBytes);
  XlsWorkbook empty;
  EXPECT_FALSE(SaveXlsWorkbook(empty, folder + "/old.xls"));
  EXPECT_FALSE(SaveXlsWorkbook(empty, folder + "/new.xls"));
  EXPECT_EQ(testenv::ReadFile(folder + "/old.xls"), kOldBytes);
  EXPECT_EQ(testenv::FolderEntries(folder), std::vector<std::string>{"old.xls"});
}

TEST(XlsSaveFailures, CallsOutOfOrderFailAndKeepTheOldFile) {
  const std::string folder = testenv::MakeTempDir("order");
  const std::string path = folder + "/old.xls";
  testenv::WriteFile(path, kOldBytes);
  XlsWorkbook book;
  SmallBook(book);
  XlsCompoundFile& file = book.CompoundFile();
  // Before Create there is no file, so the stream request gives 0.
  EXPECT_EQ(file.MakeWorkbookStream(), 0);  // no file yet
  EXPECT_FALSE(book.Save());
  ASSERT_TRUE(file.Create(path));
  EXPECT_FALSE(book.Save());                // no stream: the file is abandoned
  EXPECT_FALSE(file.IsOpen());
  ASSERT_TRUE(file.Create(path));
  ASSERT_EQ(file.MakeWorkbookStream(), 1);
  EXPECT_EQ(file.MakeWorkbookStream(), 0);  // only one
  file.Close();                             // before Save: thrown away
  EXPECT_EQ(testenv::ReadFile(path), kOldBytes);
  {
    XlsWorkbook dropped;
    SmallBook(dropped);
    ASSERT_TRUE(dropped.CompoundFile().Create(path));
    ASSERT_EQ(dropped.CompoundFile().MakeWorkbookStream(), 1);
  }  // destroyed while open
  EXPECT_EQ(testenv::ReadFile(path), kOldBytes);
  EXPECT_EQ(testenv::FolderEntries(folder), std::vector<std::string>{"old.xls"});

  // Then a save that works replaces it, and a later Close has nothing to do.
  ASSERT_TRUE(SaveXlsWorkbook(book, path));
  // The save has already finished the file, so this Close changes nothing.
  book.CompoundFile().Close();
  // A lone text cell still yields the padded 4096-byte stream, and the folder holds no leftover
  // file.
  EXPECT_EQ(xls_test::ReadWorkbookStream(path).size(), 4096u);
  EXPECT_EQ(testenv::FolderEntries(folder), std::vector<std::string>{"old.xls"});
  // Once a save has finished the file, a second Save on the same book fails.
  EXPECT_FALSE(book.Save());  // the file is finished
}

// Paths are UTF-8 bytes, used as they are.
TEST(XlsSave, ChinesePathsAreUsedAsGiven) {
  const std::string folder = testenv::MakeTempDir("path") + "/三年级 成绩";
  std::filesystem::create_directory(folder);
  XlsWorkbook book;
  SmallBook(book);
  ASSERT_TRUE(SaveXlsWorkbook(book, folder + "/二班 名单.xls"));
  EXPECT_EQ(testenv::FolderEntries(folder), std::vector<std::string>{"二班 名单.xls"});
  EXPECT_EQ(xls_test::ReadWorkbookStream(folder + "/二班 名单.xls").size(), 4096u);
}

// A file size limit makes the kernel refuse the writes part-way.
TEST(XlsSaveFailures, SaveCutShortKeepsTheOldFileByteForByte) {
  const std::string folder = testenv::MakeTempDir("cut");
  const std::string path = folder + "/scores.xls";
  testenv::WriteFile(path, kOldBytes);
  XlsWorkbook book;
  XlsWorksheet* sheet = book.AddWorksheet("big");
  // 200,000 numbers make a stream well over the 512 KiB limit set below.
  for (int row = 0; row < 20000; ++row) {
    for (int column = 0; column < 10; ++column) sheet->Cell(row, column)->SetDouble(row + column / 3.0);
  }
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // Without this, SIGXFSZ would end the test process at the limit. When it is ignored, the write
  // fails with an error instead.
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 512 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool saved = SaveXlsWorkbook(book, path);
  // Restored right after the save, before any expectation runs, so nothing the test writes later
  // is limited.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(saved);
  EXPECT_EQ(testenv::ReadFile(path), kOldBytes);
  EXPECT_EQ(testenv::FolderEntries(folder), std::vector<std::string>{"scores.xls"});
}

// As root every folder is writable; a child takes an unprivileged uid and
// reports by exit code which step went wrong.
TEST(XlsSaveFailures, UnwritableFolderGivesFalseForAnUnprivilegedUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to drop to another uid";
  const std::string folder = testenv::MakeTempDir("locked");
  const std::string locked = folder + "/locked";
  const std::string late = folder + "/late";
  std::filesystem::create_directory(locked);
  std::filesystem::create_directory(late);
  testenv::WriteFile(locked + "/old.xls", kOldBytes);
  testenv::WriteFile(late + "/old.xls", kOldBytes);
  // The child must reach the folders through their parents, and mode 0755 lets uid 65534 pass
  // through them.
  chmod(folder.c_str(), 0755);
  chmod(testenv::Root().c_str(), 0755);
  // Everything belongs to the child's uid, so only the folder's mode stops it.
  for (const std::string& path : {locked, late, locked + "/old.xls", late + "/old.xls"}) {
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0) << path;
  }
  // Read-only for its owner, so neither a new file nor a rename can be made in locked.
  chmod(locked.c_str(), 0555);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The gid is dropped before the uid, since after setuid the process can no longer change it.
    // Each exit code from 10 to 14 names the step that went wrong.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
    XlsWorkbook book;
    SmallBook(book);
    if (SaveXlsWorkbook(book, locked + "/old.xls")) _exit(11);
    if (SaveXlsWorkbook(book, locked + "/new.xls")) _exit(12);
    // Created while the folder was writable, renamed after it was not:
    // the result of the save covers the rename.
    if (!book.CompoundFile().Create(late + "/old.xls") || book.CompoundFile().MakeWorkbookStream() != 1) _exit(13);
    // The child owns late through the chown above, so it can lock the folder itself between Create
    // and Save.
    chmod(late.c_str(), 0555);
    if (book.Save()) _exit(14);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "step " << WEXITSTATUS(status) << " went wrong";
  EXPECT_EQ(testenv::ReadFile(locked + "/old.xls"), kOldBytes);
  EXPECT_EQ(testenv::FolderEntries(locked), std::vector<std::string>{"old.xls"});
  EXPECT_EQ(testenv::ReadFile(late + "/old.xls"), kOldBytes);
  chmod(late.c_str(), 0755);
}

// The sanitizers' allocators do not keep mallinfo's counts.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define XLS_TEST_NO_MALLINFO 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC signals its sanitizers with these macros, while Clang uses __has_feature above.
#define XLS_TEST_NO_MALLINFO 1
#endif

#ifndef XLS_TEST_NO_MALLINFO
// A full export sheet stays small: cells are 24 bytes, texts stored once.
TEST(XlsMemory, FullSheetOfSixtyFiveThousandRowsStaysUnderSixtyFourMegabytes) {
  // uordblks counts the bytes malloc has handed out and not yet freed. It is taken before the book
  // exists, so the difference is the book's.
  const std::size_t before = mallinfo2().uordblks;
  {
    XlsWorkbook book;
    XlsWorksheet* sheet = book.AddWorksheet("full");
    for (int row = 0; row < 65535; ++row) {
      // Only 500 distinct texts, "学生0" to "学生499", so the string table stores each once however
      // many cells use it.
      for (int column = 0; column < 5; ++column) sheet->Cell(row, column)->SetWString("学生" + std::to_string(row % 500));
      for (int column = 5; column < 10; ++column) sheet->Cell(row, column)->SetDouble(row * 0.37 + column);
    }
    // Measured inside the block while the book is still alive.
    const std::size_t used = mallinfo2().uordblks - before;
    // 655,350 cells times sizeof(XlsCell) is a floor that the book's cells alone must reach.
    EXPECT_GT(used, 655350u * sizeof(XlsCell));  // the count sees the cells
    // 64 << 20 is 67,108,864 bytes.
    EXPECT_LT(used, 64u << 20) << used;
    RecordProperty("heap_bytes", std::to_string(used));
  }
}
#endif

}  // namespace
