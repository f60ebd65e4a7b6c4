// What of the worker needs no server: which names from a file list
// may become paths, the marker files' exact bytes, the local scan and the
// comparison with the server's list.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/win/md5.h"
#include "setup/update/file_swap.h"
#include "setup/update/update_markers.h"
#include "setup/update/update_names.h"
#include "setup/update/update_obj.h"
#include "setup/update/update_plan.h"
#include "testing/test_env.h"

namespace update {
namespace {

// Each case pairs a list name with the first segment it must start with, and gives the path
// JoinBelow should return below "/base" or nullptr for a refusal. Names are refused for a ".." or
// "." segment, an empty segment from a doubled, trailing or leading separator, an absolute path,
// an empty name, or a first segment other than the one asked for. An empty first part accepts any
// first segment. Dots inside a segment, as in "a..b" or ".hidden", are kept.
TEST(UpdateNamesTest, AcceptsOnlyRelativeNamesBelowTheGivenFirstPart) {
  struct Case {
    const char* name;
    const char* first;
    const char* expected;  // nullptr: refused
  };
  const Case cases[] = {
      {"Brelo\\config\\address.db", "Brelo", "/base/Brelo/config/address.db"},
      {"Brelo/config/address.db", "Brelo", "/base/Brelo/config/address.db"},
      {"Brelo\\brelo", "Brelo", "/base/Brelo/brelo"},
      {"Brelo\\a\\..\\..\\x", "Brelo", nullptr},
      {"..\\x", "Brelo", nullptr},
      {"../x", "", nullptr},
      {"Brelo\\.\\a", "Brelo", nullptr},
      {"Brelo\\\\a", "Brelo", nullptr},
      {"Brelo\\a\\", "Brelo", nullptr},
      {"\\Brelo\\a", "Brelo", nullptr},
      {"/etc/passwd", "", nullptr},
      {"", "", nullptr},
      {"Other\\a", "Brelo", nullptr},   // a sibling of the install folder
      {"brelo\\a", "Brelo", nullptr},   // the first part compares exactly
      {"Brelo", "Brelo", "/base/Brelo"},
      {"Other\\a", "", "/base/Other/a"},  // no first part asked for
      {"a..b\\.hidden", "", "/base/a..b/.hidden"},
  };
  for (const Case& c : cases) {
    // Backslash and slash both split segments, and the result joins them with '/':
    // "Brelo\\config\\address.db" under "/base" gives "/base/Brelo/config/address.db".
    const auto got = JoinBelow("/base", c.name, c.first);
    if (c.expected == nullptr) {
      // value_or("") prints what a wrongly accepted name was joined to.
      EXPECT_FALSE(got.has_value()) << c.name << " gave " << got.value_or("");
    } else {
      // "<refused>" matches no expected path, so a wrong refusal fails with a readable value.
      EXPECT_EQ(got.value_or("<refused>"), c.expected) << c.name;
    }
  }
  // The explicit length 9 keeps the NUL and the byte after it in the name, which a C string would
  // cut off, and such a name is refused.
  EXPECT_FALSE(JoinBelow("/base", std::string("Brelo\\a\0b", 9), "Brelo").has_value());
  // A trailing '/' on the base gives no doubled separator in the joined path.
  EXPECT_EQ(JoinBelow("/base/", "Brelo\\a", "Brelo").value_or(""), "/base/Brelo/a");
}

// A control character would split the lists that name one file a line.
TEST(UpdateNamesTest, NamesWithControlCharactersAreRefused) {
  // The set covers the low range 0x01 to 0x1f, escape and DEL (0x7f); space and bytes from 0x80 up
  // are checked below as allowed.
  const std::string controls[] = {"\n", "\r", "\t", "\x7f", "\x01", "\x1f", "\x1b"};
  for (const std::string& control : controls) {
    // The trace goes through ShownText so a failure message carries no raw control byte.
    SCOPED_TRACE(ShownText(control));
    EXPECT_FALSE(JoinBelow("/base", "Brelo\\readme" + control + "skin", "Brelo").has_value());
    // With an empty first part the name is still refused, so the refusal does not depend on the
    // first-segment comparison.
    EXPECT_FALSE(JoinBelow("/base", "Brelo\\readme" + control, "").has_value());
    EXPECT_FALSE(JoinBelow("/base", "Brelo" + control + "\\readme", "").has_value());
    EXPECT_FALSE(IsPlainFileName("setup" + control + ".run"));
    EXPECT_TRUE(HasControlCharacter("a" + control));
  }
  // Bytes of other scripts and a space are no control characters.
  EXPECT_EQ(JoinBelow("/base", "Brelo\\说明 文件\x80.txt", "Brelo").value_or(""), "/base/Brelo/说明 文件\x80.txt");
  EXPECT_TRUE(IsPlainFileName("安装 包.run"));
  // Tilde, space, 0x80 and 0xff all fall outside the control set.
  EXPECT_FALSE(HasControlCharacter("~ \x80\xff"));
}

TEST(UpdateNamesTest, ShownTextWritesControlCharactersAsPercentCodes) {
  // Each control byte becomes '%' and two uppercase hex digits, so '\n' (0x0a) shows as %0A; other
  // bytes are left alone.
  EXPECT_EQ(ShownText("Brelo\\readme\nskin"), "Brelo\\readme%0Askin");
  // Built with length 8 so the NUL survives: 'a', NUL, CR, TAB, DEL, 0x1f, space and 'b' give
  // "a%00%0D%09%7F%1F b".
  EXPECT_EQ(ShownText(std::string("a\0\r\t\x7f\x1f b", 8)), "a%00%0D%09%7F%1F b");
  // A '%' is not itself escaped, so text already holding "%20" passes through unchanged.
  EXPECT_EQ(ShownText("说明%20.txt"), "说明%20.txt");
}

TEST(UpdateNamesTest, PackageNameIsTheLastSegmentAndMustBePlain) {
  // LastSegment takes what follows the last '/' or '\\', so a trailing separator yields an empty
  // name and ".." comes back as it stands; IsPlainFileName decides whether either may be used.
  EXPECT_EQ(LastSegment("http://h/brelo/package/setup.run"), "setup.run");
  EXPECT_EQ(LastSegment("http://h/a\\b\\setup.exe"), "setup.exe");
  EXPECT_EQ(LastSegment("http://h/brelo/package/"), "");
  EXPECT_EQ(LastSegment("http://h/brelo/.."), "..");
  EXPECT_EQ(LastSegment("setup"), "setup");
  // Refused: empty, "." and "..", and any name holding a separator.
  for (const char* bad : {"", ".", "..", "a/b", "a\\b"}) EXPECT_FALSE(IsPlainFileName(bad)) << bad;
  EXPECT_FALSE(IsPlainFileName(std::string("a\0b", 3)));
  // Three dots, a leading dot and non-ASCII bytes are all plain names.
  for (const char* good : {"setup.run", "...", ".setup", "安装包.run"}) EXPECT_TRUE(IsPlainFileName(good)) << good;
}

// A listed size of 0 is the unknown size (DownloadBound below gives it the ceiling); "m" is a
// digest that no file here matches.
sUpdateFileItem Item(const std::string& name, std::int32_t size = 0, const std::string& md5 = "m") {
  sUpdateFileItem item;
  item.FullPathName = name;
  item.MD5 = md5;
  item.Size = size;
  return item;
}

// Both flows plan with the same check: the forced one below the install
// folder's parent, its first part the install folder's name; the optional
// one below the work folder, any first part.
TEST(PlanFilesTest, AListNamingAControlCharacterIsRefusedWhole) {
  struct Flow {
    const char* what;
    std::string base;
    std::string firstPart;
  };
  // The forced flow joins below "/opt" and requires "Brelo" as the first segment; the optional
  // flow joins below the DownFileList work folder with any first segment.
  const Flow flows[] = {{"forced", "/opt", "Brelo"}, {"optional", "/cache/Brelo/DownFileList", ""}};
  // Each refusal is a fixed prefix followed by the name through ShownText, so the control appears
  // as its percent code.
  const std::pair<std::string, const char*> cases[] = {
      {"Brelo\\readme\nskin", "文件名无效:Brelo\\readme%0Askin"},
      {"Brelo\\readme\rskin", "文件名无效:Brelo\\readme%0Dskin"},
      {"Brelo\\readme\tskin", "文件名无效:Brelo\\readme%09skin"},
      {"Brelo\\readme\x7fskin", "文件名无效:Brelo\\readme%7Fskin"},
      {"Brelo\\readme\x01", "文件名无效:Brelo\\readme%01"},
  };
  for (const Flow& flow : flows) {
    for (const auto& [name, refusal] : cases) {
      SCOPED_TRACE(std::string(flow.what) + " " + refusal);
      // Listed but unchanged is enough: the list is refused whole.
      const std::vector<sUpdateFileItem> listed = {Item("Brelo\\a.txt"), Item(name)};
      // The bad name is listed but not in the changed set, showing that PlanFiles checks every
      // listed name.
      const std::vector<sUpdateFileItem> changed = {Item("Brelo\\a.txt")};
      std::string refused;
      // A refused list gives no plan at all and leaves the reason in refused.
      EXPECT_FALSE(PlanFiles(flow.base, flow.firstPart, listed, changed, &refused).has_value());
      EXPECT_EQ(refused, refusal);
      // Because the name went through ShownText, the reason cannot break the log line.
      EXPECT_EQ(refused.find_first_of("\r\n"), std::string::npos) << "one log line";
    }
    // Without it the same list plans.
    std::string refused;
    const std::vector<sUpdateFileItem> listed = {Item("Brelo\\a.txt"), Item("Brelo\\readme skin")};
    // A space is not a control character, so this list plans, one entry per changed item.
    const auto plan = PlanFiles(flow.base, flow.firstPart, listed, listed, &refused);
    ASSERT_TRUE(plan.has_value()) << refused;
    EXPECT_EQ(plan->size(), 2u);
  }
}

class DownloadRoomTest : public ::testing::Test {
 protected:
  // Each hook is reset after every test, so a ceiling of 0 (the product's) and the real free-space
  // and statvfs queries are in force for the next one.
  void TearDown() override {
    SetDownloadCeilingForTesting(0);
    SetFreeSpaceQueryForTesting(nullptr);
    SetStatvfsForTesting(nullptr);
  }
};

TEST_F(DownloadRoomTest, EveryDownloadIsBoundedByItsKnownSizeAndTheCeiling) {
  struct Case {
    std::int32_t listed;
    std::int64_t ceiling;  // 0: the product's
    std::int64_t bound;
  };
  // DownloadBound keeps a positive listed size not above the ceiling, and otherwise gives the
  // ceiling: 5000 under 4096 becomes 4096, while 0, -5 and INT32_MAX under the default all become
  // kDownloadCeiling.
  const Case cases[] = {
      {100, 0, 100},
      {0, 0, kDownloadCeiling},  // unknown: the ceiling, not 0
      {-5, 0, kDownloadCeiling},
      {INT32_MAX, 0, kDownloadCeiling},
      {100, 4096, 100},
      {5000, 4096, 4096},
      {0, 4096, 4096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.listed) + " under " + std::to_string(c.ceiling));
    SetDownloadCeilingForTesting(c.ceiling);
    EXPECT_EQ(DownloadBound(c.listed), c.bound);
  }
  SetDownloadCeilingForTesting(0);
  // With the override cleared the ceiling is 1 << 30 bytes, 1 GiB.
  EXPECT_EQ(DownloadCeiling(), std::int64_t{1} << 30);
}

// What is still to fetch: the known sizes, less parts that will be
// continued; a whole checked download waiting from an earlier run needs none.
TEST_F(DownloadRoomTest, TheBytesToFetchCountKnownSizesLessPartsToContinue) {
  const std::string folder = testenv::MakeTempDir("room");
  // Every item lists the digest of these bytes, so a part holding them is a whole download that
  // passes the check.
  const std::string bytes(1000, 'x');
  struct Case {
    const char* what;
    std::int32_t listed;
    const char* part;  // null: none
    std::int64_t toFetch;
  };
  const std::string shortPart(300, 'x');
  const std::string wrongWhole(1000, 'y');
  const std::string longPart(1500, 'x');
  // Traced: listed 1000 with a 300-byte part needs 1000 - 300 = 700; a 1000-byte part with another
  // digest, or a 1500-byte part longer than the bound, is not continued and needs the full 1000; a
  // part matching the digest needs 0; an unknown size counts 0 whatever the part.
  const Case cases[] = {
      {"unknown size", 0, nullptr, 0},
      {"unknown size with a part", 0, shortPart.c_str(), 0},
      {"no part", 1000, nullptr, 1000},
      {"a part to continue", 1000, shortPart.c_str(), 700},
      {"a whole part of other bytes", 1000, wrongWhole.c_str(), 1000},
      {"a part longer than the bound", 1000, longPart.c_str(), 1000},
      {"the checked download", 1000, bytes.c_str(), 0},
  };
  std::vector<sUpdateFileItem> items;
  std::vector<PlannedFile> plan;
  // Each PlannedFile keeps a pointer to items.back(), so the vector must not reallocate while
  // cases are added.
  items.reserve(std::size(cases));
  std::int64_t sum = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string target = folder + "/" + c.what;
    if (c.part) testenv::WriteFile(target + kTemporarySuffix, c.part);
    items.push_back(Item(c.what, c.listed, win::Md5Hex(bytes)));
    const std::vector<PlannedFile> one{{&items.back(), target}};
    EXPECT_EQ(BytesToFetch(one), c.toFetch);
    plan.push_back(one[0]);
    sum += c.toFetch;
  }
  // The whole plan needs the sum of the single-entry answers.
  EXPECT_EQ(BytesToFetch(plan), sum);
  SetDownloadCeilingForTesting(600);
  // No part exists at this path, so the whole bound is needed: 1000 capped by the ceiling gives
  // 600.
  EXPECT_EQ(BytesStillToFetch(1000, folder + "/no part"), 600) << "never more than the ceiling";
  // The 300-byte part is taken off the capped bound: 600 - 300 = 300, not 1000 - 300.
  EXPECT_EQ(BytesStillToFetch(1000, folder + "/a part to continue" + kTemporarySuffix), 300);
}

TEST_F(DownloadRoomTest, TooLittleRoomIsRefusedWithWhatIsNeededAndWhatThereIs) {
  std::vector<std::string> asked;
  std::optional<std::uint64_t> free;
  // The fake records each folder asked about and answers with whatever free holds at that moment.
  SetFreeSpaceQueryForTesting([&](const std::string& folder) {
    asked.push_back(folder);
    return free;
  });
  const std::int64_t bytes = 10 << 20;
  const std::uint64_t needed = static_cast<std::uint64_t>(bytes + kFreeSpaceMargin);
  free = needed;
  // Free space equal to the need is no shortage; only one byte less is.
  EXPECT_FALSE(CheckRoom("/opt/Brelo", bytes).has_value()) << "exactly enough";
  free = needed - 1;
  const auto shortage = CheckRoom("/opt/Brelo", bytes);
  ASSERT_TRUE(shortage.has_value());
  EXPECT_EQ(shortage->needed, needed);
  EXPECT_EQ(shortage->available, needed - 1);
  // Each CheckRoom call asked about the given folder once.
  EXPECT_EQ(asked, (std::vector<std::string>{"/opt/Brelo", "/opt/Brelo"}));
  // 42 MB needed, a hair under it there: rounded so the text shows the gap.
  EXPECT_EQ(RoomLogLine(*shortage, "/opt/Brelo"), "磁盘空间不足:需要42.0MB，可用41.9MB:/opt/Brelo");
  // The available figure is rounded down, so 42.0MB less one byte shows 41.9MB; the user message
  // carries the same two figures.
  EXPECT_EQ(RoomMessage(*shortage), "磁盘空间不足，更新需要42.0MB可用空间，现有41.9MB。请清理磁盘后重试。");
  // The needed figure is rounded up: 2^30 + 1 bytes is just over 1024 MB and shows as 1024.1MB,
  // while 0 shows 0.0MB.
  EXPECT_EQ(RoomLogLine({(std::uint64_t{1} << 30) + 1, 0}, "/x"), "磁盘空间不足:需要1024.1MB，可用0.0MB:/x");
  // Downloads of unknown sizes only: no known byte, and the margin still
  // asked, for they write all the same (an update with nothing to fetch does
  // not ask).
  free = static_cast<std::uint64_t>(kFreeSpaceMargin) - 1;
  EXPECT_TRUE(CheckRoom("/opt/Brelo", 0).has_value());
  // A volume that cannot be asked does not stop the update.
  free = std::nullopt;
  // An unanswered query means no shortage, even for 2^50 bytes.
  EXPECT_FALSE(CheckRoom("/opt/Brelo", INT64_C(1) << 50).has_value());
}

// statvfs's answer read: f_bavail blocks of f_frsize bytes, and unknown
// room when the file system states no sizes at all (f_blocks 0, as a FUSE
// file system without a statfs handler answers), which stops nothing.
TEST_F(DownloadRoomTest, AFileSystemThatStatesNoSizesHasUnknownRoomNotNone) {
  struct Case {
    const char* what;
    fsblkcnt_t blocks;
    fsblkcnt_t available;
    std::optional<std::uint64_t> free;
    bool shortage;  // for 10 MB to fetch
  };
  // Free space is f_bavail times f_frsize: 10 blocks of 4096 give 40960 bytes, too few for 10 MB;
  // 2^20 blocks give 4096 << 20 bytes, enough; f_blocks 0 gives no answer at all.
  const Case cases[] = {
      {"no sizes stated", 0, 0, std::nullopt, false},
      {"full", 1000, 0, 0, true},
      {"some room", 1000, 10, 10 * 4096, true},
      {"room enough", 1 << 20, 1 << 20, std::uint64_t{4096} << 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetStatvfsForTesting([&](const char*, struct statvfs* answer) {
      *answer = {};
      answer->f_bsize = answer->f_frsize = 4096;
      answer->f_blocks = c.blocks;
      answer->f_bfree = answer->f_bavail = c.available;
      return 0;
    });
    EXPECT_EQ(FreeSpaceOf("/opt/Brelo"), c.free);
    // CheckRoom reaches the hooked statvfs, so an unknown answer again stops nothing.
    EXPECT_EQ(CheckRoom("/opt/Brelo", 10 << 20).has_value(), c.shortage);
  }
}

TEST_F(DownloadRoomTest, TheFreeSpaceIsThatOfTheNearestFolderThatExists) {
  const std::string folder = testenv::MakeTempDir("volume");
  testenv::WriteFile(folder + "/file", "x");
  ASSERT_TRUE(FreeSpaceOf(folder).has_value());
  EXPECT_GT(*FreeSpaceOf(folder), 0u);
  // A folder not made yet, a path below a regular file and a path under a missing top folder all
  // get an answer from the nearest folder up the path that exists.
  for (const std::string& below : {folder + "/not/made/yet", folder + "/file/x", std::string("/not-a-folder-here/a")}) {
    SCOPED_TRACE(below);
    EXPECT_TRUE(FreeSpaceOf(below).has_value());
  }
}

TEST(UpdateNamesTest, FolderNameAndParent) {
  // A trailing '/' is ignored; the parent of "/Brelo" is "/", and a bare name has none.
  EXPECT_EQ(FolderName("/opt/x/Brelo"), "Brelo");
  EXPECT_EQ(FolderName("/opt/x/Brelo/"), "Brelo");
  EXPECT_EQ(ParentFolder("/opt/x/Brelo/"), "/opt/x");
  EXPECT_EQ(ParentFolder("/Brelo"), "/");
  EXPECT_EQ(ParentFolder("Brelo"), "");
}

TEST(UpdateMarkersTest, WritesTheExactBytesAtomically) {
  const std::string folder = testenv::MakeTempDir("marker");
  // WriteMarker writes "<tag>value</tag>" and "<END>END</END>", each ended by CRLF, into the named
  // file in the folder.
  ASSERT_TRUE(WriteMarker(folder, kIncrementalMarker, kIncrementalMarkerTag, "/c/Brelo/DownFileList"));
  EXPECT_EQ(testenv::ReadFile(folder + "/ZengLiang.cf"),
            "<最新版本目录>/c/Brelo/DownFileList</最新版本目录>\r\n<END>END</END>\r\n");
  // &, <, >, ' and " in the value are written as XML entities.
  ASSERT_TRUE(WriteMarker(folder, kFullMarker, kFullMarkerTag, "/c/a&b/<x>'\".run"));
  EXPECT_EQ(testenv::ReadFile(folder + "/QuanLiang.cf"),
            "<安装包全路径名>/c/a&amp;b/&lt;x&gt;&apos;&quot;.run</安装包全路径名>\r\n<END>END</END>\r\n");
  // Rewritten whole, and nothing left beside it.
  ASSERT_TRUE(WriteMarker(folder, kFullMarker, kFullMarkerTag, "/d"));
  // The shorter rewrite leaves no tail of the longer earlier content.
  EXPECT_EQ(testenv::ReadFile(folder + "/QuanLiang.cf"), "<安装包全路径名>/d</安装包全路径名>\r\n<END>END</END>\r\n");
  // Only the two markers remain: no temporary file from the writes is left beside them.
  EXPECT_EQ(testenv::FolderEntries(folder), (std::vector<std::string>{"QuanLiang.cf", "ZengLiang.cf"}));
  // A missing folder or an empty folder path makes the write fail.
  EXPECT_FALSE(WriteMarker(folder + "/missing", kFullMarker, kFullMarkerTag, "/d"));
  EXPECT_FALSE(WriteMarker("", kFullMarker, kFullMarkerTag, "/d"));
}

// Sorting by name keeps the checks free of the directory walk's order.
std::vector<sUpdateFileItem> Sorted(std::vector<sUpdateFileItem> items) {
  std::sort(items.begin(), items.end(),
            [](const sUpdateFileItem& a, const sUpdateFileItem& b) { return a.FullPathName < b.FullPathName; });
  return items;
}

TEST(ScanLocalFilesTest, NamesFilesAsTheListDoesAndSkipsDotFolders) {
  const std::string root = testenv::MakeTempDir("scan");
  const std::string install = root + "/Brelo";
  std::filesystem::create_directories(install + "/config/deep");
  std::filesystem::create_directories(install + "/.git");
  testenv::WriteFile(install + "/brelo", "abc");
  testenv::WriteFile(install + "/config/deep/a.db", "hello");
  testenv::WriteFile(install + "/.hidden", "kept");
  testenv::WriteFile(install + "/empty", "");
  testenv::WriteFile(install + "/.git/skipped", "x");

  std::vector<sUpdateFileItem> items;
  // Names start with the install folder's own name and join segments with '\\', as the server's
  // list does, even though the folder is given with a trailing '/'.
  ScanLocalFiles(install + "/", items);
  items = Sorted(items);
  // Folders themselves are not listed, and the .git folder's content is skipped, while the dot
  // file at the top is kept.
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].FullPathName, "Brelo\\.hidden");
  EXPECT_EQ(items[1].FullPathName, "Brelo\\brelo");
  // The lowercase hex digest of the "abc" written to this file.
  EXPECT_EQ(items[1].MD5, "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(items[2].FullPathName, "Brelo\\config\\deep\\a.db");
  EXPECT_EQ(items[2].MD5, "5d41402abc4b2a76b9719d911017c592");
  EXPECT_EQ(items[3].FullPathName, "Brelo\\empty");
  EXPECT_EQ(items[3].MD5, "") << "an empty file has no digest here, so it is fetched again";

  std::vector<sUpdateFileItem> none;
  // An empty path and a missing folder add nothing.
  ScanLocalFiles("", none);
  ScanLocalFiles(root + "/missing", none);
  EXPECT_TRUE(none.empty());
}

TEST(DiffFileListsTest, TakesMissingAndDifferingFilesByExactComparison) {
  auto item = [](const char* name, const char* md5) {
    sUpdateFileItem i;
    i.FullPathName = name;
    i.MD5 = md5;
    return i;
  };
  const std::vector<sUpdateFileItem> local = {
      item("Brelo\\same", "900150983cd24fb0d6963f7d28e17f72"),
      item("Brelo\\changed", "900150983cd24fb0d6963f7d28e17f72"),
      item("Brelo\\upper", "900150983cd24fb0d6963f7d28e17f72"),
      item("Brelo\\A.dll", "900150983cd24fb0d6963f7d28e17f72"),
      item("Brelo\\empty", ""),
      item("Brelo\\only-local", "900150983cd24fb0d6963f7d28e17f72"),
  };
  const std::vector<sUpdateFileItem> server = {
      item("Brelo\\new", "5d41402abc4b2a76b9719d911017c592"),
      item("Brelo\\same", "900150983cd24fb0d6963f7d28e17f72"),
      item("Brelo\\changed", "5d41402abc4b2a76b9719d911017c592"),
      item("Brelo\\upper", "900150983CD24FB0D6963F7D28E17F72"),
      item("Brelo\\a.dll", "900150983cd24fb0d6963f7d28e17f72"),
      item("Brelo\\empty", "d41d8cd98f00b204e9800998ecf8427e"),
  };
  std::vector<sUpdateFileItem> result;
  // Server entries missing locally or whose digest differs are appended to result; files only
  // local never appear.
  DiffFileLists(local, server, result);
  std::vector<std::string> names;
  for (const auto& r : result) names.push_back(r.FullPathName);
  // Server order is kept; "upper" differs only in hex case and is still taken, "a.dll" matches no
  // name since "A.dll" differs in case, and "empty" is taken because its local digest is empty.
  EXPECT_EQ(names, (std::vector<std::string>{"Brelo\\new", "Brelo\\changed", "Brelo\\upper", "Brelo\\a.dll",
                                             "Brelo\\empty"}));
}

}  // namespace
}  // namespace update
