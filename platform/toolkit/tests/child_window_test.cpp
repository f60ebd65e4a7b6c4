// WS_CHILD windows on the offscreen host: placed in their parent's client
// area, moved and hidden with it, painted inside its picture, stacked among
// their siblings and moved to another parent.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/toolkit/offscreen_host.h"
#include "platform/toolkit/testing/artifacts.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/ui.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace {

using toolkit::testing::TestWindow;
using toolkit::testing::WindowDriver;

constexpr DWORD kBlue = 0xFF1D4ED8;
constexpr DWORD kRed = 0xFFDC2626;
constexpr DWORD kGreen = 0xFF16A34A;
constexpr DWORD kGrey = 0xFF9CA3AF;

// The root is the only control and fills the client area, so every pixel of the window reads back
// as the colour unless a child window covers it.
TestWindow::Builder Filled(DWORD colour) {
  return [colour](CPaintManagerUI&) {
    auto* root = new CControlUI;
    root->SetBkColor(colour);
    return root;
  };
}

// A filled window, top-level (WS_POPUP) at a screen rectangle or a child at
// a rectangle of its parent's client area. Counts its show messages.
class Filler : public TestWindow {
 public:
  // Every Filler uses the same class name, whether it is made top-level or as a child.
  explicit Filler(DWORD colour) : TestWindow(Filled(colour), "ChildTestFiller") {}
  HWND MakeTopLevel(const RECT& rc) {
    HWND hwnd = Create(nullptr, "top", WS_POPUP, 0, rc);
    // MakeTopLevel creates without WS_VISIBLE, so the window is shown here. Only MakeChild can add
    // the flag at creation.
    ShowWindow(true, false);
    return hwnd;
  }
  // rc is in the parent's client coordinates. With visible left true, the child carries WS_VISIBLE
  // and shows whenever its parent does.
  HWND MakeChild(HWND parent, const RECT& rc, bool visible = true) {
    return Create(parent, "child", WS_CHILD | (visible ? WS_VISIBLE : 0), WS_EX_TOOLWINDOW, rc);
  }
  void OnFinalMessage(HWND hwnd) override {
    TestWindow::OnFinalMessage(hwnd);
    finalMessageSeen = true;
  }
  // Messages are recorded before the base handler, so they are seen even when the base handles
  // them. GET_X_LPARAM keeps negative coordinates signed.
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_SHOWWINDOW) shows.push_back(wParam != 0);
    if (msg == WM_MOVE) moves.push_back({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    return TestWindow::HandleMessage(msg, wParam, lParam);
  }
  std::vector<bool> shows;
  std::vector<POINT> moves;
  bool finalMessageSeen = false;
};

TEST(ChildWindows, AChildIsPlacedInItsParentsClientAreaAndMovesWithIt) {
  Filler parent(kBlue);
  ASSERT_TRUE(parent.MakeTopLevel({100, 50, 500, 350}));
  Filler child(kRed);
  ASSERT_TRUE(child.MakeChild(parent, {20, 30, 120, 110}));
  Filler grandchild(kGreen);
  ASSERT_TRUE(grandchild.MakeChild(child, {5, 6, 25, 26}));

  EXPECT_TRUE(child.IsChild());
  EXPECT_FALSE(parent.IsChild());
  EXPECT_EQ(child.GetOwner(), nullptr);
  // The parent and the owner are kept apart: a child has a parent but no owner.
  EXPECT_EQ(win::GetParent(child), parent.GetHWND());

  struct Step {
    const char* what;
    std::function<void()> act;
    RECT parentScreen, childPlacement, childScreen, grandchildScreen;
  };
  // Screen rectangles add up along the chain. After the parent moves to (300,200), the child
  // placed at (20,30) lands at (320,230), and the grandchild at (5,6) inside it lands at
  // (325,236).
  std::vector<Step> steps = {
      {"created", [] {}, {100, 50, 500, 350}, {20, 30, 120, 110}, {120, 80, 220, 160}, {125, 86, 145, 106}},
      {"parent moved by SetWindowPos",
       [&] { parent.SetWindowPos(nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER); },
       {300, 200, 700, 500},
       {20, 30, 120, 110},
       {320, 230, 420, 310},
       {325, 236, 345, 256}},
      {"child moved by MoveWindow",
       [&] { child.MoveWindow(40, 10, 60, 50); },
       {300, 200, 700, 500},
       {40, 10, 100, 60},
       {340, 210, 400, 260},
       {345, 216, 365, 236}},
      {"child moved by SetWindowPos in parent coordinates",
       [&] { child.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER); },
       {300, 200, 700, 500},
       {0, 0, 60, 50},
       {300, 200, 360, 250},
       {305, 206, 325, 226}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(parent.GetWindowRect(), step.parentScreen);
    EXPECT_EQ(child.GetPlacementRect(), step.childPlacement);
    EXPECT_EQ(child.GetWindowRect(), step.childScreen);
    EXPECT_EQ(grandchild.GetWindowRect(), step.grandchildScreen);
    // The client rectangle always starts at (0,0) with the placement's size.
    EXPECT_EQ(child.GetClientRect(), (RECT{0, 0, step.childPlacement.Width(), step.childPlacement.Height()}));
    POINT origin{0, 0};
    // ClientToScreen and then ScreenToClient must round-trip through both levels of parents back
    // to the origin.
    grandchild.ClientToScreen(&origin);
    EXPECT_EQ(origin, (POINT{step.grandchildScreen.left, step.grandchildScreen.top}));
    grandchild.ScreenToClient(&origin);
    EXPECT_EQ(origin, (POINT{0, 0}));
  }
  // WM_MOVE carries the parent-relative position, as the child was placed.
  ASSERT_FALSE(child.moves.empty());
  // The last step put the child at (0,0) of its parent, so the last WM_MOVE carries (0,0) even
  // though its screen position is (300,200).
  EXPECT_EQ(child.moves.back(), (POINT{0, 0}));
}

TEST(ChildWindows, AChildIsVisibleOnlyWhileItsParentIsAndHearsItsOwnShowAndHide) {
  Filler parent(kBlue);
  // The parent is created without being shown. The child then keeps its own visible flag but is
  // not visible.
  ASSERT_TRUE(parent.Create(nullptr, "hidden parent", WS_POPUP, 0, RECT{0, 0, 200, 200}));
  Filler child(kRed);
  ASSERT_TRUE(child.MakeChild(parent, {10, 10, 60, 60}));
  EXPECT_FALSE(win::IsWindowVisible(child));
  EXPECT_TRUE(win::HasVisibleFlag(child));
  // The child hears one show, from being created with WS_VISIBLE.
  EXPECT_EQ(child.shows, std::vector<bool>{true});

  parent.ShowWindow(true, false);
  EXPECT_TRUE(win::IsWindowVisible(child));
  parent.ShowWindow(false);
  EXPECT_FALSE(win::IsWindowVisible(child));
  parent.ShowWindow(true, false);
  child.ShowWindow(false);
  EXPECT_FALSE(win::IsWindowVisible(child));
  EXPECT_TRUE(win::IsWindowVisible(parent));
  // Showing and hiding the parent adds nothing to the child's list. Only the child's own hide is
  // appended.
  EXPECT_EQ(child.shows, (std::vector<bool>{true, false}));
}

// Red covers (20,20,100,80) and green covers (60,40,140,120). Grey, at (0,0,10,10) in green, lands
// at (60,40,70,50). So (80,70), which lies in both red and green, shows green, the child added
// later, and (150,130) lies outside both and shows blue.
TEST(ChildWindows, TheParentsPictureShowsItsShownChildrenAboveWhatItPainted) {
  Filler parent(kBlue);
  ASSERT_TRUE(parent.MakeTopLevel({0, 0, 200, 150}));
  Filler red(kRed);
  ASSERT_TRUE(red.MakeChild(parent, {20, 20, 100, 80}));
  Filler green(kGreen);
  ASSERT_TRUE(green.MakeChild(parent, {60, 40, 140, 120}));
  Filler grey(kGrey);
  ASSERT_TRUE(grey.MakeChild(green, {0, 0, 10, 10}));
  WindowDriver driver(parent);

  auto expectPixels = [&](const char* what, std::vector<std::pair<POINT, DWORD>> points) {
    SCOPED_TRACE(what);
    // Paints once, then reads every point without repainting, so all checks in a step see the same
    // picture.
    driver.Render();
    for (auto& [pt, colour] : points)
      EXPECT_EQ(driver.PixelAt(pt, false), colour) << "at " << pt.x << "," << pt.y;
  };
  // Later children come above earlier ones; a grandchild shows in its parent.
  expectPixels("two children", {{{5, 5}, kBlue},
                                {{30, 30}, kRed},
                                {{65, 45}, kGrey},
                                {{80, 70}, kGreen},
                                {{130, 110}, kGreen},
                                {{150, 130}, kBlue}});
  EXPECT_TRUE(driver.SavePng(toolkit::testing::ArtifactPath("child_window_offscreen.png")));
  // HWND_TOP raises red above green, so the shared point (80,70) turns red.
  red.SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  expectPixels("the first raised", {{{80, 70}, kRed}, {{130, 110}, kGreen}});
  // Green is made topmost and goes back above red.
  green.SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  expectPixels("the second topmost", {{{80, 70}, kGreen}});
  // Hiding green also hides its grey grandchild. (70,50) is just past grey and inside both red and
  // green, so it now shows red.
  green.ShowWindow(false);
  expectPixels("the second hidden", {{{80, 70}, kRed}, {{130, 110}, kBlue}, {{70, 50}, kRed}});
  // Red now spans (100,60,140,100). (110,70) is red, and (30,30), no longer covered, is blue.
  red.MoveWindow(100, 60, 40, 40);
  expectPixels("the first moved", {{{30, 30}, kBlue}, {{110, 70}, kRed}});
  // The parent's own picture is unharmed under its children.
  red.ShowWindow(false);
  expectPixels("both hidden", {{{110, 70}, kBlue}, {{30, 30}, kBlue}});
}

TEST(ChildWindows, DestroyingTheParentDestroysItsChildren) {
  auto parent = std::make_unique<Filler>(kBlue);
  ASSERT_TRUE(parent->MakeTopLevel({0, 0, 100, 100}));
  Filler child(kRed);
  HWND childHwnd = child.MakeChild(*parent, {0, 0, 10, 10});
  ASSERT_TRUE(childHwnd);
  // Destroying only the parent's HWND must also destroy the child. The child's OnFinalMessage runs
  // and its HWND is cleared while the Filler object itself still exists.
  win::DestroyWindow(*parent);
  EXPECT_FALSE(win::IsWindow(childHwnd));
  EXPECT_TRUE(child.finalMessageSeen);
  EXPECT_EQ(child.GetHWND(), nullptr);
}

TEST(ChildWindows, SetParentMovesAChildIntoAnotherParentsPicture) {
  Filler first(kBlue);
  ASSERT_TRUE(first.MakeTopLevel({0, 0, 100, 100}));
  Filler second(kGreen);
  ASSERT_TRUE(second.MakeTopLevel({300, 300, 400, 400}));
  Filler child(kRed);
  ASSERT_TRUE(child.MakeChild(first, {10, 10, 30, 30}));
  Filler grandchild(kGrey);
  ASSERT_TRUE(grandchild.MakeChild(child, {0, 0, 5, 5}));
  WindowDriver firstDriver(first), secondDriver(second);

  // Refused: a window that is not a child, a null parent, its own child.
  EXPECT_FALSE(second.SetParent(first));
  EXPECT_FALSE(child.SetParent(nullptr));
  EXPECT_FALSE(child.SetParent(grandchild));
  EXPECT_EQ(win::GetParent(child), first.GetHWND());
  EXPECT_TRUE(child.SetParent(first));  // the same parent again changes nothing

  ASSERT_TRUE(child.SetParent(second));
  EXPECT_EQ(win::GetParent(child), second.GetHWND());
  // The placement (10,10) is kept relative to the new parent at (300,300).
  EXPECT_EQ(child.GetWindowRect(), (RECT{310, 310, 330, 330}));
  // A repaint of the first window no longer shows the child. The second window's repaint does show
  // it.
  EXPECT_EQ(firstDriver.PixelAt({20, 20}), kBlue);
  EXPECT_EQ(secondDriver.PixelAt({20, 20}), kRed);
  // The grandchild moves with the child: (0,0,5,5) in the child lands at (10,10,15,15) in second's
  // client area. No repaint is needed because the previous call just painted.
  EXPECT_EQ(secondDriver.PixelAt({12, 12}, false), kGrey);
}

// Each thread keeps its windows on the offscreen host; the stacking numbers
// they draw from are the process's, so no two windows may share one.
TEST(ChildWindowsOnThreads, ChildrenRaisedOnSeveralThreadsAtOnceNeverShareAPlaceInTheStack) {
  // Many raises per thread make it likely that the threads' requests for stacking numbers
  // interleave.
  constexpr int kThreads = 4;
  constexpr int kRaises = 20000;
  std::vector<std::vector<std::uint64_t>> orders(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Each thread writes only its own vector in orders, so the threads share nothing apart from
    // the vector of vectors, which is sized before they start.
    threads.emplace_back([&orders, t] {
      Filler parent(kBlue);
      Filler child(kRed);
      // An early return leaves this thread's vector short, and the size check after the join
      // reports it.
      if (!parent.MakeTopLevel({0, 0, 40, 40}) || !child.MakeChild(parent, {0, 0, 10, 10})) return;
      auto* host = dynamic_cast<OffscreenHost*>(child.GetHost());
      if (!host) return;
      for (int i = 0; i < kRaises; ++i) {
        child.SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        orders[t].push_back(host->StackOrder());
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::set<std::uint64_t> all;
  std::size_t count = 0;
  for (const auto& mine : orders) {
    ASSERT_EQ(mine.size(), std::size_t{kRaises}) << "a window was not made";
    // is_sorted allows equal neighbours. The set comparison below catches those as well as numbers
    // repeated across threads.
    EXPECT_TRUE(std::is_sorted(mine.begin(), mine.end()));
    all.insert(mine.begin(), mine.end());
    count += mine.size();
  }
  EXPECT_EQ(all.size(), count) << "two raises took the same place in the stack";
}

}  // namespace
