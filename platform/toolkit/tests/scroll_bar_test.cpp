// Scroll bars in their containers' slots, worked with the mouse in
// offscreen windows: thumb size and place for a long list, arrow buttons
// (repeating while held, on a manual clock), paging by the track, thumb
// drags, the wheel, horizontal bars and skin attributes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/ui.h"

namespace {

using toolkit::MouseButton;
using toolkit::testing::ScopedManualClock;
using toolkit::testing::TestWindow;
using toolkit::testing::WindowDriver;

POINT Center(const RECT& rc) { return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}; }

// A 100 x 100 window whose list holds `rows` rows 50 high: 500 pixels of
// content for 100 shown, a range of 400. The bar is 16 wide with square
// buttons, so its track is 68 long and the thumb the shortest allowed, 20.
class ScrollingList : public ::testing::Test {
 protected:
  void Build(int rows = 10) {
    window = std::make_unique<TestWindow>([this, rows](CPaintManagerUI&) {
      list = new CVerticalLayoutUI;
      list->SetName("list");
      list->EnableScrollBar(true, false);
      list->SetScrollLineSize(25);
      for (int i = 0; i < rows; ++i) {
        auto* row = new CControlUI;
        row->SetName("row" + std::to_string(i));
        row->SetFixedHeight(50);
        list->Add(row);
      }
      return list;
    });
    ASSERT_TRUE(window->CreateSized(100, 100));
    driver = std::make_unique<WindowDriver>(*window);
    driver->Render();
    bar = list->GetVerticalScrollBar();
    ASSERT_NE(bar, nullptr);
  }
  int Pos() const { return list->GetScrollPos().cy; }
  void Press(POINT pt) {
    driver->MoveTo(pt);
    toolkit::SendButtonDown(driver->Hwnd(), pt, MouseButton::Left, 0);
  }
  void Release(POINT pt) { toolkit::SendButtonUp(driver->Hwnd(), pt, MouseButton::Left, 0); }

  ScopedManualClock clock;
  std::unique_ptr<TestWindow> window;
  std::unique_ptr<WindowDriver> driver;
  CVerticalLayoutUI* list = nullptr;
  CScrollBarUI* bar = nullptr;
};

TEST_F(ScrollingList, TheBarTakesItsWidthAndTheThumbFollowsThePosition) {
  Build();
  EXPECT_EQ(bar->GetClass(), "ScrollBarUI");
  EXPECT_EQ(bar->GetOwner(), list);
  EXPECT_TRUE(bar->IsVisible());
  EXPECT_EQ(bar->GetPos(), (RECT{84, 0, 100, 100}));
  EXPECT_EQ(driver->Find("row0")->GetPos(), (RECT{0, 0, 84, 50}));
  EXPECT_EQ(bar->GetScrollRange(), 400);
  EXPECT_EQ(bar->GetButton1Rect(), (RECT{84, 0, 100, 16}));
  EXPECT_EQ(bar->GetButton2Rect(), (RECT{84, 84, 100, 100}));
  const std::pair<int, int> positions[] = {{0, 16}, {100, 28}, {200, 40}, {400, 64}, {900, 64}};
  for (auto [pos, thumbTop] : positions) {
    list->SetScrollPos({0, pos});
    EXPECT_EQ(bar->GetThumbRect(), (RECT{84, thumbTop, 100, thumbTop + 20})) << pos;
    EXPECT_EQ(bar->GetScrollPos(), std::min(pos, 400));
  }
}

TEST_F(ScrollingList, ThumbLengthIsTheShownShareOfTheContent) {
  Build(3);  // 150 of content, 100 shown: the thumb is two thirds of 68
  EXPECT_EQ(bar->GetScrollRange(), 50);
  EXPECT_EQ(bar->GetThumbRect(), (RECT{84, 16, 100, 16 + 45}));
  list->RemoveAt(2);  // everything fits: no bar, the rows get the width back
  driver->Render();
  EXPECT_FALSE(bar->IsVisible());
  EXPECT_EQ(driver->Find("row0")->GetPos(), (RECT{0, 0, 100, 50}));
}

TEST_F(ScrollingList, ArrowButtonsMoveALineAndRepeatWhileHeld) {
  Build();
  ASSERT_TRUE(driver->Click(Center(bar->GetButton2Rect())));
  EXPECT_EQ(Pos(), 25);
  ASSERT_TRUE(driver->Click(Center(bar->GetButton1Rect())));
  EXPECT_EQ(Pos(), 0);

  POINT down = Center(bar->GetButton2Rect());
  Press(down);
  EXPECT_EQ(Pos(), 25);
  clock.Advance(399);
  EXPECT_EQ(Pos(), 25);
  clock.Advance(1);  // the first repeat after the delay
  EXPECT_EQ(Pos(), 50);
  clock.Advance(50);
  clock.Advance(50);
  EXPECT_EQ(Pos(), 100);
  Release(down);
  clock.Advance(500);
  EXPECT_EQ(Pos(), 100);
}

TEST_F(ScrollingList, TrackPressesPageTowardsThePressUntilTheThumbGetsThere) {
  Build();
  POINT below{92, 80};
  Press(below);
  EXPECT_EQ(Pos(), 100);  // one page: the shown height
  clock.Advance(400);
  EXPECT_EQ(Pos(), 200);
  clock.Advance(50);
  EXPECT_EQ(Pos(), 300);  // thumb 52..72 now: still above the press
  clock.Advance(50);
  EXPECT_EQ(Pos(), 400);
  clock.Advance(200);
  EXPECT_EQ(Pos(), 400);
  Release(below);
  ASSERT_TRUE(driver->Click(POINT{92, 20}));  // above the thumb: a page back
  EXPECT_EQ(Pos(), 300);
}

TEST_F(ScrollingList, DraggingTheThumbScrollsInProportion) {
  Build();
  POINT grip = Center(bar->GetThumbRect());
  Press(grip);
  toolkit::SendMouseMove(driver->Hwnd(), {grip.x, grip.y + 24}, MK_LBUTTON);
  EXPECT_EQ(Pos(), 200);  // 24 of 48 pixels of travel
  EXPECT_EQ(driver->Find("row4")->GetPos().top, 0);
  toolkit::SendMouseMove(driver->Hwnd(), {grip.x - 40, grip.y + 300}, MK_LBUTTON);  // far off the bar
  EXPECT_EQ(Pos(), 400);
  toolkit::SendMouseMove(driver->Hwnd(), {grip.x, grip.y - 300}, MK_LBUTTON);
  EXPECT_EQ(Pos(), 0);
  Release(grip);
  toolkit::SendMouseMove(driver->Hwnd(), {grip.x, grip.y + 24}, 0);
  EXPECT_EQ(Pos(), 0);
}

TEST_F(ScrollingList, TheWheelOverTheBarScrollsItsOwner) {
  Build();
  driver->Wheel({92, 50}, -1);
  EXPECT_EQ(Pos(), 25);
  driver->Wheel({40, 50}, -1);
  EXPECT_EQ(Pos(), 50);
  EXPECT_EQ(bar->GetThumbRect().top, 16 + 48 * 50 / 400);
}

TEST_F(ScrollingList, SkinAttributesSetImagesAndButtons) {
  Build();
  bar->ApplyAttributeList(
      R"(width="15" showbutton1="false" showbutton2="false" thumbnormalimage="file='scrollnor.png' source='0,0,15,46'" )"
      R"(thumbpushedimage="p.png" bknormalimage="bk.png" railhotimage="r.png")");
  using Part = CScrollBarUI::Part;
  using State = CScrollBarUI::State;
  EXPECT_EQ(bar->GetImage(Part::Thumb, State::Normal), "file='scrollnor.png' source='0,0,15,46'");
  EXPECT_EQ(bar->GetImage(Part::Thumb, State::Hot), "file='scrollnor.png' source='0,0,15,46'");  // falls back
  EXPECT_EQ(bar->GetImage(Part::Thumb, State::Pushed), "p.png");
  EXPECT_EQ(bar->GetImage(Part::Bk, State::Disabled), "bk.png");
  EXPECT_EQ(bar->GetImage(Part::Rail, State::Hot), "r.png");
  EXPECT_EQ(bar->GetImage(Part::Button1, State::Normal), "");
  driver->Render();
  EXPECT_EQ(bar->GetPos(), (RECT{85, 0, 100, 100}));
  // Without buttons the track is the whole bar: 100 * 100 / 500.
  EXPECT_EQ(bar->GetThumbRect(), (RECT{85, 0, 100, 20}));
  list->SetScrollPos({0, 400});
  EXPECT_EQ(bar->GetThumbRect(), (RECT{85, 80, 100, 100}));
  // Told by a container that places its children itself.
  bar->SetScrollRange(1000);
  bar->SetScrollPos(2000);
  EXPECT_EQ(list->GetScrollPos().cy, 1000);
  EXPECT_EQ(bar->GetThumbRect(), (RECT{85, 80, 100, 100}));
}

TEST(ToolkitScrollBar, HorizontalBarsAndSwitchingBarsOff) {
  CHorizontalLayoutUI* strip = nullptr;
  TestWindow window([&](CPaintManagerUI&) {
    strip = new CHorizontalLayoutUI;
    strip->EnableScrollBar(false, true);
    for (int i = 0; i < 4; ++i) {
      auto* cell = new CControlUI;
      cell->SetFixedWidth(100);
      strip->Add(cell);
    }
    return strip;
  });
  ASSERT_TRUE(window.CreateSized(200, 60));
  WindowDriver driver(window);
  driver.Render();
  EXPECT_EQ(strip->GetVerticalScrollBar(), nullptr);
  CScrollBarUI* bar = strip->GetHorizontalScrollBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->IsHorizontal());
  EXPECT_EQ(bar->GetPos(), (RECT{0, 44, 200, 60}));
  EXPECT_EQ(bar->GetScrollRange(), 200);
  ASSERT_TRUE(driver.Click(Center(bar->GetButton2Rect())));
  EXPECT_GT(strip->GetScrollPos().cx, 0);
  ASSERT_TRUE(driver.Click(POINT{150, 52}));  // the track right of the thumb: a page
  EXPECT_EQ(strip->GetScrollPos().cx, 200);
  strip->EnableScrollBar(false, false);
  EXPECT_EQ(strip->GetHorizontalScrollBar(), nullptr);
  EXPECT_EQ(strip->GetScrollPos().cx, 0);
}

TEST(ToolkitScrollBar, ClickingABarLeavesTheFocusInTheEdit) {
  TestWindow window([](CPaintManagerUI&) {
    auto* root = new CVerticalLayoutUI;
    auto* edit = new CEditUI;
    edit->SetName("edit");
    edit->SetFixedHeight(30);
    root->Add(edit);
    auto* list = new CVerticalLayoutUI;
    list->SetName("list");
    list->EnableScrollBar();
    for (int i = 0; i < 5; ++i) {
      auto* row = new CControlUI;
      row->SetFixedHeight(40);
      list->Add(row);
    }
    root->Add(list);
    return root;
  });
  ASSERT_TRUE(window.CreateSized(120, 100));
  WindowDriver driver(window);
  driver.Click("edit");
  auto* list = driver.Find<CContainerUI>("list");
  driver.Render();
  ASSERT_TRUE(list->GetVerticalScrollBar()->IsVisible());
  driver.Click(Center(list->GetVerticalScrollBar()->GetButton2Rect()));
  EXPECT_GT(list->GetScrollPos().cy, 0);
  EXPECT_EQ(window.GetPaintManager().GetFocus(), driver.Find("edit"));
  driver.Type("ok");
  EXPECT_EQ(driver.Find("edit")->GetText(), "ok");
}

}  // namespace

// A container that places its children itself asks PlaceScrollBars for the
// area its bars leave: the visible bars are put along the right and bottom
// edges of the inset area, hidden ones take nothing.
class SelfPlacingBox : public CContainerUI {
 public:
  RECT Area() { return PlaceScrollBars(InsetArea()); }
};

TEST(ToolkitScrollBar, PlaceScrollBarsTakesTheVisibleBarsOffTheInsetArea) {
  SelfPlacingBox box;
  box.SetInset({5, 6, 7, 8});
  box.EnableScrollBar(true, true);
  box.SetPos({0, 0, 200, 100});
  EXPECT_EQ(box.Area(), (RECT{5, 6, 193, 92})) << "both bars hidden";
  box.GetVerticalScrollBar()->SetVisible(true);
  EXPECT_EQ(box.Area(), (RECT{5, 6, 177, 92}));
  EXPECT_EQ(box.GetVerticalScrollBar()->GetPos(), (RECT{177, 6, 193, 92}));
  box.GetHorizontalScrollBar()->SetVisible(true);
  EXPECT_EQ(box.Area(), (RECT{5, 6, 177, 76}));
  EXPECT_EQ(box.GetHorizontalScrollBar()->GetPos(), (RECT{5, 76, 177, 92}));
}
