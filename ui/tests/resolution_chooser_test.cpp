// The resolution chooser on the offscreen host with a stand-in for the
// display: the rows made from the settings record's modes (which drops the
// sizes outside 1024..1920 x 768..1080), the selected row, switching on a
// click, and how each way of closing leaves the screen and the current
// size, also when the display refuses a change.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/toolkit/testing/window_driver.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "testing/tree_paths.h"
#include "ui/sel_screen_resolution_wnd.h"

namespace {

using toolkit::testing::TestWindow;
using toolkit::testing::WindowDriver;

// Mode is compared with the defaulted ==, and operator<< prints it as "WxH" in failure messages.
struct Mode {
  int width;
  int height;
  bool operator==(const Mode&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Mode& mode) { return out << mode.width << "x" << mode.height; }

// A screen that records the modes asked of it and can refuse them.
class FakeDisplay : public desktop::DisplayModeSetter {
 public:
  explicit FakeDisplay(Mode screen) : screen(screen) {}
  // Each request is recorded with its depth, refused or not. A refusal fills in error when one is
  // given and leaves screen as it was.
  bool SetMode(int width, int height, int bitsPerPixel, std::string* error) override {
    asked.push_back({width, height});
    depths.push_back(bitsPerPixel);
    if (refuse) {
      if (error) *error = "refused";
      return false;
    }
    screen = {width, height};
    return true;
  }
  Mode screen;
  bool refuse = false;
  std::vector<Mode> asked;
  std::vector<int> depths;
};

// The record's list as sign-in builds it, from modes in the order a server
// might offer them, with sizes the record must leave out.
std::vector<DisplayModeGroup> SignInModes() {
  std::vector<DisplayModeGroup> groups;
  // The list holds duplicates: 1920 x 1080 twice, and 1024 x 768 at both 16 and 32 bits. It also
  // holds sizes outside the kept range: 2560 x 1440, 1280 x 720 and 800 x 600.
  MergeDisplayModes(groups, {{1366, 768, 32},
                             {2560, 1440, 32},
                             {1920, 1080, 32},
                             {1280, 720, 32},
                             {1024, 768, 16},
                             {1680, 1050, 32},
                             {1920, 1080, 32},
                             {1280, 1024, 32},
                             {800, 600, 32},
                             {1024, 768, 32}});
  return groups;
}

// Rows run widest first. The second number is the mode index, which numbers the kept sizes in the
// order they first appear: 1366 x 768 is 0 and 1024 x 768, first seen at 16 bits, is 2.
const std::vector<ResolutionRow> kFiveRows = {
    {"1920 * 1080", 1}, {"1680 * 1050", 3}, {"1366 * 768", 0}, {"1280 * 1024", 4}, {"1024 * 768", 2}};

TEST(ResolutionRows, FollowTheRecordsOrderAndMarkTheCurrentSize) {
  struct Case {
    Mode screen;
    int selected;
    int startIndex;
  };
  // selected is a row position and startIndex is a mode index, so 1366 x 768 sits at row 2 with
  // index 0. Sizes that are dropped or swapped select nothing and give -1 for both.
  const Case cases[] = {{{1366, 768}, 2, 0}, {{1920, 1080}, 0, 1}, {{1024, 768}, 4, 2},
                        {{800, 600}, -1, -1}, {{1280, 720}, -1, -1}, {{768, 1366}, -1, -1}};
  const std::vector<DisplayModeGroup> groups = SignInModes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    ResolutionRows made = MakeResolutionRows(groups, c.screen.width, c.screen.height);
    EXPECT_EQ(made.rows, kFiveRows);
    EXPECT_EQ(made.selected, c.selected);
    EXPECT_EQ(made.startIndex, c.startIndex);
  }
  // An empty record gives no rows and -1 for both fields.
  ResolutionRows none = MakeResolutionRows({}, 1366, 768);
  EXPECT_TRUE(none.rows.empty());
  EXPECT_EQ(none.selected, -1);
  EXPECT_EQ(none.startIndex, -1);
}

TEST(ResolutionRows, AModeIsFoundByItsIndexOnly) {
  const std::vector<DisplayModeGroup> groups = SignInModes();
  // The lookup is by mode index, not by row. Index 2 is 1024 x 768, which is first seen at 16 bits
  // but reported at 32.
  const DisplayModeEntry* mode = FindDisplayMode(groups, 2);
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->width, 1024);
  EXPECT_EQ(mode->heightAgain, 768);
  EXPECT_EQ(mode->bitsPerPixel, 32);  // the deepest seen for the size
  EXPECT_EQ(FindDisplayMode(groups, 5), nullptr);
  EXPECT_EQ(FindDisplayMode(groups, -1), nullptr);
}

class ResolutionChooserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
    // The owner must be open and shown before any chooser is created over it.
    ASSERT_TRUE(owner_.CreateSized(1000, 700));
    owner_.ShowWindow(true, true);
  }

  // Opens the chooser over the owner at the display's size and runs
  // `inside` within its modal loop; answers the modal result.
  UINT Run(CSelScreenResolutionWnd& wnd, const std::function<void(CSelScreenResolutionWnd&, WindowDriver&)>& inside) {
    // The chooser starts at the display's current size, which decides the selected row.
    wnd.m_nCurWidth = display_.screen.width;
    wnd.m_nCurHeight = display_.screen.height;
    // The chooser is created without WS_VISIBLE and is shown by ShowModal. A failed Create gives
    // 0, a result no test expects.
    if (!wnd.Create(owner_.GetHWND(), "", 0x96C80000 & ~WS_VISIBLE, 0)) return 0;
    wnd.CenterWindow();
    wnd.AttachShadow();
    // The posted task runs once ShowModal's loop pumps the owner's messages, so `inside` sees a
    // shown chooser. Each `inside` ends by closing it.
    win::PostTask(owner_.GetHWND(), [&wnd, inside] {
      WindowDriver driver(wnd);
      driver.CenterOf(CSelScreenResolutionWnd::kListName);  // lays the window out
      inside(wnd, driver);
    });
    return wnd.ShowModal();
  }

  static POINT RowCentre(CSelScreenResolutionWnd& wnd, int row) {
    CControlUI* item = wnd.GetList()->GetItemAt(row);
    // A missing row gives {-1, -1}, so a click there hits no row.
    if (!item) return {-1, -1};
    RECT rc = item->GetPos();
    return {rc.left + rc.Width() / 2, rc.top + rc.Height() / 2};
  }

  // 1366 x 768 is row 2, mode index 0.
  FakeDisplay display_{{1366, 768}};
  CSelScreenResolutionWnd::ModeSource modes_ = SignInModes;
  TestWindow owner_{[](CPaintManagerUI&) { return new CVerticalLayoutUI; }, "Owner"};
};

TEST_F(ResolutionChooserTest, ListsTheFiveModesWithTheCurrentOneSelected) {
  CSelScreenResolutionWnd wnd(&display_, modes_);
  UINT result = Run(wnd, [](CSelScreenResolutionWnd& shown, WindowDriver& driver) {
    CListUI* list = shown.GetList();
    ASSERT_EQ(list, driver.Find(CSelScreenResolutionWnd::kListName));
    ASSERT_EQ(list->GetCount(), 5);
    for (int i = 0; i < 5; ++i) {
      auto* item = dynamic_cast<ZResolutionItem*>(list->GetItemAt(i));
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->GetName(), "listcell_resolution_item");
      EXPECT_EQ(item->GetLabel()->GetText(), kFiveRows[i].text);
      EXPECT_EQ(item->GetTag(), static_cast<UINT_PTR>(kFiveRows[i].index));
      EXPECT_EQ(item->GetPos().Height(), 50);
      EXPECT_EQ(item->GetLabel()->GetPos(), item->GetPos());  // its text centred in the row
    }
    // Row 2 is 1366 x 768, the display's size.
    EXPECT_EQ(list->GetCurSel(), 2);
    EXPECT_EQ(shown.GetStartIndex(), 0);
    EXPECT_EQ(shown.GetWindowRect().Width(), 400);
    EXPECT_EQ(shown.GetWindowRect().Height(), 500);
    // The close button floats 5 pixels in from the top right corner.
    RECT close = driver.Find("btnClose")->GetPos();
    // On the 400-wide window the button is 30 by 30: its right edge is at 400 - 5 = 395.
    EXPECT_EQ(close, (RECT{365, 5, 395, 35}));
    // Closing with 1 asks nothing of the display.
    shown.Close(1);
  });
  EXPECT_EQ(result, 1u);
  EXPECT_TRUE(display_.asked.empty());
}

// Each way out after choosing 1920 x 1080: the result, the screen and the
// size the caller reads.
TEST_F(ResolutionChooserTest, AClickSwitchesAtOnceAndEachWayOutKeepsOrRestores) {
  struct Case {
    const char* how;
    std::function<void(WindowDriver&)> leave;
    UINT result;
    Mode after;
  };
  // Cancel and the close box give 2 and bring back 1366 x 768. Apply and Alt+F4 give 1 and keep
  // 1920 x 1080.
  const Case cases[] = {
      {"cancel", [](WindowDriver& d) { d.Click(std::string(CSelScreenResolutionWnd::kCancelName)); }, 2, {1366, 768}},
      {"close box", [](WindowDriver& d) { d.Click(std::string("btnClose")); }, 2, {1366, 768}},
      {"apply", [](WindowDriver& d) { d.Click(std::string(CSelScreenResolutionWnd::kApplyName)); }, 1, {1920, 1080}},
      {"Alt+F4", [](WindowDriver& d) { d.Key(0x73, MK_ALT); }, 1, {1920, 1080}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // Each case starts from a fresh display, so asked holds only that case's requests.
    display_ = FakeDisplay({1366, 768});
    CSelScreenResolutionWnd wnd(&display_, modes_);
    UINT result = Run(wnd, [&](CSelScreenResolutionWnd& shown, WindowDriver& driver) {
      // Row 0 is 1920 x 1080, mode index 1. The click asks the display at once, at 32 bits.
      EXPECT_TRUE(driver.Click(RowCentre(shown, 0)));
      EXPECT_EQ(display_.asked, (std::vector<Mode>{{1920, 1080}}));
      EXPECT_EQ(display_.depths, (std::vector<int>{32}));
      EXPECT_EQ(shown.m_nCurWidth, 1920);
      EXPECT_EQ(shown.m_nCurHeight, 1080);
      EXPECT_EQ(shown.GetList()->GetCurSel(), 0);
      // Pumping lets queued messages run, so a close posted by the click would show up here.
      driver.Pump();
      EXPECT_NE(shown.GetHWND(), nullptr);  // a choice does not close
      c.leave(driver);
    });
    EXPECT_EQ(result, c.result);
    // Restoring goes back through the display, so its screen returns to 1366 x 768.
    EXPECT_EQ(display_.screen, c.after);
    EXPECT_EQ((Mode{wnd.m_nCurWidth, wnd.m_nCurHeight}), c.after);
    EXPECT_EQ(wnd.GetHWND(), nullptr);
  }
}

TEST_F(ResolutionChooserTest, AScreenSizeNotListedSelectsNothingAndCancelLeavesTheScreen) {
  // 800 x 600 is one of the sizes the record drops, so no row matches it.
  display_ = FakeDisplay({800, 600});
  CSelScreenResolutionWnd wnd(&display_, modes_);
  UINT result = Run(wnd, [](CSelScreenResolutionWnd& shown, WindowDriver& driver) {
    EXPECT_EQ(shown.GetList()->GetCount(), 5);
    EXPECT_EQ(shown.GetList()->GetCurSel(), -1);
    EXPECT_EQ(shown.GetStartIndex(), -1);
    EXPECT_TRUE(driver.Click(std::string(CSelScreenResolutionWnd::kCancelName)));
  });
  EXPECT_EQ(result, 2u);
  EXPECT_TRUE(display_.asked.empty());
  // The current size stays at the unlisted 800 x 600.
  EXPECT_EQ((Mode{wnd.m_nCurWidth, wnd.m_nCurHeight}), (Mode{800, 600}));
}

TEST_F(ResolutionChooserTest, ARefusedChangeLeavesTheCurrentSize) {
  CSelScreenResolutionWnd wnd(&display_, modes_);
  UINT result = Run(wnd, [&](CSelScreenResolutionWnd& shown, WindowDriver& driver) {
    // The refusal is switched on inside the loop: row 1, 1680 x 1050, is asked for but not taken.
    display_.refuse = true;
    EXPECT_TRUE(driver.Click(RowCentre(shown, 1)));
    EXPECT_EQ(display_.asked, (std::vector<Mode>{{1680, 1050}}));
    EXPECT_EQ((Mode{shown.m_nCurWidth, shown.m_nCurHeight}), (Mode{1366, 768}));
    display_.refuse = false;
    // Row 3 is 1280 x 1024, and the display accepts it now.
    EXPECT_TRUE(driver.Click(RowCentre(shown, 3)));
    EXPECT_EQ((Mode{shown.m_nCurWidth, shown.m_nCurHeight}), (Mode{1280, 1024}));
    EXPECT_TRUE(driver.Click(std::string(CSelScreenResolutionWnd::kApplyName)));
  });
  EXPECT_EQ(result, 1u);
  EXPECT_EQ(display_.screen, (Mode{1280, 1024}));
}

TEST_F(ResolutionChooserTest, IndexesNoModeHasChangeNothing) {
  CSelScreenResolutionWnd wnd(&display_, modes_);
  Run(wnd, [&](CSelScreenResolutionWnd& shown, WindowDriver&) {
    // ApplyResolution takes a mode index. -1, 5 and 1000 name no mode, while 3 is 1680 x 1050 even
    // though row 3 shows 1280 x 1024.
    for (int index : {-1, 5, 1000}) shown.ApplyResolution(index);
    EXPECT_TRUE(display_.asked.empty());
    shown.ApplyResolution(3);
    EXPECT_EQ(display_.asked, (std::vector<Mode>{{1680, 1050}}));
    shown.Close(1);
  });
  // Closing with 1 keeps the last applied size.
  EXPECT_EQ((Mode{wnd.m_nCurWidth, wnd.m_nCurHeight}), (Mode{1680, 1050}));
}

}  // namespace
