// The drop shadow: the computed picture (kernel, erosion, core and hole),
// rounded outlines, and the shadow window following its dialog through
// showing, minimising, restoring, resizing and moving; no shadow where no
// compositor runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/toolkit/testing/window_driver.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "testing/test_env.h"
#include "ui/base_dialog.h"

namespace {

using Quartzlib::BuildShadowBitmap;
using Quartzlib::CShadowWindow;
using Quartzlib::RoundRectSpans;
using Quartzlib::ShadowParams;

std::uint32_t Alpha(std::uint32_t word) { return word >> 24; }

// The edge alpha at distance d of a kernel of sharpness K and darkness D
// without core.
std::uint32_t EdgeAlpha(double d, int K = 5, int D = 150) {
  return d > K ? 0 : static_cast<std::uint32_t>((1.0 - d / (K + 1)) * D);
}

struct Bitmap {
  int width, height;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Bitmap Shadow(int W, int H, const ShadowParams& params, int cx = 0, int cy = 0) {
  return {W + 2 * params.size, H + 2 * params.size, BuildShadowBitmap(W, H, RoundRectSpans(W, H, cx, cy), params)};
}

const ShadowParams kDialogShadow{5, 5, 150, 0x646464, 0, 0};  // what AttachShadow sets

TEST(ShadowBitmap, TheEdgeFallsAsOneMinusDistanceOverSixOfDarknessAndThePlaceBehindTheParentIsClear) {
  const int W = 40, H = 30;
  Bitmap shadow = Shadow(W, H, kDialogShadow);
  ASSERT_EQ(shadow.pixels.size(), static_cast<size_t>(50 * 40));
  // Straight edges: the distance to the parent's nearest pixel.
  for (int k = 1; k <= 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(Alpha(shadow.At(25, 5 - k)), EdgeAlpha(k));          // above
    EXPECT_EQ(Alpha(shadow.At(25, 5 + H - 1 + k)), EdgeAlpha(k));  // below
    EXPECT_EQ(Alpha(shadow.At(5 - k, 20)), EdgeAlpha(k));          // left
    EXPECT_EQ(Alpha(shadow.At(5 + W - 1 + k, 20)), EdgeAlpha(k));  // right
  }
  // Corners: Euclidean distance to the parent's corner pixel.
  EXPECT_EQ(Alpha(shadow.At(2, 2)), EdgeAlpha(std::hypot(3, 3)));
  EXPECT_EQ(Alpha(shadow.At(1, 3)), EdgeAlpha(std::hypot(4, 2)));
  EXPECT_EQ(Alpha(shadow.At(0, 0)), 0u);  // beyond the kernel radius
  // Behind the parent, everything is transparent.
  for (int y = 5; y < 5 + H; ++y)
    for (int x = 5; x < 5 + W; ++x) ASSERT_EQ(shadow.At(x, y), 0u) << x << "," << y;
}

TEST(ShadowBitmap, PixelsArePremultipliedWordsOfTheColour) {
  Bitmap shadow = Shadow(20, 20, kDialogShadow);
  std::uint32_t word = shadow.At(10, 4);  // alpha 125
  std::uint32_t a = 125, c = 100 * a / 255;
  EXPECT_EQ(word, a << 24 | c << 16 | c << 8 | c);
  ShadowParams red = kDialogShadow;
  red.color = 0xFF0000;
  EXPECT_EQ(Shadow(20, 20, red).At(10, 4), a << 24 | a << 16);
}

TEST(ShadowBitmap, ASizeBeyondTheSharpnessAddsASolidCoreAndOffsetsMoveTheHole) {
  // S = 8, K = 3: core radius 5; offsets (2, 3) push the shadow down-right,
  // so the hole sits at the parent's place, not the shadow's middle.
  ShadowParams params{8, 3, 200, 0, 2, 3};
  const int W = 30, H = 20;
  Bitmap shadow = Shadow(W, H, params);
  ASSERT_EQ(shadow.width, W + 16);
  // The parent lies at (S - ox, S - oy) inside the shadow picture.
  const int px = 8 - 2, py = 8 - 3;
  for (int y = py; y < py + H; ++y)
    for (int x = px; x < px + W; ++x) ASSERT_EQ(Alpha(shadow.At(x, y)), 0u) << x << "," << y;
  // Just outside the hole, within the core: solid darkness.
  EXPECT_EQ(Alpha(shadow.At(px - 1, py + 5)), 200u);
  EXPECT_EQ(Alpha(shadow.At(px + W, py + 5)), 200u);
  EXPECT_EQ(Alpha(shadow.At(px + 10, py + H)), 200u);
  // The outer rim fades: the first column is fainter than the core.
  EXPECT_LT(Alpha(shadow.At(0, shadow.height / 2)), 200u);
  EXPECT_GT(Alpha(shadow.At(0, shadow.height / 2)), 0u);
}

TEST(ShadowBitmap, ASharpnessBeyondTheSizeErodesTheOutlineFirst) {
  // S = 2, K = 5: three rounds of erosion pull the blurred edge inwards.
  ShadowParams params{2, 5, 150, 0, 0, 0};
  const int W = 40, H = 40;
  Bitmap shadow = Shadow(W, H, params);
  ASSERT_EQ(shadow.width, 44);
  // Eroded anchors start at column S + 3 = 5: the edge reaches only two
  // pixels out from the parent (columns 0 and 1 are at distance 5 and 4
  // from it, alpha 25 and 50, instead of 100 and 125 without erosion).
  EXPECT_EQ(Alpha(shadow.At(0, 22)), EdgeAlpha(5));
  EXPECT_EQ(Alpha(shadow.At(1, 22)), EdgeAlpha(4));
  EXPECT_EQ(Alpha(shadow.At(2, 22)), 0u);  // behind the parent
}

TEST(ShadowBitmap, ARoundedParentGetsAShadowThatFollowsTheOutlineAndIsClearExactlyBehindIt) {
  const int W = 60, H = 40;
  std::vector<Quartzlib::ShadowSpan> spans = RoundRectSpans(W, H, 16, 16);
  ASSERT_GT(spans[0].start, 0);
  EXPECT_EQ(spans[20].start, 0);
  Bitmap shadow = Shadow(W, H, kDialogShadow, 16, 16);
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      bool inside = x >= spans[y].start && x < spans[y].end;
      std::uint32_t a = Alpha(shadow.At(x + 5, y + 5));
      if (inside) {
        ASSERT_EQ(a, 0u) << x << "," << y;
      }
    }
  }
  // The cut-off corner of the parent is shaded, as the outline goes round it.
  EXPECT_GT(Alpha(shadow.At(5, 5)), 0u);
  EXPECT_GT(Alpha(shadow.At(5 + W - 1, 5 + H - 1)), 0u);
}

TEST(ShadowBitmap, DegenerateSizesGiveNoPicture) {
  EXPECT_TRUE(BuildShadowBitmap(0, 10, {}, kDialogShadow).empty());
  ShadowParams shrinking = kDialogShadow;
  shrinking.size = -10;
  EXPECT_TRUE(BuildShadowBitmap(10, 10, RoundRectSpans(10, 10, 0, 0), shrinking).empty());
}

// ---- the shadow window -------------------------------------------------------

class ShadowedDialog : public ZBaseDialog {
 public:
  std::string GetWindowClassName() const override { return "ShadowedDialog"; }
  CControlUI* BuildUI() override {
    auto* root = new CVerticalLayoutUI;
    root->SetBkColor(0xFFFFFFFF);
    return root;
  }
  void InitPaintManager() override { m_PaintManager.SetInitSize(200, 120); }
  bool Open() { return Create(nullptr, "", WS_POPUP, 0, 100, 100) != nullptr; }
};

class ShadowWindowTest : public ::testing::Test {
 protected:
  void TearDown() override { CShadowWindow::SetCompositorProbe(nullptr); }
};

TEST_F(ShadowWindowTest, TheShadowFollowsShowingMovingMinimisingAndRestoring) {
  ShadowedDialog dialog;
  ASSERT_TRUE(dialog.Open());
  dialog.AttachShadow();
  CShadowWindow& shadow = dialog.GetShadow();
  HWND shadowWnd = shadow.GetShadowHwnd();
  ASSERT_NE(shadowWnd, nullptr);
  EXPECT_EQ(shadow.GetStatus(), Quartzlib::SS_ENABLED);  // the parent is still hidden
  EXPECT_FALSE(win::IsWindowVisible(shadowWnd));

  dialog.ShowWindow(true, false);
  EXPECT_EQ(shadow.GetStatus(), Quartzlib::SS_ENABLED | Quartzlib::SS_VISABLE | Quartzlib::SS_PARENTVISIBLE);
  EXPECT_TRUE(win::IsWindowVisible(shadowWnd));
  CWindowWnd* shadowWindow = CWindowWnd::FromHandle(shadowWnd);
  ASSERT_NE(shadowWindow, nullptr);
  EXPECT_EQ(shadowWindow->GetWindowRect(), (RECT{95, 95, 305, 225}));
  EXPECT_TRUE(shadowWindow->GetWindowExStyle() & WS_EX_LAYERED);
  EXPECT_TRUE(shadowWindow->GetWindowExStyle() & WS_EX_TRANSPARENT);
  ASSERT_NE(shadow.GetPicture(), nullptr);
  EXPECT_EQ(cairo_image_surface_get_width(shadow.GetPicture()), 210);

  // Moving only moves.
  int renders = shadow.RenderCount();
  dialog.SetWindowPos(nullptr, 150, 130, -1, -1, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(shadowWindow->GetWindowRect(), (RECT{145, 125, 355, 255}));
  EXPECT_EQ(shadow.RenderCount(), renders);

  // Minimised: hidden; restored: shown again and rendered anew.
  dialog.SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_FALSE(win::IsWindowVisible(shadowWnd));
  EXPECT_FALSE(shadow.GetStatus() & Quartzlib::SS_VISABLE);
  dialog.SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_TRUE(win::IsWindowVisible(shadowWnd));
  EXPECT_GT(shadow.RenderCount(), renders);

  // Hidden with the dialog.
  dialog.ShowWindow(false);
  EXPECT_FALSE(win::IsWindowVisible(shadowWnd));
  EXPECT_EQ(shadow.GetStatus(), Quartzlib::SS_ENABLED);
}

TEST_F(ShadowWindowTest, GrowingWaitsForTheNextPaintAndShrinkingRendersAtOnce) {
  ShadowedDialog dialog;
  ASSERT_TRUE(dialog.Open());
  dialog.AttachShadow();
  dialog.ShowWindow(true, false);
  toolkit::testing::WindowDriver driver(dialog);
  driver.Render();  // the pending render of the first show
  CShadowWindow& shadow = dialog.GetShadow();
  ASSERT_FALSE(shadow.IsUpdatePending());

  int renders = shadow.RenderCount();
  dialog.SetWindowPos(nullptr, 0, 0, 260, 160, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_TRUE(shadow.IsUpdatePending());
  EXPECT_EQ(shadow.RenderCount(), renders);
  driver.Render();
  EXPECT_FALSE(shadow.IsUpdatePending());
  EXPECT_EQ(shadow.RenderCount(), renders + 1);
  EXPECT_EQ(cairo_image_surface_get_width(shadow.GetPicture()), 270);

  dialog.SetWindowPos(nullptr, 0, 0, 180, 100, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(shadow.RenderCount(), renders + 2);
  EXPECT_EQ(cairo_image_surface_get_width(shadow.GetPicture()), 190);
}

TEST_F(ShadowWindowTest, TheShadowWindowShowsThePictureAndGoesWithItsDialog) {
  HWND shadowWnd = nullptr;
  {
    ShadowedDialog dialog;
    ASSERT_TRUE(dialog.Open());
    dialog.AttachShadow();
    dialog.ShowWindow(true, false);
    shadowWnd = dialog.GetShadow().GetShadowHwnd();
    auto* host = dynamic_cast<OffscreenHost*>(CWindowWnd::FromHandle(shadowWnd)->GetHost());
    ASSERT_NE(host, nullptr);
    host->Paint(true);
    cairo_surface_t* surface = host->Surface();
    ASSERT_NE(surface, nullptr);
    cairo_surface_flush(surface);
    auto* row = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                                 4 * cairo_image_surface_get_stride(surface));
    EXPECT_EQ(row[100] >> 24, EdgeAlpha(1));  // one pixel above the dialog
    auto* middle = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                                    60 * cairo_image_surface_get_stride(surface));
    EXPECT_EQ(middle[100], 0u);  // behind it
    EXPECT_TRUE(CShadowWindow::IsSubclassed(dialog.GetHWND()));
  }
  EXPECT_FALSE(win::IsWindow(shadowWnd));
}

TEST_F(ShadowWindowTest, WithoutACompositorNoShadowIsMadeAndTheDialogStillWorks) {
  CShadowWindow::SetCompositorProbe([] { return false; });
  if (CShadowWindow::IsAvailable()) GTEST_SKIP() << "layered windows were found earlier in this process";
  ShadowedDialog dialog;
  ASSERT_TRUE(dialog.Open());
  dialog.AttachShadow();
  EXPECT_FALSE(CShadowWindow::IsAvailable());
  EXPECT_EQ(dialog.GetShadow().GetShadowHwnd(), nullptr);
  EXPECT_FALSE(CShadowWindow::IsSubclassed(dialog.GetHWND()));
  dialog.ShowWindow(true, false);
  EXPECT_TRUE(win::IsWindowVisible(dialog.GetHWND()));
}

TEST_F(ShadowWindowTest, WhenTheCompositorGoesTheShadowIsHidden) {
  bool compositing = true;
  CShadowWindow::SetCompositorProbe([&] { return compositing; });
  ShadowedDialog dialog;
  ASSERT_TRUE(dialog.Open());
  dialog.AttachShadow();
  dialog.ShowWindow(true, false);
  HWND shadowWnd = dialog.GetShadow().GetShadowHwnd();
  ASSERT_TRUE(win::IsWindowVisible(shadowWnd));
  compositing = false;
  dialog.SendMessage(Quartzlib::WM_DWMCOMPOSITIONCHANGED, 0, 0);
  EXPECT_FALSE(win::IsWindowVisible(shadowWnd));
  compositing = true;
  dialog.SendMessage(Quartzlib::WM_DWMCOMPOSITIONCHANGED, 0, 0);
  EXPECT_TRUE(win::IsWindowVisible(shadowWnd));
}

// A file of one opaque colour, 0xRRGGBB.
std::string SolidPicture(const std::string& name, std::uint32_t rgb) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 8, 8);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, (rgb >> 16 & 0xFF) / 255.0, (rgb >> 8 & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
  cairo_paint(cr);
  cairo_destroy(cr);
  const std::string path = testenv::MakeTempDir() + "/" + name;
  EXPECT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(surface);
  return path;
}

// The middle of the shadow picture's top edge, above the dialog.
std::uint32_t ShadowTopMiddle(CShadowWindow& shadow) {
  cairo_surface_t* picture = shadow.GetPicture();
  if (!picture) return 0;
  cairo_surface_flush(picture);
  return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(picture) +
                                                4 * cairo_image_surface_get_stride(picture))
      [cairo_image_surface_get_width(picture) / 2];
}

TEST_F(ShadowWindowTest, AnImageShadowShowsItsPictureAndAReplacedPictureOnceShownAgain) {
  const std::string red = SolidPicture("red.png", 0xFF0000);
  const std::string blue = SolidPicture("blue.png", 0x0000FF);
  ShadowedDialog dialog;
  ASSERT_TRUE(dialog.Open());
  dialog.AttachImageShadow(red, 18);
  dialog.ShowWindow(true, false);
  CShadowWindow& shadow = dialog.GetShadow();
  ASSERT_NE(shadow.GetPicture(), nullptr);
  EXPECT_EQ(ShadowTopMiddle(shadow), 0xFFFF0000u);
  // Replaced while shown: drawn from the new picture at once.
  shadow.SetImage(18, blue);
  EXPECT_EQ(ShadowTopMiddle(shadow), 0xFF0000FFu);
  // Replaced while hidden: the next show draws the new one.
  dialog.ShowWindow(false);
  shadow.SetImage(18, red);
  dialog.ShowWindow(true, false);
  EXPECT_EQ(ShadowTopMiddle(shadow), 0xFFFF0000u);
}

TEST_F(ShadowWindowTest, AnImageShadowThatCannotBeDecodedIsTransparentAndAnOutOfRangeSizeIsKept) {
  std::string bad = testenv::MakeTempDir() + "/not_a_picture.png";
  testenv::WriteFile(bad, "this is not a PNG");
  ShadowedDialog dialog;
  ASSERT_TRUE(dialog.Open());
  dialog.AttachImageShadow(bad, 18);
  dialog.ShowWindow(true, false);
  CShadowWindow& shadow = dialog.GetShadow();
  EXPECT_EQ(shadow.GetSize(), 18);
  cairo_surface_t* picture = shadow.GetPicture();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(cairo_image_surface_get_width(picture), 236);
  cairo_surface_flush(picture);
  const unsigned char* data = cairo_image_surface_get_data(picture);
  size_t bytes = static_cast<size_t>(cairo_image_surface_get_stride(picture)) * cairo_image_surface_get_height(picture);
  EXPECT_TRUE(std::all_of(data, data + bytes, [](unsigned char b) { return b == 0; }));

  shadow.SetImage(41, bad);
  EXPECT_EQ(shadow.GetSize(), 18);
  shadow.SetImage(6, bad);
  EXPECT_EQ(shadow.GetSize(), 6);
}

}  // namespace
