// What of the worker needs no server: which names from a file list
// may become paths, the marker files' exact bytes, the local scan and the
// comparison with the server's list.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "setup/update/update_markers.h"
#include "setup/update/update_names.h"
#include "setup/update/update_obj.h"
#include "testing/test_env.h"

namespace update {
namespace {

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
    const auto got = JoinBelow("/base", c.name, c.first);
    if (c.expected == nullptr) {
      EXPECT_FALSE(got.has_value()) << c.name << " gave " << got.value_or("");
    } else {
      EXPECT_EQ(got.value_or("<refused>"), c.expected) << c.name;
    }
  }
  EXPECT_FALSE(JoinBelow("/base", std::string("Brelo\\a\0b", 9), "Brelo").has_value());
  EXPECT_EQ(JoinBelow("/base/", "Brelo\\a", "Brelo").value_or(""), "/base/Brelo/a");
}

TEST(UpdateNamesTest, PackageNameIsTheLastSegmentAndMustBePlain) {
  EXPECT_EQ(LastSegment("http://h/brelo/package/setup.run"), "setup.run");
  EXPECT_EQ(LastSegment("http://h/a\\b\\setup.exe"), "setup.exe");
  EXPECT_EQ(LastSegment("http://h/brelo/package/"), "");
  EXPECT_EQ(LastSegment("http://h/brelo/.."), "..");
  EXPECT_EQ(LastSegment("setup"), "setup");
  for (const char* bad : {"", ".", "..", "a/b", "a\\b"}) EXPECT_FALSE(IsPlainFileName(bad)) << bad;
  EXPECT_FALSE(IsPlainFileName(std::string("a\0b", 3)));
  for (const char* good : {"setup.run", "...", ".setup", "安装包.run"}) EXPECT_TRUE(IsPlainFileName(good)) << good;
}

TEST(UpdateNamesTest, FolderNameAndParent) {
  EXPECT_EQ(FolderName("/opt/x/Brelo"), "Brelo");
  EXPECT_EQ(FolderName("/opt/x/Brelo/"), "Brelo");
  EXPECT_EQ(ParentFolder("/opt/x/Brelo/"), "/opt/x");
  EXPECT_EQ(ParentFolder("/Brelo"), "/");
  EXPECT_EQ(ParentFolder("Brelo"), "");
}

TEST(UpdateMarkersTest, WritesTheExactBytesAtomically) {
  const std::string folder = testenv::MakeTempDir("marker");
  ASSERT_TRUE(WriteMarker(folder, kIncrementalMarker, kIncrementalMarkerTag, "/c/Brelo/DownFileList"));
  EXPECT_EQ(testenv::ReadFile(folder + "/ZengLiang.cf"),
            "<最新版本目录>/c/Brelo/DownFileList</最新版本目录>\r\n<END>END</END>\r\n");
  ASSERT_TRUE(WriteMarker(folder, kFullMarker, kFullMarkerTag, "/c/a&b/<x>'\".run"));
  EXPECT_EQ(testenv::ReadFile(folder + "/QuanLiang.cf"),
            "<安装包全路径名>/c/a&amp;b/&lt;x&gt;&apos;&quot;.run</安装包全路径名>\r\n<END>END</END>\r\n");
  // Rewritten whole, and nothing left beside it.
  ASSERT_TRUE(WriteMarker(folder, kFullMarker, kFullMarkerTag, "/d"));
  EXPECT_EQ(testenv::ReadFile(folder + "/QuanLiang.cf"), "<安装包全路径名>/d</安装包全路径名>\r\n<END>END</END>\r\n");
  EXPECT_EQ(testenv::FolderEntries(folder), (std::vector<std::string>{"QuanLiang.cf", "ZengLiang.cf"}));
  EXPECT_FALSE(WriteMarker(folder + "/missing", kFullMarker, kFullMarkerTag, "/d"));
  EXPECT_FALSE(WriteMarker("", kFullMarker, kFullMarkerTag, "/d"));
}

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
  ScanLocalFiles(install + "/", items);
  items = Sorted(items);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].FullPathName, "Brelo\\.hidden");
  EXPECT_EQ(items[1].FullPathName, "Brelo\\brelo");
  EXPECT_EQ(items[1].MD5, "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(items[2].FullPathName, "Brelo\\config\\deep\\a.db");
  EXPECT_EQ(items[2].MD5, "5d41402abc4b2a76b9719d911017c592");
  EXPECT_EQ(items[3].FullPathName, "Brelo\\empty");
  EXPECT_EQ(items[3].MD5, "") << "an empty file has no digest here, so it is fetched again";

  std::vector<sUpdateFileItem> none;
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
  DiffFileLists(local, server, result);
  std::vector<std::string> names;
  for (const auto& r : result) names.push_back(r.FullPathName);
  EXPECT_EQ(names, (std::vector<std::string>{"Brelo\\new", "Brelo\\changed", "Brelo\\upper", "Brelo\\a.dll",
                                             "Brelo\\empty"}));
}

}  // namespace
}  // namespace update
