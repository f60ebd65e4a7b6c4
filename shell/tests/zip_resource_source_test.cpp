// Skin archives as a toolkit resource source: entries found by name, the
// ones that must not be read refused, and a window built from a skin in an
// archive made at test time exactly like the same skin from a folder.
#include "shell/zip_resource_source.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/toolkit/image_cache.h"
#include "platform/toolkit/testing/artifacts.h"
#include "platform/toolkit/testing/image_compare.h"
#include "platform/toolkit/testing/skin_window.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/ui.h"
#include "shell/tests/zip_test_archives.h"
#include "testing/test_env.h"

namespace {

using toolkit::testing::ListTree;
using toolkit::testing::SkinWindow;
using toolkit::testing::WindowDriver;
using ziptest::Entry;
using ziptest::Of;

// A deflated entry built from a name and its bytes.
Entry File(std::string name, std::string data) {
  Entry e;
  e.name = std::move(name);
  e.data = std::move(data);
  return e;
}

// The sample skin's files as archive entries, under the same relative names as the folder copy.
std::vector<Entry> SampleEntries() {
  std::vector<Entry> entries;
  for (const auto& f : toolkit::testing::SampleSkinFiles()) entries.push_back(File(f.name, f.bytes));
  return entries;
}

class ZipSkinTest : public ::testing::Test {
 protected:
  // Each test gets an empty resource folder, no process-wide source left over from before, and the
  // archive source factory installed.
  void SetUp() override {
    resources_ = testenv::MakeTempDir("res");
    CPaintManagerUI::SetResourcePath(resources_);
    CPaintManagerUI::SetResourceSource(nullptr);
    ZipResourceSource::Install();
  }
  // Undoes SetUp's process-wide settings and empties the shared image cache, so the next test
  // decodes its pictures again.
  void TearDown() override {
    toolkit::SetZipSourceFactory(nullptr);
    CPaintManagerUI::SetResourceSource(nullptr);
    toolkit::ImageCache::Get().Clear();
  }
  // Writes the archive under the resource path as name.
  void MakeZip(const ziptest::Recipe& recipe, const std::string& name) {
    // An ASSERT in a void helper only leaves MakeZip; the calling test carries on, and its later
    // Open finds no archive.
    ASSERT_TRUE(ziptest::MakeArchive(recipe, resources_ + "/" + name));
  }
  std::string resources_;
};

TEST_F(ZipSkinTest, TheSameSkinFromAFolderAndFromAnArchiveBuildsTheSameWindow) {
  // Writes the skin under resources_/skin so it can also be opened as a folder.
  for (const auto& f : toolkit::testing::SampleSkinFiles()) {
    std::string path = resources_ + "/skin/" + f.name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    testenv::WriteFile(path, f.bytes);
  }
  MakeZip(Of(SampleEntries()), "skin.zip");

  SkinWindow fromFolder;
  fromFolder.folder = "skin";
  fromFolder.file = "main.xml";
  ASSERT_TRUE(fromFolder.Open());
  WindowDriver folderDriver(fromFolder);
  cairo_surface_t* folderPicture = folderDriver.Render();

  SkinWindow fromZip;
  fromZip.type = UILIB_ZIP;
  fromZip.zip = "skin.zip";
  fromZip.file = "main.xml";
  ASSERT_TRUE(fromZip.Open());
  // Opening a zip skin records the archive name as the resource zip and gives the window a source
  // whose Id is "zip:" followed by the archive's full path.
  EXPECT_EQ(CPaintManagerUI::GetResourceZip(), "skin.zip");
  ASSERT_NE(fromZip.GetPaintManager().GetWindowResourceSource(), nullptr);
  EXPECT_EQ(fromZip.GetPaintManager().GetWindowResourceSource()->Id(), "zip:" + resources_ + "/skin.zip");
  WindowDriver zipDriver(fromZip);
  cairo_surface_t* zipPicture = zipDriver.Render();

  std::vector<std::string> tree = ListTree(fromFolder.GetPaintManager().GetRoot());
  // Seven controls, so the two matching trees cannot both be empty.
  ASSERT_EQ(tree.size(), 7u);
  EXPECT_EQ(ListTree(fromZip.GetPaintManager().GetRoot()), tree);
  EXPECT_EQ(fromZip.GetWindowRect(), fromFolder.GetWindowRect());
  // A tolerance of 0 means every pixel must match.
  toolkit::testing::ImageDiff diff = toolkit::testing::CompareImages(zipPicture, folderPicture, 0);
  EXPECT_TRUE(diff.sameSize);
  EXPECT_EQ(diff.differingPixels, 0);
  // Not two blank pictures: the archive's red close sprite is there.
  EXPECT_EQ(zipDriver.PixelAt({285, 9}, false), 0xFFE02020u);
  toolkit::testing::WritePngAtomically(zipPicture, toolkit::testing::ArtifactPath("skin_from_zip.png"));
}

TEST_F(ZipSkinTest, NamesAreFoundAsSkinsWrittenOnWindowsWriteThem) {
  MakeZip(Of({File("Img/Close.PNG", "c"), File(".\\xml\\main.xml", "m"), File("a.txt", "exact"),
              File("A.txt", "upper")}),
          "names.zip");
  auto source = ZipResourceSource::Open(resources_ + "/names.zip");
  ASSERT_NE(source, nullptr);
  struct Case {
    const char* name;
    const char* bytes;  // nullptr: missing
  };
  // Lookups ignore case and accept backslashes and a leading "./" on either side, while an exact
  // match decides between a.txt and A.txt; a bare folder, a basename without its folder, and names
  // with ".." or a leading slash are not found.
  const Case cases[] = {
      {"Img/Close.PNG", "c"}, {"img/close.png", "c"}, {"img\\close.png", "c"}, {"./img/close.png", "c"},
      {"xml/main.xml", "m"},  {"xml\\main.xml", "m"}, {"a.txt", "exact"},     {"A.txt", "upper"},
      {"img", nullptr},       {"close.png", nullptr}, {"../img/close.png", nullptr}, {"/img/close.png", nullptr},
  };
  for (const Case& c : cases) {
    // "untouched" shows that a failed Read leaves the output string as it was.
    std::string bytes = "untouched";
    EXPECT_EQ(source->Read(c.name, &bytes), c.bytes != nullptr) << c.name;
    EXPECT_EQ(source->Exists(c.name), c.bytes != nullptr) << c.name;
    EXPECT_EQ(bytes, c.bytes ? c.bytes : "untouched") << c.name;
  }
}

// One refused-entry case: its label, the entry under test, and the changes made to it after the
// archive is written.
struct RefusedEntry {
  const char* what;
  Entry entry;  // holds the picture "img/close.png" stands for
  std::vector<ziptest::Change> corrupt;
};

// Lets gtest print a case by its label.
void PrintTo(const RefusedEntry& c, std::ostream* os) { *os << c.what; }

// By default the entry holds a 58 by 18 solid picture in the close sprite's colour, so an entry
// that is wrongly read still gives the skin a valid picture.
Entry Named(const char* name, std::string bytes = toolkit::testing::SolidPng(58, 18, 0xFFE02020)) {
  return File(name, std::move(bytes));
}

Entry Link() {
  // A symbolic link entry whose data is a target path that climbs out of the folder.
  Entry e = Named("img/close.png", "../../etc/passwd");
  e.mode = S_IFLNK | 0777;
  return e;
}

Entry BadName() {
  Entry e = Named("img/close.png");
  // Raw name bytes replace the name and the UTF-8 flag is set, so the name has to decode as UTF-8.
  e.nameBytes = "img/\xff\xfe.png";
  e.utf8Flag = 1;
  return e;
}

Entry TooLarge() {
  Entry e = Named("img/close.png", "0");
  // Data "0" repeated kMaxEntryBytes + 1 times is one byte over the cap, yet it deflates small.
  e.repeat = ZipResourceSource::kMaxEntryBytes + 1;
  return e;
}

class RefusedEntryTable : public ZipSkinTest, public ::testing::WithParamInterface<RefusedEntry> {};

// The skin names img/close.png; the archive's only candidate for it is an
// entry that must not be read, so the skin has no picture and no window.
TEST_P(RefusedEntryTable, IsNotReadAndTheSkinGivesNoWindow) {
  const RefusedEntry& c = GetParam();
  std::vector<Entry> entries = {File("main.xml", toolkit::testing::kSampleSkin),
                                Named("img/bar.png", toolkit::testing::SolidPng(8, 8, 0xFF2040C0)), c.entry};
  std::vector<ziptest::Change> corrupt = c.corrupt;
  // Each table change is written for entry 0; here it is moved to entry 2, the entry under test.
  for (auto& change : corrupt) change.entry = 2;
  MakeZip(Of(entries, corrupt), "bad.zip");

  auto source = ZipResourceSource::Open(resources_ + "/bad.zip");
  ASSERT_NE(source, nullptr);
  std::string bytes;
  // The entry is refused while main.xml in the same archive still reads, so refusal is per entry,
  // not for the whole archive.
  EXPECT_FALSE(source->Read("img/close.png", &bytes)) << c.what;
  EXPECT_TRUE(source->Read("main.xml", &bytes));

  SkinWindow window;
  window.type = UILIB_ZIP;
  window.zip = "bad.zip";
  window.file = "main.xml";
  // main.xml names img/close.png, and without that picture the window does not open.
  EXPECT_EQ(window.Open(), nullptr) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Archives, RefusedEntryTable,
    ::testing::Values(RefusedEntry{"a name climbing out", Named("../img/close.png"), {}},
                      RefusedEntry{"a name climbing out through a folder", Named("img/x/../../img/close.png"), {}},
                      RefusedEntry{"an absolute name", Named("/img/close.png"), {}},
                      RefusedEntry{"a link", Link(), {}},
                      RefusedEntry{"a name that does not decode", BadName(), {}},
                      RefusedEntry{"a CRC that does not match", Named("img/close.png"), {{"crc", 0, 0}}},
                      RefusedEntry{"an entry larger than the cap", TooLarge(), {}},
                      RefusedEntry{"a stored size that lies about a large entry", TooLarge(),
                                   {{"uncomp_size", 0, 10}}}),
    [](const ::testing::TestParamInfo<RefusedEntry>& info) {
      std::string name;
      // gtest parameter names may hold only letters, digits and underscores; "a link" becomes
      // "a_link".
      for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

TEST_F(ZipSkinTest, AnArchiveThatIsMissingOrNotAnArchiveGivesNoWindow) {
  // text.zip exists but holds plain text.
  testenv::WriteFile(resources_ + "/text.zip", "this is not an archive");
  for (const char* name : {"missing.zip", "text.zip"}) {
    EXPECT_EQ(ZipResourceSource::Open(resources_ + "/" + name), nullptr) << name;
    SkinWindow window;
    window.type = UILIB_ZIP;
    window.zip = name;
    window.file = "main.xml";
    EXPECT_EQ(window.Open(), nullptr) << name;
    // A failed open leaves no process-wide resource source behind.
    EXPECT_EQ(CPaintManagerUI::GetResourceSource(), nullptr) << name;
  }
}

// The image cache may decode on any thread: reads of one archive from
// several threads each get whole entries.
TEST_F(ZipSkinTest, ReadsFromSeveralThreadsGetWholeEntries) {
  std::vector<Entry> entries;
  // Eight entries with distinct sizes and seeds, so a read that returned another entry's bytes
  // would not compare equal.
  for (int i = 0; i < 8; ++i) entries.push_back(File("e" + std::to_string(i), ziptest::NoiseBytes(70000 + i, i)));
  MakeZip(Of(entries), "many.zip");
  auto source = ZipResourceSource::Open(resources_ + "/many.zip");
  ASSERT_NE(source, nullptr);
  // Each thread counts in its own slot, so the counters need no locking.
  std::vector<int> wrong(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        // Threads start at different entries and walk all eight, so several entries are read at
        // the same time.
        int i = (round + t) % 8;
        std::string bytes;
        if (!source->Read("e" + std::to_string(i), &bytes) || bytes != entries[i].data) ++wrong[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

// An archive linked into a program is read where it lies: the same entries
// as from a file, refusals as with a file, and a window's pictures from it.
TEST_F(ZipSkinTest, AnArchiveInMemoryReadsLikeTheSameArchiveOnDisk) {
  MakeZip(Of(SampleEntries()), "skin.zip");
  const std::string bytes = testenv::ReadFile(resources_ + "/skin.zip");
  auto fromDisk = ZipResourceSource::Open(resources_ + "/skin.zip");
  // Bytes in memory are opened under a label instead of a path; the Id is built from that label.
  auto inMemory = ZipResourceSource::OpenBytes(bytes, "ZIPRES/178");
  ASSERT_NE(fromDisk, nullptr);
  ASSERT_NE(inMemory, nullptr);
  EXPECT_EQ(inMemory->Id(), "zip:ZIPRES/178");
  EXPECT_EQ(inMemory->IndexedCount(), fromDisk->IndexedCount());
  for (const auto& f : toolkit::testing::SampleSkinFiles()) {
    std::string read;
    EXPECT_TRUE(inMemory->Read(f.name, &read)) << f.name;
    EXPECT_EQ(read, f.bytes) << f.name;
  }

  // A window made while the source is the process's paints from it.
  CPaintManagerUI::SetResourceSource(inMemory);
  // A root whose background picture comes from the archive; the pixel check below finds its red.
  toolkit::testing::TestWindow window([](CPaintManagerUI&) {
    auto* root = new CVerticalLayoutUI;
    root->SetBkImage("img/close.png");
    return root;
  });
  ASSERT_TRUE(window.CreateSized(40, 20));
  EXPECT_EQ(window.GetPaintManager().GetWindowResourceSource(), inMemory);
  WindowDriver driver(window);
  EXPECT_EQ(driver.PixelAt({10, 10}), 0xFFE02020u);
}

TEST_F(ZipSkinTest, BytesThatHoldNoArchiveOpenNothing) {
  const std::string archive = ziptest::MakeArchive(Of({File("a.png", "png")}));
  const std::string whole = testenv::ReadFile(archive);
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Empty bytes, plain text, and the first half of a real archive, which loses the end record at
  // its tail.
  const Case cases[] = {
      {"empty", ""},
      {"text", "this is not an archive"},
      {"cut before its directory", whole.substr(0, whole.size() / 2)},
  };
  for (const Case& c : cases) EXPECT_EQ(ZipResourceSource::OpenBytes(c.bytes, c.what), nullptr) << c.what;
  // The uncut bytes open, so the failures above come from the content and not from OpenBytes
  // itself.
  EXPECT_NE(ZipResourceSource::OpenBytes(whole, "whole"), nullptr);
}

}  // namespace
