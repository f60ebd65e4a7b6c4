// Layout results of real controls in an offscreen window, as a table, and
// the parts of the engine that a window does not show directly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/toolkit/layout.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/ui.h"

namespace {

using toolkit::testing::TestWindow;
using toolkit::testing::WindowDriver;

// The client size every table case is created at; all expected rectangles lie within 200x100.
constexpr int kWidth = 200;
constexpr int kHeight = 100;

struct LayoutCase {
  const char* what;
  const char* container;  // "vertical", "horizontal", "tab" or "tile"
  const char* containerAttributes;
  std::vector<const char*> children;  // attribute lists of children "a", "b", "c"
  // One entry per child, in order. The loop checks only as many children as there are entries.
  std::vector<RECT> expected;  // an empty RECT: never laid out
};

// Any kind other than the first three names falls back to a tile layout.
CContainerUI* MakeContainer(const std::string& kind) {
  if (kind == "vertical") return new CVerticalLayoutUI;
  if (kind == "horizontal") return new CHorizontalLayoutUI;
  if (kind == "tab") return new CTabLayoutUI;
  return new CTileLayoutUI;
}

class ToolkitLayoutTable : public ::testing::TestWithParam<LayoutCase> {};

// The tree is built inside the callback handed to TestWindow, and positions are read only after
// Render has laid it out.
TEST_P(ToolkitLayoutTable, PlacesTheChildren) {
  const LayoutCase& c = GetParam();
  // The lambda captures the case by reference, and it runs while the window is being created.
  TestWindow window([&](CPaintManagerUI&) {
    CContainerUI* root = MakeContainer(c.container);
    root->ApplyAttributeList(c.containerAttributes);
    for (size_t i = 0; i < c.children.size(); ++i) {
      auto* child = new CControlUI;
      // Child i is named by letter, so 0 gives "a", matching expected[i] and the Find below.
      child->SetName(std::string(1, static_cast<char>('a' + i)));
      child->ApplyAttributeList(c.children[i]);
      root->Add(child);
    }
    return root;
  });
  // ASSERT stops the test if the window cannot be made, since Find would then have nothing to
  // search.
  ASSERT_TRUE(window.CreateSized(kWidth, kHeight));
  WindowDriver driver(window);
  driver.Render();
  for (size_t i = 0; i < c.expected.size(); ++i) {
    std::string name(1, static_cast<char>('a' + i));
    EXPECT_EQ(driver.Find(name)->GetPos(), c.expected[i]) << c.what << ", child " << name;
  }
}

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.what; }

// Test names from the cases' descriptions ("a_tab_layout_shows_...").
std::string CaseName(const ::testing::TestParamInfo<LayoutCase>& info) {
  // The same naming scheme as in the image string tests: alphanumeric runs joined by single
  // underscores.
  std::string name;
  for (const char* c = info.param.what; *c; ++c) {
    bool word = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
    if (word)
      name.push_back(*c);
    else if (!name.empty() && name.back() != '_')
      name.push_back('_');
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name;
}

// With a 50-pixel child, two flexible ones split the remaining 150 as 75 each. A 100-pixel area
// split three ways gives 33 each, and the last child absorbs the leftover pixel. Padding 5,3,7,2
// gives x 5..193, and the next child starts at 23+2. Floating positions count back from the
// container's outer edge, ignoring inset: -35 gives 165. Maximums cap the flexible child at 40
// wide and 60 tall. Tiles use (200-10)/2 = 95-wide columns, and the second row starts at the row's
// tallest child (40) plus 10.
INSTANTIATE_TEST_SUITE_P(Cases, ToolkitLayoutTable,
    ::testing::Values(
        LayoutCase{"fixed widths in a row", "horizontal", "", {R"(width="50")", R"(width="30")"},
                   {{0, 0, 50, 100}, {50, 0, 80, 100}}},
        LayoutCase{"flexible children share the rest",
                   "horizontal",
                   "",
                   {R"(width="50")", "", ""},
                   {{0, 0, 50, 100}, {50, 0, 125, 100}, {125, 0, 200, 100}}},
        LayoutCase{"rounding leftovers go to the last flexible child",
                   "horizontal",
                   R"(inset="0,0,100,0")",
                   {"", "", ""},
                   {{0, 0, 33, 100}, {33, 0, 66, 100}, {66, 0, 100, 100}}},
        LayoutCase{"padding belongs to the child",
                   "vertical",
                   "",
                   {R"(height="20" padding="5,3,7,2")", R"(height="10")"},
                   {{5, 3, 193, 23}, {0, 25, 200, 35}}},
        LayoutCase{"inset shrinks the area",
                   "vertical",
                   R"(inset="10,5,10,5")",
                   {R"(height="20")", ""},
                   {{10, 5, 190, 25}, {10, 25, 190, 95}}},
        LayoutCase{"child padding between neighbours only",
                   "horizontal",
                   R"(childpadding="4")",
                   {R"(width="20")", R"(width="20")", ""},
                   {{0, 0, 20, 100}, {24, 0, 44, 100}, {48, 0, 200, 100}}},
        LayoutCase{"fixed cross size in a column", "vertical", "", {R"(width="50" height="10")"}, {{0, 0, 50, 10}}},
        LayoutCase{"floating controls measured from the far edges; no space taken",
                   "vertical",
                   R"(inset="7,7,7,7")",
                   {R"(float="true" pos="-35,5,-5,35")", R"(float="true" pos="-19,-19,-1,-1")",
                    R"(float="true" pos="91,0,131,20")", ""},
                   {{165, 5, 195, 35}, {181, 81, 199, 99}, {91, 0, 131, 20}, {7, 7, 193, 93}}},
        LayoutCase{"min and max sizes, flexible ones included",
                   "horizontal",
                   "",
                   {R"(maxwidth="40" maxheight="60")", "", R"(width="10" minwidth="30")"},
                   {{0, 0, 40, 60}, {40, 0, 170, 100}, {170, 0, 200, 100}}},
        LayoutCase{"a minimum wins over the share",
                   "vertical",
                   "",
                   {R"(minheight="70")", "", ""},
                   {{0, 0, 200, 70}, {0, 70, 200, 85}, {0, 85, 200, 100}}},
        LayoutCase{"invisible children take no space",
                   "vertical",
                   "",
                   {R"(height="30")", R"(height="30" visible="false")", ""},
                   {{0, 0, 200, 30}, {}, {0, 30, 200, 100}}},
        LayoutCase{"a tab layout shows its selected page over the area",
                   "tab",
                   R"(inset="1,1,1,1" selectedid="1")",
                   {"", R"(padding="2,2,2,2")", ""},
                   {{}, {3, 3, 197, 97}, {}}},
        LayoutCase{"tiles in two columns",
                   "tile",
                   R"(columns="2" childpadding="10")",
                   {R"(height="30")", R"(height="40")", R"(height="20" width="50")"},
                   {{0, 0, 95, 30}, {105, 0, 200, 40}, {0, 50, 50, 70}}}),
    CaseName);

// After the client changes from 200x100 to 300x50 and renders again, the flexible child spans from
// the fixed 40 to the new width and height.
TEST(ToolkitLayout, WindowResizeLaysOutAgain) {
  TestWindow window([](CPaintManagerUI&) {
    auto* root = new CHorizontalLayoutUI;
    auto* left = new CControlUI;
    left->SetName("left");
    left->SetFixedWidth(40);
    auto* rest = new CControlUI;
    rest->SetName("rest");
    root->Add(left);
    root->Add(rest);
    return root;
  });
  ASSERT_TRUE(window.CreateSized(200, 100));
  WindowDriver driver(window);
  driver.Render();
  window.ResizeClient(300, 50);
  driver.Render();
  EXPECT_EQ(driver.Find("rest")->GetPos(), (RECT{40, 0, 300, 50}));
}

// The font is added in the callback so that index 0 exists before the label uses it. A label with
// no fixed height is given the font's line height plus 4 pixels.
TEST(ToolkitLayout, LabelsWithoutHeightAskForTheirLine) {
  CLabelUI* label = nullptr;
  TestWindow window([&](CPaintManagerUI& manager) {
    manager.AddFont("微软雅黑", 20, false, false, false);
    auto* root = new CVerticalLayoutUI;
    label = new CLabelUI;
    label->SetFont(0);
    root->Add(label);
    root->Add(new CControlUI);
    return root;
  });
  ASSERT_TRUE(window.CreateSized(200, 100));
  WindowDriver driver(window);
  driver.Render();
  int line = window.GetPaintManager().GetFontLineHeight(0);
  EXPECT_GE(line, 20);
  EXPECT_EQ(label->GetPos(), (RECT{0, 0, 200, line + 4}));
}

// Six 50-pixel rows in a 100-pixel client make 300 of content, so the range is 300 - 100 = 200.
TEST(ToolkitLayout, ScrollingMovesTheChildrenWithinTheRange) {
  CVerticalLayoutUI* list = nullptr;
  TestWindow window([&](CPaintManagerUI&) {
    list = new CVerticalLayoutUI;
    list->EnableScrollBar(true, false);
    list->SetScrollLineSize(25);
    for (int i = 0; i < 6; ++i) {
      auto* row = new CControlUI;
      row->SetName("row" + std::to_string(i));
      row->SetFixedHeight(50);
      list->Add(row);
    }
    return list;
  });
  ASSERT_TRUE(window.CreateSized(100, 100));
  WindowDriver driver(window);
  driver.Render();
  EXPECT_EQ(list->GetScrollRange(), (SIZE{0, 200}));
  // A wheel delta of -1 scrolls down by one line of the 25-pixel line size set above.
  driver.Wheel({50, 50}, -1);  // towards the user: down a line
  EXPECT_EQ(list->GetScrollPos(), (SIZE{0, 25}));
  // The scroll bar takes its 16 pixels of width off the rows.
  EXPECT_EQ(driver.Find("row1")->GetPos(), (RECT{0, 25, 84, 75}));
  // Positions past the range are clamped to 200. Row 5, at content y 250..300, then shows at
  // 50..100.
  list->SetScrollPos({0, 1000});
  EXPECT_EQ(list->GetScrollPos(), (SIZE{0, 200}));
  EXPECT_EQ(driver.Find("row5")->GetPos(), (RECT{0, 50, 84, 100}));
  // A click lands on what shows there now.
  EXPECT_EQ(window.GetPaintManager().FindControl(POINT{50, 60}), driver.Find("row5"));
}

// The engine is called directly with the same 10x50 rectangle for both area arguments and a
// spacing of 5. The hidden item's 500 is not counted, the flexible item counts at its minimum, and
// the spacing falls only between the two visible items.
TEST(ToolkitLayoutEngine, ContentLengthCountsFlexibleItemsAtTheirMinimum) {
  std::vector<toolkit::LayoutItem> items(3);
  items[0].size = {0, 40};
  items[1].minSize = {0, 25};
  items[2].visible = false;
  items[2].size = {0, 500};
  auto result = toolkit::LayoutLinear(toolkit::Axis::Vertical, {0, 0, 10, 50}, {0, 0, 10, 50}, 5, items);
  EXPECT_EQ(result.contentLength, 40 + 5 + 25);
  // The total of 70 exceeds the 50-pixel area, yet the flexible item keeps its 25-pixel minimum
  // past the edge rather than shrinking.
  EXPECT_EQ(result.rects[1], (RECT{0, 45, 10, 70}));  // overflows: the minimum holds
  EXPECT_EQ(result.rects[2], RECT{});
}

}  // namespace
