// The loading page and the blank page in offscreen windows: the animation
// steps through the 75 frames of its strip on a 35-ms timer of the shared
// timer table (a manual clock, nothing sleeps), one timer however often it
// is started, none after Stop or after the page is destroyed; both pages
// centre their picture in whatever rectangle they get; the pictures.
#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/image_cache.h"
#include "platform/toolkit/testing/image_compare.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/ui.h"
#include "shell/ztimer.h"
#include "testing/tree_paths.h"
#include "ui/blank_page_display.h"
#include "ui/loading_page.h"
#include "ui/page_control.h"
#include "ui/pagination_ctrl.h"
#include "ui/z_layout_helpers.h"

namespace {

using toolkit::testing::GoldenOptions;
using toolkit::testing::MatchesGolden;
using toolkit::testing::ScopedManualClock;
using toolkit::testing::TestWindow;
using toolkit::testing::WindowDriver;

// Skin image folder with a trailing slash; it is both the resource path handed to CPaintManagerUI
// and the prefix that FrameSource, NoDataPicture and the size checks join file names onto.
const std::string kImages = testenv::BuildPath(BRELO_SKIN_DIR "/Images1/");
// Serves as the root background colour and as the pixel value InkPixels treats as empty, so an
// undrawn background pixel never counts as ink.
constexpr DWORD kWhite = 0xffffffff;

// Pixels inside rc (device pixels of the rendered window) that are not white.
int InkPixels(cairo_surface_t* picture, const RECT& rc) {
  // Pending cairo drawing must be flushed before the raw buffer is read, or the counts could miss
  // the latest render.
  cairo_surface_flush(picture);
  // Rows are addressed through the stride, which may exceed width times four; each pixel is one
  // 32-bit word, and rc must lie inside the surface because nothing clamps it.
  const int stride = cairo_image_surface_get_stride(picture);
  const unsigned char* data = cairo_image_surface_get_data(picture);
  int ink = 0;
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x)
      if (*reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) != kWhite) ++ink;
  return ink;
}

// Pixels that differ between two renderings of the same size.
int ChangedPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  int changed = 0;
  // Only the common length is compared, so a longer vector's tail never counts as changed.
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) changed += a[i] != b[i];
  return changed;
}

// Copies rc row by row into a vector, so a capture keeps its values through later renders and two
// captures of the same rectangle line up pixel for pixel.
std::vector<uint32_t> Pixels(cairo_surface_t* picture, const RECT& rc) {
  cairo_surface_flush(picture);
  const int stride = cairo_image_surface_get_stride(picture);
  const unsigned char* data = cairo_image_surface_get_data(picture);
  std::vector<uint32_t> pixels;
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x) pixels.push_back(*reinterpret_cast<const uint32_t*>(data + y * stride + x * 4));
  return pixels;
}

// Ticks of a 35-ms timer: one Advance per tick, as WM_TIMER does not pile up.
void Ticks(ScopedManualClock& clock, int count) {
  // Each step advances exactly one frame interval, so each timer fires once per step.
  for (int i = 0; i < count; ++i) clock.Advance(ZLoadingPage::kFrameMs);
}

// Frame n is the 64-pixel square starting at x = 64n of the strip; frame 2 gives
// source='128,0,192,64'. The string must match GetBkImage exactly.
std::string FrameSource(int frame) {
  return "file='" + kImages + "loading/loading_s.png' source='" + std::to_string(64 * frame) + ",0," +
         std::to_string(64 * frame + 64) + ",64'";
}

// A window with a list area; the loading page floats over it as the data
// pages place it.
class LoadingPageTest : public ::testing::Test {
 protected:
  // The resource path is set before the window is built so the page resolves its images against
  // the skin folder.
  void SetUp() override {
    CPaintManagerUI::SetResourcePath(kImages);
    window = std::make_unique<TestWindow>([this](CPaintManagerUI&) {
      auto* root = new ZVerticalBox;
      root->SetBkColor(kWhite);
      page = new ZLoadingPage;
      // Floating keeps the vertical box from laying the page out; its rectangle comes only from
      // Start.
      page->SetFloat(true);
      root->Add(page);
      return root;
    });
    // 400x300 is the client size the centring numbers below are computed from.
    ASSERT_TRUE(window->CreateSized(400, 300));
    driver = std::make_unique<WindowDriver>(*window);
  }

  // The animation shows a frame by changing the background image string of the page's inner
  // picture control.
  std::string Shown() const { return page->GetImage()->GetBkImage(); }

  // Declared first, so it is constructed before the window and destroyed after it; the page's
  // timer is gone before the manual clock is.
  ScopedManualClock clock;
  std::unique_ptr<TestWindow> window;
  std::unique_ptr<WindowDriver> driver;
  // Points into the tree that root->Add hands to the window; the test never deletes it.
  ZLoadingPage* page = nullptr;
};

TEST_F(LoadingPageTest, StopBeforeAnyStartOnlyHides) {
  EXPECT_FALSE(page->IsRunning());
  EXPECT_EQ(Shown(), FrameSource(0));
  page->Stop();
  EXPECT_FALSE(page->IsVisible());
  EXPECT_FALSE(page->IsRunning());
  // With no timer running, a whole second of clock time leaves frame 0 in place.
  clock.Advance(1000);
  EXPECT_EQ(Shown(), FrameSource(0));
}

TEST_F(LoadingPageTest, StartShowsFrameZeroCentredAndStepsEveryThirtyFiveMs) {
  page->Start({50, 40, 350, 240});
  EXPECT_TRUE(page->IsVisible());
  ASSERT_TRUE(page->IsRunning());
  EXPECT_EQ(page->GetPos(), (RECT{50, 40, 350, 240}));
  driver->Render();
  // Centring a 64-pixel picture in 300x200 at (50,40): left 50 + (300-64)/2 = 168, top 40 +
  // (200-64)/2 = 108.
  EXPECT_EQ(page->GetImage()->GetPos(), (RECT{168, 108, 232, 172}));
  EXPECT_EQ(Shown(), FrameSource(0));

  clock.Advance(34);
  // Each tick shows the next frame, then advances the counter, so tick k shows frame k-1.
  EXPECT_EQ(page->GetNextFrame(), 0) << "no tick before 35 ms";
  clock.Advance(1);
  EXPECT_EQ(Shown(), FrameSource(0)) << "the first tick shows frame 0 again";
  clock.Advance(35);
  EXPECT_EQ(Shown(), FrameSource(1));
  // Ticks 3 to 75 show frames 2 to 74.
  Ticks(clock, 73);
  EXPECT_EQ(Shown(), FrameSource(74)) << "tick 75 shows the strip's last frame";
  clock.Advance(35);
  EXPECT_EQ(Shown(), FrameSource(0)) << "then the strip starts again";
  clock.Advance(35);
  EXPECT_EQ(Shown(), FrameSource(1));
}

TEST_F(LoadingPageTest, FramesReallyChangeThePictureAndOnlyInItsSquare) {
  page->Start({0, 0, 400, 300});
  // The picture square for the full window: left (400-64)/2 = 168, top (300-64)/2 = 118.
  const RECT square{168, 118, 232, 182};
  std::vector<uint32_t> first = Pixels(driver->Render(), square);
  EXPECT_GT(InkPixels(driver->Render(), square), 300);
  EXPECT_EQ(InkPixels(driver->Render(), {0, 0, 400, 118}), 0);
  EXPECT_EQ(InkPixels(driver->Render(), {0, 182, 400, 300}), 0);
  // Twenty ticks leave frame 19 on screen, far enough along the strip for many pixels to differ
  // from frame 0.
  Ticks(clock, 20);
  EXPECT_GT(ChangedPixels(Pixels(driver->Render(), square), first), 100);
  // The page floats at the given place through later layouts of the window.
  page->Start({10, 20, 110, 120});
  driver->Render();
  EXPECT_EQ(page->GetPos(), (RECT{10, 20, 110, 120}));
  // 100x100 at (10,20) centres the 64-pixel picture at 10+18 and 20+18.
  EXPECT_EQ(page->GetImage()->GetPos(), (RECT{28, 38, 92, 102}));
  page->Stop();
  EXPECT_EQ(InkPixels(driver->Render(), {0, 0, 400, 300}), 0) << "a stopped page draws nothing";
}

TEST_F(LoadingPageTest, TwoStartsKeepOneTimerAndRestartAtFrameZero) {
  page->Start({0, 0, 400, 300});
  // The id is kept to show a second Start reuses the same entry instead of adding one.
  const UINT_PTR id = page->GetTimerId();
  Ticks(clock, 10);
  EXPECT_EQ(Shown(), FrameSource(9));
  page->Start({0, 0, 200, 100});
  EXPECT_EQ(page->GetTimerId(), id);
  EXPECT_EQ(Shown(), FrameSource(0));
  EXPECT_EQ(page->GetPos(), (RECT{0, 0, 200, 100}));
  // A restart resets the counter to 0, so these ticks show frames 0 and 1; a second timer would
  // have shown frame 3.
  Ticks(clock, 2);
  // One timer: two ticks move two frames, not four.
  EXPECT_EQ(Shown(), FrameSource(1));
  EXPECT_EQ(page->GetNextFrame(), 2);
}

TEST_F(LoadingPageTest, StopHidesAndRemovesTheTimerAndStartRunsAgain) {
  page->Start({0, 0, 400, 300});
  const UINT_PTR id = page->GetTimerId();
  Ticks(clock, 5);
  page->Stop();
  EXPECT_FALSE(page->IsVisible());
  EXPECT_FALSE(page->IsRunning());
  ZTimer* entry = nullptr;
  // Stop removes the entry from the shared timer table, not only the page's own running flag.
  EXPECT_FALSE(ZTimer::FindTimer(id, entry));
  // The shown frame must stay frozen while the clock runs on after Stop.
  const std::string stopped = Shown();
  Ticks(clock, 10);
  EXPECT_EQ(Shown(), stopped);

  page->Start({0, 0, 400, 300});
  EXPECT_TRUE(page->IsRunning());
  Ticks(clock, 3);
  // A fresh Start begins at frame 0 again, so three ticks reach frame 2.
  EXPECT_EQ(Shown(), FrameSource(2));
}

TEST_F(LoadingPageTest, ARunningPageDestroyedWithItsWindowLeavesNoTimer) {
  page->Start({0, 0, 400, 300});
  const UINT_PTR id = page->GetTimerId();
  ZTimer* entry = nullptr;
  ASSERT_TRUE(ZTimer::FindTimer(id, entry));
  window->Close();
  // Pumping lets the close message be handled, which destroys the page while its timer is still
  // running.
  driver->Pump();
  // The driver was built on *window, so it is released before the window it refers to.
  driver.reset();
  window.reset();
  EXPECT_FALSE(ZTimer::FindTimer(id, entry));
  // The clock still runs here; any tick reaching the freed page would touch freed memory.
  Ticks(clock, 3);  // no tick reaches the dead page
}

TEST_F(LoadingPageTest, LooksLikeTheReference) {
  page->Start({0, 0, 400, 300});
  // Thirteen ticks put frame 12 on screen for the golden comparison.
  Ticks(clock, 13);
  EXPECT_TRUE(
      MatchesGolden(driver->Render(), testenv::SourcePath(UI_GOLDEN_DIR "/loading_page.png"), GoldenOptions{24, 40}));
}

// ---- blank page --------------------------------------------------------------

class BlankPageTest : public ::testing::Test {
 protected:
  // Each call builds a new window; assigning the unique_ptr destroys the previous one, so the loop
  // in the centring test reuses the fixture.
  void Show(const std::string& picture, int width, int height) {
    CPaintManagerUI::SetResourcePath(kImages);
    window = std::make_unique<TestWindow>([this, picture](CPaintManagerUI&) {
      auto* root = new ZVerticalBox;
      root->SetBkColor(kWhite);
      blank = new CBlankPageDisplay(picture);
      root->Add(blank);
      return root;
    });
    ASSERT_TRUE(window->CreateSized(width, height));
    driver = std::make_unique<WindowDriver>(*window);
    // One render lays the tree out, so the picture control has its final position before the tests
    // read it.
    driver->Render();
  }

  std::unique_ptr<TestWindow> window;
  std::unique_ptr<WindowDriver> driver;
  CBlankPageDisplay* blank = nullptr;
};

// The tests compare this exact string with what the page stores and shows, spacing included.
std::string NoDataPicture() { return "file='" + kImages + "MainFrame/无数据.png'  corner='2,2,2,2'"; }

TEST_F(BlankPageTest, ThePictureIsCentredInWhateverRectangleThePageGets) {
  const struct {
    int width, height;
    RECT expected;
  } cases[] = {{400, 300, {132, 68, 268, 231}}, {136, 163, {0, 0, 136, 163}}, {801, 500, {332, 168, 468, 331}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    Show(NoDataPicture(), c.width, c.height);
    EXPECT_EQ(blank->GetPicture(), NoDataPicture());
    EXPECT_EQ(blank->GetPictureControl()->GetPos(), c.expected);
    EXPECT_EQ(blank->GetPictureControl()->GetBkImage(), NoDataPicture());
  }
}

// Without a picture the control still takes the 136x163 area but draws nothing.
TEST_F(BlankPageTest, AnEmptyPictureLeavesAnEmptyArea) {
  Show("", 400, 300);
  RECT rc = blank->GetPictureControl()->GetPos();
  EXPECT_EQ(rc.Width(), 136);
  EXPECT_EQ(rc.Height(), 163);
  EXPECT_EQ(InkPixels(driver->Render(), {0, 0, 400, 300}), 0);
}

TEST_F(BlankPageTest, LooksLikeTheReference) {
  Show(NoDataPicture(), 300, 240);
  const RECT picture = blank->GetPictureControl()->GetPos();
  EXPECT_GT(InkPixels(driver->Render(), picture), 2000) << "the picture is drawn";
  // Everything above the picture's top edge must stay background white.
  EXPECT_EQ(InkPixels(driver->Render(), {0, 0, 300, picture.top}), 0) << "and nothing above it";
  EXPECT_TRUE(
      MatchesGolden(driver->Render(), testenv::SourcePath(UI_GOLDEN_DIR "/blank_page.png"), GoldenOptions{24, 40}));
}

}  // namespace

namespace {

// The pictures these pages cut with source rectangles and corners have the
// sizes those rectangles need, at 1x and (doubled) at 2x.
TEST(PageSkin, PicturesHaveTheSizesTheirSourceRectanglesExpect) {
  // The strip must be kFrameSize times kFrameCount wide, so every slot FrameSource cuts lies
  // inside the image.
  const struct {
    const char* name;
    int width, height;
  } pictures[] = {{ZLoadingPage::kStripImage, ZLoadingPage::kFrameSize * ZLoadingPage::kFrameCount, 64},
                  {ZPageControlUI::kButtonImage, 45, 105},
                  {ZPaginationCtrlUI::kOptionImage, 45, 120},
                  {ZPaginationCtrlUI::kButtonImage, 50, 100},
                  {"MainFrame/无数据.png", 136, 163}};
  for (const auto& picture : pictures) {
    SCOPED_TRACE(picture.name);
    const std::string path = kImages + picture.name;
    int width = 0, height = 0;
    // Reads only the file header for its size; a null return means the file is missing or
    // unreadable, which stops this case.
    ASSERT_NE(gdk_pixbuf_get_file_info(path.c_str(), &width, &height), nullptr);
    EXPECT_EQ(width, picture.width);
    EXPECT_EQ(height, picture.height);
    // The 2x variant must be exactly double in both directions so source rectangles and corners
    // scale cleanly.
    ASSERT_NE(gdk_pixbuf_get_file_info(toolkit::TwiceScaleName(path).c_str(), &width, &height), nullptr);
    EXPECT_EQ(width, 2 * picture.width);
    EXPECT_EQ(height, 2 * picture.height);
  }
  // The edit frame is stretched with 10-pixel corners on every side.
  int width = 0, height = 0;
  // More than 20 pixels each way leaves a stretchable middle between two 10-pixel corners.
  ASSERT_NE(gdk_pixbuf_get_file_info((kImages + ZPaginationCtrlUI::kEditImage).c_str(), &width, &height), nullptr);
  EXPECT_GT(width, 20);
  EXPECT_GT(height, 20);
}

}  // namespace
