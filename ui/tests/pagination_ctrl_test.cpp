// The page strip: its visible-number rule as a table without a window, the
// page typed into its edit, then the control in an offscreen window worked
// with real clicks against an owner that answers each notification the way
// the self-study page does (SetPageInfo with the new page), and its picture.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/toolkit/testing/image_compare.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/ui.h"
#include "testing/tree_paths.h"
#include "ui/base_dialog.h"
#include "ui/pagination_ctrl.h"
#include "ui/z_layout_helpers.h"

namespace {

using toolkit::testing::GoldenOptions;
using toolkit::testing::MatchesGolden;
using toolkit::testing::TestWindow;
using toolkit::testing::WindowDriver;

// "< 1 2 … 4 5 [6] 7 8 … >" with "-" for a disabled button.
std::string Describe(const PaginationView& view) {
  // The previous button comes first and is written as "-" while it is disabled.
  std::string text = view.previousEnabled ? "<" : "-";
  for (int slot = 0; slot < PaginationView::kSlots; ++slot) {
    // The left ellipsis is written just before slot 2, so it falls after the first two slots. For
    // 6 of 20 that gives "1 2 … 4".
    if (slot == 2 && view.leftEllipsis) text += " …";
    // A page of 0 marks an empty slot, which is skipped. With 1 of 1 only "[1]" remains between
    // the buttons.
    if (!view.pages[slot]) continue;
    const std::string page = std::to_string(view.pages[slot]);
    // Selection is matched by slot position, not by page number, so "[6]" means the slot holding 6
    // is the selected one.
    text += " " + (slot == view.selected ? "[" + page + "]" : page);
  }
  // The right ellipsis follows the last filled slot and comes before the next button.
  if (view.rightEllipsis) text += " …";
  text += view.nextEnabled ? " >" : " -";
  return text;
}

// The same description read from the control's children.
std::string Describe(const ZPaginationCtrlUI& strip) {
  PaginationView view;
  view.previousEnabled = strip.GetPreviousButton()->IsEnabled();
  view.nextEnabled = strip.GetNextButton()->IsEnabled();
  view.leftEllipsis = strip.GetLeftEllipsis()->IsVisible();
  view.rightEllipsis = strip.GetRightEllipsis()->IsVisible();
  for (int slot = 0; slot < PaginationView::kSlots; ++slot) {
    COptionUI* option = strip.GetOption(slot);
    // Hidden options stand for empty slots and stay 0 in the view, so the window-free rule and the
    // live control print the same text.
    if (!option->IsVisible()) continue;
    // Each shown option's text must equal its tag. Reading the tag back is therefore the same as
    // reading the page number the user sees.
    EXPECT_EQ(option->GetText(), std::to_string(option->GetTag())) << "slot " << slot;
    view.pages[slot] = static_cast<int>(option->GetTag());
    // If several options were selected, the last one in slot order would win.
    if (option->IsSelected()) view.selected = slot;
  }
  return Describe(view);
}

struct RuleCase {
  int current;
  int total;
  const char* shown;  // nullptr: nothing changes
};

// Failing parameters are named as "current of total", for example "6 of 20", instead of raw bytes.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.current << " of " << c.total; }

class PaginationRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(PaginationRule, ShowsTheseNumbers) {
  const RuleCase& c = GetParam();
  // An empty optional means the call changes nothing. A case whose shown text is null expects
  // exactly that.
  std::optional<PaginationView> view = LayOutPagination(c.current, c.total);
  if (!c.shown) {
    EXPECT_FALSE(view.has_value());
    return;
  }
  // ASSERT stops the test before an empty view is dereferenced.
  ASSERT_TRUE(view.has_value());
  EXPECT_EQ(Describe(*view), c.shown);
}

// For 6 of 20 the strip keeps pages 1 and 2, an ellipsis, two pages either side of 6 and another
// ellipsis. Up to page 5 the first seven pages show without a left ellipsis. From 18 the run
// reaches 20, so the right ellipsis goes. A current page above the total gives no view, 0 of 0
// leaves only two disabled buttons, and 0 of 5 lists every page with none selected.
INSTANTIATE_TEST_SUITE_P(
    Cases, PaginationRule,
    ::testing::Values(RuleCase{3, 20, "< 1 2 [3] 4 5 6 7 … >"}, RuleCase{5, 20, "< 1 2 3 4 [5] 6 7 … >"},
                      RuleCase{6, 20, "< 1 2 … 4 5 [6] 7 8 … >"}, RuleCase{17, 20, "< 1 2 … 15 16 [17] 18 19 … >"},
                      RuleCase{18, 20, "< 1 2 … 16 17 [18] 19 20 >"}, RuleCase{19, 20, "< 1 2 … 16 17 18 [19] 20 >"},
                      RuleCase{20, 20, "< 1 2 … 16 17 18 19 [20] -"}, RuleCase{1, 20, "- [1] 2 3 4 5 6 7 … >"},
                      RuleCase{1, 1, "- [1] -"}, RuleCase{6, 8, "< 1 2 … 4 5 [6] 7 8 >"},
                      RuleCase{1, 8, "- [1] 2 3 4 5 6 7 … >"}, RuleCase{7, 7, "< 1 2 3 4 5 6 [7] -"},
                      RuleCase{4, 7, "< 1 2 3 [4] 5 6 7 >"}, RuleCase{0, 0, "- -"},
                      RuleCase{0, 5, "- 1 2 3 4 5 >"}, RuleCase{8, 7, nullptr}, RuleCase{2, 1, nullptr}));

// Only leading decimal digits count. A leading space or minus gives 0, "007" drops its zeros, and
// the largest int parses, while a number too big for int gives 0 instead of wrapping.
TEST(PaginationRule, TypedPageNumbersTakeTheLeadingDigits) {
  const std::pair<const char*, int> cases[] = {{"5", 5},     {"12abc", 12}, {"abc", 0},         {"", 0},
                                               {"007", 7},   {" 3", 0},     {"-2", 0},          {"2147483647", 2147483647},
                                               {"99999999999999999999", 0}};
  for (const auto& [text, page] : cases) EXPECT_EQ(ParsePageNumber(text), page) << text;
}

// The fixture records each page the strip reports. While answer is true it calls SetPageInfo with
// that page, as the owner would.
class PageStrip : public ::testing::Test {
 protected:
  void SetUp() override {
    // The resource path is set before the window is created, because creating the window builds
    // the strip.
    CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
    window = std::make_unique<TestWindow>([this](CPaintManagerUI& pm) {
      ZBaseDialog::AddStandardFonts(pm);
      auto* root = new ZVerticalBox;
      root->SetBkColor(0xffffffff);
      strip = new ZPaginationCtrlUI;
      root->Add(strip);
      return root;
    });
    window->onNotify = [this](TNotifyUI& msg) {
      // Any other notification, such as a plain click, is ignored here.
      if (msg.sType != ZPaginationCtrlUI::kNotification) return;
      EXPECT_EQ(msg.pSender, strip);
      // The new page travels in wParam, and lParam is expected to be zero.
      EXPECT_EQ(msg.lParam, 0);
      sent.push_back(static_cast<int>(msg.wParam));
      // The answer passes the strip's own total, so only the current page moves.
      if (answer) strip->SetPageInfo(static_cast<int>(msg.wParam), strip->GetTotalPages());
    };
    // ASSERT in SetUp stops the test before a driver is made for a window that failed to open.
    ASSERT_TRUE(window->CreateSized(720, 45));
    driver = std::make_unique<WindowDriver>(*window);
  }

  std::string Name(const char* child) const { return std::string(ZPaginationCtrlUI::kNamePrefix) + child; }
  std::string OptionName(int slot) const {
    // Slots are numbered from 1 in names, so OptionName(6) is the seventh option.
    return Name("ui_ctrl_option_paginationctrl_page") + std::to_string(slot + 1);
  }
  void Jump(const std::string& typed) {
    // The text is set directly, without typing, and the jump button is then clicked.
    strip->GetPageEdit()->SetText(typed);
    ASSERT_TRUE(driver->Click(Name("ui_ctrl_btn_paginationctrl_jumpto")));
  }

  std::unique_ptr<TestWindow> window;
  std::unique_ptr<WindowDriver> driver;
  ZPaginationCtrlUI* strip = nullptr;
  std::vector<int> sent;
  bool answer = true;
};

TEST_F(PageStrip, OnePageShowsOneSelectedOptionAndNoWayToMove) {
  strip->SetPageInfo(1, 1);
  EXPECT_EQ(Describe(*strip), "- [1] -");
  EXPECT_EQ(strip->GetTotalLabel()->GetText(), "1");
  EXPECT_EQ(strip->GetPageEdit()->GetText(), "1");
  EXPECT_TRUE(sent.empty()) << "SetPageInfo selects the current page without reporting it";
}

TEST_F(PageStrip, ACurrentPageAboveTheTotalChangesNothing) {
  strip->SetPageInfo(3, 7);
  const std::string before = Describe(*strip);
  // 8 of 7 is rejected here, just as the rule table's null case is.
  strip->SetPageInfo(8, 7);
  EXPECT_EQ(Describe(*strip), before);
  EXPECT_EQ(strip->GetCurrentPage(), 3);
  EXPECT_EQ(strip->GetTotalPages(), 7);
  EXPECT_EQ(strip->GetPageEdit()->GetText(), "3");
}

TEST_F(PageStrip, ButtonsAndOptionsReportTheNewPageAndTheOwnerMovesTheNumbers) {
  strip->SetPageInfo(6, 8);
  EXPECT_EQ(Describe(*strip), "< 1 2 … 4 5 [6] 7 8 >");
  ASSERT_TRUE(driver->Click(Name("ui_ctrl_btn_paginationctrl_next")));
  EXPECT_EQ(Describe(*strip), "< 1 2 … 4 5 6 [7] 8 >");
  ASSERT_TRUE(driver->Click(OptionName(6)));  // shows 8
  EXPECT_EQ(Describe(*strip), "< 1 2 … 4 5 6 7 [8] -");
  // The click reaches the button but reports nothing. The count of four reports checked below
  // depends on this.
  ASSERT_TRUE(driver->Click(Name("ui_ctrl_btn_paginationctrl_next")));  // disabled on the last page
  ASSERT_TRUE(driver->Click(OptionName(6)));                            // already the current page
  ASSERT_TRUE(driver->Click(OptionName(0)));
  EXPECT_EQ(Describe(*strip), "- [1] 2 3 4 5 6 7 … >");
  EXPECT_EQ(strip->GetPageEdit()->GetText(), "1");
  ASSERT_TRUE(driver->Click(Name("ui_ctrl_btn_paginationctrl_previous")));  // disabled on page 1
  ASSERT_TRUE(driver->Click(Name("ui_ctrl_btn_paginationctrl_next")));
  // The reports are next from 6, the option showing 8, option 0 and then next from 1. The clicks
  // on disabled buttons and on the current option add nothing.
  EXPECT_EQ(sent, (std::vector<int>{7, 8, 1, 2}));
  EXPECT_EQ(Describe(*strip), "< 1 [2] 3 4 5 6 7 … >");
}

TEST_F(PageStrip, WithoutAnAnswerTheButtonsStillCountFromTheReportedPage) {
  // With no answer, the strip's numbers change only by its own doing.
  answer = false;
  strip->SetPageInfo(2, 3);
  ASSERT_TRUE(driver->Click(Name("ui_ctrl_btn_paginationctrl_next")));
  ASSERT_TRUE(driver->Click(Name("ui_ctrl_btn_paginationctrl_next")));  // still enabled, but 3 is the last
  ASSERT_TRUE(driver->Click(Name("ui_ctrl_btn_paginationctrl_next")));
  // The first click reports 3, and the strip then counts from 3 itself. Because 3 is the last
  // page, the later presses send nothing, yet the current page still reads 3.
  EXPECT_EQ(sent, std::vector<int>{3});
  EXPECT_EQ(strip->GetCurrentPage(), 3);
}

TEST_F(PageStrip, GoJumpsOnlyToAPageThatExists) {
  strip->SetPageInfo(2, 8);
  // "9" is above the total of 8. The others parse to 0, so none of them is reported.
  for (const char* typed : {"0", "9", "abc", "", "-3"}) {
    SCOPED_TRACE(typed);
    Jump(typed);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(strip->GetCurrentPage(), 2);
  }
  Jump("5");
  EXPECT_EQ(sent, std::vector<int>{5});
  EXPECT_EQ(Describe(*strip), "< 1 2 3 4 [5] 6 7 … >");
  // The trailing non-digit is ignored, and the leading "8" is a page that exists.
  Jump("8页");
  EXPECT_EQ(sent, (std::vector<int>{5, 8}));
  EXPECT_EQ(Describe(*strip), "< 1 2 … 4 5 6 7 [8] -");
}

TEST_F(PageStrip, TypedDigitsReachTheEdit) {
  strip->SetPageInfo(1, 8);
  // Clicking the edit gives it the keyboard. End then Backspace removes the "1" that SetPageInfo
  // put there, so "7" becomes the whole text.
  ASSERT_TRUE(driver->Click(Name("ui_ctrl_edit_paginationctrl_pagenum")));
  driver->Key(VK_END);
  driver->Key(VK_BACK);
  driver->Type("7");
  EXPECT_EQ(strip->GetPageEdit()->GetText(), "7");
  ASSERT_TRUE(driver->Click(Name("ui_ctrl_btn_paginationctrl_jumpto")));
  EXPECT_EQ(sent, std::vector<int>{7});
}

// Two strips, each 40 high, share an 80-high window. Clicks placed by position on the lower one
// must name it as sender and must leave the upper one at page 2.
TEST(PageStrips, TwoInOneWindowMoveOnlyThemselves) {
  CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
  ZPaginationCtrlUI* upper = nullptr;
  ZPaginationCtrlUI* lower = nullptr;
  std::vector<std::pair<ZPaginationCtrlUI*, int>> sent;
  TestWindow window([&](CPaintManagerUI& pm) {
    ZBaseDialog::AddStandardFonts(pm);
    auto* root = new ZVerticalBox;
    upper = new ZPaginationCtrlUI;
    upper->SetFixedHeight(40);
    root->Add(upper);
    lower = new ZPaginationCtrlUI;
    lower->SetFixedHeight(40);
    root->Add(lower);
    return root;
  });
  window.onNotify = [&](TNotifyUI& msg) {
    if (msg.sType == ZPaginationCtrlUI::kNotification)
      sent.emplace_back(static_cast<ZPaginationCtrlUI*>(msg.pSender), static_cast<int>(msg.wParam));
  };
  ASSERT_TRUE(window.CreateSized(720, 80));
  WindowDriver driver(window);
  upper->SetPageInfo(2, 5);
  lower->SetPageInfo(4, 5);
  // Rendering lays the window out, so GetPos below gives real rectangles.
  driver.Render();
  const RECT next = lower->GetNextButton()->GetPos();
  ASSERT_TRUE(driver.Click(POINT{(next.left + next.right) / 2, (next.top + next.bottom) / 2}));
  const RECT first = lower->GetOption(0)->GetPos();
  ASSERT_TRUE(driver.Click(POINT{(first.left + first.right) / 2, (first.top + first.bottom) / 2}));
  const std::vector<std::pair<ZPaginationCtrlUI*, int>> expected{{lower, 5}, {lower, 1}};
  EXPECT_EQ(sent, expected);
  EXPECT_EQ(upper->GetCurrentPage(), 2);
  // No handler answers here, yet the lower strip moved to 1 by itself.
  EXPECT_EQ(lower->GetCurrentPage(), 1);
}

TEST_F(PageStrip, LooksLikeTheReference) {
  strip->SetPageInfo(6, 20);
  // The pointer is moved away before the snapshot is taken.
  driver->Leave();
  EXPECT_TRUE(MatchesGolden(driver->Render(), testenv::SourcePath(UI_GOLDEN_DIR "/pagination_ctrl.png"),
                            GoldenOptions{24, 40}));
}

}  // namespace
