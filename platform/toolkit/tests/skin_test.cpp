// Windows built from XML skins in a folder: the tree, the window's
// settings and pictures come from the skin, and every kind of bad skin
// gives no window at all. Also the sources and decoding from bytes that
// skins rest on.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/dialog_builder.h"
#include "platform/toolkit/image_cache.h"
#include "platform/toolkit/resource_source.h"
#include "platform/toolkit/testing/skin_window.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/ui.h"
#include "testing/test_env.h"

namespace {

using toolkit::testing::ListTree;
using toolkit::testing::SkinWindow;
using toolkit::testing::SolidPng;
using toolkit::testing::WindowDriver;

// Creates each file's parent folders before writing it, so names with subfolders such as
// img/close.png land at their place under the folder.
void WriteSkin(const std::string& folder, const std::vector<toolkit::testing::SkinFile>& files) {
  for (const auto& f : files) {
    std::string path = folder + "/" + f.name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    testenv::WriteFile(path, f.bytes);
  }
}

// Gives each test its own temporary resource folder with the sample skin under skin/. The resource
// path, the process-wide source and the image cache are shared by the whole process, so SetUp and
// TearDown reset them.
class SkinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resources_ = testenv::MakeTempDir("res");
    CPaintManagerUI::SetResourcePath(resources_);
    // Clearing the process-wide source makes skins load from the resource path on disk rather than
    // from a source left by an earlier test.
    CPaintManagerUI::SetResourceSource(nullptr);
    WriteSkin(resources_ + "/skin", toolkit::testing::SampleSkinFiles());
  }
  void TearDown() override {
    CPaintManagerUI::SetResourceSource(nullptr);
    // The cache is a process-wide singleton. Clearing it keeps pictures decoded from one test's
    // temp folder out of the next test.
    toolkit::ImageCache::Get().Clear();
  }
  std::string resources_;
};

TEST_F(SkinTest, AFolderSkinBuildsTheWindowItDescribes) {
  SkinWindow window;
  window.folder = "skin";
  window.file = "main.xml";
  // Open builds the window from skin/main.xml under the resource path. Render paints once so the
  // pixel checks below have a frame to read.
  ASSERT_TRUE(window.Open());
  WindowDriver driver(window);
  driver.Render();
  CPaintManagerUI& pm = window.GetPaintManager();

  // Each value is a window setting read back from the skin through the paint manager. The caption
  // rect's bottom of 40 matches the 40-pixel caption bar in the tree below.
  EXPECT_EQ(pm.GetInitSize(), (SIZE{300, 160}));
  EXPECT_EQ(window.GetWindowRect(), (RECT{0, 0, 300, 160}));
  EXPECT_EQ(pm.GetCaptionRect(), (RECT{0, 0, 0, 40}));
  EXPECT_EQ(pm.GetSizeBox(), (RECT{4, 4, 4, 4}));
  EXPECT_EQ(pm.GetRoundCorner(), (SIZE{3, 3}));
  EXPECT_EQ(pm.GetMinInfo(), (SIZE{200, 100}));
  EXPECT_EQ(pm.GetMaxInfo(), (SIZE{800, 600}));
  EXPECT_EQ(pm.GetDefaultFontColor(), 0xFF333333u);
  // The skin's two fonts take indexes 0 and 1. Only the second is bold, and the title label uses
  // index 1.
  ASSERT_EQ(pm.GetCustomFontCount(), 2);
  EXPECT_TRUE(pm.GetFontInfo(1).bBold);
  EXPECT_FALSE(pm.GetFontInfo(0).bBold);

  std::vector<std::string> expected = {
      "VerticalLayoutUI \"root\" 0,0,300,160",
      "  HorizontalLayoutUI \"captionbar\" 0,0,300,40",
      "    LabelUI \"title\" 10,10,210,28",
      "    ButtonUI \"closebtn\" 271,0,300,18",
      "  TextUI \"body\" 0,40,300,100",
      "  EditUI \"input\" 20,100,220,124",
      "  ButtonUI \"ok\" 200,120,280,148",
  };
  // ListTree gives one string per control: two spaces of indent per level, then the class, the
  // name and the position as left,top,right,bottom. For example, body spans y 40 to 100, right
  // under the 40-pixel caption bar.
  EXPECT_EQ(ListTree(pm.GetRoot()), expected);
  // The Default list applies to every Button before its own attributes.
  EXPECT_EQ(driver.Find<CButtonUI>("ok")->GetTextColor(), 0xFF102030u);
  // Font 1 is the bold font checked above.
  EXPECT_EQ(driver.Find<CLabelUI>("title")->GetFont(), 1);

  // The pictures came from the skin's folder: the band is blue, the close
  // button's normal sprite red.
  EXPECT_EQ(driver.PixelAt({150, 30}), 0xFF2040C0u);
  // (285, 9) falls inside closebtn's rectangle 271,0,300,18. (150, 80) falls inside body, which
  // shows white there.
  EXPECT_EQ(driver.PixelAt({285, 9}, false), 0xFFE02020u);
  EXPECT_EQ(driver.PixelAt({150, 80}, false), 0xFFFFFFFFu);
}

// A skin that names a class the toolkit lacks is built when the window
// makes the control, and fails when it does not.
TEST_F(SkinTest, UnknownTagsGoToTheWindowsCallback) {
  // Gauge is not a toolkit class, so this skin builds only if the window's make hook supplies a
  // control for it.
  testenv::WriteFile(resources_ + "/skin/custom.xml",
                     R"(<Window size="100,50"><VerticalLayout><Gauge name="g" height="20"/></VerticalLayout></Window>)");
  SkinWindow made;
  made.folder = "skin";
  made.file = "custom.xml";
  // The hook returns a label for Gauge and null for any other tag. askedFor records each tag the
  // window was asked about, so the check below also shows that it asked only about the unknown
  // tag.
  made.make = [](const std::string& tag) -> CControlUI* { return tag == "Gauge" ? new CLabelUI : nullptr; };
  ASSERT_TRUE(made.Open());
  EXPECT_EQ(made.askedFor, std::vector<std::string>{"Gauge"});
  WindowDriver driver(made);
  driver.Render();
  // The made control takes the layout's full 100-pixel width and its own height of 20.
  EXPECT_EQ(driver.Find("g")->GetPos(), (RECT{0, 0, 100, 20}));

  // Without a make hook the window is still asked for Gauge, as askedFor shows, but it has nothing
  // to return, so Open fails.
  SkinWindow refused;
  refused.folder = "skin";
  refused.file = "custom.xml";
  EXPECT_EQ(refused.Open(), nullptr);
  EXPECT_EQ(refused.askedFor, std::vector<std::string>{"Gauge"});
}

// One row of the bad-skin table holds three things: a label used in test names and messages, the
// skin text, and a piece of text that the builder's error must contain.
struct BadSkin {
  const char* what;
  std::string xml;  // written as bad.xml; empty: no file at all
  const char* reason;  // part of the builder's error
};

// gtest prints a parameter through PrintTo when a case fails. Printing only the label keeps long
// or non-UTF-8 skin text out of the output.
void PrintTo(const BadSkin& c, std::ostream* os) { *os << c.what; }

// Nests depth VerticalLayouts one inside the next under a Window. For example, depth 2 gives
// <Window><VerticalLayout><VerticalLayout></VerticalLayout></VerticalLayout></Window>.
std::string Nested(int depth) {
  std::string xml = "<Window>";
  for (int i = 0; i < depth; ++i) xml += "<VerticalLayout>";
  for (int i = 0; i < depth; ++i) xml += "</VerticalLayout>";
  return xml + "</Window>";
}

// Puts count empty Control children under one VerticalLayout in a Window, which is count + 2
// elements in all. For example, Wide(3) has five elements.
std::string Wide(int count) {
  std::string xml = "<Window><VerticalLayout>";
  for (int i = 0; i < count; ++i) xml += "<Control/>";
  return xml + "</VerticalLayout></Window>";
}

// Deriving from SkinTest gives every row a fresh folder with the sample skin, the same resource
// path and a cleared cache.
class BadSkinTable : public SkinTest, public ::testing::WithParamInterface<BadSkin> {};

TEST_P(BadSkinTable, GivesNoWindowAndSaysWhy) {
  const BadSkin& c = GetParam();
  // This file is written for every row, but only the row that names undecodable.png uses it: the
  // bytes are a real file, yet not a picture that decodes.
  testenv::WriteFile(resources_ + "/skin/undecodable.png", "GIF89a but not really a picture");
  // An empty xml leaves bad.xml unwritten, which is the "no skin file" row.
  if (!c.xml.empty()) testenv::WriteFile(resources_ + "/skin/bad.xml", c.xml);

  SkinWindow window;
  window.folder = "skin";
  window.file = "bad.xml";
  // A failed Open must leave no native window behind, which GetHWND checks next.
  EXPECT_EQ(window.Open(), nullptr) << c.what;
  EXPECT_EQ(window.GetHWND(), nullptr);

  // The same skin also goes through the builder directly, whose error text names the reason. The
  // manager reads from the skin folder through its own window source, not the process one.
  CDialogBuilder builder;
  CPaintManagerUI manager;
  manager.SetWindowResourceSource(std::make_shared<toolkit::FolderResourceSource>(resources_ + "/skin"));
  EXPECT_EQ(builder.Create("bad.xml", nullptr, &manager), nullptr);
  // Only a substring of the error is compared, so the rest of the message may change.
  EXPECT_NE(builder.GetError().find(c.reason), std::string::npos) << builder.GetError();
  // Nothing of a failed skin reaches the manager.
  EXPECT_EQ(manager.GetInitSize(), (SIZE{0, 0}));
  // For example, the Font in the "a Window without controls" row must not stay registered either.
  EXPECT_EQ(manager.GetCustomFontCount(), 0);
}

// A valid single-control tree that pads rows, so each row fails only for its stated reason.
const char* kGood = R"(<VerticalLayout><Control name="a"/></VerticalLayout>)";

INSTANTIATE_TEST_SUITE_P(
    Skins, BadSkinTable,
    ::testing::Values(
        BadSkin{"no skin file", "", "is not in"},
        BadSkin{"broken XML", R"(<Window size="1,1"><VerticalLayout></Window>)", "not well-formed"},
        BadSkin{"a second root", std::string("<Window size=\"9,9\">") + kGood + "</Window><Window/>", "2 root elements"},
        BadSkin{"a root that is not Window", std::string("<Dialog>") + kGood + "</Dialog>", "not <Window>"},
        BadSkin{"a missing picture",
                R"(<Window size="9,9"><Control bkimage="file='img/none.png'"/></Window>)", "img/none.png is missing"},
        BadSkin{"a picture that does not decode",
                R"(<Window size="9,9"><Button normalimage="undecodable.png"/></Window>)", "undecodable.png is missing"},
        BadSkin{"a picture string that does not parse",
                R"(<Window size="9,9"><Control bkimage="file='img/bar.png' corner='1,x'"/></Window>)", "does not parse"},
        BadSkin{"a picture outside the folder",
                R"(<Window size="9,9"><Control bkimage="../skin/img/bar.png"/></Window>)", "is missing"},
        BadSkin{"an unknown tag", R"(<Window size="9,9"><VerticalLayout><Gauge/></VerticalLayout></Window>)", "<Gauge>"},
        BadSkin{"children under a control that is not a container",
                R"(<Window size="9,9"><Button><Label/></Button></Window>)", "not a container"},
        BadSkin{"an Include", std::string("<Window size=\"9,9\"><Include source=\"x.xml\"/>") + kGood + "</Window>",
                "not supported"},
        BadSkin{"a Window without controls", R"(<Window size="9,9"><Font name="a" size="12"/></Window>)", "no control"},
        BadSkin{"two controls under the Window", std::string("<Window size=\"9,9\">") + kGood + kGood + "</Window>",
                "not one root"},
        BadSkin{"nesting deeper than the limit", Nested(CDialogBuilder::kMaxDepth + 1), "deeper"},
        BadSkin{"more elements than the limit", Wide(CDialogBuilder::kMaxElements), "more than"},
        BadSkin{"text that is not UTF-8", "<Window size=\"9,9\"><Label text=\"\xff\xfe\"/></Window>", "not UTF-8"},
        BadSkin{"a declared encoding other than UTF-8",
                "<?xml version=\"1.0\" encoding=\"gbk\"?><Window size=\"9,9\"><Label/></Window>", "not UTF-8"}),
    [](const ::testing::TestParamInfo<BadSkin>& info) {
      // Test names may hold only letters, digits and underscores, so every other character of the
      // label becomes '_'. For example, "no skin file" turns into no_skin_file. The cast to
      // unsigned char keeps isalnum defined for bytes above 127.
      std::string name;
      for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

// Limits are limits, not off by one: a tree exactly at them builds.
TEST_F(SkinTest, SkinsAtTheLimitsBuild) {
  CDialogBuilder builder;
  // Nested(kMaxDepth) nests exactly kMaxDepth layouts, one fewer than the refused row.
  CControlUI* deep = builder.CreateFromText(Nested(CDialogBuilder::kMaxDepth));
  EXPECT_NE(deep, nullptr) << builder.GetError();
  delete deep;
  // Wide(kMaxElements - 1) is one Control short of the refused Wide(kMaxElements) row. The test
  // deletes each returned root itself.
  CControlUI* wide = builder.CreateFromText(Wide(CDialogBuilder::kMaxElements - 1));
  EXPECT_NE(wide, nullptr) << builder.GetError();
  delete wide;
}

TEST_F(SkinTest, ABuilderWithAParentAddsTheSkinsControlsToIt) {
  CVerticalLayoutUI parent;
  CDialogBuilder builder;
  // With a parent, every control under Window is added to it in order, and the first one is
  // returned.
  CControlUI* first = builder.CreateFromText(R"(<Window><Label name="a"/><Label name="b"/></Window>)", nullptr,
                                             nullptr, &parent);
  ASSERT_NE(first, nullptr) << builder.GetError();
  ASSERT_EQ(parent.GetCount(), 2);
  EXPECT_EQ(parent.GetItemAt(0), first);
  EXPECT_EQ(parent.GetItemAt(1)->GetName(), "b");

  // A label cannot hold children, so the same call with a label as parent fails.
  CLabelUI notContainer;
  EXPECT_EQ(builder.CreateFromText(R"(<Window><Label/></Window>)", nullptr, nullptr, &notContainer), nullptr);
}

// A list's own header may come after its items in a skin; taking it in
// place of the built-in one must leave the items alone.
TEST_F(SkinTest, AListHeaderAfterTheItemsReplacesOnlyTheHeader) {
  CDialogBuilder builder;
  // The unique_ptr takes the returned root, so it is freed whichever assertion fails.
  std::unique_ptr<CControlUI> root(builder.CreateFromText(
      R"(<Window><List name="l"><ListLabelElement name="x"/><ListHeader name="h"/></List></Window>)"));
  ASSERT_NE(root, nullptr) << builder.GetError();
  auto* list = dynamic_cast<CListUI*>(root.get());
  ASSERT_NE(list, nullptr);
  // The header must be neither counted as an item nor put in place of x.
  ASSERT_EQ(list->GetCount(), 1);
  EXPECT_EQ(list->GetItemAt(0)->GetName(), "x");
  ASSERT_NE(list->GetHeader(), nullptr);
  EXPECT_EQ(list->GetHeader()->GetName(), "h");
}

TEST(ToolkitControlClasses, EveryKnownTagMakesItsClass) {
  // Every tag must make a control whose class is the tag plus UI, and the class name itself must
  // be accepted too, so both Button and ButtonUI work.
  const char* tags[] = {"Control", "Container", "VerticalLayout", "HorizontalLayout", "TabLayout", "TileLayout",
                        "Label", "Text", "Button", "Option", "CheckBox", "Edit", "RichEdit", "ScrollBar", "Progress",
                        "Animation", "Combo", "List", "ListHeader", "ListHeaderItem", "ListLabelElement",
                        "ListContainerElement", "TreeView", "TreeNode", "WebBrowser"};
  for (const char* tag : tags) {
    std::unique_ptr<CControlUI> control(toolkit::CreateControlByClass(tag));
    ASSERT_NE(control, nullptr) << tag;
    EXPECT_EQ(control->GetClass(), std::string(tag) + "UI");
    std::unique_ptr<CControlUI> byClass(toolkit::CreateControlByClass(std::string(tag) + "UI"));
    EXPECT_NE(byClass, nullptr) << tag << "UI";
  }
  // An unknown name, the bare suffix and an empty name all give null.
  EXPECT_EQ(toolkit::CreateControlByClass("Gauge"), nullptr);
  EXPECT_EQ(toolkit::CreateControlByClass("UI"), nullptr);
  EXPECT_EQ(toolkit::CreateControlByClass(""), nullptr);
}

TEST(ToolkitResourceNames, NamesThatLeaveTheSourceAreRefused) {
  struct Case {
    const char* name;
    const char* expected;
  };
  // Backslashes become slashes and a leading ./ is dropped. A name that is absolute, empty, climbs
  // out with .., or resolves to nothing like a/.. has an empty expected value. Dots that are part
  // of a name, as in ..a and b.., are kept.
  const Case cases[] = {
      {"img/a.png", "img/a.png"}, {"img\\a.png", "img/a.png"}, {"./img/a.png", "img/a.png"},
      {"../a.png", ""},          {"img/../../a.png", ""},     {"/etc/passwd", ""},
      {"\\etc\\passwd", ""},     {"", ""},                    {"a/..", ""},
      {"..a/b..", "..a/b.."},
  };
  for (const Case& c : cases) EXPECT_EQ(toolkit::NormalizeResourceName(c.name), c.expected) << c.name;
}

TEST(ToolkitFolderSource, ReadsFilesInsideItsFolderOnly) {
  std::string root = testenv::MakeTempDir("fs");
  testenv::WriteFile(root + "/outside.txt", "no");
  std::filesystem::create_directories(root + "/skin/img");
  testenv::WriteFile(root + "/skin/img/a.txt", "yes");
  toolkit::FolderResourceSource source(root + "/skin");
  // The id is the folder with a trailing slash, and the folder's image cache keys below begin with
  // it.
  EXPECT_EQ(source.Id(), root + "/skin/");
  std::string bytes = "untouched";
  // A backslash name resolves the same way as a slash name.
  EXPECT_TRUE(source.Read("img\\a.txt", &bytes));
  EXPECT_EQ(bytes, "yes");
  EXPECT_TRUE(source.Exists("img/a.txt"));
  bytes = "untouched";
  // Each refused read must leave bytes as they were, which the last check confirms.
  EXPECT_FALSE(source.Read("../outside.txt", &bytes));
  // An absolute path is refused even though it names a real file.
  EXPECT_FALSE(source.Read(root + "/outside.txt", &bytes));
  EXPECT_FALSE(source.Read("img", &bytes));  // a folder
  EXPECT_FALSE(source.Exists("../outside.txt"));
  EXPECT_FALSE(source.Exists("img/none.txt"));
  EXPECT_EQ(bytes, "untouched");
}

// Bitwise CRC-32 as PNG chunks use it: reflected polynomial 0xEDB88320, a start value of all ones
// and a final inversion. 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise,
// so the polynomial is XORed in only then, without a branch.
std::uint32_t Crc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A small PNG whose header claims another size: the decoder must refuse it
// from the header, before it makes room for the pixels.
std::string PngClaiming(std::uint32_t width, std::uint32_t height) {
  // Starts from a real 5 x 3 picture, so everything past the changed header stays valid.
  std::string png = SolidPng(5, 3, 0xFF000000);
  // Writes value big-endian, most significant byte first, as PNG stores numbers.
  auto put = [&](size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) png[at + i] = static_cast<char>(value >> (24 - 8 * i));
  };
  // The 8-byte signature, 4-byte length and 4-byte type put the width at offset 16 and the height
  // at 20.
  put(16, static_cast<std::uint32_t>(width));  // IHDR data starts after signature, length and type
  put(20, static_cast<std::uint32_t>(height));
  // The CRC covers type and data, 4 + 13 = 17 bytes from offset 12. It sits right after the data
  // at 16 + 13 = 29, so the chunk still checks out and only the claimed size is wrong.
  put(29, Crc32(png.substr(12, 17)));  // over the chunk's type and data
  return png;
}

// A w x h PNG of scattered colours: it hardly compresses, so its file is
// read in several pieces.
std::string NoisyPng(int width, int height) {
  // In cairo, flush comes before writing pixels directly and mark_dirty after.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  // A fixed seed makes the noise, and so the file size, the same on every run.
  std::uint32_t seed = 12345;
  // Fills whole rows by stride, padding included. Each step of the linear congruential generator
  // gives one byte from its top 8 bits.
  for (int i = 0; i < cairo_image_surface_get_stride(surface) * height; ++i) {
    seed = seed * 1664525u + 1013904223u;
    data[i] = static_cast<unsigned char>(seed >> 24);
  }
  cairo_surface_mark_dirty(surface);
  std::string bytes;
  cairo_surface_write_to_png_stream(
      surface,
      [](void* out, const unsigned char* chunk, unsigned int length) {
        static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(chunk), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  cairo_surface_destroy(surface);
  return bytes;
}

// Pictures in memory (ZIP skins) and in files take the same checks.
TEST(ToolkitDecodeBytes, DecodesPicturesAndRefusesTheRest) {
  struct Case {
    const char* what;
    std::string bytes;
    int width;  // 0: refused
  };
  // Solid green, which is also the mask colour used at the end.
  std::string good = SolidPng(5, 3, 0xFF00FF00);
  std::string large = NoisyPng(300, 300);
  // Guards the premise that the noisy picture is large enough to be read in several pieces.
  ASSERT_GT(large.size(), 200'000u);
  // 0x80000005 would be negative if read as a signed 32-bit int.
  const Case cases[] = {
      {"a PNG", good, 5},
      {"a truncated PNG", good.substr(0, good.size() / 2), 0},
      {"not a picture", "hello, this is text", 0},
      {"nothing", "", 0},
      {"a PNG wider than the limit", SolidPng(toolkit::kMaxImageSide + 1, 1, 0xFF000000), 0},
      {"a header claiming a huge picture", PngClaiming(toolkit::kMaxImageSide, toolkit::kMaxImageSide + 1), 0},
      {"a header claiming a tall picture", PngClaiming(1, 4 * toolkit::kMaxImageSide), 0},
      {"a header claiming sides past 2^31", PngClaiming(0x80000005u, 3), 0},
      {"a PNG at the limit", SolidPng(toolkit::kMaxImageSide, 1, 0xFF000000), toolkit::kMaxImageSide},
      {"a large PNG", large, 300},
  };
  const std::string folder = testenv::MakeTempDir("decode");
  for (const Case& c : cases) {
    // One path is reused, so each case overwrites the previous case's file.
    const std::string path = folder + "/picture.png";
    testenv::WriteFile(path, c.bytes);
    // Decoding from memory and from the file must give the same outcome.
    for (const bool fromFile : {false, true}) {
      toolkit::ImagePtr image =
          fromFile ? toolkit::DecodeImageFile(path, std::nullopt) : toolkit::DecodeImageBytes(c.bytes, std::nullopt);
      const std::string what = std::string(c.what) + (fromFile ? " (file)" : " (bytes)");
      if (c.width == 0) {
        EXPECT_EQ(image, nullptr) << what;
      } else {
        ASSERT_NE(image, nullptr) << what;
        EXPECT_EQ(image->Width(), c.width) << what;
      }
    }
  }
  // Half of a large file must fail even though its first pieces read fine.
  testenv::WriteFile(folder + "/cut.png", large.substr(0, large.size() / 2));
  EXPECT_EQ(toolkit::DecodeImageFile(folder + "/cut.png", std::nullopt), nullptr) << "a large PNG cut short";
  EXPECT_EQ(toolkit::DecodeImageFile(folder + "/absent.png", std::nullopt), nullptr);
  EXPECT_EQ(toolkit::DecodeImageFile(folder, std::nullopt), nullptr) << "a folder";
  // The mask colour becomes transparent, as for files.
  toolkit::ImagePtr masked = toolkit::DecodeImageBytes(good, 0xFF00FF00);
  ASSERT_NE(masked, nullptr);
  cairo_surface_flush(masked->surface);
  EXPECT_EQ(cairo_image_surface_get_data(masked->surface)[3], 0);
}

// A source that counts reads, to see what the cache asks for.
class CountingSource : public toolkit::IResourceSource {
 public:
  std::string Id() const override { return "counting"; }
  // Records every name asked for. Only a.png and its 2x twin exist here.
  bool Read(const std::string& name, std::string* bytes) const override {
    reads.push_back(name);
    if (name == "a.png") *bytes = SolidPng(2, 2, 0xFF0000FF);
    else if (name == "a@2x.png") *bytes = SolidPng(4, 4, 0xFF0000FF);
    else return false;
    return true;
  }
  bool Exists(const std::string& name) const override { return name == "a.png" || name == "a@2x.png"; }
  // Mutable because Read is const.
  mutable std::vector<std::string> reads;
};

TEST(ToolkitImageCacheSource, DecodesOnceAndPrefersTheSharperTwinAtScaleTwo) {
  toolkit::ImageCache::Get().Clear();
  CountingSource source;
  // The second Load of the same name at the same scale returns the same pointer from the cache, so
  // the source reads the file only once.
  toolkit::ImagePtr one = toolkit::ImageCache::Get().Load(source, "a.png", std::nullopt, 1.0);
  toolkit::ImagePtr again = toolkit::ImageCache::Get().Load(source, "a.png", std::nullopt, 1.0);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one, again);
  EXPECT_EQ(source.reads, std::vector<std::string>{"a.png"});
  toolkit::ImagePtr twice = toolkit::ImageCache::Get().Load(source, "a.png", std::nullopt, 2.0);
  ASSERT_NE(twice, nullptr);
  EXPECT_EQ(twice->scale, 2);
  EXPECT_EQ(twice->Width(), 2);
  EXPECT_EQ(toolkit::ImageCache::Get().Load(source, "none.png", std::nullopt, 1.0), nullptr);
  // A plain source's key joins its id and the name with '|'. A folder source's key is its
  // slash-ended id plus the normalised name, so the backslash becomes a slash.
  EXPECT_EQ(toolkit::ImageCache::KeyOf(source, "a.png"), "counting|a.png");
  toolkit::FolderResourceSource folder("/x/skin");
  EXPECT_EQ(toolkit::ImageCache::KeyOf(folder, "img\\a.png"), "/x/skin/img/a.png");
  // Cleared again, since the cache outlives the local source.
  toolkit::ImageCache::Get().Clear();
}

// Windows keep the source they were built with: switching the process's
// source (as a box built from another archive does) leaves their pictures.
TEST_F(SkinTest, AWindowKeepsItsSourceWhenTheProcessSwitches) {
  SkinWindow window;
  window.folder = "skin";
  window.file = "main.xml";
  ASSERT_TRUE(window.Open());
  auto elsewhere = std::make_shared<toolkit::FolderResourceSource>(testenv::MakeTempDir("empty"));
  // The process now points at an empty folder, and the cleared cache forces close.png to be read
  // again, from the window's own source.
  CPaintManagerUI::SetResourceSource(elsewhere);
  toolkit::ImageCache::Get().Clear();
  EXPECT_NE(window.GetPaintManager().GetImage("img/close.png"), nullptr);
  WindowDriver driver(window);
  EXPECT_EQ(driver.PixelAt({285, 9}), 0xFFE02020u);

  // A window made now takes the new source.
  CPaintManagerUI later;
  // Init with no native window still picks up the process source as it is now.
  later.Init(nullptr);
  EXPECT_EQ(later.GetWindowResourceSource(), elsewhere);
  EXPECT_EQ(later.GetImage("img/close.png"), nullptr);
}

TEST_F(SkinTest, AnArchiveWithoutAnOpenerGivesNoWindow) {
  // With no factory, no archive can be opened. Yet the name is still stored, and the process
  // source stays null.
  toolkit::SetZipSourceFactory(nullptr);
  EXPECT_FALSE(CPaintManagerUI::SetResourceZip("skin.zip"));
  EXPECT_EQ(CPaintManagerUI::GetResourceZip(), "skin.zip");
  EXPECT_EQ(CPaintManagerUI::GetResourceSource(), nullptr);

  std::string opened;
  // The factory records the path it is given and then fails, so the window must fail to open.
  toolkit::SetZipSourceFactory([&](const std::string& path) -> toolkit::ResourceSourcePtr {
    opened = path;
    return nullptr;
  });
  SkinWindow window;
  window.type = UILIB_ZIP;
  window.zip = "skin.zip";
  window.file = "main.xml";
  EXPECT_EQ(window.Open(), nullptr);
  // The factory receives the resource path with the archive name appended.
  EXPECT_EQ(opened, CPaintManagerUI::GetResourcePath() + "skin.zip");
  // Reset so that no later test sees this factory, which captures a local.
  toolkit::SetZipSourceFactory(nullptr);
}

}  // namespace
