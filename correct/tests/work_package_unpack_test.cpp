// Unpacking a submission's "Res.zip" into its Res folder, on archives made by
// python3's zipfile: any top folder becomes Res, an archive that is unsafe,
// cut short or without a top folder fails with nothing written outside the
// submission's folder, and a Res folder that loads is used as it is.
#include "correct/work_package.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "shell/tests/zip_test_archives.h"
#include "testing/test_env.h"

namespace {

namespace fs = std::filesystem;
using ziptest::Entry;

Entry File(const std::string& name, const std::string& data) {
  Entry entry;
  entry.name = name;
  entry.data = data;
  return entry;
}

// An entry whose stored name is exactly these bytes.
Entry RawName(const std::string& name, const std::string& data) {
  Entry entry = File(name, data);
  entry.nameBytes = name;
  return entry;
}

const std::string kMain = R"({"moduleId":15,"versionId":"v-4","userAnswer":"answer.json","refAnswer":"ref.json"})";

// The files of a listening-speaking package under top ("" for none).
std::vector<Entry> PackageEntries(const std::string& top, const std::string& score = "2") {
  const std::string prefix = top.empty() ? "" : top + "/";
  return {File(prefix + "main.json", kMain),
          File(prefix + "answer.json", "[{\"versionId\":\"q\",\"score\":" + score + "}]"),
          File(prefix + "ref.json", "[]"), File(prefix + "media/1.mp3", "ID3")};
}

// A student work folder W inside a parent folder of its own, so a test can
// see that nothing was written beside W.
struct WorkFolder {
  std::string parent = testenv::MakeTempDir("p");
  std::string path = parent + "/W";

  WorkFolder() { fs::create_directories(path); }
  std::string zip() const { return path + "/Res.zip"; }
  std::string res() const { return path + "/Res"; }
  bool MakeZip(const ziptest::Recipe& recipe) const { return ziptest::MakeArchive(recipe, zip()); }
  std::map<std::string, std::string> Outside() const {
    std::map<std::string, std::string> tree = ziptest::Tree(parent);
    std::erase_if(tree, [](const auto& entry) { return entry.first == "W" || entry.first.starts_with("W/"); });
    return tree;
  }
};

// The correction's order: load Res, unpack only when that fails, load again.
int LoadOrUnpack(const WorkFolder& w, ListenSpeakContent& content) {
  if (content.LoadFromPackage(w.res())) return 1;
  if (!UnpackWorkPackage(w.path)) return 0;
  return content.LoadFromPackage(w.res());
}

TEST(PackageUnpack, AnyTopFolderBecomesRes) {
  for (const std::string top : {"Res", "pkg-20231105", "作业 7", "res.zip"}) {
    SCOPED_TRACE(top);
    WorkFolder w;
    ASSERT_TRUE(w.MakeZip(ziptest::Of(PackageEntries(top))));
    ASSERT_TRUE(UnpackWorkPackage(w.path));
    EXPECT_EQ(ziptest::ListFolder(w.path), (std::vector<std::string>{"Res", "Res.zip"}));
    ListenSpeakContent content;
    ASSERT_EQ(content.LoadFromPackage(w.res()), 1);
    EXPECT_EQ(content.scores.mapContentItem.at("q").nScore, 2.0f);
    EXPECT_EQ(testenv::ReadFile(w.res() + "/media/1.mp3"), "ID3");
    EXPECT_TRUE(w.Outside().empty());
  }
}

TEST(PackageUnpack, BadArchivesFailWithNothingWrittenOutside) {
  std::vector<Entry> escaping = PackageEntries("Res");
  escaping.push_back(RawName("../x", "escaped"));
  std::vector<Entry> twoTops = PackageEntries("Res");
  twoTops.push_back(File("other/a.txt", "a"));
  std::vector<Entry> link = PackageEntries("Res");
  Entry linkEntry = File("Res/link", "../../outside");
  linkEntry.mode = 0120777;
  link.push_back(linkEntry);
  struct Case {
    const char* what;
    ziptest::Recipe recipe;
  };
  const std::vector<Case> cases = {
      {"entries at the root", ziptest::Of(PackageEntries(""))},
      {"an entry leaving the folder", ziptest::Of(escaping)},
      {"an absolute entry", ziptest::Of({File("Res/main.json", kMain), RawName("/tmp/x", "x")})},
      {"a link", ziptest::Of(link)},
      {"two top folders", ziptest::Of(twoTops)},
      {"cut short at its end", ziptest::Of(PackageEntries("Res"), {{"truncate", 0, -30}})},
      {"cut short in its data", ziptest::Of(PackageEntries("Res"), {{"truncate", 0, 150}})},
      {"a damaged entry", ziptest::Of(PackageEntries("Res"), {{"crc", 1, 0}})},
      {"no entries", ziptest::Of({})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkFolder w;
    ASSERT_TRUE(w.MakeZip(c.recipe));
    EXPECT_FALSE(UnpackWorkPackage(w.path));
    EXPECT_EQ(ziptest::ListFolder(w.path), (std::vector<std::string>{"Res.zip"})) << "nothing half unpacked stays";
    EXPECT_TRUE(w.Outside().empty());
    ListenSpeakContent content;
    EXPECT_EQ(LoadOrUnpack(w, content), 0);
  }

  WorkFolder none;
  EXPECT_FALSE(UnpackWorkPackage(none.path)) << "no archive";
  testenv::WriteFile(none.zip(), "not an archive");
  EXPECT_FALSE(UnpackWorkPackage(none.path));
  EXPECT_EQ(ziptest::ListFolder(none.path), (std::vector<std::string>{"Res.zip"}));
}

TEST(PackageUnpack, AnUnloadableResIsReplaced) {
  WorkFolder w;
  ASSERT_TRUE(w.MakeZip(ziptest::Of(PackageEntries("pkg"))));
  testenv::WriteFile((fs::create_directories(w.res()), w.res() + "/main.json"), "{\"userAnswer\":");
  testenv::WriteFile(w.res() + "/stale.txt", "old");
  ListenSpeakContent content;
  ASSERT_EQ(LoadOrUnpack(w, content), 1);
  EXPECT_FALSE(fs::exists(w.res() + "/stale.txt"));
  EXPECT_EQ(ziptest::ListFolder(w.path), (std::vector<std::string>{"Res", "Res.zip"}));

  // A failed unpacking leaves the old Res where it was.
  WorkFolder cut;
  ASSERT_TRUE(cut.MakeZip(ziptest::Of(PackageEntries("pkg"), {{"truncate", 0, -30}})));
  fs::create_directories(cut.res());
  testenv::WriteFile(cut.res() + "/stale.txt", "old");
  EXPECT_FALSE(UnpackWorkPackage(cut.path));
  EXPECT_EQ(testenv::ReadFile(cut.res() + "/stale.txt"), "old");
  EXPECT_EQ(ziptest::ListFolder(cut.path), (std::vector<std::string>{"Res", "Res.zip"}));
}

TEST(PackageUnpack, AResThatLoadsIsUsedAsItIs) {
  WorkFolder w;
  ASSERT_TRUE(w.MakeZip(ziptest::Of(PackageEntries("Res", "2"))));
  ListenSpeakContent first;
  ASSERT_EQ(LoadOrUnpack(w, first), 1);
  // An earlier correction changed the answer file; the archive changes too.
  testenv::WriteFile(w.res() + "/answer.json", "[{\"versionId\":\"q\",\"score\":5}]");
  ASSERT_TRUE(w.MakeZip(ziptest::Of(PackageEntries("Res", "9"))));
  ListenSpeakContent second;
  ASSERT_EQ(LoadOrUnpack(w, second), 1);
  EXPECT_EQ(second.scores.mapContentItem.at("q").nScore, 5.0f);
  // Even a damaged archive is not opened while Res loads.
  testenv::WriteFile(w.zip(), "damaged");
  ListenSpeakContent third;
  ASSERT_EQ(LoadOrUnpack(w, third), 1);
  EXPECT_EQ(third.scores.mapContentItem.at("q").nScore, 5.0f);
}

TEST(PackageUnpack, LeftoversOfAnInterruptedUnpackingGo) {
  WorkFolder w;
  fs::create_directories(w.path + "/.unpack-abc123/Res");
  testenv::WriteFile(w.path + "/.unpack-abc123/Res/main.json", "{}");
  testenv::WriteFile(w.path + "/keep.txt", "mine");
  ASSERT_TRUE(w.MakeZip(ziptest::Of(PackageEntries("Res"))));
  ASSERT_TRUE(UnpackWorkPackage(w.path));
  EXPECT_EQ(ziptest::ListFolder(w.path), (std::vector<std::string>{"Res", "Res.zip", "keep.txt"}));
}

}  // namespace
