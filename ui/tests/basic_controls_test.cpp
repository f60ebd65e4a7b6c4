// The basic controls and layout helpers in offscreen windows: where the
// spaces and lines put things (a table), the picture control's stretching
// and round clipping, the multi-line label's wrapping and centring of
// Chinese text, the list element that sizes itself to wrapped text, and the
// standard scroll-bar skin with the images the build renders, and the
// combo whose drop-down list gets the slim scroll bar.
#include <cairo.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/ui.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"
#include "ui/multiline_label.h"
#include "ui/multiline_label_element.h"
#include "ui/z_combo_ui.h"
#include "ui/z_control_ui.h"
#include "ui/z_layout_helpers.h"
#include "ui/z_scroll_bar_skin.h"

namespace {

using toolkit::testing::TestWindow;
using toolkit::testing::WindowDriver;

// Line colour for the helper tests. The pixel test checks it exactly, so it must be opaque.
constexpr DWORD kLineColor = 0xFF3366CC;
constexpr DWORD kRed = 0xFFFF0000;
constexpr DWORD kGreen = 0xFF00FF00;
constexpr DWORD kBlue = 0xFF0000FF;
constexpr DWORD kYellow = 0xFFFFFF00;
constexpr DWORD kWhite = 0xFFFFFFFF;

// ---- layout helpers --------------------------------------------------------

CControlUI* Named(CControlUI* control, const char* name) {
  // Returns the same pointer, so a helper's result can be named inline without a temporary.
  control->SetName(name);
  return control;
}

// A size of 0 leaves that axis unfixed. In the cases below such a box stretches across the layout,
// as in "box" getting the full height of 100.
CControlUI* FixedBox(const char* name, int width, int height) {
  auto* control = new CControlUI;
  control->SetName(name);
  control->SetFixedWidth(width);
  control->SetFixedHeight(height);
  return control;
}

struct Expected {
  const char* name;
  RECT rect;
};

// One table row: the layout direction, a builder that fills the root, and the rectangle each named
// control must get.
struct HelperCase {
  const char* what;
  bool vertical;  // the root is a ZVerticalBox, else a ZHorizontalBox
  std::function<void(CContainerUI*)> build;
  std::vector<Expected> expected;
};

class LayoutHelperTable : public ::testing::TestWithParam<HelperCase> {};

constexpr int kRootWidth = 200;
constexpr int kRootHeight = 100;

// Each case builds a fresh 200 x 100 window, renders once so that layout has run, then compares
// every named control's GetPos with the table.
TEST_P(LayoutHelperTable, PlacesTheControls) {
  const HelperCase& c = GetParam();
  TestWindow window([&](CPaintManagerUI&) {
    // The static_cast gives both branches of the conditional the common type CContainerUI*.
    CContainerUI* root = c.vertical ? static_cast<CContainerUI*>(new ZVerticalBox) : new ZHorizontalBox;
    c.build(root);
    return root;
  });
  ASSERT_TRUE(window.CreateSized(kRootWidth, kRootHeight));
  WindowDriver driver(window);
  driver.Render();
  for (const Expected& e : c.expected) {
    CControlUI* control = driver.Find(e.name);
    ASSERT_NE(control, nullptr) << c.what;
    EXPECT_EQ(control->GetPos(), e.rect) << c.what << ": " << e.name;
  }
}

// Lets gtest print the case's description instead of its raw bytes when a case fails.
void PrintTo(const HelperCase& c, std::ostream* os) { *os << c.what; }

INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutHelperTable,
    ::testing::Values(
        HelperCase{"a fixed width space pushes the next control right", false,
                   [](CContainerUI* root) {
                     // The 30-wide space takes x 0..30, so the 50-wide box starts at 30 and ends
                     // at 80.
                     Named(AddFixedWidthSpace(root, 30), "space");
                     root->Add(FixedBox("box", 50, 0));
                   },
                   {{"space", {0, 0, 30, 100}}, {"box", {30, 0, 80, 100}}}},
        HelperCase{"a fixed height space pushes the next control down", true,
                   [](CContainerUI* root) {
                     Named(AddFixedHeightSpace(root, 25), "space");
                     root->Add(FixedBox("box", 0, 20));
                   },
                   {{"space", {0, 0, 200, 25}}, {"box", {0, 25, 200, 45}}}},
        HelperCase{"two flexible spaces centre a control", false,
                   [](CContainerUI* root) {
                     // The two flexible spaces split what the box leaves: 200 - 60 = 140 becomes
                     // 70 each, which puts the box at 70..130.
                     Named(AddFlexibleSpace(root), "before");
                     root->Add(FixedBox("box", 60, 0));
                     Named(AddFlexibleSpace(root), "after");
                   },
                   {{"before", {0, 0, 70, 100}}, {"box", {70, 0, 130, 100}}, {"after", {130, 0, 200, 100}}}},
        HelperCase{"a flexible space pushes what follows to the far end", true,
                   [](CContainerUI* root) {
                     root->Add(FixedBox("top", 0, 20));
                     // The space takes 100 - 20 - 30 = 50 pixels, so "bottom" lands at 70..100.
                     AddFlexibleSpace(root);
                     root->Add(FixedBox("bottom", 0, 30));
                   },
                   {{"top", {0, 0, 200, 20}}, {"bottom", {0, 70, 200, 100}}}},
        HelperCase{"a horizontal line is one pixel high inside its padding", true,
                   [](CContainerUI* root) {
                     root->Add(FixedBox("above", 0, 10));
                     // The arguments 12 and 8 are the left and right insets: the line runs from 12
                     // to 200 - 8 = 192 and is 1 pixel high. "below" starts at 11, so the padding
                     // adds no height.
                     Named(AddHLine(root, kLineColor, 12, 8), "line");
                     root->Add(FixedBox("below", 0, 10));
                   },
                   {{"line", {12, 10, 192, 11}}, {"below", {0, 11, 200, 21}}}},
        HelperCase{"a vertical line is one pixel wide inside its padding", false,
                   [](CContainerUI* root) {
                     root->Add(FixedBox("left", 10, 0));
                     // Insets 5 and 7 shorten the line to y 5..93 (100 - 7). It is 1 pixel wide,
                     // and "right" starts at 11.
                     Named(AddVLine(root, kLineColor, 5, 7), "line");
                     root->Add(FixedBox("right", 10, 0));
                   },
                   {{"line", {10, 5, 11, 93}}, {"right", {11, 0, 21, 100}}}},
        HelperCase{"a centred vertical line sits in the middle of the space it gets", false,
                   [](CContainerUI* root) {
                     AddFixedWidthSpace(root, 40);
                     // The box gets 200 - 40 - 59 = 101 pixels (40..141). Its 1-pixel line sits at
                     // 40 + (101 - 1) / 2 = 90.
                     ZHorizontalBox* box = AddCenteredVLine(root);
                     box->SetName("box");
                     // Item 1 of the returned box is the line itself, so it can be named and
                     // measured.
                     box->GetItemAt(1)->SetName("line");
                     AddFixedWidthSpace(root, 59);
                   },
                   {{"box", {40, 0, 141, 100}}, {"line", {90, 0, 91, 100}}}},
        HelperCase{"lines without padding span their layout", true,
                   [](CContainerUI* root) {
                     // With no padding the line spans the full width, and the row below starts at
                     // y=1.
                     Named(AddHLine(root, kLineColor), "line");
                     ZHorizontalBox* row = new ZHorizontalBox;
                     row->SetName("row");
                     root->Add(row);
                     Named(AddVLine(row, kLineColor), "vline");
                   },
                   {{"line", {0, 0, 200, 1}}, {"row", {0, 1, 200, 100}}, {"vline", {0, 1, 1, 100}}}}));

// In a 101-wide window the inset line covers x 20..81 at y=10. The centred line in the row below
// lands on column 50, because (101 - 1) / 2 = 50.
TEST(LayoutHelpers, LinesPaintTheirColourAndAMissingLayoutMakesNothing) {
  TestWindow window([](CPaintManagerUI&) {
    auto* root = new ZVerticalBox;
    root->SetBkColor(kWhite);
    AddFixedHeightSpace(root, 10);
    AddHLine(root, kLineColor, 20, 20);
    ZHorizontalBox* row = new ZHorizontalBox;
    root->Add(row);
    AddCenteredVLine(row);
    return root;
  });
  ASSERT_TRUE(window.CreateSized(101, 50));
  WindowDriver driver(window);
  EXPECT_EQ(driver.PixelAt({50, 10}), kLineColor);
  EXPECT_EQ(driver.PixelAt({19, 10}), kWhite);  // the padding stays clear
  EXPECT_EQ(driver.PixelAt({50, 9}), kWhite);
  // The row starts at y=11, right under the horizontal line, and its centred line is drawn in the
  // helper's own colour rather than kLineColor.
  EXPECT_EQ(driver.PixelAt({50, 11}), 0xFFDBDDDDu);  // the centred line's own colour
  EXPECT_EQ(driver.PixelAt({50, 30}), 0xFFDBDDDDu);
  // Columns 49 and 51 must stay white, which shows the centred line is exactly 1 pixel wide.
  EXPECT_EQ(driver.PixelAt({49, 30}), kWhite);
  EXPECT_EQ(driver.PixelAt({51, 30}), kWhite);

  // Every helper given a null parent returns nullptr instead of creating an orphan control.
  EXPECT_EQ(AddFixedWidthSpace(nullptr, 10), nullptr);
  EXPECT_EQ(AddFixedHeightSpace(nullptr, 10), nullptr);
  EXPECT_EQ(AddFlexibleSpace(nullptr), nullptr);
  EXPECT_EQ(AddHLine(nullptr, kLineColor), nullptr);
  EXPECT_EQ(AddVLine(nullptr, kLineColor), nullptr);
  EXPECT_EQ(AddCenteredVLine(nullptr), nullptr);
}

// ---- picture control -------------------------------------------------------

class ZControlPainting : public ::testing::Test {
 protected:
  // Each test gets its own resource folder and an empty image cache, so images loaded by an
  // earlier test cannot answer for this one.
  void SetUp() override {
    CPaintManagerUI::SetResourcePath(testenv::MakeTempDir("pictures"));
    toolkit::ImageCache::Get().Clear();
    // Four quadrants: red, green / blue, yellow.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_t* cr = cairo_create(surface);
    const DWORD colors[4] = {kRed, kGreen, kBlue, kYellow};
    for (int i = 0; i < 4; ++i) {
      DWORD c = colors[i];
      // Splits the ARGB value into red, green and blue fractions, leaving alpha aside. For kGreen,
      // (c >> 8) & 0xFF is 0xFF, which gives 1.0.
      cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
      // i % 2 picks the column and i / 2 the row: i=0 goes to (0,0), i=1 to (4,0), i=2 to (0,4)
      // and i=3 to (4,4), which is the red, green / blue, yellow order.
      cairo_rectangle(cr, (i % 2) * 4, (i / 2) * 4, 4, 4);
      cairo_fill(cr);
    }
    cairo_destroy(cr);
    // An absolute path built from the resource folder. The "relative name" check later uses only
    // the file name.
    picturePath = CPaintManagerUI::GetResourcePath() + "quadrants.png";
    ASSERT_EQ(cairo_surface_write_to_png(surface, picturePath.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
  }

  // A 100 x 60 white window with the picture control at (20, 10), 60 x 40.
  void Show(const std::string& image, bool ellipse) {
    // Each call replaces the previous window. The builder assigns picture, so that pointer always
    // refers to the control in the current window.
    window = std::make_unique<TestWindow>([&](CPaintManagerUI&) {
      auto* root = new CContainerUI;
      root->SetBkColor(kWhite);
      picture = new ZControlUI;
      picture->SetFloat(true);
      picture->SetFixedXY({20, 10});
      picture->SetFixedWidth(60);
      picture->SetFixedHeight(40);
      picture->SetBkImage(image);
      picture->SetEllipseDrawImage(ellipse);
      root->Add(picture);
      return root;
    });
    ASSERT_TRUE(window->CreateSized(100, 60));
    driver = std::make_unique<WindowDriver>(*window);
  }

  std::string picturePath;
  ZControlUI* picture = nullptr;
  std::unique_ptr<TestWindow> window;
  std::unique_ptr<WindowDriver> driver;
};

struct PixelCase {
  const char* what;
  bool ellipse;
  POINT at;
  DWORD expected;
};

TEST_F(ZControlPainting, StretchesThePictureOverTheControlAndClipsItToAnEllipse) {
  // The 8 x 8 picture is stretched over 60 x 40 at (20, 10), so each quadrant covers 30 x 20: red
  // is x 20..50 and y 10..30.
  const PixelCase cases[] = {
      {"top-left quadrant", false, {25, 14}, kRed},
      {"top-right quadrant", false, {75, 14}, kGreen},
      {"bottom-left quadrant", false, {25, 46}, kBlue},
      {"bottom-right quadrant", false, {75, 46}, kYellow},
      {"outside the control", false, {10, 5}, kWhite},
      {"corner of a rectangle", false, {20, 10}, kRed},
      {"corner outside the ellipse", true, {21, 11}, kWhite},
      {"other corner outside the ellipse", true, {78, 48}, kWhite},
      {"inside the ellipse, left", true, {30, 25}, kRed},
      {"inside the ellipse, bottom right", true, {70, 40}, kYellow},
      {"inside the ellipse near its left edge", true, {25, 20}, kRed},
      {"outside the ellipse near its left edge", true, {21, 18}, kWhite},
  };
  // Every case rebuilds the window, so the ellipse setting of one case cannot carry into the next.
  for (const PixelCase& c : cases) {
    Show(picturePath, c.ellipse);
    EXPECT_EQ(driver->PixelAt(c.at), c.expected) << c.what;
  }
}

TEST_F(ZControlPainting, APictureThatCannotBeUsedPaintsNothing) {
  // A file with a picture's name but text content stands beside a missing file. The third entry is
  // attribute syntax. In each of the three cases the control's centre must stay white.
  testenv::WriteFile(CPaintManagerUI::GetResourcePath() + "broken.png", "not a picture at all");
  for (const char* image : {"missing.png", "broken.png",
                            "file='quadrants.png' source='0,0,4,4'"}) {
    Show(image, true);
    EXPECT_EQ(driver->PixelAt({50, 30}), kWhite) << image;
  }
  // Only the file name is given here; it is looked up in the resource folder set in SetUp.
  Show("quadrants.png", false);  // relative names come from the resource folder
  EXPECT_EQ(driver->PixelAt({25, 14}), kRed);
}

TEST_F(ZControlPainting, TheEllipseSettingIsAnAttributeToo) {
  Show(picturePath, false);
  // Setting the attribute on a live control must change both the getter and the painted corner.
  picture->ApplyAttributeList(R"(ellipseimage="true")");
  EXPECT_TRUE(picture->IsEllipseDrawImage());
  EXPECT_EQ(driver->PixelAt({21, 11}), kWhite);
  picture->ApplyAttributeList(R"(ellipseimage="false")");
  EXPECT_EQ(driver->PixelAt({21, 11}), kRed);
}

// ---- multi-line label ------------------------------------------------------

// Rows of the window's picture that hold ink (pixels darker than the
// background) within columns [left, right).
std::vector<int> InkRows(WindowDriver& driver, int left, int right, int height) {
  // Renders first, so the scan sees the current tree. Rows come out in ascending order, each at
  // most once.
  std::vector<int> rows;
  driver.Render();
  for (int y = 0; y < height; ++y) {
    for (int x = left; x < right; ++x) {
      DWORD pixel = driver.PixelAt({x, y}, false);
      // Only the low byte, the blue channel, is tested. The white background has 0xFF there, and
      // black text passes.
      if ((pixel & 0xFF) < 0x80) {
        rows.push_back(y);
        // One ink pixel is enough to mark the row, so the scan moves on to the next row.
        break;
      }
    }
  }
  return rows;
}

class MultilineLabel : public ::testing::Test {
 protected:
  void Show(const std::string& text, int width, int height) {
    // text, width and height are captured by copy so the builder does not refer to Show's
    // parameters. The label is placed at the origin with the given size.
    window = std::make_unique<TestWindow>([&, text, width, height](CPaintManagerUI& pm) {
      pm.SetDefaultFont("微软雅黑", 14, false, false, false);
      auto* root = new CContainerUI;
      root->SetBkColor(kWhite);
      label = new CMultilineLableUI;
      label->SetFloat(true);
      label->SetFixedXY({0, 0});
      label->SetFixedWidth(width);
      label->SetFixedHeight(height);
      label->SetTextColor(0xFF000000);
      label->SetText(text);
      root->Add(label);
      return root;
    });
    // The window is 400 x 200 whatever the label's size, leaving blank columns for the checks of
    // ink outside the label.
    ASSERT_TRUE(window->CreateSized(400, 200));
    driver = std::make_unique<WindowDriver>(*window);
    driver->Render();
  }

  CMultilineLableUI* label = nullptr;
  std::unique_ptr<TestWindow> window;
  std::unique_ptr<WindowDriver> driver;
};

// Sixteen CJK characters: no spaces, so lines break between characters.
const std::string kChinese = "老师请检查本周的英语作业完成情况";

TEST_F(MultilineLabel, AShortTextStaysOnOneLine) {
  Show("作业", 200, 60);
  SIZE extent = label->MeasureText("作业");
  EXPECT_GT(extent.cx, 0);
  EXPECT_GT(extent.cy, 0);
  // A text that fits is placed on a single line, and the returned rectangle is the label's own
  // position, unchanged.
  CMultilineLableUI::TextPlacement placement = label->PlaceText(label->GetPos());
  EXPECT_TRUE(placement.style & DT_SINGLELINE);
  EXPECT_FALSE(placement.style & DT_WORDBREAK);
  EXPECT_EQ(placement.rect, label->GetPos());
  std::vector<int> ink = InkRows(*driver, 0, 200, 60);
  ASSERT_FALSE(ink.empty());
  // The ink may span less than one measured line height.
  EXPECT_LT(ink.back() - ink.front(), extent.cy);  // one line of ink
}

TEST_F(MultilineLabel, ATextTwiceAsWideWrapsIntoTwoLinesCentredVertically) {
  // The first window exists only to measure the text's single-line width with the label's font.
  Show(kChinese, 400, 200);
  SIZE oneLine = label->MeasureText(kChinese);
  ASSERT_GT(oneLine.cx, 100);
  // Just over half the single-line width forces exactly two lines. If cx were 224, the width would
  // be 225 / 2 + 4 = 116.
  const int width = (oneLine.cx + 1) / 2 + 4;  // two lines, with a little room
  const int height = 120;
  Show(kChinese, width, height);

  CMultilineLableUI::TextPlacement placement = label->PlaceText(label->GetPos());
  EXPECT_FALSE(placement.style & DT_SINGLELINE);
  EXPECT_TRUE(placement.style & DT_WORDBREAK);
  // Two lines high, with equal room above and below.
  EXPECT_NEAR(placement.rect.Height(), 2 * oneLine.cy, 2);
  // Equal margins mean the block is centred. With a 19-pixel line, the block is 38 high in 120, so
  // top = 41 and 120 - bottom = 41.
  EXPECT_NEAR(placement.rect.top, height - placement.rect.bottom, 1);

  std::vector<int> ink = InkRows(*driver, 0, width, height);
  ASSERT_FALSE(ink.empty());
  int inkHeight = ink.back() - ink.front() + 1;
  EXPECT_GT(inkHeight, oneLine.cy);  // more than one line of ink
  EXPECT_LE(inkHeight, 2 * oneLine.cy);
  int above = ink.front();
  int below = height - 1 - ink.back();
  // A third of a line height of tolerance leaves room for glyph ascent and descent not matching
  // the line box exactly.
  EXPECT_NEAR(above, below, oneLine.cy / 3) << "ink rows " << ink.front() << ".." << ink.back();
  // Every character is drawn: the lines stay within the label's width.
  EXPECT_EQ(InkRows(*driver, width, 400, height).size(), 0u);
}

TEST_F(MultilineLabel, ALabelTooLowForTheWrappedBlockStartsAtItsTop) {
  Show(kChinese, 400, 200);
  SIZE oneLine = label->MeasureText(kChinese);
  const int width = (oneLine.cx + 1) / 2 + 4;
  // The label is only one line high, so the two-line block cannot be centred. The placement must
  // fall back to the full label rectangle, starting at its top.
  Show(kChinese, width, oneLine.cy);
  CMultilineLableUI::TextPlacement placement = label->PlaceText(label->GetPos());
  EXPECT_TRUE(placement.style & DT_WORDBREAK);
  EXPECT_EQ(placement.rect, label->GetPos());
}

TEST_F(MultilineLabel, EmptyTextAndTextPaddingAreHonoured) {
  Show("", 200, 60);
  // Empty text must leave the whole 400 x 200 window free of ink.
  EXPECT_TRUE(InkRows(*driver, 0, 400, 200).empty());
  Show("作业", 200, 60);
  // A bottom padding of 30 leaves the text box at rows 0..30 of the 60-high label, so every ink
  // row must be above 30.
  label->SetTextPadding({0, 0, 0, 30});  // the text box is the top half
  std::vector<int> ink = InkRows(*driver, 0, 200, 60);
  ASSERT_FALSE(ink.empty());
  EXPECT_LT(ink.back(), 30);
}

// ---- list element sized to its text -----------------------------------

class MultilineElement : public ::testing::Test {
 protected:
  // The list is the whole root, and each test adds its elements to it.
  void SetUp() override {
    window = std::make_unique<TestWindow>([this](CPaintManagerUI& pm) {
      pm.SetDefaultFont("微软雅黑", 14, false, false, false);
      list = new CListUI;
      list->SetBkColor(kWhite);
      list->SetItemTextColor(0xFF000000);
      return list;
    });
    ASSERT_TRUE(window->CreateSized(300, 300));
    driver = std::make_unique<WindowDriver>(*window);
  }

  // Single-line size of a text with the window's paint manager, the same measure the element's
  // sizing is compared against.
  SIZE Extent(const std::string& text) {
    return CRenderEngine::GetTextSize(&window->GetPaintManager(), text, -1, DT_SINGLELINE);
  }

  CListUI* list = nullptr;
  std::unique_ptr<TestWindow> window;
  std::unique_ptr<WindowDriver> driver;
};

// About 200 pixels of CJK text at 14 pixels: two lines of 180.
std::string TwoLinesOfText(const std::function<SIZE(const std::string&)>& extent) {
  // Appends one glyph at a time until the width reaches 190, so the result is at least 190 wide
  // and at most one glyph wider.
  std::string text;
  const std::string glyph = "作";
  while (extent(text).cx < 190) text += glyph;
  return text;
}

TEST_F(MultilineElement, SizesItselfToTheWrappedText) {
  CPaintManagerUI* pm = &window->GetPaintManager();
  std::string text = TwoLinesOfText([this](const std::string& t) { return Extent(t); });
  SIZE extent = Extent(text);
  // Wider than 180 but not wider than 360, so at 180 (and at 140) the text wraps to exactly two
  // lines.
  ASSERT_GT(extent.cx, 180);
  ASSERT_LE(extent.cx, 360);

  struct Case {
    const char* what;
    std::string text;
    RECT paddings;
    bool multiline;
    int width;
    int height;
  };
  const int th = extent.cy;
  // The width is 200 minus the left and right paddings: 180, 140 or 200. A single line is 40 high.
  // Two lines give 3 line heights plus one gap of 5, for example 3*19 + 5 = 62. The top and bottom
  // paddings of 4 do not change that.
  const Case cases[] = {
      {"a short text is one line 40 high", "作业", {10, 0, 10, 0}, false, 180, 40},
      {"200 pixels in 180 make two lines: three line heights and a gap", text, {10, 0, 10, 0}, true, 180,
       3 * th + 5},
      {"wider paddings leave less width", text, {30, 4, 30, 4}, true, 140, 3 * th + 5},
      {"no paddings: 200 wide, one line", "作业", {0, 0, 0, 0}, false, 200, 40},
  };
  for (const Case& c : cases) {
    auto* element = new CListMultilineLableElement;
    // Each element joins the list before it is sized.
    list->Add(element);
    element->SetMultilineText(pm, c.paddings, c.text);
    EXPECT_EQ(element->GetText(), c.text) << c.what;
    EXPECT_EQ(element->IsMultiline(), c.multiline) << c.what;
    EXPECT_EQ(element->GetFixedWidth(), c.width) << c.what;
    EXPECT_EQ(element->GetFixedHeight(), c.height) << c.what;
    EXPECT_EQ(element->GetTextPaddings(), c.paddings) << c.what;
  }

  // Many lines: (n + 1) line heights and n - 1 gaps.
  auto* longer = new CListMultilineLableElement;
  list->Add(longer);
  std::string fiveLines = text + text + text + text + text;
  longer->SetMultilineText(pm, {10, 0, 10, 0}, fiveLines);
  // Rounds up to whole lines: a width of 975 gives (975 + 179) / 180 = 6.
  int lines = (Extent(fiveLines).cx + 179) / 180;
  ASSERT_GE(lines, 5);
  // A lower bound, because the rounded-up count is the fewest lines the width allows.
  EXPECT_GE(longer->GetFixedHeight(), (lines + 1) * th + 5 * (lines - 1));
}

TEST_F(MultilineElement, TheSameTextOrNoManagerChangesNothing) {
  auto* element = new CListMultilineLableElement;
  list->Add(element);
  CPaintManagerUI* pm = &window->GetPaintManager();
  element->SetMultilineText(pm, {10, 0, 10, 0}, "作业");
  element->SetFixedHeight(77);
  // Same text with new paddings: the call must change nothing, keeping the manually set height of
  // 77, the width 180 and the old paddings.
  element->SetMultilineText(pm, {50, 0, 50, 0}, "作业");
  EXPECT_EQ(element->GetFixedHeight(), 77);
  EXPECT_EQ(element->GetFixedWidth(), 180);
  EXPECT_EQ(element->GetTextPaddings(), (RECT{10, 0, 10, 0}));
  // Without a paint manager, even a new text is ignored.
  element->SetMultilineText(nullptr, {0, 0, 0, 0}, "别的");
  EXPECT_EQ(element->GetText(), "作业");
  EXPECT_EQ(element->GetFixedHeight(), 77);
}

TEST_F(MultilineElement, DrawsWrappedLinesInsideItsOwnPaddings) {
  CPaintManagerUI* pm = &window->GetPaintManager();
  std::string text = TwoLinesOfText([this](const std::string& t) { return Extent(t); });
  auto* element = new CListMultilineLableElement;
  list->Add(element);
  element->SetMultilineText(pm, {10, 8, 10, 0}, text);
  driver->Render();
  RECT rc = element->GetPos();
  ASSERT_EQ(rc.Width(), 180);
  // Ink only inside the paddings: none left of 10, none above 8.
  EXPECT_TRUE(InkRows(*driver, 0, rc.left + 10, rc.bottom).empty());
  std::vector<int> ink = InkRows(*driver, rc.left, rc.right, rc.bottom);
  ASSERT_FALSE(ink.empty());
  EXPECT_GE(ink.front(), rc.top + 8);
  // The ink must span more than one line height, so the text really wrapped.
  EXPECT_GT(ink.back() - ink.front(), Extent(text).cy) << "two lines of ink";

  // A single-line element draws one line.
  auto* single = new CListMultilineLableElement;
  list->Add(single);
  single->SetMultilineText(pm, {10, 0, 10, 0}, "作业");
  driver->Render();
  RECT one = single->GetPos();
  std::vector<int> oneInk;
  for (int row : InkRows(*driver, one.left, one.right, one.bottom))
    if (row >= one.top) oneInk.push_back(row);
  ASSERT_FALSE(oneInk.empty());
  EXPECT_LT(oneInk.back() - oneInk.front(), Extent("作业").cy);
}

// ---- scroll-bar skin -------------------------------------------------------

TEST(ScrollBarSkin, UsesTheStandardImagesWithoutArrowButtons) {
  const std::string folder = "/skin/";
  struct Case {
    bool vertical;
    CScrollBarUI::Part part;
    CScrollBarUI::State state;
    std::string expected;
  };
  using P = CScrollBarUI::Part;
  using S = CScrollBarUI::State;
  // Vertical thumb states stack 46-pixel bands down the image (0, 46, 92), while horizontal ones
  // sit side by side. The track uses a normal band at 0..10, and the hot and pushed states share
  // 10..20.
  const Case cases[] = {
      {true, P::Thumb, S::Normal, "file='/skin/scrollnor.png' source='0,0,15,46' corner='5,10,5,10'"},
      {true, P::Thumb, S::Hot, "file='/skin/scrollnor.png' source='0,46,15,92' corner='5,10,5,10'"},
      {true, P::Thumb, S::Pushed, "file='/skin/scrollnor.png' source='0,92,15,138' corner='5,10,5,10'"},
      {true, P::Bk, S::Normal, "file='/skin/scroll_bk.png' source='0,0,15,10' corner='2,2,2,2'"},
      {true, P::Bk, S::Hot, "file='/skin/scroll_bk.png' source='0,10,15,20' corner='2,2,2,2'"},
      {true, P::Bk, S::Pushed, "file='/skin/scroll_bk.png' source='0,10,15,20' corner='2,2,2,2'"},
      {false, P::Thumb, S::Normal, "file='/skin/HScrollNor.png' source='0,0,46,15' corner='10,5,10,5'"},
      {false, P::Thumb, S::Hot, "file='/skin/HScrollNor.png' source='46,0,92,15' corner='10,5,10,5'"},
      {false, P::Thumb, S::Pushed, "file='/skin/HScrollNor.png' source='92,0,138,15' corner='10,5,10,5'"},
      {false, P::Bk, S::Normal, "file='/skin/scroll_bk.png' source='0,0,15,10' corner='2,2,2,2'"},
      {false, P::Bk, S::Hot, "file='/skin/scroll_bk.png' source='0,10,15,20' corner='2,2,2,2'"},
  };
  CScrollBarUI vertical;
  CScrollBarUI horizontal;
  // The bar defaults to vertical, so only the horizontal one needs switching.
  horizontal.SetHorizontal(true);
  SkinVScrollBar(&vertical, folder);
  SkinHScrollBar(&horizontal, folder);
  for (const Case& c : cases)
    EXPECT_EQ((c.vertical ? vertical : horizontal).GetImage(c.part, c.state), c.expected) << c.expected;
  for (CScrollBarUI* bar : {&vertical, &horizontal}) {
    EXPECT_FALSE(bar->GetShowButton1());
    EXPECT_FALSE(bar->GetShowButton2());
  }
  // Null bars must be accepted and left alone. The one-argument form uses the program's own
  // folder, as the check further down shows.
  SkinVScrollBar(nullptr);  // nothing to skin
  SkinHScrollBar(nullptr, folder);

  std::string programFolder = ScrollBarImageFolder();
  // The standard folder lies under the executable's directory, which makes the default skin path
  // independent of the working directory.
  EXPECT_EQ(programFolder, testenv::ExecutableDir() + "/skin/Images1/App/ScrollBar/");
  CScrollBarUI standard;
  SkinVScrollBar(&standard);
  EXPECT_EQ(standard.GetImage(P::Thumb, S::Normal),
            "file='" + programFolder + "scrollnor.png' source='0,0,15,46' corner='5,10,5,10'");
}

TEST(ScrollBarSkin, TheRenderedImagesHaveTheSizesTheStringsExpect) {
  const std::string folder = testenv::BuildPath(BRELO_SKIN_DIR "/Images1/App/ScrollBar/");
  struct File {
    const char* name;
    int width;
    int height;
  };
  // Each image's size must match the source rectangles: 138 = 3 * 46 thumb states, and 20 = 2 * 10
  // track states. The last file is the combo's thumb.
  for (const File& f : {File{"scrollnor.png", 15, 138}, File{"HScrollNor.png", 138, 15},
                        File{"scroll_bk.png", 15, 20}, File{"滚动条_for.png", 7, 30}}) {
    for (int scale : {1, 2}) {
      std::string path = folder + f.name;
      // The twice-scale version of each file must be exactly double in both dimensions.
      if (scale == 2) path = toolkit::TwiceScaleName(path);
      cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
      ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS) << path;
      EXPECT_EQ(cairo_image_surface_get_width(png), f.width * scale) << path;
      EXPECT_EQ(cairo_image_surface_get_height(png), f.height * scale) << path;
      cairo_surface_destroy(png);
    }
  }
}

TEST(ScrollBarSkin, AScrollingContainerShowsTheSkinnedThumb) {
  CContainerUI* box = nullptr;
  TestWindow window([&](CPaintManagerUI&) {
    box = new ZVerticalBox;
    box->SetBkColor(kWhite);
    // Twenty 20-pixel spaces make 400 pixels of content in a 200-high window, so the vertical bar
    // has something to scroll.
    for (int i = 0; i < 20; ++i) AddFixedHeightSpace(box, 20);
    box->EnableScrollBar(true, false);
    auto* bar = dynamic_cast<CScrollBarUI*>(box->GetScrollBarControl(true));
    // The bar is skinned inside the builder, before the window exists, so the first paint already
    // uses the images.
    SkinVScrollBar(bar, testenv::BuildPath(BRELO_SKIN_DIR "/Images1/App/ScrollBar/"));
    return box;
  });
  ASSERT_TRUE(window.CreateSized(100, 200));
  WindowDriver driver(window);
  auto* bar = dynamic_cast<CScrollBarUI*>(box->GetScrollBarControl(true));
  ASSERT_NE(bar, nullptr);
  driver.Render();
  RECT thumb = bar->GetThumbRect();
  ASSERT_FALSE(thumb.IsEmpty());
  // Because the skin hides the arrow buttons, the thumb starts right at the top of the bar.
  EXPECT_EQ(thumb.top, bar->GetPos().top) << "no arrow button above the thumb";
  POINT middle{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
  DWORD normal = driver.PixelAt(middle);
  EXPECT_EQ(normal, 0xFFC9CDD4u) << "the thumb's grey";
  // 20 pixels below the thumb is track only, which must show the track image's colour.
  POINT belowThumb{middle.x, thumb.bottom + 20};
  EXPECT_EQ(driver.PixelAt(belowThumb), 0xFFF7F8FAu) << "the track";
}

// ---- combo with the slim drop-down bar -----------------------------------

TEST(ZCombo, TheDropDownListScrollsWithASevenPixelBarFromTheFirstOpening) {
  // Points the resource folder at the built skin and clears the image cache, so the combo's thumb
  // path resolves against it.
  CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
  toolkit::ImageCache::Get().Clear();
  ZComboUI* combo = nullptr;
  TestWindow window([&](CPaintManagerUI&) {
    auto* root = new ZVerticalBox;
    root->SetBkColor(kWhite);
    combo = new ZComboUI;
    combo->SetName("combo");
    combo->SetFixedHeight(30);
    // Twenty 24-pixel rows are 480 pixels in a 100-high drop-down, so its list must scroll.
    combo->SetDropBoxSize({0, 100});
    for (int i = 0; i < 20; ++i) {
      auto* row = new CListLabelElementUI;
      row->SetText("第" + std::to_string(i + 1) + "项");
      row->SetFixedHeight(24);
      combo->Add(row);
    }
    root->Add(combo);
    AddFlexibleSpace(root);
    return root;
  });
  ASSERT_TRUE(window.CreateSized(200, 300));
  WindowDriver driver(window);
  EXPECT_EQ(combo->GetThumbImagePath(), testenv::BuildPath(BRELO_SKIN_DIR "/Images1/App/ScrollBar/滚动条_for.png"));

  // The drop-down is opened twice, so the slim bar must be present on the first opening and again
  // after a close.
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening == 0 ? "first opening" : "second opening");
    ASSERT_EQ(combo->GetDropWindow(), nullptr);
    driver.Click("combo");
    CComboWnd* drop = combo->GetDropWindow();
    ASSERT_NE(drop, nullptr);
    auto* bar = dynamic_cast<CScrollBarUI*>(drop->GetLayout()->GetScrollBarControl(true));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetFixedWidth(), 7);
    EXPECT_FALSE(bar->GetShowButton1());
    EXPECT_FALSE(bar->GetShowButton2());
    // The thumb image has no source rectangle, so the whole file is used. All three states share
    // the same string.
    const std::string thumb = "file='" + combo->GetThumbImagePath() + "' corner='2,5,2,5'";
    for (auto state : {CScrollBarUI::State::Normal, CScrollBarUI::State::Hot, CScrollBarUI::State::Pushed})
      EXPECT_EQ(bar->GetImage(CScrollBarUI::Part::Thumb, state), thumb);

    // The thumb is drawn in the drop-down: the skin's grey, 7 pixels wide.
    WindowDriver dropDriver(*drop);
    dropDriver.Render();
    RECT thumbRect = bar->GetThumbRect();
    ASSERT_FALSE(thumbRect.IsEmpty());
    EXPECT_EQ(thumbRect.Width(), 7);
    POINT middle{(thumbRect.left + thumbRect.right) / 2, (thumbRect.top + thumbRect.bottom) / 2};
    EXPECT_EQ(dropDriver.PixelAt(middle, false), 0xFFC9CDD4u);

    // Closes the drop-down and pumps messages, so it is gone before the next pass checks for no
    // drop window.
    combo->CloseDropDown();
    driver.Pump();
  }
}

}  // namespace
