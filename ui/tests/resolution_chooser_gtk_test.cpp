// The resolution chooser in the GTK host on the test display (Xvfb in CI)
// with a stand-in display: its picture with the five modes is kept as
// ui_resolution_chooser.png under $BRELO_TEST_ARTIFACTS; a click on the
// 1920 x 1080 row and Alt+F4, both through the X server, switch and keep.
// Every window the host makes carries the program's icon.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "platform/toolkit/gtk/gtk_host.h"
#include "platform/toolkit/gtk/tests/x_input.h"
#include "platform/toolkit/testing/window_driver.h"
#include "ui/sel_screen_resolution_wnd.h"
#include "ui/tests/gtk_snapshot.h"

namespace {

class FakeDisplay : public desktop::DisplayModeSetter {
 public:
  bool SetMode(int width, int height, int, std::string*) override {
    asked.push_back(std::to_string(width) + "x" + std::to_string(height));
    return true;
  }
  std::vector<std::string> asked;
};

std::vector<DisplayModeGroup> FiveModes() {
  std::vector<DisplayModeGroup> groups;
  MergeDisplayModes(groups, {{1366, 768, 32}, {1920, 1080, 32}, {1680, 1050, 32}, {1280, 1024, 32}, {1024, 768, 32}});
  return groups;
}

// The icon list of a toolkit window's GTK window, smallest first.
std::vector<int> IconWidths(CWindowWnd& window) {
  std::vector<int> widths;
  GtkWindowHost* host = GtkWindowHost::FromHandle(window.GetHWND());
  if (!host || !host->Widget()) return widths;
  GList* icons = gtk_window_get_icon_list(GTK_WINDOW(host->Widget()));
  for (GList* icon = icons; icon; icon = icon->next) widths.push_back(gdk_pixbuf_get_width(GDK_PIXBUF(icon->data)));
  g_list_free(icons);
  return widths;
}

bool Bluish(unsigned rgb) {
  const unsigned r = rgb >> 16, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return b > 0xC0 && r < 0x80 && g < 0xB0;
}

TEST(ResolutionChooserOnScreen, ShowsTheFiveModesAndAClickThenAltF4KeepsTheChoice) {
  ASSERT_EQ(uitest::OpenSnapshotDisplay(), "");
  FakeDisplay display;
  CSelScreenResolutionWnd wnd(&display, FiveModes);
  wnd.m_nCurWidth = 1366;
  wnd.m_nCurHeight = 768;
  ASSERT_NE(wnd.Create(nullptr, "分辨率设置", 0x96C80000 & ~WS_VISIBLE, 0), nullptr);
  wnd.CenterWindow();
  wnd.AttachShadow();

  std::string failure;
  std::vector<int> icons;
  int step = 0;
  guint script = xinput::RunEvery(20, [&] {
    if (!wnd.GetHWND() || !xinput::Viewable(wnd)) return false;
    const RECT rc = wnd.GetWindowRect();
    if (step == 0) {
      icons = IconWidths(wnd);
      failure += uitest::SnapshotShownWindow(wnd, "ui_resolution_chooser", [](GdkPixbuf* shot) {
        std::string bad;
        if (uitest::PixelAt(shot, 10, 250) != 0xFFFFFF) bad += "no white page; ";
        // Rows from y 80, 50 high, 5 apart; the third (1366 * 768) is selected.
        if (uitest::PixelAt(shot, 40, 105) != 0xFFFFFF) bad += "first row not plain; ";
        if (uitest::PixelAt(shot, 40, 215) != 0xEAF2FE) bad += "third row not selected; ";
        if (!Bluish(uitest::PixelAt(shot, 105, 465))) bad += "no blue apply button; ";
        return bad;
      });
      CControlUI* first = wnd.GetList()->GetItemAt(0);
      RECT row = first ? first->GetPos() : RECT{};
      xinput::Click({rc.left + row.left + row.Width() / 2, rc.top + row.top + row.Height() / 2});
      step = 1;
      return false;
    }
    if (step == 1) {
      if (display.asked.empty()) return false;  // the click is on its way
      xinput::Key(GDK_KEY_Alt_L, true);
      xinput::Key(GDK_KEY_F4, true);
      xinput::Key(GDK_KEY_F4, false);
      xinput::Key(GDK_KEY_Alt_L, false);
      step = 2;
    }
    return true;
  });
  guint guard = xinput::CloseAfter(wnd, 10000);
  UINT result = wnd.ShowModal();
  g_source_remove(guard);
  if (step < 2) g_source_remove(script);

  EXPECT_EQ(step, 2) << "the chooser never showed or its click never arrived";
  EXPECT_EQ(failure, "");
  EXPECT_EQ(result, 1u);
  EXPECT_EQ(display.asked, (std::vector<std::string>{"1920x1080"}));
  EXPECT_EQ(wnd.m_nCurWidth, 1920);
  EXPECT_EQ(wnd.m_nCurHeight, 1080);
  EXPECT_EQ(icons, (std::vector<int>{16, 32, 64, 128}));
  toolkit::SetWindowHostFactory(nullptr);
  Quartzlib::CShadowWindow::SetCompositorProbe(nullptr);
}

TEST(ProgramIconOnScreen, EveryWindowTheHostMakesCarriesItAndSetIconKeepsIt) {
  ASSERT_EQ(uitest::OpenSnapshotDisplay(), "");
  toolkit::testing::TestWindow window([](CPaintManagerUI&) { return new CVerticalLayoutUI; }, "PlainWindow");
  ASSERT_NE(window.CreateSized(200, 100), nullptr);
  EXPECT_EQ(IconWidths(window), (std::vector<int>{16, 32, 64, 128}));
  window.SetIcon(128);
  EXPECT_EQ(IconWidths(window), (std::vector<int>{16, 32, 64, 128}));

  // Without the rendered pictures a window simply has no icon.
  CPaintManagerUI::SetResourcePath(testing::TempDir());
  toolkit::testing::TestWindow bare([](CPaintManagerUI&) { return new CVerticalLayoutUI; }, "BareWindow");
  ASSERT_NE(bare.CreateSized(200, 100), nullptr);
  EXPECT_TRUE(IconWidths(bare).empty());
  window.Close(0);
  bare.Close(0);
  xinput::Settle();
  toolkit::SetWindowHostFactory(nullptr);
  Quartzlib::CShadowWindow::SetCompositorProbe(nullptr);
}

}  // namespace
