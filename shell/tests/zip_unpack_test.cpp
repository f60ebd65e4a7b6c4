// Unpacking archives into folders: what lands on disk for sound archives, and
// that hostile or damaged ones fail with a clear result and write nothing
// outside the target folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "shell/tests/zip_test_archives.h"
#include "shell/unzip.h"
#include "shell/zip_reader.h"
#include "testing/test_env.h"

namespace {

using ziptest::Content;
using ziptest::Entry;
using ziptest::Of;
using ziptest::Recipe;
using Tree = std::map<std::string, std::string>;

// Marks a folder in a Tree, where a file would have its contents, so one map can hold both kinds
// of path.
const std::string kDir = "<dir>";

// The target folder sits alone in a parent folder of its own, so anything
// written beside it shows up.
struct Target {
  // Each Target makes a fresh parent folder, so cases never see each other's files.
  std::string parent = testenv::MakeTempDir("parent");
  std::string folder = parent + "/out";
};

// With stored set, the entry's bytes go into the archive without compression.
Entry UnpackFile(std::string name, std::string data, bool stored = false) {
  Entry e;
  e.name = std::move(name);
  e.data = std::move(data);
  e.stored = stored;
  return e;
}

// The names given end with '/', which is one of the two ways the unpacker recognises a folder
// entry.
Entry Folder(std::string name) {
  Entry e;
  e.name = std::move(name);
  e.dir = true;
  return e;
}

// The expectations show a GBK-flagged name coming out as the same UTF-8 path.
Entry GbkFile(std::string name, std::string data) {
  Entry e = UnpackFile(std::move(name), std::move(data));
  e.gbk = true;
  return e;
}

struct GoodCase {
  const char* label;
  Recipe recipe;
  Tree expected;
};

TEST(UnzipFileToFolder, SoundArchivesUnpackExactly) {
  std::string noise = ziptest::NoiseBytes(100000, 7);
  std::string text;
  // 2000 numbered lines give a large, repetitive text, used next to the 100000 noise bytes.
  for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i) + " of the reading task\n";
  // Several cases expect folders that no entry names: "x/y/z/deep.txt" brings x, x/y and x/y/z,
  // and "dir\\file.txt" brings dir. Two entries named "same.txt" leave one file holding the second
  // entry's data.
  GoodCase cases[] = {
      {"stored", Of({UnpackFile("a.txt", "hello", true), UnpackFile("b.bin", noise, true)}), {{"a.txt", "hello"}, {"b.bin", Content(noise)}}},
      {"deflated", Of({UnpackFile("text.txt", text), UnpackFile("noise.bin", noise)}), {{"text.txt", Content(text)}, {"noise.bin", Content(noise)}}},
      {"UTF-8 names",
       Of({UnpackFile("作业/第一课.txt", "一"), UnpackFile("résumé.txt", "r")}),
       {{"作业", kDir}, {"作业/第一课.txt", "一"}, {"résumé.txt", "r"}}},
      {"GBK names",
       Of({GbkFile("作业/第一课.txt", "一"), GbkFile("听力答案.mp3", "mp3")}),
       {{"作业", kDir}, {"作业/第一课.txt", "一"}, {"听力答案.mp3", "mp3"}}},
      {"nested folders",
       Of({Folder("a/"), Folder("a/b/"), UnpackFile("a/b/c.txt", "c"), UnpackFile("x/y/z/deep.txt", "deep"), UnpackFile("empty.txt", "")}),
       {{"a", kDir},
        {"a/b", kDir},
        {"a/b/c.txt", "c"},
        {"x", kDir},
        {"x/y", kDir},
        {"x/y/z", kDir},
        {"x/y/z/deep.txt", "deep"},
        {"empty.txt", ""}}},
      {"data in front and a comment",
       Of({UnpackFile("a.txt", text)}).WithPrefix(std::string(1000, 'M')).WithComment(std::string(20, 'c')),
       {{"a.txt", Content(text)}}},
      {"sizes in data descriptors", Of({UnpackFile("s.txt", text), UnpackFile("t.bin", noise)}).Streamed(),
       {{"s.txt", Content(text)}, {"t.bin", Content(noise)}}},
      {"Windows separators", Of({UnpackFile("dir\\file.txt", "w")}), {{"dir", kDir}, {"dir/file.txt", "w"}}},
      {"a name given twice keeps the last",
       Of({UnpackFile("same.txt", "first"), UnpackFile("same.txt", "second")}),
       {{"same.txt", "second"}}},
  };
  for (const GoodCase& c : cases) {
    SCOPED_TRACE(c.label);
    // MakeArchive's result goes where a path is taken, so the file-path overload runs with default
    // options.
    std::string archive = ziptest::MakeArchive(c.recipe);
    // A new Target per case keeps every tree separate.
    Target target;
    UnzipResult result = UnzipFileToFolder(archive, target.folder);
    EXPECT_TRUE(result) << result.strMessage;
    EXPECT_EQ(result.error, UnzipError::kNone);
    EXPECT_TRUE(result.vecSkipped.empty());
    EXPECT_EQ(ziptest::Tree(target.folder), c.expected);  // also: no temporary files left
    // Only "out" may sit in the parent: nothing is written beside the target.
    EXPECT_EQ(ziptest::ListFolder(target.parent), std::vector<std::string>{"out"});
  }
}

struct BadCase {
  const char* label;
  Recipe recipe;
  UnzipError error;
  std::int32_t zipResult;  // the reader's code behind it
  Tree survivors;          // what stays in the target folder
};

TEST(UnzipFileToFolder, BadArchivesFailAndWriteNothingOutside) {
  Target shared;  // absolute names point beside this target
  std::string text(50000, 'x');
  // A symlink entry whose link text points two levels up; it must be refused whatever it points
  // at.
  Entry link = UnpackFile("link", "../..");
  link.mode = S_IFLNK | 0777;
  Entry fifo = UnpackFile("pipe", "");
  fifo.mode = S_IFIFO | 0644;
  // The name is given as raw bytes with a NUL in the middle; the empty name passed here is not
  // what the archive holds.
  Entry withNul = UnpackFile("", "n");
  withNul.nameBytes = std::string("a\0b", 3);
  Entry badUtf8 = UnpackFile("", "u");
  // Bytes that are not UTF-8, with the UTF-8 flag set, so the name cannot be read as written.
  badUtf8.nameBytes = "\xff.txt";
  badUtf8.utf8Flag = 1;
  Entry bomb = UnpackFile("bomb.bin", std::string(1, '\0'));
  // 20 MiB of zero bytes; with its size declared as 1000 below, the expected result is a size
  // mismatch rather than a large file.
  bomb.repeat = 20 * 1024 * 1024;
  // The optional second list in Of names damage done to the built archive. Only "CRC error" leaves
  // a file behind: good.txt is entry 0 and is finished before bad.txt fails.
  BadCase cases[] = {
      {"parent reference", Of({UnpackFile("../x", "x")}), UnzipError::kUnsafeName, kZipOk, {}},
      {"absolute name", Of({UnpackFile(shared.parent + "/escaped.txt", "x")}), UnzipError::kUnsafeName, kZipOk, {}},
      {"parent reference inside", Of({UnpackFile("a/../../x", "x")}), UnzipError::kUnsafeName, kZipOk, {}},
      {"parent reference with Windows separators", Of({UnpackFile("a\\..\\..\\x", "x")}), UnzipError::kUnsafeName, kZipOk, {}},
      {"NUL in a name", Of({withNul}), UnzipError::kUnsafeName, kZipOk, {}},
      {"invalid UTF-8 name", Of({badUtf8}), UnzipError::kUnsafeName, kZipOk, {}},
      {"name too long", Of({UnpackFile(std::string(300, 'n'), "x")}), UnzipError::kUnsafeName, kZipOk, {}},
      {"link entry", Of({UnpackFile("a.txt", "a"), link}), UnzipError::kLinkEntry, kZipOk, {}},
      {"link then a file through it", Of({link, UnpackFile("link/x.txt", "x")}), UnzipError::kLinkEntry, kZipOk, {}},
      {"FIFO entry", Of({fifo}), UnzipError::kLinkEntry, kZipOk, {}},
      {"truncated archive", Of({UnpackFile("a.txt", ziptest::NoiseBytes(5000, 1))}, {{"truncate", 0, 2000}}),
       UnzipError::kOpenFailed, kZipNoEndRecord, {}},
      {"truncated end record", Of({UnpackFile("a.txt", "a")}, {{"truncate", 0, -5}}),
       UnzipError::kOpenFailed, kZipNoEndRecord, {}},
      {"empty archive", {}, UnzipError::kOpenFailed, kZipNoEndRecord, {}},
      {"local name differs", Of({UnpackFile("a.txt", "a")}, {{"local_name", 0, 0}}),
       UnzipError::kBadEntry, kZipLocalMismatch, {}},
      {"CRC error", Of({UnpackFile("good.txt", "good"), UnpackFile("bad.txt", text)}, {{"crc", 1, 0}}),
       UnzipError::kDamagedEntry, kZipCrcMismatch, {{"good.txt", "good"}}},
      {"stored data changed", Of({UnpackFile("bad.txt", text, true)}, {{"flip_data", 0, 100}}),
       UnzipError::kDamagedEntry, kZipCrcMismatch, {}},
      {"header size below the data", Of({UnpackFile("lie.txt", text)}, {{"uncomp_size", 0, 1000}}),
       UnzipError::kDamagedEntry, kZipSizeMismatch, {}},
      {"header size above the data", Of({UnpackFile("lie.txt", text)}, {{"uncomp_size", 0, 60000}}),
       UnzipError::kDamagedEntry, kZipSizeMismatch, {}},
      {"stored sizes disagree", Of({UnpackFile("lie.txt", text, true)}, {{"uncomp_size", 0, 40000}}),
       UnzipError::kDamagedEntry, kZipSizeMismatch, {}},
      {"compressed size too small", Of({UnpackFile("lie.txt", text)}, {{"comp_size", 0, 20}}),
       UnzipError::kDamagedEntry, kZipInflateFailed, {}},
      {"20 MB of zeros declared as 1000 bytes", Of({bomb}, {{"uncomp_size", 0, 1000}}),
       UnzipError::kDamagedEntry, kZipSizeMismatch, {}},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::string archive = ziptest::MakeArchive(c.recipe);
    Target target;
    UnzipResult result = UnzipFileToFolder(archive, target.folder);
    // The result converts to false for every case.
    EXPECT_FALSE(result);
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(result.nZipResult, c.zipResult);
    // A message is expected exactly when the archive did open, because a failed open returns
    // before any text is set.
    EXPECT_EQ(result.strMessage.empty(), c.error == UnzipError::kOpenFailed) << result.strMessage;
    EXPECT_EQ(ziptest::Tree(target.folder), c.survivors);
    std::vector<std::string> beside = ziptest::ListFolder(target.parent);
    // An empty parent is also accepted: a failure found while checking names comes before the
    // target folder is created.
    EXPECT_TRUE(beside.empty() || beside == std::vector<std::string>{"out"});
  }
  // The absolute name pointed into shared.parent, so this shows it was never written there.
  EXPECT_TRUE(ziptest::ListFolder(shared.parent).empty());
}

TEST(UnzipFileToFolder, NamesTheFailingEntryInItsResult) {
  Entry link = UnpackFile("docs/link", "/etc");
  link.mode = S_IFLNK | 0777;
  std::string archive = ziptest::MakeArchive(Of({UnpackFile("a.txt", "a"), link}));
  Target target;
  UnzipResult result = UnzipFileToFolder(archive, target.folder);
  // The link is the second entry, so its 0-based index is 1.
  EXPECT_EQ(result.nEntry, 1);
  EXPECT_EQ(result.strEntryName, "docs/link");
  EXPECT_NE(result.strMessage.find("docs/link"), std::string::npos);
}

TEST(UnzipFileToFolder, DoesNotFollowALinkAlreadyInTheTarget) {
  Target target;
  std::string outside = testenv::MakeTempDir("outside");
  std::filesystem::create_directories(target.folder);
  // A link already inside the target leads to a folder outside it.
  ASSERT_EQ(symlink(outside.c_str(), (target.folder + "/a").c_str()), 0);
  std::string archive = ziptest::MakeArchive(Of({UnpackFile("a/x.txt", "x")}));

  UnzipResult result = UnzipFileToFolder(archive, target.folder);
  EXPECT_FALSE(result);
  EXPECT_EQ(result.error, UnzipError::kFolderFailed);
  // Reaching "a" through the link counts as failing to create the folder "a", and nothing reaches
  // the outside folder.
  EXPECT_EQ(result.strMessage, "创建文件夹:" + target.folder + "/a 失败");
  EXPECT_TRUE(ziptest::ListFolder(outside).empty());
}

TEST(UnzipFileToFolder, ReplacesALinkInTheTargetInsteadOfWritingThroughIt) {
  Target target;
  std::string outsideFile = testenv::MakeTempDir("outside") + "/victim.txt";
  testenv::WriteFile(outsideFile, "untouched");
  std::filesystem::create_directories(target.folder);
  // f.txt in the target is a link to a file outside it.
  ASSERT_EQ(symlink(outsideFile.c_str(), (target.folder + "/f.txt").c_str()), 0);
  std::string archive = ziptest::MakeArchive(Of({UnpackFile("f.txt", "new")}));

  EXPECT_TRUE(UnzipFileToFolder(archive, target.folder));
  // The outside file keeps its text, and f.txt becomes a plain file holding "new".
  EXPECT_EQ(testenv::ReadFile(outsideFile), "untouched");
  EXPECT_EQ(ziptest::Tree(target.folder), (Tree{{"f.txt", "new"}}));
}

TEST(UnzipFileToFolder, SkipsAFileWhoseNameIsTakenByAFolder) {
  Target target;
  // A folder, with something inside it, already has the name taken.txt.
  std::filesystem::create_directories(target.folder + "/taken.txt/inner");
  std::string archive = ziptest::MakeArchive(Of({UnpackFile("taken.txt", "t"), UnpackFile("next.txt", "n")}));

  UnzipResult result = UnzipFileToFolder(archive, target.folder);
  EXPECT_TRUE(result) << result.strMessage;
  // The file is skipped, named by its path, and the next entry is still unpacked, so the result
  // stays true.
  EXPECT_EQ(result.vecSkipped, std::vector<std::string>{"taken.txt"});
  EXPECT_EQ(ziptest::Tree(target.folder),
            (Tree{{"taken.txt", kDir}, {"taken.txt/inner", kDir}, {"next.txt", "n"}}));
}

TEST(UnzipFileToFolder, FailsWhenAFolderCannotBeCreated) {
  Target target;
  std::filesystem::create_directories(target.folder);
  // A plain file sits where the folder "plain" is needed.
  testenv::WriteFile(target.folder + "/plain", "a file where a folder should go");
  std::string archive = ziptest::MakeArchive(Of({Folder("plain/sub/")}));

  UnzipResult result = UnzipFileToFolder(archive, target.folder);
  EXPECT_FALSE(result);
  EXPECT_EQ(result.error, UnzipError::kFolderFailed);
  // The message names the folder being made, plain/sub, not the file in the way.
  EXPECT_EQ(result.strMessage, "创建文件夹:" + target.folder + "/plain/sub 失败");
}

TEST(UnzipFileToFolder, MissingOrForeignFilesFailToOpen) {
  Target target;
  std::string notZip = testenv::MakeTempDir("plain") + "/notes.zip";
  testenv::WriteFile(notZip, "just some text, no archive");
  struct {
    std::string path;
    std::int32_t code;
  } cases[] = {{target.parent + "/missing.zip", kZipNoFile}, {target.parent, kZipNoFile}, {notZip, kZipNoEndRecord}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    UnzipResult result = UnzipFileToFolder(c.path, target.folder);
    EXPECT_FALSE(result);
    EXPECT_EQ(result.error, UnzipError::kOpenFailed);
    EXPECT_EQ(result.nZipResult, c.code);
  }
  // No folder is created when the archive fails to open.
  EXPECT_TRUE(ziptest::ListFolder(target.parent).empty());
}

TEST(UnzipFileToFolder, ReportsProgressAfterEachFile) {
  // 3 folders and 5 files, folders between the files.
  Recipe recipe = Of({Folder("a/"), UnpackFile("a/1.txt", "1"), UnpackFile("a/2.txt", "2"), Folder("b/"), UnpackFile("b/3.txt", "3"),
                  Folder("c/"), UnpackFile("c/4.txt", ""), UnpackFile("5.txt", "5")});
  std::string archive = ziptest::MakeArchive(recipe);
  Target target;
  std::vector<std::pair<std::int32_t, std::int32_t>> calls;
  UnzipResult result = UnzipFileToFolder(archive, target.folder, [&](std::int32_t index, std::int32_t count) {
    calls.emplace_back(index, count);
  });
  ASSERT_TRUE(result) << result.strMessage;
  // Progress comes only after file entries, carrying their 0-based entry index, with all 8 entries
  // as the count. Entries 0, 3 and 5 are folders, so the calls are 1, 2, 4, 6 and 7.
  EXPECT_EQ(calls, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 8}, {2, 8}, {4, 8}, {6, 8}, {7, 8}}));
}

TEST(UnzipFileToFolder, UnpacksWhatInfoZipMakesAndRefusesItsLinks) {
  std::string source = testenv::MakeTempDir("src");
  std::filesystem::create_directories(source + "/lesson/audio");
  std::filesystem::create_directories(source + "/lesson/empty");
  testenv::WriteFile(source + "/lesson/audio/1.mp3", ziptest::NoiseBytes(30000, 3));
  testenv::WriteFile(source + "/lesson/task.json", "{\"id\":1}");
  std::string archives = testenv::MakeTempDir("zips");
  // The archive is built by the zip program from inside source, so every entry starts with
  // "lesson/".
  ASSERT_EQ(ziptest::RunProgram({"/usr/bin/zip", "-qr", archives + "/plain.zip", "lesson"}, source), 0);
  // The expected tree is read before the link is added, so it does not hold "shortcut".
  Tree expected = ziptest::Tree(source + "/lesson");
  ASSERT_EQ(symlink("audio", (source + "/lesson/shortcut").c_str()), 0);
  // With -y, zip stores the link as a link rather than the folder it points to.
  ASSERT_EQ(ziptest::RunProgram({"/usr/bin/zip", "-qry", archives + "/links.zip", "lesson"}, source), 0);

  Target plain;
  UnzipResult result = UnzipFileToFolder(archives + "/plain.zip", plain.folder);
  ASSERT_TRUE(result) << result.strMessage;
  EXPECT_EQ(ziptest::Tree(plain.folder + "/lesson"), expected);
  EXPECT_EQ(expected.size(), 4u);  // audio, audio/1.mp3, empty, task.json
  EXPECT_EQ(GetZipRootFolder(archives + "/plain.zip"), "lesson");

  Target links;
  result = UnzipFileToFolder(archives + "/links.zip", links.folder);
  EXPECT_FALSE(result);
  EXPECT_EQ(result.error, UnzipError::kLinkEntry);
  EXPECT_EQ(result.strEntryName, "lesson/shortcut");
}

// The root is the first entry's name up to its first '/', or the whole name when it has none.
TEST(GetZipRootFolder, TellsTheFirstEntrysTopFolder) {
  struct {
    const char* label;
    Recipe recipe;
    std::string root;
  } cases[] = {
      {"file inside a top folder", Of({UnpackFile("unit1/task.json", "{}"), UnpackFile("other.txt", "o")}), "unit1"},
      {"folder entry first", Of({Folder("unit2/"), UnpackFile("unit2/a.txt", "a")}), "unit2"},
      {"file at the root", Of({UnpackFile("readme.txt", "r"), UnpackFile("unit3/a.txt", "a")}), "readme.txt"},
      {"GBK name", Of({GbkFile("第一单元/a.txt", "a")}), "第一单元"},
      {"empty archive", {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(GetZipRootFolder(ziptest::MakeArchive(c.recipe)), c.root);
  }
  // A file that does not exist gives the same empty result as an empty archive.
  EXPECT_EQ(GetZipRootFolder(testenv::Root() + "/missing.zip"), "");
}

}  // namespace
