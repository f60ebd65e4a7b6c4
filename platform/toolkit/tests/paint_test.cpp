// Painting: colours, borders, image strings (sprites, nine-slice, dest,
// mask, fade, @2x twins), pictures that cannot be used, text in the CJK
// font, and one golden picture of a small window.
//
// The pictures the windows use are drawn here with cairo, so the tests
// carry no binary inputs besides the golden reference.
#include <cairo.h>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/toolkit/fonts.h"
#include "platform/toolkit/testing/image_compare.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/ui.h"
#include "platform/win/process.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"

namespace {

using toolkit::testing::GoldenOptions;
using toolkit::testing::MatchesGolden;
using toolkit::testing::TestWindow;
using toolkit::testing::WindowDriver;

constexpr DWORD kRed = 0xFFFF0000;
constexpr DWORD kGreen = 0xFF00FF00;
constexpr DWORD kBlue = 0xFF0000FF;
constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr DWORD kYellow = 0xFFFFFF00;

void Fill(cairo_t* cr, DWORD argb, double x, double y, double w, double h) {
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                        (argb >> 24) / 255.0);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
}

// Writes a PNG of width x height painted by `paint` into the resource folder.
void MakePng(const std::string& name, int width, int height, const std::function<void(cairo_t*)>& paint) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  paint(cr);
  cairo_destroy(cr);
  ASSERT_EQ(cairo_surface_write_to_png(surface, (CPaintManagerUI::GetResourcePath() + name).c_str()),
            CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(surface);
}

class ToolkitPainting : public ::testing::Test {
 protected:
  void SetUp() override {
    CPaintManagerUI::SetResourcePath(testenv::MakeTempDir("skin"));
    toolkit::ImageCache::Get().Clear();
  }
  void TearDown() override { OffscreenHost::SetScreen({0, 0, 1920, 1040}, 1.0); }

  // A window of the given size whose only content is `control` (filling it
  // unless it asks for a size).
  void Show(CControlUI* control, int width, int height) {
    window = std::make_unique<TestWindow>([control](CPaintManagerUI&) {
      auto* root = new CContainerUI;
      root->Add(control);
      return root;
    });
    ASSERT_TRUE(window->CreateSized(width, height));
    driver = std::make_unique<WindowDriver>(*window);
  }
  DWORD At(int x, int y, bool repaint = true) { return driver->PixelAt({x, y}, repaint); }

  std::unique_ptr<TestWindow> window;
  std::unique_ptr<WindowDriver> driver;
};

// Close enough to a colour: filtering may touch the last bit or two.
::testing::AssertionResult Near(DWORD actual, DWORD expected, int tolerance = 6) {
  for (int shift = 0; shift < 32; shift += 8) {
    int a = (actual >> shift) & 0xFF, e = (expected >> shift) & 0xFF;
    if (std::abs(a - e) > tolerance)
      return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not 0x" << expected;
  }
  return ::testing::AssertionSuccess();
}

TEST_F(ToolkitPainting, BackgroundBorderAndRoundCorners) {
  auto* box = new CControlUI;
  box->ApplyAttributeList(R"(bkcolor="#FF112233" bordercolor="#FFAABBCC" bordersize="2")");
  Show(box, 60, 40);
  EXPECT_EQ(At(0, 0), 0xFFAABBCCu);
  EXPECT_EQ(At(1, 20), 0xFFAABBCCu);
  EXPECT_EQ(At(2, 20), 0xFF112233u);
  EXPECT_EQ(At(59, 39), 0xFFAABBCCu);
  box->SetBkColor(0x00FFFFFF);  // no alpha: nothing
  EXPECT_EQ(At(30, 20), 0u);
  box->SetBorderSize(0);
  box->SetBkColor(kRed);
  window->GetPaintManager().SetRoundCorner(20, 20);
  window->ResizeClient(61, 40);  // a size change applies the window shape
  EXPECT_EQ(At(0, 0), 0u);
  EXPECT_EQ(At(30, 20), kRed);
}

TEST_F(ToolkitPainting, PicturesThatCannotBeUsedPaintNothing) {
  testenv::WriteFile(CPaintManagerUI::GetResourcePath() + "garbage.png", "this is not a picture");
  // A PNG header claiming a picture of 100000 x 100000 pixels.
  std::string hugeHeader("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\x01\x86\xa0\0\x01\x86\xa0\x08\x06\0\0\0", 29);
  testenv::WriteFile(CPaintManagerUI::GetResourcePath() + "huge.png", hugeHeader + std::string(64, '\0'));
  MakePng("fine.png", 8, 8, [](cairo_t* cr) { Fill(cr, kGreen, 0, 0, 8, 8); });
  std::string truncated = testenv::ReadFile(CPaintManagerUI::GetResourcePath() + "fine.png");
  testenv::WriteFile(CPaintManagerUI::GetResourcePath() + "truncated.png", truncated.substr(0, truncated.size() / 2));

  auto* picture = new CControlUI;
  Show(picture, 20, 20);
  for (const char* image : {"garbage.png", "huge.png", "truncated.png", "missing.png", "file='fine.png' source='x'",
                            "/nowhere/at/all.png", "file='../../../etc/passwd'"}) {
    picture->SetBkImage(image);
    EXPECT_EQ(At(10, 10), 0u) << image;
    EXPECT_EQ(window->GetPaintManager().GetImage(image), nullptr) << image;
  }
  picture->SetBkImage("fine.png");
  EXPECT_EQ(At(10, 10), kGreen);
}

TEST_F(ToolkitPainting, SpritesFollowTheButtonState) {
  // A strip of three 30 x 20 frames: red, green, blue.
  MakePng("strip.png", 30, 60, [](cairo_t* cr) {
    Fill(cr, kRed, 0, 0, 30, 20);
    Fill(cr, kGreen, 0, 20, 30, 20);
    Fill(cr, kBlue, 0, 40, 30, 20);
  });
  auto* button = new CButtonUI;
  button->SetNormalImage("file='strip.png' source='0,0,30,20'");
  button->SetHotImage("file='strip.png' source='0,20,30,40'");
  button->SetPushedImage("file='strip.png' source='0,40,30,60'");
  Show(button, 30, 20);
  EXPECT_EQ(At(15, 10), kRed);
  driver->MoveTo({15, 10});
  EXPECT_EQ(At(15, 10), kGreen);
  toolkit::SendButtonDown(window->GetHWND(), {15, 10}, toolkit::MouseButton::Left, 0);
  EXPECT_EQ(At(15, 10), kBlue);
  toolkit::SendButtonUp(window->GetHWND(), {15, 10}, toolkit::MouseButton::Left, 0);
  EXPECT_EQ(At(15, 10), kGreen);
}

TEST_F(ToolkitPainting, NineSliceKeepsTheCornersAndStretchesTheRest) {
  // 30 x 30: blue 10-pixel corners, green edges, white middle.
  MakePng("frame.png", 30, 30, [](cairo_t* cr) {
    Fill(cr, kGreen, 0, 0, 30, 30);
    Fill(cr, kWhite, 10, 10, 10, 10);
    for (int x : {0, 20})
      for (int y : {0, 20}) Fill(cr, kBlue, x, y, 10, 10);
  });
  auto* panel = new CControlUI;
  panel->SetBkImage("file='frame.png' corner='10,10,10,10'");
  Show(panel, 120, 60);
  struct Probe {
    POINT pt;
    DWORD color;
  } probes[] = {{{2, 2}, kBlue},   {{8, 8}, kBlue},     {{117, 57}, kBlue}, {{111, 2}, kBlue},
                {{60, 4}, kGreen}, {{4, 30}, kGreen},   {{115, 30}, kGreen}, {{60, 55}, kGreen},
                {{13, 13}, kWhite}, {{60, 30}, kWhite}, {{106, 46}, kWhite}};
  for (const Probe& p : probes) EXPECT_TRUE(Near(At(p.pt.x, p.pt.y), p.color)) << p.pt.x << "," << p.pt.y;

  panel->SetBkImage("file='frame.png' corner='10,10,10,10' hole='true'");
  EXPECT_EQ(At(60, 30), 0u);
  panel->SetBkImage("file='frame.png' corner='40,10,10,10'");  // wider than the picture
  EXPECT_EQ(At(2, 2), 0u);
}

TEST_F(ToolkitPainting, DestMaskAndFade) {
  MakePng("spot.png", 10, 10, [](cairo_t* cr) {
    Fill(cr, kRed, 0, 0, 10, 10);
    Fill(cr, 0xFFFF00FF, 0, 0, 5, 10);
  });
  auto* option = new COptionUI;
  option->SetNormalImage("file='spot.png' dest='20,12,30,22'");
  Show(option, 60, 40);
  EXPECT_EQ(At(27, 17), kRed);
  EXPECT_EQ(At(22, 17), 0xFFFF00FFu);
  EXPECT_EQ(At(10, 17), 0u);  // outside dest
  option->SetNormalImage("file='spot.png' dest='20,12,30,22' mask='#FFFF00FF'");
  EXPECT_EQ(At(22, 17), 0u);
  EXPECT_EQ(At(27, 17), kRed);
  option->SetNormalImage("file='spot.png' dest='20,12,30,22' fade='128'");
  EXPECT_TRUE(Near(At(27, 17), 0x80FF0000, 2));
}

TEST_F(ToolkitPainting, TwiceSizedPicturesAreUsedAtScaleTwo) {
  // The 1x picture is red over green; its @2x twin blue over yellow, so
  // what shows tells which file and which half was used.
  MakePng("pic.png", 10, 20, [](cairo_t* cr) {
    Fill(cr, kRed, 0, 0, 10, 10);
    Fill(cr, kGreen, 0, 10, 10, 10);
  });
  MakePng("pic@2x.png", 20, 40, [](cairo_t* cr) {
    Fill(cr, kBlue, 0, 0, 20, 20);
    Fill(cr, kYellow, 0, 20, 20, 20);
  });
  auto* lower = new CControlUI;
  lower->SetBkImage("file='pic.png' source='0,10,10,20'");
  Show(lower, 10, 10);
  EXPECT_EQ(At(5, 5), kGreen);

  OffscreenHost::SetScreen({0, 0, 1920, 1040}, 2.0);
  auto* sharp = new CControlUI;
  sharp->SetBkImage("file='pic.png' source='0,10,10,20'");
  Show(sharp, 10, 10);
  EXPECT_EQ(cairo_image_surface_get_width(driver->Render()), 20);
  EXPECT_EQ(At(5, 5), kYellow);  // the lower half of the twin, source doubled
}

TEST_F(ToolkitPainting, TheCjkFamilyResolvesThroughTheShippedAliases) {
  EXPECT_EQ(toolkit::ResolveFontFamily("微软雅黑"), "Noto Sans CJK SC");
  EXPECT_EQ(toolkit::ResolveFontFamily("Microsoft YaHei"), "Noto Sans CJK SC");
}

// The family Pango on this thread sets Latin text of the family in: no CJK
// fallback is involved, so only the shipped aliases lead to the CJK face.
std::string FaceOfLatinText(const char* family) {
  PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
  PangoLayout* layout = pango_layout_new(context);
  PangoFontDescription* description = pango_font_description_from_string(family);
  pango_layout_set_font_description(layout, description);
  pango_layout_set_text(layout, "Homework", -1);
  std::string face;
  PangoLayoutIter* runs = pango_layout_get_iter(layout);
  if (PangoLayoutRun* run = pango_layout_iter_get_run_readonly(runs)) {
    PangoFontDescription* used = pango_font_describe(run->item->analysis.font);
    face = pango_font_description_get_family(used);
    pango_font_description_free(used);
  }
  pango_layout_iter_free(runs);
  pango_font_description_free(description);
  g_object_unref(layout);
  g_object_unref(context);
  return face;
}

// Marks the copy of this program that runs the fonts' fresh-process case.
constexpr char kFreshFontsVariable[] = "BRELO_FRESH_FONTS_CHILD";

// A program loads fontconfig's setup ahead on a thread of its own while
// its main thread goes on: the aliases serve the main thread's text, also
// where the main thread's font map was made before they were loaded.
// The aliases stay loaded for the rest of a process, and any case that
// draws text loads them, so the scenario runs in a fresh copy of this
// program, where nothing has loaded them yet.
TEST(ToolkitFonts, AliasesLoadedAheadOnAnotherThreadServeTheMainThreadsText) {
  win::StartOptions options;
  options.environment = testenv::ChildSanitizerEnvironment();
  options.environment.push_back({kFreshFontsVariable, "1"});
  options.environment.push_back({"BRELO_TEST_CHILD", "1"});
  win::Process child = win::Process::Start(
      {std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_filter=ToolkitFontsFreshProcess.*"}, options);
  ASSERT_TRUE(child.IsValid()) << child.Error();
  if (child.Wait(60'000) == WAIT_TIMEOUT) {
    child.Terminate(124);
    child.Wait();
  }
  EXPECT_EQ(child.ExitCode(), std::optional<int>(0)) << "see the child's output (124: it did not end in a minute)";
}

// Run only by the case above, in a copy of this program.
TEST(ToolkitFontsFreshProcess, AliasesLoadedAheadOnAnotherThreadServeTheMainThreadsText) {
  if (!std::getenv(kFreshFontsVariable)) GTEST_SKIP() << "run by ToolkitFonts.AliasesLoadedAhead...";
  const std::string before = FaceOfLatinText("Microsoft YaHei");
  ASSERT_NE(before, "Noto Sans CJK SC") << "the alias works before it was loaded";
  std::thread ahead([] { EXPECT_TRUE(toolkit::LoadFontAliases()); });
  ahead.join();
  EXPECT_TRUE(toolkit::EnsureFontConfiguration());
  EXPECT_EQ(toolkit::ResolveFontFamily("Microsoft YaHei"), "Noto Sans CJK SC");
  EXPECT_EQ(FaceOfLatinText("Microsoft YaHei"), "Noto Sans CJK SC");
}

TEST_F(ToolkitPainting, ChineseTextIsSetInTheCjkFace) {
  toolkit::EnsureFontConfiguration();
  TFontInfo font("微软雅黑", 14, false, false, false);
  PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
  pango_context_set_language(context, toolkit::TextLanguage());
  PangoLayout* layout = pango_layout_new(context);
  pango_layout_set_font_description(layout, font.GetDescription());
  pango_layout_set_text(layout, "布置作业 Homework", -1);
  PangoLayoutIter* runs = pango_layout_get_iter(layout);
  int checked = 0;
  do {
    PangoLayoutRun* run = pango_layout_iter_get_run_readonly(runs);
    if (!run) continue;
    PangoFontDescription* used = pango_font_describe(run->item->analysis.font);
    EXPECT_STREQ(pango_font_description_get_family(used), "Noto Sans CJK SC");
    pango_font_description_free(used);
    ++checked;
  } while (pango_layout_iter_next_run(runs));
  EXPECT_GT(checked, 0);
  pango_layout_iter_free(runs);
  g_object_unref(layout);
  g_object_unref(context);
}

TEST_F(ToolkitPainting, TextIgnoresTheAlphaOfItsColourAndStaysInItsBox) {
  auto* label = new CLabelUI;
  label->SetText("作业报告");
  label->SetTextColor(0x00FF0000);  // GDI ignores the alpha of text colours
  label->SetTextPadding({10, 0, 0, 0});
  Show(label, 80, 30);
  cairo_surface_t* surface = driver->Render();
  int red = 0, leftOfPadding = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 80; ++x) {
      DWORD pixel = At(x, y, false);
      if ((pixel >> 24) > 200 && ((pixel >> 16) & 0xFF) > 200 && ((pixel >> 8) & 0xFF) < 60) {
        ++red;
        if (x < 10) ++leftOfPadding;
      }
    }
  EXPECT_GT(red, 20);
  EXPECT_EQ(leftOfPadding, 0);
  EXPECT_NE(surface, nullptr);
}

// The golden picture: a label with Chinese text in "微软雅黑", a button on a
// nine-slice background and a selected option, as the program's windows
// combine them.
TEST_F(ToolkitPainting, GoldenSmallWindow) {
  MakePng("btn_bkg.png", 50, 50, [](cairo_t* cr) {
    // Two 50 x 25 frames (normal, hot) of a rounded button.
    for (int frame = 0; frame < 2; ++frame) {
      cairo_new_path(cr);
      CRenderEngine::AddRoundRectPath(cr, 0.5, frame * 25 + 0.5, 49, 24, 12, 12);
      cairo_set_source_rgb(cr, frame ? 0.2 : 0.1, frame ? 0.8 : 0.7, 0.1);
      cairo_fill_preserve(cr);
      cairo_set_source_rgb(cr, 0.05, 0.4, 0.05);
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
    }
  });
  MakePng("check.png", 16, 32, [](cairo_t* cr) {
    // Unchecked box over checked box.
    for (int frame = 0; frame < 2; ++frame) {
      cairo_set_source_rgb(cr, 0.4, 0.4, 0.4);
      cairo_rectangle(cr, 1.5, frame * 16 + 1.5, 13, 13);
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
    }
    Fill(cr, 0xFF19B200, 4, 20, 8, 8);
  });
  window = std::make_unique<TestWindow>([](CPaintManagerUI& manager) {
    for (int size : {10, 12, 13, 14, 16}) manager.AddFont("微软雅黑", size, false, false, false);
    auto* root = new CVerticalLayoutUI;
    root->ApplyAttributeList(R"(bkcolor="#FFFFFFFF" inset="10,8,10,8" childpadding="6" bordersize="1" bordercolor="#FFD0E7F4")");
    auto* title = new CLabelUI;
    title->ApplyAttributeList(R"(name="title" text="布置作业：检查学生提交的答题卡" font="4" height="24" textcolor="#FF333333")");
    root->Add(title);
    auto* row = new CHorizontalLayoutUI;
    row->SetFixedHeight(30);
    auto* ok = new CButtonUI;
    ok->ApplyAttributeList(
        R"(name="ok" text="确定" font="3" width="96" textcolor="#FFFFFFFF" )"
        R"(normalimage="file='btn_bkg.png' source='0,0,50,25' corner='12,10,12,10'" )"
        R"(hotimage="file='btn_bkg.png' source='0,25,50,50' corner='12,10,12,10'")");
    row->Add(ok);
    row->Add(new CControlUI);
    auto* remember = new COptionUI;
    remember->ApplyAttributeList(
        R"(name="remember" text="记住密码" font="1" width="90" align="left" textpadding="22,0,0,0" )"
        R"(textcolor="#FF666666" selectedtextcolor="#FF19B200" )"
        R"(normalimage="file='check.png' source='0,0,16,16' dest='0,7,16,23'" )"
        R"(selectedimage="file='check.png' source='0,16,16,32' dest='0,7,16,23'")");
    row->Add(remember);
    root->Add(row);
    return root;
  });
  ASSERT_TRUE(window->CreateSized(260, 86));
  driver = std::make_unique<WindowDriver>(*window);
  driver->Find<COptionUI>("remember")->Selected(true);
  cairo_surface_t* picture = driver->Render();
  // Fonts rasterise a little differently between builds of FreeType.
  EXPECT_TRUE(MatchesGolden(picture, testenv::SourcePath(TOOLKIT_GOLDEN_DIR) + "/small_window.png",
                            GoldenOptions{24, 40}));
}

}  // namespace
