// The page-number bar in an offscreen window, worked with real clicks: a
// table of page counts and click sequences, each checked after every click
// for the pages reported to the owner, the five numbers shown, the
// selected option and which of the four buttons are enabled; then two bars
// in one window, hiding until the first count, and the bar's picture.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/toolkit/testing/image_compare.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/ui.h"
#include "testing/tree_paths.h"
#include "ui/base_dialog.h"
#include "ui/page_control.h"
#include "ui/z_layout_helpers.h"

namespace {

using toolkit::testing::GoldenOptions;
using toolkit::testing::MatchesGolden;
using toolkit::testing::TestWindow;
using toolkit::testing::WindowDriver;

// Keeps every page the bar reports, in order; the table test clears it before each click, so its
// contents are the pages that one click reported.
struct RecordingOwner : IPageView {
  std::vector<int> pages;
  void OnPageChanged(int page) override { pages.push_back(page); }
};

// "1 2 [3] 4 5 | first prev next last" with hidden options left out,
// brackets around the selected option and "-" for a disabled button.
std::string Describe(const ZPageControlUI& bar) {
  std::string text;
  // All kOptionCount options are walked but hidden ones are skipped, so a bar with no pages yields
  // nothing before " |", which is why the "no pages" case expects a leading space.
  for (int i = 0; i < ZPageControlUI::kOptionCount; ++i) {
    COptionUI* option = bar.GetOption(i);
    if (!option->IsVisible()) continue;
    if (!text.empty()) text += ' ';
    text += option->IsSelected() ? "[" + option->GetText() + "]" : option->GetText();
  }
  // The separator is written even when no option is visible; with 0 pages the whole text is " | -
  // - - -".
  text += " |";
  // Each button adds its name when enabled and "-" when not, always in the order first, prev,
  // next, last that the expected strings use.
  auto button = [&](CButtonUI* b, const char* name) { text += b->IsEnabled() ? std::string(" ") + name : " -"; };
  button(bar.GetFirstButton(), "first");
  button(bar.GetPreviousButton(), "prev");
  button(bar.GetNextButton(), "next");
  button(bar.GetLastButton(), "last");
  return text;
}

// One bar on a white page inside an offscreen window, placed with the height and bottom inset the
// reference picture and the layout test rely on. The window's control tree holds the bar; this
// object keeps only a pointer to it.
class PageBarWindow {
 public:
  explicit PageBarWindow(int width = 620) {
    // The bar's button images are looked up under this path, so it is set before the window and
    // its controls are built.
    CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
    window_ = std::make_unique<TestWindow>([this](CPaintManagerUI& pm) {
      ZBaseDialog::AddStandardFonts(pm);
      auto* root = new ZVerticalBox;
      root->SetBkColor(0xffffffff);
      // Placed as the site-message page places it.
      bar = new ZPageControlUI(&owner);
      bar->SetFixedHeight(51);
      bar->SetInset({0, 0, 0, 10});
      bar->SetBkColor(0xfffafafa);
      root->Add(bar);
      AddFlexibleSpace(root);
      return root;
    });
    // The bar pointer is filled in only by the builder, so tests assert this flag before touching
    // the bar.
    created = window_->CreateSized(width, 61) != nullptr;
    driver = std::make_unique<WindowDriver>(*window_);
  }

  // The control behind an action word: "first", "prev", "next", "last" or
  // "option N" (N from 1).
  std::string NameOf(const std::string& action) const {
    // Every control's name is the bar's own prefix plus a suffix: "prev" maps to "previous", and
    // "option 4" drops the seven characters of "option " to give prefix + "4".
    const std::string& prefix = bar->GetNamePrefix();
    if (action == "prev") return prefix + "previous";
    if (action.rfind("option ", 0) == 0) return prefix + action.substr(7);
    return prefix + action;
  }
  // A failed ASSERT here ends only this helper, not the calling test, so the caller's checks after
  // the click still run and report.
  void Do(const std::string& action) { ASSERT_TRUE(driver->Click(NameOf(action))) << action; }

  // Declared before the window so that, members being destroyed in reverse order, the window and
  // the bar that points at this owner go first.
  RecordingOwner owner;
  ZPageControlUI* bar = nullptr;
  bool created = false;
  std::unique_ptr<TestWindow> window_;
  std::unique_ptr<WindowDriver> driver;
};

// One click in a table case; an empty reported list means the click must report nothing at all.
struct Step {
  const char* action;
  std::vector<int> reported;  // pages reported by this click, in order
  const char* shown;          // Describe() afterwards
};

// A page count and its clicks; initially is what Describe shows right after SetPageCount, before
// any click.
struct BarCase {
  const char* what;
  int pages;
  const char* initially;
  std::vector<Step> steps;
};

// Lets gtest name each parameter by its description in test output instead of dumping the struct's
// bytes.
void PrintTo(const BarCase& c, std::ostream* os) { *os << c.what; }

class PageBarTable : public ::testing::TestWithParam<BarCase> {};

TEST_P(PageBarTable, ReportsAndShows) {
  const BarCase& c = GetParam();
  PageBarWindow w;
  ASSERT_TRUE(w.created);
  // The bar starts hidden (see the test below), so this first count is also what makes it visible.
  w.bar->SetPageCount(c.pages);
  EXPECT_TRUE(w.bar->IsVisible());
  EXPECT_EQ(Describe(*w.bar), c.initially);
  EXPECT_TRUE(w.owner.pages.empty()) << "setting the count reports nothing";
  for (const Step& step : c.steps) {
    SCOPED_TRACE(step.action);
    w.owner.pages.clear();
    w.Do(step.action);
    EXPECT_EQ(w.owner.pages, step.reported);
    EXPECT_EQ(Describe(*w.bar), step.shown);
    // The page the bar calls current is the one its selected option shows.
    int selected = 0;
    // Reads the number off whichever option is selected, e.g. "2 3 [4] 5 6" gives 4; if none is
    // selected the value stays 0.
    for (int i = 0; i < ZPageControlUI::kOptionCount; ++i)
      if (w.bar->GetOption(i)->IsSelected()) selected = std::stoi(w.bar->GetOption(i)->GetText());
    EXPECT_EQ(w.bar->GetCurrentPage(), selected);
  }
}

// The five options form a window over the pages: a chosen page is centred when it can be, and the
// window is clamped at either end. With 12 pages, choosing 4 gives 2..6 and "last" gives 8..12;
// with 7 pages "last" gives 3..7, and with 5 or fewer pages the window never moves.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageBarTable,
    ::testing::Values(
        BarCase{"three pages show three options", 3, "[1] 2 3 | - - next last", {}},
        BarCase{"one page: nothing to move to", 1, "[1] | - - - -", {}},
        BarCase{"no pages: no option", 0, " | - - - -", {}},
        BarCase{"twelve pages: a far option centres, previous and last follow",
                12,
                "[1] 2 3 4 5 | - - next last",
                {{"option 4", {4}, "2 3 [4] 5 6 | first prev next last"},
                 {"prev", {3}, "1 2 [3] 4 5 | first prev next last"},
                 {"last", {12}, "8 9 10 11 [12] | first prev - -"}}},
        BarCase{"next slides the window until the last two pages",
                12,
                "[1] 2 3 4 5 | - - next last",
                {{"option 5", {5}, "3 4 [5] 6 7 | first prev next last"},
                 {"option 5", {7}, "5 6 [7] 8 9 | first prev next last"},
                 {"option 4", {8}, "6 7 [8] 9 10 | first prev next last"},
                 {"next", {9}, "7 8 [9] 10 11 | first prev next last"},
                 {"next", {10}, "8 9 [10] 11 12 | first prev next last"},
                 {"next", {11}, "8 9 10 [11] 12 | first prev next last"},
                 {"next", {12}, "8 9 10 11 [12] | first prev - -"},
                 {"next", {}, "8 9 10 11 [12] | first prev - -"}}},
        BarCase{"the middle option becomes current, next reports the page after it",
                12,
                "[1] 2 3 4 5 | - - next last",
                {{"option 3", {3}, "1 2 [3] 4 5 | first prev next last"},
                 {"next", {4}, "2 3 [4] 5 6 | first prev next last"},
                 {"option 3", {}, "2 3 [4] 5 6 | first prev next last"}}},
        BarCase{"the selected option reports nothing, and the next click reports once",
                12,
                "[1] 2 3 4 5 | - - next last",
                {{"option 1", {}, "[1] 2 3 4 5 | - - next last"},
                 {"next", {2}, "1 [2] 3 4 5 | first prev next last"},
                 {"option 2", {}, "1 [2] 3 4 5 | first prev next last"},
                 {"first", {1}, "[1] 2 3 4 5 | - - next last"}}},
        BarCase{"first comes back from the far end",
                12,
                "[1] 2 3 4 5 | - - next last",
                {{"last", {12}, "8 9 10 11 [12] | first prev - -"},
                 {"option 3", {10}, "8 9 [10] 11 12 | first prev next last"},
                 {"first", {1}, "[1] 2 3 4 5 | - - next last"}}},
        BarCase{"previous walks down from the last page of seven",
                7,
                "[1] 2 3 4 5 | - - next last",
                {{"last", {7}, "3 4 5 6 [7] | first prev - -"},
                 {"prev", {6}, "3 4 5 [6] 7 | first prev next last"},
                 {"prev", {5}, "3 4 [5] 6 7 | first prev next last"},
                 {"prev", {4}, "2 3 [4] 5 6 | first prev next last"},
                 {"prev", {3}, "1 2 [3] 4 5 | first prev next last"},
                 {"prev", {2}, "1 [2] 3 4 5 | first prev next last"},
                 {"prev", {1}, "[1] 2 3 4 5 | - - next last"},
                 {"prev", {}, "[1] 2 3 4 5 | - - next last"}}},
        BarCase{"next walks up to the last page of seven",
                7,
                "[1] 2 3 4 5 | - - next last",
                {{"option 3", {3}, "1 2 [3] 4 5 | first prev next last"},
                 {"next", {4}, "2 3 [4] 5 6 | first prev next last"},
                 {"next", {5}, "3 4 [5] 6 7 | first prev next last"},
                 {"next", {6}, "3 4 5 [6] 7 | first prev next last"},
                 {"next", {7}, "3 4 5 6 [7] | first prev - -"}}},
        BarCase{"five pages never slide",
                5,
                "[1] 2 3 4 5 | - - next last",
                {{"last", {5}, "1 2 3 4 [5] | first prev - -"},
                 {"prev", {4}, "1 2 3 [4] 5 | first prev next last"},
                 {"option 5", {5}, "1 2 3 4 [5] | first prev - -"},
                 {"option 2", {2}, "1 [2] 3 4 5 | first prev next last"}}},
        BarCase{"the option before the last page moves to the fourth place",
                6,
                "[1] 2 3 4 5 | - - next last",
                {{"option 5", {5}, "2 3 4 [5] 6 | first prev next last"},
                 {"option 5", {6}, "2 3 4 5 [6] | first prev - -"},
                 {"option 1", {2}, "1 [2] 3 4 5 | first prev next last"}}},
        BarCase{"the first option of a slid window centres on its page",
                12,
                "[1] 2 3 4 5 | - - next last",
                {{"last", {12}, "8 9 10 11 [12] | first prev - -"},
                 {"option 1", {8}, "6 7 [8] 9 10 | first prev next last"},
                 {"option 2", {7}, "5 6 [7] 8 9 | first prev next last"}}},
        BarCase{"two pages", 2, "[1] 2 | - - next last",
                {{"last", {2}, "1 [2] | first prev - -"}, {"first", {1}, "[1] 2 | - - next last"}}}));

// Before any count the bar reports page 0 as current.
TEST(PageBar, HidesUntilTheFirstCountAndResetsOnANewCount) {
  PageBarWindow w;
  ASSERT_TRUE(w.created);
  EXPECT_FALSE(w.bar->IsVisible());
  EXPECT_EQ(w.bar->GetCurrentPage(), 0);
  w.bar->SetPageCount(12);
  EXPECT_EQ(w.bar->GetTotalLabel()->GetText(), "总共12页");
  w.Do("last");
  // A new count resets the bar to page 1 without reporting it: the owner still holds only the 12
  // reported by the click on "last".
  w.bar->SetPageCount(3);
  EXPECT_EQ(Describe(*w.bar), "[1] 2 3 | - - next last");
  EXPECT_EQ(w.bar->GetTotalLabel()->GetText(), "总共3页");
  EXPECT_EQ(w.owner.pages, std::vector<int>{12});
  // A negative count is shown like 0: no options, every button disabled, and a total of 0.
  w.bar->SetPageCount(-4);
  EXPECT_EQ(Describe(*w.bar), " | - - - -");
  EXPECT_EQ(w.bar->GetTotalLabel()->GetText(), "总共0页");
}

// Two bars share one window and its option groups; their different name prefixes are what let
// clicks by name reach the intended bar.
TEST(PageBar, TwoBarsInOneWindowKeepTheirOwnPagesAndGroups) {
  CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
  RecordingOwner upperOwner, lowerOwner;
  ZPageControlUI* upper = nullptr;
  ZPageControlUI* lower = nullptr;
  TestWindow window([&](CPaintManagerUI& pm) {
    ZBaseDialog::AddStandardFonts(pm);
    auto* root = new ZVerticalBox;
    upper = new ZPageControlUI(&upperOwner);
    upper->SetFixedHeight(35);
    root->Add(upper);
    lower = new ZPageControlUI(&lowerOwner);
    lower->SetFixedHeight(35);
    root->Add(lower);
    return root;
  });
  ASSERT_TRUE(window.CreateSized(620, 70));
  WindowDriver driver(window);
  upper->SetPageCount(12);
  lower->SetPageCount(4);
  EXPECT_NE(upper->GetNamePrefix(), lower->GetNamePrefix());
  // In the upper bar of 12 pages, option 4 reports 4 and re-centres its window to 2..6.
  ASSERT_TRUE(driver.Click(upper->GetNamePrefix() + "4"));
  // Four pages fit in four options, so the lower bar never slides: option 3 reports 3 and "next"
  // then reports 4, which disables next and last.
  ASSERT_TRUE(driver.Click(lower->GetNamePrefix() + "3"));
  ASSERT_TRUE(driver.Click(lower->GetNamePrefix() + "next"));
  EXPECT_EQ(upperOwner.pages, std::vector<int>{4});
  EXPECT_EQ(lowerOwner.pages, (std::vector<int>{3, 4}));
  // Selecting in one bar leaves the other's selection alone.
  EXPECT_EQ(Describe(*upper), "2 3 [4] 5 6 | first prev next last");
  EXPECT_EQ(Describe(*lower), "1 2 3 [4] | first prev - -");
}

TEST(PageBar, TheRowSitsInTheMiddleOfTheBarsHeight) {
  PageBarWindow w;
  ASSERT_TRUE(w.created);
  w.bar->SetPageCount(12);
  w.driver->Render();
  // 51 high less the inset of 10 at the bottom leaves 41 for rows of 30.
  for (CControlUI* item : {static_cast<CControlUI*>(w.bar->GetFirstButton()), static_cast<CControlUI*>(w.bar->GetOption(2)),
                           static_cast<CControlUI*>(w.bar->GetLastButton()), static_cast<CControlUI*>(w.bar->GetTotalLabel())}) {
    // The 41 pixels left over hold a 30-pixel row with (41 - 30) / 2, rounded down, = 5 above it,
    // so every item spans 5 to 35.
    EXPECT_EQ(item->GetPos().top, 5) << item->GetName();
    EXPECT_EQ(item->GetPos().bottom, 35) << item->GetName();
  }
  // Centred sideways: the flexible spaces on both sides are equal.
  const int left = w.bar->GetFirstButton()->GetPos().left;
  // The right-hand gap is measured from the window's 620-pixel width, which matches the bar's
  // width here because the bar fills the row.
  const int right = 620 - w.bar->GetTotalLabel()->GetPos().right;
  EXPECT_NEAR(left, right, 1);
}

TEST(PageBar, KeysOnAFocusedButtonOrOptionReportAsClicksDo) {
  PageBarWindow w;
  ASSERT_TRUE(w.created);
  w.bar->SetPageCount(12);
  w.bar->GetNextButton()->SetFocus();
  // With the bar on page 1, Return on next reports page 2, the same as a click.
  w.driver->Key(VK_RETURN);
  w.bar->GetOption(3)->SetFocus();
  // Option index 3 shows 4 while the window is still 1..5, so Space on it reports 4 and centres
  // the window at 2..6.
  w.driver->Key(VK_SPACE);
  EXPECT_EQ(w.owner.pages, (std::vector<int>{2, 4}));
  EXPECT_EQ(Describe(*w.bar), "2 3 [4] 5 6 | first prev next last");
}

TEST(PageBar, SelectingAnOptionFromCodeReportsNothing) {
  PageBarWindow w;
  ASSERT_TRUE(w.created);
  w.bar->SetPageCount(12);
  // Only input from the user reports a page; selecting an option from code changes the selection
  // silently.
  w.bar->GetOption(3)->Selected(true);
  EXPECT_TRUE(w.owner.pages.empty());
}

// At 100 % and at 200 % (the @2x skin, corners doubled).
TEST(PageBar, LooksLikeTheReference) {
  // One reference picture for each screen scale, kept in the source tree.
  const std::pair<double, std::string> cases[] = {{1.0, testenv::SourcePath(UI_GOLDEN_DIR "/page_control.png")},
                                                  {2.0, testenv::SourcePath(UI_GOLDEN_DIR "/page_control_2x.png")}};
  for (const auto& [scale, golden] : cases) {
    SCOPED_TRACE(scale);
    // The scale is set before each window is made so that the window is built at that scale.
    OffscreenHost::SetScreen({0, 0, 1920, 1040}, scale);
    PageBarWindow w(640);
    ASSERT_TRUE(w.created);
    w.bar->SetPageCount(12);
    w.Do("option 4");
    // The pointer is moved out of the window before rendering, so the picture does not depend on
    // where the click left it.
    w.driver->Leave();
    EXPECT_TRUE(MatchesGolden(w.driver->Render(), golden, GoldenOptions{24, 40}));
  }
  // Puts the screen back to 100 % so that later tests are not drawn at the last case's scale.
  OffscreenHost::SetScreen({0, 0, 1920, 1040}, 1.0);
}

}  // namespace
